#pragma once
// Named templates, the way designers keep them in resource folders: "Menus/WinMenu",
// "Obstacles/Axe". A template is built on first use by its builder, once per engine, and lives in
// the engine's inactive template holder; Load returns it for Instantiate.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Resources {
public:
    using Builder = std::function<void(GameObject& root)>;

    // Registers (or replaces) the builder for a path; the root it fills is named after the path's
    // last part. Replacing drops an already built template, so later loads see the new one.
    static void Register(const std::string& path, Builder builder);
    static bool Has(const std::string& path);
    // The template at path, built if needed; nullptr when nothing is registered there.
    static GameObject* Load(const std::string& path);
    // Paths registered under a folder ("Menus" gives "Menus/A", "Menus/B"), in registration order.
    static std::vector<std::string> List(const std::string& folder);
};

}  // namespace engine
