// A .NET host of the details library: the answer of each number of its
// command line, cleaned up first, through P/Invoke; with --json, the JSON
// object of each instead.
using System;
using System.Runtime.InteropServices;
using System.Text;

static class WhereaboutsDetails
{
    public const int Answered = 0;             // WHEREABOUTS_ANSWERED
    public const int NoAnswer = 2;             // WHEREABOUTS_NO_ANSWER
    public const int AnswerBytes = 1560;       // WHEREABOUTS_DETAILS_ANSWER_BYTES
    public const int JsonBytes = 16384;        // WHEREABOUTS_DETAILS_JSON_BYTES

    // UTF-8 in and out, NUL-terminated; the C calling convention (__cdecl)
    // on x86 as on x64. size_t is UIntPtr.
    [DllImport("WhereaboutsDetails.dll", CallingConvention = CallingConvention.Cdecl)]
    public static extern int WhereaboutsGetAnswer(byte[] number, UIntPtr numberBytes, uint flags,
                                                  byte[] answer, UIntPtr answerSize, out UIntPtr written);

    [DllImport("WhereaboutsDetails.dll", CallingConvention = CallingConvention.Cdecl)]
    public static extern int WhereaboutsGetJson(byte[] number, UIntPtr numberBytes, uint flags,
                                                byte[] json, UIntPtr jsonSize, out UIntPtr written);

    public static string Answer(string number)
    {
        byte[] text = Encoding.UTF8.GetBytes(number);
        var answer = new byte[AnswerBytes];
        UIntPtr written;
        int result = WhereaboutsGetAnswer(text, (UIntPtr)text.Length, 0, answer, (UIntPtr)answer.Length,
                                          out written);
        if (result != Answered && result != NoAnswer) return "";
        return Encoding.UTF8.GetString(answer, 0, (int)written.ToUInt32());
    }

    public static string Json(string number)
    {
        byte[] text = Encoding.UTF8.GetBytes(number);
        var json = new byte[JsonBytes];
        UIntPtr written;
        int result = WhereaboutsGetJson(text, (UIntPtr)text.Length, 0, json, (UIntPtr)json.Length, out written);
        if (result != Answered && result != NoAnswer) return "";
        return Encoding.UTF8.GetString(json, 0, (int)written.ToUInt32());
    }
}

static class Program
{
    static int Main(string[] args)
    {
        Console.OutputEncoding = new UTF8Encoding(false);
        bool json = args.Length > 0 && args[0] == "--json";
        for (int i = json ? 1 : 0; i < args.Length; ++i)
            Console.Write(json ? WhereaboutsDetails.Json(args[i]) + "\n"
                               : args[i] + "\t" + WhereaboutsDetails.Answer(args[i]) + "\n");
        return 0;
    }
}
