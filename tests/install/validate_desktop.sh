#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, and the
# icon is there in every size, as a square RGBA PNG of that size.
#   validate_desktop.sh DESKTOP-FILE METAINFO-FILE ICON-FOLDER APP-ID
set -euo pipefail
desktop=$1 metainfo=$2 icons=$3 id=$4
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bash scripts/setup.sh installs it)"; exit 1; }
done

echo "== desktop-file-validate $desktop"
desktop-file-validate "$desktop"
echo "== appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo"

# The desktop entry and the metainfo name each other and the icon.
grep -qx "Icon=$id" "$desktop" || { echo "the desktop entry's icon is not $id"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  { echo "the metainfo does not launch $(basename "$desktop")"; exit 1; }
grep -q '<content_rating type="oars-1.1">' "$metainfo" || { echo "no OARS content rating"; exit 1; }

for size in 16 22 24 32 48 64 128 256; do
  png="$icons/hicolor/${size}x${size}/apps/$id.png"
  [[ -f $png ]] || { echo "missing $png"; exit 1; }
  # PNG signature, then the IHDR chunk: width, height (big-endian), bit depth, colour type 6 (RGBA).
  # shellcheck disable=SC2207
  head=($(od -An -tu1 -N26 "$png"))
  [[ ${head[1]} == 80 && ${head[2]} == 78 && ${head[3]} == 71 ]] || { echo "$png is not a PNG"; exit 1; }
  width=$(( (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19] ))
  height=$(( (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23] ))
  [[ $width == "$size" && $height == "$size" ]] || { echo "$png is ${width}x${height}"; exit 1; }
  [[ ${head[25]} == 6 ]] || { echo "$png has no alpha channel (colour type ${head[25]})"; exit 1; }
done
echo "icons: 16 22 24 32 48 64 128 256 present"
