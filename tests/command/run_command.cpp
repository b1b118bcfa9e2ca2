/*
 * Forks a child with its output and error streams going to temporary files, waits for it, then
 * reads the files back and deletes them. Using files instead of pipes lets the parent finish
 * feeding input before it looks at any output, without the child blocking on a full pipe.
 */
#include "run_command.h"

// The commands run on the test library: their sections are this run's own.
#include "support/testing_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace whereabouts::testing {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// mkstemp creates the file, which reserves the name; RunCommand keeps it until the end so that its
// .in, .out and .err names stay its own.
std::string TempPath(const char* what) {
    char name[] = "/tmp/whereabouts-run-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name) + what;
}

}  // namespace

CommandRun RunCommand(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::function<void(int fd)>& feed,
                      const std::string& outPath) {
    // The feeder must see EPIPE, not die, if the command stops reading.
    signal(SIGPIPE, SIG_IGN);
    std::string base = TempPath("");
    std::string inFile = base + ".in", outFile = outPath.empty() ? base + ".out" : outPath,
                errFile = base + ".err";
    {
        std::ofstream in(inFile, std::ios::binary);
        in << input;
    }
    int pipeFds[2] = {-1, -1};
    if (feed && pipe(pipeFds) != 0) return {};

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        int in = feed ? pipeFds[0] : open(inFile.c_str(), O_RDONLY);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and stdio buffers copied from the parent. Status 127 thus
        // also means that setup or execv failed.
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The child must drop its copy of the pipe's write end, or it would never see end of
        // input. Without feed that entry is -1 and is skipped.
        for (int fd : {in, out, err, pipeFds[1]})
            if (fd > 2) close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (feed) {
        // With this read end still open, feed would block on a full pipe instead of getting EPIPE
        // once the child is gone.
        close(pipeFds[0]);
        feed(pipeFds[1]);
        // Closing ends the child's input, so it has to come before the wait.
        close(pipeFds[1]);
    }
    CommandRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
        run.MaxResidentKiB = usage.ru_maxrss;
    }
    if (outPath.empty()) run.Out = ReadFile(outFile);
    run.Err = ReadFile(errFile);
    // Status stays -1 here; the signal shows only in Err.
    if (WIFSIGNALED(status)) run.Err += "\nkilled by signal " + std::to_string(WTERMSIG(status));
    unlink(base.c_str());
    unlink(inFile.c_str());
    if (outPath.empty()) unlink(outFile.c_str());
    unlink(errFile.c_str());
    return run;
}

}  // namespace whereabouts::testing
