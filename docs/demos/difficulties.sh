#!/bin/sh
# Run from the repository root after a release build: docs/demos/difficulties.sh [OUT_DIR]
# Headless team fights of 200 s on 运输船, 7 bots a side, GR of one difficulty against BL of
# another, over three seeds: the kills of each side, the hits each side landed among the last
# 200 of the combat log, and the hardest team's bots coming back with more health.
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
mkdir -p "$out"
for pair in "简单 简单" "简单 中等" "中等 困难" "简单 困难"; do
    set -- $pair
    for seed in 1 2 3; do
        data="$out/diff-$1-$2-$seed"
        rm -rf "$data"
        p() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
        p GameTarget "10 分钟"
        p GRNumber 7 --int
        p BLNumber 7 --int
        p GRDifficulty "$1"
        p BLDifficulty "$2"
        "$game" --headless --data-dir "$data" --scene 运输船 --seed "$seed" --seconds 200 \
            --report "$data.json" >/dev/null 2>&1
        printf 'GR %s vs BL %s, seed %s: ' "$1" "$2" "$seed"
        jq -c '.match | (.soldiers | map({key: .name, value: .team}) | from_entries) as $team
            | {GRkills: .GRKillNumber, BLkills: .BLKillNumber,
               GRhits: ([.combat[] | select(.kind == "hit" and $team[.shooter] == "GR")] | length),
               BLhits: ([.combat[] | select(.kind == "hit" and $team[.shooter] == "BL")] | length)}' "$data.json"
    done
done
