#!/usr/bin/env bash
# The board under load, on this machine:
#  1. replays a second per processor for a three-minute game: the verifier (mimi-board --replay-game)
#     run N times on one recording of 10800 frames of play, in processor time (user + system), and the
#     same through the server (submissions of N distinct recordings, wall time, every verifier busy);
#  2. board reads a second and their latency (median, p99, max) with 200 concurrent readers (wrk, half
#     on the top list, half on single runs) while runs are submitted all the time; errors counted; the
#     server's processor time per read (what a loaded machine does not change);
#  3. the server's resident memory after that load, and its peak.
#   bash bench/board.sh [BUILD_DIR (default build)] [RUNS (default 20)] [SECONDS (default 20)]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
runs=${2:-20}
seconds=${3:-20}
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
for f in mimi-board mimi-trace Resource; do
  [ -e "$build/$f" ] || fail "$build/$f is missing"
done
command -v wrk >/dev/null || fail "wrk is not installed (deps.sh lists it)"
work=$(mimi_temp_dir board-bench)

# A three-minute game: the first character swinging and jumping at random. Nobody scripted survives
# three minutes, so the game is played with Invincibility: the replay costs the same per frame (the
# drops come as often), and the verifier is timed on its own, where the setting is not refused.
game_frames=10800
{
  printf '32 Z\n33\n35 Z\n36\n'
  awk -v end=$((36 + game_frames)) 'BEGIN { srand(7); for (f = 60; f < end; f += 6 + int(rand() * 20)) {
    n = split("X|Left X|Right X|Up|Left|Right|Right Up|Left Up", b, "|"); print f, b[1 + int(rand() * n)]; print f + 3 } }'
} >"$work/long.input"
printf '[Debug]\nInvincibility=1\n' >"$work/invincible.ini"
(cd "$build" && ./mimi-trace --seed 12345 --frames $((36 + game_frames)) --ini "$work/invincible.ini" \
  --input "$work/long.input" --record "$work/long.rec" --events "$work/long.events" >/dev/null)
grep -q "time $game_frames\$\|time $((game_frames - 1))\$\|time $((game_frames + 1))\$" "$work/long.events" ||
  echo "note: $(grep GamePlay: "$work/long.events")"

# ---- 1. Replays ------------------------------------------------------------------------------------
start=$(date +%s.%N)
/usr/bin/time -f '%U %S' -o "$work/cpu" bash -c "cd '$build' && for i in \$(seq $runs); do
  ./mimi-board --replay-game 0 --max-frames 1000000 <'$work/long.rec' >/dev/null; done"
end=$(date +%s.%N)
read -r user system <"$work/cpu"
per_core=$(awk -v n="$runs" -v u="$user" -v s="$system" 'BEGIN { printf "%.1f", n / (u + s) }')
echo "replays of a three-minute game: $runs in $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }') s of processor time: $per_core a second per processor (wall $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s, machine load $(cut -d' ' -f1 /proc/loadavg))"

# ---- The server -------------------------------------------------------------------------------------
${BOARD_NICE:+nice -n "$BOARD_NICE"} "$build/mimi-board" --port 0 --database "$work/board.sqlite" --resources "$build/Resource" \
  --submit-rate 100000 --submit-burst 1000 --seed-rate 100000 --seed-burst 1000 >"$work/out" 2>"$work/err" &
board=$!
MIMI_PIDS+=("$board")
for _ in $(seq 100); do
  grep -qs listening "$work/out" && break
  sleep 0.1
done
port=$(sed -n 's/.*:\([0-9]*\)\/$/\1/p' "$work/out")
[ -n "$port" ] || fail "mimi-board did not start: $(cat "$work/err")"
url="http://127.0.0.1:$port"

