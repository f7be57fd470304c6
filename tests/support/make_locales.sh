#!/bin/sh
# make_locales.sh OUTDIR NAME...
#
# Compiles each locale NAME (language_TERRITORY.CHARSET, e.g. tr_TR.UTF-8,
# tr_TR.ISO-8859-9, de_DE.UTF-8) from the system's locale sources into
# OUTDIR/NAME, for tests that run with LOCPATH=OUTDIR. A locale that cannot
# be generated is reported on stderr and left out; the tests that need it
# find setlocale failing and skip themselves with a message. The exit status
# is 0 unless OUTDIR cannot be created.
set -u
if [ "$#" -lt 1 ]; then
    echo "usage: make_locales.sh OUTDIR NAME..." >&2
    exit 2
fi
outdir=$1
shift
mkdir -p "$outdir" || exit 1
for name in "$@"; do
    source=${name%%.*}
    charset=${name#*.}
    if [ "$source" = "$name" ]; then
        charset=UTF-8
    fi
    if [ -e "$outdir/$name/LC_CTYPE" ]; then
        continue
    fi
    if ! localedef --no-archive -i "$source" -f "$charset" "$outdir/$name" >"$outdir/$name.log" 2>&1; then
        # localedef also fails on mere warnings after writing the locale.
        if [ ! -e "$outdir/$name/LC_CTYPE" ]; then
            rm -rf "${outdir:?}/$name"
            echo "make_locales.sh: cannot generate $name (see $outdir/$name.log)" >&2
            continue
        fi
    fi
    rm -f "$outdir/$name.log"
done
exit 0
