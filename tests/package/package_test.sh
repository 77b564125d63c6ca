#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the build, its contents listed, its
# desktop entry and metainfo validated, unpacked into a temporary root with dpkg -x, and its
# qorvane run from an empty folder with an empty home.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/qorvane_*.deb)
deb="${debs[0]}"
[[ -f "$deb" ]] || fail "cpack made no qorvane_*.deb"
version="$(dpkg-deb -f "$deb" Version)"
[[ "$(basename "$deb")" == "qorvane_${version}_amd64.deb" ]] || fail "named $(basename "$deb")"

echo "== contents"
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' | tee "$work/contents"
for path in usr/bin/qorvane usr/bin/qorvane-desktop \
  usr/share/qorvane/sys.ini usr/share/qorvane/data.mdb usr/share/qorvane/add.dat \
  usr/share/icons/hicolor/scalable/apps/qorvane.svg \
  usr/share/icons/hicolor/48x48/apps/qorvane.png \
  usr/share/icons/hicolor/128x128/apps/qorvane.png \
  usr/share/icons/hicolor/256x256/apps/qorvane.png \
  usr/share/man/man1/qorvane.1.gz usr/share/man/man1/qorvane-desktop.1.gz \
  usr/share/bash-completion/completions/qorvane \
  usr/share/doc/qorvane/copyright usr/share/doc/qorvane/changelog.gz; do
  grep -q " \./$path\$" "$work/contents" || fail "no /$path in the package"
done
grep -q ' \./usr/share/applications/.*\.desktop$' "$work/contents" || fail "no desktop entry"
grep -q ' \./usr/share/metainfo/.*\.metainfo\.xml$' "$work/contents" || fail "no metainfo"

echo "== dependencies"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "$depends"
for library in libc6 libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libsqlite3-0 \
  libcurl4 qt6-qpa-plugins qt6-translations-l10n; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library"
done

dpkg -x "$deb" "$work/root"
echo "== desktop-file-validate"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
grep -q '^Name\[zh_CN\]=' "$work"/root/usr/share/applications/*.desktop || fail "no Chinese name"
grep -q '^Comment\[zh_CN\]=' "$work"/root/usr/share/applications/*.desktop ||
  fail "no Chinese comment"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml

echo "== the installed program"
mkdir "$work/empty" "$work/home"
run() {
  (cd "$work/empty" && env -u XDG_DATA_HOME HOME="$work/home" PATH="$work/root/usr/bin:$PATH" "$@")
}
out="$(run qorvane lookup 13800138000)"
echo "$out"
[[ "$out" == $'13800138000\t北京市\t移动' ]] || fail "lookup printed '$out'"
for file in sys.ini data.mdb add.dat; do
  cmp -s "$work/home/.local/share/qorvane/$file" "$work/root/usr/share/qorvane/$file" ||
    fail "the per-user $file is not the installed template"
done
[[ -z "$(ls -A "$work/empty")" ]] || fail "the current folder got files"
help="$(run qorvane --help)"
[[ "$help" == *"Program folder in use: $work/home/.local/share/qorvane"* ]] ||
  fail "--help does not name the per-user folder"
# The window's executable finds every library it links.
if ldd "$work/root/usr/bin/qorvane-desktop" | grep -q 'not found'; then
  fail "qorvane-desktop lacks a library"
fi
zcat "$work/root/usr/share/man/man1/qorvane.1.gz" | grep -q 'lookup' || fail "manual page"

echo "== bash completion"
completions="$(run bash -c 'source "$1"; COMP_WORDS=(qorvane lo); COMP_CWORD=1; _qorvane
                            echo "${COMPREPLY[*]}"
                            COMP_WORDS=(qorvane export re); COMP_CWORD=2; _qorvane
                            echo "${COMPREPLY[*]}"' _ \
  "$work/root/usr/share/bash-completion/completions/qorvane")"
[[ "$completions" == $'lookup\nrepeat region' ]] || fail "completion gave '$completions'"

echo "package test: passed"
