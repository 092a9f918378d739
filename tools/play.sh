#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when there is a display,
# otherwise as three minutes of play by the built-in player, headless, printing what happened.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target sidelane sidelane-author

data="${SIDELANE_DATA_DIR:-build/play-data}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${CI:-}" != "true" ]; then
  exec ./build/sidelane --data-dir "$data" "$@"
fi
./build/sidelane --headless --autoplay --seconds 180 --data-dir "$data" "$@"
echo "stored values after the session:"
./build/sidelane-author prefs --data-dir "$data"
