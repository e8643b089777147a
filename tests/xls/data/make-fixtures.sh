#!/usr/bin/env bash
# Regenerates the .xls fixtures in this folder with Gnumeric's ssconvert, so that the
# reader is tested on files another program wrote. The results are committed; run this only
# when a fixture has to change, and update the tests' expected values with it.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

repeat() { # repeat TEXT COUNT
  local out="" i
  for ((i = 0; i < $2; i++)); do out+=$1; done
  printf '%s' "$out"
}

# Cells: cell ROW COL VALUETYPE TEXT (rows and columns from 0; 20 logical, 40 number, 60 text).
cell() { printf '<gnm:Cell Row="%d" Col="%d" ValueType="%d">%s</gnm:Cell>\n' "$@"; }
formula() { printf '<gnm:Cell Row="%d" Col="%d">%s</gnm:Cell>\n' "$@"; }
sheet() { # sheet NAME CELLS [EXTRA]
  printf '<gnm:Sheet><gnm:Name>%s</gnm:Name><gnm:MaxCol>-1</gnm:MaxCol><gnm:MaxRow>-1</gnm:MaxRow>%s<gnm:Cells>\n%s</gnm:Cells></gnm:Sheet>\n' \
    "$1" "${3:-}" "$2"
}
workbook() { # workbook OUT SHEETXML NAME...
  local out=$1 body=$2
  shift 2
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">\n'
    printf '<gnm:SheetNameIndex>'
    printf '<gnm:SheetName>%s</gnm:SheetName>' "$@"
    printf '</gnm:SheetNameIndex>\n<gnm:Sheets>\n%s</gnm:Sheets></gnm:Workbook>\n' "$body"
  } > "$work/in.gnumeric"
  ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$work/in.gnumeric" "$out" 2>/dev/null
}

bold='<gnm:Style Format="General"><gnm:Font Unit="10" Bold="1" Italic="0" Underline="0" StrikeThrough="0" Script="0">Sans</gnm:Font></gnm:Style>'

# catalogue.xls: the four sheets of the catalogue with every kind of value the reader must
# understand. Texts longer than one record (6500 and 20000 characters) go over CONTINUE.
tablica=$(
  cell 0 0 60 'ред&#9;таб\наклонена&#10;нов ред&#13;връщане'
  cell 1 0 60 'Маси'
  cell 1 1 60 'Ünïcödé Latin-1'
  cell 2 0 60 "$(repeat 'Дълга редица ' 500)"
  cell 2 1 40 255
  cell 2 2 40 10.5
  cell 2 3 40 0.1
  cell 2 4 40 -3.25
  cell 2 5 40 16777215
  cell 2 6 40 1234567890123
  cell 3 0 20 TRUE
  cell 3 1 20 FALSE
  formula 4 0 '=B3*2'
  formula 4 1 '=A2&amp;"-x"'
  formula 4 2 '=B3&gt;100'
  formula 4 3 '=1/0'
  formula 4 4 '=""'
  cell 5 0 60 "$(repeat 'абвгдежзий' 2000)"
)
widths='<gnm:Cols DefaultSizePts="48"><gnm:ColInfo No="0" Unit="150"/><gnm:ColInfo No="2" Unit="90"/></gnm:Cols>'
styles="<gnm:Styles><gnm:StyleRegion startCol=\"0\" startRow=\"1\" endCol=\"1\" endRow=\"1\">$bold</gnm:StyleRegion></gnm:Styles>"
sabirane=$(
  cell 0 0 60 'Настройки на сайта'
  cell 7 0 60 'index'
  cell 22 0 40 16777215
)
tablica1=$(cell 1 0 60 'Реклами'; cell 2 0 60 'Обява')
sabirane1=$(cell 7 0 60 'reklama')
workbook catalogue.xls \
  "$(sheet TABLICA "$tablica" "$widths$styles")$(sheet SABIRANE "$sabirane")$(sheet TABLICA1 "$tablica1")$(sheet SABIRANE1 "$sabirane1")" \
  TABLICA SABIRANE TABLICA1 SABIRANE1

# strings.xls: 600 rows of distinct Latin and Cyrillic texts, so that the string table runs
# over many CONTINUE records and strings start at their boundaries.
rows=$(for ((r = 0; r < 600; r++)); do cell $r 0 60 "Обект $r"; cell $r 1 60 "item $r"; done)
workbook strings.xls "$(sheet 'Списък' "$rows")" 'Списък'
