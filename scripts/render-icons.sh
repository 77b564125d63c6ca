#!/usr/bin/env bash
# Renders the icon's PNGs (48, 128 and 256 px) from packaging/icons/qorvane.svg. Run it after
# changing the drawing and commit the PNGs with it; the build installs them as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v rsvg-convert >/dev/null; then
  echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2
  exit 1
fi
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" "$root/packaging/icons/qorvane.svg" \
    -o "$root/packaging/icons/qorvane-$size.png"
done
