/*
 * Whereabouts details: what the whereabouts command tells about a number,
 * for every host.
 *
 * - The clean-up of written numbers ("+86 755 1234 5678", "0755-12345678",
 *   "tel:+86-755-1234-5678", fullwidth digits, extensions) into the plain
 *   form GetWhereabouts takes.
 * - The answer, as GetWhereabouts gives it for the cleaned number (or for
 *   the number as given, with WHEREABOUTS_DETAILS_RAW).
 * - The parts of the answer: the kind of number, the province, the cities
 *   or the countries, and for a mobile block its carrier and card type.
 * - On request, the answer and its names in English and the number's time
 *   zones, from the optional tables of the data set; and the kind of a
 *   number without a place (toll free, shared cost, premium rate, short,
 *   emergency) with the cost of a short number.
 * - Whether a number of this country has all its digits.
 * - The JSON object that `whereabouts --json` prints for the number.
 *
 * The library reads the same shared data set as libwhereabouts, through the
 * same code, so its answers are those of GetWhereabouts. It opens the data
 * set when it is loaded.
 *
 * Text: numbers are UTF-8, given as a pointer and a length in bytes (or
 * WHEREABOUTS_DETAILS_NUL_TERMINATED), or NUL-terminated UTF-16 in the
 * functions that end in 16. Everything written is NUL-terminated UTF-8,
 * except the UTF-16 output of the functions that end in 16.
 *
 * Buffers: the caller provides every buffer; the sizes below always
 * suffice. Nothing is written outside a buffer. When a buffer is too small
 * the result is WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL, the buffer holds the
 * empty text (when it has room for one byte) and *written, when given,
 * holds the bytes that were needed without the NUL.
 *
 * Calls allocate no memory and take no lock; any number of threads may call
 * at once. A number that is not valid UTF-8, holds a NUL byte, or is longer
 * than WHEREABOUTS_DETAILS_MAX_NUMBER_BYTES bytes (UTF-16: units) is not
 * looked up: it gets no answer. With WHEREABOUTS_DETAILS_RAW, the UTF-16
 * functions take any length, as GetWhereabouts does.
 *
 * The rooms of the tree, each using only those to its left; this header is
 * the details room:
 *   platform (reading half) <- query + dataset <- libwhereabouts
 *     (one core: dataset loads the records query reads; query's
 *     entry takes the answering query object from dataset)
 *   details: over the core (libwhereabouts_details)
 *   platform (writing half) <- datakit (and the record layouts) <- tools
 *   tools: over details, datakit and the core
 */
#ifndef WHEREABOUTS_DETAILS_H
#define WHEREABOUTS_DETAILS_H

#include <stddef.h>
#include <stdint.h>

#include "whereabouts.h"

#if defined(_WIN32)
#  if defined(WHEREABOUTS_DETAILS_STATIC)
#    define WHEREABOUTS_DETAILS_API
#  elif defined(WHEREABOUTS_BUILDING_DETAILS)
#    define WHEREABOUTS_DETAILS_API __declspec(dllexport)
#  else
#    define WHEREABOUTS_DETAILS_API __declspec(dllimport)
#  endif
#else
#  define WHEREABOUTS_DETAILS_API __attribute__((visibility("default")))
#endif

/* The calling convention of every function below: the C one (__cdecl) on
 * x86 Windows, stated so that hosts compiled with another default (/Gz)
 * call them rightly; x64 and other platforms have one convention. */
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#  define WHEREABOUTS_DETAILS_CALL __cdecl
#else
#  define WHEREABOUTS_DETAILS_CALL
#endif

/* Changes whenever a function or WhereaboutsDetails changes incompatibly. */
#define WHEREABOUTS_DETAILS_ABI_VERSION 3

/* Results. 0, 1 and 2 are those of GetWhereabouts. */
/* WHEREABOUTS_ANSWERED        0  answered (clean-up: cleaned) */
/* WHEREABOUTS_MISSING_POINTER 1  a required pointer is null; nothing written */
/* WHEREABOUTS_NO_ANSWER       2  no answer */
#define WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL 3
#define WHEREABOUTS_DETAILS_BAD_NUMBER 4 /* clean-up only: not valid UTF-8, a NUL, too long */

/* flags */
#define WHEREABOUTS_DETAILS_RAW 1u /* look the number up exactly as given */
#define WHEREABOUTS_DETAILS_BATCH_JSON 2u /* WhereaboutsLookUpBatch: JSON records */
/* The answer in English (WhereaboutsGetAnswer, the batch), and the English
 * fields of the details and of the JSON. A name the data set has no English
 * name for stands in Chinese in the English answer and is empty in its
 * English field. */
#define WHEREABOUTS_DETAILS_ENGLISH 4u
#define WHEREABOUTS_DETAILS_TIME_ZONES 8u /* the time zones, in the details and the JSON */

