#!/bin/sh
# Configures and builds the shipping plug-in (VST3, LV2, stand-alone) in the given
# folder, with the tests and benchmarks off, so that it needs only the build packages.
# Further arguments go to CMake's configure step.
set -eu
cd "$(dirname "$0")/.."

folder="$1"
shift

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVIRELUNE_BUILD_TESTS=OFF -DVIRELUNE_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$folder" --target Virelune_VST3 Virelune_LV2 Virelune_Standalone
