#!/bin/sh
# The Windows zip as CPack makes it from a win32 build: named by the
# project's version, one folder holding the program, its README and the
# licence, and the
# program unpacked from it run end to end under Wine (start, one "Boom",
# close, exit code 0). Uses the display and prefix of the wine session.
# Usage: zip_run.sh WORK_DIR BUILD_DIR VERSION WINE_STATE_DIR
set -u
work=$1
build=$2
version=$3
state=$4
fail() {
    echo "zip_run: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work/package" "$work/unpacked"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
name="explosion-demo-${version}-win32"
zip="$work/package/$name.zip"
[ -f "$zip" ] || fail "no $name.zip; cpack made: $(ls "$work/package")"
(cd "$work/unpacked" && "${CMAKE:-cmake}" -E tar xf "$zip") || fail "the zip cannot be unpacked"
listing=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
[ "$listing" = "./$name/LICENSE ./$name/README.txt ./$name/explosion-demo.exe " ] || fail "the zip holds: $listing"
grep -q "^MIT License" "$work/unpacked/$name/LICENSE" || fail "the LICENSE is not the MIT licence"
grep -q "wine explosion-demo.exe" "$work/unpacked/$name/README.txt" || fail "the README does not say how to run it under Wine"

exec "$(dirname "$0")/../e2e/demo_run.sh" --boom-only "$work/run" wine "$work/unpacked/$name/explosion-demo.exe" "$state"
