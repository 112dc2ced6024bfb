#!/bin/sh
# Run from the repository root after a release build, under a display or xvfb-run:
#   xvfb-run -a -s "-screen 0 1920x1080x24" docs/demos/weapons-in-hand.sh [OUT_DIR]
# A windowed screenshot of the user holding each kind of weapon (rifle, machine gun, SMG, the
# short-range automatic, sniper rifle, shotgun, pistol, knife, axe, shovel, a grenade) and one of
# the sniper rifle's scope raised, on 运输船 with no bots, written to OUT_DIR (default demo-out).
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
data="$out/weapons-data"
mkdir -p "$out"

prefs() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }

# Bag 1 holds main, minor, melee and grenade; the key picks the one in hand (1 main, 2 pistol,
# 3 melee, 4 grenade); "scope" raises a sniper rifle's scope by holding the trigger.
shot() {
    name=$1 main=$2 minor=$3 melee=$4 key=$5
    prefs FrontBAG 1 --int
    prefs BAG_1_Main "$main"
    prefs BAG_1_Minor "$minor"
    prefs BAG_1_Melee "$melee"
    prefs BAG_1_Grenade Grenade
    script="$out/$name.txt"
    {
        echo "# Close the menu the match starts with, take the weapon, wait for the draw to end."
        echo "at 0.5s key down Escape"
        echo "at +0.1s key up Escape"
        if [ "$key" = scope ]; then
            echo "at 3.0s button down FireButton"
        else
            echo "at 1.0s key down $key"
            echo "at +0.1s key up $key"
        fi
    } >"$script"
    "$game" --data-dir "$data" --scene 运输船 --width 1920 --height 1080 --seed 5 --input "$script" \
        --seconds 4.5 --screenshot "$out/$name.png" --report "$out/$name.json" >/dev/null 2>&1
    echo "$out/$name.png"
}

prefs GameMode 团队模式
prefs GameTarget "10 分钟"
prefs GRNumber 0 --int
prefs BLNumber 0 --int

shot rifle AK47 沙漠之鹰 KNIFE 1
shot machine-gun M60 沙漠之鹰 KNIFE 1
shot smg MP5 沙漠之鹰 KNIFE 1
shot conqueror 征服者 沙漠之鹰 KNIFE 1
shot sniper AWM 沙漠之鹰 KNIFE 1
shot sniper-scoped AWM 沙漠之鹰 KNIFE scope
shot shotgun XM1014 沙漠之鹰 KNIFE 1
shot pistol M16 沙漠之鹰 KNIFE 2
shot knife M16 沙漠之鹰 KNIFE 3
shot axe M16 沙漠之鹰 火鹰手斧 3
shot shovel M16 沙漠之鹰 军用铁锹 3
shot grenade M16 沙漠之鹰 KNIFE 4
