// Puts the one query object back to its constructed state between tests.
#pragma once

namespace whereabouts::fixture {

// Every field of the query object back to zero, releasing any region.
void ResetQueryObject();

}  // namespace whereabouts::fixture
