// Every command example in the manual and the README prints what the
// document shows. An example is a line "$ COMMAND" (at any indentation)
// naming whereabouts, followed by its exact output: the lines after it at
// the same indentation, up to a blank line or the next "$ " line. Each runs
// through sh, with the command (on the bundled data set) first on PATH.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace whereabouts::testing {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string Where;  // file:line
    std::string Command;
    std::string Output;
};

std::vector<Example> ExamplesIn(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<Example> examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t indent = lines[i].find_first_not_of(' ');
        if (indent == std::string::npos || lines[i].compare(indent, 2, "$ ") != 0) continue;
        Example e{path + ":" + std::to_string(i + 1), lines[i].substr(indent + 2), ""};
        if (e.Command.find("whereabouts") == std::string::npos) continue;
        const std::string prefix(indent, ' ');
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const std::string& out = lines[j];
            if (out.empty() || out.compare(0, indent, prefix) != 0 ||
                out.compare(indent, 2, "$ ") == 0) {
                break;
            }
            e.Output += out.substr(indent) + "\n";
        }
        examples.push_back(e);
    }
    return examples;
}

TEST(DocExamples, PrintWhatTheDocumentsShow) {
#ifndef WHEREABOUTS_BUNDLED_DATA
    GTEST_SKIP() << "no bundled data set in this build";
#else
    char name[] = "/tmp/whereabouts-examples-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    fs::copy_file(WHEREABOUTS_COMMAND, folder + "/whereabouts");
    fs::create_directory_symlink(WHEREABOUTS_BUNDLED_DATA, folder + "/TelCodeData");
    const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", (folder + ":" + path).c_str(), 1);

    std::size_t count = 0;
    for (const char* doc : {WHEREABOUTS_SOURCE_DIR "/docs/whereabouts.1.md", WHEREABOUTS_SOURCE_DIR "/README.md"}) {
        for (const Example& e : ExamplesIn(doc)) {
            CommandRun run = RunCommand("/bin/sh", {"-c", e.Command}, "");
            EXPECT_EQ(run.Out, e.Output) << e.Where << ": $ " << e.Command << "\n" << run.Err;
            ++count;
        }
    }
    setenv("PATH", path.c_str(), 1);
    fs::remove_all(folder);
    EXPECT_GE(count, 8u) << "examples were not found where the documents keep them";
#endif
}

}  // namespace
}  // namespace whereabouts::testing
