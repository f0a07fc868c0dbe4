#!/bin/sh
# Runs a test program in a private D-Bus session with a throwaway home.
#   run-with-keyring.sh keyring PROGRAM [ARGS...]     gnome-keyring with an unlocked login keyring
#   run-with-keyring.sh no-keyring PROGRAM [ARGS...]  a bus where no Secret Service can start
set -eu
mode=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/credstore-test.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home" "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work/runtime"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

status=0
case "$mode" in
keyring)
  # A login keyring created with an empty password and left unlocked, so nothing prompts.
  dbus-run-session -- sh -c '
    printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true"; do
      tries=$((tries + 1))
      [ "$tries" -lt 100 ] || { echo "gnome-keyring did not start" >&2; exit 1; }
      sleep 0.05
    done
    exec "$@"' sh "$@" || status=$?
  ;;
no-keyring)
  # No service directories: nothing can be started on demand.
  cat >"$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-run-session --config-file="$work/bus.conf" -- "$@" || status=$?
  ;;
*)
  echo "usage: $0 keyring|no-keyring PROGRAM [ARGS...]" >&2
  exit 64
  ;;
esac
exit "$status"
