#pragma once
// The booster templates: "Prefabs/Tank" (the tank, inactive until the ride is bought; the level
// scene sets its `worm`) and "Prefabs/EndTank" (the static trigger that ends the ride; the level
// generator moves it to the level's tank-stop cell).
class BoosterTemplates {
public:
    static constexpr const char* kTank = "Prefabs/Tank";
    static constexpr const char* kEndTank = "Prefabs/EndTank";

    static void Register();

    BoosterTemplates() = delete;
};
