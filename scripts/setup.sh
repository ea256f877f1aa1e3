#!/usr/bin/env bash
# Installs the Debian packages that a part of the work needs, when they are missing:
#   scripts/setup.sh [run] [test] [screen]
#     run     building and running the loader and the tool (the default)
#     test    and the test suite: GoogleTest, the sanitizers' and fuzzers' clang, clang-tidy,
#             the independent readers that check our output, the packaging checks
#     screen  a virtual X server, for scripts/screenshot.sh --xvfb
# scripts/run.sh asks for run, scripts/test.sh for run and test.
set -euo pipefail

# To build and run: the compiler and CMake, Qt 6 Widgets (with the OpenGL headers its CMake
# files look for), python3, which draws the icons at build time, and scdoc, which makes the
# manual pages. Playing a song needs a synthesizer (fluidsynth with fluid-soundfont-gm, or
# timidity), opening a queue folder needs xdg-utils: the window says so when they are missing,
# and runs without them.
run_packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  python3 scdoc
)
# To test: GoogleTest and Google Benchmark; clang with its sanitizer and fuzzer runtimes, and
# clang-tidy; python3-mido, midicsv and Palm::PDB, which read what we write without our code,
# and Node.js with npm, which installs the palm-pdb reader into the build tree; hyperfine for
# the benchmarks of whole runs; the validators of the desktop files, and dpkg-dev and lintian
# for the package check (dpkg-shlibdeps names the package's dependencies, lintian judges the
# package made).
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-tidy
  python3-mido midicsv libpalm-pdb-perl nodejs npm
  hyperfine
  desktop-file-utils appstream dpkg-dev lintian
)
screen_packages=(xvfb xauth)

[ $# -eq 0 ] && set -- run
packages=()
for group in "$@"; do
  case "$group" in
    run) packages+=("${run_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    screen) packages+=("${screen_packages[@]}") ;;
    *) echo "setup.sh: unknown group '$group' (run, test or screen)" >&2; exit 2 ;;
  esac
done

# Packages that count as present when their program is on PATH: Node.js from its makers'
# own packages brings npm and refuses Debian's npm beside it.
declare -A program_of=([nodejs]=node [npm]=npm)

missing=()
for p in "${packages[@]}"; do
  if [ -n "${program_of[$p]:-}" ] && command -v "${program_of[$p]}" >/dev/null; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
