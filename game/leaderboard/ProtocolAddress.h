#pragma once
// The leaderboard server's wire protocol as its clients share it: request addresses, request
// limits, and which answers can stand for a nickname.
//
// An address is base + "/multiplayer/multiLeaderboard.php?action=" + action + "&game=" + key, then
// "&" + key + "=" + value for each argument in order; every value, the game key included, is
// percent-encoded. Without arguments it ends after the game key.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/HttpOptions.h"

namespace leaderboard {

using Args = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kEndpoint = "/multiplayer/multiLeaderboard.php?action=";
inline constexpr int kMaxNicknameChars = 32;  // the server's limit on names
inline constexpr std::size_t kMaxAnswerBytes = 64 * 1024;  // a longer answer is a failed request

// "&" + key + "=" + encoded value for each pair, in order.
std::string ProtocolArgs(const Args& args);
// endpointUrl (base + endpoint) + action + "&game=" + encoded key + the arguments.
std::string ProtocolRequest(std::string_view endpointUrl, std::string_view action, std::string_view gameKey, const Args& args = {});
// base + endpoint + action + "&game=" + encoded key + the arguments.
std::string ProtocolUrl(std::string_view baseAddress, std::string_view action, std::string_view gameKey, const Args& args = {});
// The same with the base address and game key of this run's settings file.
std::string ProtocolUrl(std::string_view action, const Args& args = {});

// The settings file's request time ("net.timeout", 5 s; 2 s of it to connect) and answers up to
// kMaxAnswerBytes, of plain text (or of no stated type): the screens wait on these requests.
engine::HttpOptions ProtocolOptions();

// Whether a "user" or "change_name" answer can be taken as a nickname: not empty, at most
// kMaxNicknameChars characters of valid UTF-8, no control character (line breaks included).
bool IsNicknameAnswer(std::string_view answer);

// Characters (code points) of a UTF-8 text; a byte that starts no valid sequence counts as one.
int CodePointCount(std::string_view utf8);
// The first `chars` characters, cut on a character boundary.
std::string CodePointPrefix(std::string_view utf8, int chars);

// The text of an answer as a label shows it: control characters dropped, a byte that starts no
// valid UTF-8 sequence shown as U+FFFD, cut to `maxChars` characters.
std::string ShownText(std::string_view text, int maxChars);

// A piece of an answer split at `separator` ("line" at '\n', "field" at ';'); empty pieces kept.
// Lines end at LF or CR LF: one CR before a line's end is dropped.
std::vector<std::string> SplitAnswer(std::string_view text, char separator);

}  // namespace leaderboard
