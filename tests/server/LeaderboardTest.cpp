/*
 * Checks the leaderboard's HTTP answers, for each store the suite is given, against literal texts
 * or against places and scores worked out in the test. The fixture starts the server before each
 * test, and requests within a test build on the players left by earlier ones. Answers of several
 * lines are cut up with Split, first by line and then by field. Seeding is the exception: it calls
 * the store directly and then reads the result back over HTTP.
 */
#include <map>
#include <set>
#include <sstream>

#include "ServicesFixture.h"
#include "server/NameList.h"

namespace {

// An empty text gives no pieces and a trailing separator adds none, while empty pieces in the
// middle are kept: "a;;b;" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, sep)) out.push_back(piece);
  return out;
}

class Leaderboard : public EachStoreFixture {
 protected:
  void SetUp() override {
    EachStoreFixture::SetUp();
    Start();
  }
};

TEST_P(Leaderboard, EveryActionAnswersInItsFormat) {
  struct Step {
    std::string action;
    Args args;
    std::string game;
    Answer expected;
  };
  // The order matters, because each step sees the scores and names left by those before it. A
  // place is one more than the number of higher scores: with Ann and Cid at 150, both Bob at -20
  // and an unknown name at 0 get place 3. A game whose only player is the one asking gives an
  // empty rand_name answer, while a game without players gives 404.
  const Step steps[] = {
      {"user", {{"name", "Ann"}}, "G", {200, "Ann"}},
      {"user", {{"name", "Bob"}}, "G", {200, "Bob"}},
      {"get_score", {{"name", "Ann"}}, "G", {200, "0"}},
      {"set_score", {{"name", "Ann"}, {"count", "100"}}, "G", {200, "0"}},
      {"add_score", {{"name", "Ann"}, {"count", "50"}}, "G", {200, "0"}},
      {"get_score", {{"name", "Ann"}}, "G", {200, "150"}},
      {"add_score", {{"name", "Bob"}, {"count", "-20"}}, "G", {200, "0"}},
      {"get_score", {{"name", "Bob"}}, "G", {200, "-20"}},
      // Scores of a name never registered register it.
      {"set_score", {{"name", "Cid"}, {"count", "150"}}, "G", {200, "0"}},
      // Equal scores: the one registered first comes first and both share the place.
      {"top10", {}, "G", {200, "Ann;150\nCid;150\nBob;-20"}},
      {"rating", {{"name", "Ann"}}, "G", {200, "1;150"}},
      {"rating", {{"name", "Cid"}}, "G", {200, "1;150"}},
      {"rating", {{"name", "Bob"}}, "G", {200, "3;-20"}},
      // An unknown name: score 0 and the place a 0 would take; nothing is registered.
      {"rating", {{"name", "Nobody"}}, "G", {200, "3;0"}},
      {"get_score", {{"name", "Nobody"}}, "G", {200, "0"}},
      {"top10", {}, "G", {200, "Ann;150\nCid;150\nBob;-20"}},
      // Renames: to a taken name keeps the old one; the score moves with the name.
      {"change_name", {{"old_name", "Bob"}, {"new_name", "Ann"}}, "G", {200, "Bob"}},
      {"change_name", {{"old_name", "Bob"}, {"new_name", "Dan"}}, "G", {200, "Dan"}},
      {"get_score", {{"name", "Dan"}}, "G", {200, "-20"}},
      {"get_score", {{"name", "Bob"}}, "G", {200, "0"}},
      {"change_name", {{"old_name", "Dan"}, {"new_name", "Dan"}}, "G", {200, "Dan"}},
      {"change_name", {{"old_name", "Ghost"}, {"new_name", "Eve"}}, "G", {200, "Eve"}},
      {"change_name", {{"old_name", "Ghost"}, {"new_name", "Ann"}}, "G", {200, "Ghost"}},
      // Game keys are separate lists.
      {"user", {{"name", "Ann"}}, "H", {200, "Ann"}},
      {"get_score", {{"name", "Ann"}}, "H", {200, "0"}},
      {"top10", {}, "H", {200, "Ann;0"}},
      {"rand_name", {{"name", "Ann"}, {"count", "5"}}, "H", {200, ""}},
      {"top10", {}, "Empty", {200, ""}},
      {"rand_name", {}, "Empty", {404, "no players for this game\n"}},
  };
  for (const auto& s : steps) {
    // EXPECT lets the remaining steps run after a mismatch, though later ones may then fail as a
    // consequence.
    EXPECT_EQ(Call(s.action, s.args, s.game), s.expected) << s.action << " in " << s.game;
  }
}

