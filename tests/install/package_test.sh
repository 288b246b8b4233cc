#!/usr/bin/env bash
# Builds the Debian package of the build tree and checks that its dependencies
# were computed from the programs (Debian's Qt and C runtime packages) and that
# it holds exactly what `cmake --install` puts under /usr.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null 2>"$work/cpack.err") || fail "cpack -G DEB failed: $(cat "$work/cpack.err")"
packages=("$work"/package/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single .deb"
package=${packages[0]}

depends=$(dpkg-deb --field "$package" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qF ", $library (>= " <<<", $depends" || fail "Depends lacks $library: $depends"
done

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
diff <(cd "$work/root" && find . -type f | sort) \
     <(dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sort) ||
  fail "the package holds other files than the install (< installed, > packed)"
echo "package checked: Depends: $depends"
