#!/usr/bin/env bash
# Keeps the user's guide (docs/guide) true of the program as built:
#
#   - every command block marked <!-- runnable --> runs as a musician would
#     run it, against a scratch per-user install (the installed programs on
#     the PATH, the build folder as build/, a scratch home and patch
#     folder), and every file it names with --out is there afterwards;
#   - every install path the guide names (~/.vst3/..., ~/.lv2/...,
#     ~/.local/..., /usr/local/...) exists in a scratch install of that
#     layout;
#   - every link from a page of the guide to a file resolves;
#   - the parameter tables are what pumicelight-params prints
#     (scripts/guide-tables --check).
#
# usage: guide_check.sh <build-folder> <source-folder>
set -euo pipefail

build=$(realpath "$1") source=$(realpath "$2")
guide="$source/docs/guide"
work="$build/test-guide"
rm -rf "$work"
mkdir -p "$work/home" "$work/usr/local" "$work/patches" "$work/run" "$work/blocks"
export HOME="$work/home"
export PUMICELIGHT_USER_FOLDER="$work/patches"
export LSAN_OPTIONS="suppressions=$source/cmake/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# As a reader without a desktop runs them: no display. Unset, the framework
# would open ":0", where another test's virtual display comes and goes; a
# name no display has keeps the tools headless.
unset WAYLAND_DISPLAY
export DISPLAY=:none

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

install_into() {
    cmake --install "$build" --component Pumicelight --prefix "$1" --strip > "$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; echo "FAIL: install into $1" >&2; exit 1; }
}
install_into "$HOME/.local"
install_into "$work/usr/local"

# --- the runnable blocks ---------------------------------------------------
# Each becomes a script of its own, named after its page and line. The tools
# that stay in the build folder are reached as build/tools/..., as from the
# top of the source.
ln -s "$build" "$work/run/build"
for page in "$guide"/*.md; do
    name=${page##*/}
    number=0 armed=0 inside=0 script=""
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        if [ $inside = 1 ]; then
            if [ "$line" = '```' ]; then inside=0; else printf '%s\n' "$line" >> "$script"; fi
        elif [ "$line" = "<!-- runnable -->" ]; then
            armed=1
        elif [ $armed = 1 ] && [ "$line" = '```sh' ]; then
            armed=0 inside=1
            script="$work/blocks/${name%.md}-line-$((number + 1)).sh"
            : > "$script"
        elif [ $armed = 1 ] && [ -n "$line" ]; then
            fail "$name:$number: <!-- runnable --> is not followed by a \`\`\`sh block"
            armed=0
        fi
    done < "$page"
    [ $inside = 0 ] || fail "$name: a runnable block is not closed"
done

blocks=0
for script in "$work"/blocks/*.sh; do
    [ -e "$script" ] || continue
    blocks=$((blocks + 1))
    where=${script##*/}
    where=${where%.sh}
    if ! (cd "$work/run" && PATH="$HOME/.local/bin:$PATH" bash -euo pipefail "$script") \
        > "$work/blocks/$where.log" 2>&1; then
        cat "$work/blocks/$where.log" >&2
        fail "the runnable block at $where failed"
        continue
    fi
    # Every file a command of the block writes with --out is there.
    for out in $(grep -o -- '--out [^ ]*' "$script" | cut -d' ' -f2); do
        [ -e "$work/run/$out" ] || fail "the runnable block at $where wrote no $out"
    done
done
[ $blocks -gt 0 ] || fail "the guide has no runnable blocks"
echo "runnable blocks: $blocks"

# --- install paths ---------------------------------------------------------
paths=0
while IFS= read -r path; do
    case $path in *"<"*) continue ;; esac
    local_path=$path
    case $path in
        "~/"*) local_path="$HOME/${path#"~/"}" ;;
        /usr/local/*) local_path="$work/usr/local/${path#/usr/local/}" ;;
    esac
    paths=$((paths + 1))
    [ -e "$local_path" ] || fail "the guide names $path, which the install does not put there"
done < <(grep -oh '`\(~/\.vst3\|~/\.lv2\|~/\.local\|/usr/local\)[^`]*`' "$guide"/*.md | tr -d '`' | sort -u)
[ $paths -gt 0 ] || fail "the guide names no install paths"
echo "install paths: $paths"

# --- links between the guide's files ----------------------------------------
links=0
for page in "$guide"/*.md "$source/README.md"; do
    folder=$(dirname "$page")
    while IFS= read -r target; do
        target=${target%%#*}
        [ -n "$target" ] || continue
        case $target in http://* | https://* | mailto:*) continue ;; esac
        links=$((links + 1))
        [ -e "$folder/$target" ] || fail "${page#"$source"/} links to $target, which does not exist"
    done < <(grep -o '\](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/')
done
echo "links: $links"

# --- the parameter tables --------------------------------------------------
"$source/scripts/guide-tables" --check "$build" || fail "the guide's parameter tables are stale"

[ $failures = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "the guide holds"
