#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb) in a D-Bus session whose
# accessibility bus is up, as on a desktop where Orca runs; its exit status is
# the command's. Exit 77 (skipped) when Xvfb or the accessibility bus is missing.
#   with_a11y_bus.sh COMMAND [ARG...]
set -u
for tool in xvfb-run dbus-run-session gdbus; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core missing"; exit 77; }
exec xvfb-run -a dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  for i in $(seq 50); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  "$@"
  rc=$?
  kill "$launcher" 2>/dev/null
  exit "$rc"
' with_a11y_bus "$@"
