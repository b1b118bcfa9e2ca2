// The programs and the folder that the process tests of the test library
// use, as the build names them: the test host, the test library, the data
// tool, and the test library's update folder.
#pragma once

#include <filesystem>
#include <string>

#include "support/this_program.h"

namespace whereabouts::fixture {

#ifdef _WIN32
// The build names them by their place beside the test program.
inline const std::string TestHost = testing::BesideThisProgram(WHEREABOUTS_TEST_HOST).string();
inline const std::string TestingLibrary = testing::BesideThisProgram(WHEREABOUTS_TESTING_LIBRARY).string();
inline const std::string DataTool = testing::BesideThisProgram(WHEREABOUTS_DATA_TOOL).string();
#else
inline const std::string TestHost = WHEREABOUTS_TEST_HOST;
inline const std::string TestingLibrary = WHEREABOUTS_TESTING_LIBRARY;
inline const std::string DataTool = WHEREABOUTS_DATA_TOOL;
inline const std::string RealLibrary = WHEREABOUTS_REAL_LIBRARY;
#endif

// Ends with a separator; its parent_path() is the folder itself.
inline const std::filesystem::path UpdateFolder = WHEREABOUTS_TESTING_UPDATE_DIR;

}  // namespace whereabouts::fixture
