#include "answer_lines.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "line_answerer.h"
#include "platform/program_streams.h"

namespace whereabouts::command {
namespace {

// The input one worker answers at a time: whole lines (or records) as they
// came, the last of the input perhaps without its end; or the first bytes
// of one line too long for a chunk, which the reader would cut there.
constexpr std::size_t ChunkBytes = 128 * 1024;
static_assert(ChunkBytes > MaxRecordBytes + 2, "a chunk holds a record of the longest size that is looked up");

struct Chunk {
    std::vector<char> Input = std::vector<char>(ChunkBytes);
    std::size_t Used = 0;
    bool Header = false;              // its first line is the header record
    const char* PreviousEnd = "\n";   // how the line before it ended
    bool Cut = false;                 // Input holds a line cut short
    const char* CutEnd = "\n";        // how that line ended ("" at the end of input)
    OutputBlock Output;
    enum class State { Free, Queued, Done } Status = State::Free;
};

// What keeps track of line ends and the header while lines are read.
class LineMarks {
public:
    explicit LineMarks(bool header, const char* previousEnd = "\n") : HeaderPending_(header), Last_(previousEnd) {}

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
    const char* Last_;
};

// One thread: each line answered as it is read.
bool AnswerInTurn(LineReader& reader, const Options& options, OutputBuffer& out) {
    auto answerer = std::make_unique<LineAnswerer>(options, out);
    // What has been answered goes out whenever the input pauses.
    reader.SetBeforeRead([](void* buffer) { static_cast<OutputBuffer*>(buffer)->Flush(); }, &out);
    LineMarks marks(options.Header);
    const char* line;
    std::size_t n;
    bool overlong;
    while (reader.Next(&line, &n, &overlong)) {
        answerer->Report(line, n, overlong, marks.EndOf(reader.LineEnd()), marks.TakeHeader());
        if (out.Failed()) break;
    }
    return answerer->AllAnswered();
}

std::size_t MaxLineBytes(const Options& options) { return options.Field > 0 ? MaxRecordBytes : MaxNumberBytes; }

// Several threads: this one reads the input in chunks of whole lines,
// finding only where lines (or records) end, and writes the chunks that are
// done in their order; each worker splits its chunks into lines as the
// reader would and answers them.
class Pipeline {
public:
    Pipeline(const Options& options, int jobs, OutputBuffer& out) : Options_(options), Out_(out) {
        // Two chunks a worker: while one is answered, the next is queued.
        // Each chunk keeps the output block its answers grew to (some MB
        // with --json), so more chunks would raise the memory that a long
        // input reaches, though not bound it any less.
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

    // False when standard input could not be read.
    bool Run() {
        Chunk* chunk = &Filling();
        chunk->Header = Options_.Header;
        bool readable = true;
        while (!OutputFailed()) {
            if (chunk->Used == ChunkBytes) {
                // Full: hand over its whole lines; a chunk that is one
                // unfinished line holds a line too long to look up.
                if (Whole_ == 0) readable = CutLongLine(chunk);
                chunk = Submit(chunk, chunk->Cut ? chunk->Used : Whole_);
                if (!readable) break;
                continue;
            }
            // The input pauses: everything whole goes out now.
            if (!platform::StandardInputReady()) {
                if (Whole_ > 0) chunk = Submit(chunk, Whole_);
                Pause();
            }
            const long n = platform::ReadStandardInput(chunk->Input.data() + chunk->Used, ChunkBytes - chunk->Used);
            if (n <= 0) {
                readable = n == 0;
                // At the end, a last line without its end counts; after a
                // read error, a line not finished does not.
                Submit(chunk, readable ? chunk->Used : Whole_);
                break;
            }
            FindEnds(chunk, static_cast<std::size_t>(n));
        }
        Pause();
        return readable;
    }

    bool AllAnswered() {
        std::lock_guard<std::mutex> lock(Mutex_);
        return AllAnswered_;
    }

private:
    bool OutputFailed() {
        std::lock_guard<std::mutex> lock(Mutex_);
        return OutputFailed_;
    }

    // Scans the n bytes just read after chunk->Used for line ends.
    void FindEnds(Chunk* chunk, std::size_t n) {
        const char* start = chunk->Input.data();
        const char* end = start + chunk->Used + n;
        if (Options_.Field == 0) {
            const char* from = start + chunk->Used;
            for (const char* p = end; p > from; --p)
                if (p[-1] == '\n') {
                    Whole_ = static_cast<std::size_t>(p - start);
                    break;
                }
        } else {
            for (const char* p = start + Scanned_; p < end;) {
                const char* lf = FindRecordEnd(p, end, Options_.Delimiter, &Scan_);
                if (lf == nullptr) break;
                Whole_ = static_cast<std::size_t>(lf + 1 - start);
                Scan_ = RecordScan{};
                p = lf + 1;
            }
            Scanned_ = chunk->Used + n;
        }
        chunk->Used += n;
    }

    // The chunk holds the start of one line that fills it: keep what the
    // reader would give of it, and drop the rest of it from the input,
    // finding how it ends. False after a read error.
    bool CutLongLine(Chunk* chunk) {
        chunk->Cut = true;
        Carry_.clear();
        char last = chunk->Input[chunk->Used - 1];
        chunk->Used = MaxLineBytes(Options_);
        chunk->CutEnd = "";
        for (;;) {
            if (!platform::StandardInputReady()) Pause();
            const long n = platform::ReadStandardInput(Skipped_, sizeof Skipped_);
            if (n <= 0) return n == 0;
            const char* end = Skipped_ + n;
            const char* lf = Options_.Field == 0 ? static_cast<const char*>(std::memchr(Skipped_, '\n', static_cast<std::size_t>(n)))
                                                 : FindRecordEnd(Skipped_, end, Options_.Delimiter, &Scan_);
            if (lf == nullptr) {
                last = end[-1];
                continue;
            }
            chunk->CutEnd = (lf > Skipped_ ? lf[-1] : last) == '\r' ? "\r\n" : "\n";
            Carry_.assign(lf + 1, end);
            return true;
        }
    }

    // Hands the first whole bytes of the chunk to the workers, and gives the
    // chunk that follows it: it begins with the rest.
    Chunk* Submit(Chunk* chunk, std::size_t whole) {
        const bool cut = chunk->Cut;
        if (!cut) Carry_.assign(chunk->Input.data() + whole, chunk->Input.data() + chunk->Used);
        chunk->Used = whole;
        const char* previous = chunk->PreviousEnd;
        if (cut) {
            previous = *chunk->CutEnd != 0 ? chunk->CutEnd : previous;
        } else if (whole > 0) {
            // A last line without its end ends as the one before it.
            const char* input = chunk->Input.data();
            if (input[whole - 1] == '\n') previous = whole > 1 && input[whole - 2] == '\r' ? "\r\n" : "\n";
        }
        if (whole > 0) {
            {
                std::lock_guard<std::mutex> lock(Mutex_);
                chunk->Status = Chunk::State::Queued;
                Queue_.push_back(chunk);
                ++Filled_;
            }
            Queued_.notify_one();
            chunk = &Filling();
            chunk->Header = false;
        }
        chunk->PreviousEnd = previous;
        chunk->Cut = false;
        if (!Carry_.empty()) std::memmove(chunk->Input.data(), Carry_.data(), Carry_.size());
        Whole_ = 0;
        if (cut) {
            // What followed a long line is new input: a new record begins.
            chunk->Used = 0;
            Scanned_ = 0;
            Scan_ = RecordScan{};
            FindEnds(chunk, Carry_.size());
        } else {
            // The rest of a chunk holds no line end: its scan goes on from
            // where it stands.
            chunk->Used = Carry_.size();
            Scanned_ = chunk->Used;
        }
        return chunk;
    }

    // The next chunk of the ring, once what it held has been written. Only
    // as much is written as frees it, so that the workers' queue is filled
    // again between two writes.
    Chunk& Filling() {
        Chunk& chunk = *Ring_[Filled_ % Ring_.size()];
        std::unique_lock<std::mutex> lock(Mutex_);
        const std::size_t upTo = Filled_ >= Ring_.size() ? Filled_ - Ring_.size() + 1 : 0;
        while (chunk.Status != Chunk::State::Free) {
            WriteDone(lock, upTo);
            if (chunk.Status != Chunk::State::Free) Finished_.wait(lock);
        }
        return chunk;
    }

    // Everything handed over so far is answered and written.
    void Pause() {
        std::unique_lock<std::mutex> lock(Mutex_);
        while (Written_ < Filled_) {
            WriteDone(lock, Filled_);
            if (Written_ < Filled_) Finished_.wait(lock);
        }
        lock.unlock();
        Out_.Flush();
    }

    // Writes the chunks before upTo that are done, in their order. Only
    // this thread writes: a worker that wrote would answer nothing while
    // the system copies its output, and writes to one file go one at a
    // time in any case. Called with the lock held, which it gives up while
    // it writes.
    void WriteDone(std::unique_lock<std::mutex>& lock, std::size_t upTo) {
        while (Written_ < upTo) {
            Chunk& chunk = *Ring_[Written_ % Ring_.size()];
            if (chunk.Status != Chunk::State::Done) break;
            lock.unlock();
            Out_.AppendBlock(chunk.Output.Data(), chunk.Output.Size());
            chunk.Output.Clear();
            lock.lock();
            chunk.Status = Chunk::State::Free;
            ++Written_;
        }
        OutputFailed_ = Out_.Failed();
    }

    // A worker: its own reader and answerer, whose output goes into each
    // chunk it takes; what it keeps of answers serves all its chunks.
    void Work() {
        OutputBuffer out;
        auto answerer = std::make_unique<LineAnswerer>(Options_, out);
        auto reader = std::make_unique<LineReader>(MaxLineBytes(Options_), nullptr, nullptr);
        if (Options_.Field > 0) reader->ReadRecords(Options_.Delimiter);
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
            LineMarks marks(chunk->Header, chunk->PreviousEnd);
            if (chunk->Cut) {
                answerer->Report(chunk->Input.data(), chunk->Used, true, marks.EndOf(chunk->CutEnd), marks.TakeHeader());
            } else {
                reader->ReadFrom(chunk->Input.data(), chunk->Used);
                const char* line;
                std::size_t n;
                bool overlong;
                while (reader->Next(&line, &n, &overlong))
                    answerer->Report(line, n, overlong, marks.EndOf(reader->LineEnd()), marks.TakeHeader());
            }
            out.Flush();
            {
                std::unique_lock<std::mutex> lock(Mutex_);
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
    bool OutputFailed_ = false;
    bool AllAnswered_ = true;
    // Read by this thread alone: where whole lines end in the chunk being
    // filled, how far a record has been scanned and how it stands, the rest
    // of an unfinished line, the bytes of a long line that are dropped.
    std::size_t Whole_ = 0;
    std::size_t Scanned_ = 0;
    RecordScan Scan_;
    std::vector<char> Carry_;
    char Skipped_[64 * 1024];
};

}  // namespace

int DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

bool AnswerLines(LineReader& reader, const Options& options, int jobs, OutputBuffer& out, bool* inputFailed) {
    if (jobs <= 1) {
        const bool all = AnswerInTurn(reader, options, out);
        *inputFailed = reader.Failed();
        return all;
    }
    auto pipeline = std::make_unique<Pipeline>(options, jobs, out);
    *inputFailed = !pipeline->Run();
    return pipeline->AllAnswered();
}

}  // namespace whereabouts::command
