#!/usr/bin/env bash
# Open JTalk through a real speech-dispatcher (private_speechd.sh): spd-say's
# messages reach the module in order and as pieces the helper cut, their audio
# is written, the server's log names each message's priority, a cancel cuts
# speech off, and a sound icon is played whole before the text that follows it.
source "$(dirname "$0")/openjtalk_test_lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
dir=$scratch/server
at_exit+=("$(printf %q "$here/private_speechd.sh") stop $(printf %q "$dir")")
"$here/private_speechd.sh" start "$dir" || { fail "the private server did not start"; finish; }
export SPEECHD_ADDRESS=unix_socket:$dir/speechd.sock
say() { spd-say -l ja -o openjtalk-generic "$@" || fail "spd-say $*"; }
wait_lines() { # FILE COUNT: up to 30 s for FILE to reach COUNT lines
  local _
  for _ in $(seq 600); do [ "$(wc -l <"$1")" -ge "$2" ] && return 0; sleep 0.05; done
  return 1
}

# Queued messages are spoken one after the other, each cut into pieces.
echo 0 >"$dir/playback-speed"
say -r 100 -P message '一つ目、二つ目'
say -r 100 -P message '2011年10月 5日 水曜　現金 入金 13,000 残高 25,400 '
wait_lines "$dir/audio.log" 6 || fail "not every piece was played: $(wc -l <"$dir/audio.log") of 6"
expect_eq "pieces in order" "$(printf '%s\n' 一つ目、 二つ目 2011年10月 '5日 水曜' '現金 入金 13000 残高' 25400)" \
  "$(cat "$dir/trace.txt")"
played=$(awk '{ sum += $2 } END { print sum + 0 }' "$dir/audio.log")
expect_eq "audio written" "$played" "$(stat -c %s "$dir/audio.pcm")"
[ "$played" -gt 48000 ] || fail "next to no audio: $played bytes"
expect_eq "sampling rates" 48000 "$(awk '{ print $3 }' "$dir/audio.log" | sort -u)"
grep -q 'Queueing message |一つ目、二つ目| with priority 2' "$dir/log/speech-dispatcher.log" ||
  fail "the server's log does not show the message and its priority"

# A cancel while the first piece plays: silence, and nothing after it.
echo 1 >"$dir/playback-speed"
: >"$dir/trace.txt"
: >"$dir/audio.log"
: >"$dir/audio-ends.log"
say -r -100 'ジュゲムジュゲムゴコウノスリキレ カイジャリスイギョノ スイギョウマツ ウンライマツ フウライマツ'
wait_lines "$dir/audio.log" 1 || fail "the long message never started"
spd-say -C
timeout 20 flock "$dir/playing.lock" true || fail "still speaking 20 s after the cancel"
sleep 0.5
expect_eq "pieces started" 1 "$(wc -l <"$dir/audio.log")"
expect_eq "pieces played to the end despite the cancel" 0 "$(wc -l <"$dir/audio-ends.log")"
[ "$(wc -l <"$dir/trace.txt")" -lt 5 ] || fail "the helper went on after the cancel: $(cat "$dir/trace.txt")"

# Sound icons, as the program sends its cues (speech/speech_service.cpp
# SoundIconName): SOUND_ICON, then the words once the icon has ended. The
# module plays the sound-icons file with the audio output's player, which
# writes its line into the module's log.
echo 0 >"$dir/playback-speed"
: >"$dir/trace.txt"
for icon in percussion-12.wav chord-7.wav cembalo-11.wav; do
  [ -f "/usr/share/sounds/sound-icons/$icon" ] || fail "sound-icons has no $icon (scripts/setup.sh installs it)"
done
python3 - "$dir/speechd.sock" <<'PY' || fail "the icons were not queued and ended in order"
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.settimeout(10)
buf = b''
def line():
    global buf
    while b'\r\n' not in buf:
        buf += s.recv(4096)
    l, buf = buf.split(b'\r\n', 1)
    return l.decode()
def command(text):
    s.sendall(text.encode() + b'\r\n')
    got = []
    while True:
        l = line()
        got.append(l)
        if l[3] == ' ' and not l.startswith('7'):
            return got
def wait_event(code, msg):
    while True:
        l = line()
        if l.startswith(code + '-') and l[4:] == str(msg):
            return
for c in ('SET SELF CLIENT_NAME test:icons:main', 'SET SELF NOTIFICATION ALL on', 'SET SELF LANGUAGE ja',
          'SET SELF OUTPUT_MODULE openjtalk-generic', 'SET SELF PRIORITY text'):
    command(c)
for icon, words in (('percussion-12.wav', 'ウエハシ'), ('chord-7.wav', '確認'), ('cembalo-11.wav', '残高')):
    reply = command('SOUND_ICON ' + icon)
    assert reply[-1].startswith('225'), reply
    wait_event('702', reply[0][4:])
    assert command('SPEAK')[-1].startswith('230')
    reply = command(words + '\r\n.')
    wait_event('702', reply[0][4:])
PY
for icon in percussion-12.wav chord-7.wav cembalo-11.wav; do
  grep -q "Queueing message |$icon| with priority 3" "$dir/log/speech-dispatcher.log" ||
    fail "the server's log does not show the icon $icon queued"
  grep -aq "Playing WAVE '/usr/share/sounds/sound-icons//$icon'" "$dir/log/openjtalk-generic.log" ||
    fail "the module did not play $icon: $(tail -3 "$dir/log/openjtalk-generic.log")"
done
expect_eq "the words after the icons" "$(printf '%s\n' ウエハシ 確認 残高)" "$(cat "$dir/trace.txt")"
finish
