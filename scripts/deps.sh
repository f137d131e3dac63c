#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with. Idempotent: installs only what
# is missing, and runs apt-get update only when something is.
#   scripts/deps.sh           what `make run` and `make test` need
#   scripts/deps.sh sanitize  also the sanitizer runtimes (`make test-sanitize`)
#   scripts/deps.sh fuzz      also clang and libFuzzer (`make fuzz`)
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-system-dev
  nlohmann-json3-dev libsqlite3-dev libssl-dev libpqxx-dev postgresql
  redis-server libhiredis-dev nettle-dev
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qtmultimedia qml6-module-qtquick-shapes
  fonts-dejavu-core fonts-dejavu-extra xvfb xauth
  libgoogle-perftools-dev
)

for extra in "$@"; do
  case "$extra" in
    sanitize) packages+=(libasan8 libubsan1 liblsan0 libtsan2) ;;
    fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "deps: unknown package set '$extra' (sanitize, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
