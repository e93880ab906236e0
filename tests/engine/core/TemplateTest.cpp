/*
 * Builds a template with one child, copies it with Instantiate and compares the copy's fields with
 * the originals. The probe component holds references into the template and out of it, so a test
 * can tell a re-pointed reference from a kept one. Each test constructs an Engine before it
 * creates objects, and has to run a frame before the reference to a destroyed object reads empty.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

struct Mole : Component {
    Ref<GameObject> muzzle;     // inside the template: re-pointed in each copy
    Ref<GameObject> target;     // outside it: kept
    std::vector<Ref<Component>> parts;
    float delay = 1;
    int awakeCount = 0;
    // Starts at a value that no test gives to delay, so a match shows both that Awake ran and what
    // it saw.
    float delayAtAwake = -1;
    Event<> onShot;
    int shots = 0;
    void Awake() override {
        ++awakeCount;
        delayAtAwake = delay;
    }
    void Shot() { ++shots; }
};

struct Marker : Component {};

TEST(Template, CopiesAreDeepInternalReferencesRepointedExternalKept) {
    Engine engine;
    auto* worm = GameObject::Create("Worm");
    auto* tpl = engine.CreateTemplate("Mole");
    auto* muzzle = GameObject::Create("Muzzle", tpl);
    auto* marker = muzzle->AddComponent<Marker>();
    auto* mole = tpl->AddComponent<Mole>();
    EXPECT_EQ(mole->awakeCount, 0);  // templates are inactive
    mole->muzzle = muzzle;
    mole->target = worm;
    // A reference held in a vector has to be re-pointed as well, not just a direct Ref member.
    mole->parts.push_back(marker);
    mole->delay = 2.5f;
    mole->onShot.AddListener(mole, &Mole::Shot);

    GameObject* copy = Instantiate(*tpl);
    auto* m2 = copy->GetComponent<Mole>();
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->awakeCount, 1);
    EXPECT_EQ(m2->delayAtAwake, 2.5f);  // fields were copied before Awake
    EXPECT_EQ(m2->muzzle.get(), copy->transform().Find("Muzzle")->gameObject());
    EXPECT_NE(m2->muzzle.get(), muzzle);
    EXPECT_EQ(m2->target.get(), worm);
    EXPECT_EQ(m2->parts[0].get(), copy->transform().Find("Muzzle")->gameObject()->GetComponent<Marker>());
    m2->onShot.Invoke();  // the bound listener calls the copy, not the template
    EXPECT_EQ(m2->shots, 1);
    EXPECT_EQ(mole->shots, 0);

    // A change to the template reaches later copies only.
    mole->delay = 7;
    GameObject* copy2 = Instantiate(*tpl);
    EXPECT_EQ(copy2->GetComponent<Mole>()->delay, 7);
    EXPECT_EQ(m2->delay, 2.5f);
    // Templates are not found as scene objects.
    EXPECT_EQ(FindObjectsOfType<Mole>(true).size(), 2u);
}

TEST(Template, DestroyedObjectReferenceReadsAbsentAfterTheFrame) {
    Engine engine;
    auto* tpl = engine.CreateTemplate("Mole");
    GameObject::Create("Muzzle", tpl);
    tpl->AddComponent<Mole>()->muzzle = tpl->transform().Find("Muzzle")->gameObject();
    auto* copy = Instantiate(*tpl);
    auto* m = copy->GetComponent<Mole>();
    // Destroy queues the removal, so the reference still reads as present until the frame below
    // has run.
    Destroy(m->muzzle.get());
    EXPECT_TRUE(m->muzzle);
    engine.Frame(0.02f);
    EXPECT_FALSE(m->muzzle);
    EXPECT_EQ(m->muzzle.get(), nullptr);
}

}  // namespace
