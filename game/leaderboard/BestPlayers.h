#pragma once
// The best players panel: the server's ten best ("top10") in numbered rows, then the player's own
// place ("rating" for "Nickname"). Rows are single labels, or three labels each (place, name,
// score) with useMulti. Every enabling asks the server again.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace leaderboard {

class BestPlayers : public engine::Component {
public:
    struct MultiPlace {
        engine::Ref<engine::ui::Text> position, name, score;
        void SetText(const std::string& positionText, const std::string& nameText, const std::string& scoreText);
    };

    std::vector<engine::Ref<engine::ui::Text>> places;
    bool useMulti = false;
    std::vector<MultiPlace> multiPlaces;
    engine::Ref<engine::ui::Text> yourPlace;
    engine::Ref<engine::GameObject> parent;  // the rows' container, for the two designer tools

    void Start() override;
    void OnEnable() override;

    void Show();
    void Hide();
    void InitPlaces();
    void ParseChilds();
    void ParseMultiChilds();

private:
    engine::Routine ShowRoutine();
    void SetYourPlace(const std::string& text);
    engine::RoutineHandle show_;
    bool activating_ = false;
};

}  // namespace leaderboard
