/*
 * Gets nicknames, renames and opponents from the leaderboard server and replaces a failed answer
 * with something made on the device. A static request finds the instance through Instance() and
 * starts a coroutine on it, which builds its address with GetURL, waits, checks the answer and
 * then calls the callback. Awake sets the address and key before Init, because Init may register a
 * name straight away. `myName` links the parts: Init and CheckName write it, RandomUsers and
 * Validate read it, and onNameChanged stores each announced name in the preferences.
 */
#include "game/race/PseudoMultiPlayer.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/Http.h"
#include "engine/net/HttpWait.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/GameSettings.h"
#include "game/leaderboard/NickDB.h"
#include "game/leaderboard/NickInputField.h"

namespace {

constexpr long kRefused = 400;  // the server's answer to a name it does not take

std::shared_ptr<engine::HttpRequest> Ask(std::string_view action, const leaderboard::Args& args) {
    return engine::Http::Get(PseudoMultiPlayer::GetURL(action, args), leaderboard::ProtocolOptions());
}

// Takes the place of a server answer. The names come from GetRandomNick and so draw on the loaded
// list; a count of 0 or less gives an empty list.
std::vector<PseudoUser> MadeUp(int count) {
    std::vector<PseudoUser> users;
    for (int i = 0; i < count; ++i) {
        PseudoUser u;
        u.name = PseudoMultiPlayer::GetRandomNick();
        u.score = engine::Random::Range(0, 10000);
        u.position = engine::Random::Range(0, 1000);
        users.push_back(std::move(u));
    }
    return users;
}

}  // namespace

// The new component is not stored here: its Awake fills `instance`, so the return value relies on
// AddComponent having run Awake. With `create` false and no instance the result is null.
PseudoMultiPlayer* PseudoMultiPlayer::Instance(bool create) {
    if (!instance && create) engine::GameObject::Create("PseudoMultiPlayer")->AddComponent<PseudoMultiPlayer>();
    return instance.get();
}

void PseudoMultiPlayer::Awake() {
    if (PseudoMultiPlayer* older = instance.get(); older && older != this) engine::Destroy(older->gameObject());
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    if (GameSettings::installed()) {
        // Must come before Init, whose registration builds its address from `url` and `gameKey`.
        // Without installed settings both keep the values they already had.
        url = GameSettings::Get(GameSettings::leaderboardUrl) + leaderboard::kEndpoint;
        const std::string& key = GameSettings::Get(GameSettings::gameKey);
        gameKey = key.empty() ? kDefaultGameKey : key;
    }
    Init();
}

void PseudoMultiPlayer::Start() {
    // A field starting after this service was created resets its caution line; a registration
    // still under way is said again.
    if (registering && nick) nick->ShowCaution("Please wait...");
}

void PseudoMultiPlayer::OnDestroy() {
    // An instance replaced in Awake may be destroyed after its successor has taken the slot.
    // Clearing it without this test would lose the successor.
    if (instance.get() == this) instance = nullptr;
}

void PseudoMultiPlayer::Init() {
    if (!db.empty()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(db, ec);
        std::ifstream in(db, std::ios::binary);
        // The size is tested before the text is read, so an oversized list is not loaded into
        // memory. A missing file sets `ec` and ends here too, leaving `names` as it was.
        if (ec || !in || size > leaderboard::NickDB::kMaxListBytes) {
            engine::Log::Error("Name list " + db.string() + " cannot be read; letter nicknames only");
        } else {
            std::ostringstream text;
            text << in.rdbuf();
            ReadFromAsset(text.str());
        }
    }
    // Added before a name can be announced, so the registered one is stored as well. A name read
    // back below is not announced, since it is already stored.
    onNameChanged.AddListener([](const std::string& name) { engine::PlayerPrefs::Instance().SetString(kNickKey, name); });
    if (myName.empty()) {
        // A stored entry that could not be a nickname (edited by hand) counts as none.
        std::string stored = engine::PlayerPrefs::Instance().GetString(kNickKey, "");
        if (leaderboard::IsNicknameAnswer(stored)) myName = std::move(stored);
    }
    if (nick) nick->SetVal(myName);
    if (myName.empty()) {
        if (nick) nick->ShowCaution("Please wait...");
        registering = true;
        engine::Ref<PseudoMultiPlayer> self(this);
        // The number only makes a proposal such as "Player4821". The name kept is the one handed
        // to the callback, which may be the server's variant or a nickname made here.
        Register("Player" + std::to_string(engine::Random::Range(1000, 100000)), [self](const std::string& s) {
            if (!self) return;
            self->registering = false;
            // The lobby may be gone by now; the name is kept all the same.
            if (leaderboard::NickInputField* field = self->nick.get()) {
                field->SetVal(s);
                field->HideCaution();
            }
            self->myName = s;
            self->onNameChanged.Invoke(s);
        });
    }
    inited = true;
}

std::string PseudoMultiPlayer::GetArgs(const leaderboard::Args& args) { return leaderboard::ProtocolArgs(args); }

// Building an address with no service present creates one, and its Init may in turn start a
// registration.
std::string PseudoMultiPlayer::GetURL(std::string_view action, const leaderboard::Args& args) {
    PseudoMultiPlayer* self = Instance();
    return leaderboard::ProtocolRequest(self->url, action, self->gameKey, args);
}

// ---- requests

void PseudoMultiPlayer::Register(const std::string& userName, TextCallback onFinish) {
    PseudoMultiPlayer* self = Instance();
    self->StartCoroutine(self->Registration(userName, std::move(onFinish)));
}

