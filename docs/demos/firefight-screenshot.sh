#!/bin/sh
# Run from the repository root after a release build, under a display or xvfb-run:
#   xvfb-run -a -s "-screen 0 1920x1080x24" docs/demos/firefight-screenshot.sh [OUT_DIR]
# Two windowed screenshots of a firefight on the firing range (--scene 靶场), 7 bots a side of
# 中等 (the lobby's most), with fixed 1/60 s frames so that each run is the same as headless. The
# user takes the grenade slot at 1 s and throws at 3 s into the crowd ahead:
#   firefight-flash.png  a flashbang: at 7 s its white-out is fading over the fight and a full
#                        kill feed (the user holds the second flashbang of the slot);
#   firefight-smoke.png  a smoke grenade: at 7 s its cloud hides the far half of the range, with
#                        the feed (the user is back on the M16, the slot empty).
# Each run's report (firefight-*.json) lists the grenade under match.thrown while it is live.
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
mkdir -p "$out"
cat >"$out/firefight.txt" <<'SCRIPT'
at 0.5s key down Escape
at +0.1s key up Escape
at 1.0s key down 4
at +0.1s key up 4
at 3.0s button down FireButton
at 3.8s button up FireButton
SCRIPT
run() {
    data="$out/firefight-$1-data"
    rm -rf "$data"
    p() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
    p GameTarget "10 分钟"
    p GRNumber 7 --int
    p BLNumber 7 --int
    p GRDifficulty 中等
    p BLDifficulty 中等
    p FrontBAG 1 --int
    p BAG_1_Grenade "$2"
    "$game" --data-dir "$data" --scene 靶场 --width 1920 --height 1080 --seed 1 --dt 0.016666668 \
        --input "$out/firefight.txt" --seconds 7 --screenshot "$out/firefight-$1.png" \
        --report "$out/firefight-$1.json" >/dev/null 2>&1
    echo "$out/firefight-$1.png"
}
run flash 闪光弹
run smoke 烟雾弹
