#!/usr/bin/env bash
# Starts the game with its local server (rooms, and the backend on a SQLite file in the build
# folder). Without a display it says so and plays one headless pass-and-play match instead.
set -uo pipefail
BUILD=${1:-build}
PORT=${TOLLARO_PORT:-8765}

server_pid=""
if [ -x "$BUILD/server/tollaro-server" ]; then
  "$BUILD/server/tollaro-server" --listen 127.0.0.1 --port "$PORT" --backend on --data-dir "$BUILD/server-data" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null' EXIT
  echo "run: tollaro-server on 127.0.0.1:$PORT (pid $server_pid)"
fi

if [ -x "$BUILD/app/tollaro" ]; then
  "$BUILD/app/tollaro"
  rc=$?
  if [ "$rc" -ne 3 ]; then
    exit "$rc"
  fi
  echo "run: no display here; playing a headless match instead"
else
  echo "run: the game app was not built (Qt 6 missing?); playing a headless match instead"
fi
"$BUILD/tools/tollaro-sim" --mode pass-and-play --seats 4 --matches 1 --max-turns 200
