#!/usr/bin/env bash
# The installed game, checked as a user and a packager would meet it.
#
#   packaging_test.sh desktop BUILD SOURCE   desktop-file-validate on the desktop entry
#   packaging_test.sh metainfo BUILD SOURCE  appstreamcli validate on the AppStream metainfo
#   packaging_test.sh man BUILD SOURCE       the manual pages render without a warning
#   packaging_test.sh install BUILD SOURCE   cmake --install into a staging folder (own prefix)
#   packaging_test.sh deb BUILD SOURCE       the .deb from CPack: its files, its launcher, lintian
#
# In both, the installed launcher is started headless from folders that have nothing to do with
# the game and must show, frame for frame, what the build tree's program shows in data/.
# Exit status 77 (a skip) only when a tool the check needs is missing.
set -euo pipefail

mode=$1
build=$(readlink -f "$2")
source=$(readlink -f "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/vumo-packaging-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# run NAME FOLDER PROGRAM [ARGS...]: a headless run started in FOLDER that shows the intro a few
# frames in, the game after Escape, and the board after a turn and a slide; its shots land in
# shots/NAME/.
run() {
    local name=$1 folder=$2
    shift 2
    local out=$work/shots/$name
    mkdir -p "$out"
    cat >"$out.script" <<SCRIPT
frame 8
shot $out/intro.png
key esc
frame
shot $out/game.png
key 7
key r
tick 13
frame
shot $out/moved.png
key esc
SCRIPT
    (cd "$folder" && VUMO_SCRIPT=$out.script "$@" >"$out.out" 2>"$out.err") ||
        fail "$name: exit status $? ($(cat "$out.err"))"
    for shot in intro game moved; do
        [ -f "$out/$shot.png" ] || fail "$name: no $shot.png"
    done
}
same_shots() {
    for shot in intro game moved; do
        cmp -s "$work/shots/$1/$shot.png" "$work/shots/$2/$shot.png" ||
            fail "$1: $shot.png differs from the build tree's ($2)"
    done
}

# The reference: the build tree's program beside the film, in data/.
make_references() {
    mkdir -p "$work/reference"
    cp "$build/vumo" "$build/vumo-video.so" "$work/reference/"
    ln -s "$source/data/Vumo.avi" "$work/reference/Vumo.avi"
    run ref-scene001 "$source/data" "$work/reference/vumo"
    run ref-scene003 "$source/data" "$work/reference/vumo" scene003.vum
}

# check_tree ROOT PREFIX: the launcher of the tree installed under ROOT with PREFIX.
check_tree() {
    local root=$1 prefix=$2
    local launcher=$root$prefix/games/vumo
    [ -x "$launcher" ] || fail "no launcher $launcher"

    # From an empty folder: the sample puzzles.
    mkdir -p "$work/elsewhere"
    run plain "$work/elsewhere" "$launcher"
    same_shots plain ref-scene001
    # A sample puzzle by name, and a scene relative to the caller's folder and by its absolute
    # path.
    run sample "$work/elsewhere" "$launcher" scene003.vum
    same_shots sample ref-scene003
    # The status line names the puzzle and its place in its folder, so each of these is compared
    # with the build tree's program run on the very same file.
    mkdir -p "$work/elsewhere/mine"
    cp "$source/data/scene003.vum" "$work/elsewhere/mine/puzzle.vum"
    run relative "$work/elsewhere" "$launcher" mine/puzzle.vum
    run ref-relative "$source/data" "$work/reference/vumo" "$work/elsewhere/mine/puzzle.vum"
    same_shots relative ref-relative
    # The same scene by its absolute path, which the launcher passes on as it is.
    run absolute "$work/elsewhere" "$launcher" "$work/elsewhere/mine/puzzle.vum"
    same_shots absolute ref-relative
    # A folder with a face library of its own: the game runs there.
    mkdir -p "$work/own"
    cp "$source"/data/*.dat "$work/own/"
    cp "$source/data/scene005.vum" "$work/own/scene001.vum"
    run own "$work/own" "$launcher"
    run ref-own "$work/own" "$work/reference/vumo"
    same_shots own ref-own
    cmp -s "$work/shots/own/game.png" "$work/shots/ref-scene001/game.png" &&
        fail "own: the game showed the sample scene001, not the folder's own"
    # Started through a link from another folder, as a user's ~/bin/vumo would be.
    mkdir -p "$work/bin"
    ln -sf "$launcher" "$work/bin/vumo"
    run linked "$work/elsewhere" "$work/bin/vumo"
    same_shots linked ref-scene001

    local version
    version=$(cd "$work/elsewhere" && "$launcher" --version) || fail "--version failed"
    [[ $version =~ ^vumo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
    (cd "$work/elsewhere" && "$launcher" --help) | grep -q '^usage: vumo \[SCENE\]' ||
        fail "--help printed no usage"
    "$root$prefix/games/vumo-check" --faces "$root$prefix/share/games/vumo/seiten.dat" \
        "$root$prefix"/share/games/vumo/*.vum >/dev/null || fail "vumo-check of the samples"
}

# The files a user finds after installing, below the prefix ("-> target" for a link).
expected_files() {
    echo "games/vumo"
    echo "games/vumo-check"
    echo "lib/games/vumo/vumo"
    echo "lib/games/vumo/vumo-video.so"
    echo "lib/games/vumo/Vumo.avi -> ../../../share/games/vumo/Vumo.avi"
    for f in seiten.dat sterne.dat steuerung.dat Vumo.avi; do echo "share/games/vumo/$f"; done
    for f in "$source"/data/*.vum; do echo "share/games/vumo/${f##*/}"; done
    echo "share/applications/org.example.Vumo.desktop"
    echo "share/metainfo/org.example.Vumo.metainfo.xml"
    for s in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${s}x$s/apps/vumo.png"; done
    echo "share/man/man6/vumo.6.gz"
    echo "share/man/man1/vumo-check.1.gz"
    echo "share/doc/vumo/copyright"
    echo "share/doc/vumo/changelog.gz"
}

