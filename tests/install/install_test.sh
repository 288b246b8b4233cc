#!/usr/bin/env bash
# Installs the build tree into a temporary DESTDIR, under a prefix of its own,
# as a packager does, and checks what a desktop and a shell get from it: the
# exact set of files, a valid desktop entry and MIME package that make a file
# manager offer Quorlin for a VCD (by name and by content), icons of the sizes
# their folders promise, manual pages that cover every option of --help, and
# installed programs that run.
# Usage: install_test.sh BUILD_DIR EXAMPLE.vcd
set -euo pipefail
build=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/opt/quorlin-check
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >/dev/null
top=$work/root$prefix

icon_sizes=(16 22 24 32 48 64 128 256)
expected=(bin/quorlin bin/quorlin-inspect
          share/applications/quorlin.desktop share/mime/packages/quorlin.xml
          share/man/man1/quorlin.1.gz share/man/man1/quorlin-inspect.1.gz
          share/icons/hicolor/scalable/apps/quorlin.svg)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/quorlin.png")
done
# Everything lands under DESTDIR + prefix, and nothing else is installed.
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(cd "$work/root" && find . -type f | sed "s|^\./${prefix#/}/||" | sort) ||
  fail "installed files differ from the list above (< expected, > installed)"
for program in quorlin quorlin-inspect; do
  [ -x "$top/bin/$program" ] || fail "$program is not executable"
done

for size in "${icon_sizes[@]}"; do
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$top/share/icons/hicolor/${size}x${size}/apps/quorlin.png" |
                           awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$width x $height" = "$size x $size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

entry=$top/share/applications/quorlin.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -qx 'Exec=quorlin %f' "$entry" || fail "the entry does not start quorlin on the file"
xmllint --noout "$top/share/mime/packages/quorlin.xml" || fail "the MIME package is not well-formed"

# What Debian's triggers do after dpkg -i, then ask GIO, as a file manager does.
export XDG_DATA_DIRS=$top/share XDG_DATA_HOME=$work/empty XDG_CONFIG_HOME=$work/empty
export XDG_CONFIG_DIRS=$work/empty PATH=$top/bin:$PATH
update-mime-database "$top/share/mime"
update-desktop-database "$top/share/applications"
type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
mkdir "$work/files"
cp "$example" "$work/files/named.vcd"
cp "$example" "$work/files/unnamed"
printf '$dumpvars is a word in this note\n' > "$work/files/note"
printf 'no header here\0' > "$work/files/named.fst"
# The first bytes of an FST file: its header block, or the gzip wrapper.
printf '\0\0\0\0\0\0\0\1\111\0\0' > "$work/files/fst_header"
printf '\376\0\0\0\0\0\0\3\172\0\0\0\0\0\0\5\272\37\213\10' > "$work/files/fst_wrapped"
while read -r file type; do
  [ "$(type_of "$work/files/$file")" = "$type" ] || fail "$file is not taken for $type"
done <<END
named.vcd application/vnd.gtkwave-vcd
unnamed application/vnd.gtkwave-vcd
note text/plain
named.fst application/vnd.gtkwave-fst
fst_header application/vnd.gtkwave-fst
fst_wrapped application/vnd.gtkwave-fst
END
sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | grep . | while read -r type; do
  # Read the whole answer: grep -q stopping early would break gio's pipe.
  offered=$(gio mime "$type")
  grep -q 'quorlin\.desktop' <<<"$offered" || fail "Quorlin is not offered for $type"
done

for program in quorlin quorlin-inspect; do
  page=$(zcat "$top/share/man/man1/$program.1.gz" | groff -man -Tutf8 -ww -P-cbou 2>"$work/groff.err")
  [ -s "$work/groff.err" ] && fail "groff warns about the page of $program: $(cat "$work/groff.err")"
  # An option line is two spaces, the term, two or more spaces and its text.
  "$top/bin/$program" --help | sed -n 's/^  \([^ ]\)/\1/p' | sed 's/  .*//' | while read -r term; do
    grep -qF -- "$term" <<<"$page" || fail "the page of $program lacks $term"
  done
done

diff <("$top/bin/quorlin-inspect" "$example" --tree) <("$build/tools/quorlin-inspect" "$example" --tree) ||
  fail "the installed quorlin-inspect reads the example differently"
# Without a runtime folder, a start prints nothing but real trouble.
env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen \
  "$top/bin/quorlin" "$example" --screenshot "$work/window.png" 2>"$work/quorlin.err" ||
  fail "the installed quorlin failed: $(cat "$work/quorlin.err")"
[ -s "$work/window.png" ] || fail "the installed quorlin saved no screenshot"
[ -s "$work/quorlin.err" ] && fail "the installed quorlin printed: $(cat "$work/quorlin.err")"
echo "installed tree checked"
