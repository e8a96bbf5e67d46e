#!/usr/bin/env bash
# Builds the libraries the Windows build of the game links, which Debian ships
# only for Linux, from Debian's own source packages (apt-get source, through the
# deb-src entry scripts/setup.sh adds) with mingw-w64, each configured down to
# what the engine uses, and prints the folder that holds them:
#   include/  the headers, laid out as the Linux packages lay them out
#   lib/      static libraries (libz, libminizip, liblz4, libogg, libvorbis,
#             libvorbisfile, libsndfile, libavformat, libavcodec,
#             libswresample, libavutil, libwebm, liblua5.3, libimgui)
#   versions.txt  the source packages and versions built
#
#   scripts/windows_deps.sh
#
# Each library is built at the source version of the Linux package the Linux
# build uses (so both builds run the same code). The folder is
#   ${ORRIN_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orrin-windows-deps}/<key>
# where the key hashes those versions, this script and the cross compiler's
# version: a folder made earlier is used as it is, so a fresh clone on the same
# machine builds nothing. Builds run at nice 10 with ORRIN_DEPS_JOBS jobs
# (default 6); a lock keeps two builds of one key from running at once.
# Progress goes to standard error; standard output holds only the folder.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ORRIN_DEPS_JOBS:-6}"
triple=x86_64-w64-mingw32
cc="$triple-gcc-posix"
cxx="$triple-g++-posix"
ar="$triple-ar"

# Source package and the installed binary package whose source version is built.
sources=(
  "zlib zlib1g-dev"
  "minizip libminizip-dev"
  "lz4 liblz4-dev"
  "libogg libogg-dev"
  "libvorbis libvorbis-dev"
  "libsndfile libsndfile1-dev"
  "ffmpeg libavcodec-dev"
  "libwebm libwebm-dev"
  "lua5.3 liblua5.3-dev"
  "imgui libimgui-dev"
)

say() { echo "windows_deps: $*" >&2; }
fail() { say "$*"; exit 1; }

command -v "$cc" >/dev/null || fail "$cc is missing (scripts/setup.sh installs it)"
versions=""
for entry in "${sources[@]}"; do
  read -r src bin <<<"$entry"
  v="$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null)" || fail "$bin is not installed (scripts/setup.sh installs it)"
  versions+="$src=$v"$'\n'
done
key="$( { printf '%s' "$versions"; "$cc" --version | head -n1; cat "$0"; } | sha256sum | cut -c1-16)"
cache="${ORRIN_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orrin-windows-deps}"
dir="$cache/$key"

if [ -f "$dir/versions.txt" ]; then
  echo "$dir"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$dir/versions.txt" ]; then
  echo "$dir"
  exit 0
fi

start=$SECONDS
work="$(mktemp -d "$cache/.work-$key-XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
mkdir -p "$prefix/include" "$prefix/lib"
cd "$work"

say "fetching the source packages"
while read -r pin; do
  [ -n "$pin" ] || continue
  (cd "$work" && apt-get source -qq --only-source "$pin" >/dev/null 2>"$work/apt.log") \
    || { cat "$work/apt.log" >&2; fail "apt-get source $pin failed (does scripts/setup.sh's deb-src entry exist?)"; }
done <<<"$versions"
# The unpacked tree of source package $1.
tree() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }

run() { nice -n 10 "$@"; }
# mingw-w64's own printf family (Lua writes its numbers with it), as the game's build uses.
cflags=(-O2 -DNDEBUG -D__USE_MINGW_ANSI_STDIO=1)

