#!/usr/bin/env bash
# Set-up, build and every test: the one command of the README (and of CI).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
summary=$(mktemp)
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600) | tee "$summary"

# Fuzz targets: built with clang's libFuzzer and run briefly on their corpora.
if [[ -f fuzz/CMakeLists.txt ]]; then
    bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
fi

# The closing line counts the tests of ctest's summary.
read -r total failed < <(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2 \1/p' "$summary" | tail -n 1)
rm -f "$summary"
echo "tests: $((total - failed)) passed, $failed failed"
