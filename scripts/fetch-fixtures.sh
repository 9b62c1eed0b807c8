#!/bin/sh
# Fetches the Access files that the old-database reader's tests read: real
# Jet 4 and Jet 3 files that Debian packages ship as examples. They are
# unpacked into <build>/fixtures/olddb and never committed.
#   scripts/fetch-fixtures.sh [build folder]
set -e
build="${1:-build}"
out="$build/fixtures/olddb"
jet4="$out/Monitor.mdb"
jet3="$out/testodbc.mdb"
if [ -s "$jet4" ] && [ -s "$jet3" ]; then
    exit 0
fi
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-fixtures.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
# Files of its own folder, readable by apt's download user as well.
chmod 0777 "$work"
fetch() {
    (cd "$work" && apt-get download "$1" >/dev/null 2>&1) || {
        $SUDO apt-get update -q >/dev/null
        (cd "$work" && apt-get download "$1")
    }
}
fetch mrtg-contrib
fetch fp-units-db-3.2.2
for deb in "$work"/*.deb; do
    dpkg-deb -x "$deb" "$work/root"
done
cp "$(find "$work/root" -name Monitor.mdb | head -n 1)" "$jet4"
gzip -dc "$(find "$work/root" -name testodbc.mdb.gz | head -n 1)" >"$jet3"
chmod 0444 "$jet4" "$jet3"
[ -s "$jet4" ] && [ -s "$jet3" ]
