#include "answer_lines.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "line_answerer.h"

namespace whereabouts::command {
namespace {

// A line as the reader gave it, and how its output line ends.
struct Line {
    std::size_t At;
    std::size_t Bytes;
    bool Overlong;
    bool Header;
    const char* End;  // a static text: "\n" or "\r\n"
};

// The lines one worker answers at a time. A chunk is cut after this many
// lines or input bytes (or when the input pauses), so that chunks in
// flight stay small.
constexpr std::size_t ChunkLines = 2048;
constexpr std::size_t ChunkBytes = 128 * 1024;

struct Chunk {
    std::string Input;
    std::vector<Line> Lines;
    std::string Output;
    enum class State { Free, Queued, Done } Status = State::Free;

    bool Full() const { return Lines.size() >= ChunkLines || Input.size() >= ChunkBytes; }
};

// What keeps track of line ends and the header while lines are read.
class LineMarks {
public:
    explicit LineMarks(const Options& options) : HeaderPending_(options.Header) {}

    // The output end of a line that ended in the input with end ("" for a
    // last line without one: as the line before it), and whether it is the
    // header record.
    const char* EndOf(const char* end) {
        if (*end != 0) Last_ = end;
        return Last_;
    }
    bool TakeHeader() {
        const bool header = HeaderPending_;
        HeaderPending_ = false;
        return header;
    }

private:
    bool HeaderPending_;
    const char* Last_ = "\n";
};

// One thread: each line answered as it is read.
bool AnswerInTurn(LineReader& reader, const Options& options, OutputBuffer& out) {
    auto answerer = std::make_unique<LineAnswerer>(options, out);
    // What has been answered goes out whenever the input pauses.
    reader.SetBeforeRead([](void* buffer) { static_cast<OutputBuffer*>(buffer)->Flush(); }, &out);
    LineMarks marks(options);
    const char* line;
    std::size_t n;
    bool overlong;
    while (reader.Next(&line, &n, &overlong)) {
        answerer->Report(line, n, overlong, marks.EndOf(reader.LineEnd()), marks.TakeHeader());
        if (out.Failed()) break;
    }
    return answerer->AllAnswered();
}

// Several threads: this one reads lines into chunks and writes the chunks
// that are done in their order; the workers answer chunks.
class Pipeline {
public:
    Pipeline(const Options& options, int jobs, OutputBuffer& out) : Options_(options), Out_(out) {
        for (int i = 0; i < 2 * jobs; ++i) Ring_.push_back(std::make_unique<Chunk>());
        for (int i = 0; i < jobs; ++i) Workers_.emplace_back([this] { Work(); });
    }
    ~Pipeline() {
        {
            std::lock_guard<std::mutex> lock(Mutex_);
            Stopping_ = true;
        }
        Queued_.notify_all();
        for (std::thread& worker : Workers_) worker.join();
    }

    bool Run(LineReader& reader) {
        reader.SetBeforeRead([](void* pipeline) { static_cast<Pipeline*>(pipeline)->Pause(); }, this);
        LineMarks marks(Options_);
        const char* line;
        std::size_t n;
        bool overlong;
        while (!Out_.Failed() && reader.Next(&line, &n, &overlong)) {
            Chunk& chunk = Filling();
            chunk.Lines.push_back(Line{chunk.Input.size(), n, overlong, marks.TakeHeader(), marks.EndOf(reader.LineEnd())});
            chunk.Input.append(line, n);
            if (chunk.Full()) Submit();
        }
        Pause();
        std::lock_guard<std::mutex> lock(Mutex_);
        return AllAnswered_;
    }

private:
    // The chunk being filled: the next one of the ring, once what it held
    // has been written.
    Chunk& Filling() {
        Chunk& chunk = *Ring_[Filled_ % Ring_.size()];
        std::unique_lock<std::mutex> lock(Mutex_);
        while (chunk.Status != Chunk::State::Free) {
            WriteDone(lock);
            if (chunk.Status != Chunk::State::Free) Finished_.wait(lock);
        }
        return chunk;
    }

    // Hands the chunk being filled to the workers.
    void Submit() {
        Chunk& chunk = *Ring_[Filled_ % Ring_.size()];
        if (chunk.Lines.empty()) return;
        {
            std::lock_guard<std::mutex> lock(Mutex_);
            chunk.Status = Chunk::State::Queued;
            Queue_.push_back(&chunk);
            ++Filled_;
        }
        Queued_.notify_one();
    }

    // The input pauses (or ends): everything read so far is answered and
    // written.
    void Pause() {
        Submit();
        std::unique_lock<std::mutex> lock(Mutex_);
        while (Written_ < Filled_) {
            WriteDone(lock);
            if (Written_ < Filled_) Finished_.wait(lock);
        }
        lock.unlock();
        Out_.Flush();
    }

    // Writes the chunks that are done, in their order; called with the
    // lock held, which it gives up while it writes.
    void WriteDone(std::unique_lock<std::mutex>& lock) {
        while (Written_ < Filled_) {
            Chunk& chunk = *Ring_[Written_ % Ring_.size()];
            if (chunk.Status != Chunk::State::Done) return;
            lock.unlock();
            Out_.Append(chunk.Output.data(), chunk.Output.size());
            chunk.Input.clear();
            chunk.Lines.clear();
            chunk.Output.clear();
            lock.lock();
            chunk.Status = Chunk::State::Free;
            ++Written_;
        }
    }

    // A worker: its own answerer, whose output goes into each chunk it
    // takes; what it keeps of answers serves all its chunks.
    void Work() {
        OutputBuffer out(nullptr);
        auto answerer = std::make_unique<LineAnswerer>(Options_, out);
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock<std::mutex> lock(Mutex_);
                Queued_.wait(lock, [this] { return Stopping_ || !Queue_.empty(); });
                if (Queue_.empty()) break;
                chunk = Queue_.front();
                Queue_.pop_front();
            }
            out.CollectInto(&chunk->Output);
            for (const Line& line : chunk->Lines)
                answerer->Report(chunk->Input.data() + line.At, line.Bytes, line.Overlong, line.End, line.Header);
            out.Flush();
            {
                std::lock_guard<std::mutex> lock(Mutex_);
                AllAnswered_ = AllAnswered_ && answerer->AllAnswered();
                chunk->Status = Chunk::State::Done;
            }
            Finished_.notify_all();
        }
    }

    const Options& Options_;
    OutputBuffer& Out_;
    std::vector<std::unique_ptr<Chunk>> Ring_;
    std::vector<std::thread> Workers_;
    std::mutex Mutex_;
    std::condition_variable Queued_, Finished_;
    std::deque<Chunk*> Queue_;
    std::size_t Filled_ = 0;   // chunks handed to the workers
    std::size_t Written_ = 0;  // chunks written, in order
    bool Stopping_ = false;
    bool AllAnswered_ = true;
};

}  // namespace

int DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

bool AnswerLines(LineReader& reader, const Options& options, int jobs, OutputBuffer& out) {
    if (jobs <= 1) return AnswerInTurn(reader, options, out);
    Pipeline pipeline(options, jobs, out);
    return pipeline.Run(reader);
}

}  // namespace whereabouts::command
