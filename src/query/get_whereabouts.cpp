#include "whereabouts.h"

// Placeholder until the query lands.
extern "C" WHEREABOUTS_API int WHEREABOUTS_CALL GetWhereabouts(const WhereaboutsUnit* number,
                                                               WhereaboutsUnit* answer) {
    if (number == nullptr || answer == nullptr) return WHEREABOUTS_MISSING_POINTER;
    answer[0] = 0;
    return WHEREABOUTS_NO_ANSWER;
}
