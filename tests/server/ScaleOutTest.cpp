// Several service instances over one PostgreSQL database, and that database going away under load.
#include <libpq-fe.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <set>

#include "PostgresServer.h"
#include "ServicesFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The server processes of the services' connections to the database at `uri`.
std::vector<int> ServiceBackends(const std::string& uri) {
  PGconn* conn = PQconnectdb(uri.c_str());
  PGresult* r = PQexec(conn,
                       "SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                       " AND application_name = 'inchworm-services'");
  std::vector<int> pids;
  for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) pids.push_back(std::atoi(PQgetvalue(r, i, 0)));
  PQclear(r);
  PQfinish(conn);
  return pids;
}

class ScaleOut : public ServicesFixture {
 protected:
  StoreKind Kind() const override { return StoreKind::kPostgres; }

  static std::string Leaderboard(const std::string& query) {
    return "/multiplayer/multiLeaderboard.php?game=G&" + query;
  }
};

// 20 clients send 1,000 additions to 100 names, alternating between two instances: the names are
// registered on first use, so the race for each ends with one player owning it, and no addition
// is lost, neither to these nor to one player that every request also adds to.
TEST_F(ScaleOut, TwoInstancesShareOneListWithoutLosingWrites) {
  Start();
  auto secondStore = OpenStore();
  std::FILE* secondLog = std::fopen((dir / "second.log").c_str(), "w");
  {
    RunningServer second(*secondStore, config, secondLog);
    constexpr int kClients = 20, kPerClient = 50, kNames = 100;
    std::atomic<int> failures{0};
    std::atomic<int> crowns{0};
    std::vector<std::string> sameNames(kClients);
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
      clients.emplace_back([&, t] {
        httplib::Client a("127.0.0.1", port), b("127.0.0.1", second.port());
        a.set_keep_alive(true);
        b.set_keep_alive(true);
        auto call = [&](int i, const std::string& query) -> std::string {
          auto res = (i % 2 ? b : a).Get(Leaderboard(query).c_str());
          if (!res || res->status != 200) {
            ++failures;
            return {};
          }
          return res->body;
        };
        sameNames[t] = call(t, "action=user&name=Same");
        if (call(t + 1, "action=change_name&old_name=Ghost" + std::to_string(t) + "&new_name=Crown") == "Crown") ++crowns;
        for (int i = 0; i < kPerClient; ++i) {
          const std::string name = std::string("N").append(std::to_string((t * kPerClient + i) % kNames));
          if (call(i, "action=add_score&name=" + name + "&count=1") != "0") ++failures;
          if (call(i + 1, "action=add_score&name=Hot&count=1") != "0") ++failures;
        }
      });
    }
    for (auto& c : clients) c.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(crowns, 1) << "one rename wins the name";
    EXPECT_EQ(std::set<std::string>(sameNames.begin(), sameNames.end()).size(), std::size_t{kClients})
        << "every registration of one name got a name of its own";
    for (int n = 0; n < kNames; ++n) {
      EXPECT_EQ(Call("get_score", {{"name", std::string("N").append(std::to_string(n))}}).body, std::to_string(kClients * kPerClient / kNames));
    }
    EXPECT_EQ(Call("get_score", {{"name", "Hot"}}).body, std::to_string(kClients * kPerClient));
    // The hundred names, Hot, Crown and the variants of Same: nobody twice.
    EXPECT_EQ(secondStore->PlayerCount("G"), kNames + 2 + kClients);
    EXPECT_EQ(Call("rating", {{"name", "Hot"}}).body, "1;1000");
  }
  std::fclose(secondLog);
}

// Two instances seeding one game key at the same moment: it is seeded once.
TEST_F(ScaleOut, SeedingRacesFillAGameKeyOnce) {
  auto second = OpenStore();
  const std::vector<std::string> names{"Zorbo", "Mirel", "Kestrel"};
  int added[2] = {0, 0};
  std::thread racer([&] { added[1] = second->Seed("seeded", names, 300); });
  added[0] = store->Seed("seeded", names, 300);
  racer.join();
  EXPECT_EQ(added[0] + added[1], 300);
  EXPECT_EQ(store->PlayerCount("seeded"), 300);
}

