/*
 * Turns a level description into scene objects in two passes that share levelData, the camera
 * limit and the flag. LoadLevel reseeds VexoRandom, clears worldParent and fills it again with
 * ground and then backdrop, both drawing from that one random stream. PlaceObstacles walks the
 * cells without drawing random numbers. It must come second, because a Finish cell overrides the
 * flag position and camera limit that LoadLevel takes from the field size.
 */
#include "game/level/LevelGenerator.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/level/BGFitter.h"
#include "game/level/Clouds.h"
#include "game/level/Parallax.h"
#include "game/level/TileType.h"
#include "game/level/VexoRandom.h"

using engine::GameObject;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Vector3;
using TileEditor::TileType;

namespace {

using SpritePtr = std::shared_ptr<const Sprite>;

// Looks a sprite up once per build, so thousands of tiles do not repeat the search (or the warning).
SpritePtr FindSprite(const std::string& name, const std::string& level, const char* what) {
    SpritePtr s = engine::SpriteSource::Main().Find(name);
    if (!s) engine::Log::Warning(level + ": no sprite named \"" + name + "\" for the " + what);
    return s;
}

// A name that is not found keeps its place as a null entry, so the list is as long as the names
// and the random indices drawn from it do not shift.
std::vector<SpritePtr> FindSprites(const std::vector<std::string>& names, const std::string& level,
                                   const char* what) {
    std::vector<SpritePtr> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.push_back(FindSprite(n, level, what));
    return out;
}

// The position is set after parenting and is a world position, so callers can pass column
// coordinates directly.
GameObject* MakeSprite(const char* name, GameObject* parent, const SpritePtr& sprite, int order, Vector3 at) {
    GameObject* g = GameObject::Create(name, parent);
    g->isStatic = true;  // every piece the generator lays stays where it is put
    auto* r = g->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingOrder = order;
    g->transform().SetPosition(at);
    return g;
}

// Keeps y and z of the object's world position.
void MoveX(GameObject& g, float x) {
    Vector3 p = g.transform().position();
    p.x = x;
    g.transform().SetPosition(p);
}

// Immediate, because callers put new children under the same parent straight afterwards.
void DestroyChildren(GameObject& parent) { engine::Engine::Current().DestroyChildrenImmediate(parent); }

}  // namespace

void LevelGenerator::BuildLevel() {
    LoadLevel();
    PlaceObstacles();
    gameObject()->SetActive(false);
}

void LevelGenerator::LoadLevel() {
    if (!levelData) return;
    engine::Log::Info("LoadLevel " + std::to_string(levelData->seed));
    // Must come before the first draw in LayGround. Reseeding on each load is what makes a reload
    // repeat the same level.
    VexoRandom::Init(levelData->seed);
    // The width is cut to a whole number first: 50.7 gives 50, so the limit is 47. A Finish cell
    // replaces this value later.
    if (cam) cam->maxPos = static_cast<float>(static_cast<int>(levelData->fieldSize.x) - 3);
    DeleteWorld();
    // Default place for a level without a Finish cell.
    if (flag) MoveX(*flag, static_cast<float>(static_cast<int>(levelData->fieldSize.x)));
    if (cam) {
        // Sets the state both ways, not just off, because the cloud objects belong to the camera
        // and are kept from one load to the next.
        for (Clouds* c : cam->gameObject()->GetComponentsInChildren<Clouds>(true))
            c->gameObject()->SetActive(levelData->clouds);
        if (auto* fitter = cam->gameObject()->GetComponentInChildren<BGFitter>())
            if (auto* r = fitter->GetComponent<SpriteRenderer>())
                r->SetSprite(FindSprite(levelData->background, levelName, "sky"));
    }
    // Ground goes first because both steps use the same random stream; swapping them would change
    // the level a seed gives.
    LayGround();
    LayBackdrop();
}

