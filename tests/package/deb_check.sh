#!/bin/sh
# The Debian package as CPack makes it from a native build: named by the
# project's version, holding the program, its desktop entry and icons,
# depending on the packages of the libraries it links and of the font it
# reads, with its copyright file in Debian's machine-readable format naming
# the MIT licence (Expat), and free of lintian errors and warnings.
# Usage: deb_check.sh WORK_DIR BUILD_DIR VERSION
set -u
work=$1
build=$2
version=$3
for tool in dpkg-deb dpkg-shlibdeps lintian; do
    command -v $tool >/dev/null 2>&1 || { echo "deb_check: $tool is not installed; test skipped" >&2; exit 77; }
done
fail() {
    echo "deb_check: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
deb="$work/explosion-demo_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work")"

dpkg-deb --info "$deb" >"$work/info.txt" || fail "dpkg-deb cannot read the package"
cat "$work/info.txt"
[ "$(dpkg-deb --field "$deb" Package)" = explosion-demo ] || fail "the package is not named explosion-demo"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb --field "$deb" Architecture)" = amd64 ] || fail "the package is not for amd64"

dpkg-deb --contents "$deb" >"$work/contents.txt" || fail "dpkg-deb cannot list the package"
for file in ./usr/bin/explosion-demo ./usr/share/applications/explosion-demo.desktop \
            ./usr/share/icons/hicolor/32x32/apps/explosion-demo.png \
            ./usr/share/icons/hicolor/256x256/apps/explosion-demo.png \
            ./usr/share/doc/explosion-demo/copyright; do
    awk '{ print $NF }' "$work/contents.txt" | grep -qxF "$file" || fail "the package holds no $file"
done

depends=$(dpkg-deb --field "$deb" Depends)
for package in libsdl2-2.0-0 libpng16-16 libfreetype6 fonts-dejavu-core; do
    echo ", $depends," | grep -q ", $package[ ,]" || fail "the package does not depend on $package: $depends"
done

mkdir -p "$work/contents"
dpkg-deb --extract "$deb" "$work/contents" || fail "dpkg-deb cannot unpack the package"
copyright="$work/contents/usr/share/doc/explosion-demo/copyright"
head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in the machine-readable format"
grep -qx "License: Expat" "$copyright" || fail "the copyright file names no MIT (Expat) licence"

# Errors and warnings fail; the rest is printed for whoever reads the log.
lintian --allow-root --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1
status=$?
cat "$work/lintian.txt"
[ $status -eq 0 ] || fail "lintian found errors or warnings"
echo "deb_check: passed"
