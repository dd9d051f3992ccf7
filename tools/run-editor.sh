#!/bin/sh
# Starts the editor on a copy of the sample document, in the window or the
# terminal when one is there, else through the headless mode, saying where
# the picture of the start screen went.
editor="$(realpath "$1")"
sample="$(realpath "$2")"
work="${KV_RUN_DIR:-$HOME/.kavori}"
mkdir -p "$work"
[ -f "$work/sample.txt" ] || cp "$sample" "$work/sample.txt"
cd "$work" || exit 1
if [ -t 0 ] && [ -t 1 ] || [ -n "$DISPLAY$WAYLAND_DISPLAY" ]; then
  exec "$editor" sample.txt
fi
printf 'wait=40 screen=start\n' > run.keys
"$editor" --ui=headless --keys=run.keys --dump="$work" sample.txt
echo "No terminal or display here: the start screen was drawn headless into $work/start.pbm and $work/start.txt"
cat "$work/start.txt"
