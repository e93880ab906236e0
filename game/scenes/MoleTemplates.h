#pragma once
// Templates of the three moles, standing on the ground top (only x is set by the level):
//
//   "Obstacles/RegularMole"  mole shooting bullets         (animations <assets>/anim/mole.json)
//   "Obstacles/BoneMole"     mole throwing bones
//   "Obstacles/EnergoMole"   mole shooting plasma with a flashing ray
//
// A mole template is a plain root holding the hole pieces, the stone pile and the "Mole" object
// (Mole0, its armature, its trigger and the inactive projectile template at the muzzle); the
// mole removes only its own object, so the stones stay. The projectiles fly in a band that a
// straight worm passes under and a bent one does not.
#include "engine/core/Math.h"

class MoleTemplates {
public:
    static constexpr const char* kRegularMole = "Obstacles/RegularMole";
    static constexpr const char* kBoneMole = "Obstacles/BoneMole";
    static constexpr const char* kEnergoMole = "Obstacles/EnergoMole";

    // Child names.
    static constexpr const char* kMole = "Mole";
    static constexpr const char* kStones = "Stones";
    static constexpr const char* kProjectile = "Projectile";

    // The projectile's trigger, and its centre above the ground top: from 0.60 to 0.84, above a
    // straight worm (0.5 tall) and through a bent one (0.7 tall).
    static constexpr engine::Vector2 kProjectileSize{0.4f, 0.24f};
    static constexpr float kFlightHeight = 0.72f;
    static constexpr float kMuzzleX = -0.6f;  // from the mole's x
    // The mole's own trigger: a worm or the tank touching it makes it hide.
    static constexpr engine::Vector2 kMoleSize{0.9f, 1.0f};

    // Registers every template with the current engine.
    static void Register();

    MoleTemplates() = delete;
};
