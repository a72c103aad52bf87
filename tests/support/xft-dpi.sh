#!/bin/sh
# xft-dpi.sh <dpi> <program> [args]: runs the program on the current X server with Xft.dpi
# set, as a desktop of that DPI publishes it.
dpi=$1
shift
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
" || exit 1
exec "$@"
