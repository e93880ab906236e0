#pragma once
// Templates of the rolling rock and the two scenery props, standing on the ground top (only x is
// set by the level):
//
//   "Obstacles/Rock"   boulder that rolls left once active
//   "Obstacles/Cyber"  robot prop following the camera (<assets>/anim/cyber.json)
//   "Obstacles/Stego"  stegosaurus prop with its bang (<assets>/anim/stego.json)

class RockAndPropTemplates {
public:
    static constexpr const char* kRock = "Obstacles/Rock";
    static constexpr const char* kCyber = "Obstacles/Cyber";
    static constexpr const char* kStego = "Obstacles/Stego";

    // Registers every template with the current engine.
    static void Register();

    RockAndPropTemplates() = delete;
};