// Returning early for want of grass happens before any draw, so the backdrop then starts from the
// fresh seed.
void LevelGenerator::LayGround() {
    const LevelData& level = *levelData;
    GameObject* parent = worldParent.get();
    const SpritePtr ground = FindSprite(level.ground, levelName, "ground");
    const std::vector<SpritePtr> trash = FindSprites(level.trash, levelName, "litter");
    const std::vector<SpritePtr> grass = FindSprites(level.grass, levelName, "grass");
    if (grass.empty()) {
        engine::Log::Error(levelName + ": no grass sprites; the ground is not laid");
        return;
    }
    const int t = static_cast<int>(trash.size()), g = static_cast<int>(grass.size());
    // Ten columns past the field, so ground continues behind the flag: a width of 50 gives columns
    // 0 to 59.
    const int columns = static_cast<int>(level.fieldSize.x) + 10;
    // Draw order decides the level's look: per column, row 0 then row 1 (litter chance, then the
    // litter sprite when it hit), then the grass sprite.
    for (int i = 0; i < columns; ++i) {
        // Tiles are placed by their centre, so column 0 sits at x 0.5.
        const float x = static_cast<float>(i) + 0.5f;
        for (int j = 0; j < 2; ++j) {
            const Vector3 at{x, static_cast<float>(j) + 0.5f, 0};
            MakeSprite("GroundTile", parent, ground, 0, at)->AddComponent<engine::BoxCollider2D>();
            // Values 0 and 1 out of 0 to 9 hit, so about one tile in five gets litter. With no
            // litter sprites the test stops before the draw, and the stream moves on by the grass
            // draws alone.
            if (t > 0 && VexoRandom::Range(0, 10) <= 1) {
                MakeSprite("Trash", parent, trash[static_cast<size_t>(VexoRandom::Range(0, t))], 1, at);
            }
        }
        MakeSprite("Grass", parent, grass[static_cast<size_t>(VexoRandom::Range(0, g))], 6, {x, 1.35f + 0.5f, 0});
    }
}

// Fills each layer from x = 0 rightwards until its copies pass a common end. A skipped layer draws
// no random numbers, so the layers after it get different gaps than they would if it were present.
void LevelGenerator::LayBackdrop() {
    const LevelData& level = *levelData;
    engine::Camera* camera = cam ? cam->camera() : nullptr;
    const float o = camera ? camera->orthographicSize : 0.0f;
    // Copies reach past the level's end and past what the camera shows at its limit (the flag's
    // cell may lie beyond the field), for views up to the widest screens.
    float end = static_cast<float>(static_cast<int>(level.fieldSize.x) + 10);
    // Uses the same camera limit as PlaceObstacles, then adds the widest half view and one unit.
    // With a field of 50, Finish at coord.x 60 and o = 5, the limit is 57 and end becomes 57 + 12
    // + 1 = 70 instead of 60.
    for (const ObstacleParams& c : level.cells)
        if (c.type == TileType::Finish)
            end = std::max(end, static_cast<float>(static_cast<int>(c.coord.x + 0.5f) - 3) + o * kWidestAspect + 1);
    const int n = static_cast<int>(level.parallaxObjects.size());
    for (int i = 0; i < n; ++i) {
        const LevelData::ParalaxObject& L = level.parallaxObjects[static_cast<size_t>(i)];
        const SpritePtr sprite = FindSprite(L.sprite, levelName, "backdrop");
        // A picture without width would tile forever.
        if (!sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 || sprite->pixelsPerUnit <= 0) {
            engine::Log::Warning(levelName + ": backdrop layer " + std::to_string(i) + " skipped: no usable sprite");
            continue;
        }
        // The check above keeps hp, u and so h positive, which the divisions below rely on.
        const float wp = sprite->rect.width, hp = sprite->rect.height, u = sprite->pixelsPerUnit;
        const float py = sprite->pivot.y;
        const float h = hp / u;
        float k = 1;
        if (L.adjustHeight) {
            if (!camera) {
                engine::Log::Warning(levelName + ": backdrop layer " + std::to_string(i) +
                                     " keeps its size: no camera to fit");
            } else {
                // Reduces to (2 * o - 1.5) / h, so the picture fills the view height less 1.5
                // units. With o = 5 and h = 4.25, k is 2, and the width doubles as well.
                k = (h + (2 * o - h - 1.5f)) / h;
            }
        }
        const float w = (wp / u) * k, hs = h * k, ny = py / hp;
        // With three automatic layers the orders are -8, -9 and -10, so later layers get lower
        // orders. Their depths are 0, 0.17 and 0.33, staying below 0.5.
        const int order = L.autoDepth ? -5 - i - n : L.sortingOrder - 5;
        const float depth = L.autoDepth ? 0.5f * static_cast<float>(i) / static_cast<float>(n) : L.depth;
        for (float s = 0; s < end;) {
            float gap = 0;
            // Gaps are multiples of the scaled width: w = 4 with factors 0.5 and 1 draws between 2
            // and 4. The min keeps the lower bound from passing the upper one. Without a positive
            // maxGap nothing is drawn and the copies touch.
            if (L.maxGap > 0) gap = VexoRandom::Range(w * std::min(L.minGap, L.maxGap), w * L.maxGap);
            const float x = s + gap;
            // hs * ny is the distance from the picture's bottom edge to its pivot, so L.height is
            // where the bottom edge sits, before the half unit added below.
            float y = hs * ny + L.height;
            // Hangs the picture from the view's top at 2 * o instead, with L.height as the
            // distance down to its top edge. With o = 5, height 1, hs = 4 and ny = 0.5, y is 7 and
            // the top edge is at 9.
            if (L.upToDown) y = 2 * o - L.height - hs * (1 - ny);
            GameObject* copy = GameObject::Create("Parallax", worldParent.get());
            copy->isStatic = true;
            copy->transform().SetLocalScale({k, k, k});
            auto* r = copy->AddComponent<SpriteRenderer>();
            r->SetSprite(sprite);
            r->sortingOrder = order;
            // A layer at depth 0 gets no Parallax component; the first automatic layer is such a
            // case.
            if (depth != 0) {
                auto* p = copy->AddComponent<Parallax>();
                p->cam = cam ? cam->gameObject() : nullptr;
                p->depth = depth;
            }
            copy->transform().SetPosition({x + 0.5f, y + 0.5f, 0});
            // s marks where the next slot begins: from s = 0 with gap 2 and w = 4, the copy goes
            // at 2 and the next slot starts at 6.
            s = s + w + gap;
        }
    }
}

