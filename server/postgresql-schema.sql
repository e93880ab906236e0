-- The leaderboard over PostgreSQL. Every instance applies this at start, one at a time, so each
-- statement must leave an existing database as it is. A later change to the tables adds its steps
-- at the end, guarded by the version row, and raises the version the server expects.

CREATE TABLE IF NOT EXISTS schema_version(
  version integer NOT NULL);
INSERT INTO schema_version(version) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM schema_version);

-- One row per game key; `players` is the number of players registered so far. Taking the next
-- number locks the row, so registrations to one game key follow each other and the numbers run
-- 1, 2, 3... without gaps (players are never removed): random picks draw numbers.
CREATE TABLE IF NOT EXISTS games(
  game text PRIMARY KEY,
  players bigint NOT NULL DEFAULT 0);

CREATE TABLE IF NOT EXISTS players(
  game text NOT NULL REFERENCES games(game),
  seq bigint NOT NULL,
  name text NOT NULL,
  score integer NOT NULL DEFAULT 0,
  PRIMARY KEY(game, seq),
  UNIQUE(game, name));

-- Places (players with a strictly higher score) and the best-first list, per game key.
CREATE INDEX IF NOT EXISTS players_by_score ON players(game, score DESC, seq);
