// Called by the loader after each table it has placed. Does nothing here; a
// test library links its own to slow a load down.
#include "dataset/load_table_region.h"

namespace whereabouts {

void LoadStepHook() {}

}  // namespace whereabouts
