#!/usr/bin/env bash
# Installs what building and running the game needs, builds the release
# preset's game and starts it.
# Arguments are passed to the game (for example: --gfx opengl).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh game
cmake --preset release >/dev/null
cmake --build --preset release --target orrin
exec build/release/orrin/orrin "$@"
