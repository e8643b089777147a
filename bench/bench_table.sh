#!/usr/bin/env bash
# Veltor against its peers and the floor on one full catalogue (42 types x 998 objects,
# pictures in slots 1 and 2), everything measured in this run, each command REPEATS times:
# the median wall time with the spread (min-max) and the median peak resident memory.
#   veltor --generate            vs Hugo rendering the same catalogue from JSON
#   veltor-cells set (open, set one cell, save)  vs ssconvert open + save of the same file
#   the editor opened on it, and "СЪЗДАВА HTML" from the window vs the generation without one
#   floors: only moving the bytes (read the workbook and write the page; copy the workbook)
# Then the scaling table: generation and open + set + save at 1/8, 1/4, 1/2 and the full size.
#   bench/bench_table.sh [BUILD_DIR] [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages "${BENCH_PACKAGES[@]}"
build=$(realpath "${1:-build}")
reps=${2:-3}
veltor="$build/src/veltor"
cells="$build/src/veltor-cells"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# measure NAME SETUP COMMAND: runs SETUP (not timed) and COMMAND REPEATS times; leaves
# "median min max" seconds in $work/NAME.s and the median peak KiB in $work/NAME.kib.
measure() {
  local name=$1 setup=$2 command=$3 i
  : >"$work/$name.runs"
  for ((i = 1; i <= reps; i++)); do
    bash -c "$setup" >/dev/null
    REP=$i /usr/bin/time -f '%e %M' -o "$work/time.txt" bash -c "$command" >/dev/null 2>"$work/$name.err" || {
      echo "$name failed:" >&2; cat "$work/$name.err" >&2; exit 1; }
    cat "$work/time.txt" >>"$work/$name.runs"
  done
  sort -n -k1 "$work/$name.runs" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)], t[1], t[NR] }' >"$work/$name.s"
  sort -n -k2 "$work/$name.runs" | awk '{ m[NR] = $2 } END { print m[int((NR + 1) / 2)] }' >"$work/$name.kib"
}
seconds() { cut -d' ' -f1 "$work/$1.s"; }
row() { # label, name
  read -r med lo hi <"$work/$2.s"
  printf '| %-52s | %7.2f s (%.2f-%.2f) | %6d MiB |\n' "$1" "$med" "$lo" "$hi" $(($(cat "$work/$2.kib") / 1024))
}
ratio() { awk -v a="$(seconds "$2")" -v b="$(seconds "$3")" -v l="$1" 'BEGIN { printf "| %-60s | %8.3f |\n", l, (b > 0 ? a / b : 0) }'; }

# make_site DIR OBJECTS [JSON]: the site, generated once so that its markup cells are current,
# as the editor keeps them, and a copy of that workbook beside it.
make_site() {
  "$build/bench/bench_headless_site" "$@"
  "$veltor" --generate catalogue --site "$1" >/dev/null
  cp "$1/Baza.xls" "$1.pristine.xls"
}
# The setup of a run: that workbook with one object renamed, the edit a generation follows.
fresh() { echo "cp '$1.pristine.xls' '$1/Baza.xls' && '$cells' set '$1/Baza.xls' TABLICA A500 'Преименуван обект'"; }

full="$work/full"
make_site "$full" 998 "$work/catalogue.json"
size=$(stat -c %s "$full/Baza.xls")
echo "full catalogue: $(ls "$full/Kartini" | wc -l) picture files, Baza.xls $size bytes; $reps runs of each"

# The peer's site: the same catalogue as JSON, the picture folder beside it for fileExists.
hugo_site="$work/hugo"
cp -r bench/hugo "$hugo_site"
mkdir -p "$hugo_site/data"
mv "$work/catalogue.json" "$hugo_site/data/catalogue.json"
ln -s "$full/Kartini" "$hugo_site/Kartini"

measure generate "$(fresh "$full")" "'$veltor' --generate catalogue --site '$full'"
page=$(stat -c %s "$full/index.html")
measure generate_again "'$veltor' --generate catalogue --site '$full'" \
  "'$veltor' --generate catalogue --site '$full'"
