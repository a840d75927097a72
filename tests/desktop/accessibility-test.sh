#!/usr/bin/env bash
# accessibility-test.sh VEMO_SEARCH: starts the program with a folder on the
# test display, with a private session bus and accessibility bus, and lets
# atspi-search.py read and drive it as a screen reader would.
set -euo pipefail
# Everything started here ends by timeout too, should this script be killed.
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    echo "no display (./test starts Xvfb); skipped"
    exit 77
fi
scratch=$(mktemp -d)
bus_pid="" launcher_pid="" program_pid=""
cleanup() {
    for pid in $program_pid $launcher_pid $bus_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A first start, whatever the user's own settings say; none written there.
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
timeout 85 dbus-daemon --session --nofork --nosyslog --print-address=3 3>"$scratch/bus" 2>/dev/null &
bus_pid=$!
for _ in $(seq 100); do [ -s "$scratch/bus" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$scratch/bus")
export DBUS_SESSION_BUS_ADDRESS
timeout 85 /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!

# A folder name with a blank and a quote, as the desktop entry may pass one.
folder="$scratch/it's a folder"
mkdir -p "$folder"
echo one >"$folder/one.txt"
echo two >"$folder/two.txt"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 timeout 80 "$program" "$folder" &
program_pid=$!
timeout 60 /usr/bin/python3 "$here/atspi-search.py" "$program_pid" "$folder" 2
