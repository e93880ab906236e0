#pragma once
// Named sorting layers: a sprite on a higher layer draws over every sprite on a lower one.
// "Default" has value 0; the game registers its own layers (below zero draws behind Default).
#include <string>
#include <string_view>

namespace engine {

class SortingLayer {
public:
    static void Register(std::string_view name, int value);
    static int ValueOf(std::string_view name);  // 0 (Default) for an unknown name, with one log line
    static bool Has(std::string_view name);
};

}  // namespace engine
