#!/bin/sh
# Installs what the build needs, builds the Release plug-in, installs the VST3 and
# LV2 bundles into the user's plug-in folders and starts the stand-alone app.
set -eu
cd "$(dirname "$0")/.."

sh tools/packages.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target Virelune_VST3 Virelune_LV2 Virelune_Standalone

# With sudo the bundles go to the invoking user's folders, not root's.
user="${SUDO_USER:-$(id -un)}"
home=$(getent passwd "$user" | cut -d: -f6)
artefacts=build/release/Virelune_artefacts/Release

for kind in vst3 lv2; do
    folder="$home/.$kind"
    bundle="$artefacts/$(echo "$kind" | tr a-z A-Z)/Virelune.$kind"
    mkdir -p "$folder"
    rm -rf "$folder/Virelune.$kind"
    cp -R "$bundle" "$folder/"
    chown -R "$user" "$folder" 2>/dev/null || true
    echo "Installed $folder/Virelune.$kind"
done

if [ -n "${DISPLAY:-}" ]; then
    exec "$artefacts/Standalone/Virelune"
else
    echo "No display: start $artefacts/Standalone/Virelune from a desktop session."
fi
