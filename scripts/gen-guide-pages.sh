#!/usr/bin/env bash
# Draws the first-run guide's pages into Resources/images/guidewidget/<language>/ (guide_<n>.png
# and guide_<n>@2x.png), with Qt and the Noto CJK fonts that install-deps.sh brings. The
# pictures are committed; run this only to redraw them:
#
#     bash scripts/gen-guide-pages.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++17 -O1 -fPIC "$here/scripts/gen-guide-pages.cpp" -o "$work/gen-guide-pages" \
  $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$work/gen-guide-pages" "$here/Resources/images/guidewidget"
