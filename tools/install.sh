#!/bin/sh
# Installs what the build needs, builds the Release plug-in, installs the VST3 and
# LV2 bundles into the user's plug-in folders and starts the stand-alone app.
set -eu
cd "$(dirname "$0")/.."

sh tools/packages.sh build

# A build folder of its own, configured without the tests: it needs only the build
# packages and never shares a cache with the test builds.
sh tools/build-plugin.sh build/install

# With sudo the bundles go to the invoking user's folders, not root's.
user="${SUDO_USER:-$(id -un)}"
home=$(getent passwd "$user" | cut -d: -f6)
artefacts=build/install/Virelune_artefacts/Release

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
