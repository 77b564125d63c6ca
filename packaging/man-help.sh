#!/bin/sh
# Runs qorvane for help2man: the manual page is the same on every machine, so it leaves out the
# line of --help that names the folder in use where it was made.
"$QORVANE" "$@" | sed '/^Program folder in use: /d'
