#pragma once
// Why an obstacle variant file could not be loaded. `message` is the one line to show a designer.
#include <string>

struct VariantFileError {
    std::string file;     // path as given by the caller
    std::string field;    // such as "variants[1].parameters[0].value"; empty for whole-file faults
    std::string message;  // "<file>: <field>: <what was expected>"
};
