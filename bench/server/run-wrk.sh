#!/usr/bin/env bash
# Requests per second and latency of inchworm-services for "get_score" and "rand_name" (count 5),
# with wrk on loopback (2 threads, 20 s each), over a fresh list seeded with 1,000 players:
#   sqlite    one instance over SQLite, pinned to cores 0-1
#   pg        one instance over PostgreSQL (a server of the script's own, pinned to cores 4-11)
#   pg2       two instances over that PostgreSQL sharing one port (--reuse-port), cores 0-1 and 2-3
#   peer      the PHP + SQLite peer of ../shared/bench/php-peer, pinned to cores 0-1
#   place     "rating" over PostgreSQL for a player in the middle of lists of 10^3, 10^5 and 10^6
#             players (its place adds the score bands above and counts within its own), with the
#             database's own time for it
# For each, wrk runs at 64 connections, for pg and pg2 also at 256, for sqlite at 256 and 1,000; then the number of
# connections answered when 64, 256 and 1,000 are open at once (count_answered.py). For our own
# instances each line also gives the server's CPU time per request, and over PostgreSQL the
# database's too.
# The claim of pg2 is that instances keep no state and scale, so the database they share gets the
# cores it needs not to be what the comparison measures: eight (4-11), against two per instance;
# wrk and the counting client run on the cores left (12 and up). The database's CPU time per
# request shows what each action costs it all the same (a random pick's place counts the most).
#   bench/server/run-wrk.sh [BUILD_DIR] [MODES...]   (default build/release, all modes; built when missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${1:-build/release}
shift || true
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(sqlite pg pg2 peer place)
duration=${DURATION:-20s}
peer_dir=${PHP_PEER:-$root/../shared/bench/php-peer}  # from a worktree: PHP_PEER=/path/to/shared/bench/php-peer
if [ ! -x "$build/app/inchworm-services" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j 8 --target inchworm-services
fi
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d)
pids=()
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_pg=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -d "$work/pg" ]; then "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_up() {
  for _ in $(seq 200); do curl -sf "$1" >/dev/null && return 0; sleep 0.05; done
  echo "no answer from $1" >&2; return 1
}

start_postgres() {
  [ -n "$pg_bin" ] || { echo "PostgreSQL's server programs are missing (scripts/install-deps.sh)" >&2; exit 1; }
  # PostgreSQL refuses to run as root.
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$work"; as_pg=(setpriv --reuid=nobody --regid=nogroup --clear-groups --); fi
  "${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -U bench --auth=trust --locale=C -E UTF8 >/dev/null
  "${as_pg[@]}" taskset -c 4-11 "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
    -o "-k $work -c listen_addresses='' -c max_connections=100" start >/dev/null
  "$pg_bin/createdb" -h "$work" -U bench services
}

# Runs one instance: CORES, PORT, DB, then extra flags.
start_instance() {
  local cores=$1 port=$2 db=$3
  shift 3
  taskset -c "$cores" "$build/app/inchworm-services" --host 127.0.0.1 --port "$port" --assets assets \
    --data-dir "$work/data" --db "$db" --seed-players 1000 --game-key inchworm "$@" 2>>"$work/services.log" &
  pids+=($!)
}

client_cpus="12-$(( $(nproc) - 1 ))"
# CPU time (user + system, in clock ticks) of our instances so far.
cpu_ticks() {
  local total=0 p
  for p in "${pids[@]}"; do total=$(( total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0) )); done
  echo "$total"
}
# The same of the PostgreSQL server's processes (0 when it is not running).
db_ticks() {
  local total=0 p main
  main=$(head -1 "$work/pg/postmaster.pid" 2>/dev/null || true)
  [ -n "$main" ] || { echo 0; return; }
  for p in "$main" $(pgrep -P "$main" || true); do
    total=$(( total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0) ))
  done
  echo "$total"
}
measure() {  # LABEL BASE GET_SCORE_PATH RAND_NAME_PATH CONNECTIONS...
  local label=$1 base=$2 get=$3 rand=$4
  shift 4
  for c in "$@"; do
    for what in get_score rand_name; do
      local path=$get
      [ "$what" = rand_name ] && path=$rand
      printf '%-8s %-10s c=%-5s ' "$label" "$what" "$c"
      # The server's CPU time per request says what a request costs even on a crowded machine,
      # where the rate says as much about the neighbours (not for the peer: its workers are not ours).
      local before=0 db_before=0
      [ "$label" = peer ] || { before=$(cpu_ticks); db_before=$(db_ticks); }
      taskset -c "$client_cpus" wrk -t2 -c"$c" -d"$duration" --latency "$base$path" >"$work/wrk.out"
      local ticks=0 db=0
      [ "$label" = peer ] || { ticks=$(( $(cpu_ticks) - before )); db=$(( $(db_ticks) - db_before )); }
      awk -v ticks="$ticks" -v db="$db" -v hz="$(getconf CLK_TCK)" '
        /Requests\/sec/ {rps=$2} /^ +99%/ {p99=$2} /^ +50%/ {p50=$2} /requests in/ {n=$1} /Non-2xx|Socket errors/ {err=err $0}
        END {cpu = ticks > 0 && n > 0 ? sprintf("cpu %.1f us/req", ticks * 1e6 / hz / n) : "";
             dbcpu = db > 0 && n > 0 ? sprintf("db %.1f us/req", db * 1e6 / hz / n) : "";
             printf "%10s req/s  p50 %-8s p99 %-8s %-18s %-17s %s\n", rps, p50, p99, cpu, dbcpu, err}' "$work/wrk.out"
    done
  done
  for c in 64 256 1000; do
    printf '%-8s answered  c=%-5s ' "$label" "$c"
    taskset -c "$client_cpus" python3 bench/server/count_answered.py 127.0.0.1 "${base##*:}" "$get" "$c" 10 || true
  done
}

