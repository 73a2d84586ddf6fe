#!/usr/bin/env bash
# Takes the README's pictures, docs/launcher.png and docs/browser.png, from the installed
# programs: each runs on an X server of its own (Xvfb, with IceWM as window manager), asks a
# fake game server on 127.0.0.1 for its status, and its window is taken as the screen shows it.
# Builds and installs nothing; install first (./run.sh, or scripts/install.sh). The programs
# run from a copy of the install folder with settings of their own, so the user's settings,
# server list and install folder stay as they are.
#
#   scripts/take-pictures.sh [install folder, default: install-root beside this script's folder]
#
# Needs the Debian packages xvfb, icewm, imagemagick (import: on Xvfb it captures a dialog
# lying over its window as drawn, where xwd shows a black box) and xdotool (the clicks), and
# the UDP ports 2302 and 2303 of 127.0.0.1 free for the fake game server. The Ping fields show
# an echo time only where this user may send ICMP echoes (as root, or with the user's group in
# net.ipv4.ping_group_range).
set -euo pipefail
unset CDPATH
repository=$(cd -- "$(dirname -- "$0")/.." && pwd -P)
installed=${1:-$repository/install-root}
for program in Xvfb icewm import xdotool python3; do
  if ! command -v "$program" >/dev/null; then
    echo "$0: $program is missing (Debian packages: xvfb icewm imagemagick xdotool python3)" >&2
    exit 1
  fi
done
if [[ ! -x $installed/kvt_vavaver || ! -x $installed/kvtu_dadererizarud ]]; then
  echo "$0: no installed suite in '$installed'; install it first (./run.sh or scripts/install.sh)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kvtu-pictures.XXXXXX")
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf -- "$work"
}
trap cleanup EXIT

# The copy of the install folder, recorded as installdir with the default skin in a settings
# store of the pictures' own.
cp -a -- "$installed" "$work/install"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p "$XDG_CONFIG_HOME/kvtu" "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
escaped=${work//\\/\\\\}
escaped=${escaped//\"/\\\"}
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zelvane\\KVTU Vavaver]\r\n"installdir"="%s"\r\n"style"="default"\r\n\r\n' \
  "$escaped/install" >"$XDG_CONFIG_HOME/kvtu/HKEY_CURRENT_USER.reg"

# The game server that both programs ask: the launcher's query port (2303) and the shipped
# server list's server (2302), answering every status request with one complete reply. It ends
# by itself after two minutes at most.
reply='\gamename\kvtu\gamever\1.96\location\0\hostname\Korvanth Veterans\hostport\2302\mapname\Tarn\gametype\Ridge Assault\numplayers\7\maxplayers\16\gamemode\openplaying\timelimit\0\param1\0\param2\0\currentVersion\196\requiredVersion\191\mod\RES\equalModRequired\0\password\0\gameState\14'
python3 - "$reply" 2302 2303 >"$work/server.log" 2>&1 <<'EOF' &
import select, socket, sys, time
reply = sys.argv[1].encode()
servers = []
for port in sys.argv[2:]:
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", int(port)))
    servers.append(server)
print("ready", flush=True)
end = time.monotonic() + 120
while time.monotonic() < end:
    for server in select.select(servers, [], [], 1)[0]:
        request, sender = server.recvfrom(64)
        if request == b"\\status\\":
            server.sendto(reply, sender)
EOF
children+=($!)
for _ in $(seq 50); do
  grep -q ready "$work/server.log" && break
  kill -0 "${children[-1]}" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q ready "$work/server.log"; then
  echo "$0: the fake game server could not start (are 127.0.0.1:2302 and 2303 taken?):" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# An X server on a free display, with IceWM: its taskbar, no clock or other outside state.
exec {display_pipe}<> <(:)
Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
children+=($!)
read -r -t 10 -u "$display_pipe" number
exec {display_pipe}<&-
export DISPLAY=:$number
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XMODIFIERS QT_IM_MODULE \
  QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_STYLE_OVERRIDE
export QT_QPA_PLATFORM=xcb
mkdir -p "$work/icewm"
printf '%s\n' ShowTaskBar=1 TaskBarShowClock=0 TaskBarShowCPUStatus=0 TaskBarShowMEMStatus=0 \
  TaskBarShowNetStatus=0 TaskBarShowMailboxStatus=0 TaskBarShowAPMStatus=0 >"$work/icewm/preferences"
ICEWM_PRIVCFG=$work/icewm icewm >"$work/icewm.log" 2>&1 &
children+=($!)
sleep 1

# The window of a process with this caption, once it is shown.
window_of() {
  local pid=$1 title=$2 window
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1) || true
    if [[ -n $window ]]; then echo "$window"; return 0; fi
    sleep 0.1
  done
  echo "$0: no window '$title' appeared" >&2
  return 1
}

click() {  # window x y, in the window's own coordinates
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# The window's own area as the screen shows it, without the window manager's frame.
picture() {  # window file
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1")
  local X Y WIDTH HEIGHT
  eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=' <<<"$geometry")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "took $2 (${WIDTH}x${HEIGHT})"
}

# The launcher, after 127.0.0.1 was typed into its IP field (beside the Port field's 2303) and
# its QUERY button asked that server; the places are the default skin's input_ip and
# query_button.
"$work/install/kvt_vavaver" >"$work/launcher.log" 2>&1 &
children+=($!)
launcher=$(window_of "${children[-1]}" "KVT:U Vavaver v1.0.6")
click "$launcher" 209 252
xdotool type --delay 50 127.0.0.1
click "$launcher" 334 252
xdotool mousemove --window "$launcher" 200 12  # off every control, so that none is lit up
sleep 1
picture "$launcher" "$repository/docs/launcher.png"
kill "${children[-1]}"

# The browser with the shipped server list, after Refresh All and a click on the answered
# server, whose details it then shows.
"$work/install/kvtu_dadererizarud" >"$work/browser.log" 2>&1 &
children+=($!)
browser=$(window_of "${children[-1]}" "KVT:U Server Browser")
click "$browser" 52 38
click "$browser" 60 83
xdotool mousemove --window "$browser" 700 5
sleep 1
picture "$browser" "$repository/docs/browser.png"
