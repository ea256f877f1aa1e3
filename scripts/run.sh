#!/usr/bin/env bash
# Sets up what running needs (no test packages), builds and starts the loader; files named
# after it are added to the current Book (scripts/run.sh song.mid). The Books live in a
# per-user folder that survives rebuilds (see README.md); pass SORVANE_HOME to use another one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_TESTS=OFF -DSORVANE_BENCH=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target sorvane-loader sorvane-tool CondMgr InstAide
export SORVANE_HOME="${SORVANE_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/sorvane-loader}"
mkdir -p "$SORVANE_HOME"
exec "$root/build/src/ui/qt/sorvane-loader" "$@"
