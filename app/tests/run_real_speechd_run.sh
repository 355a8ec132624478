#!/usr/bin/env bash
# The real program speaking through a real speech-dispatcher with the Open JTalk
# module (a private server: speech/tests/private_speechd.sh):
#   run_real_speechd_run.sh PROGRAM FIXTURE SCRIPT EXPECTED WORK TODAY [SETUP]
# SETUP: fixture commands before the run, separated by "+", their arguments by
# "," (default "book,家計"). EXPECTED is the transcript of the same script with
# the recording backend. The run must go as recorded (windows, captions,
# boxes); the server must have been told language ja and the module
# openjtalk-generic; the texts and sound icons it queued must be spoken ones
# (a "sound" line: its icon) in their order (a text the next key cancels at
# once may never be sent), the last text among them; message-box texts at
# priority MESSAGE and all others at TEXT; every icon queued must have been
# played by the module; and Open JTalk must have synthesized speech.
set -euo pipefail
program=$1 fixture=$2 script=$3 expected=$4 work=$5 today=$6 setup=${7:-book,家計}
tree=$(cd -- "$(dirname -- "$0")/../.." && pwd)

rm -rf "$work"
mkdir -p "$work/home"
export SAIFUNA2_HOME="$work/home" SAIFUNA2_TODAY="$today" LANG=C.UTF-8
unset SAIFUNA2_SPEECH_LOG
IFS=+ read -r -a commands <<<"$setup"
for command in "${commands[@]}"; do
  IFS=, read -r -a args <<<"$command"
  "$fixture" "${args[@]}"
done

server=$work/speechd
"$tree/speech/tests/private_speechd.sh" start "$server"
trap '"$tree/speech/tests/private_speechd.sh" stop "$server"' EXIT

SAIFUNA2_SPEECH=speechd SPEECHD_ADDRESS="unix_socket:$server/speechd.sock" SAIFUNA2_SPEECHD_AUTOSPAWN=0 \
  "$program" --script "$script" --transcript "$work/transcript.txt" 2> "$work/stderr.txt" || {
  echo "the scripted run failed:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
# The first piece reaches Open JTalk within moments; give a slow machine time.
for _ in $(seq 200); do [ -s "$server/trace.txt" ] && break; sleep 0.05; done

icons=$(sed -n 's/.*case SoundCue::\([A-Za-z]*\): return "\([^"]*\.wav\)";.*/\1 \2/p' "$tree/speech/speech_service.cpp")
python3 - "$expected" "$work/transcript.txt" "$server/log/speech-dispatcher.log" "$server/trace.txt" "$work/stderr.txt" \
  "$server/log/openjtalk-generic.log" "$icons" <<'PY'
import re, sys
expected, got, log, trace, stderr, module_log, icon_table = sys.argv[1:]
# The transcript's cue words and the icons the program sends for them.
icon_of = {name.lower(): icon for name, icon in (l.split() for l in icon_table.split('\n') if l.strip())}
def lines(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read().split('\n')
problems = []
speech_kinds = ('speak', 'reader', 'char', 'stop', 'reset', 'sound')
want = lines(expected)
if [l for l in want if l.split('\t')[0] not in speech_kinds] != \
   [l for l in lines(got) if l.split('\t')[0] not in speech_kinds]:
    problems.append('the run went differently from the recorded one')
if any('音声' in l for l in lines(stderr)):
    problems.append('speech complained: ' + ' / '.join(lines(stderr)))
spoken = [l.split('\t', 1)[1] for l in want if l.split('\t')[0] in ('speak', 'reader', 'char') and '\t' in l]
# What reaches the server, in order: the texts, and the icon of each cue.
heard = [icon_of.get(l.split('\t', 1)[1], '?') if l.startswith('sound\t') else l.split('\t', 1)[1]
         for l in want if l.split('\t')[0] in ('speak', 'reader', 'char', 'sound') and '\t' in l]
icons = set(icon_of.values())
boxes = set()
for l in want:
    f = l.split('\t')
    if f[0] == 'msg':
        head = f[1] + ' ' + f[2].replace('\\n', '　') + ' '
        boxes.update(s for s in spoken if s.startswith(head))
text = open(log, encoding='utf-8', errors='replace').read()
client = re.search(r'(\d+):DATA:\|SET SELF CLIENT_NAME \S*:saifuna2:main', text)
if not client:
    problems.append('the program never named itself to the server')
else:
    n = client.group(1)
    for setting, reply in (('SET SELF LANGUAGE ja', '201'), ('SET SELF OUTPUT_MODULE openjtalk-generic', '216')):
        if not re.search(re.escape(n + ':DATA:|' + setting) + r'\s*\n(?:.*\n){0,6}?.*' + re.escape(n + ':REPLY:|' + reply), text):
            problems.append(setting + ' was not sent and accepted')
queued = re.findall(r'Queueing message \|(.*?)\| with priority (\d)', text, re.S)
if not queued:
    problems.append('nothing was queued')
at = 0
for message, priority in queued:
    try:
        at = heard.index(message, at) + 1
    except ValueError:
        problems.append('queued out of order or never spoken: ' + message)
        continue
    if priority != ('2' if message in boxes else '3'):
        problems.append('priority %s for %s' % (priority, message))
played = open(module_log, encoding='utf-8', errors='replace').read()
for icon in [m for m, _ in queued if m in icons]:
    if "Playing WAVE '/usr/share/sounds/sound-icons//%s'" % icon not in played:
        problems.append('the module did not play the icon ' + icon)
if any(l.startswith('sound\t') for l in want) and not any(m in icons for m, _ in queued):
    problems.append('no sound icon reached the server')
if queued and queued[-1][0] != spoken[-1]:
    problems.append('the last text never reached the server: ' + spoken[-1])
for box in boxes:
    if box not in [m for m, _ in queued]:
        problems.append('a message box was not heard: ' + box)
pieces = [l for l in lines(trace) if l]
if not pieces:
    problems.append('Open JTalk synthesized nothing')
if problems:
    print('\n'.join(problems), file=sys.stderr)
    print('--- queued', *['%s %s' % (p, m) for m, p in queued], sep='\n', file=sys.stderr)
    print('--- synthesized', *pieces, sep='\n', file=sys.stderr)
    sys.exit(1)
PY
