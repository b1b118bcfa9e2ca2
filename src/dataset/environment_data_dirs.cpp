/*
 * Turns an environment variable into a data folder, or tells the caller that there is no override.
 */
#include "dataset/environment_data_dirs.h"

#include "dataset/data_files.h"
#include "platform/platform.h"

namespace whereabouts {

bool UseEnvironmentDataDir(const char* variable, char16_t* dir) {
    char16_t value[platform::MaxPathUnits];
    switch (platform::EnvironmentSetting(variable, value, platform::MaxPathUnits)) {
        case platform::SettingState::Unset:
            // dir keeps whatever the caller had put in it.
            return false;
        case platform::SettingState::Set:
            SetDataDir(dir, value);
            return true;
        case platform::SettingState::Unusable:
            dir[0] = 0;
            return true;
    }
    return false;
}

}  // namespace whereabouts
