// Level, obstacle variant and animation JSON (in the fuzz build the first byte picks the parser). Each input is
// either accepted whole or refused with one typed error naming the file; a level that loads is
// written out and read back equal.
#include <cstdint>
#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "game/level/LevelFile.h"
#include "game/obstacles/VariantFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Level(std::string_view text) {
    const std::string name = "level.json";
    const auto first = LevelFile::Parse(text, name);
    if (const auto* error = std::get_if<LevelFileError>(&first)) {
        fuzz::RequireOneLineNaming(error->message, name);
        fuzz::Require(error->file == name, "the error's file is the one read", error->message);
        return;
    }
    const LevelData& level = std::get<LevelData>(first);
    const std::string saved = LevelFile::Serialize(level);
    const auto second = LevelFile::Parse(saved, name);
    if (const auto* error = std::get_if<LevelFileError>(&second))
        fuzz::Require(false, "a level that loads saves and loads back", error->message + "\n" + saved);
    fuzz::Require(std::get<LevelData>(second) == level, "a level saved and loaded back is equal", saved);
    fuzz::Require(LevelFile::Serialize(std::get<LevelData>(second)) == saved, "saving is stable", saved);
}

void Variant(std::string_view text) {
    const std::string name = "variants.json";
    const auto r = VariantFile::Parse(text, name);
    if (const auto* error = std::get_if<VariantFileError>(&r)) fuzz::RequireOneLineNaming(error->message, name);
}

void Animation(std::string_view text) {
    const std::string name = "worm.anim.json";
    try {
        fuzz::Require(engine::AnimationLibrary::Parse(text, name) != nullptr, "an accepted animation is there");
    } catch (const engine::AnimationFileError& e) {
        fuzz::RequireOneLineNaming(e.what(), name);
    }
}

INCHWORM_FUZZ_CHECK("level", Level);
INCHWORM_FUZZ_CHECK("variant", Variant);
INCHWORM_FUZZ_CHECK("animation", Animation);

}  // namespace

INCHWORM_FUZZ_ENTRY_PICK(Level, Variant, Animation)