TEST_P(Leaderboard, ATakenNameGetsAFreeVariant) {
  ASSERT_EQ(Call("user", {{"name", "Ann"}}), (Answer{200, "Ann"}));
  std::set<std::string> names{"Ann"};
  for (int i = 0; i < 5; ++i) {
    const Answer a = Call("user", {{"name", "Ann"}});
    ASSERT_EQ(a.status, 200);
    EXPECT_TRUE(a.body.starts_with("Ann") && a.body.size() > 3) << a.body;
    // insert reports false for a name already in the set, which starts with Ann itself, so a
    // repeated variant is caught.
    EXPECT_TRUE(names.insert(a.body).second) << a.body << " handed out twice";
  }
  // At the length limit the name is shortened (by characters, not bytes) to fit the number.
  std::string longName;
  for (int i = 0; i < 32; ++i) longName += "\xC3\xA9";  // 32 characters, 64 bytes
  ASSERT_EQ(Call("user", {{"name", longName}}).body, longName);
  const Answer variant = Call("user", {{"name", longName}});
  ASSERT_EQ(variant.status, 200);
  EXPECT_NE(variant.body, longName);
  // A variant that had kept all 32 characters and added a number would be over the length limit
  // and not be accepted here.
  EXPECT_EQ(Call("get_score", {{"name", variant.body}}).status, 200) << "the variant is itself a valid name";
  EXPECT_EQ(Call("change_name", {{"old_name", variant.body}, {"new_name", "Short"}}).body, "Short");
}

TEST_P(Leaderboard, Top10IsTheBestTenInOrder) {
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(Call("set_score", {{"name", std::string("P").append(std::to_string(i))}, {"count", std::to_string(i * 10)}}).body, "0");
  }
  std::string expected;
  // Builds the text from P14;140 down to P5;50, putting the newline before every line but the
  // first so that none trails.
  for (int i = 14; i >= 5; --i) expected += (expected.empty() ? "" : "\n") + (std::string("P").append(std::to_string(i))) + ";" + std::to_string(i * 10);
  EXPECT_EQ(Call("top10"), (Answer{200, expected}));
  // P0 has 14 higher scores above it, hence place 15, although it is outside the top ten.
  EXPECT_EQ(Call("rating", {{"name", "P0"}}).body, "15;0");
  EXPECT_EQ(Call("rating", {{"name", "P14"}}).body, "1;140");
}

// Over 60 players the small counts are drawn at random, the largest takes everyone.
TEST_P(Leaderboard, RandNameGivesOtherPlayersWithTheirScoreAndPlace) {
  for (int i = 0; i < 60; ++i) {
    // The step of 37 makes all scores different, from 1000 for P0 down to -1183 for P59, so no two
    // players share a place.
    ASSERT_EQ(Call("set_score", {{"name", std::string("P").append(std::to_string(i))}, {"count", std::to_string(1000 - 37 * i)}}).body, "0");
  }
  struct Case {
    int count;
    std::size_t lines;
  };
  // Asking for 100 gives 59 lines: the 60 players less P2, who is asking.
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{5, 5}, Case{100, 59}}) {
    for (int round = 0; round < 10; ++round) {
      const Answer a = Call("rand_name", {{"name", "P2"}, {"count", std::to_string(c.count)}});
      ASSERT_EQ(a.status, 200);
      // Checked on the raw body, since Split would silently drop a trailing newline.
      ASSERT_FALSE(a.body.ends_with("\n"));
      const auto lines = Split(a.body, '\n');
      ASSERT_EQ(lines.size(), c.lines) << a.body;
      std::set<std::string> seen;
      for (const auto& line : lines) {
        const auto f = Split(line, ';');
        ASSERT_EQ(f.size(), 3u) << line;
        EXPECT_NE(f[0], "P2") << "the asking player is never offered";
        EXPECT_TRUE(seen.insert(f[0]).second) << "offered twice: " << f[0];
        // A line here is name;score;place while rating answers place;score, so the fields are
        // swapped: "P0;1000;1" has to match "1;1000".
        EXPECT_EQ(Call("rating", {{"name", f[0]}}).body, f[2] + ";" + f[1]) << line;
      }
    }
  }
  // Without arguments: one line whose first field is a player's name.
  const auto f = Split(Call("rand_name").body, ';');
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(f[0].size() >= 2 && f[0][0] == 'P') << f[0];
}

