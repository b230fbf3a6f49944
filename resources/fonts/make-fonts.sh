#!/bin/sh
# How the TrueType files in this folder were made: once, by hand, on Debian 12 with
# npm and the woff2 package. The build uses the committed files and needs neither.
#
# Anton, Cinzel Decorative and PT Serif come from the font packages of the npm
# registry (their latin subsets, which hold every character the editor draws); IBM
# Plex Mono comes complete from IBM's own package. The WOFF2 files are decompressed
# to TrueType and renamed to the fonts' published file names, which the editor's
# resource names are derived from.
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fetch()
{
    tarball="$(npm pack --silent "$1")"
    mkdir "$2"
    tar -xzf "$tarball" -C "$2"
}

fetch @fontsource/anton@5.3.0 anton
fetch @fontsource/cinzel-decorative@5.3.0 cinzel
fetch @fontsource/pt-serif@5.3.0 ptserif
fetch @ibm/plex-mono@2.5.0 plex

convert()
{
    cp "$1" "$work/font.woff2"
    woff2_decompress "$work/font.woff2"
    mv "$work/font.ttf" "$here/$2"
}

convert anton/package/files/anton-latin-400-normal.woff2 Anton-Regular.ttf
convert plex/package/fonts/complete/woff2/IBMPlexMono-Regular.woff2 IBMPlexMono-Regular.ttf
convert plex/package/fonts/complete/woff2/IBMPlexMono-SemiBold.woff2 IBMPlexMono-SemiBold.ttf
convert cinzel/package/files/cinzel-decorative-latin-700-normal.woff2 CinzelDecorative-Bold.ttf
convert ptserif/package/files/pt-serif-latin-400-normal.woff2 PT_Serif-Web-Regular.ttf

cp anton/package/LICENSE "$here/OFL-Anton.txt"
cp plex/package/LICENSE.txt "$here/OFL-IBMPlexMono.txt"
cp cinzel/package/LICENSE "$here/OFL-CinzelDecorative.txt"
cp ptserif/package/LICENSE "$here/OFL-PTSerif.txt"
