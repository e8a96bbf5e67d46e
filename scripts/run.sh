#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# Arguments are passed to the game (for example: --gfx opengl).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orrin
exec build/release/orrin/orrin "$@"
