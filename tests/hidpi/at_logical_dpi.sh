#!/bin/sh
# Runs a command with the X server's resources saying Xft.dpi, as
# `xrdb -merge` sets them on a desktop (Qt's xcb platform reads the screen's
# logical DPI there), and the toolkit's own high-DPI scaling off: with it on,
# Qt turns any DPI into a device pixel ratio and reports 96.
# usage: at_logical_dpi.sh DPI COMMAND [ARGS...]
set -eu
dpi=$1
shift
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
export QT_ENABLE_HIGHDPI_SCALING=0 TARN_LOGICAL_DPI="$dpi"
exec "$@"
