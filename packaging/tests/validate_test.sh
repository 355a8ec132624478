#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the package ships them.
# Usage: validate_test.sh DESKTOP_FILE METAINFO_FILE
set -uo pipefail
desktop=$1 metainfo=$2
missing=
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$desktop" 2>&1)
  # It prints hints too; any output is a fault to mend.
  [ -z "$out" ] || { echo "$out" >&2; echo "FAIL: $desktop" >&2; exit 1; }
else
  missing+=" desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --no-color "$metainfo" || { echo "FAIL: $metainfo" >&2; exit 1; }
else
  missing+=" appstreamcli"
fi
if [ -n "$missing" ]; then echo "SKIP: missing$missing"; exit 77; fi
