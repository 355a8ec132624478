#!/usr/bin/env bash
# A start where no screen can be opened (no X display, no Wayland):
#   run_no_display.sh PROGRAM FAKE_SERVER WORK
# The program must end with exit status 1 (not Qt's abort), say in Japanese on
# stderr that no screen could be opened, and say the same through speech: once
# with the recording backend, once through a stand-in speech-dispatcher.
set -euo pipefail
program=$1 fake=$2 work=$3
expected_text='画面を開けませんでした'

rm -rf "$work"
mkdir -p "$work/home"
export SAIFUNA2_HOME="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset DISPLAY WAYLAND_DISPLAY SAIFUNA2_SPEECH SAIFUNA2_SPEECH_LOG

fail() { echo "$*" >&2; echo "--- stderr" >&2; cat "$work/stderr.txt" >&2; exit 1; }

start() {  # start ENV... : the plain start, as from a desktop launcher
  local status=0
  env "$@" "$program" > /dev/null 2> "$work/stderr.txt" < /dev/null || status=$?
  [ $status = 1 ] || fail "exit status $status, not 1"
  grep -q "$expected_text" "$work/stderr.txt" || fail "stderr does not say in Japanese that no screen could be opened"
}

start SAIFUNA2_SPEECH=log SAIFUNA2_SPEECH_LOG="$work/speech.txt"
grep -q "$expected_text" "$work/speech.txt" 2>/dev/null || fail "the recording backend heard nothing about the screen"

"$fake" "$work/speechd.sock" "$work/notes.txt" &
fake_pid=$!
trap 'kill $fake_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "$work/speechd.sock" ] && break; sleep 0.05; done
start SAIFUNA2_SPEECH=speechd SPEECHD_ADDRESS="unix_socket:$work/speechd.sock" SAIFUNA2_SPEECHD_AUTOSPAWN=0
kill $fake_pid; wait $fake_pid 2>/dev/null || true
grep -q "^SPEAK .*$expected_text" "$work/notes.txt" || fail "speech-dispatcher was not told: $(cat "$work/notes.txt")"
