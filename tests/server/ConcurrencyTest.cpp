/*
 * Runs 16 client threads against one server, for each store the suite is given, and checks that
 * concurrent requests lose no update. The threads tally what they sent, count wrong answers in
 * shared atomics, and after the join the server's totals are compared with the tallies. A T name
 * is written by one client alone, while Crown and Shared are contended by all of them.
 */
#include <atomic>

#include "ServicesFixture.h"

namespace {

class Concurrency : public EachStoreFixture {};

// 16 clients x 500 mixed requests: every answer is well-formed and the totals add up afterwards.
TEST_P(Concurrency, ManyClientsAtOnceLoseNothing) {
  Start();
  constexpr int kThreads = 16, kRequests = 500;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Call("user", {{"name", "Seed" + std::to_string(i)}}).status, 200);

  std::atomic<int> failures{0};
  std::atomic<int> crowns{0};
  // Each thread writes its own slot and the vector is not resized meanwhile, so plain ints need no
  // lock; the main thread reads them after the join.
  std::vector<std::int64_t> expected(kThreads, 0);
  std::vector<int> sharedAdds(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      const std::string me = std::string("T").append(std::to_string(t));
      auto call = [&](const std::string& query) -> std::string {
        auto res = client.Get(("/multiplayer/multiLeaderboard.php?game=G&" + query).c_str());
        if (!res || res->status != 200) {
          ++failures;
          return {};
        }
        return res->body;
      };
      if (call("action=user&name=" + me) != me) ++failures;
      // Every client races for one name; exactly one may win it.
      const std::string racer = std::string("R").append(std::to_string(t));
      call("action=user&name=" + racer);
      // change_name answers the name the player ends up with, so a loser gets its R name back and
      // is not counted.
      if (call("action=change_name&old_name=" + racer + "&new_name=Crown") == "Crown") ++crowns;
      for (int i = 0; i < kRequests - 3; ++i) {
        switch (i % 6) {
          case 0:
            call("action=add_score&name=" + me + "&count=" + std::to_string(i % 7 + 1));
            expected[t] += i % 7 + 1;
            break;
          case 1:
            // No other client adds to this name, so the match must be exact: after i = 0 and i = 6
            // the score is 1 + 7 = 8.
            if (call("action=get_score&name=" + me) != std::to_string(expected[t])) ++failures;
            break;
          case 2: {
            const std::string lines = call("action=rand_name&name=" + me + "&count=5");
            // The ; in the pattern keeps T1 from matching a line for T10.
            if (lines.find(me + ";") == 0 || lines.find("\n" + me + ";") != std::string::npos) ++failures;
            break;
          }
          case 3:
            call("action=top10");
            break;
          case 4:
            call("action=add_score&name=Shared&count=1");
            ++sharedAdds[t];
            break;
          case 5:
            call("action=rating&name=" + me);
            break;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(crowns, 1);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(Call("get_score", {{"name", std::string("T").append(std::to_string(t))}}).body, std::to_string(expected[t]));
  }
  int shared = 0;
  for (int n : sharedAdds) shared += n;
  EXPECT_EQ(Call("get_score", {{"name", "Shared"}}).body, std::to_string(shared));
  // The winner's R name turns into Crown, so renaming leaves the count alone: 20 + 32 + 1 = 53.
  EXPECT_EQ(store->PlayerCount("G"), 20 + kThreads * 2 + 1);  // seeds, T and R per client, Shared
}

INSTANTIATE_TEST_SUITE_P(Stores, Concurrency, EachStore(), StoreName);

}  // namespace
