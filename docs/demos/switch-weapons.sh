#!/bin/sh
# Run from the repository root after a release build: docs/demos/switch-weapons.sh [OUT_DIR]
# A headless match on 运输船 plays docs/demos/switch-weapons.txt (keys 1, 2, 3, 4 and Q); the same
# run is stopped half a second after each key, and the report's "inHand" of the user is printed.
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
data="$out/switch-data"
mkdir -p "$out"
prefs() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
prefs GRNumber 0 --int
prefs BLNumber 0 --int
prefs FrontBAG 1 --int
prefs BAG_1_Main M16
prefs BAG_1_Minor 沙漠之鹰
prefs BAG_1_Melee KNIFE
prefs BAG_1_Grenade Grenade
for step in "1 1.5" "2 2.5" "3 3.5" "4 4.5" "Q 5.5"; do
    set -- $step
    "$game" --headless --data-dir "$data" --scene 运输船 --seed 5 --input docs/demos/switch-weapons.txt \
        --seconds "$2" --report "$out/switch-$1.json" >/dev/null 2>&1
    printf 'after %s: ' "$1"
    jq -c '.match.soldiers[] | select(.isPlayer) | .weapon.inHand' "$out/switch-$1.json"
done
