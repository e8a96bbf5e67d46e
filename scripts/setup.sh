#!/usr/bin/env bash
# Installs the Debian packages the project needs: with no argument everything
# to build, test and run it; with "game" only what building and running the
# game needs (scripts/run.sh).
# Idempotent and quiet when everything is present: the package index is only
# refreshed when something is missing.
#   scripts/setup.sh [game]
set -euo pipefail

game_packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # the build configures its tests and benchmarks too; the packer checks JSON with RapidJSON
  googletest libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  # file system, archive and data formats
  zlib1g-dev libminizip-dev libjsmn-dev
  # text editing (the IME's local editor)
  libstb-dev
  # platform, window and input
  libsdl2-dev
  # the Steam stand-in's UDP paths to peers: ICE (with STUN and TURN) over libnice
  libnice-dev
  # graphics: OpenGL through GLEW; Mesa's llvmpipe over EGL draws headless (stb_image is in libstb-dev above)
  libglew-dev libgl-dev libgl1-mesa-dri libegl1 libegl-mesa0
  # text: the console fonts the placeholder bitmap fonts are made from
  console-setup-linux
  # audio
  libsndfile1-dev
  # sprite files: LZ4-compressed atlas images
  liblz4-dev
  # video: WebM (VP8, VP9, Vorbis); MPEG-1 through FFmpeg's libraries
  libvpx-dev libwebm-dev libvorbis-dev libogg-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  # ffmpeg makes the placeholder logo videos of the game's archive (and the test videos)
  ffmpeg
  # debug UI: Dear ImGui
  libimgui-dev
  # scripting: Lua 5.3 for the UI documents and the vehicle stages' level scripts
  liblua5.3-dev
  # the packer converts the vehicle stages' glTF 2.0 models
  libtinygltf-dev
)

test_packages=(
  # fuzzing: clang with libFuzzer
  clang-14 libclang-rt-14-dev
  # Info-ZIP: the archive tests read its stored, streamed and zip64 archives; the Windows package's test unpacks it
  zip unzip
  # windows build: mingw-w64 cross compiler; tests run under Wine on Xvfb (Direct3D 12 through lavapipe)
  g++-mingw-w64-x86-64-posix wine64 xvfb xauth mesa-vulkan-drivers
  # online play between test hosts: network namespaces, delay and loss on their links (the kernel has no netem),
  # NAT routers, the ping that waits for each host's link, and coturn, their STUN server and TURN relay
  iproute2 vde-switch vde-wirefilter nftables iputils-ping coturn
  # the Windows build's libraries come from Debian's source packages (scripts/windows_deps.sh)
  dpkg-dev
)

packages=("${game_packages[@]}")
if [ "${1:-}" != game ]; then
  packages+=("${test_packages[@]}")
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# apt-get source needs deb-src entries: the same mirrors and suites as the
# machine's Debian entries (deb822 .sources files), in a file of our own.
deb_src=/etc/apt/sources.list.d/orrin-deb-src.sources
if [ "${1:-}" != game ] && [ ! -f "$deb_src" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
  echo "setup: adding $deb_src"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo_cmd[@]}" tee "$deb_src" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
elif [ "${1:-}" != game ] && [ ! -f "$deb_src" ] && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  echo "setup: adding deb-src lines to /etc/apt/sources.list"
  grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${sudo_cmd[@]}" tee -a /etc/apt/sources.list >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
