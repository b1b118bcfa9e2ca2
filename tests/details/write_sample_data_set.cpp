// Writes the sample data set into the folder its argument names (created
// when missing), for the details library's tests to read beside them; with
// --extras before it, the sample with its optional tables.
#include <filesystem>
#include <string>
#include <system_error>

#include "command/fixture_data_set.h"

int main(int argc, char** argv) {
    const bool extras = argc == 3 && std::string(argv[1]) == "--extras";
    if (argc != 2 && !extras) return 2;
    const char* folder = argv[argc - 1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto data = extras ? whereabouts::testing::SampleDataSetWithExtras() : whereabouts::testing::SampleDataSet();
    return data.WriteTo(folder) ? 0 : 1;
}
