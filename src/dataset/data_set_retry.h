// Opening the data set again after a moment's fault. A process whose
// opening got no data set, or one without a table that its folders list
// (busy, gone since the listing, a folder away in an exchange), opens it
// again on a later call: first 0.1 s after the opening, then after an
// interval that doubles up to a minute. That opening runs in the calling
// thread (never in the library's load, under the loader lock), within a
// short bound, into a query object of its own. When it gives a complete
// data set, or the first data set at all, calls answer from it from then
// on; a complete one ends the retries for good. A call answers wholly from
// the one query object it took at its start, and one that was replaced
// stays, with its region, for calls that may still read it, until the
// library is unloaded.
#pragma once

#include <cstdint>

#include "query/query_object.h"

namespace whereabouts {

constexpr int FirstRetryMilliseconds = 100;
constexpr int LastRetryMilliseconds = 60000;

// The bound of a later opening: the call that makes it waits no longer.
constexpr int RetryWaitMilliseconds = 250;

// The most query objects that later openings make in a process: the first
// data set and a complete one are two.
constexpr int MaxLaterOpenings = 4;

// The query object that a call answers from, to be taken once at its start.
// When a later opening is due, the call makes it first (unless another
// thread is making one).
const CQueryWhereabouts& AnsweringQueryObject() noexcept;

// The query object that the opening plans, loads and attaches to:
// QueryWhereabouts, or a later opening's own while it runs.
CQueryWhereabouts& OpeningQueryObject();

// After an opening of QueryWhereabouts: try again later unless it gave a
// complete data set.
void ScheduleDataSetRetry(bool complete);

// Whether a later opening is still to come.
bool DataSetRetryPending();

// Releases every query object that later openings made and answers from
// QueryWhereabouts again, with no retry to come: when the library is
// unloaded (no call runs then), and between tests.
void EndDataSetRetries();

// One opening at a time in a process: the one at load, later ones, and any
// that a program makes itself (which waits for one under way).
void BeginOpening();
void EndOpening();

}  // namespace whereabouts
