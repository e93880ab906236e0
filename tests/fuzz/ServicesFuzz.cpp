// The services' request handling: each input line is a request's query, parsed as the server parses
// it and answered by the leaderboard protocol over an in-memory SQLite store made fresh for the
// input, so a sequence of requests builds its own lists. Every answer is one of the protocol's; a
// refusal is one line; names in answers are names the protocol takes; lists keep to their counts;
// scores set or added read back.
#include <cstdint>
#include <map>
#include <string>

#include "server/LeaderboardProtocol.h"
#include "server/QueryString.h"
#include "server/SqliteLeaderboardStore.h"
#include "server/TextRules.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Query = std::multimap<std::string, std::string>;

std::string One(const Query& q, const char* key) {
    const auto it = q.find(key);
    return it == q.end() ? std::string() : it->second;
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1) out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

void RequireName(const std::string& name, const std::string& body) {
    fuzz::Require(!services::CheckName(name).has_value(), "an answered name is one the protocol takes", body);
}

long long Score(const services::LeaderboardProtocol& protocol, const Query& q) {
    const Query ask{{"action", "get_score"}, {"name", One(q, "name")}, {"game", One(q, "game")}};
    const services::Reply r = protocol.Answer(ask);
    fuzz::Require(r.status == 200, "a score can be read", r.body);
    return std::stoll(r.body);
}

void Check(std::string_view input) {
    services::SqliteLeaderboardStore store(":memory:");
    const services::LeaderboardProtocol protocol(store);
    for (const std::string& line : Split(std::string(input), '\n')) {
        const Query q = services::ParseQuery(line);
        const std::string action = One(q, "action");
        const bool adds = (action == "add_score" || action == "set_score") && q.count("name") == 1 && q.count("game") == 1 &&
                          !services::CheckName(One(q, "name")) && !services::CheckGameKey(One(q, "game"));
        const long long before = adds ? Score(protocol, q) : 0;
        const services::Reply r = protocol.Answer(q);
        fuzz::Require(r.status == 200 || r.status == 400 || r.status == 404, "an answer the protocol gives",
                      std::to_string(r.status) + " " + r.body + " " + r.note);
        if (r.status != 200) {
            fuzz::Require(r.body.size() > 1 && r.body.back() == '\n' && r.body.find('\n') == r.body.size() - 1,
                          "a refusal is one line", r.body);
            continue;
        }
        fuzz::Require(r.body.empty() || r.body.back() != '\n', "no line feed after the last line", r.body);
        const std::vector<std::string> lines = r.body.empty() ? std::vector<std::string>{} : Split(r.body, '\n');
        if (action == "user" || action == "change_name") {
            fuzz::Require(lines.size() == 1, "one name answered", r.body);
            RequireName(lines[0], r.body);
        } else if (action == "rand_name" || action == "top10") {
            const size_t most = action == "top10" ? 10 : q.count("count") ? std::stoul(One(q, "count")) : 1;
            fuzz::Require(lines.size() <= most, "a list keeps to its count", r.body);
            for (const std::string& l : lines) {
                const std::vector<std::string> fields = Split(l, ';');
                fuzz::Require(fields.size() == (action == "top10" ? 2u : 3u), "a list line has its fields", r.body);
                RequireName(fields[0], r.body);
            }
        } else if (adds) {
            const long long points = std::stoll(One(q, "count"));
            fuzz::Require(Score(protocol, q) == (action == "set_score" ? points : before + points), "a score set or added reads back",
                          line);
        }
    }
}

INCHWORM_FUZZ_CHECK("services", Check);

}  // namespace

INCHWORM_FUZZ_ENTRY(Check)
