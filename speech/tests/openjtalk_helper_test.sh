#!/usr/bin/env bash
# The Open JTalk helper as the generic module runs it, in three groups:
#   openjtalk_helper_test.sh pieces    cut at 　、。 and line breaks, spoken in
#                                      order, the next piece synthesized while
#                                      one plays
#   openjtalk_helper_test.sh hostile   quotes, $(…), backticks, a leading "-",
#                                      5000 characters: spoken as text, nothing run
#   openjtalk_helper_test.sh cancel    SIGKILL to the process group silences at
#                                      once; the next run removes what was left
source "$(dirname "$0")/openjtalk_test_lib.sh"
group_name=${1:?usage: openjtalk_helper_test.sh pieces|hostile|cancel}
events=$scratch/events
export SAIFUNA2_OPENJTALK_TRACE=$events

text_lines() { grep -v '^PLAY ' "$events"; }
line_of() { grep -n -m1 -x -- "$1" "$events" | cut -d: -f1; }

pieces() {
# The first "playback" lasts until the helper has started on the second piece,
# which it may only do while the first one plays.
player=$scratch/gated-player
make_recording_player "$scratch/record" "$events"
cat >"$player" <<EOF
#!/bin/bash
$(printf %q "$scratch/record") "\$1"
[ "\$(grep -c '^PLAY' $(printf %q "$events"))" = 1 ] || exit 0
for _ in \$(seq 400); do
  [ "\$(grep -vc '^PLAY' $(printf %q "$events"))" -ge 2 ] && exit 0
  sleep 0.05
done
echo TIMEOUT >>$(printf %q "$events")
EOF
chmod +x "$player"
: >"$events"
speak_like_module 0 "$player" $'一つ目、二つ目。三つ目　四つ目\n五つ目'
expect_eq "status" 0 $?
expect_eq "pieces" $'一つ目、\n二つ目。\n三つ目\n四つ目\n五つ目' "$(text_lines)"
expect_eq "pieces played" 5 "$(grep -c '^PLAY ' "$events")"
grep -q TIMEOUT "$events" && fail "the second piece was not synthesized while the first played"
first_play=$(grep -n -m1 '^PLAY ' "$events" | cut -d: -f1)
[ "${first_play:-99}" -lt "$(line_of 三つ目)" ] ||
  fail "the first piece did not play before the last ones were synthesized: $(tr '\n' '|' <"$events")"
for n in 1 2 3 4 5; do
  wav=$scratch/played.$n.wav
  size=$(stat -c %s "$wav" 2>/dev/null || echo 0)
  header=$(head -c 4 "$wav" 2>/dev/null; dd if="$wav" bs=1 skip=8 count=4 status=none 2>/dev/null)
  expect_eq "piece $n is WAVE" RIFFWAVE "$header"
  data=$(od -An -tu4 -j40 -N4 "$wav" 2>/dev/null | tr -d ' ')
  expect_eq "piece $n data size" $(( size - 44 )) "${data:-0}"
  [ "$size" -gt 4844 ] || fail "piece $n holds next to no sound ($size bytes)"
done
}

hostile() {
# A stand-in for open_jtalk that notes each text it is given (one line each)
# and checks what the real one needs: one line of at most 1023 bytes.
fake_bin=$scratch/bin
mkdir "$fake_bin"
synthesized=$scratch/synthesized
cat >"$fake_bin/open_jtalk" <<EOF
#!/bin/bash
IFS= read -r -d '' input
wav=
while [ \$# -gt 0 ]; do
  case \$1 in -ow) wav=\$2; shift ;; -ot) : >"\$2"; shift ;; esac
  shift
