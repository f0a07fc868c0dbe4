#!/usr/bin/env bash
# Inside the namespaces made by run.sh (process 1 of its own process namespace): builds the test
# network, trust and display, then runs pytest (or the command after --exec) and passes on its code.
set -euo pipefail
harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e=$(dirname "$harness")
repo=$(cd "$e2e/../.." && pwd)

# A private /tmp: per-run files, the X socket and every test's HOME vanish with the namespace.
# A checkout or build directory that itself lives under /tmp stays reachable at its own path.
keep=()
for path in "$repo" "${QF_BUILD_DIR:-}"; do
  case "$path" in /tmp/*) keep+=("$path") ;; esac
done
if [ ${#keep[@]} -gt 0 ]; then
  mkdir -p /run/qf-e2e-outer-tmp
  mount --bind /tmp /run/qf-e2e-outer-tmp
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp
for path in "${keep[@]}"; do
  mkdir -p "$path"
  mount --bind "/run/qf-e2e-outer-tmp/${path#/tmp/}" "$path"
done
work=/tmp/qf-e2e
mkdir -m 0700 "$work" "$work/tls"

# Network: loopback, plus one non-loopback address so that getaddrinfo's AI_ADDRCONFIG (which GLib
# uses) answers for names in /etc/hosts at all.
ip link set lo up
if ip link add qf-veth0 type veth peer name qf-veth1 2>/dev/null; then
  ip link set qf-veth1 up
else
  ip link add qf-veth0 type dummy  # a kernel without veth: any non-loopback address will do
fi
ip addr add 198.51.100.1/32 dev qf-veth0
ip link set qf-veth0 up

names_file=$e2e/names.txt
names=() trusted=() untrusted=()
{
  echo "127.0.0.1 localhost"
  echo "::1 localhost"
  while read -r name address mark _; do
    case "$name" in ''|'#'*) continue ;; esac
    echo "$address $name"
    names+=("$name")
    if [ "${mark:-}" = untrusted ]; then untrusted+=("DNS:$name"); else trusted+=("DNS:$name"); fi
  done < "$names_file"
} > "$work/hosts"
mount --bind "$work/hosts" /etc/hosts
# No name server: a name that is not in the hosts file fails at once, and no query leaves.
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' > "$work/resolv.conf"
if [ -e /etc/resolv.conf ]; then mount --bind "$work/resolv.conf" /etc/resolv.conf; fi

# Trust: a throwaway CA, fresh each run, added to the system bundle that glib-networking (GnuTLS)
# and libcurl read; a server certificate from it for every trusted name, and a self-signed one for
# the untrusted names.
tls=$work/tls
join() { local IFS=,; echo "$*"; }
ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
openssl req -x509 "${ec[@]}" -keyout "$tls/ca.key" -out "$tls/ca.pem" -days 7 \
  -subj "/CN=Quorafen end-to-end test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req -new "${ec[@]}" -keyout "$tls/server.key" -out "$tls/server.csr" \
  -subj "/CN=${names[0]}" 2>/dev/null
printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=serverAuth" "subjectAltName=$(join "${trusted[@]}" IP:127.0.0.1)" \
  > "$tls/server.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -set_serial "0x$(openssl rand -hex 8)" \
  -days 7 -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
if [ ${#untrusted[@]} -gt 0 ]; then
  openssl req -x509 "${ec[@]}" -keyout "$tls/untrusted.key" -out "$tls/untrusted.pem" -days 7 \
    -subj "/CN=Quorafen end-to-end untrusted" -addext "subjectAltName=$(join "${untrusted[@]}")" \
    2>/dev/null
fi
cat /etc/ssl/certs/ca-certificates.crt "$tls/ca.pem" > "$tls/bundle.crt"
mount --bind "$tls/bundle.crt" /etc/ssl/certs/ca-certificates.crt

export PYTHONDONTWRITEBYTECODE=1
export QF_E2E_NAMESPACE=1 QF_E2E_WORK=$work QF_E2E_TLS_DIR=$tls QF_E2E_NAMES=$names_file
cd "$repo"
# Display: the tests' display launcher (Xvfb with openbox, so that window states exist). Only this
# namespace sees it: /tmp/.X11-unix is private, and abstract sockets belong to the network namespace.
with_display=$repo/tests/support/with-display.sh
status=0
if [ "${1:-}" = "--exec" ]; then
  shift
  "$with_display" "$@" || status=$?
else
  "$with_display" /usr/bin/python3 -m pytest -c "$e2e/pytest.ini" --rootdir "$e2e" "$e2e" "$@" ||
    status=$?
fi
exit "$status"
