#!/bin/sh
# build_data.sh record|compare BUILD-DIR FINGERPRINT-FILE
#
# The fingerprint of what no test may change: every file at the top of the
# build directory (the programs and the data beside them) and in its
# shipped/ and deb/ directories, each by size, inode and modification time,
# and the data by checksum too. A file saved over (even with the same bytes)
# gets a new inode or time, so a session that only rewrote a dictionary is
# caught as well as one that changed it. install_manifest.txt is left out:
# every `cmake --install` of the build, the install tests' too, rewrites it.
set -eu
mode=$1 build=$2 record=$3

fingerprint() (
  cd "$build"
  for f in * shipped/* deb/*; do
    [ -f "$f" ] && [ "$f" != install_manifest.txt ] || continue
    if [ -x "$f" ]; then sum=program; else sum=$(sha256sum < "$f" | cut -c1-64); fi
    echo "$f $(stat -c '%s %i %.9Y' "$f") $sum"
  done
)

case $mode in
  record) fingerprint > "$record" ;;
  compare)
    fingerprint > "$record.after"
    if ! diff "$record" "$record.after" > "$record.diff"; then
      echo "The tests changed the build in $build (size inode mtime checksum; < before, > after):"
      cat "$record.diff"
      exit 1
    fi
    echo "The build's programs and data are as they were before the tests."
    ;;
  *) echo "usage: build_data.sh record|compare BUILD-DIR FINGERPRINT-FILE" >&2; exit 2 ;;
esac
