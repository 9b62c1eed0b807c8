#!/bin/sh
# Installs what is needed, builds, and runs the whole test suite.
# A private CUPS daemon with a PDF queue serves the real-printer test while
# ctest runs; without it that one test is skipped.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# The old-database reader's tests read real Access files from Debian packages;
# here a missing one fails its test instead of skipping it.
./scripts/fetch-fixtures.sh build
export VELLUMO_REQUIRE_FIXTURES=1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/vellumo-cups.XXXXXX")
trap '"$root/scripts/private-cups.sh" stop "$cups_dir" || true; rm -rf "$cups_dir"' EXIT INT TERM
if "$root/scripts/private-cups.sh" start "$cups_dir"; then
    set -a
    . "$cups_dir/env"
    set +a
elif [ "$(id -u)" -eq 0 ]; then
    # As root the daemon and its PDF backend must work; a skip would hide it.
    echo "test.sh: the private CUPS daemon did not start (see the messages above)" >&2
    exit 1
else
    echo "test.sh: no private CUPS daemon (the cups-pdf backend runs only for root); the real-printer test will be skipped" >&2
fi

cd build
status=0
ctest --output-on-failure -j"$(nproc)" || status=$?
exit $status
