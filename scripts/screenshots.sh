#!/usr/bin/env bash
# Takes the README's pictures again: starts the built window under Xvfb in a fresh program
# folder, and saves docs/main-window.png and docs/processing-page.png (the page "处理重复号码"
# with a list loaded through its "导入文件" button, as a person would).
#   scripts/screenshots.sh [BUILD_DIR]     (after scripts/build.sh; BUILD_DIR defaults to build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
desktop="$(cd "${1:-$root/build}" && pwd)/qorvane-desktop"
[[ -x "$desktop" ]] || { echo "build first: scripts/build.sh" >&2; exit 1; }

# What this script needs and nothing else does.
needed=()
command -v Xvfb >/dev/null || needed+=(xvfb)
command -v xdotool >/dev/null || needed+=(xdotool)
[[ -x /usr/bin/import ]] || needed+=(imagemagick)
if ((${#needed[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${needed[@]}"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number of our own.
display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1100x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Lists to load: made-up numbers of the shipped prefixes, some of them twice.
numbers() {
  awk -v seed="$1" -v count="$2" 'BEGIN {
    srand(seed)
    split("134 135 136 137 138 139 150 151 152 157 158 159 182 187 188 130 131 132 155 156 185 186 133 153 180 189", p, " ")
    for (i = 0; i < count; i++) {
      n = sprintf("%s%08d", p[1 + int(rand() * 26)], int(rand() * 100000000))
      print n
      if (rand() < 0.15) print n
    }
  }'
}
numbers 7 120 >"$work/numbers.txt"
numbers 11 80 >"$work/more.txt"

# A window of its own, its data in a fresh folder, on an empty home.
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" "$desktop" --dir "$work/folder" \
  >"$work/desktop.log" 2>&1 &
pids+=($!)
window="$(xdotool search --sync --onlyvisible --name 'Qorvane' | head -n 1)"
xdotool windowmove "$window" 0 0
sleep 3 # the side bar's page and the fonts settle

shoot() {
  import -window "$1" "png:$2"
  echo "saved $2"
}
mkdir -p "$root/docs"
shoot "$window" "$root/docs/main-window.png"

# The page button "处理重复号码" (left column), then "导入文件" of the list "原始号码"; the numbers
# go down to "目标号码" ("全部号码" ↓↓↓), and a second file comes into "原始号码".
import_file() {
  xdotool mousemove --window "$window" 230 112 click 1
  # Qt's own file dialog, which takes the keyboard: type the path into its file name.
  xdotool search --sync --onlyvisible --name '^(Open|打开)$' >/dev/null
  sleep 1
  xdotool type --delay 20 "$1"
  xdotool key Return
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^(Open|打开)$' >/dev/null || break
    sleep 0.1
  done
  sleep 1
}
xdotool mousemove --window "$window" 63 204 click 1
sleep 1
import_file "$work/numbers.txt"
xdotool mousemove --window "$window" 722 334 click 1
sleep 1
import_file "$work/more.txt"
shoot "$window" "$root/docs/processing-page.png"
