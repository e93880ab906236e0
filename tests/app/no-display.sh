#!/usr/bin/env bash
# A window run without a display says so in one line and exits 2, touching nothing in the data
# folder. Arguments: the inchworm program, the source folder.
set -u
game=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --assets "$src/assets" --data-dir "$dir/data" --frames 5 2>&1 >/dev/null)
code=$?
[ $code -eq 2 ] || { echo "exit $code, expected 2; said: $err"; exit 1; }
lines=$(printf '%s\n' "$err" | wc -l)
[ "$lines" -eq 1 ] || { echo "said $lines lines, expected one:"; printf '%s\n' "$err"; exit 1; }
case "$err" in *"no display"*) ;; *) echo "unexpected message: $err"; exit 1 ;; esac
[ ! -e "$dir/data" ] || { echo "the data folder was touched"; exit 1; }
echo "no display: ok"
