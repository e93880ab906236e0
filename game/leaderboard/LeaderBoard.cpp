/*
 * Exchanges names and scores with the server and keeps the local copies in step with the answers.
 * Awake picks the live instance and loads the address and key before InitNames sends the first
 * requests; later calls start routines that build a Request, wait for it and then update members,
 * preferences or a callback. The stored nickname is what renames and searches start from, while
 * myName is the copy used for the player's own scores. players is shared by both searches and by
 * GetRandomName, and each search empties it first.
 */
#include "game/leaderboard/LeaderBoard.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/Http.h"
#include "engine/net/HttpWait.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/GameSettings.h"
#include "game/leaderboard/LeaderboardAnswers.h"
#include "game/leaderboard/NickRules.h"

namespace leaderboard {

namespace {

bool Failed(const engine::HttpRequest& req) { return !req.error().empty(); }

// The server refused the request itself (a name it does not take), as against no answer at all.
bool Refused(const engine::HttpRequest& req) { return req.responseCode() >= 400 && req.responseCode() < 500; }

// Without a ';' find gives npos and substr returns the whole line, so "Ann;120" and "Ann" both
// give "Ann".
std::string FirstField(const std::string& line) { return line.substr(0, line.find(';')); }

// The server's names run longer than a field may take: a field showing the stored name cut to
// its limit holds no new name.
bool Renamed(const NickInputField& field, const std::string& stored) {
    return field.value != stored && field.value != nick::Fitted(stored, field.maxChars);
}

std::string StoredNickname() { return engine::PlayerPrefs::Instance().GetString(LeaderBoard::kNickname); }

}  // namespace

void LeaderBoard::Awake() {
    // The hand-over comes before Destroy, while this copy's references can still be read. The
    // return keeps the copy from taking over instance and from sending the requests of InitNames a
    // second time.
    if (instance && instance != this) {
        instance->AdoptScreen(*this);
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    // Each request carries the address and the key, so both are set before InitNames sends the
    // first one.
    url = GameSettings::Get(GameSettings::leaderboardUrl) + kEndpoint;
    gameKey = GameSettings::Get(GameSettings::gameKey);
    engine::DontDestroyOnLoad(gameObject());
    InitNames();
}

void LeaderBoard::OnDestroy() {
    // Later copies are destroyed too; without this test the end of such a copy would clear the
    // pointer to the live instance.
    if (instance == this) instance = nullptr;
}

void LeaderBoard::AdoptScreen(LeaderBoard& copy) {
    // A copy without a nickname field hands over nothing, and the instance keeps the field and
    // caution line it has.
    if (!copy.nick.get()) return;
    nick = copy.nick;
    lblCaution = copy.lblCaution;
    // The field looks up its validator once, in its own Start, so this assignment counts only if
    // it is made before that Start runs.
    nick->validator = gameObject();
    nick->SetVal(myName);
    HideCaution();
}

std::string LeaderBoard::GetURL(std::string_view action, const Args& args) const {
    return ProtocolRequest(url, action, gameKey, args);
}

std::shared_ptr<engine::HttpRequest> LeaderBoard::Request(std::string_view action, const Args& args) const {
    return engine::Http::Get(GetURL(action, args), ProtocolOptions());
}

std::string LeaderBoard::LocalNick() const {
    // Without a name database the empty list still gives letter nicknames and "Player" names, so a
    // name is returned in either case.
    if (const NickDB* db = nickDB.get()) return db->GetRandomNick();
    return NickDB::RandomNick({});
}

void LeaderBoard::ShowCaution(const std::string& text) {
    if (engine::ui::Text* caution = lblCaution.get()) {
        caution->SetText(text);
        caution->gameObject()->SetActive(true);
    }
}

void LeaderBoard::HideCaution() {
    if (engine::ui::Text* caution = lblCaution.get()) caution->gameObject()->SetActive(false);
}

void LeaderBoard::Store(const char* key, const std::string& value) {
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
    prefs.SetString(key, value);
    prefs.Save();
}

// ---- names

void LeaderBoard::InitNames() {
    myName = StoredNickname();
    if (NickInputField* field = nick.get()) field->SetVal(myName);
    HideCaution();
    // Only a player without a stored nickname asks for one; otherwise each start would replace the
    // registered name.
    if (myName.empty()) StartCoroutine(GenerateName());
    StartCoroutine(ReadScore(myName, [this](int score) { myScore = score; }));
}

engine::Routine LeaderBoard::GenerateName() {
    if (debugLog) engine::Log::Info("Generating name");
    // Proposes a name such as Player48213; the name finally used is the one in the answer, or a
    // local one.
    auto req = Request("user", {{"name", "Player" + std::to_string(engine::Random::Range(1000, 100000))}});
    co_await engine::Wait(req);
    // An answer that cannot be a nickname counts as no answer.
    const std::string name = !Failed(*req) && IsNicknameAnswer(req->text()) ? req->text() : LocalNick();
    // The field may show the name cut to its limit, while the preferences and myName keep it
    // whole. Renamed allows for that difference.
    if (NickInputField* field = nick.get()) field->SetVal(name);
    Store(kNickname, name);
    myName = name;
}

// Sorts the field's content into four cases: no stored name, empty field, new name, unchanged
// name. Only a new name needs a request. A null field skips the checks and goes straight to
// onFinish.
void LeaderBoard::Validate(NickInputField* nif, std::function<void()> onFinish) {
    if (debugLog) engine::Log::Info("Renaming");
    if (nif) {
        const std::string stored = StoredNickname();
        // A rename has to send the old name, so none is tried until GenerateName has stored one.
        if (stored.empty()) {
            ShowCaution("Network problem");
        } else if (nif->value.empty()) {
            // A field left empty is no new name: were it kept on a failed request, the player
            // would lose the registered one.
            nif->SetVal(stored);
            HideCaution();
        } else if (Renamed(*nif, stored)) {
            ShowCaution("Check name");
            // onFinish is moved into the routine, which calls it once the answer is in. The return
            // below is needed because the moved-from function must not be used at the end of this
            // method.
            StartCoroutine(Rename(engine::Ref<NickInputField>(nif), std::move(onFinish)));
            return;
        } else {
            HideCaution();
        }
    }
    if (onFinish) onFinish();
}

engine::Routine LeaderBoard::Rename(engine::Ref<NickInputField> nif, std::function<void()> onFinish) {
    // Both names are copied before the wait, since the field can be edited or destroyed while the
    // request runs. For the same reason the field is looked up again through its reference
    // afterwards.
    const std::string oldName = StoredNickname();
    const std::string newName = nif->value;
    auto req = Request("change_name", {{"old_name", oldName}, {"new_name", newName}});
    co_await engine::Wait(req);
    // Only an answer from 400 to 499 keeps the old name. Any other failure goes on below with an
    // empty answer, and the new name is then stored locally.
    if (Refused(*req)) {
        // The server does not take that name: the old one stays, and the field says so.
        if (debugLog) engine::Log::Info("Rename refused: " + req->error());
        myName = oldName;
        if (NickInputField* field = nif.get()) field->SetVal(oldName);
        ShowCaution("Check name");
        if (onFinish) onFinish();
        co_return;
    }
    const std::string answer = !Failed(*req) && IsNicknameAnswer(req->text()) ? req->text() : std::string();
    // The server's answer wins over the typed name: if "Ann" is sent and "Ann2" comes back, "Ann2"
    // is shown and stored. An empty answer here means a failed request or a text that cannot be a
    // nickname.
    const std::string result = answer.empty() ? newName : answer;
    if (debugLog) engine::Log::Info("resultName = " + answer);
    if (result != newName) {
        if (NickInputField* field = nif.get()) field->SetVal(result);
        ShowCaution("Name " + newName + " exists. Name changed to ");
    } else {
        HideCaution();
    }
    Store(kNickname, result);
    myName = result;
    if (onFinish) onFinish();
}

// ---- scores

void LeaderBoard::ReportScore(const std::string& name, int points, std::function<void(bool)> onReport, bool isSet) {
    StartCoroutine(Report(name, points, std::move(onReport), isSet));
}

// The name and the callback are taken by value because the routine goes on after ReportScore has
// returned, when references to its arguments could be dangling.
engine::Routine LeaderBoard::Report(std::string name, int points, std::function<void(bool)> onReport, bool isSet) {
    if (debugLog) engine::Log::Info("Report " + std::to_string(points) + " score for " + name);
    auto req = Request(isSet ? "set_score" : "add_score", {{"name", name}, {"count", std::to_string(points)}});
    co_await engine::Wait(req);
    // Success means an answer of exactly "0"; any other text counts as a failure even when the
    // request itself went through.
    if (onReport) onReport(!Failed(*req) && req->text() == "0");
    // myScore is read back from the server after a failed report as well, rather than worked out
    // from the points sent.
    StartCoroutine(ReadScore(myName, [this](int score) { myScore = score; }));
}

engine::Routine LeaderBoard::ReadScore(std::string name, std::function<void(int)> onReport) {
    auto req = Request("get_score", {{"name", name}});
    co_await engine::Wait(req);
    // A failed request reports 0, just as an unreadable answer does, so a callback cannot take 0
    // as proof that the player has no points.
    if (onReport) onReport(Failed(*req) ? 0 : ParseScore(req->text()));
}

void LeaderBoard::AddScore(int points) { ReportScore(myName, points, nullptr, false); }

void LeaderBoard::SetScore(int points) {
    // The comparison is with the score last read from the server: with myScore at 120,
    // SetScore(100) sends nothing.
    if (myScore < points) ReportScore(myName, points, nullptr, true);
}

// Sends the stored points as an addition to the score. The entry is lowered only after the server
// has confirmed them, so points whose report failed are sent again at the next call.
void LeaderBoard::ReportUnreportedScore() {
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
    const int score = prefs.GetInt(kUnreportedScore, 0);
    const std::string name = StoredNickname();
    if (score <= 0 || name.empty()) return;
    ReportScore(name, score, [this, score](bool ok) {
        if (!ok) {
            engine::Log::Error("Error");
            return;
        }
        if (debugLog) engine::Log::Info("OK");
        // The entry is read again instead of using the value from before the request: with 50 sent
        // and 20 added during the wait, 70 - 50 leaves 20.
        engine::PlayerPrefs& p = engine::PlayerPrefs::Instance();
        // Points added meanwhile stay to be reported.
        p.SetInt(kUnreportedScore, std::max(0, p.GetInt(kUnreportedScore, 0) - score));
        p.Save();
    }, false);
}

// ---- other players

void LeaderBoard::FindRandomPlayers() { FindRandomPlayers(30); }

void LeaderBoard::FindRandomPlayers(int count) { StartCoroutine(RandomPlayers(count)); }

engine::Routine LeaderBoard::RandomPlayers(int count) {
    // Emptied before the wait, so GetRandomName gives local names until the answer arrives.
    players.clear();
    auto req = Request("rand_name", {{"name", StoredNickname()}, {"count", std::to_string(count)}});
    co_await engine::Wait(req);
    if (Failed(*req)) {
        for (int i = 0; i < count; ++i) players.push_back(LocalNick());
        co_return;
    }
    // The list can be shorter than count, because lines without a usable name are dropped and not
    // replaced.
    players = RandomPlayerNames(req->text(), count);
}

std::string LeaderBoard::GetRandomName(bool remove) {
    // An empty list (a search that found nobody) gets a local name rather than a bad index.
    if (players.empty()) return LocalNick();
    const auto at = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(players.size())));
    std::string name = players[at];
    // Removal keeps this entry from being drawn again; a name that is in the list twice can still
    // come up a second time.
    if (remove) players.erase(players.begin() + static_cast<long>(at));
    return name;
}

