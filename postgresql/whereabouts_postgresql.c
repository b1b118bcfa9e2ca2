/* The PostgreSQL functions whereabouts(text), whereabouts(text, lang) and
 * whereabouts_details(text), over the details library. Each backend (and each parallel worker) loads
 * the library with the module; the library maps the data set that every
 * process of the server's user shares. The functions keep no state, so
 * they are safe in parallel workers. */
#include "postgres.h"

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"
#include "utils/jsonb.h"

#include <whereabouts_details.h>

PG_MODULE_MAGIC;

void _PG_init(void);

/* A details library of another ABI than the module was built for must not
 * be used. */
void _PG_init(void) {
    if (WhereaboutsDetailsAbiVersion() != WHEREABOUTS_DETAILS_ABI_VERSION)
        ereport(ERROR, (errcode(ERRCODE_EXTERNAL_ROUTINE_EXCEPTION),
                        errmsg("whereabouts was built for another libwhereabouts_details")));
}

PG_FUNCTION_INFO_V1(whereabouts_answer);
PG_FUNCTION_INFO_V1(whereabouts_answer_in);
PG_FUNCTION_INFO_V1(whereabouts_details);

/* Longer texts are cut (at a character) before they are converted from
 * another encoding: still too long for a number as UTF-8, and no copy of
 * the whole text is made. */
#define LongestConvertedNumber (8 * WHEREABOUTS_DETAILS_MAX_NUMBER_BYTES)

/* The number as UTF-8: the text's own bytes in a UTF-8 (or SQL_ASCII)
 * database, else converted from the database's encoding. The details
 * library takes any bytes: what is no UTF-8 gets no answer. */
static const char* NumberAsUtf8(text* number, size_t* bytes) {
    const char* data = VARDATA_ANY(number);
    int length = VARSIZE_ANY_EXHDR(number);
    int encoding = GetDatabaseEncoding();
    if (encoding != PG_UTF8 && encoding != PG_SQL_ASCII) {
        if (length > LongestConvertedNumber)
            length = pg_mbcliplen(data, length, LongestConvertedNumber);
        const char* converted = (const char*)pg_do_encoding_conversion(
            (unsigned char*)data, length, encoding, PG_UTF8);
        if (converted != data) length = (int)strlen(converted);
        data = converted;
    }
    *bytes = (size_t)length;
    return data;
}

/* UTF-8 from the library in the database's encoding. */
static char* Utf8AsServerText(char* utf8, size_t bytes) {
    int encoding = GetDatabaseEncoding();
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII) return utf8;
    return (char*)pg_do_encoding_conversion((unsigned char*)utf8, (int)bytes, PG_UTF8, encoding);
}

/* The answer text of the number in the first argument, or NULL. */
static Datum AnswerWith(FunctionCallInfo fcinfo, unsigned flags) {
    size_t number_bytes;
    const char* number = NumberAsUtf8(PG_GETARG_TEXT_PP(0), &number_bytes);
    char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    size_t written = 0;
    if (WhereaboutsGetAnswer(number, number_bytes, flags, answer, sizeof answer, &written) !=
            WHEREABOUTS_ANSWERED ||
        written == 0)
        PG_RETURN_NULL();
    PG_RETURN_TEXT_P(cstring_to_text(Utf8AsServerText(answer, written)));
}

Datum whereabouts_answer(PG_FUNCTION_ARGS) { return AnswerWith(fcinfo, 0); }

Datum whereabouts_answer_in(PG_FUNCTION_ARGS) {
    const char* lang = text_to_cstring(PG_GETARG_TEXT_PP(1));
    unsigned flags = 0;
    if (strcmp(lang, "en") == 0)
        flags = WHEREABOUTS_DETAILS_ENGLISH;
    else if (strcmp(lang, "zh") != 0)
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("whereabouts: the language is 'zh' or 'en', not \"%s\"", lang)));
    return AnswerWith(fcinfo, flags);
}

Datum whereabouts_details(PG_FUNCTION_ARGS) {
    size_t number_bytes;
    const char* number = NumberAsUtf8(PG_GETARG_TEXT_PP(0), &number_bytes);
    char json[WHEREABOUTS_DETAILS_JSON_BYTES];
    size_t written = 0;
    /* As the command's --json: both languages and the time zones. */
    int result = WhereaboutsGetJson(number, number_bytes,
                                    WHEREABOUTS_DETAILS_ENGLISH | WHEREABOUTS_DETAILS_TIME_ZONES, json,
                                    sizeof json, &written);
    if (result != WHEREABOUTS_ANSWERED && result != WHEREABOUTS_NO_ANSWER)
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                        errmsg("whereabouts_details: the details library failed (%d)", result)));
    return DirectFunctionCall1(jsonb_in, CStringGetDatum(Utf8AsServerText(json, written)));
}
