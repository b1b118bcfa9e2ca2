// Running another program: its arguments reach it as they are, whatever
// they hold, and its exit status is told apart from a program that never
// started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_run.h"

namespace whereabouts::platform {
namespace {

TEST(ProgramRun, ArgumentsReachTheProgramUnread) {
    // Quotes, a command substitution, a separator and blanks: a shell would
    // act on each of them.
    std::string output = "kept:";
    EXPECT_EQ(RunForOutput({"printf", "%s|", "it's", "$(echo no)", "a;b", " two words "}, output), 0);
    EXPECT_EQ(output, "kept:it's|$(echo no)|a;b| two words |");
}

TEST(ProgramRun, ExitStatusAndStartFailureAreTold) {
    std::string output;
    EXPECT_EQ(RunForOutput({"sh", "-c", "exit 3"}, output), 3);
    EXPECT_EQ(RunForOutput({"sh", "-c", "kill -TERM $$"}, output), 128 + 15);
    EXPECT_EQ(RunForOutput({"/nonexistent/program"}, output), -1);
    EXPECT_EQ(RunForOutput({}, output), -1);
    EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace whereabouts::platform
