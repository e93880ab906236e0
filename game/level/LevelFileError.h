#pragma once
// Why a level file could not be loaded or saved. `message` is the one line to show a designer.
#include <string>

struct LevelFileError {
    enum class Kind {
        Unreadable,    // cannot open or read the file
        TooBig,        // over the size limit
        NotJson,       // not parsable as JSON
        MissingField,
        WrongType,
        OutOfRange,    // right type, value outside what the field allows (also an unknown version)
        UnknownField,  // a member no level description has, usually a misspelt field
        Unwritable,    // cannot write the file
    };

    Kind kind = Kind::Unreadable;
    std::string file;     // path as given by the caller
    std::string field;    // path of the field such as "cells[2].coord.x"; empty for whole-file faults
    std::string message;  // "<file>: <field>: <what was expected>"
};