# Short games that end in a game over (nobody playing), each on a seed of the board's.
make_run() { # N
  local seed
  seed=$(curl -sf -X POST -d '' "$url/api/seed" | sed -n 's/.*"seed":\([0-9]*\).*/\1/p')
  printf '32 Z\n33\n35 Z\n36\n' >"$work/idle.input"
  (cd "$build" && ./mimi-trace --seed "$seed" --frames 6000 --input "$work/idle.input" --record "$work/run$1.rec" >/dev/null)
  awk 'BEGIN { printf "{\"name\": \"bench\", \"game\": 0, \"recording\": \"" }
       { gsub(/\\/, "\\\\"); gsub(/"/, "\\\""); printf "%s\\n", $0 } END { print "\"}" }' "$work/run$1.rec" >"$work/run$1.json"
}
for i in $(seq "$runs"); do make_run "$i"; done
start=$(date +%s.%N)
clients=()
for i in $(seq "$runs"); do
  curl -s -o "$work/answer$i" -w '%{http_code}\n' -X POST --data-binary @"$work/run$i.json" "$url/api/runs" >>"$work/codes" &
  clients+=($!)
done
wait "${clients[@]}"
end=$(date +%s.%N)
accepted=$(grep -c '^201$' "$work/codes" || true)
echo "through the server: $accepted of $runs short runs (about 1000 frames of play each) accepted in $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s wall, $(nproc) verifiers"
[ "$accepted" = "$runs" ] ||
  echo "refused: $(grep -ho '"error":"[a-z-]*"' "$work"/answer* | sort | uniq -c | tr -s ' ' | paste -sd,)"

# ---- 2. Reads under submissions ---------------------------------------------------------------------
# The requests are made once (wrk shares the processors with the server): every other one the top
# list, the others runs 1 to 5 in turn.
cat >"$work/reads.lua" <<'EOF'
local requests = {}
for n = 1, 10 do
  requests[n] = n % 2 == 0 and wrk.format("GET", "/api/top?limit=10") or wrk.format("GET", "/api/runs/" .. (n % 5 + 1))
end
local n = 0
request = function()
  n = n % 10 + 1
  return requests[n]
end
EOF
# Writers: fresh runs submitted one after another for the whole time.
(
  i=1000
  end_at=$(($(date +%s) + seconds))
  while [ "$(date +%s)" -lt "$end_at" ]; do
    i=$((i + 1))
    make_run "$i"
    curl -s -o /dev/null -w '%{http_code}\n' -X POST --data-binary @"$work/run$i.json" "$url/api/runs" >>"$work/writes"
  done
) &
writer=$!
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$board/stat"; } # the server's own, not its verifiers'
before=$(cpu_ticks)
${BOARD_NICE:+nice -n "$BOARD_NICE"} wrk -t2 -c200 -d"${seconds}s" --latency -s "$work/reads.lua" "$url" >"$work/wrk"
after=$(cpu_ticks)
wait "$writer" || true
total=$(awk '/requests in/ { print $1 }' "$work/wrk")
per_read=$(awk -v t=$((after - before)) -v n="$total" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", t / hz / n * 1e6 }')
requests=$(sed -n 's/^Requests\/sec: *//p' "$work/wrk")
p50=$(awk '$1 == "50%" { print $2 }' "$work/wrk")
p99=$(awk '$1 == "99%" { print $2 }' "$work/wrk")
max=$(awk '$1 == "Latency" { print $4; exit }' "$work/wrk")
errors=$(grep -E 'Socket errors|Non-2xx' "$work/wrk" || echo "no errors")
written=$(grep -c '^201$' "$work/writes" || true)
echo "reads with 200 readers for ${seconds} s while $written runs were accepted: $requests a second, latency median $p50, p99 $p99, max $max; $errors; server processor time $per_read us a read (machine load $(cut -d' ' -f1 /proc/loadavg))"

# ---- 3. Memory ---------------------------------------------------------------------------------------
echo "server memory after the load: $(awk '/VmRSS/ { print $2 / 1024 " MiB resident" } /VmHWM/ { print "(peak " $2 / 1024 " MiB)" }' "/proc/$board/status" | paste -sd' ')"
