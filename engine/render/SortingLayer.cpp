/*
 * Holds the layer values in one process-wide map, where registering a name again replaces its
 * value.
 */
#include "engine/render/SortingLayer.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Built at the first call, so layers can be registered even while other static objects are being
// initialized.
std::map<std::string, int, std::less<>>& Layers() {
    static std::map<std::string, int, std::less<>> layers{{"Default", 0}};
    return layers;
}

}  // namespace

void SortingLayer::Register(std::string_view name, int value) { Layers()[std::string(name)] = value; }

bool SortingLayer::Has(std::string_view name) { return Layers().count(name) != 0; }

int SortingLayer::ValueOf(std::string_view name) {
    auto it = Layers().find(name);
    if (it != Layers().end()) return it->second;
    Log::Warning("unknown sorting layer \"" + std::string(name) + "\", using Default");
    return 0;
}

}  // namespace engine
