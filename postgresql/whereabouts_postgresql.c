/* The PostgreSQL functions whereabouts(text), whereabouts(text, lang),
 * whereabouts_details(text) and whereabouts_data_set(). The module carries
 * the details library (and the parts of the C++ runtime it uses) inside
 * itself, hidden: it needs nothing at run time but libc and the server, so
 * an install from any tree or prefix loads. Each backend (and each parallel
 * worker) opens the data set at its first lookup, from the folders that the
 * settings whereabouts.data_folder and whereabouts.update_folder name then,
 * and maps the data set that every process of the server's user shares.
 * The functions keep no other state, so they are safe in parallel
 * workers. */
#include "postgres.h"

#include <stdio.h>
#include <string.h>

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "utils/guc.h"
#include "utils/jsonb.h"

#include <whereabouts_details.h>

#include "module_data_folders.h"

PG_MODULE_MAGIC;

void _PG_init(void);

#ifndef WHEREABOUTS_PG_DATA_FOLDER
#error "WHEREABOUTS_PG_DATA_FOLDER must name the data folder of the prefix the module is built for"
#endif
#ifndef WHEREABOUTS_PG_UPDATE_FOLDER
#error "WHEREABOUTS_PG_UPDATE_FOLDER must name the update folder the module is built with"
#endif

/* The file that an install writes beside the control file: the folders of
 * the prefix it installed into, as lines "data_folder=..." and
 * "update_folder=...". Without it the folders the module was built for
 * count. */
#define DefaultFoldersFile "extension/whereabouts_default_folders.conf"

static char DefaultDataFolder[MAXPGPATH] = WHEREABOUTS_PG_DATA_FOLDER;
static char DefaultUpdateFolder[MAXPGPATH] = WHEREABOUTS_PG_UPDATE_FOLDER;
static char* DataFolder = NULL;
static char* UpdateFolder = NULL;
static bool FoldersNamed = false;

/* The defaults of the install, when its file is there and readable. */
static void ReadDefaultFolders(void) {
    char path[MAXPGPATH];
    get_share_path(my_exec_path, path);
    strlcat(path, "/" DefaultFoldersFile, sizeof path);
    FILE* file = fopen(path, "r");
    if (file == NULL) return;
    char line[MAXPGPATH + 32];
    while (fgets(line, sizeof line, file) != NULL) {
        size_t n = strcspn(line, "\r\n");
        line[n] = 0;
        if (strncmp(line, "data_folder=", 12) == 0)
            strlcpy(DefaultDataFolder, line + 12, sizeof DefaultDataFolder);
        else if (strncmp(line, "update_folder=", 14) == 0)
            strlcpy(DefaultUpdateFolder, line + 14, sizeof DefaultUpdateFolder);
    }
    fclose(file);
}

void _PG_init(void) {
    ReadDefaultFolders();
    /* The folders name files that the server reads: superusers set them,
     * in postgresql.conf or with ALTER SYSTEM, and a reload passes them to
     * server processes that start afterwards. */
    DefineCustomStringVariable(
        "whereabouts.data_folder", "Folder of the data set that whereabouts() answers from.",
        "A server process opens the data set at its first lookup and keeps it until it ends.", &DataFolder,
        DefaultDataFolder, PGC_SIGHUP, 0, NULL, NULL, NULL);
    DefineCustomStringVariable(
        "whereabouts.update_folder", "Folder of update files over the data set; empty for none.",
        "A server process opens the data set at its first lookup and keeps it until it ends.", &UpdateFolder,
        DefaultUpdateFolder, PGC_SIGHUP, 0, NULL, NULL, NULL);
    MarkGUCPrefixReserved("whereabouts");
}

/* Before the first lookup of this process: the folders of the settings. */
static inline void NameFolders(void) {
    if (FoldersNamed) return;
    FoldersNamed = true;
    WhereaboutsModuleUseDataFolders(DataFolder != NULL ? DataFolder : "", UpdateFolder != NULL ? UpdateFolder : "");
}

/* Without a data set every answer would be NULL, which reads as numbers
 * without a place: an error instead, which names the folders tried. Asked
 * only when a number gets no answer. */
static void FailWithoutDataSet(void) {
    if (WhereaboutsDetailsHasDataSet()) return;
    char message[WHEREABOUTS_DETAILS_MESSAGE_BYTES];
    WhereaboutsNoDataSetMessage(message, sizeof message, NULL);
    ereport(ERROR, (errcode(ERRCODE_OBJECT_NOT_IN_PREREQUISITE_STATE), errmsg("whereabouts: %s", message),
                    errhint("Set whereabouts.data_folder (and whereabouts.update_folder) in postgresql.conf "
                            "or with ALTER SYSTEM, then reload; new sessions read them.")));
}

PG_FUNCTION_INFO_V1(whereabouts_answer);
PG_FUNCTION_INFO_V1(whereabouts_answer_in);
PG_FUNCTION_INFO_V1(whereabouts_details);
PG_FUNCTION_INFO_V1(whereabouts_data_set);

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
    NameFolders();
    size_t number_bytes;
    const char* number = NumberAsUtf8(PG_GETARG_TEXT_PP(0), &number_bytes);
    char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    size_t written = 0;
    if (WhereaboutsGetAnswer(number, number_bytes, flags, answer, sizeof answer, &written) !=
            WHEREABOUTS_ANSWERED ||
        written == 0) {
        FailWithoutDataSet();
        PG_RETURN_NULL();
    }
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
    NameFolders();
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
    if (result == WHEREABOUTS_NO_ANSWER) FailWithoutDataSet();
    return DirectFunctionCall1(jsonb_in, CStringGetDatum(Utf8AsServerText(json, written)));
}

/* What `whereabouts --version` prints: the version, the data set this
 * process answers from (its tables' checksum) and where its data came
 * from. */
Datum whereabouts_data_set(PG_FUNCTION_ARGS) {
    (void)fcinfo;
    NameFolders();
    char lines[WHEREABOUTS_DETAILS_VERSION_BYTES];
    size_t written = 0;
    WhereaboutsDescribeDataSetVersion(lines, sizeof lines, &written);
    while (written > 0 && lines[written - 1] == '\n') lines[--written] = 0;
    char* version = psprintf("whereabouts %s\n%s", WhereaboutsDetailsVersion(), lines);
    PG_RETURN_TEXT_P(cstring_to_text(Utf8AsServerText(version, strlen(version))));
}