done
input=\${input%\$'\n'}
LC_ALL=C; bytes=\${#input}
if [[ \$input == *\$'\n'* || \$bytes -gt 1023 ]]; then printf "BAD (%s bytes): %s\\n" "\$bytes" "\$input"; else printf "%s\\n" "\$input"; fi >>$(printf %q "$synthesized")
printf 'RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0data\x04\0\0\0\0\0\0\0' >"\$wav"
EOF
chmod +x "$fake_bin/open_jtalk"

mark=$scratch/ran
long_words=
while [ ${#long_words} -lt 5000 ]; do
  long_words+="'\$(touch $mark)' \`touch $mark\` \"\$HOME\" -n *  ; touch $mark & "
done
long_words=${long_words:0:5000}
long_run=$(printf 'あ%.0s' $(seq 600))
hostile=(
  "it's \"quoted\" 'twice' ''"
  "\$(touch $mark) \${HOME} \$PATH \$((1+1))"
  "\`touch $mark\` \\\` \\' \\\\"
  "-n"
  "--help -e -- - -x"
  "; touch $mark && touch $mark || touch $mark | cat > $mark"
  "* /* ~ ?? [a-z]* {a,b}"
  "%s %n %d \\x41 \\n"
  "$long_words"
)
for text in "${hostile[@]}" "$long_run"; do
  : >"$synthesized"
  rm -f -- "$mark"
  PATH=$fake_bin:$PATH speak_like_module 100 /bin/true "$text"
  status=$?
  label=${text:0:40}
  expect_eq "status for [$label]" 0 "$status"
  [ -e "$mark" ] && fail "[$label] ran a command"
  grep -q '^BAD' "$synthesized" && fail "[$label] reached open_jtalk badly: $(grep -m1 '^BAD' "$synthesized")"
  iconv -f UTF-8 -t UTF-8 "$synthesized" >/dev/null 2>&1 || fail "[$label] was cut inside a character"
  if [ "$text" = "$long_run" ]; then
    expect_eq "a long run without blanks, in pieces" "$text" "$(tr -d '\n' <"$synthesized")"
    [ "$(wc -l <"$synthesized")" -ge 3 ] || fail "600 characters were not cut into pieces"
  else
    read -r -a words <<<"$text"
    expect_eq "[$label] spoken as text" "${words[*]}" "$(paste -sd ' ' "$synthesized")"
  fi
done

# Numbers as the server passes them on, in a text long enough to take the
# helper's other way of mending them.
row='現金 入金 13 ,000 残高 1 ,234 ,567 .5 '
long_numbers=
while [ ${#long_numbers} -le 2000 ]; do long_numbers+=$row; done
: >"$synthesized"
PATH=$fake_bin:$PATH speak_like_module 100 /bin/true "$long_numbers"
expected=${long_numbers//13 ,000/13000}
read -r -a words <<<"${expected//1 ,234 ,567 .5/1234567.5}"
expect_eq "numbers in a long text" "${words[*]}" "$(paste -sd ' ' "$synthesized")"

# The real open_jtalk with text that looks like options or code.
: >"$events"
speak_like_module 100 /bin/true "-x \$(touch $mark) 'それ' \`id\`"
expect_eq "real synthesis status" 0 $?
[ -e "$mark" ] && fail "real synthesis ran a command"
expect_eq "real synthesis pieces" "$(printf '%s\n' -x "\$(touch $mark)" "'それ' \`id\`")" "$(text_lines)"

}

cancel() {
# sd_generic runs the helper in a process group of its own and cancels with
# SIGKILL to the group: the player must die with it at once, and the next run
# removes the killed run's files.
cat >"$scratch/slow-player" <<EOF
#!/bin/bash
echo "PLAY \$\$" >>$(printf %q "$events")
exec sleep 60
EOF
chmod +x "$scratch/slow-player"
: >"$events"
setsid bash -c 'echo $$ >"$1"; exec "$2" 0 0 100 nitech-jp-atr503-m001 "$3" "$4"' _ \
  "$scratch/group" "$helper" "$scratch/slow-player" "現金、入金、残高、繰越" &
for _ in $(seq 400); do grep -q '^PLAY' "$events" && break; sleep 0.05; done
group=$(cat "$scratch/group")
player_pid=$(sed -n 's/^PLAY //p' "$events")
at_exit+=("kill -KILL -- -$group ${player_pid:-} 2>/dev/null")
[ -n "$player_pid" ] || fail "the slow player never started"
kill -KILL -- "-$group"
wait 2>/dev/null
alive() { local l; read -r l 2>/dev/null <"/proc/$1/stat" && l=(${l##*) }) && [ "${l[0]}" != Z ]; }
for _ in $(seq 100); do alive "$player_pid" || break; sleep 0.05; done
alive "$player_pid" && fail "the player still plays after the cancel"
work=$XDG_RUNTIME_DIR/saifuna2-openjtalk-$(id -u)
killed_files=("$work/$group".*)
[ -e "${killed_files[0]}" ] || fail "the killed run left no files (test cannot tell the clean-up)"
"$helper" 100 0 100 nitech-jp-atr503-m001 /bin/true "次"
expect_eq "files left after the next run" "" "$(cd "$work" && ls)"
}

case $group_name in
  pieces | hostile | cancel) "$group_name" ;;
  *) echo "unknown group $group_name" >&2; exit 2 ;;
esac
finish
