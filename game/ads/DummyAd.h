#pragma once
// The placeholder full-screen ad panel: placeholder art, the whole seconds left and a close
// button. Show(t) opens it with a countdown of t seconds (unscaled time, as the game is paused
// behind it); Close() raises onClose(true) when the countdown had finished, else false.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class DummyAd : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;   // designer-set; this object when absent
    engine::Ref<engine::ui::Text> lblTimer;  // designer-set
    engine::Event<bool> onClose;

    void Show(float t);
    void Close();
    float timer() const { return timer_; }

private:
    engine::Routine Timer();
    engine::GameObject* Panel() const;
    float timer_ = 0;
    engine::RoutineHandle routine_;
};
