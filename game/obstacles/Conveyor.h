#pragma once
// A moving belt. While it runs it carries every worm standing on it to the left at its speed; a
// worm on several running belts is carried once, at the fastest of their speeds. It never kills.
// The belts that hold a worm are kept in one list for the whole scene, which the computer-steered
// worm reads; the first belt to start (the main belt) moves the worms for all of them.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/obstacles/Obstacle.h"

class Worm;

class Conveyor : public Obstacle {
public:
    static constexpr const char* kLostWormLog = "WTF???";

    float offTime = 0;    // seconds of a stopped phase
    float onTime = 0;     // seconds of a running phase
    float delayTime = 0;  // seconds of extra wait before the first running phase
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;  // the running belt's pictures, in turn; at least one
    float speed = 0.5f;   // world units per second, to the left
    bool isMain = false;  // this belt moves the worms of every belt

    static Conveyor* GetMain();
    static const std::vector<engine::Ref<Conveyor>>& GetAll();

    bool IsWormHere(const Worm* w) const;
    float TimeToTurnOn() const { return isOn ? 0 : offTime - timer; }
    float TimeToTurnOff() const { return isOn ? onTime - timer : 0; }
    bool isRunning() const { return isOn; }
    void Print() const;  // one line to the log: any belt running (this one running) holds a worm, belts

    // Reads "PreDelay", "OffTime", "OnTime", "Speed".
    void ApplyParameter(const Parameter* p) override;
    void DoActivate();

    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

protected:
    void StartCycle() override { Invoke(&Conveyor::DoActivate, preDelay); }

private:
    engine::Routine Cycle();
    void CarryWorms();

    static inline std::vector<engine::Ref<Conveyor>> conveyors;  // belts holding at least one worm
    static inline engine::Ref<Conveyor> mainConveyor;

    float frameTime = 0.1f;  // seconds per belt picture
    engine::Ref<engine::SpriteRenderer> sr;
    bool isOn = false;
    float timer = 0;  // seconds into the present phase
    std::vector<engine::Ref<Worm>> worms;
    std::vector<std::pair<engine::Ref<engine::Collider2D>, engine::Ref<Worm>>> colliders;  // worm colliders inside the trigger
};
