/*
 * Edits the backdrop layer list and tolerates indexes outside it.
 */
#include "game/level/LevelData.h"

void LevelData::InsertParalaxObject(int ind) {
    if (ind < 0) ind = 0;
    // Index 5 in a list of 2 takes the other branch, so the new layer lands at index 2.
    if (static_cast<std::size_t>(ind) < parallaxObjects.size()) {
        parallaxObjects.insert(parallaxObjects.begin() + ind, ParalaxObject{});
    } else {
        parallaxObjects.emplace_back();
    }
}

void LevelData::RemoveParalaxObject(int ind) {
    if (ind >= 0 && static_cast<std::size_t>(ind) < parallaxObjects.size()) {
        parallaxObjects.erase(parallaxObjects.begin() + ind);
    }
}
