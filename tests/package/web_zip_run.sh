#!/bin/sh
# The web zip as CPack makes it from a web build: named by the project's
# version, one folder holding the page's files (both programs with their
# compressed copies, the service worker, the font with its licence, a README
# on hosting), unpacked, served by python3's plain static file server and run
# end to end in Chromium (page_run.js static): the page isolates itself with
# its service worker and runs the threaded program.
# Usage: web_zip_run.sh WORK_DIR BUILD_DIR VERSION FIRST_FRAME_PNG
set -u
work=$1
build=$2
version=$3
first_frame=$4
fail() {
    echo "web_zip_run: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work/package" "$work/unpacked"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
name="explosion-demo-${version}-web"
zip="$work/package/$name.zip"
[ -f "$zip" ] || fail "no $name.zip; cpack made: $(ls "$work/package")"
(cd "$work/unpacked" && "${CMAKE:-cmake}" -E tar xf "$zip") || fail "the zip cannot be unpacked"
listing=$(cd "$work/unpacked/$name" 2>/dev/null && find . -type f | LC_ALL=C sort | tr '\n' ' ')
want="./README.txt ./audio-worklet.js ./audio.js ./demo-page.js ./font/DejaVuSans.ttf ./font/DejaVuSans.ttf.gz \
./font/LICENSE ./icon.png ./index.html ./input.js ./loader.js ./protocol.js ./service-worker.js \
./single/explosion-demo.js ./single/explosion-demo.wasm ./single/explosion-demo.wasm.gz \
./threads/explosion-demo.js ./threads/explosion-demo.wasm ./threads/explosion-demo.wasm.gz \
./threads/explosion-demo.worker.js ./windows.js "
[ "$listing" = "$want" ] || fail "the zip holds: $listing"
grep -q "Cross-Origin-Embedder-Policy: require-corp" "$work/unpacked/$name/README.txt" ||
    fail "the README does not say how to host it"
grep -q "Bitstream" "$work/unpacked/$name/font/LICENSE" || fail "the font's licence is not beside it"

exec node "$(dirname "$0")/../web/page_run.js" chromium static "$work/unpacked/$name" "$work/run" "$first_frame"
