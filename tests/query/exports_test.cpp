/*
 * Checks that a null number gets its result code, leaving answer[0] unchanged.
 */
#include <gtest/gtest.h>

#include "whereabouts.h"

TEST(Exports, NullPointersGetOne) {
    char16_t answer[WHEREABOUTS_ANSWER_UNITS] = {u'x'};
    EXPECT_EQ(GetWhereabouts(nullptr, answer), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(answer[0], u'x');
}
