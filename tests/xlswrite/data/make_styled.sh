#!/bin/sh
# Remakes styled.xls, a workbook written by Gnumeric with bold and italic cells, set column
# widths and row height, a merged range and formulas, from styled.gnumeric beside it.
set -e
cd "$(dirname "$0")"
ssconvert --export-type=Gnumeric_Excel:excel_biff8 styled.gnumeric styled.xls