/* A length that means: the text ends at its first NUL byte. */
#define WHEREABOUTS_DETAILS_NUL_TERMINATED ((size_t)-1)

/* Longest number looked up, in bytes of UTF-8. */
#define WHEREABOUTS_DETAILS_MAX_NUMBER_BYTES 1024

/* Buffer sizes, in bytes, NUL included. */
#define WHEREABOUTS_DETAILS_NAME_BYTES 120    /* a name of up to 39 UTF-16 units */
#define WHEREABOUTS_DETAILS_ANSWER_BYTES 1560 /* an answer of up to 519 units */
#define WHEREABOUTS_DETAILS_JSON_BYTES 32768  /* the JSON object of any number */
#define WHEREABOUTS_DETAILS_MESSAGE_BYTES 32768 /* the message of a missing data set */
#define WHEREABOUTS_DETAILS_VERSION_BYTES 2048  /* the data set's lines of --version */
/* The cleaned form of a number of n bytes (or n UTF-16 units) needs at most
 * n + 2 bytes (units): a trunk 0 may be added, and the NUL. */
#define WHEREABOUTS_DETAILS_CLEAN_BYTES(n) ((n) + 2)

#define WHEREABOUTS_DETAILS_MAX_CITIES 12
#define WHEREABOUTS_DETAILS_MAX_COUNTRIES 13
#define WHEREABOUTS_DETAILS_MAX_TIME_ZONES 48
#define WHEREABOUTS_DETAILS_ZONE_BYTES 40 /* a time-zone name of up to 32 units */

/* Kinds of number. The kinds from TOLL_FREE on are national numbers without
 * a place: they get no answer (result WHEREABOUTS_NO_ANSWER). */
#define WHEREABOUTS_KIND_NONE 0 /* no answer, and no kind the data set knows */
#define WHEREABOUTS_KIND_MOBILE 1
#define WHEREABOUTS_KIND_LANDLINE 2
#define WHEREABOUTS_KIND_INTERNATIONAL 3
#define WHEREABOUTS_KIND_TOLL_FREE 4    /* 800 numbers */
#define WHEREABOUTS_KIND_SHARED_COST 5  /* 400 numbers */
#define WHEREABOUTS_KIND_PREMIUM_RATE 6
#define WHEREABOUTS_KIND_SHORT 7        /* a valid short number: 95588, 10086 */
#define WHEREABOUTS_KIND_EMERGENCY 8    /* 110, 119, 120 */

/* What calling a short number (or an emergency number) costs. */
#define WHEREABOUTS_COST_UNKNOWN 0
#define WHEREABOUTS_COST_TOLL_FREE 1
#define WHEREABOUTS_COST_STANDARD_RATE 2
#define WHEREABOUTS_COST_PREMIUM_RATE 3

/* Whether a number has all its digits (WhereaboutsDetails.complete). The
 * answer does not depend on it: a number cut short or too long is answered
 * by its block or area code all the same, while a peer that checks numbers
 * rejects it. A mobile number is complete at exactly 11 digits (a trunk 0
 * written before it not counted). A landline is complete at its trunk 0,
 * its area code and 8 digits for codes of 3 digits with the 0 (010, 02x),
 * 7 or 8 digits for codes of 4 (0755). Only digits count: any other
 * character after the home-country prefix (a number looked up raw, say)
 * makes it incomplete. International numbers, the kinds from TOLL_FREE on
 * and numbers without an answer are not judged. */
#define WHEREABOUTS_COMPLETE_NOT_JUDGED (-1)
#define WHEREABOUTS_COMPLETE_NO 0
#define WHEREABOUTS_COMPLETE_YES 1

/* The details of one number. Every text is NUL-terminated UTF-8, empty when
 * the number has no such part: province and cities for mobile and landline
 * numbers (a mobile number has one city), countries for international ones,
 * carrier and card type for mobile numbers whose block names them. The
 * English fields are filled with WHEREABOUTS_DETAILS_ENGLISH (each empty
 * where the data set has no English name), the time zones with
 * WHEREABOUTS_DETAILS_TIME_ZONES (those of an answered number, and of a
 * national number of a kind from TOLL_FREE on); every other field always. */
