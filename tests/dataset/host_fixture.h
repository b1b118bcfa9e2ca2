// What the process tests share: the fixture data set's handset tables and
// the answers hosts give from it, reading a host's output, and asking
// whether some process holds a named section.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "fixture_writer.h"
#include "platform/platform.h"

namespace whereabouts::fixture {

using namespace std::chrono_literals;

// True when some process holds the named section.
inline bool SectionHeld(const std::u16string& name) {
    bool existed = false;
    platform::Section* s = platform::CreateOrOpenSection(name.c_str(), 4096, &existed);
    if (s != nullptr) platform::CloseSection(s);
    return existed;
}

// The numbers the tests ask and what the fixture data set answers.
struct Expected {
    std::string Number;
    std::string Answer;  // empty: no answer
};

inline std::vector<std::string> Numbers(const std::vector<Expected>& expected) {
    std::vector<std::string> numbers;
    for (const auto& e : expected) numbers.push_back(e.Number);
    return numbers;
}

inline std::vector<std::string> AnswerLines(const std::vector<Expected>& expected) {
    std::vector<std::string> lines;
    for (const auto& e : expected)
        lines.push_back(e.Number + "\t" + (e.Answer.empty() ? "2" : "0") + "\t" + e.Answer);
    return lines;
}

// Handset tables whose merge shrinks one table below its planned size (13),
// grows another beyond its base (15) and adds one from the update folder
// alone (18): the positions of 15 and 18 depend on the loaded sizes.
inline void WriteHandSetTables(const fs::path& base, const fs::path& update) {
    WriteFile(base / HandSetFile(13),
              BytesOf(std::vector{HandSet(80000, 0, 0), HandSet(81234, 0, 1), HandSet(90000, 1, 0)}));
    WriteFile(update / HandSetFile(13),
              BytesOf(std::vector{HandSet(90000, 0, 1), HandSet(80000, 0, 2)}));
    WriteFile(base / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)}));
    WriteFile(update / HandSetFile(15),
              BytesOf(std::vector{HandSet(33333, 0, 1), HandSet(22222, 0, 0)}));
    WriteFile(update / HandSetFile(18), BytesOf(std::vector{HandSet(1, 0, 2)}));
}

inline const std::vector<Expected> FixtureAnswers = {
    {"13812345678", "广东，深圳"}, {"13800001111", "广东，佛山"}, {"13900001111", "广东，深圳"},
    {"15123451111", "北京"},       {"15222221111", "广东，广州"}, {"15333331111", "广东，深圳"},
    {"18000011111", "广东，佛山"}, {"18000021111", ""},          {"13812340000", "广东，深圳"},
    {"075512345678", "广东，深圳"}, {"01012345678", "北京"},       {"+442071234567", "英国"},
    {"+12125551234", "美国，加拿大"}, {"+8613812345678", "广东，深圳"},
};

// The role line and the answer lines of a host that runs to its end.
struct Outcome {
    std::string Role;
    std::vector<std::string> Answers;
    int Exit = -1;
};

inline Outcome Finish(ChildProcess& host, std::chrono::milliseconds timeout = 30s) {
    Outcome outcome;
    std::string line;
    if (host.ReadLine(&line, timeout)) outcome.Role = line;
    outcome.Answers = host.ReadAll(timeout);
    outcome.Exit = host.Wait(timeout);
    return outcome;
}

// Reads a holding host's role and answers, up to its "ready".
inline Outcome UntilReady(ChildProcess& host, std::chrono::milliseconds timeout = 30s) {
    Outcome outcome;
    std::string line;
    if (host.ReadLine(&line, timeout)) outcome.Role = line;
    while (host.ReadLine(&line, timeout) && line != "ready") outcome.Answers.push_back(line);
    return outcome;
}

}  // namespace whereabouts::fixture
