// Answering the lines (or records) of standard input, on one thread or on
// several: the output is the same, line for line in input order, byte for
// byte.
#pragma once

#include "command_options.h"
#include "line_reader.h"
#include "output_buffer.h"

namespace whereabouts::command {

// The jobs that --jobs 0 (the default) stands for: the machine's cores.
int DefaultJobs();

// Answers every line of standard input into out. One job reads it through
// reader; with more, worker threads split chunks of whole lines and answer
// them while this thread reads the next chunks and writes the finished ones
// in their order. What has been answered goes out whenever the input
// pauses, as with one job. Memory stays bounded whatever the input: a
// fixed number of chunks of bounded size are in flight. False when some
// number got no answer; *inputFailed when standard input could not be read.
bool AnswerLines(LineReader& reader, const Options& options, int jobs, OutputBuffer& out, bool* inputFailed);

}  // namespace whereabouts::command
