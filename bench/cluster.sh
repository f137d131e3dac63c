#!/usr/bin/env bash
# One node against two and three sharing a directory in Redis, on this machine: each node's
# threads pinned to cores of their own (Redis on one more, the load generator on the rest).
#   bench/cluster.sh [BUILD]   (PARTS="match relay", IN_FLIGHT=160, ROOMS=2500, PERIODS=1,0.1, DURATION=10)
# Matchmaking: 10,000 clients joining rooms of 4 with joinOrCreateRoom, 160 in flight, spread over
# the nodes (and following redirects); join latency from request to "joinedRoom", and Redis
# commands per join (INFO commandstats, the commands the scripts ran included).
# Relay: rooms of 4 at 1 and 10 calls per second per member on every node at once (a load
# generator per node); deliveries per second and the relay's p99 summed and per node.
set -uo pipefail
BUILD=${1:-build}
SERVER=$BUILD/server/tollaro-server
LOADGEN=$BUILD/tools/loadgen/tollaro-loadgen
RPORT=${RPORT:-6391}
ROOMS=${ROOMS:-2500}
DURATION=${DURATION:-10}
PERIODS=${PERIODS:-1,0.1}
IN_FLIGHT=${IN_FLIGHT:-160}
PARTS=${PARTS:-match relay}
DIR=$(mktemp -d /tmp/tollaro-cluster-bench-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$DIR"; }
trap cleanup EXIT

taskset -c 0 redis-server --port "$RPORT" --bind 127.0.0.1 --dir "$DIR" --save "" --appendonly no --logfile "$DIR/redis.log" &
pids+=($!)
sleep 0.5
CORES=("1,2" "3,4" "5,6")
COMMON=(--threads 2 --quiet 1 --max-connections-per-address 1000000 --rate 1000 --rate-burst 2000 --error-rate 1000)

start_nodes() { # count, directory?
  local n=$1 dir=$2
  nodes=()
  for i in $(seq 0 $((n - 1))); do
    local port=$((8851 + i))
    local args=("${COMMON[@]}" --port "$port")
    [ "$dir" = yes ] && args+=(--directory "redis://127.0.0.1:$RPORT" --node-id "n$i" --advertise "ws://127.0.0.1:$port")
    taskset -c "${CORES[$i]}" "$SERVER" "${args[@]}" &
    nodes+=($!)
  done
  sleep 0.5
}
stop_nodes() { for p in "${nodes[@]}"; do kill "$p"; done; wait "${nodes[@]}" 2>/dev/null; }
commands() { redis-cli -p "$RPORT" info commandstats | awk -F'[=,:]' '/^cmdstat_/ && $1 !~ /cmdstat_(info|config)$/ {s += $3} END {print s}'; }
scripts() { redis-cli -p "$RPORT" info commandstats | awk -F'[=,:]' '/^cmdstat_(evalsha|eval):/ {s += $3} END {print s + 0}'; }

[[ " $PARTS " == *" match "* ]] && echo "== matchmaking: 10,000 clients, rooms of 4, joinOrCreateRoom, $IN_FLIGHT in flight"
for setup in "1 no" "1 yes" "2 yes" "3 yes"; do
  [[ " $PARTS " == *" match "* ]] || break
  set -- $setup
  redis-cli -p "$RPORT" flushall >/dev/null; redis-cli -p "$RPORT" config resetstat >/dev/null
  start_nodes "$1" "$2"
  ports=$(seq -s, 8851 $((8850 + $1)))
  c0=$(commands); s0=$(scripts)
  taskset -c 7-14 "$LOADGEN" --scenario matchmake --join atomic --clients 10000 --in-flight "$IN_FLIGHT" --size 4 --threads 4 \
    --port 8851 --ports "$ports" --label "nodes=$1,directory=$2"
  c1=$(commands); s1=$(scripts)
  echo "   redis: $((c1 - c0)) commands, $((s1 - s0)) script calls for 10000 joins (the heartbeats of the run included)"
  stop_nodes
done

[[ " $PARTS " == *" relay "* ]] && echo "== relay: $ROOMS rooms of 4 per node, a call every $PERIODS s per member, ${DURATION}s each"
for n in 1 2 3; do
  [[ " $PARTS " == *" relay "* ]] || break
  redis-cli -p "$RPORT" flushall >/dev/null
  start_nodes "$n" yes
  lg=()
  for i in $(seq 0 $((n - 1))); do
    taskset -c "$((7 + 2 * i)),$((8 + 2 * i))" "$LOADGEN" --port $((8851 + i)) --rooms "$ROOMS" --size 4 --periods "$PERIODS" \
      --duration "$DURATION" --threads 2 --label "node$i-of-$n" > "$DIR/relay-$n-$i.txt" 2>&1 &
    lg+=($!)
  done
  wait "${lg[@]}"
  for i in $(seq 0 $((n - 1))); do echo "-- nodes=$n node=$i"; grep -E "^(members|[0-9])" "$DIR/relay-$n-$i.txt"; done
  stop_nodes
done
