#!/usr/bin/env bash
# A data folder that cannot be written: the game still starts, says that progress cannot be
# kept, plays, leaves the folder as it was and ends a headless run with an error. As root the
# folder is a read-only bind mount in a mount namespace of its own; otherwise it loses its
# write permission. Arguments: the inchworm program, the source folder.
set -u
game=$1
src=$2
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir"; rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# A first run leaves a store, an identifier and settings behind.
"$game" --headless --assets "$src/assets" --data-dir "$dir/d" --frames 5 >/dev/null 2>&1 || { echo "first run failed"; exit 1; }
before=$(cd "$dir/d" && find . -type f -exec sha256sum {} + | sort)
run=("$game" --headless --assets "$src/assets" --data-dir "$dir/d" --level 0 --frames 120)
if [ "$(id -u)" -eq 0 ]; then
  err=$(unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "$dir/d" "${run[@]}" 2>&1 >/dev/null)
else
  chmod -R a-w "$dir/d"
  err=$("${run[@]}" 2>&1 >/dev/null)
fi
code=$?
after=$(cd "$dir/d" && find . -type f -exec sha256sum {} + | sort)
[ $code -eq 1 ] || { echo "exit $code, expected 1: $err"; exit 1; }
grep -q "progress cannot be saved this run" <<<"$err" || { echo "no start-up notice: $err"; exit 1; }
grep -q "progress could not be saved" <<<"$err" || { echo "no closing error: $err"; exit 1; }
[ "$before" = "$after" ] || { echo "the folder changed"; exit 1; }
echo "read-only data folder: ok"
