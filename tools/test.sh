#!/bin/sh
# Installs what the tests need, then builds and runs the whole test suite in three
# configurations, after checking that the install's own build needs none of the
# test packages:
#   build/install-check  the plug-in exactly as tools/install.sh builds it
#   build/release        every test, in the Release build that ships
#   build/sanitize       the same tests (the real-time watch off: the sanitizers
#                        replace what it watches) and the fuzz targets under Clang's
#                        address and undefined-behaviour sanitizers
#   build/threads        the tests that run threads against each other, under
#                        ThreadSanitizer
set -eu
cd "$(dirname "$0")/.."

sh tools/packages.sh test

jobs=$(nproc 2>/dev/null || echo 2)

# Paths inside the checkout count as relative for the compiler cache, so build folders
# with the same flags share their objects.
export CCACHE_BASEDIR="$PWD"

# The install's build, with the test packages made unfindable: fails here when the
# install path comes to need one of them, although this machine has them all.
sh tools/build-plugin.sh build/install-check \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure --no-tests=error

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVIRELUNE_SANITIZE=address,undefined -DVIRELUNE_FUZZ=ON -DVIRELUNE_BUILD_BENCHMARKS=OFF
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure --no-tests=error

cmake -S . -B build/threads -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVIRELUNE_SANITIZE=thread -DVIRELUNE_BUILD_BENCHMARKS=OFF
cmake --build build/threads -j "$jobs" --target virelune_engine_tests virelune_learn_tests virelune_plugin_tests \
    virelune_host_tests
ctest --test-dir build/threads --output-on-failure --no-tests=error -R "^(engine|learn|plugin|host)$"
