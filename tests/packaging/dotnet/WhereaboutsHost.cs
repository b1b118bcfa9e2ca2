// A .NET host: GetWhereabouts through P/Invoke. Prints each number of its
// command line with its answer.
using System;
using System.Runtime.InteropServices;
using System.Text;

static class Whereabouts
{
    public const int Answered = 0;        // WHEREABOUTS_ANSWERED
    public const int MissingPointer = 1;  // WHEREABOUTS_MISSING_POINTER: nothing written
    public const int NoAnswer = 2;        // WHEREABOUTS_NO_ANSWER: the empty text
    public const int AnswerUnits = 1024;  // WHEREABOUTS_ANSWER_UNITS

    // UTF-16 in and out; __stdcall, as the x86 DLL exports it (x64 ignores it).
    [DllImport("Whereabouts.dll", CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
    public static extern int GetWhereabouts(string number, StringBuilder answer);
}

static class Program
{
    static int Main(string[] args)
    {
        Console.OutputEncoding = new UTF8Encoding(false);
        int status = 0;
        foreach (string number in args)
        {
            var answer = new StringBuilder(Whereabouts.AnswerUnits);
            if (Whereabouts.GetWhereabouts(number, answer) != Whereabouts.Answered)
                status = 1;
            Console.Write(number + "\t" + answer + "\n");
        }
        return status;
    }
}
