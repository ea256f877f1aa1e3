#!/usr/bin/env bash
# Builds the loader and saves a picture of its main window as it first shows, then closes it.
#   scripts/screenshot.sh [--xvfb] [--maximized] [out.png]   default: build/screenshot.png
# It runs on Qt's offscreen platform, so no display is needed; with --xvfb it runs under a
# virtual X server of 1280x800 instead (xvfb-run, which the set-up's screen group installs).
# --maximized opens the window maximised. The window asks the program for the picture itself
# (SORVANE_SCREENSHOT, see src/ui/qt/qt_host.h). The home folder is a fresh temporary one unless
# SORVANE_HOME is set, so your own Books are never touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
xvfb=0
maximized=0
while [ $# -gt 0 ]; do
  case "$1" in
    --xvfb) xvfb=1; shift ;;
    --maximized) maximized=1; shift ;;
    *) break ;;
  esac
done
out="$(realpath -m "${1:-$root/build/screenshot.png}")"

if [ "$xvfb" = 1 ]; then "$root/scripts/setup.sh" run screen; else "$root/scripts/setup.sh" run; fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_TESTS=OFF -DSORVANE_BENCH=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target sorvane-loader >/dev/null

home="${SORVANE_HOME:-$(mktemp -d)}"
mkdir -p "$home" "$(dirname "$out")"
rm -f "$out"
# A configuration folder of its own: the window's remembered size is neither used nor changed.
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"
export SORVANE_HOME="$home" SORVANE_SCREENSHOT="$out" SORVANE_SCREENSHOT_MAXIMIZED="$maximized"
if [ "$xvfb" = 1 ]; then
  QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/src/ui/qt/sorvane-loader"
else
  QT_QPA_PLATFORM=offscreen timeout 60 "$root/build/src/ui/qt/sorvane-loader"
fi
if [ ! -s "$out" ]; then
  echo "no screenshot was written" >&2
  exit 1
fi
echo "$out"
