/*
 * Builds the editor's palette from the registered templates. FromRegistry loads each one, asks
 * KindOf for its kind by the components it carries and PictureOf for the sprite to show, and files
 * the entry in a bucket for that kind. The two markers have no template and are added by hand. The
 * buckets are then joined in TileType order, which is when each entry gets its index within its
 * kind.
 */
#include "game/level/editor/Palette.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "game/obstacles/Axe.h"
#include "game/obstacles/Bone.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Conveyor.h"
#include "game/obstacles/Crane.h"
#include "game/obstacles/Cyber.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Plasma.h"
#include "game/obstacles/Rock.h"
#include "game/obstacles/Spikes.h"
#include "game/obstacles/Stego.h"

using TileEditor::TileType;

namespace {

// Bucket count in FromRegistry, which indexes by the TileType value: each value used there must be
// below this, so a new kind means raising it.
constexpr int kKinds = 10;

// The part after the last slash, so "a/b/c" gives "c"; a name without a slash is returned whole.
std::string ShortName(const std::string& prefab) {
    const auto slash = prefab.rfind('/');
    return slash == std::string::npos ? prefab : prefab.substr(slash + 1);
}

}  // namespace

// The first match wins, so the order of the tests matters for a template with several of these
// components. On false, kind is left unset and must not be read.
bool Palette::KindOf(const engine::GameObject& g, TileType& kind) {
    auto has = [&g]<class T>(T*) { return g.GetComponentInChildren<T>(true) != nullptr; };
    // Plasma is a kind of bullet, so it is asked first.
    if (has(static_cast<Axe*>(nullptr))) kind = TileType::Axe;
    else if (has(static_cast<Spikes*>(nullptr))) kind = TileType::Spikes;
    else if (has(static_cast<Crane*>(nullptr))) kind = TileType::Crane;
    else if (has(static_cast<Conveyor*>(nullptr))) kind = TileType::Conveyor;
    else if (has(static_cast<Rock*>(nullptr)) || has(static_cast<Cyber*>(nullptr)) || has(static_cast<Stego*>(nullptr)))
        kind = TileType::Stone;
    else if (has(static_cast<Plasma*>(nullptr))) kind = TileType::EnergoMole;
    else if (has(static_cast<Bone*>(nullptr))) kind = TileType::BoneMole;
    else if (has(static_cast<Mole0*>(nullptr))) kind = TileType::RegularMole;
    else return false;
    return true;
}

// Returns an empty string when no renderer has a sprite of positive size.
std::string Palette::PictureOf(const engine::GameObject& tpl) {
    // Large and not too thin: a rope or an arm squeezed into a cell shows nothing.
    std::string best;
    float bestScore = 0;
    for (const engine::SpriteRenderer* r : tpl.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        if (!r->sprite()) continue;
        const float w = r->sprite()->rect.width, h = r->sprite()->rect.height;
        if (w <= 0 || h <= 0) continue;
        // Area times the ratio of short to long side: a 100 by 10 strip scores 1000 * 0.1 = 100,
        // while a 40 by 40 picture scores 1600 and wins. On a tie the earlier renderer stays.
        const float score = w * h * std::min(w, h) / std::max(w, h);
        if (score > bestScore) {
            bestScore = score;
            best = r->sprite()->name;
        }
    }
    return best;
}

std::vector<PaletteEntry> Palette::FromRegistry() {
    std::vector<std::vector<PaletteEntry>> byKind(kKinds);
    for (const std::string& name : engine::Resources::List(kFolder)) {
        const engine::GameObject* tpl = engine::Resources::Load(name);
        TileType kind;
        // The null test must come first, since KindOf takes a reference; kind is read below only
        // after KindOf has set it.
        if (!tpl || !KindOf(*tpl, kind)) continue;
        PaletteEntry e;
        e.type = kind;
        e.prefab = name;
        e.sprite = PictureOf(*tpl);
        e.label = ShortName(name);
        byKind[static_cast<size_t>(kind)].push_back(std::move(e));
    }
    // KindOf yields neither marker kind, so each marker is alone in its bucket.
    byKind[static_cast<size_t>(TileType::StopTank)].push_back({TileType::StopTank, "", "tank", 0, "Tank stop"});
    byKind[static_cast<size_t>(TileType::Finish)].push_back({TileType::Finish, "", "flag_cloth", 0, "Finish"});
    std::vector<PaletteEntry> out;
    for (auto& kind : byKind) {
        for (size_t i = 0; i < kind.size(); ++i) {
            // Counted per bucket, so the index restarts at 0 for each kind.
            kind[i].spriteIndex = static_cast<int>(i);
            out.push_back(std::move(kind[i]));
        }
    }
    return out;
}
