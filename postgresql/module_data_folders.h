/* The data folders of the PostgreSQL module, which carries the details
 * library inside itself: the module names them from its settings before
 * the first lookup of a server process, which opens the data set. */
#ifndef WHEREABOUTS_MODULE_DATA_FOLDERS_H
#define WHEREABOUTS_MODULE_DATA_FOLDERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Takes base and update (file names as the system gives them: any bytes)
 * as the folders of the data set, overriding every other choice. 1 when
 * both were taken, 0 when one is empty or too long for a path (no file is
 * then read from it). Call it before the data set is first used. */
int WhereaboutsModuleUseDataFolders(const char* base, const char* update);

#ifdef __cplusplus
}
#endif

#endif
