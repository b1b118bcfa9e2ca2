// The library's load and unload in a process. The query object is
// constructed first (it has the highest initialisation priority); then this
// object opens the data set. At unload the query object's destruction, which
// runs after this one's, releases the view and the section.
#include "dataset/open_data_set.h"

namespace whereabouts {
namespace {

struct LibraryEntry {
    LibraryEntry() { OpenDataSet(); }
};

LibraryEntry TheLibraryEntry;

}  // namespace
}  // namespace whereabouts
