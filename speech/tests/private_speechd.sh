#!/usr/bin/env bash
# A private speech-dispatcher with the Open JTalk module, for tests and benchmarks:
# no sound card, no PulseAudio, no shared socket, and a record of what was spoken.
#
#   private_speechd.sh start DIR    start it (DIR is created); prints nothing but
#                                   errors; exits 1 when the server or the
#                                   openjtalk-generic module is not up within 15 s
#   private_speechd.sh stop DIR     stop it and everything it started (also
#                                   killed speech); fine when nothing runs
#
# Clients reach it with
#   SPEECHD_ADDRESS=unix_socket:DIR/speechd.sock spd-say -l ja -o openjtalk-generic TEXT
#
# The server runs "speech-dispatcher -s -t 0 -l 5" in a session of its own with
# the configuration DIR/conf: the system's /etc/speech-dispatcher with
# AudioOutputMethod "alsa" on ALSA's "null" device (opens on any machine), and
# this tree's module configuration and helper (resources/speech) instead of the
# installed ones, its player replaced by DIR/record-audio. Files in DIR (emptied
# at every start):
#   speechd.sock   the server's socket
#   log/           speech-dispatcher.log (level 5: every SSIP line, e.g.
#                  "Queueing message |TEXT| with priority 3", and what went to each
#                  module) and one log per output module; openjtalk-generic.log
#                  holds the player's line for every sound icon played
#                  ("Playing WAVE '/usr/share/sounds/sound-icons//NAME' : ...")
#   trace.txt      every piece of text the helper synthesized, one line each, in
#                  order (SAIFUNA2_OPENJTALK_TRACE)
#   audio.log      one line per piece played: "START_US BYTES RATE": when the
#                  piece's first byte reached the "sound card" (microseconds since
#                  the epoch, as bash's EPOCHREALTIME without the dot), its size in
#                  bytes and its sampling rate
#   audio.pcm      all audio played, back to back: raw signed 16-bit little-endian
#                  mono samples at RATE
#   audio-ends.log one line "END_US" (same clock) for each piece played to its
#                  end; a piece cut off by a cancel has none
#   playing.lock   held (flock) by the recorder while a piece "plays", so
#                  "flock DIR/playing.lock true" returns once speech is silent
#   playback-speed how the recorder "plays": 1 (the default) takes as long as
#                  playing the piece would, so a cancel, or a new message of
#                  priority text, cuts speech off as on a real machine; N plays N
#                  times faster; 0 returns at once. Read at every piece, so a
#                  test may change it while the server runs. Set at start from
#                  SAIFUNA2_SPEECHD_PLAYBACK_SPEED.
# SAIFUNA2_OPENJTALK_LABELS=FILE at start also collects Open JTalk's readings
# (its -ot trace) of every piece.
set -euo pipefail

