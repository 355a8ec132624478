#!/usr/bin/env bash
# Runs the grid walk (sf_ui_a11y_walk) on an X server of its own (Xvfb) with the
# accessibility bus on, while a11y_client.py reads its tables over AT-SPI as a
# screen reader does. Passes when the program finishes its walk and exits 0
# and the client read cells. Exit 77 (skipped) when the tools are missing.
#   a11y_walk.sh WALK_PROGRAM CLIENT_SCRIPT [SECONDS] [--stock]
set -u
walk=$1
client=$2
seconds=${3:-8}
stock=${4:-}
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "skipped: python3-dbus / python3-gi missing"; exit 77; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export WALK="$walk" CLIENT="$client" SECONDS_TO_WALK="$seconds" STOCK="$stock" HOME_DIR="$home"
"$(dirname "$0")/../../testsupport/with_a11y_bus.sh" bash -c '
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SAIFUNA2_SPEECH=none SAIFUNA2_HOME="$HOME_DIR" \
    "$WALK" $STOCK "$SECONDS_TO_WALK" > "$HOME_DIR/walk.log" 2>&1 &
  app=$!
  /usr/bin/python3 "$CLIENT" "$app" $((SECONDS_TO_WALK + 30))
  client_rc=$?
  wait "$app"
  app_rc=$?
  cat "$HOME_DIR/walk.log" | grep -v "^QStandardPaths"
  echo "walk exit status: $app_rc, client exit status: $client_rc"
  grep -q "accessibility active: yes" "$HOME_DIR/walk.log" || { echo "the bridge never came up"; exit 1; }
  grep -q "walk done" "$HOME_DIR/walk.log" || exit 1
  [ "$app_rc" -eq 0 ] && [ "$client_rc" -eq 0 ]
'