ours_get="/multiplayer/multiLeaderboard.php?action=get_score&game=inchworm&name=BenchPlayer"
ours_rand="/multiplayer/multiLeaderboard.php?action=rand_name&game=inchworm&name=BenchPlayer&count=5"
for mode in "${modes[@]}"; do
  port=$(free_port)
  base="http://127.0.0.1:$port"
  case $mode in
    sqlite)
      rm -rf "$work/data"
      start_instance 0,1 "$port" "$work/sqlite.db"
      ;;
    pg|pg2)
      [ -d "$work/pg" ] || start_postgres
      url="postgresql:///services?host=$work&user=bench"
      start_instance 0,1 "$port" "$url" --reuse-port
      [ "$mode" = pg2 ] && start_instance 2,3 "$port" "$url" --reuse-port
      ;;
    place)
      [ -d "$work/pg" ] || start_postgres
      url="postgresql:///services?host=$work&user=bench"
      start_instance 0,1 "$port" "$url"
      wait_up "$base/multiplayer/multiLeaderboard.php?action=top10&game=inchworm"
      for n in 1000 100000 1000000; do
        "$pg_bin/psql" -q -h "$work" -U bench services -c "
          INSERT INTO games(game, players) VALUES('place$n', $n);
          INSERT INTO players(game, seq, name, score)
            SELECT 'place$n', i, 'p' || i, (i::bigint * 7919) % $n FROM generate_series(1, $n) AS i;" >/dev/null
        "$pg_bin/psql" -q -h "$work" -U bench services -c "VACUUM (ANALYZE) players, score_bands" >/dev/null
        name=$("$pg_bin/psql" -qtA -h "$work" -U bench services -c \
          "SELECT name FROM players WHERE game = 'place$n' AND score = $(( n / 2 ))")
        printf 'place    rating     n=%-8s ' "$n"
        taskset -c "$client_cpus" wrk -t2 -c16 -d"$duration" --latency \
          "$base/multiplayer/multiLeaderboard.php?action=rating&game=place$n&name=$name" |
          awk '/Requests\/sec/ {rps=$2} /^ +99%/ {p99=$2} /^ +50%/ {p50=$2}
               END {printf "%10s req/s  p50 %-8s p99 %-8s", rps, p50, p99}'
        s=$(( n / 2 ))  # the place as the rating statement counts it
        "$pg_bin/psql" -qtA -h "$work" -U bench services -c "EXPLAIN (ANALYZE, FORMAT JSON)
          SELECT 1 + coalesce((SELECT sum(b.players) FROM score_bands b WHERE b.game = 'place$n' AND b.band > ($s >> 10)), 0)
            + (SELECT count(*) FROM players q WHERE q.game = 'place$n' AND q.score > $s
               AND q.score < (((($s >> 10) + 1)::bigint) << 10))" |
          python3 -c 'import json,sys; print("  database %.3f ms" % json.load(sys.stdin)[0]["Execution Time"])'
      done
      for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
      pids=()
      continue
      ;;
    peer)
      command -v php >/dev/null || { echo "peer: php is missing (apt-get install php-cli php-sqlite3)" >&2; continue; }
      taskset -c 0,1 bash "$peer_dir/run.sh" "$port" 2>/dev/null &
      pids+=($!)
      wait_up "$base/multiplayer/multiLeaderboard.php?action=top10&game=Bench" || continue
      peer_get="/multiplayer/multiLeaderboard.php?game=Bench&action=get_score&name=player0500"
      peer_rand="/multiplayer/multiLeaderboard.php?game=Bench&action=rand_name&name=player0500&count=5"
      measure peer "$base" "$peer_get" "$peer_rand" 64
      kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
      continue
      ;;
  esac
  wait_up "$base/multiplayer/multiLeaderboard.php?action=top10&game=inchworm"
  curl -sf "$base/multiplayer/multiLeaderboard.php?action=set_score&game=inchworm&name=BenchPlayer&count=1234" >/dev/null
  case $mode in
    sqlite) measure "$mode" "$base" "$ours_get" "$ours_rand" 64 256 1000 ;;
    # At 64 connections a request mostly waits for its two hops, so the rate says how short they
    # are; at 256 one instance runs out of cores, so the rates compare what one and two can serve.
    pg | pg2) measure "$mode" "$base" "$ours_get" "$ours_rand" 64 256 ;;
  esac
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pids=()
done
