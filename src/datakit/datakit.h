// The data-set toolkit: reads, checks, compiles, dumps, compares, updates
// and writes data-set folders. whereabouts-data is its command table, the
// command's data status report uses its check, the tests drive it directly;
// they include this header only.
//
// The rooms of the tree, each using only those to its left; this is datakit:
//   platform (reading half) <- query + dataset <- libwhereabouts
//     (one core: dataset loads the records query reads; query's
//     entry takes the answering query object from dataset)
//   details: over the core (libwhereabouts_details)
//   platform (writing half) <- datakit (and the record layouts) <- tools
//   tools: over details, datakit and the core
//
// The kit shares the library's record layouts and file names (query/ and
// dataset/ headers of definitions only) and links none of its code; the
// library never uses the kit.
#pragma once

#include "datakit/change_sources.h"     // files of changes in their three forms
#include "datakit/commands.h"           // each command of whereabouts-data, from paths to an exit status
#include "datakit/data_set_check.h"     // the check of a folder as the library reads it
#include "datakit/data_set_diff.h"      // what two data sets answer differently
#include "datakit/data_set_identity.h"  // fingerprints and information files
#include "datakit/data_set_tables.h"    // the tables of a data set, encoded and decoded
#include "datakit/diagnostics.h"        // warnings and errors with their place
#include "datakit/folder_io.h"          // data-set and source folders read and written whole
#include "datakit/name_indexer.h"       // the name tables a source builds
#include "datakit/name_matching.h"      // names of other sources matched to a base's
#include "datakit/optional_sources.h"   // the optional tables' source files
#include "datakit/source_compiler.h"    // source files compiled into tables
#include "datakit/source_dump.h"        // tables written back as source
#include "datakit/source_lines.h"       // the lines and fields of a source file
#include "datakit/update_builder.h"     // update folders from changes
#include "datakit/utf_text.h"           // UTF-8 and UTF-16, strictly, for source files