typedef struct WhereaboutsDetails {
    int32_t result;        /* WHEREABOUTS_ANSWERED or WHEREABOUTS_NO_ANSWER */
    int32_t kind;          /* WHEREABOUTS_KIND_... */
    int32_t city_count;    /* entries of cities (and cities_en) in use */
    int32_t country_count; /* entries of countries (and countries_en) in use */
    char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    char province[WHEREABOUTS_DETAILS_NAME_BYTES];
    char cities[WHEREABOUTS_DETAILS_MAX_CITIES][WHEREABOUTS_DETAILS_NAME_BYTES];
    char countries[WHEREABOUTS_DETAILS_MAX_COUNTRIES][WHEREABOUTS_DETAILS_NAME_BYTES];
    char carrier[WHEREABOUTS_DETAILS_NAME_BYTES];
    char card_type[WHEREABOUTS_DETAILS_NAME_BYTES];
    int32_t cost;            /* WHEREABOUTS_COST_... of a short or emergency number */
    int32_t time_zone_count; /* entries of time_zones in use */
    uint32_t filled;         /* WHEREABOUTS_DETAILS_ENGLISH and _TIME_ZONES: what was filled */
    char answer_en[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    char province_en[WHEREABOUTS_DETAILS_NAME_BYTES];
    char cities_en[WHEREABOUTS_DETAILS_MAX_CITIES][WHEREABOUTS_DETAILS_NAME_BYTES];
    char countries_en[WHEREABOUTS_DETAILS_MAX_COUNTRIES][WHEREABOUTS_DETAILS_NAME_BYTES];
    char carrier_en[WHEREABOUTS_DETAILS_NAME_BYTES];
    char time_zones[WHEREABOUTS_DETAILS_MAX_TIME_ZONES][WHEREABOUTS_DETAILS_ZONE_BYTES];
    int32_t complete; /* WHEREABOUTS_COMPLETE_YES, ..._NO or ..._NOT_JUDGED; always filled */
} WhereaboutsDetails;

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, "MAJOR.MINOR.PATCH"; a static text. */
WHEREABOUTS_DETAILS_API const char* WHEREABOUTS_DETAILS_CALL WhereaboutsDetailsVersion(void);

/* WHEREABOUTS_DETAILS_ABI_VERSION as the library was built: a host that was
 * compiled against another value must not use the library. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL WhereaboutsDetailsAbiVersion(void);

/* 1 when the library opened a data set (numbers can be answered), else 0. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL WhereaboutsDetailsHasDataSet(void);

/* A one-line description of the data set the library answers from (its
 * tag, handset tables, record counts and a checksum of its tables), or that
 * none was found. Returns WHEREABOUTS_ANSWERED when a data set is open,
 * WHEREABOUTS_NO_ANSWER when none is, or ..._MISSING_POINTER or
 * ..._BUFFER_TOO_SMALL. 256 bytes always suffice. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsDescribeDataSet(char* text, size_t size, size_t* written);

/* What `whereabouts --version` prints of the data set, as lines that end
 * with LF: "data set: " and the text of WhereaboutsDescribeDataSet, then
 * "data from: " and "update data from: " where the information files of
 * the base and update folders in use say where their data came from.
 * Returns WHEREABOUTS_ANSWERED when a data set is open, WHEREABOUTS_NO_ANSWER
 * when none is, or ..._MISSING_POINTER or ..._BUFFER_TOO_SMALL.
 * WHEREABOUTS_DETAILS_VERSION_BYTES always suffice. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsDescribeDataSetVersion(char* text, size_t size, size_t* written);

/* The error of a host that has no data set (WhereaboutsDetailsHasDataSet
 * is 0), in one line: the base and update folders the library tried, where
 * each came from (beside the host, installed with the library, the
 * environment variables WHEREABOUTS_DATA_DIR and WHEREABOUTS_UPDATE_DIR,
 * the host's own setting, the default), and that `whereabouts
 * --data-status` tells why. Returns WHEREABOUTS_NO_ANSWER with that text
 * when no data set is open, WHEREABOUTS_ANSWERED with the empty text when
 * one is, or ..._MISSING_POINTER or ..._BUFFER_TOO_SMALL.
 * WHEREABOUTS_DETAILS_MESSAGE_BYTES always suffice. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsNoDataSetMessage(char* text, size_t size, size_t* written);

/* The name of a kind: "none", "mobile", "landline", "international",
 * "toll_free", "shared_cost", "premium_rate", "short" or "emergency"; "none"
 * for any other value. A static text. */
WHEREABOUTS_DETAILS_API const char* WHEREABOUTS_DETAILS_CALL WhereaboutsKindName(int kind);

/* The name of a cost: "toll_free", "standard_rate", "premium_rate", or ""
 * for WHEREABOUTS_COST_UNKNOWN and any other value. A static text. */
WHEREABOUTS_DETAILS_API const char* WHEREABOUTS_DETAILS_CALL WhereaboutsCostName(int cost);

/* Cleans number up into out (out_size bytes): the form that gets the answer
 * of its plain form. Blanks, hyphens, dots and brackets (ASCII and
 * fullwidth) go; fullwidth digits and plus become ASCII; a "tel:" prefix and
 * a trailing extension go; a landline written after the home prefix without
 * its trunk 0 gets it back. Returns WHEREABOUTS_ANSWERED, ..._MISSING_POINTER,
 * ..._BUFFER_TOO_SMALL or ..._BAD_NUMBER (out then holds the empty text). */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsCleanNumber(const char* number, size_t number_bytes, char* out, size_t out_size,
                       size_t* written);

/* The same on UTF-16: out holds out_units units (it may be number itself). */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsCleanNumber16(const WhereaboutsUnit* number, WhereaboutsUnit* out, size_t out_units,
                         size_t* written);

/* The answer text of number into answer (answer_size bytes; the empty text
 * when there is none), in English with WHEREABOUTS_DETAILS_ENGLISH ("Jiangsu,
 * Lianyungang": the parts of the Chinese answer in its order, joined by
 * ", "). Returns WHEREABOUTS_ANSWERED, ..._NO_ANSWER, ..._MISSING_POINTER or
 * ..._BUFFER_TOO_SMALL. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsGetAnswer(const char* number, size_t number_bytes, unsigned flags, char* answer,
                     size_t answer_size, size_t* written);

/* The same on UTF-16, with the buffer contract of GetWhereabouts: answer
 * holds WHEREABOUTS_ANSWER_UNITS units, at most 520 of them are written. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsGetAnswer16(const WhereaboutsUnit* number, unsigned flags, WhereaboutsUnit* answer);

/* Fills *details for number; every field is written. Returns
 * WHEREABOUTS_ANSWERED, ..._NO_ANSWER or ..._MISSING_POINTER. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsGetDetails(const char* number, size_t number_bytes, unsigned flags,
                      WhereaboutsDetails* details);
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsGetDetails16(const WhereaboutsUnit* number, unsigned flags, WhereaboutsDetails* details);

/* The JSON object of `whereabouts --json` for number, without a line end:
 * {"number":"...","result":0,"answer":"...","kind":"mobile",...}, with the
 * English members ("answer_en", "province_en", "cities_en", "countries_en",
 * "carrier_en") with WHEREABOUTS_DETAILS_ENGLISH, "time_zones" with
 * WHEREABOUTS_DETAILS_TIME_ZONES, "cost" for a short number whose cost
 * is known, and last "complete": true, false or null (not judged). The
 * number is shown as given (not valid UTF-8: with U+FFFD for each bad part;
 * too long: its first bytes and "..."). Returns the lookup's result or
 * ..._MISSING_POINTER or ..._BUFFER_TOO_SMALL. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsGetJson(const char* number, size_t number_bytes, unsigned flags, char* json,
                   size_t json_size, size_t* written);

/* The JSON object for details already looked up, showing number as
 * WhereaboutsGetJson shows it, with the English and time-zone members when
 * the details were filled with them (their field filled). Returns
 * WHEREABOUTS_ANSWERED, ..._MISSING_POINTER or ..._BUFFER_TOO_SMALL. */
WHEREABOUTS_DETAILS_API int WHEREABOUTS_DETAILS_CALL
WhereaboutsRenderJson(const char* number, size_t number_bytes, const WhereaboutsDetails* details,
                      char* json, size_t json_size, size_t* written);

/* Looks up many numbers in one call, for hosts that pay for every call.
 * text (text_bytes bytes) holds number_count numbers separated by LF:
 * number i is the text between the i-th LF and the next LF or the end of
 * text ("a\n\nb" holds "a", "" and "b"; numbers past the end of text are
 * empty). For number i, out receives one record and ends[i] the offset in
 * out just past it; records are not NUL-terminated. A record is the answer
 * text (empty when there is none; records are not separated; in English
 * with WHEREABOUTS_DETAILS_ENGLISH), or with
 * WHEREABOUTS_DETAILS_BATCH_JSON the JSON object of the number's details
 * with an empty number ("number":"") and an LF, with the members that
 * WHEREABOUTS_DETAILS_ENGLISH and _TIME_ZONES ask for (JSON Lines: the object
 * holds no LF), so that numbers of equal details have equal records. Stops
 * before a record that would not fit into
 * out_size bytes; an out_size of WHEREABOUTS_DETAILS_JSON_BYTES always
 * takes one number. Returns the count of numbers done (fewer than
 * number_count when out is full: call again from text + *consumed), and
 * *consumed the bytes of text they took, their LFs included. Returns 0,
 * with *consumed 0 when it is given, when a pointer is null. */
WHEREABOUTS_DETAILS_API size_t WHEREABOUTS_DETAILS_CALL
WhereaboutsLookUpBatch(const char* text, size_t text_bytes, size_t number_count, unsigned flags,
                       char* out, size_t out_size, size_t* ends, size_t* consumed);

#ifdef __cplusplus
}
#endif

#endif /* WHEREABOUTS_DETAILS_H */