void LeaderBoard::SearchOtherPlayers(int n, std::function<void(int)> onFound) {
    // A running search is stopped first, since two of them would fill the same list and mix up the
    // counts they report.
    StopCoroutine(search_);
    search_ = StartCoroutine(Search(n, std::move(onFound)));
}

// Adds one name at a time until n are held and reports the new total after each, so n = 15 gives
// calls with 1, 2 and so on up to 15. After the first failed request the remaining names are made
// locally, without further requests.
engine::Routine LeaderBoard::Search(int n, std::function<void(int)> onFound) {
    players.clear();
    bool local = false;
    {
        // Only the success of this request matters, its text is not read. A failure here makes all
        // n names local from the start.
        auto probe = Request("rating", {{"name", StoredNickname()}});
        co_await engine::Wait(probe);
        local = Failed(*probe);
    }
    while (static_cast<int>(players.size()) < n) {
        if (local) {
            players.push_back(LocalNick());
        } else {
            auto req = Request("rand_name");
            co_await engine::Wait(req);
            if (Failed(*req)) {
                local = true;
                players.push_back(LocalNick());
            } else {
                // One request stands for one player, so only the first line is used. An unusable
                // name is replaced by a local one, which lets the list grow on every pass and the
                // loop come to an end.
                const std::string name = FirstField(SplitAnswer(req->text(), '\n').front());
                players.push_back(IsNicknameAnswer(name) ? name : LocalNick());
            }
        }
        if (onFound) onFound(static_cast<int>(players.size()));
    }
}

}  // namespace leaderboard
