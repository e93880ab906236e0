#!/usr/bin/env bash
# Requests per second and latency of inchworm-services for "get_score" and "rand_name" (count 5),
# with wrk on loopback (20 s each), over a fresh list seeded with 1,000 players:
#   sqlite    one instance over SQLite on two cores
#   pg        one instance over PostgreSQL (a server of the script's own)
#   pg2       two instances over that PostgreSQL sharing one port (--reuse-port)
#   scale     pg and pg2 alternated ROUNDS times (default 5), one instance at each of
#             SCALE_CONNECTIONS (default "64 256"), two at the same total and at twice it (the same
#             per instance); the median of each, and the ratios of the medians: at the same total
#             the load offered is the same, so the ratio says what a second instance adds to it; at
#             the same per instance each instance works as the one alone did, so it says whether
#             the two get in each other's way
#   peer      the PHP + SQLite peer of ../shared/bench/php-peer, on the SQLite instance's cores
#   place     "rating" over PostgreSQL for a player in the middle of lists of 10^3, 10^5 and 10^6
#             players (its place adds the score bands above and counts within its own), with the
#             database's own time for it
# Cores (disjoint; each set can be given in the environment): SQLite instance and the peer 9-10
# (SQLITE_CPUS), their client 11-14 (CLIENT_CPUS); over PostgreSQL one core per instance, 9 and 10
# (INSTANCE_CPUS), the database 11-13 (DB_CPUS) and the client 14 (PG_CLIENT_CPUS) for rand_name,
# which costs the database several times what it costs the rest, and for get_score, which costs
# wrk about as much as an instance and the database little, the database 11-12 (GET_DB_CPUS) and
# the client 13-14 (GET_CLIENT_CPUS); the database's processes are moved before each run. wrk runs
# one thread per core of its set. The machine is shared: other work is not kept off these cores,
# which the "queued" figure shows.
# For each, wrk runs at 64 connections, for pg and pg2 also at 256, for sqlite at 256 and 1,000; then the number of
# connections answered when 64, 256 and 1,000 are open at once (count_answered.py). For our own
# instances each line also gives the server's CPU time per request, and over PostgreSQL the
# database's too, and how long the instances' threads waited for a core per request (other work on
# their cores: a shared machine's neighbours); every line gives how busy wrk's cores were (near
# 100% would mean wrk, not the server, set the rate). The load average is printed at the start and
# the end: rates are only comparable within one run.
# The claim of pg2 is that instances keep no state and scale, so the database they share gets
# cores of its own, so that it is not what the comparison measures while it has cores to spare. The
# database's CPU time per request shows what each action costs it all the same: with its cores all
# busy (db us/req x req/s near the number of its cores, in seconds a second) the database, not the
# instances, is what a rate says.
#   bench/server/run-wrk.sh [BUILD_DIR] [MODES...]   (default build/release, all modes; built when missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${1:-build/release}
shift || true
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(sqlite pg pg2 scale peer place)
duration=${DURATION:-20s}
rounds=${ROUNDS:-5}
read -r -a scale_connections <<<"${SCALE_CONNECTIONS:-64 256}"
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
  "${as_pg[@]}" taskset -c "$db_cpus" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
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

