/*
 * Sends malformed, oversized and merely unusual requests to a running leaderboard server and
 * checks the exact answers, what was stored and what was logged. The fixture starts the server
 * before each test, and each test runs once for every store that EachStore supplies. Get takes a
 * raw URL, so percent escapes reach the server as written, while Call takes an action and plain
 * argument values. Later steps in a test rely on the names and scores earlier steps stored.
 */
#include "ServicesFixture.h"

namespace {

class BadInput : public EachStoreFixture {
 protected:
  // The base set-up comes first, then the server starts, so a test body can send requests at once.
  void SetUp() override {
    EachStoreFixture::SetUp();
    Start();
  }
};

TEST_P(BadInput, RefusedRequestsAnswer400WithOneLineReason) {
  const std::string base = "/multiplayer/multiLeaderboard.php?";
  // Each query is paired with the reason expected for it. Limits are probed one step outside: 33
  // characters against 32, counts 0 and 101 against 1 to 100, and 2147483648 against a maximum of
  // 2147483647. Signs and blanks are escaped, so %2B5 arrives as "+5" and is refused although it
  // reads as a number.
  const std::pair<std::string, std::string> cases[] = {
      {"game=G", "missing argument action"},
      {"action=top10", "missing argument game"},
      {"action=frobnicate&game=G", "unknown action"},
      {"action=top10&action=user&game=G&name=A", "argument action is repeated"},
      {"action=get_score&game=G&game=H&name=A", "argument game is repeated"},
      {"action=get_score&game=G&name=A&name=B", "argument name is repeated"},
      {"action=get_score&game=G", "missing argument name"},
      {"action=get_score&game=G&name=", "name: name is empty"},
      {"action=get_score&game=&name=A", "game key is empty"},
      {"action=user&game=G&name=%20Ann", "name: name starts or ends with a blank"},
      {"action=user&game=G&name=Ann%20", "name: name starts or ends with a blank"},
      {"action=user&game=G&name=Ann%C2%A0", "name: name starts or ends with a blank"},
      {"action=user&game=G&name=A%3BB", "name: name holds \";\""},
      {"action=user&game=G&name=A%0AB", "name: name holds a control character"},
      {"action=user&game=G&name=A%0DB", "name: name holds a control character"},
      {"action=user&game=G&name=A%09B", "name: name holds a control character"},
      {"action=user&game=G&name=A%7FB", "name: name holds a control character"},
      {"action=user&game=G&name=A%00B", "name: name holds a control character"},
      {"action=user&game=G&name=A%FFB", "name: name is not valid UTF-8"},
      {"action=user&game=G&name=%C0%80", "name: name is not valid UTF-8"},  // overlong NUL
      {"action=user&game=G&name=" + std::string(33, 'x'), "name: name is longer than 32 characters"},
      {"action=user&game=G&name=" + std::string(5000, 'x'), "name: name is longer than 32 characters"},
      {"action=change_name&game=G&old_name=A", "missing argument new_name"},
      {"action=change_name&game=G&old_name=A&new_name=%3B", "new_name: name holds \";\""},
      {"action=rand_name&game=G&name=A", "rand_name takes both name and count, or neither"},
      {"action=rand_name&game=G&count=3", "rand_name takes both name and count, or neither"},
      {"action=rand_name&game=G&name=A&count=0", "count must be a decimal integer from 1 to 100"},
      {"action=rand_name&game=G&name=A&count=101", "count must be a decimal integer from 1 to 100"},
      {"action=rand_name&game=G&name=A&count=5x", "count must be a decimal integer from 1 to 100"},
      {"action=set_score&game=G&name=A&count=2147483648", "count must be a decimal integer from -2147483648 to 2147483647"},
      {"action=set_score&game=G&name=A&count=%2B5", "count must be a decimal integer from -2147483648 to 2147483647"},
      {"action=set_score&game=G&name=A&count=%205", "count must be a decimal integer from -2147483648 to 2147483647"},
      {"action=set_score&game=G&name=A&count=", "count must be a decimal integer from -2147483648 to 2147483647"},
      {"action=add_score&game=G&name=A&count=1.5", "count must be a decimal integer from -2147483648 to 2147483647"},
      {"action=add_score&game=G&name=A", "missing argument count"},
  };
  for (const auto& [query, reason] : cases) {
    // The query is cut to 80 characters in the failure message, as one case carries a
    // 5000-character name.
    EXPECT_EQ(Get(base + query), (Answer{400, reason + "\n"})) << query.substr(0, 80);
  }
  // Nothing refused was stored.
  EXPECT_EQ(Call("top10"), (Answer{200, ""}));
}

TEST_P(BadInput, OversizedRequestLinesAndBodiesAreRefused) {
  const std::string huge(10 * 1024, 'x');
  // Any 4xx status passes here, since the point is a refusal blamed on the request and not a
  // server error.
  const Answer name = Call("user", {{"name", huge}});
  EXPECT_GE(name.status, 400);
  EXPECT_LT(name.status, 500);
  const Answer game = Call("top10", {}, huge);
  EXPECT_GE(game.status, 400);
  EXPECT_LT(game.status, 500);

  // A client of its own, because this request needs a body. Its request line is short, so the body
  // alone earns the 413.
  httplib::Client raw("127.0.0.1", port);
  auto res = raw.Post("/multiplayer/multiLeaderboard.php?action=top10&game=G", huge, "text/plain");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  // The server is still well.
  EXPECT_EQ(Call("user", {{"name", "Ann"}}), (Answer{200, "Ann"}));
}

TEST_P(BadInput, UnusualNamesAreStoredAndAnsweredVerbatim) {
  const std::string names[] = {
      "O'Brien",
      "x' OR '1'='1",
      "Robert\") DROP TABLE players --",
      "%_*?\\",
      "a+b&c=d",
      "Zo\xC3\xAB",                        // Zoë
      "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA",  // Игрок
      "\xE7\x8E\xA9\xE5\xAE\xB6",          // 玩家
      "\xF0\x9F\x90\x9B worm",             // 🐛 worm
      "in  side",
  };
  std::string top;
  // Scores fall by 10 from 1000, so the ranking matches the order of insertion and the expected
  // table can be built in the loop. It begins "O'Brien;1000", then "x' OR '1'='1;990", with no
  // newline at the end. Ten names just fill the top ten.
  int score = 1000;
  for (const auto& n : names) {
    ASSERT_EQ(Call("user", {{"name", n}}), (Answer{200, n}));
    ASSERT_EQ(Call("set_score", {{"name", n}, {"count", std::to_string(score)}}).body, "0");
    EXPECT_EQ(Call("get_score", {{"name", n}}).body, std::to_string(score)) << n;
    top += (top.empty() ? "" : "\n") + n + ";" + std::to_string(score);
    score -= 10;
  }
  EXPECT_EQ(Call("top10").body, top);
  // The new name is already taken, so the rename leaves the player as it was and answers with the
  // old name.
  EXPECT_EQ(Call("change_name", {{"old_name", names[1]}, {"new_name", names[2]}}).body, names[1]);
  // Asking for a taken name gives a different one that starts with it; 12 is the length of the
  // name asked for. This also shows that the refused rename left the old name in use.
  EXPECT_EQ(Call("user", {{"name", "x' OR '1'='1"}}).body.substr(0, 12), "x' OR '1'='1");
  EXPECT_NE(Call("user", {{"name", "x' OR '1'='1"}}).body, "x' OR '1'='1");
}

TEST_P(BadInput, TheRequestLogHasOneLinePerRequestAndNoNames) {
  Call("user", {{"name", "SecretAnn"}});
  Call("get_score", {{"name", "SecretAnn"}});
  // %0A decodes to a newline, which would split the log entry in two if written raw; the log shows
  // it as "?".
  Get("/multiplayer/multiLeaderboard.php?action=x%0Ay&game=G");
  // The server writes its line after the answer has gone out, so the last one may lag a little.
  std::string log = Log();
  // Polls up to 200 times, 10 ms apart, so about two seconds at most, and stops once three lines
  // are there. The exact count afterwards also catches a surplus line.
  for (int i = 0; i < 200 && std::count(log.begin(), log.end(), '\n') < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = Log();
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_EQ(log.find("SecretAnn"), std::string::npos) << log;
  EXPECT_NE(log.find("action=user game=G 200"), std::string::npos) << log;
  EXPECT_NE(log.find("action=x?y game=G 400"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, BadInput, EachStore(), StoreName);

}  // namespace
