/*
 * Builds a race track by chaining random block copies along x, then uses the resulting length to
 * place the finish, camera limit, bot targets, mole, ground and backdrop. Block copies are tracked
 * in generated, while ground and backdrop go under worldParent; Spawn clears both before refilling
 * them. Blocks and gaps are drawn from engine::Random, but grass comes from VexoRandom, which is
 * not seeded here.
 */
#include "game/level/ObstacleSpawner.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/MultiplayerBlock.h"
#include "game/level/VexoRandom.h"
#include "game/level/WormCamera.h"
#include "game/obstacles/Mole0.h"
#include "game/play/Flag.h"
#include "game/race/WormBot.h"

using engine::GameObject;
using engine::Vector3;

namespace {

void MoveX(GameObject& g, float x) {
    Vector3 p = g.transform().position();
    p.x = x;
    g.transform().SetPosition(p);
}

GameObject* MakeSprite(const char* name, GameObject* parent, const ObstacleSpawner::SpritePtr& sprite, int order, Vector3 at) {
    GameObject* g = GameObject::Create(name, parent);
    g->isStatic = true;
    auto* r = g->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingOrder = order;
    g->transform().SetPosition(at);
    return g;
}

}  // namespace

void ObstacleSpawner::Start() {
    if (generateOnStart) Spawn();
}

void ObstacleSpawner::Spawn() {
    // Every block and every column draws an index into these lists.
    if (prefabs.empty() || grass.empty()) {
        engine::Log::Error("ObstacleSpawner: no race block templates or no grass sprites; no track is built");
        return;
    }
    // Blocks are not put under worldParent, so DeleteWorld does not reach them and they are
    // removed through this list.
    for (engine::Ref<GameObject>& copy : generated)
        if (copy) engine::DestroyImmediate(copy.get());
    generated.clear();

    float x = engine::Random::Range(4.0f, 5.0f);
    // The upper bound is excluded, so a whole-number track starts at 4 or 5.
    if (whole) x = static_cast<float>(engine::Random::Range(4, 6));
    for (int i = 0; i < blocks; ++i) {
        GameObject* tpl = prefabs[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(prefabs.size())))].get();
        // Distance to the next block's start. It is drawn before the template is checked, so an
        // empty template entry still leaves a gap. With step 1.5, a draw of 4 and a block length
        // of 3, it is 6 + 3 = 9.
        float a = step * engine::Random::Range(minGap, maxGap);
        if (tpl) {
            GameObject* copy = engine::Instantiate(*tpl);
            copy->SetActive(true);
            MoveX(*copy, x);
            generated.emplace_back(copy);
            if (auto* block = copy->GetComponent<MultiplayerBlock>()) a += block->length;
        }
        // Rounds to the nearest whole number, 9.4 to 9 and 9.5 to 10, so x stays whole from its
        // whole start.
        if (whole) a = static_cast<float>(static_cast<int>(a + 0.5f));
        x += a;
    }

    // x already includes the gap after the last block. The finish stands 3 units beyond that, and
    // the camera limit below comes back to x.
    length = x + 3;
    for (engine::Ref<WormBot>& bot : bots)
        if (bot) bot->targetDist = length;
    if (cam) cam->maxPos = length - 3;
    // Must run before the ground and backdrop are laid, as they go under the same parent.
    DeleteWorld();
    if (flag) MoveX(*flag->gameObject(), length);
    if (mole) {
        // A mole template's mound, hole and stones go with it: its top object is moved.
        engine::Transform* t = &mole->transform();
        while (t->parent()) t = t->parent();
        MoveX(*t->gameObject(), length + 10);
    }

    GameObject* parent = worldParent.get();
    const int g = static_cast<int>(grass.size());
    const int columns = static_cast<int>(length) + 10;
    for (int j = 0; j < columns; ++j) {
        const float fj = static_cast<float>(j);
        // One tile at double scale stands for two columns and both ground rows, hence its centre
        // at fj + 1 and y = 1. A length of 40.7 gives 50 columns and 25 tiles.
        if (j % 2 == 0) {
            GameObject* tile = MakeSprite("GroundTile", parent, ground, 0, {fj + 1, 1, 0});
            tile->transform().SetLocalScale({2, 2, 2});
            tile->AddComponent<engine::BoxCollider2D>();
        }
        MakeSprite("Grass", parent, grass[static_cast<size_t>(VexoRandom::Range(0, g))], 6, {fj + 0.5f, 1.35f + 0.5f, 0});
    }

    const float end = static_cast<float>(static_cast<int>(length) + 10);
    for (engine::Ref<GameObject>& t : paralaxObjects) {
        if (!t) continue;
        const auto* r = t->GetComponent<engine::SpriteRenderer>();
        const auto& sprite = r ? r->sprite() : nullptr;
        // A picture without width would tile forever.
        if (!sprite || sprite->rect.width <= 0 || sprite->pixelsPerUnit <= 0) {
            engine::Log::Warning("ObstacleSpawner: backdrop \"" + t->name + "\" skipped: no usable sprite");
            continue;
        }
        const float w = sprite->rect.width / sprite->pixelsPerUnit;
        // Copies keep the height of their template, while x is set anew and z becomes 0.
        const float y = t->transform().position().y;
        float p = engine::Random::Range(3.0f, 10.0f);
        while (p < end) {
            const float gap = engine::Random::Range(3.0f, 10.0f);
            GameObject* copy = engine::Instantiate(*t, parent ? &parent->transform() : nullptr);
            copy->SetActive(true);
            copy->transform().SetPosition({p + gap, y, 0});
            // With p = 5, gap 4 and w = 6, the copy goes at 9 and p moves to 15. The next copy
            // adds its own gap to that.
            p = p + w + gap;
        }
    }
}

// Takes the last child each time and reads the count again, because destroying a child at once
// shrinks the list being walked.
void ObstacleSpawner::DeleteWorld() {
    if (!worldParent) return;
    engine::Transform& t = worldParent->transform();
    while (t.childCount() > 0) engine::DestroyImmediate(t.GetChild(t.childCount() - 1)->gameObject());
}
