/*
 * Searches the scene trees depth first for a name, and walks parent links upwards to build paths
 * and test ancestry. Find gives an object only when exactly one matches; for two it gives both
 * paths instead.
 */
#include "app/script/ObjectLookup.h"

namespace inchworm {
namespace {

engine::GameObject* ParentOf(const engine::GameObject* g) {
    const engine::Transform* p = g->transform().parent();
    return p ? p->gameObject() : nullptr;
}

// Stops at the second match: that is all an error needs.
void Collect(engine::GameObject* g, const std::string& name, engine::GameObject* (&found)[2], int& count) {
    // Find calls this for each root even after two matches, so this check keeps found from being
    // written past its end.
    if (count >= 2) return;
    if (g->name == name) found[count++] = g;
    const engine::Transform& t = g->transform();
    for (int i = 0; i < t.childCount() && count < 2; ++i) Collect(t.GetChild(i)->gameObject(), name, found, count);
}

}  // namespace

ObjectLookup::Result ObjectLookup::Find(const engine::Engine& engine, const std::string& name) {
    engine::GameObject* found[2] = {};
    int count = 0;
    for (engine::GameObject* root : engine.Roots()) Collect(root, name, found, count);
    Result r;
    if (count == 1) r.object = found[0];
    if (count == 2) r.duplicate = PathOf(found[0]) + " and " + PathOf(found[1]);
    return r;
}

std::string ObjectLookup::PathOf(const engine::GameObject* g) {
    std::string path = g->name;
    for (const engine::GameObject* p = ParentOf(g); p; p = ParentOf(p)) path = p->name + "/" + path;
    return path;
}

// An object counts as within itself; a null object is within nothing.
bool ObjectLookup::IsWithin(const engine::GameObject* g, const engine::GameObject* ancestor) {
    for (; g; g = ParentOf(g))
        if (g == ancestor) return true;
    return false;
}

}  // namespace inchworm
