#pragma once
// The jar kinds on sale on the level map, in the order of `JarController::rewards`: kind 0 is the
// free jar, the others cost coins. Each kind names its button and lid pictures; its reward holds
// the indices of the jar armature's "stand_" and "open_" animations it plays (assets/anim/jar.json),
// which show the armature's lid objects `lid` and `lid` + "Open".
//
// No kind pays a lives prize of JarController::kInfiniteLives or more: such a prize shows the
// infinity image and adds no lives, so the player would pay for nothing.
#include <string>
#include <vector>

#include "game/meta/JarController.h"

struct JarKind {
    std::string name;       // names the map's pieces: "Btn" + name + "Jar", name + "JarPrice"
    std::string button;     // the map's button picture
    std::string lidSprite;  // the lid picture in the prize panel
    std::string lid;        // the armature's lid object
    JarController::JarReward reward;
};

class JarKinds {
public:
    static const std::vector<JarKind>& List();
    // The rewards of List(), for JarController::rewards.
    static std::vector<JarController::JarReward> Rewards();

    JarKinds() = delete;
};