stamp=$(stat -c '%i %y' "$full/Baza.xls")
"$veltor" --generate catalogue --site "$full" >/dev/null
[ "$stamp" = "$(stat -c '%i %y' "$full/Baza.xls")" ] && rewritten=no || rewritten=yes
measure hugo "rm -rf '$hugo_site/public'" "hugo --quiet -s '$hugo_site' -d '$hugo_site/public'"
measure generate_floor ":" "cat '$full/Baza.xls' >/dev/null && cat '$full/index.html' >'$work/page-floor.html'"
measure set "$(fresh "$full")" "'$cells' set '$full/Baza.xls' TABLICA B1000 \"промяна \$REP\""
measure ssconvert "$(fresh "$full")" "ssconvert -T Gnumeric_Excel:excel_biff8 '$full/Baza.xls' '$work/ssconvert.xls'"
measure set_floor ":" "cat '$full/Baza.xls' >'$work/copy.xls'"

# The editor: one process per run; its figures are the medians over the runs.
for ((i = 1; i <= reps; i++)); do
  bash -c "$(fresh "$full")" >/dev/null
  "$build/bench/bench_editor_site" "$full" >"$work/editor.$i" 2>"$work/editor.err" || { echo "editor run $i failed" >&2; cat "$work/editor.$i" >&2; exit 1; }
done
editor() { # key: the median over the runs
  for ((i = 1; i <= reps; i++)); do awk -v k="$1" '$1 == k { print $2 }' "$work/editor.$i"; done | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
editor_spread() {
  for ((i = 1; i <= reps; i++)); do awk -v k="$1" '$1 == k { print $2 }' "$work/editor.$i"; done | sort -n | paste -sd' '
}

echo
echo "page $page bytes; generating again with nothing changed rewrote Baza.xls: $rewritten"
echo "| task | median wall (min-max) | peak RSS |"
echo "|---|---|---|"
row "veltor --generate catalogue" generate
row "veltor --generate again, nothing changed" generate_again
row "peer: hugo, same catalogue from JSON" hugo
row "floor: read the workbook, write the page" generate_floor
row "veltor-cells set (open, set one cell, save)" set
row "peer: ssconvert open + save" ssconvert
row "floor: copy the workbook" set_floor
echo
echo "| ratio | value |"
echo "|---|---|"
ratio "generation / hugo (goal <= 0.1)" generate hugo
ratio "generation / floor (goal <= 15)" generate generate_floor
ratio "open+set+save / ssconvert (goal <= 0.1)" set ssconvert
ratio "generation again / generation" generate_again generate
ratio "generation again / floor" generate_again generate_floor
awk -v g="$(cat "$work/generate.kib")" -v s="$(cat "$work/set.kib")" -v b="$size" 'BEGIN {
  printf "| %-60s | %8.2f |\n| %-60s | %8.2f |\n", "generation peak / workbook size (goal <= 2.5)", g * 1024 / b,
         "open+set+save peak / workbook size (goal <= 2.5)", s * 1024 / b }'
echo
echo "editor ($reps runs; medians, then every run)"
echo "| figure | median | runs |"
echo "|---|---|---|"
for key in open_s open_rss_kib open_peak_kib window_generate_s headless_generate_s window_over_headless longest_gap_ms; do
  printf '| %-22s | %10s | %s |\n' "$key" "$(editor "$key")" "$(editor_spread "$key")"
done
printf '| %-22s | %10s | %s |\n' pages_equal "" "$(editor_spread pages_equal)"
printf '| %-22s | %10s | %s |\n' progress_shown "" "$(editor_spread progress_shown)"

echo
echo "scaling (median of $reps runs)"
echo "| objects per type | Baza.xls bytes | generation | peak | open+set+save | peak |"
echo "|---|---|---|---|---|---|"
for objects in 125 250 499 998; do
  dir="$work/scale$objects"
  if [ "$objects" = 998 ]; then dir=$full; else make_site "$dir" "$objects"; fi
  measure "g$objects" "$(fresh "$dir")" "'$veltor' --generate catalogue --site '$dir'"
  measure "s$objects" "$(fresh "$dir")" "'$cells' set '$dir/Baza.xls' TABLICA B$((objects + 2)) \"промяна \$REP\""
  printf '| %4d | %10d | %7.2f s | %5d MiB | %7.2f s | %5d MiB |\n' "$objects" "$(stat -c %s "$dir.pristine.xls")" \
    "$(seconds "g$objects")" $(($(cat "$work/g$objects.kib") / 1024)) "$(seconds "s$objects")" $(($(cat "$work/s$objects.kib") / 1024))
  [ "$dir" = "$full" ] || rm -rf "$dir" "$dir.pristine.xls"
done
