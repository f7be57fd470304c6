#!/bin/sh
# Builds locales for tests, since none but C/POSIX is installed:
#   make_locales.sh OUTDIR NAME...
# NAME is language_TERRITORY.CHARMAP (tr_TR.UTF-8, tr_TR.ISO-8859-9,
# de_DE.UTF-8); each one lands in OUTDIR/NAME, to be used with LOCPATH=OUTDIR.
# A locale already built is kept. Exits 1 if any could not be built.
set -u
if [ $# -lt 2 ]; then
  echo "usage: make_locales.sh OUTDIR NAME..." >&2
  exit 2
fi
out=$1
shift
mkdir -p "$out" || exit 1
status=0
for name in "$@"; do
  if [ -f "$out/$name/LC_CTYPE" ]; then
    continue
  fi
  lang=${name%%.*}
  charmap=${name#*.}
  if ! localedef --no-archive -i "$lang" -f "$charmap" "$out/$name" >/dev/null 2>&1 ||
     [ ! -f "$out/$name/LC_CTYPE" ]; then
    echo "make_locales.sh: could not build $name (localedef -i $lang -f $charmap)" >&2
    status=1
  fi
done
exit $status
