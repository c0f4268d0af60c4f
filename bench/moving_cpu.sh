#!/bin/sh
# The game's share of a core while the board moves, full screen on a virtual X screen:
#   bench/moving_cpu.sh [BINARY] [WIDTHxHEIGHT] [SECONDS]
# (defaults build/vumo, 1920x1080, 10). The game starts on the first puzzle in a folder of its
# own under Xvfb (no window manager, SDL's dummy sound device), Escape skips the intro's notice,
# then the board turns about the upright without a pause: a 6 every 0.15 s, while a turn takes
# 13 ticks (0.22 s) and keys wait their turn. The share is the process's user and system time
# (/proc/PID/stat) over SECONDS in the middle of that, its resident memory is read after them.
# With the probes `perf probe -x LIBSDL2 SDL_RenderPresent` and `... SDL_UpdateWindowSurfaceRects`
# in place (root) the frames shown are counted as well.
set -eu

binary=${1:-build/vumo}
screen=${2:-1920x1080}
seconds=${3:-10}
data=$(cd "$(dirname "$0")/../data" && pwd)
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

work=$(mktemp -d)
xvfb=
game=
keys=
cleanup() {
    for pid in $keys $game $xvfb; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

for file in seiten.dat scene001.vum sterne.dat steuerung.dat; do cp "$data/$file" "$work/"; done

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY

(cd "$work" && SDL_AUDIODRIVER=dummy exec "$binary") >"$work/game.log" 2>&1 &
game=$!
sleep 3
xdotool key Escape
sleep 2

ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
xdotool key --repeat $((seconds * 7 + 30)) --repeat-delay 150 6 &
keys=$!
sleep 2
before=$(ticks)
start=$(date +%s.%N)
# On a machine whose other work starves the game, fewer frames are shown: with perf's probes on
# SDL's presents the frames are counted too, and the time a frame costs gives the share at 60 Hz.
events=
for probe in SDL_RenderPresent SDL_UpdateWindowSurfaceRects; do
    if perf probe -l 2>/dev/null | grep -q "probe_libSDL2:$probe "; then
        events=${events:+$events,}probe_libSDL2:$probe
    fi
done
if [ -n "$events" ]; then
    perf stat -x, -e "task-clock,$events" -p "$game" -o "$work/perf.txt" -- sleep "$seconds"
else
    sleep "$seconds"
fi
after=$(ticks)
end=$(date +%s.%N)
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$game/status")
frames=0
busy=0
if [ -n "$events" ]; then
    frames=$(awk -F, '/probe_libSDL2/ { n += $1 } END { print n + 0 }' "$work/perf.txt")
    busy=$(awk -F, '/task-clock/ { print $1 }' "$work/perf.txt")
fi
echo "$before $after $start $end $(getconf CLK_TCK) $rss $frames $busy" | awk -v name="$screen $(basename "$binary")" '{
    cpu = ($2 - $1) / $5; wall = $4 - $3
    printf "%s: %.1f%% of a core over %.1f s, %.0f MB resident", name, 100 * cpu / wall, wall, $6 / 1024
    if ($7 > 0) printf "; %d frames, %.2f ms of the processor a frame: %.1f%% of a core at 60 Hz", $7, $8 / $7, 6 * $8 / $7
    printf "\n" }'