sqlite_cpus=${SQLITE_CPUS:-9,10}
read -r -a instance_cpus <<<"${INSTANCE_CPUS:-9 10}"
db_cpus=${DB_CPUS:-11-13}
sqlite_client_cpus=${CLIENT_CPUS:-11-14}
pg_client_cpus=${PG_CLIENT_CPUS:-14}
get_db_cpus=${GET_DB_CPUS:-11-12}
get_client_cpus=${GET_CLIENT_CPUS:-13-14}
# The number of cores in a taskset list such as "11-13" or "9,10".
count_cpus() { python3 -c 'import sys; print(sum(int(b) - int(a) + 1 for a, _, b in (p.partition("-") if "-" in p else (p, "", p) for p in sys.argv[1].split(","))))' "$1"; }
# The client's cores and wrk's threads, one per core: for SQLite and the peer, or over PostgreSQL.
use_client() {
  client_cpus=$1
  wrk_threads=$(count_cpus "$1")
}
use_client "$sqlite_client_cpus"
# The database's and the client's cores for ACTION over PostgreSQL (see the header).
pin_for() {
  local db=$db_cpus client=$pg_client_cpus main p
  if [ "$1" = get_score ]; then db=$get_db_cpus client=$get_client_cpus; fi
  main=$(head -1 "$work/pg/postmaster.pid")
  for p in "$main" $(pgrep -P "$main" || true); do taskset -a -p -c "$db" "$p" >/dev/null 2>&1 || true; done
  use_client "$client"
}
# CPU time (user + system, in clock ticks) of our instances so far.
cpu_ticks() {
  local total=0 p
  for p in "${pids[@]}"; do total=$(( total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0) )); done
  echo "$total"
}
# Time our instances' threads were ready to run but waited for a core, in microseconds (the
# scheduler's run-queue delay): what neighbours on the instances' cores cost them.
wait_us() {
  local p
  for p in "${pids[@]}"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null || true; done | awk '{ns += $2} END {print int(ns / 1000)}'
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
# CPU time of the shell's finished children, in milliseconds, into $child_ms (bash's `times`,
# second line; run in this shell, as a subshell would count its own children).
child_ms() {
  times >"$work/times"
  child_ms=$(awk 'NR == 2 {for (i = 1; i <= 2; ++i) {split($i, t, /[ms]/); ms += (t[1] * 60 + t[2]) * 1000} print int(ms)}' "$work/times")
}
# One wrk run and its line: LABEL WHAT CONNECTIONS URL. Also appends "LABEL WHAT C req/s p99-ms
# cpu-us db-us queued-us wrk-busy%" to $records.
load() {
  local label=$1 what=$2 c=$3 url=$4
  case $label in pg | pg2) pin_for "$what" ;; esac
  printf '%-8s %-10s c=%-5s ' "$label" "$what" "$c"
  # The server's CPU time per request says what a request costs even on a crowded machine,
  # where the rate says as much about the neighbours (not for the peer: its workers are not ours).
  local before=0 db_before=0 wait_before=0 wrk_before
  [ "$label" = peer ] || { before=$(cpu_ticks); db_before=$(db_ticks); wait_before=$(wait_us); }
  child_ms
  wrk_before=$child_ms
  taskset -c "$client_cpus" wrk -t"$wrk_threads" -c"$c" -d"$duration" --latency "$url" >"$work/wrk.out"
  local ticks=0 db=0 waited=0 wrk_ms
  child_ms
  wrk_ms=$(( child_ms - wrk_before ))
  [ "$label" = peer ] || { ticks=$(( $(cpu_ticks) - before )); db=$(( $(db_ticks) - db_before )); waited=$(( $(wait_us) - wait_before )); }
  awk -v ticks="$ticks" -v db="$db" -v waited="$waited" -v hz="$(getconf CLK_TCK)" -v wrk_ms="$wrk_ms" -v threads="$wrk_threads" \
      -v label="$label" -v what="$what" -v c="$c" -v records="$records" '
    function ms(t) { return t ~ /us$/ ? t / 1000 : t ~ /ms$/ ? t + 0 : t * 1000 }
    /Requests\/sec/ {rps=$2} /^ +99%/ {p99=$2} /^ +50%/ {p50=$2} /requests in/ {n=$1; secs=$4 + 0}
    /Non-2xx|Socket errors/ {err=err $0}
    END {cpu = ticks > 0 && n > 0 ? sprintf("cpu %.1f us/req", ticks * 1e6 / hz / n) : "";
         dbcpu = db > 0 && n > 0 ? sprintf("db %.1f us/req", db * 1e6 / hz / n) : "";
         queued = waited > 0 && n > 0 ? sprintf("queued %.1f us/req", waited / n) : "";
         busy = secs > 0 ? 100 * wrk_ms / 1000 / secs / threads : 0;
         printf "%10s req/s  p50 %-8s p99 %-8s %-18s %-17s %-20s wrk %3.0f%% %s\n", rps, p50, p99, cpu, dbcpu, queued, busy, err;
         printf("%s %s %s %s %.3f %.1f %.1f %.1f %.0f\n", label, what, c, rps, ms(p99),
           (n > 0 ? ticks * 1e6 / hz / n : 0), (n > 0 ? db * 1e6 / hz / n : 0), (n > 0 ? waited / n : 0), busy) >> records}' "$work/wrk.out"
}
measure() {  # LABEL BASE GET_SCORE_PATH RAND_NAME_PATH CONNECTIONS...
  local label=$1 base=$2 get=$3 rand=$4
  shift 4
  for c in "$@"; do
    load "$label" get_score "$c" "$base$get"
    load "$label" rand_name "$c" "$base$rand"
  done
  for c in 64 256 1000; do
    printf '%-8s answered  c=%-5s ' "$label" "$c"
    taskset -c "$client_cpus" python3 bench/server/count_answered.py 127.0.0.1 "${base##*:}" "$get" "$c" 10 || true
  done
}

records=$work/records
# The medians of the runs in $records per instance count, action and connections, and the ratio of
# two instances' median rate to one's.
scale_summary() {
  python3 - "$records" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    label, what, c, *values = line.split()
    runs[(what, int(c), label)].append([float(v) for v in values])
print("medians of %d rounds: req/s, p99 ms, instances' cpu us/req, database's us/req, instances' wait for a core us/req, wrk busy %%" %
      max(len(v) for v in runs.values()))
def medians(rs):
    return [statistics.median(col) for col in zip(*rs)]
def ratio(one, two):
    rounds = sorted(b[0] / a[0] for a, b in zip(one, two))
    return "%.2fx (rounds %.2f-%.2f)" % (medians(two)[0] / medians(one)[0], rounds[0], rounds[-1])
for what, c in sorted({(w, c) for w, c, label in runs if label == "pg"}):
    one, same, per = runs[(what, c, "pg")], runs.get((what, c, "pg2")), runs.get((what, 2 * c, "pg2"))
    print("%-10s one at c=%-4d %8.0f %6.2f %5.1f %6.1f %6.1f %3.0f%%" % (what, c, *medians(one)))
    for label, cc, two in (("same total", c, same), ("same per instance", 2 * c, per)):
        if two:
            print("%-10s two at c=%-4d %8.0f %6.2f %5.1f %6.1f %6.1f %3.0f%%   two/one %s, %s" %
                  (what, cc, *medians(two), ratio(one, two), label))
PY
}

