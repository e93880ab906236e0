#pragma once
// Makes the race mode look like an online game: a nickname registered with the leaderboard
// server, renames through the nickname field, and random online users whose names and scores
// dress up the computer-steered opponent. No race data goes to the server. When the server cannot
// be reached, users and nicknames are made up on this device, so races work offline.
//
// One reachable instance, kept across scene loads: the instance created last takes over, and the
// older one's object goes (with its pending requests). The lobby holds it with the nickname
// field; a static operation called with no instance creates one without a field. Requests run as
// routines on the instance, with the protocol's limits (connect 2 s, total 5 s).
//
// Answers that cannot be nicknames (empty, over 32 characters, control characters) count as
// failed requests. A rename the server refuses is no network failure: the old name stays.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/leaderboard/ProtocolAddress.h"
#include "game/leaderboard/UserNameValidator.h"
#include "game/race/PseudoUser.h"

namespace leaderboard {
class NickInputField;
}

class PseudoMultiPlayer : public engine::Component, public leaderboard::UserNameValidator {
public:
    static constexpr const char* kNickKey = "PMPNickName";  // plain entry, no checksum
    static constexpr const char* kDefaultGameKey = "Test";  // when the settings have no game key

    using TextCallback = std::function<void(const std::string&)>;
    using UsersCallback = std::function<void(const std::vector<PseudoUser>&)>;

    static inline engine::Ref<PseudoMultiPlayer> instance;  // the instance created last
    std::string gameKey = kDefaultGameKey;
    std::string myName;
    std::string url;                      // the endpoint prefix: base address + protocol path
    std::filesystem::path db;             // the nickname list file, one name per line
    static inline std::vector<std::string> names;
    bool inited = false;
    engine::Ref<leaderboard::NickInputField> nick;  // may be empty (an instance made on demand)
    engine::Event<const std::string&> onNameChanged;

    // The instance; one is created (without a field) when there is none and `create` is set.
    static PseudoMultiPlayer* Instance(bool create = true);

    static void Register(const std::string& userName, TextCallback onFinish);
    // Answers "" when the request failed or the server refused the rename.
    static void ChangeName(const std::string& oldName, const std::string& newName, TextCallback onFinish);
    // No request: answers "" at once.
    static void ReportScore(const std::string& user, int32_t score, TextCallback onFinish);
    // Always at least one user: a failed request, or an answer without a usable line, gives
    // `count` users made up here.
    static void GetRandomUsers(int count, UsersCallback onFinish);
    // Nothing is asked and the callbacks are never called.
    static void GetUserInfo(const std::string& user, std::function<void(const PseudoUser&)> onFinish);
    static void GetTopUsers(int count, UsersCallback onFinish);

    static std::string GetURL(std::string_view action, const leaderboard::Args& args);
    static std::string GetArgs(const leaderboard::Args& args);

    // The nickname list and generator over the static `names`.
    static int ReadFromAsset(std::string_view text);
    static std::string Generate();
    static std::string GetRandomNick();
    static bool IsContain(std::string_view name);

    // A field of a "rand_name" line: a decimal integer with optional sign and surrounding white
    // space; anything else, a 32-bit overflow included, reads 0.
    static int32_t ParseField(std::string_view text);
    // The users of a successful "rand_name" answer (before the made-up fallback).
    static std::vector<PseudoUser> ParseUsers(std::string_view text, int count);

    void Validate(leaderboard::NickInputField* nif, std::function<void()> onFinish) override;
    void Init();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Registration(std::string userName, TextCallback onFinish);
    engine::Routine Rename(std::string oldName, std::string newName, TextCallback onFinish);
    engine::Routine CheckName(engine::Ref<leaderboard::NickInputField> nif, std::function<void()> onFinish);
    engine::Routine RandomUsers(int count, UsersCallback onFinish);

    bool registering = false;  // Init's registration has not answered yet
};
