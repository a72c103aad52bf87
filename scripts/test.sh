#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
source "$here/scripts/build-env.sh"

build="${VEMBRO_TEST_BUILD_DIR:-$here/build-test}"
jobs="$(nproc)"
# Clang reads Qt's headers, which every test unit includes, in a fraction of GCC's time.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVEMBRO_TESTS=ON -DVEMBRO_SANITIZE=ON -DVEMBRO_BENCH=OFF >/dev/null

start=$(date +%s)
cmake --build "$build" -j "$jobs"
echo "build: $(( $(date +%s) - start )) s on $jobs cores"
command -v ccache >/dev/null && ccache --show-stats 2>/dev/null | grep -iE 'hit|miss' | head -4 || true

cd "$build"
# A new test starts only while the load is under three times the cores (what every wait of the
# tests is written for) or, on a machine busier than that already, the cores on top of what
# runs now (the minute's load lags work that just began): ctest starts nothing while the load
# stays above its threshold.
read -r load_now _ _ running _ < /proc/loadavg
busy=${load_now%.*}
[ "$(( ${running%/*} - 1 ))" -gt "$busy" ] && busy=$(( ${running%/*} - 1 ))
test_load=$(( 3 * jobs ))
[ "$(( busy + 1 + jobs ))" -gt "$test_load" ] && test_load=$(( busy + 1 + jobs ))
status=0
ctest -j "$jobs" --test-load "$test_load" --output-on-failure --timeout 600 "$@" || status=$?
if [ "$status" -ne 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
  # The failing lines again, last, where a shortened log still shows them.
  echo "---- what failed ----"
  grep -E -A4 'FAIL!|Sanitizer|runtime error:|Received signal|Test timeout|Caught unhandled' \
    Testing/Temporary/LastTest.log | grep -v '^QDEBUG' | head -80 || true
fi
exit "$status"
