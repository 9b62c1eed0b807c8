#!/bin/sh
# A private CUPS daemon with one cups-pdf queue, for the printing tests.
#   private-cups.sh start DIR   starts it with every folder under DIR and, once a
#                               probe job has come out as a PDF, writes DIR/env
#                               (CUPS_SERVER, VELLUMO_CUPS_QUEUE, VELLUMO_CUPS_PDF_OUT,
#                               VELLUMO_CUPS_PID: the daemon, for a test that silences it);
#                               VELLUMO_CUPSD_MORE: lines added to its cupsd.conf
#   private-cups.sh stop DIR    stops it
# Exits non-zero (and leaves no daemon behind) when any step fails: no cupsd,
# no cups-pdf backend, or a backend this user may not run.
set -u
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
QUEUE=vellumo-pdf

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        rm -f "$dir/cupsd.pid"
    fi
}

if [ "$cmd" = stop ]; then
    stop
    exit 0
fi

CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
LPADMIN=$(command -v lpadmin || echo /usr/sbin/lpadmin)
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -x "$CUPSD" ] && [ -x "$LPADMIN" ] && [ -f "$PPD" ] && [ -e /usr/lib/cups/backend/cups-pdf ] || {
    echo "private CUPS: cupsd, lpadmin or cups-pdf missing" >&2
    exit 1
}

mkdir -p "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/tmp" || exit 1
# The daemon's helpers run as another user and must reach these folders.
chmod 755 "$dir" "$dir/etc" "$dir/cache" "$dir/state" "$dir/log" "$dir/tmp"
chmod 1777 "$dir/tmp"
cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
DataDir /usr/share/cups
ServerBin /usr/lib/cups
FileDevice No
Sandboxing Relaxed
CONF
cat > "$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
# A benchmark hands it a batch run's copies, 600 unfinished jobs at once.
MaxJobs 5000
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
${VELLUMO_CUPSD_MORE:-}
CONF

"$CUPSD" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
export CUPS_SERVER="$dir/cups.sock"
i=0
# "lpstat -r" exits 0 even while it says the scheduler is not running, so wait
# for the socket and the words that say it is.
until [ -S "$dir/cups.sock" ] && LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; do
    i=$((i + 1))
    if [ $i -gt 50 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
        echo "private CUPS: cupsd did not start (see $dir/log)" >&2
        stop
        exit 1
    fi
    sleep 0.1
done
# lpadmin's own words are shown when it fails (it also warns on every success).
"$LPADMIN" -p "$QUEUE" -v cups-pdf:/ -P "$PPD" -E >"$dir/log/lpadmin.out" 2>&1 || {
    cat "$dir/log/lpadmin.out" >&2
    echo "private CUPS: lpadmin failed" >&2
    stop
    exit 1
}

# Where cups-pdf puts its files: its configured Out folder for this user.
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\{1,\}//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
[ -n "$out" ] || out='/var/spool/cups-pdf/${USER}'
out=$(printf '%s' "$out" | sed -e "s|\${HOME}|$home|g" -e "s|\${USER}|$user|g")

# One probe job must come out as a PDF, or the queue is of no use here. The
# folder is shared by every daemon of the machine and job ids start at 1 in
# each, so the probe is known by a title of its own and its job id, and only
# its own file is waited for and removed: a probe left by a start that failed
# half-way, or one of a daemon starting beside this one, changes nothing.
title="vellumo-probe-$$-$(date +%N)"
request=$(printf 'probe\n' | lp -d "$QUEUE" -t "$title") || { echo "private CUPS: lp failed" >&2; stop; exit 1; }
job=$(printf '%s\n' "$request" | sed -n "s/^request id is $QUEUE-\([0-9][0-9]*\) .*/\1/p")
[ -n "$job" ] || { echo "private CUPS: lp named no job ($request)" >&2; stop; exit 1; }
# The backend adds the document's own title to the job's, and the job id
# before or after it as its configuration says; the title is this start's own.
probeFile() {
    for f in "$out"/*"$title"*.pdf; do
        [ -f "$f" ] && printf '%s\n' "$f" && return 0
    done
    return 1
}
i=0
# Removed only once the spooler calls the job done: the backend is through
# with its file by then.
until probe=$(probeFile) && ! lpstat -W not-completed -o "$QUEUE" 2>/dev/null | grep -q "^$QUEUE-$job "; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then
        echo "private CUPS: the probe job $job gave no PDF named $title in $out" >&2
        stop
        exit 1
    fi
    sleep 0.1
done
rm -f "$probe"

cat > "$dir/env" <<ENV
CUPS_SERVER=$dir/cups.sock
VELLUMO_CUPS_QUEUE=$QUEUE
VELLUMO_CUPS_PDF_OUT=$out
VELLUMO_CUPS_PID=$(cat "$dir/cupsd.pid")
ENV
exit 0
