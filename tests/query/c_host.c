/* A host written in C: the header compiles as C11 and links against the
 * shared library. Exits 0 when a null pointer gets its result code and the
 * answer buffer is left as it was. */
#include <whereabouts.h>

int main(void) {
    WhereaboutsUnit answer[WHEREABOUTS_ANSWER_UNITS];
    answer[0] = u'x';
    if (GetWhereabouts(0, answer) != WHEREABOUTS_MISSING_POINTER) return 1;
    if (GetWhereabouts(u"13812345678", 0) != WHEREABOUTS_MISSING_POINTER) return 1;
    return answer[0] == u'x' ? 0 : 1;
}
