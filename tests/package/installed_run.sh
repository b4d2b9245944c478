#!/bin/sh
# The native program as `cmake --install` puts it into a prefix of its own:
# every file where a desktop looks for it, the desktop entry valid and naming
# the installed program and icon, each icon as large as its folder says, and
# the installed program run end to end (start, one "Boom", close, exit 0).
# Usage: installed_run.sh WORK_DIR BUILD_DIR
set -u
work=$1
build=$2
for tool in desktop-file-validate identify; do
    command -v $tool >/dev/null 2>&1 || { echo "installed_run: $tool is not installed; test skipped" >&2; exit 77; }
done
fail() {
    echo "installed_run: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"

for file in bin/explosion-demo share/applications/explosion-demo.desktop share/man/man6/explosion-demo.6.gz \
            share/doc/explosion-demo/README.md share/doc/explosion-demo/copyright share/doc/explosion-demo/changelog.gz; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/explosion-demo" ] || fail "bin/explosion-demo is not executable"

entry="$prefix/share/applications/explosion-demo.desktop"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
value() {
    sed -n "s/^$1=//p" "$entry"
}
[ -x "$prefix/bin/$(value Exec)" ] || fail "the entry's Exec=$(value Exec) is not the installed program"
icon=$(value Icon)
icons=$(find "$prefix/share/icons/hicolor" -name "$icon.png" | sort)
[ -n "$icons" ] || fail "no icon named $icon is installed"
for size in 16 32 48 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no $size-pixel icon"
done
for path in $icons; do
    folder=$(basename "$(dirname "$(dirname "$path")")")
    measured=$(identify -format '%wx%h' "$path") || fail "$path is not a picture"
    [ "$measured" = "$folder" ] || fail "the icon in $folder measures $measured"
done
echo "installed: $(find "$prefix" -type f | wc -l) files, icons $(echo $icons | wc -w)"

exec "$(dirname "$0")/../e2e/demo_run.sh" --boom-only "$work/run" native "$prefix/bin/explosion-demo"