// Clients keep adding while the database stops and starts again: requests during the outage get
// 503 with its reason, the server recovers by itself, and every acknowledged addition is stored
// (an addition whose answer was lost with the connection may be stored too).
TEST_F(ScaleOut, TheDatabaseRestartsUnderLoad) {
  Start();
  constexpr int kClients = 4;
  struct Tally {
    std::atomic<int> acknowledged{0}, unavailable{0}, other{0};
  };
  std::vector<Tally> tallies(kClients);
  std::atomic<bool> stop{false};
  std::string unavailableBody;
  std::mutex bodyMutex;
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t) {
    clients.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      const std::string path = Leaderboard("action=add_score&name=P" + std::to_string(t) + "&count=1");
      while (!stop) {
        auto res = client.Get(path.c_str());
        if (res && res->status == 200) {
          ++tallies[t].acknowledged;
        } else if (res && res->status == 503) {
          ++tallies[t].unavailable;
          std::lock_guard lock(bodyMutex);
          unavailableBody = res->body;
        } else {
          ++tallies[t].other;
        }
      }
    });
  }
  auto waitFor = [](auto condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (!condition()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  };
  auto all = [&](auto counter, int atLeast) {
    return [&, counter, atLeast] {
      for (auto& tally : tallies) {
        if ((tally.*counter).load() < atLeast) return false;
      }
      return true;
    };
  };
  EXPECT_TRUE(waitFor(all(&Tally::acknowledged, 20)));
  PostgresServer::Shared().Stop();
  EXPECT_TRUE(waitFor(all(&Tally::unavailable, 5))) << "every client is told the database is away";
  stop = true;
  for (auto& c : clients) c.join();
  PostgresServer::Shared().Start();

  EXPECT_EQ(unavailableBody, "the database is unavailable, try again later\n");
  for (int t = 0; t < kClients; ++t) {
    EXPECT_EQ(tallies[t].other, 0);
    const Answer score = Call("get_score", {{"name", std::string("P").append(std::to_string(t))}});
    ASSERT_EQ(score.status, 200) << "the first request after the restart is answered";
    const int stored = std::stoi(score.body);
    EXPECT_GE(stored, tallies[t].acknowledged) << "an acknowledged addition was lost";
    EXPECT_LE(stored, tallies[t].acknowledged + tallies[t].unavailable);
    EXPECT_EQ(Call("add_score", {{"name", std::string("P").append(std::to_string(t))}, {"count", "1"}}), (Answer{200, "0"}));
  }
}

// A database that stops answering altogether (its processes frozen, so its own timeout cannot
// fire) costs the reads sent to it a 503 after a bounded wait, not a hold for ever; once it answers
// again, and after it restarts, reads find a fresh connection without a failure.
TEST_F(ScaleOut, ReadsFailInTimeWhenTheDatabaseFreezesAndRecoverAfter) {
  config.threads = 1;  // every request on the loop whose read connection is frozen below
  Start();
  ASSERT_EQ(Call("set_score", {{"name", "Ann"}, {"count", "5"}}).body, "0");
  ASSERT_EQ(Call("get_score", {{"name", "Ann"}}).body, "5");
  const std::vector<int> backends = ServiceBackends(address);
  ASSERT_FALSE(backends.empty());
  httplib::Client patient("127.0.0.1", port);
  patient.set_read_timeout(std::chrono::seconds(30));
  const std::string path = Leaderboard("action=get_score&name=Ann");
  for (const int pid : backends) ::kill(pid, SIGSTOP);
  const auto start = Clock::now();
  const auto frozen = patient.Get(path.c_str());
  const auto waited = Clock::now() - start;
  for (const int pid : backends) ::kill(pid, SIGCONT);
  ASSERT_TRUE(frozen);
  EXPECT_EQ(frozen->status, 503) << frozen->body;
  EXPECT_LT(waited, std::chrono::seconds(15));
  EXPECT_EQ(Call("get_score", {{"name", "Ann"}}), (Answer{200, "5"}));

  PostgresServer::Shared().Stop();
  PostgresServer::Shared().Start();
  EXPECT_EQ(Call("get_score", {{"name", "Ann"}}), (Answer{200, "5"})) << "a connection closed while idle is replaced";
}

}  // namespace
