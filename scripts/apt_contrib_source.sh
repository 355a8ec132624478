#!/usr/bin/env bash
# Prints a deb822 apt source that adds the "contrib" component of the Debian
# archive this machine already uses (same URI, suite and Signed-By as its main
# entry), or prints nothing when contrib is already enabled for that suite.
# The Japanese voice (hts-voice-nitech-jp-atr503-m001) lives in contrib.
#
#   apt_contrib_source.sh [APT_ETC_DIR [OS_RELEASE_FILE]]
#
# Defaults: /etc/apt and /etc/os-release. Reads sources.list, sources.list.d/*.list
# (one-line form) and sources.list.d/*.sources (deb822). The main archive is the
# first "deb" entry whose suite is the release's codename, so the security and
# updates suites are never copied. Exit status 1 (with a message) when there is
# no such entry.
set -euo pipefail

apt_etc=${1:-/etc/apt}
os_release=${2:-/etc/os-release}

codename=$(. "$os_release" && printf '%s' "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
  echo "apt_contrib_source.sh: no VERSION_CODENAME in $os_release" >&2
  exit 1
fi

files=()
[ -f "$apt_etc/sources.list" ] && files+=("$apt_etc/sources.list")
for f in "$apt_etc"/sources.list.d/*.list "$apt_etc"/sources.list.d/*.sources; do
  [ -f "$f" ] && files+=("$f")
done

# One line per (URI, suite) of every enabled "deb" entry:
#   URI <TAB> suite <TAB> components <TAB> Signed-By
# A multi-line Signed-By (an inline key) keeps its lines joined by \037.
entries() {
  local f
  for f in "${files[@]}"; do
    case $f in
      *.sources) awk '
        function flush(   n, m, i, j, u, s) {
          if (have && (" " tolower(v["types"]) " ") ~ / deb / && tolower(v["enabled"]) != "no") {
            n = split(v["uris"], u, /[ \t]+/)
            m = split(v["suites"], s, /[ \t]+/)
            for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
              if (u[i] != "" && s[j] != "")
                printf "%s\t%s\t%s\t%s\n", u[i], s[j], v["components"], v["signed-by"]
          }
          have = 0; cur = ""
          for (k in v) delete v[k]
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        /^[ \t]/ { if (cur != "") v[cur] = v[cur] "\037" $0; next }
        {
          i = index($0, ":")
          if (i == 0) next
          cur = tolower(substr($0, 1, i - 1))
          val = substr($0, i + 1)
          sub(/^[ \t]+/, "", val); sub(/[ \t]+$/, "", val)
          v[cur] = val; have = 1
        }
        END { flush() }' "$f" ;;
      *) awk '
        /^[ \t]*#/ || NF < 3 || $1 != "deb" { next }
        {
          signed = ""; i = 2
          if ($2 ~ /^\[/) {
            opts = ""
            for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
            gsub(/[\[\]]/, " ", opts)
            n = split(opts, o, /[ \t]+/)
            for (k = 1; k <= n; k++)
              if (tolower(o[k]) ~ /^signed-by=/) signed = substr(o[k], 11)
          }
          uri = $i; suite = $(i + 1); comps = ""
          for (k = i + 2; k <= NF && $k !~ /^#/; k++) comps = comps (comps == "" ? "" : " ") $k
          if (uri != "" && suite != "") printf "%s\t%s\t%s\t%s\n", uri, suite, comps, signed
        }' "$f" ;;
    esac
  done
}

all=$(entries)
if printf '%s\n' "$all" | awk -F'\t' -v s="$codename" \
     '$2 == s && (" " $3 " ") ~ /[ \t]contrib[ \t]/ { found = 1 } END { exit !found }'; then
  exit 0
fi
main=$(printf '%s\n' "$all" | awk -F'\t' -v s="$codename" '$2 == s { print; exit }')
if [ -z "$main" ]; then
  echo "apt_contrib_source.sh: no Debian archive for \"$codename\" in $apt_etc" >&2
  exit 1
fi

field() { printf '%s\n' "$main" | awk -F'\t' -v n="$1" '{ print $n }'; }
uri=$(field 1) suite=$(field 2) signed=$(field 4)
printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: contrib\n' "$uri" "$suite"
if [ -n "$signed" ]; then
  printf 'Signed-By: %s\n' "$signed" | tr '\037' '\n'
fi
