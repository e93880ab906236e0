/*
 * Builds a level file without a game around it and prints the objects made. DumpLevelFile sets the
 * order: load, paint art if sprites are missing, start an engine, register and check templates,
 * build, write. Write then prints the direct children of the generator's two parent objects
 * through Line.
 */
#include "game/level/LevelDump.h"

#include <charconv>
#include <memory>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/atlas/AtlasBuilder.h"
#include "engine/core/Engine.h"
#include "engine/render/AtlasSprites.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/art/WorldArt.h"
#include "game/level/LevelFile.h"
#include "game/level/LevelRig.h"

namespace {

// Shortest text that reads back as the same float: 1.85, not 1.850000023841858.
void Number(std::ostream& out, float v) {
    char buffer[32];
    // A float's shortest form fits easily in 32 characters, so the result needs no error check.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.write(buffer, r.ptr - buffer);
}

void Line(std::ostream& out, const engine::GameObject& g) {
    const auto* r = g.GetComponent<engine::SpriteRenderer>();
    // An object without a renderer or picture still gets its line, with an empty sprite name.
    const std::string sprite = r && r->sprite() ? r->sprite()->name : std::string();
    const engine::Vector3 p = g.transform().position();
    // Names go through the JSON library for quoting and escaping, so a quote or line break in one
    // cannot break the one-object-per-line form.
    out << "{\"name\":" << nlohmann::json(g.name).dump() << ",\"sprite\":" << nlohmann::json(sprite).dump()
        << ",\"sortingOrder\":" << (r ? r->sortingOrder : 0) << ",\"x\":";
    Number(out, p.x);
    out << ",\"y\":";
    Number(out, p.y);
    out << ",\"scale\":";
    Number(out, g.transform().localScale().x);
    out << "}\n";
}

void Children(std::ostream& out, const engine::GameObject* parent) {
    if (!parent) return;
    const engine::Transform& t = parent->transform();
    for (int i = 0; i < t.childCount(); ++i) Line(out, *t.GetChild(i)->gameObject());
}

bool HasAllSprites(const LevelData& level) {
    const engine::SpriteSource& source = engine::SpriteSource::Main();
    auto has = [&](const std::string& n) { return source.Find(n) != nullptr; };
    // One missing name is enough to make the caller paint the art.
    bool all = has(level.ground) && has(level.background);
    for (const auto& n : level.grass) all = all && has(n);
    for (const auto& n : level.trash) all = all && has(n);
    for (const auto& l : level.parallaxObjects) all = all && has(l.sprite);
    return all;
}

}  // namespace

void LevelDump::Write(const LevelGenerator& generator, std::ostream& out) {
    Children(out, generator.worldParent.get());
    Children(out, generator.obstaclesParent.get());
}

int DumpLevelFile(const std::string& levelPath, std::ostream& out, std::ostream& err,
                  const std::function<void()>& registerTemplates) {
    LevelFile::Result loaded = LevelFile::Load(levelPath);
    if (const auto* error = std::get_if<LevelFileError>(&loaded)) {
        err << error->message << "\n";
        return 1;
    }
    auto level = std::make_shared<LevelData>(std::get<LevelData>(std::move(loaded)));
    if (!HasAllSprites(*level)) {
        engine::AtlasBuilder builder;
        game::art::WorldArt::Paint(builder);
        engine::AtlasSprites::Load(builder.Build());
    }
    // Declared before the rig, so it is destroyed after it.
    engine::Engine engine;
    if (registerTemplates) {
        registerTemplates();
        // Must follow the registration, which fills the registry it looks in. Without
        // registerTemplates this check is skipped and the build goes ahead.
        if (auto error = LevelFile::CheckTemplates(*level, levelPath)) {
            err << error->message << "\n";
            return 1;
        }
    }
    LevelRig rig = LevelRig::Create();
    rig.generator->levelData = level;
    rig.generator->levelName = levelPath;
    rig.generator->BuildLevel();
    LevelDump::Write(*rig.generator, out);
    return 0;
}
