#!/bin/sh
# Run from the repository root after a release build: docs/demos/fire-each-routine.sh [OUT_DIR]
# Headless runs on the firing range (--scene 靶场: the user spawns facing an enemy bot 1.8 m ahead,
# a bot of no difficulty that stands where it is revived). In each run the user fires one routine
# (M16, 征服者, AWM, XM1014, 沙漠之鹰, KNIFE, the Grenade throw) until the bot falls; the report's
# combat log shows every hit (damage = the weapon's damage + the body part's bonus, the health
# left) and the one kill credited, then the kill feed, the team counters and the stored counts.
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
mkdir -p "$out"

# routine  main  key  then lines of the input script after the menu is closed.
run() {
    routine=$1 main=$2 key=$3 seconds=$4
    shift 4
    data="$out/range-$routine"
    rm -rf "$data"
    prefs() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
    prefs GameTarget "10 分钟"
    prefs GRNumber 0 --int
    prefs BLNumber 1 --int
    prefs BLDifficulty 待命
    prefs FrontBAG 1 --int
    prefs BAG_1_Main "$main"
    prefs BAG_1_Minor 沙漠之鹰
    prefs BAG_1_Melee KNIFE
    prefs BAG_1_Grenade Grenade
    script="$out/range-$routine.txt"
    {
        echo "at 0.5s key down Escape"
        echo "at +0.1s key up Escape"
        echo "at 0.8s key down $key"
        echo "at +0.1s key up $key"
        for line in "$@"; do echo "$line"; done
    } >"$script"
    "$game" --headless --data-dir "$data" --scene 靶场 --seed 5 --input "$script" --seconds "$seconds" \
        --report "$out/range-$routine.json" >/dev/null 2>&1
    echo "== $routine"
    jq -c '.match.combat[] | {time: (.time * 100 | round / 100), kind, shooter, victim, weapon, part, damage, HP}' \
        "$out/range-$routine.json"
    jq -c '.match | {feed: .killFeed, GRKillNumber, BLKillNumber,
                     userKills: (.soldiers[] | select(.isPlayer) | .weapon.kills), statistics}' \
        "$out/range-$routine.json"
}

run M16 M16 1 3 "at 2.0s button down FireButton" "at 2.35s button up FireButton"
run 征服者 征服者 1 3 "at 2.0s button down FireButton" "at 2.2s button up FireButton"
# The scope goes up on the press; the shot leaves on the release.
run AWM AWM 1 3 "at 2.0s button down FireButton" "at 2.3s button up FireButton"
run XM1014 XM1014 1 3 "at 2.0s button down FireButton" "at 2.1s button up FireButton"
run 沙漠之鹰 M16 2 3.5 "at 2.0s button down FireButton" "at 2.1s button up FireButton" \
    "at 2.6s button down FireButton" "at 2.7s button up FireButton"
run KNIFE M16 3 5 "at 2.0s button down FireButton" "at 4.5s button up FireButton"
# Held through the wind-up and let go: the throw; the fuse does the rest.
run Grenade M16 4 7 "at 2.0s button down FireButton" "at 3.0s button up FireButton"
