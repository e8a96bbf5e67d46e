#!/usr/bin/env bash
# Fetches Mesa's Vulkan drivers from the distribution's backports suite (with
# the two libdrm libraries they need) and unpacks them into a private folder,
# without installing anything: Wine's Direct3D 12 runs on that lavapipe, and
# the machine's own Mesa stays as it is. Prints the folder, which holds
#   lvp_icd.json  a Vulkan ICD file naming the unpacked lavapipe
#   lib/          the unpacked libraries (for the library path)
#
#   scripts/fetch_lavapipe.sh
#
# The folder is ORRIN_LAVAPIPE_DIR, by default build/lavapipe. A folder made
# earlier is used as it is. apt-get runs with a configuration of its own (its
# own source list, package lists and cache under the folder) on the mirror
# the machine's apt sources name for its release; it needs no root. Fails
# with a message on standard error when the packages cannot be fetched.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${ORRIN_LAVAPIPE_DIR:-$root/build/lavapipe}"
packages=(mesa-vulkan-drivers libdrm2 libdrm-amdgpu1)

if [ -f "$dir/lvp_icd.json" ]; then
  echo "$dir"
  exit 0
fi

work=""
fail() {
  echo "fetch_lavapipe: $*" >&2
  if [ -n "$work" ]; then rm -rf "$work"; fi
  exit 1
}

# The first "deb" entry of the machine's sources for suite $1: "URI KEYRING"
# (KEYRING may be empty). Reads one-line (.list) and deb822 (.sources) files.
mirror_for() {
  local suite="$1" f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '
      $1 == "deb" {
        key = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == suite) { print $i, key; exit }
      }' "$f" | grep . && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uris != "") {
          split(uris, u, " "); print u[1], key; found = 1; exit
        }
        types = suites = uris = key = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      { field = tolower($1); value = $0; sub(/^[^:]*:[[:space:]]*/, "", value) }
      field == "types:" { types = value }
      field == "suites:" { suites = value }
      field == "uris:" { uris = value }
      field == "signed-by:" { key = value }
      END { if (!found) flush() }' "$f" | grep . && return 0
  done
  return 1
}

mkdir -p "$(dirname "$dir")"
exec 9>"$dir.lock"
flock 9
if [ -f "$dir/lvp_icd.json" ]; then  # made meanwhile by another caller
  echo "$dir"
  exit 0
fi

codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$codename" ] || fail "this system names no release (VERSION_CODENAME in /etc/os-release)"
read -r uri keyring < <(mirror_for "$codename") || fail "no apt source for $codename in /etc/apt"
[[ "$keyring" == /* ]] || keyring=""  # a key written inline: apt's trusted keys serve
command -v apt-get >/dev/null && command -v dpkg >/dev/null || fail "apt-get and dpkg are needed"

work="$dir.work"
rm -rf "$work"
mkdir -p "$work/etc/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/debs" "$work/root"
options="${keyring:+[signed-by=$keyring] }"
echo "deb $options$uri $codename-backports main" >"$work/etc/sources.list"
apt=(-o "Dir::Etc::SourceList=$work/etc/sources.list" -o "Dir::Etc::SourceParts=$work/etc/parts"
     -o "Dir::Etc::PreferencesParts=$work/etc/parts" -o "Dir::State::Lists=$work/lists"
     -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=$(id -un)"
     -o Acquire::Retries=2 -o Acquire::http::Timeout=30)

echo "fetch_lavapipe: fetching ${packages[*]} from $codename-backports" >&2
# apt-get update only warns when the mirror cannot be reached: the list tells.
apt-get "${apt[@]}" -qq update >&2 && compgen -G "$work/lists/*_Packages*" >/dev/null ||
  fail "apt-get update of $codename-backports from $uri failed"
wanted=()
for p in "${packages[@]}"; do wanted+=("$p/$codename-backports"); done
(cd "$work/debs" && apt-get "${apt[@]}" -qq download "${wanted[@]}" >&2) ||
  fail "apt-get download of ${packages[*]} from $codename-backports failed"
for deb in "$work"/debs/*.deb; do dpkg -x "$deb" "$work/root" || fail "cannot unpack $deb"; done

lib="$work/root/usr/lib/x86_64-linux-gnu"
[ -f "$lib/libvulkan_lvp.so" ] || fail "mesa-vulkan-drivers of $codename-backports holds no libvulkan_lvp.so"
rm -rf "$dir"
mkdir -p "$dir"
mv "$lib" "$dir/lib"
version="$(dpkg-deb -f "$work"/debs/mesa-vulkan-drivers_*.deb Version)"
sed -E "s|(\"library_path\"[[:space:]]*:[[:space:]]*)\"[^\"]*\"|\\1\"$dir/lib/libvulkan_lvp.so\"|" \
  "$work/root/usr/share/vulkan/icd.d/lvp_icd.json" >"$dir/lvp_icd.json.tmp"
grep -q "$dir/lib/libvulkan_lvp.so" "$dir/lvp_icd.json.tmp" || fail "unexpected lvp_icd.json in mesa-vulkan-drivers"
echo "$version" >"$dir/version"
mv "$dir/lvp_icd.json.tmp" "$dir/lvp_icd.json"
rm -rf "$work"
echo "fetch_lavapipe: Mesa $version's lavapipe in $dir" >&2
echo "$dir"
