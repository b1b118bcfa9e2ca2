#include "dataset/open_data_set.h"
#include "platform/platform.h"

namespace whereabouts {
namespace {

// The flag section this process created, held until the process ends.
// Written only, so volatile keeps the compiler from dropping the stores.
platform::Section* volatile HeldFlagSection = nullptr;
void* volatile HeldFlagView = nullptr;

}  // namespace

void ResetUpdateFlag(int waitMilliseconds) {
    // 1, 2.
    bool existed = false;
    platform::Section* flag =
        platform::CreateOrOpenSection(UpdFlagSectionName, 4, &existed, waitMilliseconds);
    if (flag == nullptr) return;
    // 3.
    std::size_t viewSize = 0;
    void* view = platform::MapSection(flag, platform::SectionAccess::ReadWrite, &viewSize);
    if (view == nullptr || viewSize < 4) {
        if (view != nullptr) platform::UnmapSection(flag, view);
        platform::CloseSection(flag, waitMilliseconds);
        return;
    }
    // 4.
    *static_cast<volatile std::uint32_t*>(view) = 0;
    // 5.
    if (existed) {
        platform::UnmapSection(flag, view);
        platform::CloseSection(flag, waitMilliseconds);
    } else {
        HeldFlagSection = flag;
        HeldFlagView = view;
    }
}

}  // namespace whereabouts
