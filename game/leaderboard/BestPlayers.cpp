/*
 * Fills a high-score panel from two web requests made one after the other: the top list first,
 * then the player's own rating. Show resets the rows and starts the coroutine, which writes into
 * either single-label rows or rows of three labels, depending on useMulti. The status line doubles
 * as the player's own place and as the message for progress and errors.
 */
#include "game/leaderboard/BestPlayers.h"

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/HttpWait.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/leaderboard/LeaderBoard.h"
#include "game/leaderboard/LeaderboardAnswers.h"
#include "game/leaderboard/ProtocolAddress.h"

namespace leaderboard {

namespace {

std::string Url(std::string_view action, const Args& args = {}) {
    // A live LeaderBoard builds the address itself; without one the panel falls back to the plain
    // protocol address, so it does not depend on that object being in the scene.
    if (LeaderBoard* lb = LeaderBoard::instance) return lb->GetURL(action, args);
    return ProtocolUrl(action, args);
}

void Set(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
    if (engine::ui::Text* t = label.get()) t->SetText(text);
}

}  // namespace

void BestPlayers::MultiPlace::SetText(const std::string& positionText, const std::string& nameText, const std::string& scoreText) {
    Set(position, positionText);
    Set(name, nameText);
    Set(score, scoreText);
}

void BestPlayers::Start() { InitPlaces(); }

void BestPlayers::OnEnable() { Show(); }

void BestPlayers::InitPlaces() {
    if (useMulti) {
        // Names and scores are blanked as well, so entries from an earlier showing do not stay
        // beside the fresh numbers. Numbers start at 1 while the index starts at 0.
        for (size_t i = 0; i < multiPlaces.size(); ++i) multiPlaces[i].SetText(std::to_string(i + 1) + ".", "", "");
    } else {
        for (size_t i = 0; i < places.size(); ++i) Set(places[i], std::to_string(i + 1) + ".");
    }
}

void BestPlayers::SetYourPlace(const std::string& text) { Set(yourPlace, text); }

void BestPlayers::Show() {
    // Activating an inactive panel enables this component, whose OnEnable shows again: that inner
    // call is left to this one, or a first request would go out only to be abandoned.
    if (activating_) return;
    activating_ = true;
    gameObject()->SetActive(true);
    activating_ = false;
    InitPlaces();
    SetYourPlace("Connecting to server");
    // Showing again restarts the requests: only the newest answers fill the rows.
    StopCoroutine(show_);
    // The handle is kept so that the next Show can stop this run before starting another.
    show_ = StartCoroutine(ShowRoutine());
}

void BestPlayers::Hide() { gameObject()->SetActive(false); }

engine::Routine BestPlayers::ShowRoutine() {
    const std::string topUrl = Url("top10");
    if (LeaderBoard::instance && LeaderBoard::instance->debugLog) engine::Log::Info("Best players from " + topUrl);
    auto top = engine::Http::Get(topUrl, ProtocolOptions());
    co_await engine::Wait(top);
    if (!top->error().empty()) {
        // Ending here also skips the rating request; the rows keep the bare numbers that
        // InitPlaces gave them.
        SetYourPlace("Connection problem");
        co_return;
    }
    // The row count goes along as the limit, because the loop below indexes the rows unchecked and
    // relies on getting no more entries than that. With fewer entries, say 4 for 10 rows, rows 5
    // to 10 keep only their numbers.
    const std::vector<BestRow> rows = TopRows(top->text(), useMulti ? multiPlaces.size() : places.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string number = std::to_string(i + 1) + ".";
        if (useMulti) multiPlaces[i].SetText(number, rows[i].name, rows[i].score);
        else Set(places[i], number + " " + rows[i].name + "\t\t" + rows[i].score);
    }

    // Read after the first wait, so a nickname changed while the top list was loading is the one
    // asked for.
    const std::string name = engine::PlayerPrefs::Instance().GetString(LeaderBoard::kNickname);
    auto rating = engine::Http::Get(Url("rating", {{"name", name}}), ProtocolOptions());
    co_await engine::Wait(rating);
    if (!rating->error().empty()) {
        // Only the status line changes: the top rows filled above stay visible.
        SetYourPlace("Connection problem");
        co_return;
    }
    const std::optional<RatingPlace> place = ParseRating(rating->text());
    // An answer that arrived but could not be parsed gets its own message, apart from the
    // connection failures above. The request carries the stored name as it is, and ShownText is
    // applied only for display.
    if (!place) SetYourPlace("Server error");
    else SetYourPlace(place->place + ". " + ShownText(name, kMaxNicknameChars) + "\t\t" + place->score);
}

void BestPlayers::ParseChilds() {
    places.clear();
    // The true argument takes in inactive labels too, so rows hidden at this moment are still
    // collected. Their order here decides which place each label shows.
    if (engine::GameObject* p = parent.get())
        for (engine::ui::Text* t : p->GetComponentsInChildren<engine::ui::Text>(true)) places.emplace_back(t);
}

void BestPlayers::ParseMultiChilds() {
    multiPlaces.clear();
    engine::GameObject* p = parent.get();
    const int children = p ? p->transform().childCount() : 0;
    for (int i = 0; i < children; ++i) {
        const std::vector<engine::ui::Text*> labels =
            p->transform().GetChild(i)->gameObject()->GetComponentsInChildren<engine::ui::Text>(true);
        // A child counts as a row only with exactly three texts, taken in order as position, name
        // and score; a header with one text, for example, is passed over.
        if (labels.size() == 3) multiPlaces.push_back({labels[0], labels[1], labels[2]});
    }
    engine::Log::Info("Added " + std::to_string(children) + " elements!");
}

}  // namespace leaderboard