// Picked players that tie, with each other or with others, share the place of the best of them,
// whichever of them are picked together.
TEST_P(Leaderboard, RandNamePlacesCountTiesOnce) {
  // Around the edges of the database's bands of 1,024 scores too.
  const std::map<std::string, int> scores = {
      {"A", 9},    {"B", 5},    {"C", 5},     {"D", 5},     {"E", 3},          {"F", 3},           {"G", 0},
      {"H", -4},   {"J", 1023}, {"K", 1024},  {"L", 1024},  {"M", -1024},      {"N", -1025},       {"O", 5000},
      {"P", 2047}, {"Q", -1},   {"R", 70000}, {"S", -70000}, {"I", 2147483647}, {"T", -2147483647 - 1}};
  for (const auto& [name, score] : scores) {
    ASSERT_EQ(Call("set_score", {{"name", name}, {"count", std::to_string(score)}}, "T").body, "0");
  }
  // The expected place, computed independently of the server. For a score of 5 there are eight
  // higher ones, so B, C and D all have place 9; the next score, 3, has eleven above it and gets
  // place 12.
  const auto placeOf = [&](int score) {
    int higher = 0;
    for (const auto& entry : scores) higher += entry.second > score ? 1 : 0;
    return 1 + higher;
  };
  // There are 20 players and A is asking, so 19 takes all the others, and the smaller counts leave
  // some tied players unpicked. Repeated rounds give different mixtures a chance to come up.
  for (const int count : {2, 5, 19}) {
    for (int round = 0; round < 12; ++round) {
      const Answer a = Call("rand_name", {{"name", "A"}, {"count", std::to_string(count)}}, "T");
      ASSERT_EQ(a.status, 200);
      const auto lines = Split(a.body, '\n');
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(count)) << a.body;
      for (const auto& line : lines) {
        const auto f = Split(line, ';');
        ASSERT_EQ(f.size(), 3u) << line;
        ASSERT_TRUE(scores.contains(f[0])) << line;
        EXPECT_EQ(f[1], std::to_string(scores.at(f[0]))) << line;
        EXPECT_EQ(f[2], std::to_string(placeOf(scores.at(f[0])))) << a.body;
      }
    }
  }
}

TEST_P(Leaderboard, ScoresStayInThe32BitRange) {
  // The cases run in order on one score: 0, 2147483647, refused, 0, -2147483648, refused. A
  // refused addition must leave the score as it was, or the later steps and the final get_score
  // would not fit.
  const std::pair<Args, Answer> cases[] = {
      {{{"name", "Max"}, {"count", "2147483647"}}, {200, "0"}},  // add to an unknown player
      {{{"name", "Max"}, {"count", "1"}}, {400, "the score would leave the 32-bit range\n"}},
      {{{"name", "Max"}, {"count", "-2147483647"}}, {200, "0"}},  // back to 0
      {{{"name", "Max"}, {"count", "-2147483648"}}, {200, "0"}},
      {{{"name", "Max"}, {"count", "-1"}}, {400, "the score would leave the 32-bit range\n"}},
  };
  // args[1] is the count, printed to tell which case failed.
  for (const auto& [args, expected] : cases) EXPECT_EQ(Call("add_score", args), expected) << args[1].second;
  EXPECT_EQ(Call("get_score", {{"name", "Max"}}).body, "-2147483648");
}

TEST_P(Leaderboard, SeedingFillsAnEmptyGameKeyOnce) {
  const auto names = services::NameList::Parse("Zorbo\r\n  Mirel \n\nKestrel\nbad;name\n");
  // Parse trims spaces and carriage returns and skips blank lines, but does not judge the names:
  // bad;name is still in the list and is left for Seed to deal with.
  EXPECT_EQ(names, (std::vector<std::string>{"Zorbo", "Mirel", "Kestrel", "bad;name"}));
  EXPECT_EQ(store->Seed("seeded", names, 40), 40);
  // The key now has players, so seeding again adds none and returns 0.
  EXPECT_EQ(store->Seed("seeded", names, 40), 0);
  EXPECT_EQ(store->PlayerCount("seeded"), 40);
  const auto top = Split(Call("top10", {}, "seeded").body, '\n');
  ASSERT_EQ(top.size(), 10u);
  for (const auto& line : top) {
    const auto f = Split(line, ';');
    ASSERT_EQ(f.size(), 2u);
    // Forty players come from three usable names, so most carry a variant of one; only the
    // beginning can be checked. A seeded bad;name would also break the two-field check above.
    EXPECT_TRUE(f[0].starts_with("Zorbo") || f[0].starts_with("Mirel") || f[0].starts_with("Kestrel")) << f[0];
  }
  // x is not a player of this game, so nobody has to be left out of the draw.
  EXPECT_EQ(Split(Call("rand_name", {{"name", "x"}, {"count", "5"}}, "seeded").body, '\n').size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Stores, Leaderboard, EachStore(), StoreName);

}  // namespace
