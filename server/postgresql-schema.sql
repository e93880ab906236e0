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

-- Version 2: the players of each band of 1,024 scores (band = score >> 10), kept by a trigger in
-- the writing transaction, so that a place adds up the bands above its score and walks the index
-- only within its own band, instead of over every better player.
CREATE TABLE IF NOT EXISTS score_bands(
  game text NOT NULL REFERENCES games(game),
  band integer NOT NULL,
  players bigint NOT NULL,
  PRIMARY KEY(game, band));

CREATE OR REPLACE FUNCTION players_keep_bands() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  came integer := NEW.score >> 10;
  gone integer;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    gone := OLD.score >> 10;
    IF gone = came THEN
      RETURN NULL;
    END IF;
  END IF;
  -- The lower band is locked first, so that moves between the same two bands never wait for each
  -- other in a circle.
  IF gone < came THEN
    UPDATE score_bands SET players = players - 1 WHERE game = OLD.game AND band = gone;
  END IF;
  INSERT INTO score_bands AS b(game, band, players) VALUES(NEW.game, came, 1)
    ON CONFLICT (game, band) DO UPDATE SET players = b.players + 1;
  IF gone > came THEN
    UPDATE score_bands SET players = players - 1 WHERE game = OLD.game AND band = gone;
  END IF;
  RETURN NULL;
END $$;

DO $$
BEGIN
  IF (SELECT max(version) FROM schema_version) < 2 THEN
    INSERT INTO score_bands(game, band, players) SELECT game, score >> 10, count(*) FROM players GROUP BY 1, 2;
    CREATE TRIGGER players_keep_bands AFTER INSERT OR UPDATE OF score ON players
      FOR EACH ROW EXECUTE FUNCTION players_keep_bands();
    UPDATE schema_version SET version = 2;
  END IF;
END $$;
