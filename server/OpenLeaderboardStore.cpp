// Choosing the store by its address, apart from the stores' shared rules so those build without
// PostgreSQL (inchworm_server_protocol).
#include "server/LeaderboardStore.h"
#include "server/PostgresLeaderboardStore.h"
#include "server/SqliteLeaderboardStore.h"

namespace services {

bool IsPostgresAddress(std::string_view db) { return db.starts_with("postgresql://") || db.starts_with("postgres://"); }

std::unique_ptr<LeaderboardStore> OpenLeaderboardStore(const std::string& db, int connections, int readConnections) {
  if (IsPostgresAddress(db)) return std::make_unique<PostgresLeaderboardStore>(db, connections, readConnections);
  return std::make_unique<SqliteLeaderboardStore>(db);
}

}  // namespace services