# Compiles the C or C++ files given after "--" into the static library $1 (in
# lib/), with the compiler flags given before "--".
compile_lib() {
  local lib="$1"; shift
  local flags=() files=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  files=("$@")
  local objs="$work/obj-$lib"
  mkdir -p "$objs"
  printf '%s\n' "${files[@]}" | nice -n 10 xargs -P "$jobs" -I{} sh -c '
    f="$1"; shift; o="$0/${f##*/}.o"
    case "$f" in *.c) c='"$cc"';; *) c='"$cxx"';; esac
    exec $c "$@" -c "$f" -o "$o"' "$objs" {} "${cflags[@]}" "${flags[@]}"
  rm -f "$prefix/lib/$lib"
  "$ar" rcs "$prefix/lib/$lib" "$objs"/*.o
}

# CMake projects build with a toolchain of their own that also finds what was
# built before them.
cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
cmake_lib() {
  local src="$1"; shift
  run cmake -S "$src" -B "$src/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    "$@" >"$src/configure.log" 2>&1 || { cat "$src/configure.log" >&2; fail "configuring $src failed"; }
  run cmake --build "$src/build-win" -j "$jobs" >"$src/build.log" || { tail -n 40 "$src/build.log" >&2; fail "building $src failed"; }
  cmake --install "$src/build-win" >/dev/null
}

say "zlib"
z="$(tree zlib)"
compile_lib libz.a -- "$z"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"

say "minizip (reading archives)"
m="$(tree minizip)"
compile_lib libminizip.a -I"$prefix/include" -- "$m"/{ioapi,unzip}.c
mkdir -p "$prefix/include/minizip"
cp "$m"/{ioapi,unzip,crypt}.h "$prefix/include/minizip/"

say "lz4 (block decompression)"
l="$(tree lz4)"
compile_lib liblz4.a -- "$l/lib/lz4.c"
cp "$l/lib/lz4.h" "$prefix/include/"

say "libogg"
cmake_lib "$(tree libogg)" -DINSTALL_DOCS=OFF

say "libvorbis (libvorbis, libvorbisfile)"
cmake_lib "$(tree libvorbis)"
rm -f "$prefix/lib/libvorbisenc.a"

# WAV and the other uncompressed kinds only: FLAC, Opus and MPEG need
# libraries of their own that nothing the game ships uses, and Ogg Vorbis goes
# through libvorbisfile.
say "libsndfile (uncompressed kinds)"
cmake_lib "$(tree libsndfile)" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_MANPAGES=OFF

# The MPEG-1 player: the program stream demuxer with its MPEG video and audio
# parsers, the MPEG-1 video and layer II decoders and the resampler; the WebM
# player: the VP8 and VP9 decoders (its container and sound have libraries of
# their own). Nothing is detected from the host.
say "ffmpeg (MPEG-1, MP2, VP8, VP9)"
f="$(tree ffmpeg)"
mkdir -p "$f/build-win"
(cd "$f/build-win" && run ../configure --prefix="$prefix" --enable-cross-compile --arch=x86_64 --target-os=mingw32 \
  --cross-prefix="$triple-" --cc="$cc" --cxx="$cxx" --pkg-config=false \
  --enable-static --disable-shared --disable-autodetect --enable-w32threads --disable-x86asm \
  --disable-programs --disable-doc --disable-debug --disable-network \
  --disable-avdevice --disable-avfilter --disable-swscale --disable-postproc \
  --disable-everything \
  --enable-demuxer=mpegps --enable-parser=mpegvideo,mpegaudio \
  --enable-decoder=mpeg1video,mp2,mp2float,vp8,vp9 >"$f/configure.log") \
  || { tail -n 40 "$f/configure.log" >&2; fail "configuring ffmpeg failed"; }
run make -C "$f/build-win" -j "$jobs" >"$f/build.log" 2>&1 || { tail -n 40 "$f/build.log" >&2; fail "building ffmpeg failed"; }
make -C "$f/build-win" install >/dev/null 2>&1

say "libwebm (the parser)"
w="$(tree libwebm)"
compile_lib libwebm.a -I"$w/webm_parser" -I"$w/webm_parser/include" -I"$w" -std=c++11 -- "$w"/webm_parser/src/*.cc
mkdir -p "$prefix/include/webm"
cp "$w"/webm_parser/include/webm/*.h "$prefix/include/webm/"

say "lua 5.3"
u="$(tree lua5.3)"
lua_core=(lapi lcode lctype ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring ltable ltm
          lundump lvm lzio lauxlib lbaselib lbitlib lcorolib ldblib liolib lmathlib loslib lstrlib ltablib lutf8lib
          loadlib linit)
lua_files=()
for n in "${lua_core[@]}"; do lua_files+=("$u/src/$n.c"); done
compile_lib liblua5.3.a -DLUA_COMPAT_5_2 -- "${lua_files[@]}"
mkdir -p "$prefix/include/lua5.3"
cp "$u"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua.hpp} "$prefix/include/lua5.3/"

# As Debian builds it: its rectangle packer and font rasteriser from the stb
# package (whose headers are seen through a folder of their own), compiled
# into the library here where Debian's libstb holds them.
say "imgui"
i="$(tree imgui)"
mkdir -p "$work/stb"
ln -s /usr/include/stb "$work/stb/stb"
printf '#define STB_RECT_PACK_IMPLEMENTATION\n#include <stb/stb_rect_pack.h>\n' >"$work/stb_rect_pack.c"
# The font packer packs with the rectangle packer when that is declared first.
printf '#include <stb/stb_rect_pack.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_truetype.h>\n' \
  >"$work/stb_truetype.c"
compile_lib libimgui.a -I"$i" -isystem "$work/stb" -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION \
  '-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>' -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION \
  '-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>' -- "$i"/{imgui,imgui_draw,imgui_tables,imgui_widgets,imgui_demo}.cpp \
  "$work/stb_rect_pack.c" "$work/stb_truetype.c"
mkdir -p "$prefix/include/imgui"
cp "$i"/{imgui.h,imconfig.h,imgui_internal.h,imstb_textedit.h,imstb_rectpack.h,imstb_truetype.h} "$prefix/include/imgui/"

rm -rf "$prefix/share" "$prefix/lib/pkgconfig" "$prefix/lib/cmake"
printf '%s' "$versions" >"$prefix/versions.txt"
mv "$prefix" "$dir"
say "built in $((SECONDS - start)) s into $dir"
echo "$dir"
