/* A C host as small as one can be: it loads the library (unless built with
 * WHEREABOUTS_NO_LIBRARY, the baseline), asks one number and ends. With the
 * argument "hold" it prints the result and keeps the library loaded until
 * its standard input ends, so that the hosts being timed attach to a region
 * that is already there. */
#include <stdio.h>
#include <string.h>

#ifndef WHEREABOUTS_NO_LIBRARY
#include <whereabouts.h>
#endif

int main(int argc, char** argv) {
    int result = 0;
#ifndef WHEREABOUTS_NO_LIBRARY
    WhereaboutsUnit answer[WHEREABOUTS_ANSWER_UNITS];
    result = GetWhereabouts(u"13812345678", answer);
#endif
    if (argc > 1 && strcmp(argv[1], "hold") == 0) {
        printf("%d\n", result);
        fflush(stdout);
        while (getchar() != EOF) {
        }
    }
    return result;
}
