#!/bin/sh
# Run from the repository root after a release build, under a display or xvfb-run:
#   xvfb-run -a -s "-screen 0 1920x1080x24" docs/demos/firefight-screenshot.sh [OUT_DIR]
# A windowed screenshot of a firefight on the firing range (--scene 靶场), 8 bots a side of
# 中等, with fixed 1/60 s frames so that the run is the same as headless: a GR bot throws a smoke
# grenade just ahead of the user at about 8 s, the user throws a flashbang into the crowd at 9 s,
# and at 12.6 s the white-out is fading over the smoke cloud and a full kill feed.
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
data="$out/firefight-data"
mkdir -p "$out"
rm -rf "$data"
p() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
p GameTarget "10 分钟"
p GRNumber 8 --int
p BLNumber 8 --int
p GRDifficulty 中等
p BLDifficulty 中等
p FrontBAG 1 --int
p BAG_1_Grenade 闪光弹
cat >"$out/firefight.txt" <<'SCRIPT'
at 0.5s key down Escape
at +0.1s key up Escape
at 1.0s key down 4
at +0.1s key up 4
at 8.0s button down FireButton
at 8.8s button up FireButton
SCRIPT
"$game" --data-dir "$data" --scene 靶场 --width 1920 --height 1080 --seed 7 --dt 0.016666668 \
    --input "$out/firefight.txt" --seconds 12.6 --screenshot "$out/firefight.png" --report "$out/firefight.json" \
    >/dev/null 2>&1
echo "$out/firefight.png"
