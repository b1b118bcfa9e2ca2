// The main of the Windows test programs, in place of gtest_main. On Windows
// GoogleTest gives every thread that uses a thread-local of its own (a
// SCOPED_TRACE, a failed assertion) a watcher thread that waits for that
// thread's end. A watcher of the main thread is still waiting when the
// process exits, and wine 8, killing it while the machine is busy, now and
// then crashes the whole process after every test has passed. So the tests
// run on a thread of their own, and the process ends once that thread's
// watcher has ended too and this is the only thread left.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Threads of this process other than the calling one; -1 when unknown.
int OtherThreads() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD process = ::GetCurrentProcessId(), self = ::GetCurrentThreadId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int others = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) ++others;
    ::CloseHandle(snapshot);
    return others;
}

}  // namespace

int main(int argc, char** argv) {
    int result = 1;
    std::thread tests([&] {
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    });
    tests.join();
    // A test's own thread left running is waited for no longer than this.
    const ULONGLONG deadline = ::GetTickCount64() + 2000;
    while (OtherThreads() > 0 && ::GetTickCount64() < deadline) ::Sleep(1);
    std::fflush(nullptr);
    return result;
}
