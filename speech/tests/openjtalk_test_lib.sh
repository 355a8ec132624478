# Sourced by the Open JTalk tests: this tree's helper and module configuration,
# a scratch folder removed at exit, failure counting, and the helper run exactly
# as speech-dispatcher's generic module runs it.
set -uo pipefail
export LC_ALL=C.UTF-8

tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
helper=$tree/resources/speech/openjtalk-speak
module_conf=$tree/resources/speech/openjtalk-generic.conf
scratch=$(mktemp -d /tmp/saifuna2-speech-test.XXXXXX)
at_exit=()
trap 'for hook in "${at_exit[@]}"; do eval "$hook"; done; rm -rf -- "$scratch"' EXIT
# The helper's work files go here, not into the user's runtime folder.
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$(( failures + 1 )); }
expect_eq() { # WHAT EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}
finish() {
  if [ "$failures" -gt 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
  echo "all passed"
  exit 0
}

# A player that only keeps what it was given: appends "PLAY <bytes>" to $events
# and copies the file to $scratch/played.N.wav.
make_recording_player() { # PATH EVENTS
  cat >"$1" <<EOF
#!/bin/bash
n=\$(( \$(grep -c '^PLAY' $(printf %q "$2")) + 1 ))
echo "PLAY \$(stat -c %s "\$1")" >>$(printf %q "$2")
cp -- "\$1" $(printf %q "$scratch")/played.\$n.wav
EOF
  chmod +x "$1"
}

# Runs the helper through the module configuration's GenericExecuteSynth as
# sd_generic does: dotconf's \' becomes ', the variables are replaced, every '
# of the text becomes '\'' inside the single quotes around $DATA, and the whole
# runs as bash -c "set -o pipefail ; COMMAND".
speak_like_module() { # RATE PLAYER TEXT
  local line command data
  line=$(grep '^GenericExecuteSynth ' "$module_conf") || { fail "no GenericExecuteSynth"; return 1; }
  command=${line#GenericExecuteSynth \"}
  command=${command%\"}
  command=${command//\\\'/\'}
  command=${command//\/usr\/local\/lib\/saifuna2\/openjtalk-speak/"$(printf %q "$helper")"}
  command=${command//\$RATE/"$1"}
  command=${command//\$PITCH/0}
  command=${command//\$VOLUME/100}
  command=${command//\$VOICE/nitech-jp-atr503-m001}
  command=${command//\$PLAY_COMMAND/"$2"}
  data=${3//\'/\'\\\'\'}
  command=${command/\$DATA/"$data"}
  bash -c "set -o pipefail ; $command"
}
