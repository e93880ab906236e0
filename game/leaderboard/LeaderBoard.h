#pragma once
// The leaderboard server's client: one instance for the run, kept across scene loads. It gives the
// player a registered nickname ("Nickname"), renames it from the nickname field, reads and reports
// the score, reports points left from an earlier run ("UnreportedScore"), and finds other players'
// names for the waiting screen. Requests run as routines on this component; every callback runs on
// the main thread once its request has ended. Wherever the server cannot help, names come from the
// local generator.
//
// A later copy (the scene that holds it is opened again) destroys its object and stops; before it
// goes it hands its nickname field and caution line to the live instance, so the new screen's
// field shows the nickname and validates through the instance.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/ui/Text.h"
#include "game/leaderboard/NickDB.h"
#include "game/leaderboard/LeaderboardAnswers.h"
#include "game/leaderboard/NickInputField.h"
#include "game/leaderboard/ProtocolAddress.h"
#include "game/leaderboard/UserNameValidator.h"

namespace leaderboard {

class LeaderBoard : public engine::Component, public UserNameValidator {
public:
    // Plain entries of the engine's preference store.
    static constexpr const char* kNickname = "Nickname";
    static constexpr const char* kUnreportedScore = "UnreportedScore";

    bool debugLog = false;
    std::string gameKey = "Test";       // from the settings file at creation
    static inline LeaderBoard* instance = nullptr;
    std::string url;                    // base address + endpoint, from the settings file at creation
    std::string myName;
    std::vector<std::string> players;   // names found by the latest search
    int myScore = 0;
    engine::Ref<NickDB> nickDB;
    engine::Ref<engine::ui::Text> lblCaution;  // may be unset
    engine::Ref<NickInputField> nick;

    void Awake() override;
    void OnDestroy() override;

    std::string GetURL(std::string_view action, const Args& args = {}) const;
    static std::string GetArgs(const Args& args) { return ProtocolArgs(args); }

    void InitNames();
    void Validate(NickInputField* nif, std::function<void()> onFinish) override;
    void ReportScore(const std::string& name, int points, std::function<void(bool)> onReport, bool isSet);
    void AddScore(int points);
    void SetScore(int points);
    void ReportUnreportedScore();
    void FindRandomPlayers();
    std::string GetRandomName(bool remove);
    void SearchOtherPlayers(int n, std::function<void(int)> onFound);

    // The random players search for `count` names (FindRandomPlayers asks for 30).
    void FindRandomPlayers(int count);

private:
    void AdoptScreen(LeaderBoard& copy);
    std::string LocalNick() const;
    std::shared_ptr<engine::HttpRequest> Request(std::string_view action, const Args& args = {}) const;
    void ShowCaution(const std::string& text);
    void HideCaution();
    static void Store(const char* key, const std::string& value);

    engine::Routine GenerateName();
    engine::Routine Rename(engine::Ref<NickInputField> nif, std::function<void()> onFinish);
    engine::Routine Report(std::string name, int points, std::function<void(bool)> onReport, bool isSet);
    engine::Routine ReadScore(std::string name, std::function<void(int)> onReport);
    engine::Routine RandomPlayers(int count);
    engine::Routine Search(int n, std::function<void(int)> onFound);

    engine::RoutineHandle search_;
};

}  // namespace leaderboard
