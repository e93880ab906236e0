#pragma once
// Registers the obstacle variants of a folder of variant files (assets/obstacles/) as templates.
// Every file is read and every variant checked before any is registered, so a bad file registers
// nothing; files go in name order, variants in file order, and a variant may copy an earlier one.
#include <filesystem>
#include <optional>

#include "game/obstacles/VariantFileError.h"

class ObstacleVariants {
public:
    // The first problem found, naming the file and the field; nothing when all were registered.
    static std::optional<VariantFileError> RegisterFolder(const std::filesystem::path& folder);

    ObstacleVariants() = delete;
};
