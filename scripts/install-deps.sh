#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# Runs apt-get directly as root, through sudo otherwise.
set -e
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

PKGS="build-essential cmake pkg-config
qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libgl-dev libxcb1-dev
qtkeychain-qt6-dev libssl-dev
unixodbc unixodbc-dev odbcinst libsqliteodbc
libsqlite3-dev sqlite3
libxlsxwriter-dev libminizip-dev zlib1g-dev libfreexl-dev
mdbtools-dev
libbenchmark-dev
poppler-utils
cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev
fonts-liberation fonts-dejavu-core fonts-kacst
xauth xvfb
exfat-fuse exfatprogs"

missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends $missing
fi

# The "checkODBC" data source runs on unixODBC's SQLite3 driver; libsqliteodbc
# registers it on install, this covers a system where that step was skipped.
if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
    drv=$(mktemp)
    printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n' >"$drv"
    $SUDO odbcinst -i -d -f "$drv"
    rm -f "$drv"
fi
