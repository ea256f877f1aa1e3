#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a plain build with warnings as errors (its
# suite also makes the Debian package and fails on any error or warning of lintian's), the
# checks of .clang-tidy over every source of src/ and plugins/, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh" run test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== plain build"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j"$jobs"

echo "== clang-tidy"
# Every translation unit of src/ and plugins/ in the plain build's compile_commands.json, and the
# headers of those folders; .clang-tidy makes any warning an error. The log keeps the command
# lines; only the diagnostics are shown.
tidy_log="$root/build-test/clang-tidy.log"
if ! run-clang-tidy -p "$root/build-test" -j"$jobs" -quiet -header-filter="^$root/(src|plugins)/" \
    "^$root/(src|plugins)/" >"$tidy_log" 2>&1; then
  grep -v -e '^clang-tidy' -e '^[0-9]* warnings\? generated\.$' "$tidy_log"
  echo "clang-tidy: warnings above (whole log in $tidy_log)"
  exit 1
fi

echo "== address and undefined-behaviour sanitizers"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSORVANE_WERROR=ON \
  -DSORVANE_SANITIZE=ON -DSORVANE_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs"

if command -v clang++ >/dev/null; then
  echo "== fuzzing (short, bounded)"
  cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORVANE_FUZZ=ON -DSORVANE_GUI=OFF -DSORVANE_TESTS=ON -DSORVANE_BENCH=OFF >/dev/null
  cmake --build "$root/build-fuzz" -j"$jobs" --target fuzz_targets
  ctest --test-dir "$root/build-fuzz" --output-on-failure -L fuzz
fi