// Old copies are cleared before the level check, so a call without a level still empties
// obstaclesParent. Cells are handled in list order; if several are Finish, the last one sets the
// flag and the camera limit.
void LevelGenerator::PlaceObstacles() {
    if (obstaclesParent) DestroyChildren(*obstaclesParent);
    if (!levelData) return;
    const std::vector<ObstacleParams>& cells = levelData->cells;
    engine::Log::Info("There is " + std::to_string(cells.size()) + " obstacles");
    for (size_t i = 0; i < cells.size(); ++i) {
        const ObstacleParams& c = cells[i];
        const float x = c.coord.x + 0.5f;
        const std::string where = levelName + ": cell " + std::to_string(i) + " (" +
                                  std::string(TileEditor::TileTypeName(c.type)) + " at x " + std::to_string(x) + ")";
        if (c.type == TileType::Finish) {
            if (cam) cam->maxPos = static_cast<float>(static_cast<int>(x) - 3);
            if (flag) MoveX(*flag, x);
            else engine::Log::Warning(where + ": no finish flag to move");
        } else if (c.type == TileType::StopTank) {
            if (stopTank) MoveX(*stopTank, x);
            else engine::Log::Warning(where + ": no tank stop marker to move");
        } else {
            // An empty name counts as a missing template.
            GameObject* tpl = c.prefab.empty() ? nullptr : engine::Resources::Load(c.prefab);
            if (!tpl) {
                engine::Log::Error(where + ": no obstacle template named \"" + c.prefab +
                                   "\"; obstacle placement stops here");
                // Copies already made stay. Later cells are not handled, so a Finish among them
                // leaves the flag and limit as LoadLevel set them.
                return;
            }
            GameObject* copy = engine::Instantiate(*tpl);
            // Just x comes from the cell; y and z are the template's own, so its height is set in
            // the template and not by coord.y.
            MoveX(*copy, x);
            if (obstaclesParent) copy->transform().SetParent(&obstaclesParent->transform(), true);
        }
    }
}

void LevelGenerator::DeleteWorld() {
    if (worldParent) DestroyChildren(*worldParent);
}

// The seed comes from engine::Random, since VexoRandom is itself restarted from the seed. It is
// stored in levelData, so later loads repeat this level. The flag and camera limit return to their
// field size values until PlaceObstacles runs again.
void LevelGenerator::Generate() {
    if (!levelData) return;
    levelData->seed = engine::Random::Range(0, 10000);
    LoadLevel();
}

// Changes the description alone; the scene follows at the next LoadLevel.
void LevelGenerator::InsertParalaxObject(int ind) {
    if (levelData) levelData->InsertParalaxObject(ind);
}

void LevelGenerator::RemoveParalaxObject(int ind) {
    if (levelData) levelData->RemoveParalaxObject(ind);
}
