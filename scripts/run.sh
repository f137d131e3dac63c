#!/usr/bin/env bash
# Starts the game. Until the windowed app exists this plays one headless pass-and-play match.
set -euo pipefail
BUILD=${1:-build}
exec "$BUILD/tools/tollaro-sim" --mode pass-and-play --seats 4 --matches 1 --max-turns 200
