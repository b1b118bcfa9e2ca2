#include "dataset/data_set_retry.h"

#include <atomic>
#include <new>

#include "dataset/data_files.h"
#include "dataset/open_data_set.h"
#include "platform/platform.h"

namespace whereabouts {
namespace {

std::atomic<const CQueryWhereabouts*> Answering{&QueryWhereabouts};
CQueryWhereabouts* Opening = &QueryWhereabouts;

std::atomic<bool> RetryPending{false};
std::atomic<std::uint64_t> NextRetry{0};
int RetryInterval = FirstRetryMilliseconds;

std::atomic<bool> OpeningBusy{false};

// The query objects of later openings that were taken up, the answering one
// last; written only by the opening that holds OpeningBusy.
CQueryWhereabouts* Taken[MaxLaterOpenings] = {};
int TakenCount = 0;

bool TryBeginOpening() {
    bool expected = false;
    return OpeningBusy.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void RetryLater() {
    RetryInterval =
        RetryInterval < LastRetryMilliseconds / 2 ? RetryInterval * 2 : LastRetryMilliseconds;
    NextRetry.store(platform::MonotonicMilliseconds() + static_cast<std::uint64_t>(RetryInterval),
                    std::memory_order_relaxed);
}

// The later opening, in the call that found it due.
void OpenAgain() noexcept {
    if (platform::MonotonicMilliseconds() < NextRetry.load(std::memory_order_relaxed)) return;
    if (!TryBeginOpening()) return;  // another thread makes it
    // Another thread may have made it just now.
    if (!RetryPending.load(std::memory_order_relaxed) ||
        platform::MonotonicMilliseconds() < NextRetry.load(std::memory_order_relaxed)) {
        EndOpening();
        return;
    }
    const CQueryWhereabouts* current = Answering.load(std::memory_order_relaxed);
    CQueryWhereabouts* fresh =
        TakenCount < MaxLaterOpenings
            ? new (std::nothrow) CQueryWhereabouts(CQueryWhereabouts::LaterOpening{})
            : nullptr;
    bool complete = false, taken = false;
    if (fresh != nullptr) {
#ifndef _WIN32
        // A base folder that was away at the load left the choice to the
        // data installed with the library; the folder beside the host may
        // be back now.
        if (BaseDataDir[0] == 0 || !platform::FolderExists(BaseDataDir)) FillDataDirs();
#endif
        const DataSetReport before = CurrentDataSetReport();
        Opening = fresh;
        const bool opened = OpenDataSetWithin(RetryWaitMilliseconds, &complete) == 1;
        Opening = &QueryWhereabouts;
        taken = opened && (complete || current->ViewBase == nullptr);
        if (taken) {
            Taken[TakenCount++] = fresh;
            Answering.store(fresh, std::memory_order_release);
        } else {
            RestoreDataSetReport(before);
            delete fresh;  // releases what it opened
        }
    }
    if (taken && complete)
        RetryPending.store(false, std::memory_order_relaxed);
    else if (TakenCount == MaxLaterOpenings)
        RetryPending.store(false, std::memory_order_relaxed);  // no room for more
    else
        RetryLater();
    EndOpening();
}

// Releases the later openings' objects when the library is unloaded, before
// QueryWhereabouts goes.
struct LaterOpeningsRelease {
    ~LaterOpeningsRelease() { EndDataSetRetries(); }
};
LaterOpeningsRelease TheLaterOpeningsRelease __attribute__((init_priority(102)));

}  // namespace

const CQueryWhereabouts& AnsweringQueryObject() noexcept {
    if (RetryPending.load(std::memory_order_relaxed)) OpenAgain();
    return *Answering.load(std::memory_order_acquire);
}

CQueryWhereabouts& OpeningQueryObject() { return *Opening; }

void ScheduleDataSetRetry(bool complete) {
    RetryInterval = FirstRetryMilliseconds;
    NextRetry.store(platform::MonotonicMilliseconds() + FirstRetryMilliseconds,
                    std::memory_order_relaxed);
    RetryPending.store(!complete, std::memory_order_relaxed);
}

bool DataSetRetryPending() { return RetryPending.load(std::memory_order_relaxed); }

void EndDataSetRetries() {
    RetryPending.store(false, std::memory_order_relaxed);
    Answering.store(&QueryWhereabouts, std::memory_order_release);
    for (int i = 0; i < TakenCount; ++i) delete Taken[i];
    TakenCount = 0;
}

void BeginOpening() {
    while (!TryBeginOpening()) platform::SleepMilliseconds(1);
}

void EndOpening() { OpeningBusy.store(false, std::memory_order_release); }

}  // namespace whereabouts
