#!/bin/sh
# What scripts/setup would install, with nothing installed yet: dpkg-query,
# apt-get and sudo are stand-ins on PATH that report every package missing
# and record what apt-get is asked for. Building and running the program
# (scripts/setup) must ask for none of the packages only the tests use;
# scripts/setup --tests asks for both.
set -eu
source_dir=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/setup_check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin"
cat > "$scratch/bin/dpkg-query" << 'STUB'
#!/bin/sh
exit 1
STUB
cat > "$scratch/bin/apt-get" << 'STUB'
#!/bin/sh
[ "$1" = "install" ] && printf '%s\n' "$@" >> "$SETUP_LOG"
exit 0
STUB
cat > "$scratch/bin/sudo" << 'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$scratch/bin/"*

asked() { # mode: prints the packages one a line
    log="$scratch/$1.log"
    : > "$log"
    SETUP_LOG=$log PATH="$scratch/bin:$PATH" "$source_dir/scripts/setup" $2 > /dev/null
    grep -v '^-' "$log" | grep -v '^install$' | sort
}

program=$(asked program "")
everything=$(asked tests --tests)

status=0
for p in libgtest-dev libgmock-dev libbenchmark-dev jackd2 jalv xvfb imagemagick xdotool clang \
         libclang-rt-dev clang-format desktop-file-utils sordi; do
    if printf '%s\n' "$program" | grep -qx "$p"; then
        echo "FAIL scripts/setup installs $p, which only the tests use"
        status=1
    fi
    if ! printf '%s\n' "$everything" | grep -qx "$p"; then
        echo "FAIL scripts/setup --tests does not install $p"
        status=1
    fi
done
for p in build-essential cmake juce-modules-source libjack-jackd2-dev libebur128-dev fonts-inter; do
    if ! printf '%s\n' "$program" | grep -qx "$p"; then
        echo "FAIL scripts/setup does not install $p, which building the program needs"
        status=1
    fi
done
[ $status -eq 0 ] && echo "ok   $(printf '%s\n' "$program" | wc -l) packages to build and run, $(printf '%s\n' "$everything" | wc -l) with the tests'"
exit $status
