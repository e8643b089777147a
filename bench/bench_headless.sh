#!/usr/bin/env bash
# Headless generation of a full catalogue (42 types x 998 objects, pictures in slots 1 and 2):
# wall time and peak memory of `veltor --generate catalogue`, with the default site's
# generation (2 types, 5 objects) measured in the same run as the reference.
#   bench/bench_headless.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
veltor="$build/src/veltor"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() { # label, arguments...
  local label=$1; shift
  /usr/bin/time -v "$veltor" "$@" >/dev/null 2>"$work/time.txt"
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  echo "$label: wall $wall, peak RSS ${rss} KiB"
  python3 - "$wall" <<'PY' > "$work/$label.s"
import sys
parts = [float(p) for p in sys.argv[1].split(':')]
print(sum(p * 60 ** i for i, p in enumerate(reversed(parts))))
PY
}

"$build/bench/bench_headless_site" "$work/full"
"$veltor" --new-site "$work/small" >/dev/null
echo "full catalogue: $(ls "$work/full/Kartini" | wc -l) files in Kartini, Baza.xls $(stat -c %s "$work/full/Baza.xls") bytes"
measure reference --generate catalogue --site "$work/small"
measure full --generate catalogue --site "$work/full"
echo "page: $(stat -c %s "$work/full/index.html") bytes"
awk -v r="$(cat "$work/reference.s")" -v f="$(cat "$work/full.s")" 'BEGIN { printf "full / reference: %.1f\n", (r > 0 ? f / r : 0) }'