ours_get="/multiplayer/multiLeaderboard.php?action=get_score&game=inchworm&name=BenchPlayer"
ours_rand="/multiplayer/multiLeaderboard.php?action=rand_name&game=inchworm&name=BenchPlayer&count=5"
ours_set="/multiplayer/multiLeaderboard.php?action=set_score&game=inchworm&name=BenchPlayer&count=1234"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
trap 'echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg)"; cleanup' EXIT
for mode in "${modes[@]}"; do
  port=$(free_port)
  base="http://127.0.0.1:$port"
  case $mode in
    sqlite)
      rm -rf "$work/data"
      use_client "$sqlite_client_cpus"
      start_instance "$sqlite_cpus" "$port" "$work/sqlite.db"
      ;;
    pg|pg2)
      [ -d "$work/pg" ] || start_postgres
      url="postgresql:///services?host=$work&user=bench"
      use_client "$pg_client_cpus"
      start_instance "${instance_cpus[0]}" "$port" "$url" --reuse-port
      [ "$mode" = pg2 ] && start_instance "${instance_cpus[1]}" "$port" "$url" --reuse-port
      ;;
    scale)
      [ -d "$work/pg" ] || start_postgres
      url="postgresql:///services?host=$work&user=bench"
      records=$work/scale.records
      : >"$records"
      use_client "$pg_client_cpus"
      for round in $(seq "$rounds"); do
        for m in pg pg2; do
          start_instance "${instance_cpus[0]}" "$port" "$url" --reuse-port
          [ "$m" = pg2 ] && start_instance "${instance_cpus[1]}" "$port" "$url" --reuse-port
          wait_up "$base/multiplayer/multiLeaderboard.php?action=top10&game=inchworm"
          curl -sf "$base$ours_set" >/dev/null
          for c in "${scale_connections[@]}"; do
            for cc in "$c" $([ "$m" = pg2 ] && echo $(( 2 * c ))); do
              load "$m" get_score "$cc" "$base$ours_get"
              load "$m" rand_name "$cc" "$base$ours_rand"
            done
          done
          for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
          pids=()
        done
      done
      scale_summary
      records=$work/records
      continue
      ;;
    place)
      [ -d "$work/pg" ] || start_postgres
      url="postgresql:///services?host=$work&user=bench"
      use_client "$pg_client_cpus"
      start_instance "${instance_cpus[0]}" "$port" "$url"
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
        taskset -c "$client_cpus" wrk -t"$wrk_threads" -c16 -d"$duration" --latency \
          "$base/multiplayer/multiLeaderboard.php?action=rating&game=place$n&name=$name" |
          awk '/Requests\/sec/ {rps=$2} /^ +99%/ {p99=$2} /^ +50%/ {p50=$2}
               END {printf "%10s req/s  p50 %-8s p99 %-8s", rps, p50, p99}'
        s=$(( n / 2 ))  # the place as the rating statement counts it
        # As the statement counts it: within the band from its nearer end.
        if (( (s & 1023) < 512 )); then
          in_band="- (SELECT count(*) FROM players q WHERE q.game = 'place$n' AND q.score >= (($s >> 10) << 10) AND q.score <= $s)"
          first_band=$(( s >> 10 ))
        else
          in_band="+ (SELECT count(*) FROM players q WHERE q.game = 'place$n' AND q.score > $s AND q.score < (((($s >> 10) + 1)::bigint) << 10))"
          first_band=$(( (s >> 10) + 1 ))
        fi
        "$pg_bin/psql" -qtA -h "$work" -U bench services -c "EXPLAIN (ANALYZE, FORMAT JSON)
          SELECT 1 + coalesce((SELECT sum(b.players) FROM score_bands b WHERE b.game = 'place$n' AND b.band >= $first_band), 0)
            $in_band" |
          python3 -c 'import json,sys; print("  database %.3f ms" % json.load(sys.stdin)[0]["Execution Time"])'
      done
      for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
      pids=()
      continue
      ;;
    peer)
      command -v php >/dev/null || { echo "peer: php is missing (apt-get install php-cli php-sqlite3)" >&2; continue; }
      use_client "$sqlite_client_cpus"
      taskset -c "$sqlite_cpus" bash "$peer_dir/run.sh" "$port" 2>/dev/null &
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
  curl -sf "$base$ours_set" >/dev/null
  case $mode in
    sqlite) measure "$mode" "$base" "$ours_get" "$ours_rand" 64 256 1000 ;;
    # At 64 connections a request mostly waits for its two hops, so the rate says how short they
    # are; at 256 one instance runs out of cores, so the rates compare what one and two can serve.
    pg | pg2) measure "$mode" "$base" "$ours_get" "$ours_rand" 64 256 ;;
  esac
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pids=()
done
