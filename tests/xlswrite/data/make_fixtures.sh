#!/bin/sh
# Remakes the workbooks written by Gnumeric from the .gnumeric files beside them:
# styled.xls, with bold and italic cells, set column widths and row height, a merged range and
# formulas; shared.xls, with formulas filled down a column and an array formula.
set -e
cd "$(dirname "$0")"
for f in styled shared; do
    ssconvert --export-type=Gnumeric_Excel:excel_biff8 $f.gnumeric $f.xls
done
