#!/usr/bin/env bash
# Prints through a real CUPS queue: starts a private cupsd listening on a socket
# in a temporary folder, adds a queue that writes into a file there, runs the
# preview's print path against it (the program given as $1) and checks that the
# job reached the file. Never touches the machine's own cupsd or its folders.
# Exit 77 (skipped) only when the CUPS programs are not installed.
set -uo pipefail

program=${1:?usage: cups_print_test.sh PROGRAM}
path_dirs=/usr/sbin:/usr/bin:/sbin:/bin:$PATH
cupsd=$(PATH=$path_dirs command -v cupsd || true)
lpadmin=$(PATH=$path_dirs command -v lpadmin || true)
lpstat=$(PATH=$path_dirs command -v lpstat || true)
if [ -z "$cupsd" ] || [ -z "$lpadmin" ] || [ -z "$lpstat" ]; then
  echo "SKIP: cupsd, lpadmin or lpstat is not installed (packages cups-daemon cups-client)"
  exit 77
fi

# A short path: the socket name must fit in a sockaddr_un.
tmp=$(mktemp -d /tmp/sfcups.XXXXXX) || { echo "FAIL: no temporary folder"; exit 1; }
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*"
  if [ -f "$tmp/log/error_log" ]; then
    echo "--- cupsd error_log (last lines)"
    tail -n 40 "$tmp/log/error_log"
  fi
  exit 1
}

# When root, cupsd runs jobs as lp, which must reach the folders.
chmod 0755 "$tmp"
mkdir -p "$tmp"/{conf,conf/ppd,conf/ssl,spool,spool/tmp,cache,state,log}
sock=$tmp/cups.sock
out=$tmp/out.prn

cat >"$tmp/conf/cups-files.conf" <<CONF
ServerRoot $tmp/conf
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
ServerKeychain $tmp/conf/ssl
AccessLog $tmp/log/access_log
ErrorLog $tmp/log/error_log
PageLog $tmp/log/page_log
Printcap $tmp/state/printcap
FileDevice Yes
CreateSelfSignedCerts no
CONF
cat >"$tmp/conf/cupsd.conf" <<CONF
Listen $sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel debug
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

"$cupsd" -f -c "$tmp/conf/cupsd.conf" -s "$tmp/conf/cups-files.conf" &
cupsd_pid=$!

up=
for _ in $(seq 100); do
  if "$lpstat" -h "$sock" -r 2>/dev/null | grep -q 'is running'; then up=1; break; fi
  kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd stopped while starting"
  sleep 0.1
done
[ -n "$up" ] || fail "cupsd did not answer on $sock"

# A PDF printer: cupsd runs the job through pdftopdf into the file. (A raw
# queue runs no filter at all and then never opens a file: device.)
[ -x /usr/lib/cups/filter/pdftopdf ] ||
  fail "/usr/lib/cups/filter/pdftopdf is missing (package cups-filters-core-drivers)"
cat >"$tmp/SfTest.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "SFTEST.PPD"
*Manufacturer: "Test"
*Product: "(SfTest)"
*ModelName: "SfTest PDF"
*ShortNickName: "SfTest PDF"
*NickName: "SfTest PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD
"$lpadmin" -h "$sock" -p SfTest -E -v "file://$out" -P "$tmp/SfTest.ppd" 2>"$tmp/lpadmin.err" ||
  { cat "$tmp/lpadmin.err"; fail "lpadmin could not add the queue"; }
# cupsd 2.4 warns that drivers are deprecated; anything else is shown.
grep -v -i 'deprecated' "$tmp/lpadmin.err" >&2
"$lpadmin" -h "$sock" -d SfTest || fail "lpadmin could not make SfTest the default"

# A home of its own, so no ~/.cups/lpoptions picks another printer.
mkdir -p "$tmp/home"
HOME=$tmp/home CUPS_SERVER=$sock "$program" || fail "the print test program failed"

# Qt hands the job over and returns; wait for cupsd to finish it.
done_job=
for _ in $(seq 300); do
  if "$lpstat" -h "$sock" -W completed -o SfTest 2>/dev/null | grep -q '^SfTest-'; then done_job=1; break; fi
  sleep 0.1
done
echo "completed jobs:"; "$lpstat" -h "$sock" -W completed -o SfTest
[ -n "$done_job" ] || fail "no completed job on SfTest"
[ -s "$out" ] || fail "the queue's file $out is missing or empty"
head -c 5 "$out" | grep -q '^%PDF-' || fail "the queue's file does not start with %PDF- ($(head -c 16 "$out" | od -c | head -n 2))"
# cupsd's own count of the pages printed: the one page of the ledger list.
grep -q '^SfTest [^ ]* 1 .* total 1 ' "$tmp/log/page_log" ||
  fail "the page log does not show job 1 with one page: $(cat "$tmp/log/page_log" 2>/dev/null)"
# And it is the ledger list that arrived, not some other PDF.
# (pdftotext comes with poppler-utils, which pdftopdf's package needs anyway.)
text=$(pdftotext "$out" - 2>&1) || fail "pdftotext cannot read the queue's file: $text"
[[ $text == *"期間 2011年4"* ]] || fail "the printed PDF lacks the ledger list's period line: $text"
echo "PASS: $(stat -c %s "$out") bytes of PDF reached the queue SfTest"
