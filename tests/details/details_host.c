/* A C host of the details library, built for Linux and for both Windows
 * architectures: for a few written numbers it prints the answer, the parts
 * of the details and the JSON object, then the same numbers looked up in
 * one batch, plain and as JSON Lines. Every platform must print
 * details_host.expected byte for byte. Exit status: 0 when every call
 * returned what its result says, else 1. */
#include <stdio.h>
#include <string.h>
#include <whereabouts_details.h>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

static const char* const Numbers[] = {
    "13812345678", "+86 138-1234-5678", "02423456789", "0086 755 1234 5678",
    "+12125551234", "00441234567890", "12345", "",
};
enum { NumberCount = sizeof Numbers / sizeof Numbers[0] };

static int status = 0;

static void Check(int ok, const char* what, const char* number) {
    if (!ok) {
        printf("FAILED: %s for \"%s\"\n", what, number);
        status = 1;
    }
}

static void PrintDetails(const char* number) {
    char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    size_t written = 0;
    const int result = WhereaboutsGetAnswer(number, WHEREABOUTS_DETAILS_NUL_TERMINATED, 0, answer,
                                            sizeof answer, &written);
    Check(result == WHEREABOUTS_ANSWERED || result == WHEREABOUTS_NO_ANSWER, "answer result", number);
    Check(written == strlen(answer), "answer length", number);
    printf("number \"%s\"\n  answer %d \"%s\"\n", number, result, answer);

    static WhereaboutsDetails details;
    Check(WhereaboutsGetDetails(number, strlen(number), 0, &details) == result, "details result", number);
    printf("  kind %s province \"%s\"", WhereaboutsKindName(details.kind), details.province);
    for (int i = 0; i < details.city_count; ++i) printf(" city \"%s\"", details.cities[i]);
    for (int i = 0; i < details.country_count; ++i) printf(" country \"%s\"", details.countries[i]);
    printf(" carrier \"%s\"\n", details.carrier);

    char json[WHEREABOUTS_DETAILS_JSON_BYTES];
    Check(WhereaboutsGetJson(number, WHEREABOUTS_DETAILS_NUL_TERMINATED, 0, json, sizeof json, &written) ==
              result,
          "JSON result", number);
    printf("  json %s\n", json);
}

static void PrintBatch(unsigned flags) {
    char text[256];
    size_t length = 0;
    for (int i = 0; i < NumberCount; ++i) {
        const size_t n = strlen(Numbers[i]);
        memcpy(text + length, Numbers[i], n);
        length += n;
        if (i + 1 < NumberCount) text[length++] = '\n';
    }
    static char out[NumberCount * WHEREABOUTS_DETAILS_JSON_BYTES];
    size_t ends[NumberCount];
    size_t consumed = 0;
    const size_t done =
        WhereaboutsLookUpBatch(text, length, NumberCount, flags, out, sizeof out, ends, &consumed);
    Check(done == NumberCount && consumed == length, "batch", "");
    printf("batch%s:\n", flags == WHEREABOUTS_DETAILS_BATCH_JSON ? " json" : "");
    size_t start = 0;
    for (size_t i = 0; i < done; ++i) {
        printf("  [%s]\n", Numbers[i]);
        printf("  %.*s%s", (int)(ends[i] - start), out + start,
               flags == WHEREABOUTS_DETAILS_BATCH_JSON ? "" : "\n");
        start = ends[i];
    }
}

int main(void) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY); /* "\n", not "\r\n" */
#endif
    if (!WhereaboutsDetailsHasDataSet()) {
        printf("no data set\n");
        return 1;
    }
    for (int i = 0; i < NumberCount; ++i) PrintDetails(Numbers[i]);
    PrintBatch(0);
    PrintBatch(WHEREABOUTS_DETAILS_BATCH_JSON);
    return status;
}
