// What the command's options ask for.
#pragma once

namespace whereabouts::command {

struct Options {
    bool Json = false;
    bool Raw = false;
    bool English = false;  // --lang en
    bool Details = false;
    bool Header = false;  // with Field: the first record names the columns
    int Field = 0;  // 0: a line is a number; else the field of a record
    char Delimiter = '\t';
    int Jobs = 0;   // lines of the input answered at once; 0: one per core
    int FirstNumber = 0;  // first argument that is a number
    int NumberCount = 0;
};

}  // namespace whereabouts::command
