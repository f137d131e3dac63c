#!/usr/bin/env bash
# A cluster on this machine for trying it by hand: a Redis for the shared room directory, a
# PostgreSQL for the backend, and three tollaro-server nodes, each with its own data folder under
# BUILD/cluster/, all on loopback only. Runs until Ctrl-C (or SIGTERM), then stops everything.
#   scripts/cluster.sh [BUILD]    (make cluster)
# Ports: Redis 127.0.0.1:${TOLLARO_CLUSTER_REDIS_PORT:-6390}; nodes a, b, c on
# ${TOLLARO_CLUSTER_PORT:-8801} and the two after it. PostgreSQL listens on a unix socket in its folder.
set -uo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SERVER="$BUILD/server/tollaro-server"
REDIS_PORT=${TOLLARO_CLUSTER_REDIS_PORT:-6390}
BASE=${TOLLARO_CLUSTER_PORT:-8801}
DIR=$(realpath -m "$BUILD/cluster")

[ -x "$SERVER" ] || { echo "cluster: no $SERVER (make build first)"; exit 2; }
command -v redis-server >/dev/null || { echo "cluster: redis-server is missing (scripts/deps.sh installs it)"; exit 2; }
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$PGBIN/postgres" ] || { echo "cluster: PostgreSQL is missing (scripts/deps.sh installs it)"; exit 2; }

mkdir -p "$DIR/redis" "$DIR/pg" "$DIR/node-a" "$DIR/node-b" "$DIR/node-c"
pids=()
stop() {
  trap - EXIT INT TERM
  echo "cluster: stopping"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  exit 0
}
trap stop EXIT INT TERM

# PostgreSQL refuses to run as root: then it runs as the postgres account, which owns its folder.
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R postgres: "$DIR/pg"
  as_pg=(runuser -u postgres --)
fi
if [ ! -f "$DIR/pg/data/PG_VERSION" ]; then
  "${as_pg[@]}" "$PGBIN/initdb" -D "$DIR/pg/data" -U tollaro --auth=trust -E UTF8 --no-instructions >"$DIR/pg/initdb.log" 2>&1 \
    || { echo "cluster: initdb failed, see $DIR/pg/initdb.log"; exit 1; }
fi
"${as_pg[@]}" "$PGBIN/postgres" -D "$DIR/pg/data" -k "$DIR/pg" -c listen_addresses= >"$DIR/pg/log" 2>&1 &
pids+=($!)
redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --dir "$DIR/redis" --save "" --appendonly no --logfile "$DIR/redis/log" &
pids+=($!)
DB="postgresql:///postgres?host=$DIR/pg&user=tollaro"
for i in $(seq 1 100); do
  "${as_pg[@]}" "$PGBIN/pg_isready" -q -h "$DIR/pg" 2>/dev/null && redis-cli -p "$REDIS_PORT" ping >/dev/null 2>&1 && break
  sleep 0.1
done

port=$BASE
for node in a b c; do
  "$SERVER" --listen 127.0.0.1 --port "$port" --backend on --db "$DB" --data-dir "$DIR/node-$node" \
    --directory "redis://127.0.0.1:$REDIS_PORT" --node-id "$node" --advertise "ws://127.0.0.1:$port" \
    --redirect-file "$ROOT/server/docs/redirect.json" --settings-file "$ROOT/server/docs/settings.json" \
    --ads-file "$ROOT/server/docs/ads.json" >"$DIR/node-$node/log" 2>&1 &
  pids+=($!)
  port=$((port + 1))
done
sleep 0.5
for pid in "${pids[@]}"; do
  kill -0 "$pid" 2>/dev/null || { echo "cluster: a process did not start; logs in $DIR/*/log"; exit 1; }
done
echo "cluster: Redis on 127.0.0.1:$REDIS_PORT, PostgreSQL in $DIR/pg, nodes a, b, c on 127.0.0.1:$BASE..$((BASE + 2))"
echo "cluster: the game:      $BUILD/app/tollaro --server http://127.0.0.1:$BASE   (another window on $((BASE + 1)))"
echo "cluster: the simulator: $BUILD/tools/tollaro-sim --mode online --devices 2 --net ws://127.0.0.1:$BASE,ws://127.0.0.1:$((BASE + 1))"
echo "cluster: Ctrl-C stops it; logs in $DIR/*/log"
wait -n "${pids[@]}"
echo "cluster: a process stopped; logs in $DIR/*/log"
