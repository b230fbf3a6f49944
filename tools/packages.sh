#!/bin/sh
# Installs the Debian 12 packages that building the plug-in and running its tests
# need. Does nothing for packages already installed. Run as root.
set -eu

BUILD_PACKAGES="build-essential cmake ninja-build pkg-config ccache
  juce-modules-source juce-tools
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl1-mesa-dev"

# llvm brings llvm-symbolizer, through which the sanitizers name the functions in their
# reports; the leak check's suppressions match those names.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  lilv-utils alsa-utils sox openbox clang libclang-rt-14-dev llvm"

case "${1:-build}" in
    build) wanted="$BUILD_PACKAGES" ;;
    test) wanted="$BUILD_PACKAGES $TEST_PACKAGES" ;;
    *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "These packages are missing:$missing" >&2
        echo "Run this script as root, or install them with apt-get." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
fi
