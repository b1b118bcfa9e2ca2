// Writes the sample data set into the folder its argument names (created
// when missing), for the details library's tests to read beside them.
#include <filesystem>
#include <system_error>

#include "command/fixture_data_set.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    return whereabouts::testing::SampleDataSet().WriteTo(argv[1]) ? 0 : 1;
}
