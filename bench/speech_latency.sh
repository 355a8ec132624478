#!/usr/bin/env bash
# How quickly the Open JTalk voice answers, through a private speech-dispatcher
# (speech/tests/private_speechd.sh; run scripts/setup.sh first). Run by hand,
# not a test:
#
#   bench/speech_latency.sh [RUNS]        (default 10 runs per figure)
#
# One SSIP connection, as the program keeps one, speaking a ledger row at
# priority TEXT after a CANCEL, as the program does on every move. Figures, as
# median (min-max) in milliseconds:
#   first sound    the row's SPEAK sent -> its first audio byte at the "sound card"
#                  (goal <= 300 ms)
#   silence        CANCEL sent while a piece plays -> the player gone (goal <= 50 ms)
#   next row       CANCEL + SPEAK of another row while one plays -> the old one
#                  silent, and the new one's first audio byte
# at speech rate 0 and at 100 (3.5 times as fast, for experienced listeners).
set -euo pipefail
runs=${1:-10}
tree=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d /tmp/saifuna2-speech-bench.XXXXXX)
trap '"$tree/speech/tests/private_speechd.sh" stop "$dir"; rm -rf -- "$dir"' EXIT
"$tree/speech/tests/private_speechd.sh" start "$dir"

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$dir" "$runs" <<'EOF'
import fcntl, os, socket, statistics, sys, time

folder, runs = sys.argv[1], int(sys.argv[2])
rows = ["2011年10月 5日 水曜　現金 入金 13,000 残高 25,400 ",
        "2011年10月 6日 木曜　普通預金 出金 4,280 残高 21,120 "]

sock = socket.socket(socket.AF_UNIX)
sock.connect(os.path.join(folder, "speechd.sock"))
buffer = b""

def command(line):
    global buffer
    sock.sendall(line.encode() + b"\r\n")
    while True:
        while b"\r\n" not in buffer:
            buffer += sock.recv(4096)
        reply, buffer = buffer.split(b"\r\n", 1)
        if reply[3:4] == b" ":
            if not reply[:1] in (b"2", b"7"):
                sys.exit("SSIP: %s -> %s" % (line, reply.decode()))
            if reply[:1] == b"2":
                return reply

def speak(text):
    command("SPEAK")
    command(text + "\r\n.")

audio_log = os.path.join(folder, "audio.log")
def pieces():
    with open(audio_log) as f:
        return [int(line.split()[0]) / 1e6 for line in f if line.strip()]

def wait_piece(count, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        p = pieces()
        if len(p) > count:
            return p[count]
        time.sleep(0.0005)
    sys.exit("no audio within %d s" % timeout)

def wait_silence():
    with open(os.path.join(folder, "playing.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        silent = time.time()
        fcntl.flock(lock, fcntl.LOCK_UN)
    return silent

def ms(values):
    values = [v * 1000 for v in values]
    return "%6.0f (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))

command("SET SELF CLIENT_NAME user:saifuna2-bench:main")
command("SET SELF OUTPUT_MODULE openjtalk-generic")
command("SET SELF LANGUAGE ja")
command("SET SELF PRIORITY TEXT")
print("%-12s %-22s %-22s %-22s %-22s" % ("rate", "first sound", "silence", "next row: silence", "next row: first sound"))
for rate in (0, 100):
    command("SET SELF RATE %d" % rate)
    first, silence, next_silence, next_first = [], [], [], []
    for run in range(runs + 1):
        command("CANCEL SELF")
        wait_silence()
        time.sleep(0.3)
        done = len(pieces())
        sent = time.time()
        speak(rows[0])
        heard = wait_piece(done)
        # CANCEL while the first piece plays.
        time.sleep(0.05)
        cancel = time.time()
        command("CANCEL SELF")
        quiet = wait_silence()
        time.sleep(0.3)
        # A move while a row is spoken: cancel it and speak the next.
        done = len(pieces())
        speak(rows[0])
        wait_piece(done)
        time.sleep(0.05)
        done = len(pieces())
        moved = time.time()
        command("CANCEL SELF")
        speak(rows[1])
        old_quiet = wait_silence()
        new_heard = wait_piece(done)
        if run == 0:
            continue  # warm-up: dictionaries and voice into the page cache
        first.append(heard - sent)
        silence.append(quiet - cancel)
        next_silence.append(old_quiet - moved)
        next_first.append(new_heard - moved)
    print("%-12s %-22s %-22s %-22s %-22s" % (rate, ms(first), ms(silence), ms(next_silence), ms(next_first)))
command("CANCEL SELF")
command("QUIT")
EOF