// The strings are taken by value because the coroutine outlives the call that started it;
// references could dangle after the wait.
engine::Routine PseudoMultiPlayer::Registration(std::string userName, TextCallback onFinish) {
    auto request = Ask("user", {{"name", userName}});
    co_await engine::Wait(request);
    std::string result = request->text();
    // The server's text wins even when it differs from `userName`. On failure a local nickname
    // replaces it, so the callback need not handle an error.
    if (!request->error().empty() || !leaderboard::IsNicknameAnswer(result)) {
        engine::Log::Info("Registration failed: " + (request->error().empty() ? std::string("not a nickname") : request->error()));
        result = GetRandomNick();
    }
    if (onFinish) onFinish(result);
}

void PseudoMultiPlayer::ChangeName(const std::string& oldName, const std::string& newName, TextCallback onFinish) {
    PseudoMultiPlayer* self = Instance();
    self->StartCoroutine(self->Rename(oldName, newName, std::move(onFinish)));
}

// Leaves `myName` and onNameChanged alone: a caller that wants to keep the new name must store it
// itself.
engine::Routine PseudoMultiPlayer::Rename(std::string oldName, std::string newName, TextCallback onFinish) {
    auto request = Ask("change_name", {{"old_name", oldName}, {"new_name", newName}});
    co_await engine::Wait(request);
    const bool ok = request->error().empty() && leaderboard::IsNicknameAnswer(request->text());
    if (onFinish) onFinish(ok ? request->text() : std::string());
}

void PseudoMultiPlayer::ReportScore(const std::string&, int32_t, TextCallback onFinish) {
    if (onFinish) onFinish("");
}

void PseudoMultiPlayer::GetUserInfo(const std::string&, std::function<void(const PseudoUser&)>) {}

void PseudoMultiPlayer::GetTopUsers(int, UsersCallback) {}

void PseudoMultiPlayer::GetRandomUsers(int count, UsersCallback onFinish) {
    PseudoMultiPlayer* self = Instance();
    self->StartCoroutine(self->RandomUsers(count, std::move(onFinish)));
}

engine::Routine PseudoMultiPlayer::RandomUsers(int count, UsersCallback onFinish) {
    auto request = Ask("rand_name", {{"name", myName}, {"count", std::to_string(count)}});
    co_await engine::Wait(request);
    const std::string& text = request->text();
    const bool ok = request->error().empty();
    engine::Log::Info("Result " + text);
    engine::Log::Info("Found " + std::to_string(leaderboard::SplitAnswer(text, '\n').size()) + " lines");
    std::vector<PseudoUser> users;
    // With a count of 1, "Ann;120;7" gives Ann with score 120 and position 7. The line ";120;7"
    // has no name and gives no user, so one is made up below.
    if (ok) users = ParseUsers(text, count);
    // The lobby and the rematch need a user to go on: an answer without one counts as failed.
    if (users.empty()) users = MadeUp(count);
    if (onFinish) onFinish(users);
}

// ---- the nickname field's validator

void PseudoMultiPlayer::Validate(leaderboard::NickInputField* nif, std::function<void()> onFinish) {
    if (!nif) {
        if (onFinish) onFinish();
        return;
    }
    // Without a name of its own the service has no old name to send, so no rename is tried.
    if (myName.empty()) {
        nif->ShowCaution("Network problem");
    } else if (nif->value == myName) {
        nif->HideCaution();
    } else {
        nif->ShowCaution("Check name");
        StartCoroutine(CheckName(nif, std::move(onFinish)));
        return;
    }
    if (onFinish) onFinish();
}

engine::Routine PseudoMultiPlayer::CheckName(engine::Ref<leaderboard::NickInputField> nif, std::function<void()> onFinish) {
    // Copied before the wait, so typing during the request does not change the name being judged.
    // The field itself may vanish meanwhile, hence the tests of `nif` further down.
    const std::string newName = nif->value;
    std::string result = newName;
    auto request = Ask("change_name", {{"old_name", myName}, {"new_name", newName}});
    co_await engine::Wait(request);
    if (request->responseCode() == kRefused) {
        // The server does not take that name: the old one stays, and so does "Check name".
        engine::Log::Info("Name refused: " + request->text());
        if (nif) {
            nif->SetVal(myName);
            nif->ShowCaution("Check name");
        }
        if (onFinish) onFinish();
        co_return;
    }
    // After other failures `result` keeps the typed name, so a rename also holds offline. If "Ann"
    // is answered with "Ann2", the field shows Ann2 and the caution says that Ann exists.
    if (request->error().empty() && leaderboard::IsNicknameAnswer(request->text())) result = request->text();
    if (result != newName) {
        if (nif) {
            nif->SetVal(result);
            nif->ShowCaution("Name " + newName + " exists. Name changed to ");
        }
    } else if (nif) {
        nif->HideCaution();
    }
    // Set before the event, so a listener that reads `myName` sees the new name.
    myName = result;
    onNameChanged.Invoke(result);
    if (onFinish) onFinish();
}

// ---- nicknames made here

int PseudoMultiPlayer::ReadFromAsset(std::string_view text) {
    // A fresh parser means that a second read replaces the list instead of adding to it.
    leaderboard::NickDB parser;
    const int pieces = parser.ReadFromAsset(text);
    names = std::move(parser.names);
    return pieces;
}

std::string PseudoMultiPlayer::Generate() { return leaderboard::NickDB::LetterNick(); }

std::string PseudoMultiPlayer::GetRandomNick() { return leaderboard::NickDB::RandomNick(names); }

// Compares exactly, upper and lower case included.
bool PseudoMultiPlayer::IsContain(std::string_view name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}
