#!/bin/sh
# Runs a test program in a network and mount namespace of its own: only loopback and one other
# address, a hosts file with nothing but localhost, and a resolv.conf that the program writes
# through $QF_RESOLV_CONF (the file bind-mounted over /etc/resolv.conf). A name server it runs
# on 127.0.0.1:53 then gets every question. Needs root (unshare), as CI is; exits 77 otherwise.
#   run-with-silent-resolver.sh PROGRAM [ARGS...]
set -eu
if [ "$(id -u)" -ne 0 ]; then
  echo "run-with-silent-resolver.sh: needs root to make its namespace" >&2
  exit 77
fi
if [ "${QF_SILENT_RESOLVER_NAMESPACE:-}" != 1 ]; then
  export QF_SILENT_RESOLVER_NAMESPACE=1
  exec unshare --net --mount --propagation private --fork -- sh "$0" "$@"
fi
[ -e /etc/resolv.conf ] || { echo "run-with-silent-resolver.sh: no /etc/resolv.conf" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/silent-resolver.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

ip link set lo up
# A non-loopback address, as on any machine: lookups that ask for address configuration need one.
if ip link add qf-silent0 type veth peer name qf-silent1 2>/dev/null; then
  ip link set qf-silent1 up
else
  ip link add qf-silent0 type dummy  # a kernel without veth
fi
ip addr add 198.51.100.1/32 dev qf-silent0
ip link set qf-silent0 up

printf '127.0.0.1 localhost\n::1 localhost\n' > "$work/hosts"
mount --bind "$work/hosts" /etc/hosts
sed 's/^hosts:.*/hosts: files dns/' /etc/nsswitch.conf > "$work/nsswitch.conf"
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf
: > "$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf

QF_RESOLV_CONF="$work/resolv.conf" "$@"