usage() { echo "usage: private_speechd.sh start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
mkdir -p -- "$2"
dir=$(cd -- "$2" && pwd)
tree=$(cd -- "$(dirname -- "$0")/../.." && pwd)

ours() { # true when process $1 is the server started for DIR (not a reused pid)
  local args
  args=$(tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline") || return 1
  [[ $args == *$'\n'"$dir/speechd.sock"$'\n'* && $(<"/proc/$1/stat") == "$1 (speech-dispatch"* ]]
}

session_pids() { # every process in session $1
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    fields=(${line##*) })
    # after the command name: state ppid pgrp session ...
    if [ "${fields[3]:-}" = "$1" ] && [ "${fields[0]}" != Z ]; then stat=${stat#/proc/}; echo "${stat%/stat}"; fi
  done
}

stop_server() {
  local pid sid pids i
  [ -f "$dir/server.pid" ] || return 0
  pid=$(<"$dir/server.pid")
  rm -f -- "$dir/server.pid"
  ours "$pid" || return 0
  sid=$pid
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30; do
    pids=$(session_pids "$sid")
    [ -n "$pids" ] || break
    if [ "$i" -lt 20 ]; then kill -TERM $pids 2>/dev/null || true; else kill -KILL $pids 2>/dev/null || true; fi
    sleep 0.1
  done
  rm -f -- "$dir/speechd.sock"
}

case $command in
  stop) stop_server; exit 0 ;;
  start) ;;
  *) usage ;;
esac

case $dir in
  *[\'\"\\$'\n']*) echo "private_speechd.sh: DIR must not contain quotes, backslashes or line breaks: $dir" >&2; exit 2 ;;
esac
if [ ${#dir} -gt 90 ]; then
  echo "private_speechd.sh: DIR is too long for a unix socket path: $dir" >&2
  exit 2
fi
if [ -f "$dir/server.pid" ] && ours "$(<"$dir/server.pid")"; then
  echo "private_speechd.sh: a server already runs in $dir" >&2
  exit 1
fi

rm -rf -- "$dir/conf" "$dir/log"
rm -f -- "$dir/speechd.sock" "$dir/speechd.pid" "$dir/asound.conf" "$dir/trace.txt" "$dir/audio.log" "$dir/audio.pcm" \
  "$dir/audio-ends.log" "$dir/playing.lock"
mkdir -p -- "$dir/log"
cp -R /etc/speech-dispatcher "$dir/conf"
cat >>"$dir/conf/speechd.conf" <<'EOF'

# Private server for tests: no sound card needed.
AudioOutputMethod "alsa"
AudioALSADevice "null"
EOF
sed_text() { local t=${1//\\/\\\\}; t=${t//|/\\|}; printf '%s' "${t//&/\\&}"; }
sed -e "s|/usr/local/lib/saifuna2/openjtalk-speak|$(sed_text "$tree/resources/speech/openjtalk-speak")|" \
    -e "s|\\\$PLAY_COMMAND|$(sed_text "$dir/record-audio")|" \
    "$tree/resources/speech/openjtalk-generic.conf" >"$dir/conf/modules/openjtalk-generic.conf"

speed=${SAIFUNA2_SPEECHD_PLAYBACK_SPEED:-1}
[[ $speed =~ ^[0-9]+$ ]] || { echo "private_speechd.sh: SAIFUNA2_SPEECHD_PLAYBACK_SPEED must be a whole number" >&2; exit 2; }
echo "$speed" >"$dir/playback-speed"
{
  echo '#!/bin/bash'
  echo '# Stands in for the sound card (see private_speechd.sh): notes when the piece'
  echo '# starts, appends its samples to audio.pcm and takes as long as playing it'
  echo '# (or 1/N of that, N from playback-speed; 0: no time).'
  echo 'start=${EPOCHREALTIME/./}'
  printf 'dir=%q\n' "$dir"
  cat <<'EOF'
exec 9>>"$dir/playing.lock"
flock 9
size=$(stat -c %s "$1")
rate=$(od -An -tu4 -j24 -N4 "$1")
rate=${rate//[!0-9]/}
tail -c +45 "$1" >>"$dir/audio.pcm"
printf '%s %s %s\n' "$start" $(( size - 44 )) "$rate" >>"$dir/audio.log"
read -r speed 2>/dev/null <"$dir/playback-speed" || speed=1
if [[ $speed =~ ^[0-9]+$ ]] && [ "$speed" -gt 0 ] && [ "${rate:-0}" -gt 0 ]; then
  micros=$(( (size - 44) * 500000 / rate / speed ))
  sleep "$(( micros / 1000000 )).$(printf %06d $(( micros % 1000000 )))"
fi
printf '%s\n' "${EPOCHREALTIME/./}" >>"$dir/audio-ends.log"
EOF
} >"$dir/record-audio"
chmod +x "$dir/record-audio"
: >"$dir/trace.txt"
: >"$dir/audio.log"
: >"$dir/audio.pcm"
: >"$dir/audio-ends.log"

# The generic module plays sound icons with the audio method's own player (aplay
# for ALSA) on ALSA's default device, which a machine without a sound card
# lacks: a configuration of the server's own makes it the null device, so the
# player really decodes and "plays" the icon and says so in the module's log.
printf '%s\n' 'pcm.!default { type null }' 'pcm.null { type null }' >"$dir/asound.conf"
export ALSA_CONFIG_PATH=$dir/asound.conf
export SAIFUNA2_OPENJTALK_TRACE=$dir/trace.txt
setsid speech-dispatcher -s -t 0 -l 5 -C "$dir/conf" -S "$dir/speechd.sock" -L "$dir/log" -P "$dir/speechd.pid" \
  </dev/null >"$dir/log/server-output.txt" 2>&1 &
echo $! >"$dir/server.pid"

export SPEECHD_ADDRESS=unix_socket:$dir/speechd.sock
for _ in $(seq 150); do
  if ! [ -r "/proc/$(<"$dir/server.pid")/stat" ]; then
    echo "private_speechd.sh: speech-dispatcher ended at start; see $dir/log" >&2
    rm -f -- "$dir/server.pid"
    exit 1
  fi
  if [ -S "$dir/speechd.sock" ]; then
    if timeout 10 spd-say -O 2>/dev/null | grep -qx openjtalk-generic; then exit 0; fi
    echo "private_speechd.sh: the openjtalk-generic module did not start; see $dir/log" >&2
    stop_server
    exit 1
  fi
  sleep 0.1
done
echo "private_speechd.sh: speech-dispatcher did not come up within 15 s; see $dir/log" >&2
stop_server
exit 1