# The files and links of a `dpkg-deb -c` listing on standard input, below /usr.
deb_listing() {
    awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
        sed -e 's|^\./usr/||' | sort
}

compare_listing() {
    local what=$1 actual=$2
    if ! diff -u <(expected_files | sort) "$actual"; then
        fail "$what does not hold exactly the expected files (- expected, + found)"
    fi
}

packaging=$source/packaging
case $mode in
desktop)
    need desktop-file-validate
    desktop-file-validate "$packaging/org.example.Vumo.desktop" || fail "desktop entry"
    grep -qx 'Categories=Game;LogicGame;' "$packaging/org.example.Vumo.desktop" ||
        fail "the desktop entry is not in Game;LogicGame;"
    ;;
metainfo)
    need appstreamcli
    # No network: the screenshot's address is not fetched.
    appstreamcli validate --no-net "$packaging/org.example.Vumo.metainfo.xml" || fail "metainfo"
    ;;
man)
    need man
    for page in "$build"/packaging/man/*.gz; do
        # The troff output with every warning groff has (as lintian runs it), then the text.
        LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
            >/dev/null 2>"$work/warnings" || fail "man cannot render $page"
        if [ -s "$work/warnings" ]; then
            cat "$work/warnings"
            fail "$page renders with warnings"
        fi
        LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/page" || fail "man -l $page"
        for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS"; do
            grep -q "$section" "$work/page" || fail "$page has no $section section"
        done
    done
    [ "$(ls "$build"/packaging/man/*.gz | wc -l)" = 2 ] || fail "not two manual pages"
    ;;
install)
    make_references
    prefix=/opt/vumo
    DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
        fail "cmake --install: $(cat "$work/install.log")"
    # Everything lies below the prefix.
    (cd "$work/stage" && find . ! -type d \( -type l -printf '%p -> %l\n' -o -printf '%p\n' \)) |
        sed -e "s|^\./${prefix#/}/||" | sort >"$work/files"
    compare_listing "the staging folder" "$work/files"
    check_tree "$work/stage" "$prefix"
    ;;
deb)
    need dpkg-deb dpkg-shlibdeps lintian
    cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
        fail "cpack: $(cat "$work/cpack.log")"
    deb=$(ls "$work"/package/vumo_*.deb)
    dpkg-deb -c "$deb" | deb_listing >"$work/files"
    compare_listing "$deb" "$work/files"
    dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/(games|lib\/games\/vumo)\// &&
        $1 != ($6 ~ /\.so$/ ? "-rw-r--r--" : "-rwxr-xr-x") { print; bad = 1 } END { exit bad }' ||
        fail "a program in the package is not executable, or its library is"

    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libsdl2 libpng16 libavcodec fonts-dejavu-core; do
        [[ $depends == *$lib* ]] || fail "Depends lacks $lib: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
    # The summary, then the paragraphs of the long description as Debian writes them.
    dpkg-deb -f "$deb" Description >"$work/description"
    sed -n 2p "$work/description" | grep -q '^ Vumo is a small full-screen 3D block puzzle' &&
        grep -qx ' \.' "$work/description" && ! grep -q '^ *;' "$work/description" ||
        fail "malformed description: $(cat "$work/description")"

    make_references
    dpkg-deb -x "$deb" "$work/root"
    check_tree "$work/root" /usr

    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    cat "$work/lintian.log"
    if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "PASS: $mode"
