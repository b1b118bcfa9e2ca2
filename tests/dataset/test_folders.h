// Points the library's two data folders into a temporary folder, and puts
// the query object back to its constructed state, for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dataset/data_files.h"
#include "fixture_writer.h"
#include "query/query_object.h"
#include "support/reset_query_object.h"

namespace whereabouts::fixture {

void SetFolder(char16_t* folder, const std::u16string& text);

// A test with a base folder and an update folder of its own.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ResetQueryObject();
        fs::create_directories(Base());
        fs::create_directories(Update());
        SetFolder(BaseDataDir, FolderText(Base()));
        SetFolder(UpdateDataDir, FolderText(Update()));
    }
    void TearDown() override { testing::ResetQueryObject(); }

    fs::path Base() const { return temp_.Path() / "base"; }
    fs::path Update() const { return temp_.Path() / "update"; }

    TempFolder temp_;
};

}  // namespace whereabouts::fixture
