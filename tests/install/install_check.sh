#!/usr/bin/env bash
# Installs the built program into scratch folders and checks it as a musician
# and a host would meet it:
#
#   layout   a per-user install (prefix ~/.local in a scratch home) and a
#            system one (a scratch /usr/local): every part where it belongs,
#            binaries stripped, the tools running, a host finding and loading
#            the plug-ins in the folders it searches; installing twice and
#            uninstalling once leaves every folder as it was.
#   desktop  the installed desktop entry, through desktop-file-validate.
#
# usage: install_check.sh layout|desktop <build-folder> <source-folder> <install_scan>
# Exit status 77 is a skip, with the reason on stdout.
set -euo pipefail

mode=$1
build=$(realpath "$2") source=$(realpath "$3") scan=$(realpath "$4")
work="$build/test-install/$mode"
scratch="$work/root"
home="$scratch/home"
manifest="$build/install_manifest_Pumicelight.txt"
rm -rf "$work"
mkdir -p "$home"
# The scratch home stands in for the real one: the per-user layout is chosen
# by it, and a host's search of ~/.vst3 and ~/.lv2 looks there.
export HOME="$home"
export PL_INSTANCE_HOME="$work/instance-home"
# In a sanitizer build, the host scan leaks inside the framework's LV2 host.
export LSAN_OPTIONS="suppressions=$source/cmake/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p "$PL_INSTANCE_HOME"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

listing() { (cd "$scratch" && find . | LC_ALL=C sort); }

install_into() {
    cmake --install "$build" --component Pumicelight --prefix "$1" --strip > "$work/install.log" 2>&1 ||
        { cat "$work/install.log"; fail "install into $1"; }
}

uninstall() {
    cmake -DMANIFEST="$manifest" -P "$source/cmake/Uninstall.cmake" > "$work/uninstall.log" 2>&1 ||
        { cat "$work/uninstall.log"; fail "uninstall"; }
}

expect_files() {
    for f in "$@"; do
        [ -f "$f" ] || fail "install put no $f"
    done
}

# The width and height in a PNG's header must be the size its folder names.
expect_icons() {
    local theme=$1 size found=0
    for size in 16 22 24 32 48 64 128 256 512; do
        local icon="$theme/${size}x${size}/apps/pumicelight.png"
        expect_files "$icon"
        read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
            awk '{ print ($1*16777216 + $2*65536 + $3*256 + $4), ($5*16777216 + $6*65536 + $7*256 + $8) }')
        [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$icon is ${w}x${h}"
        found=$((found + 1))
    done
    echo "icons: $found sizes"
}

expect_stripped() {
    for f in "$@"; do
        if readelf -S "$f" | grep -q '\.debug_info'; then fail "$f still carries debugging information"; fi
    done
}

expect_same_as() {
    local before=$1
    [ "$(listing)" = "$before" ] || {
        diff <(echo "$before") <(listing) >&2 || true
        fail "uninstall did not leave the folders as they were"
    }
}

check_layout() {
    # Before anything is installed, a host must find no Pumicelight at all,
    # or what it finds later proves nothing.
    local found=0
    "$scan" absent "$home/.vst3" "$home/.lv2" --host-folders > "$work/scan.log" 2>&1 || found=$?
    if [ "$found" -eq 3 ]; then
        cat "$work/scan.log"
        echo "SKIP: a Pumicelight is already installed where hosts look (/usr/lib or /usr/local/lib);" \
            "uninstall it to run this test"
        exit 77
    elif [ "$found" -ne 0 ]; then
        cat "$work/scan.log"
        fail "the host scan itself failed (exit $found)"
    fi

    # One user: plug-ins where hosts look in a home folder, the rest in ~/.local.
    local before prefix="$home/.local"
    before=$(listing)
    install_into "$prefix"
    install_into "$prefix" # again over itself, as an upgrade would
    expect_files "$home/.vst3/Pumicelight.vst3/Contents/x86_64-linux/Pumicelight.so" \
        "$home/.lv2/Pumicelight.lv2/manifest.ttl" "$home/.lv2/Pumicelight.lv2/libPumicelight.so" \
        "$prefix/bin/pumicelight" "$prefix/bin/pumicelight-render" "$prefix/bin/pumicelight-params" \
        "$prefix/share/applications/pumicelight.desktop"
    [ -x "$prefix/bin/pumicelight" ] || fail "the application is not executable"
    grep -qx "Exec=\"$prefix/bin/pumicelight\"" "$prefix/share/applications/pumicelight.desktop" ||
        fail "the desktop entry does not start $prefix/bin/pumicelight"
    expect_icons "$prefix/share/icons/hicolor"
    expect_stripped "$home/.vst3/Pumicelight.vst3/Contents/x86_64-linux/Pumicelight.so" \
        "$home/.lv2/Pumicelight.lv2/libPumicelight.so" "$prefix/bin/pumicelight" "$prefix/bin/pumicelight-render"
    "$prefix/bin/pumicelight-render" --help > /dev/null || fail "the installed renderer does not run"
    [ "$("$prefix/bin/pumicelight-params")" = "$(cat "$source/docs/PARAMETERS.md")" ] ||
        fail "the installed parameter reference does not print docs/PARAMETERS.md"
    "$scan" present "$home/.vst3" "$home/.lv2" --host-folders || fail "a host does not find the per-user install"
    uninstall
    expect_same_as "$before"
    "$scan" absent "$home/.vst3" "$home/.lv2" --host-folders || fail "a host still finds a plug-in after uninstall"
    echo "per-user install: checked"

    # System-wide: the standard folders under the prefix.
    prefix="$scratch/usr/local"
    mkdir -p "$prefix/bin" "$prefix/share" # as a real /usr/local has them
    before=$(listing)
    install_into "$prefix"
    expect_files "$prefix/lib/vst3/Pumicelight.vst3/Contents/x86_64-linux/Pumicelight.so" \
        "$prefix/lib/lv2/Pumicelight.lv2/manifest.ttl" "$prefix/bin/pumicelight" \
        "$prefix/bin/pumicelight-render" "$prefix/share/applications/pumicelight.desktop"
    expect_icons "$prefix/share/icons/hicolor"
    [ ! -e "$home/.vst3" ] && [ ! -e "$home/.lv2" ] || fail "a system install wrote into the home folder"
    "$scan" present "$prefix/lib/vst3" "$prefix/lib/lv2" || fail "a host does not find the system install"
    uninstall
    expect_same_as "$before"
    echo "system install: checked"
}

check_desktop_entry() {
    if ! command -v desktop-file-validate > /dev/null; then
        echo "SKIP: desktop-file-validate is not installed (apt-get install desktop-file-utils)"
        exit 77
    fi
    local before
    before=$(listing)
    install_into "$home/.local"
    local entry="$home/.local/share/applications/pumicelight.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    grep -qx 'Categories=AudioVideo;Audio;Midi;' "$entry" || fail "the entry's categories changed"
    uninstall
    expect_same_as "$before"
    echo "desktop entry: valid"
}

case "$mode" in
    layout) check_layout ;;
    desktop) check_desktop_entry ;;
    *) fail "unknown mode $mode" ;;
esac
