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
# The download folder lies inside the build folder, owned by whoever runs
# this and writable by nobody else; as root, apt downloads as root into it
# rather than as its own user (which would need a folder open to all).
work=$(mktemp -d "$out/.download.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
    APT_AS="-o APT::Sandbox::User=root"
else
    SUDO="sudo"
    APT_AS=""
fi
fetch() {
    (cd "$work" && apt-get download $APT_AS "$1" >/dev/null 2>&1) || {
        $SUDO apt-get update -q >/dev/null
        (cd "$work" && apt-get download $APT_AS "$1")
    }
}
fetch mrtg-contrib
fetch fp-units-db-3.2.2
for deb in "$work"/*.deb; do
    dpkg-deb -x "$deb" "$work/root"
done
# The files by their exact place in the packages, and only as plain files:
# a link there would be followed to somewhere else.
monitor="$work/root/usr/share/doc/mrtg-contrib/examples/contrib/monitor/Monitor.mdb"
odbc="$work/root/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz"
for f in "$monitor" "$odbc"; do
    if [ -L "$f" ] || [ ! -f "$f" ]; then
        echo "fetch-fixtures.sh: $f is not a plain file in its package" >&2
        exit 1
    fi
done
rm -f "$jet4" "$jet3"
cp -P "$monitor" "$jet4"
gzip -dc <"$odbc" >"$jet3"
chmod 0444 "$jet4" "$jet3"
[ -s "$jet4" ] && [ -s "$jet3" ]
