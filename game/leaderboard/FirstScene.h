#pragma once
// The waiting screen of a multiplayer game (not the title's first scene). Its start reports the
// points left from an earlier run; Play shows "Waiting for other players" while 15 opponents are
// found and the race lobby (build index 1) loads in the background, held back until all 16 places
// are filled. Needs a LeaderBoard instance, which its scene creates before it.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Text.h"

namespace leaderboard {

class FirstScene : public engine::Component {
public:
    static constexpr int kOpponents = 15;

    engine::Ref<engine::GameObject> pnlLoading, pnlMain, pnlBests;
    engine::Ref<engine::ui::Text> lblSearching;

    void Awake() override;
    void Start() override;

    void Play();
    void OnFoundNewPlayer(int count);
    void OnSceneLoaded(engine::Scene& scene);

    const std::shared_ptr<engine::AsyncOperation>& loading() const { return ao_; }

private:
    void SetSearching(const std::string& text);
    std::shared_ptr<engine::AsyncOperation> ao_;
};

}  // namespace leaderboard
