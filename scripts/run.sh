#!/usr/bin/env bash
# Installs what is missing, builds the program and starts VembroIM.
# Extra arguments go to the program (for example /SysEnvironment:SIT).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
source "$here/scripts/build-env.sh"

build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEMBRO_TESTS=OFF -DVEMBRO_SANITIZE=OFF >/dev/null
cmake --build "$build" --target VembroIM VembroIMWeb

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display; starting under Xvfb"
  exec xvfb-run -a "$build/bin/VembroIM" "$@"
fi
exec "$build/bin/VembroIM" "$@"
