#!/bin/sh
# Run from the repository root after a release build, under a display or xvfb-run:
#   xvfb-run -a -s "-screen 0 1920x1080x24" docs/demos/kill-screenshot.sh [OUT_DIR]
# A windowed screenshot on the firing range (--scene 靶场) just after the user's rifle kills the
# bot ahead: the kill feed's row, the kill icon, and the bullet holes the burst leaves on the
# metal wall behind once the bot has fallen.
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
data="$out/kill-data"
mkdir -p "$out"
rm -rf "$data"
p() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
p GameTarget "10 分钟"
p GRNumber 0 --int
p BLNumber 1 --int
p BLDifficulty 待命
p FrontBAG 1 --int
p BAG_1_Main AK47
cat >"$out/kill.txt" <<'SCRIPT'
at 0.5s key down Escape
at +0.1s key up Escape
at 2.0s button down FireButton
at 3.0s button up FireButton
SCRIPT
"$game" --data-dir "$data" --scene 靶场 --width 1920 --height 1080 --seed 5 --input "$out/kill.txt" \
    --seconds 3.4 --screenshot "$out/kill.png" --report "$out/kill.json" >/dev/null 2>&1
echo "$out/kill.png"
