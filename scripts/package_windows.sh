#!/usr/bin/env bash
# Builds the Windows program and its package, build/windows/orrin-windows.zip
# (the build's target orrin_package: a folder orrin/ with orrin.exe, the
# assets.pie beside it and a short readme with the keys), and prints the
# package's path. The release preset packs the assets it ships.
#   scripts/package_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target orrin_assets >&2
[ -f build/windows/build.ninja ] || cmake --preset windows >/dev/null
cmake --build --preset windows --target orrin_package >&2
echo "$PWD/build/windows/orrin-windows.zip"
