#pragma once
// Tells the player when progress could not be saved (a full disk, a read-only data folder): a
// short notice at the top of the screen, over every scene, each time a save fails after a
// success or after the last notice went. The store keeps the changes and tries again at the
// next save.
//
// One long-lived instance: Instance() creates the "SaveNotice" object, which survives scene
// loads; a second copy removes itself. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SaveNotice : public engine::Component {
public:
    static inline SaveNotice* instance = nullptr;
    static SaveNotice* Instance();

    static constexpr const char* kText = "Progress could not be saved";
    static constexpr float kShowSeconds = 3;  // unscaled: a paused game still shows it

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    bool Showing() const { return panel_ && panel_->activeSelf(); }

private:
    engine::GameObject* panel_ = nullptr;
    int seenFailures_ = 0;
    float hideAt_ = 0;
};
