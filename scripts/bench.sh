#!/usr/bin/env bash
# Builds the benchmarks (Release, no sanitizers) and runs them; each prints its ratios last.
# A missed goal is printed, not failed; a benchmark that crashes or reports an error fails.
# Extra arguments go to every benchmark (for example --benchmark_filter=eventbus).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
source "$here/scripts/build-env.sh"

build="${VEMBRO_BENCH_BUILD_DIR:-$here/build-bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVEMBRO_TESTS=OFF -DVEMBRO_SANITIZE=OFF -DVEMBRO_BENCH=ON >/dev/null
cmake --build "$build" --target benchmarks -j "${VEMBRO_BENCH_JOBS:-$(nproc)}"

status=0
for exe in "$build"/bench/bin/bench_*; do
  [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  echo "== $name"
  case "$name" in
    bench_cefframes|bench_cefquery|bench_favoritepage)
      # The engine needs an X server (no GL context offscreen); run as the browser tests run.
      QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
        LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a "$exe" "$@" || status=1 ;;
    *)
      QT_QPA_PLATFORM=offscreen "$exe" "$@" || status=1 ;;
  esac
done
exit $status
