#!/bin/sh
# Installs what the tests need, builds everything in one Release configuration and
# runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."

sh tools/packages.sh test

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
