#!/usr/bin/env bash
# Makes the videos the video tests and the decode benchmark play, with Debian's
# ffmpeg, into the folder given as the first argument.
#
#     make_test_videos.sh <folder>          the small test videos
#     make_test_videos.sh <folder> bench    the benchmark videos as well
#
# Every test video is a solid picture whose colour changes every half second,
# in the order of the table below, given directly as studio-range Y, Cb, Cr so
# a test compares decoded planes with known values. Keyframes fall every 15
# pictures (at every colour change), and the WebM files carry cue points, so
# seeks land on a change of colour. Sound, where there is any, is a 440 Hz
# sine tone as long as the picture.
#
# A file is made again only when it is missing or older than this script; each
# is written under a temporary name and renamed, so parallel runs never see a
# half-written file.
set -euo pipefail

out=${1:?usage: make_test_videos.sh <folder> [bench]}
set_name=${2:-test}
mkdir -p "$out"
script=${BASH_SOURCE[0]}

# Half-second segments: Y Cb Cr. Tests keep the same table.
colours=(
  "81 90 240"   # red
  "145 54 34"   # green
  "41 240 110"  # blue
  "210 16 146"  # yellow
)

# The time in seconds that ends segment $1, as text: 0.49, 0.99, ...
segment_end() { printf '%d.%02d' $((($1 * 50 + 49) / 100)) $((($1 * 50 + 49) % 100)); }

# A geq expression choosing component $1 of the segment the picture's time falls in.
# The boundaries sit between pictures (at 30 per second) so rounding cannot move one.
segment_expr() {
  local c=$1 e="" i
  for ((i = ${#colours[@]} - 1; i >= 0; i--)); do
    local v
    v=$(echo "${colours[$i]}" | cut -d' ' -f$((c + 1)))
    if [ -z "$e" ]; then e=$v; else e="if(lt(T\,$(segment_end $i))\,$v\,$e)"; fi
  done
  echo "$e"
}

lum=$(segment_expr 0)
cb=$(segment_expr 1)
cr=$(segment_expr 2)

# make <file> <ffmpeg arguments after the inputs...>: inputs come from $picture and $sound.
make() {
  local file=$out/$1
  shift
  if [ -f "$file" ] && [ "$file" -nt "$script" ]; then return 0; fi
  local tmp="$file.tmp.$$.${file##*.}"
  ffmpeg -hide_banner -loglevel error -nostdin -y "$@" "$tmp"
  mv -f "$tmp" "$file"
}

colour_source() {  # <width> <height> <seconds>
  echo "color=black:s=$1x$2:r=30:d=$3,format=yuv420p,geq=lum='$lum':cb='$cb':cr='$cr'"
}
tone_source() {  # <rate> <seconds>
  echo "sine=frequency=440:sample_rate=$1:duration=$2"
}

picture=$(colour_source 64 36 2)
vp8=(-c:v libvpx -g 15 -b:v 200k -deadline good -cpu-used 4)
vp9=(-c:v libvpx-vp9 -g 15 -b:v 200k -deadline good -cpu-used 4 -row-mt 1)
vorbis=(-c:a libvorbis -ac 2 -ar 48000 -q:a 2)
mpeg1=(-c:v mpeg1video -g 15 -bf 2 -q:v 2)
mp2=(-c:a mp2 -ac 2 -ar 44100 -b:a 128k)

make colours_vp8.webm -f lavfi -i "$picture" "${vp8[@]}" -an -f webm
make colours_vp9.webm -f lavfi -i "$picture" "${vp9[@]}" -an -f webm
make colours_vp8_vorbis.webm -f lavfi -i "$picture" -f lavfi -i "$(tone_source 48000 2)" \
  "${vp8[@]}" "${vorbis[@]}" -f webm
make colours_vp9_vorbis.webm -f lavfi -i "$picture" -f lavfi -i "$(tone_source 48000 2)" \
  "${vp9[@]}" "${vorbis[@]}" -f webm
make colours_mpeg1.mpg -f lavfi -i "$picture" -f lavfi -i "$(tone_source 44100 2)" \
  "${mpeg1[@]}" "${mp2[@]}" -f mpeg
make colours_mpeg1_silent.mpg -f lavfi -i "$picture" "${mpeg1[@]}" -an -f mpeg
# Narrow and odd-sized: a 17 x 9 picture, one second.
make narrow_vp8.webm -f lavfi -i "$(colour_source 17 9 1)" "${vp8[@]}" -an -f webm
# Truly odd-sized, 17 x 9 (the colours are drawn at full chroma first, since
# geq keeps only even sizes of 4:2:0 pictures), one second.
odd_source="color=black:s=17x9:r=30:d=1,format=yuv444p,geq=lum='$lum':cb='$cb':cr='$cr',format=yuv420p"
make odd_vp8.webm -f lavfi -i "$odd_source" "${vp8[@]}" -an -f webm
make odd_vp9.webm -f lavfi -i "$odd_source" "${vp9[@]}" -an -f webm
# A single picture (red).
make one_picture_mpeg1.mpg -f lavfi -i "$(colour_source 64 36 0.0334)" -frames:v 1 "${mpeg1[@]}" -an -f mpeg

if [ "$set_name" = bench ]; then
  # Moving test patterns, 4 seconds at 30 pictures a second, at the two benchmark sizes.
  for size in 480x270 1920x1080; do
    pattern="testsrc2=s=$size:r=30:d=4,format=yuv420p"
    make "bench_vp8_$size.webm" -f lavfi -i "$pattern" -c:v libvpx -g 60 -b:v 2M -deadline realtime -cpu-used 8 -an -f webm
    make "bench_vp9_$size.webm" -f lavfi -i "$pattern" -c:v libvpx-vp9 -g 60 -b:v 2M -deadline realtime -cpu-used 8 \
      -row-mt 1 -an -f webm
  done
fi
