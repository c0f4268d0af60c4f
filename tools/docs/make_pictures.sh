#!/bin/sh
# Remakes the README's pictures, both made headlessly by the game from the sample data:
#   screenshot.png  the first frame of scene003 (Erste Schritte)
#   solving.gif     a puzzle being solved: vumo-check --script gives the keys that solve it, the
#                   game plays them with a shot every second tick, and the ffmpeg CLI turns the
#                   shots into an animated GIF of the middle of the view window
#
#   tools/docs/make_pictures.sh BUILD_DIR DOCS_DIR [SCENE]    (from the repository's top)
#
# BUILD_DIR holds vumo and vumo-check; SCENE is the puzzle of data/ to solve (scene004.vum, Drei Steine).
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR DOCS_DIR [SCENE]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
docs=$(cd "$2" && pwd)
scene=${3:-scene004.vum}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/seiten.dat data/sterne.dat data/steuerung.dat data/*.vum "$work"/
cd "$work"

printf 'key esc\nframe\nshot screenshot.png\n' > screenshot.txt
VUMO_SCRIPT=screenshot.txt "$build/vumo" scene003.vum > /dev/null
cp screenshot.png "$docs/screenshot.png"

"$build/vumo-check" --script "$scene" > keys.txt
# Every animation is shot every second tick (30 pictures a second of game time); the start, each
# piece set and the solved puzzle are held a moment.
awk '
function shots(count,   i) {
    for (i = 0; i < count; i++) printf "frame\nshot f%05d.png\n", n++
}
/^key esc$/ { print; shots(24); next }
/^tick / {
    for (left = $2; left > 0; left -= step) {
        step = left < 2 ? left : 2
        print "tick " step
        shots(1)
    }
    next
}
/^key space$/ { print; shots(12); next }
/^stats$/ { print; shots(90); next }
{ print }
' keys.txt > film.txt

stats=$(VUMO_SCRIPT=film.txt "$build/vumo" "$scene")
case "$stats" in
    *" solved=1 "*) ;;
    *) echo "$0: the game did not solve $scene: $stats" >&2; exit 1 ;;
esac

# 500x500 of the view window round the board and the "Solved!" line, at 400x400, one palette.
ffmpeg -loglevel error -y -framerate 30 -i f%05d.png \
    -vf "crop=500:500:250:30,scale=400:400:flags=lanczos,split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle" \
    -loop 0 "$docs/solving.gif"
echo "$docs/screenshot.png, $docs/solving.gif ($(ls f*.png | wc -l) pictures of $scene)"
