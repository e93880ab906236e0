#pragma once
// Templates of the floor and overhead hazards: "Obstacles/Spikes", "Obstacles/Conveyor",
// "Obstacles/Axe" and "Obstacles/Crane" (with its six cargos as inactive children). Each template's
// origin is on the ground surface the worm stands on, at the centre of the place where it kills;
// the crane's tower stands to the left of its drop point. Sizes are in world units.
#include <filesystem>

class TrapTemplates {
public:
    static constexpr const char* kSpikes = "Obstacles/Spikes";
    static constexpr const char* kConveyor = "Obstacles/Conveyor";
    static constexpr const char* kAxe = "Obstacles/Axe";
    static constexpr const char* kCrane = "Obstacles/Crane";

    // Child names the animations drive.
    static constexpr const char* kSpike = "Spike";        // spikes: the rising part with its trigger
    static constexpr const char* kBelt = "Belt";          // conveyor: the belt with its obstacle
    static constexpr const char* kHandle = "Handle";      // axe: the swinging handle
    static constexpr const char* kEdge = "Edge";          // axe: the blade's trigger, under Handle/Blade
    static constexpr const char* kCargos = "Cargos";      // crane: holder of the cargo templates
    static constexpr const char* kMount = "Mount";        // crane: where a hooked cargo hangs, under Hook

    static constexpr float kSpikesWidth = 0.8f;   // trigger width; 0.45 high when raised
    static constexpr float kBeltWidth = 1.9f;     // trigger width
    static constexpr float kAxePivotHeight = 4.63f;
    static constexpr float kAxeClearance = 0.58f;  // lowest blade point above the ground: a straight worm fits
    static constexpr float kAxeZone = 2.0f;        // where the blade reaches a bent worm (0.95 each side)
    static constexpr float kCraneZone = 1.1f;      // the widest cargo's fall

    // Loads the hazards' armature files from assetsDir/anim (throws engine::AnimationFileError for a
    // bad file) and registers the templates with the current engine.
    static void Register(const std::filesystem::path& assetsDir);

    TrapTemplates() = delete;
};
