// Runs a program as a child process with pipes to its standard input and
// output, for tests that need several real processes at once. The POSIX side
// forks and execs; the Windows side starts the program with CreateProcessW.
#pragma once

#ifdef _WIN32
#include "support/windows_api.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "support/utf_text.h"
#endif

namespace whereabouts::fixture {

class ChildProcess {
public:
    // What Wait returns for a child that Kill ended (on POSIX, 128 + SIGKILL).
    static constexpr int KilledExit = 128 + 9;

    // Starts program with args; extraEnvironment entries ("NAME=value") are
    // set in this process's environment for it, replacing inherited ones of
    // the same name. Texts are UTF-8.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnvironment = {}) {
        Start(program, args, extraEnvironment);
    }
    ~ChildProcess() {
        CloseInput();
        if (Started() && !exited_) {
            Kill();
            Wait();
        }
        CloseOutputAndProcess();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

#ifdef _WIN32
    DWORD Pid() const { return pid_; }
#else
    pid_t Pid() const { return pid_; }
#endif

    // The next line of output, without its newline (nor a carriage return
    // before it); false at the end of the output or when none comes within
    // timeout.
    bool ReadLine(std::string* line, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto newline = buffered_.find('\n');
            if (newline != std::string::npos) {
                std::size_t end = newline;
                if (end > 0 && buffered_[end - 1] == '\r') --end;
                *line = buffered_.substr(0, end);
                buffered_.erase(0, newline + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (!ReadSome(left)) return false;
        }
    }

    // Every remaining line until the output ends.
    std::vector<std::string> ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::vector<std::string> lines;
        std::string line;
        while (ReadLine(&line, timeout)) lines.push_back(line);
        return lines;
    }

    void WriteLine(const std::string& line) {
        const std::string text = line + "\n";
        if (!WriteAll(text)) std::abort();
    }

    // Waits for the child to end; its exit code, KilledExit when Kill ended
    // it (on POSIX, 128 + signal when a signal did), or -1 when it has not
    // ended within timeout.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Ends the child at once, as a crash would: no clean-up of its own runs.
    void Kill();

    void CloseInput();

private:
#ifdef _WIN32
    // A command line that the C runtime's argument parser splits back into
    // exactly these arguments.
    static void AppendQuoted(std::wstring* line, const std::string& utf8) {
        const std::wstring arg = Wide(utf8);
        if (!line->empty()) line->push_back(L' ');
        if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line->append(arg);
            return;
        }
        line->push_back(L'"');
        std::size_t backslashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            if (c == L'"') line->append(backslashes * 2 + 1, L'\\');
            else line->append(backslashes, L'\\');
            backslashes = 0;
            line->push_back(c);
        }
        line->append(backslashes * 2, L'\\');
        line->push_back(L'"');
    }

    static std::wstring Wide(const std::string& utf8) {
        const std::u16string text = testing::Utf16(utf8);
        return std::wstring(text.begin(), text.end());
    }

    // This process's environment with the extra entries in place of
    // inherited ones of the same name (names compare without case, as
    // Windows compares them), as a block for CreateProcessW.
    static std::wstring EnvironmentBlock(const std::vector<std::string>& extraEnvironment) {
        std::vector<std::wstring> extras;
        for (const auto& e : extraEnvironment) extras.push_back(Wide(e));
        auto nameOf = [](const std::wstring& entry) {
            // Entries such as "=C:=C:\x" begin with '='; their name runs to the next one.
            return entry.substr(0, entry.find(L'=', 1) + 1);
        };
        std::wstring block;
        wchar_t* inherited = ::GetEnvironmentStringsW();
        for (const wchar_t* e = inherited; e != nullptr && *e != 0; e += std::wcslen(e) + 1) {
            const std::wstring entry = e;
            const std::wstring name = nameOf(entry);
            bool replaced = false;
            for (const auto& extra : extras)
                replaced |= nameOf(extra).size() == name.size() &&
                             ::CompareStringOrdinal(extra.c_str(), static_cast<int>(name.size()),
                                                    name.c_str(), static_cast<int>(name.size()),
                                                    TRUE) == CSTR_EQUAL;
            if (!replaced) block.append(entry).push_back(0);
        }
        if (inherited != nullptr) ::FreeEnvironmentStringsW(inherited);
        for (const auto& extra : extras) block.append(extra).push_back(0);
        block.push_back(0);
        return block;
    }

    void Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnvironment) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        if (!::CreatePipe(&childIn, &stdin_, &inheritable, 0) ||
            !::CreatePipe(&stdout_, &childOut, &inheritable, 0))
            std::abort();
        // Only the child's ends are inherited.
        ::SetHandleInformation(stdin_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(stdout_, HANDLE_FLAG_INHERIT, 0);

        std::wstring commandLine;
        AppendQuoted(&commandLine, program);
        for (const auto& a : args) AppendQuoted(&commandLine, a);
        std::wstring environment = EnvironmentBlock(extraEnvironment);
        const std::wstring application = Wide(program);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info{};
        const BOOL started = ::CreateProcessW(
            application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
            CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info);
        ::CloseHandle(childIn);
        ::CloseHandle(childOut);
        if (!started) std::abort();
        ::CloseHandle(info.hThread);
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
    }

    bool Started() const { return process_ != nullptr; }

    // Reads what output there is, waiting up to left for some. False at the
    // end of the output.
    bool ReadSome(std::chrono::milliseconds left) {
        const auto deadline = std::chrono::steady_clock::now() + left;
        for (;;) {
            DWORD available = 0;
            if (!::PeekNamedPipe(stdout_, nullptr, 0, nullptr, &available, nullptr))
                return false;  // the child's end is closed and nothing is left
            if (available > 0) {
                char chunk[4096];
                DWORD n = 0;
                const DWORD want = available < sizeof chunk ? available : DWORD(sizeof chunk);
                if (!::ReadFile(stdout_, chunk, want, &n, nullptr) || n == 0) return false;
                buffered_.append(chunk, n);
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool WriteAll(const std::string& text) {
        DWORD written = 0;
        return stdin_ != nullptr &&
               ::WriteFile(stdin_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }

    void CloseOutputAndProcess() {
        if (stdout_ != nullptr) ::CloseHandle(stdout_);
        if (process_ != nullptr) ::CloseHandle(process_);
        stdout_ = process_ = nullptr;
    }

    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HANDLE stdin_ = nullptr;
    HANDLE stdout_ = nullptr;
#else
    void Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnvironment) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& extra : extraEnvironment) replaced |= extra.rfind(name, 0) == 0;
            if (!replaced) envStrings.push_back(entry);
        }
        envStrings.insert(envStrings.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }

    bool Started() const { return pid_ > 0; }

    bool ReadSome(std::chrono::milliseconds left) {
        pollfd p{stdout_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return true;
        char chunk[4096];
        const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffered_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    bool WriteAll(const std::string& text) {
        return ::write(stdin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    void CloseOutputAndProcess() {
        if (stdout_ >= 0) ::close(stdout_);
        stdout_ = -1;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
#endif
    bool exited_ = false;
    std::string buffered_;
};

#ifdef _WIN32
inline int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_, &code)) return -1;
    exited_ = true;
    return static_cast<int>(code);
}

inline void ChildProcess::Kill() { ::TerminateProcess(process_, KilledExit); }

inline void ChildProcess::CloseInput() {
    if (stdin_ != nullptr) ::CloseHandle(stdin_);
    stdin_ = nullptr;
}
#else
inline int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        ::usleep(2000);
    }
}

inline void ChildProcess::Kill() { ::kill(pid_, SIGKILL); }

inline void ChildProcess::CloseInput() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
}
#endif

}  // namespace whereabouts::fixture
