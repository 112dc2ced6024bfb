#!/bin/sh
# Run from the repository root after a release build: docs/demos/full-matches.sh [OUT_DIR]
# Headless matches with 7 bots a team, the lobby's most (the user standing at its spawn), on 运输船,
# 新运输船 and 竞技场: "10 分钟" to its end, and "杀敌40" until a team has 40 kills; then a bomb-mode
# match of ten minutes (7 bots with the user, 7 against). For each: the result, the team
# counters, how far the bots went (the extent of their positions, sampled every 5 s) and how many
# 15-second stretches a living bot stood within half a metre ("stuck").
set -e
game=${SKIRMISH:-build/release/app/skirmish}
out=${1:-demo-out}
seed=${SEED:-1}
mkdir -p "$out"

setup() {
    data=$1 mode=$2 target=$3 gr=$4 bl=$5
    rm -rf "$data"
    p() { "$game" prefs set "$@" --data-dir "$data" >/dev/null; }
    p GameMode "$mode"
    p GameTarget "$target"
    p GRNumber "$gr" --int
    p BLNumber "$bl" --int
    p GRDifficulty "${GR_DIFFICULTY:-中等}"
    p BLDifficulty "${BL_DIFFICULTY:-中等}"
}

# Runs the match of `data` on `map` for `seconds`, writing `report`.
play() {
    "$game" --headless --data-dir "$1" --scene "$2" --seed "$seed" --seconds "$3" --report "$4" >/dev/null 2>&1
}

# The report's summary: counters, clock, the stored result and the bots' roaming.
summary() {
    jq -c '.match | {end: .isEnd, GR: .GRKillNumber, BL: .BLKillNumber, clock: (.clock.minutes + ":" + .clock.seconds),
        round: .bomb.round,
        extentX: ([.tracks[] | select(.isPlayer | not) | .samples[] | .[1]] | [min, max] | map(round)),
        extentZ: ([.tracks[] | select(.isPlayer | not) | .samples[] | .[3]] | [min, max] | map(round)),
        stuck: ([.tracks[] | select(.isPlayer | not) | .samples as $t
                 | range(0; ($t | length) - 3) as $i | $t[$i:$i + 4] | select(all(.[]; .[4]))
                 | select(((map(.[1]) | max) - (map(.[1]) | min)) < 0.5 and ((map(.[3]) | max) - (map(.[3]) | min)) < 0.5)]
                | length)}' "$1"
    printf '  stored result: %s\n' "$("$game" prefs dump --data-dir "$2" | jq -r 'select(.name == "GameState") | .value')"
}

for map in 运输船 新运输船 竞技场; do
    data="$out/$map-10min"
    setup "$data" 团队模式 "10 分钟" 7 7
    # 659 clock ticks of a little over a second, then the result; the settlement loads 5 s later.
    play "$data" "$map" 671 "$out/$map-10min.json"
    echo "$map 10 分钟: $(summary "$out/$map-10min.json" "$data")"

    # The first second at which the match has ended (the report then says so, or, five seconds
    # on, the settlement has loaded): found by halving, each try the same run cut shorter.
    data="$out/$map-kill40"
    setup "$data" 团队模式 杀敌40 7 7
    lo=0 hi=900
    while [ $((hi - lo)) -gt 2 ]; do
        mid=$(((lo + hi) / 2))
        play "$data" "$map" "$mid" "$out/$map-kill40.json"
        if jq -e '.scene != "'"$map"'" or .match.isEnd' "$out/$map-kill40.json" >/dev/null; then hi=$mid; else lo=$mid; fi
        setup "$data" 团队模式 杀敌40 7 7
    done
    play "$data" "$map" "$hi" "$out/$map-kill40.json"
    echo "$map 杀敌40 (ended by ${hi}s): $(summary "$out/$map-kill40.json" "$data")"
done

data="$out/bomb"
setup "$data" 爆破模式 "10 分钟" 7 7
play "$data" 运输船 600 "$out/bomb.json"
echo "运输船 爆破模式 after 600 s: $(summary "$out/bomb.json" "$data")"
