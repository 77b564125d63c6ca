#!/usr/bin/env bash
# Builds the Debian package build/package/qorvane_<version>_amd64.deb and checks it with lintian,
# desktop-file-validate and appstreamcli. Install it with: sudo apt install ./build/package/qorvane_*.deb
#   scripts/package.sh [BUILD_DIR]     (an existing build other than build/ is only brought up to date)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "${1:-}" ]]; then
  build="$(cd "$1" && pwd)"
  cmake --build "$build"
else
  "$root/scripts/build.sh"
  build="$root/build"
fi

# lintian is needed by this check alone, so the common install leaves it out.
if ! command -v lintian >/dev/null; then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends lintian
fi

cd "$build"
rm -f package/qorvane_*.deb
cpack --config CPackConfig.cmake >/dev/null
debs=(package/qorvane_*_amd64.deb)
deb="${debs[0]}"
[[ -f "$deb" ]] || { echo "cpack made no qorvane_*_amd64.deb" >&2; exit 1; }

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

status=0
echo "== lintian"
lintian "$deb" || status=1
echo "== desktop-file-validate"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || status=1
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml || status=1
if ((status == 0)); then
  echo "$build/$deb"
fi
exit "$status"
