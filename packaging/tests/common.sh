# Shared by the packaging tests (sourced). Each test works in its own
# temporary folder, removed on exit.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts an installed saifuna2 in a scripted run on a fresh data root that
# creates the cash book 家計, and checks the ledger of that book opened, the
# book's folder exists and the program found its shipped resources beside
# itself (../share/saifuna2), copying the item list into the data root.
# PROGRAM SCRIPT
first_book_run() {
  local program=$1 script=$2 home=$work/home-$RANDOM
  mkdir -p "$home"
  local status=0
  env -u SAIFUNA2_SHARE -u SAIFUNA2_SPEECH SAIFUNA2_HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$program" --script "$script" --transcript "$home/transcript.txt" 2>"$home/stderr.txt" || status=$?
  [ "$status" -eq 0 ] || { cat "$home/stderr.txt" >&2; fail "$program ended with $status"; }
  grep -q $'^caption\t.*- \[家計\] Saifuna2$' "$home/transcript.txt" ||
    { cat "$home/transcript.txt" >&2; fail "the ledger of 家計 did not open"; }
  [ -d "$home/dat/家計" ] || fail "dat/家計 was not created"
  local share; share=$(dirname "$program")/../share/saifuna2
  cmp -s "$share/Hinmoku.data" "$home/Hinmoku.data" ||
    fail "the data root did not get the shipped Hinmoku.data"
}
