#pragma once
// One user of the simulated online service: what dresses up the computer-steered opponent.
#include <cstdint>
#include <string>

struct PseudoUser {
    std::string name;
    int32_t score = 0;
    int32_t position = 0;  // the user's place on the server's list; not used by the race
};
