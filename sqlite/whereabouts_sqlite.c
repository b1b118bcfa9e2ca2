/* The SQLite functions whereabouts(number), whereabouts(number, lang) and
 * whereabouts_details(number), over the details library:
 *
 *   .load PREFIX/lib/whereabouts_sqlite
 *   SELECT whereabouts('0755-12345678');          -- 广东省，深圳市, or NULL
 *   SELECT whereabouts('0755-12345678', 'en');    -- Guangdong, Shenzhen
 *   SELECT whereabouts_details('13812345678');    -- the command's JSON object
 *
 * A number is taken as text (an integer column gives its digits); NULL gives
 * NULL, and so do a REAL and a negative INTEGER, which no number is written
 * as: their text would be answered once its sign or point is read as a
 * separator. Without a data set the functions raise an error, which names
 * the folders the library tried, rather than give NULL for every number.
 * The functions have no side effects (innocuous), but are not marked
 * deterministic: the answer follows the data set, which an update changes,
 * so it must not be kept in an index or a generated column. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <whereabouts_details.h>

/* Newer SQLite wants functions that set a result subtype to say so; older
 * versions ignore the flag. */
#ifndef SQLITE_RESULT_SUBTYPE
#define SQLITE_RESULT_SUBTYPE 0x001000000
#endif
/* The subtype by which SQLite's JSON functions know a JSON value. */
#define JsonSubtype 74

int sqlite3_whereaboutssqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api);

/* The argument as UTF-8 text and its length in bytes (SQLite gives an
 * integer as its digits, a blob as its bytes). NULL, with the result set,
 * for NULL, a REAL and a negative INTEGER (the answer is NULL) or when
 * SQLite cannot give the text. */
static const char* NumberText(sqlite3_context* context, sqlite3_value* value, size_t* bytes) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL || type == SQLITE_FLOAT) return 0;
    if (type == SQLITE_INTEGER && sqlite3_value_int64(value) < 0) return 0;
    const char* number = (const char*)sqlite3_value_text(value);
    if (number == 0) {
        sqlite3_result_error_nomem(context);
        return 0;
    }
    *bytes = (size_t)sqlite3_value_bytes(value);
    return number;
}

/* True, with the error set, when the library has no data set. Asked only
 * when a number gets no answer. */
static int NoDataSet(sqlite3_context* context) {
    if (WhereaboutsDetailsHasDataSet()) return 0;
    char message[WHEREABOUTS_DETAILS_MESSAGE_BYTES];
    WhereaboutsNoDataSetMessage(message, sizeof message, 0);
    sqlite3_result_error(context, message, -1);
    return 1;
}

/* The flags of a language argument: 'zh' (Chinese) or 'en' (English). -1,
 * with the error set, for anything else; -2 for NULL (the answer is NULL). */
static int LanguageFlags(sqlite3_context* context, sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_NULL) return -2;
    const char* lang = (const char*)sqlite3_value_text(value);
    if (lang != 0 && lang[0] == 'e' && lang[1] == 'n' && lang[2] == 0) return WHEREABOUTS_DETAILS_ENGLISH;
    if (lang != 0 && lang[0] == 'z' && lang[1] == 'h' && lang[2] == 0) return 0;
    sqlite3_result_error(context, "whereabouts: the language is 'zh' or 'en'", -1);
    return -1;
}

static void Answer(sqlite3_context* context, int argc, sqlite3_value** argv) {
    int flags = argc > 1 ? LanguageFlags(context, argv[1]) : 0;
    if (flags < 0) return;
    size_t number_bytes = 0;
    const char* number = NumberText(context, argv[0], &number_bytes);
    if (number == 0) return;
    char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    size_t written = 0;
    if (WhereaboutsGetAnswer(number, number_bytes, (unsigned)flags, answer, sizeof answer, &written) ==
            WHEREABOUTS_ANSWERED &&
        written > 0)
        sqlite3_result_text(context, answer, (int)written, SQLITE_TRANSIENT);
    else
        NoDataSet(context);
}

static void Details(sqlite3_context* context, int argc, sqlite3_value** argv) {
    (void)argc;
    size_t number_bytes = 0;
    const char* number = NumberText(context, argv[0], &number_bytes);
    if (number == 0) return;
    char json[WHEREABOUTS_DETAILS_JSON_BYTES];
    size_t written = 0;
    /* As the command's --json: both languages and the time zones. */
    int result = WhereaboutsGetJson(number, number_bytes,
                                    WHEREABOUTS_DETAILS_ENGLISH | WHEREABOUTS_DETAILS_TIME_ZONES, json,
                                    sizeof json, &written);
    if (result != WHEREABOUTS_ANSWERED && result != WHEREABOUTS_NO_ANSWER) {
        sqlite3_result_error(context, "whereabouts_details: the details library failed", -1);
        return;
    }
    if (result == WHEREABOUTS_NO_ANSWER && NoDataSet(context)) return;
    sqlite3_result_text(context, json, (int)written, SQLITE_TRANSIENT);
    sqlite3_result_subtype(context, JsonSubtype);
}

int sqlite3_whereaboutssqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    if (WhereaboutsDetailsAbiVersion() != WHEREABOUTS_DETAILS_ABI_VERSION) {
        *error = sqlite3_mprintf("whereabouts_sqlite was built for another libwhereabouts_details");
        return SQLITE_ERROR;
    }
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function(db, "whereabouts", 1, flags, 0, Answer, 0, 0);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "whereabouts", 2, flags, 0, Answer, 0, 0);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "whereabouts_details", 1, flags | SQLITE_RESULT_SUBTYPE, 0,
                                     Details, 0, 0);
    return rc;
}
