#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program in its prepared folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
# The program's data files are those of the folder it starts in.
cd "$root/build/run"
exec "$root/build/qorvane" "$@"
