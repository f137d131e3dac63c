#!/usr/bin/env bash
# Starts the game with its local server (rooms, the backend on a SQLite file in the build folder,
# and the redirect, settings and advert documents). Without a display it says so and plays one
# headless pass-and-play match instead. TOLLARO_REDIRECT_FILE, TOLLARO_SETTINGS_FILE and
# TOLLARO_ADS_FILE choose other documents (server/docs/demo/ holds a suspended redirect and a newer version).
set -uo pipefail
BUILD=${1:-build}
PORT=${TOLLARO_PORT:-8765}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REDIRECT=${TOLLARO_REDIRECT_FILE:-$ROOT/server/docs/redirect.json}
SETTINGS=${TOLLARO_SETTINGS_FILE:-$ROOT/server/docs/settings.json}
ADS=${TOLLARO_ADS_FILE:-$ROOT/server/docs/ads.json}

server_pid=""
if [ -x "$BUILD/server/tollaro-server" ]; then
  "$BUILD/server/tollaro-server" --listen 127.0.0.1 --port "$PORT" --backend on --data-dir "$BUILD/server-data" \
    --redirect-file "$REDIRECT" --settings-file "$SETTINGS" --ads-file "$ADS" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null' EXIT
  sleep 0.3
  if kill -0 "$server_pid" 2>/dev/null; then
    echo "run: tollaro-server on 127.0.0.1:$PORT (pid $server_pid)"
  else
    echo "run: tollaro-server did not start (see above); the game runs without it"
  fi
fi

if [ -x "$BUILD/app/tollaro" ]; then
  "$BUILD/app/tollaro" --server "http://127.0.0.1:$PORT"
  rc=$?
  if [ "$rc" -ne 3 ]; then
    exit "$rc"
  fi
  echo "run: no display here; playing a headless match instead"
else
  echo "run: the game app was not built (Qt 6 missing?); playing a headless match instead"
fi
"$BUILD/tools/tollaro-sim" --mode pass-and-play --seats 4 --matches 1 --max-turns 200
