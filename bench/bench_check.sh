#!/usr/bin/env bash
# The site check and its fix, measured against references in the same run:
# 1. `veltor --check catalogue` on the full catalogue (42 types x 998 objects, a small real
#    JPEG in slots 1 and 2 of every object: nothing needs decoding) against
#    `veltor --generate catalogue` of the same site, RUNS times each, taking turns; once with
#    no cache of picture facts (every picture's header read), then with the cache the first
#    check leaves;
# 2. `veltor --check catalogue --fix` of PHOTOS oversized phone photos (0: skipped) against
#    ImageMagick's `mogrify -auto-orient -resize 1600x1600> -strip -quality 85` doing the
#    same to a copy.
#   nice bench/bench_check.sh [BUILD_DIR] [PHOTOS] [RUNS]
set -euo pipefail
build=${1:-build}
photos=${2:-1000}
runs=${3:-5}
veltor="$build/src/veltor"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v mogrify >/dev/null || { echo "mogrify (Debian imagemagick) is needed for the reference" >&2; exit 2; }
command -v exiftool >/dev/null || { echo "exiftool (Debian libimage-exiftool-perl) is needed" >&2; exit 2; }

# Prints "WALL CPU" in seconds: on a shared machine the processor time (user + system) is
# the steadier figure, the wall time what a user waits.
seconds() { # command...
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
  # The last line: time puts a note of a non-zero exit status before it.
  awk 'END { printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time.txt"
}
ratio() { # label, "WALL CPU" of the measured, "WALL CPU" of the reference
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "%s: wall %.2f, processor time %.2f\n", l, x[1] / y[1], x[2] / y[2] }'
}

"$build/bench/bench_headless_site" "$work/full"
# Every slot file becomes a small real JPEG (the site maker leaves them empty).
convert -size 160x120 gradient:steelblue-white -quality 85 "$work/small.jpg"
python3 - "$work/small.jpg" "$work/full/Kartini" <<'PY'
import os, sys
data = open(sys.argv[1], 'rb').read()
folder = sys.argv[2]
for name in os.listdir(folder):
    path = os.path.join(folder, name)
    if '_' in name and os.path.getsize(path) == 0:
        with open(path, 'wb') as f:
            f.write(data)
PY
echo "full catalogue: $(ls "$work/full/Kartini" | wc -l) files in Kartini"
median() { # file of "WALL CPU" lines: the median of each column and its range
  local w c
  w=$(cut -d' ' -f1 "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f %.2f-%.2f", v[int((NR + 1) / 2)], v[1], v[NR] }')
  c=$(cut -d' ' -f2 "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f %.2f-%.2f", v[int((NR + 1) / 2)], v[1], v[NR] }')
  set -- $w $c
  echo "$1 $3 (wall $2, processor $4)"
}
"$veltor" --generate catalogue --site "$work/full" >/dev/null # warm the system's caches
cold=$(seconds "$veltor" --check catalogue --site "$work/full")
"$veltor" --check catalogue --site "$work/full" | tail -1
: >"$work/generate.txt"; : >"$work/check.txt"
for _ in $(seq 1 "$runs"); do
  seconds "$veltor" --generate catalogue --site "$work/full" >>"$work/generate.txt"
  seconds "$veltor" --check catalogue --site "$work/full" >>"$work/check.txt"
done
generate=$(median "$work/generate.txt")
check=$(median "$work/check.txt")
echo "generation, median of $runs (wall, processor s): $generate"
echo "check without the cache of picture facts: $cold"
echo "check, median of $runs: $check"
ratio "check / generation, medians" "${check%% (*}" "${generate%% (*}"
ratio "check without cache / generation" "$cold" "${generate%% (*}"
[ "$photos" -gt 0 ] || exit 0

# 1,000 phone photos, 4000 x 3000, turned by EXIF, with GPS and a serial number; noise so
# that they compress like photos.
"$veltor" --new-site "$work/fix" >/dev/null
convert -size 4000x3000 plasma:steelblue-orange -attenuate 0.3 +noise Gaussian -quality 92 "$work/photo.jpg"
exiftool -q -overwrite_original -Orientation#=6 -GPSLatitude=42.69 -GPSLatitudeRef=N \
  -GPSLongitude=23.32 -GPSLongitudeRef=E -SerialNumber=SN4711 "$work/photo.jpg"
echo "photo: $(stat -c %s "$work/photo.jpg") bytes"
mkdir -p "$work/magick"
for i in $(seq 1 "$photos"); do
  cp "$work/photo.jpg" "$work/fix/Kartini/foto$i.JPG"
  cp "$work/photo.jpg" "$work/magick/foto$i.JPG"
done
sync
fix=$(seconds "$veltor" --check catalogue --site "$work/fix" --fix)
echo "fix (wall, processor s): $fix"
magick=$(seconds mogrify -auto-orient -resize '1600x1600>' -strip -quality 85 "$work/magick/"'*.JPG')
echo "mogrify (wall, processor s): $magick"
# exiftool fails when no file meets the condition: that is the answer hoped for.
left=$( (exiftool -q -q -if '$GPSLatitude or $SerialNumber' -p '$FileName' "$work/fix/Kartini" 2>/dev/null || true) | wc -l)
echo "fix of $photos photos (wall, processor s): $fix; mogrify: $magick; photos still with GPS or serial: $left"
echo "kept originals: $(ls "$work/fix/.veltor-originals/Kartini" | wc -l)"
ratio "fix / mogrify" "$fix" "$magick"
