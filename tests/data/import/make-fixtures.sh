#!/usr/bin/env bash
# Makes the import fixtures from the sources beside this script. Needs LibreOffice (soffice),
# iconv and python3 on the machine that runs it; the results are committed, so the tests and
# CI need none of them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# The same numbers as text in three encodings: UTF-8, GBK, and UTF-16 LE with a BOM and CR LF
# line ends, as Windows Notepad saves it.
iconv -f UTF-8 -t GBK numbers-utf8.txt >numbers-gbk.txt
{ printf '\xff\xfe'; sed 's/$/\r/' numbers-utf8.txt | iconv -f UTF-8 -t UTF-16LE; } >numbers-utf16le.txt

# ... as workbooks (two sheets, numbers also stored as numbers) and as documents.
soffice --headless --convert-to xls numbers.fods >/dev/null
soffice --headless --convert-to xlsx numbers.fods >/dev/null
soffice --headless --convert-to 'doc:MS Word 97' numbers.html >/dev/null
soffice --headless --convert-to 'docx:MS Word 2007 XML' numbers.html >/dev/null

# Cell rules: one number per cell, blank cells, three sheets, a used range away from A1.
soffice --headless --convert-to xls cells.fods >/dev/null
soffice --headless --convert-to xlsx cells.fods >/dev/null

# Western text, stored in Unicode pieces by LibreOffice and in a compressed piece as Word does.
soffice --headless --convert-to 'doc:MS Word 97' western.html >/dev/null
python3 patch-compound-file.py compressed western.doc western-compressed.doc

# Hostile workbooks.
python3 patch-compound-file.py huge-dimensions numbers.xls huge-dimensions.xls
python3 patch-compound-file.py broken-record numbers.xls broken-record.xls
