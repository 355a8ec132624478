#!/usr/bin/env bash
# scripts/apt_contrib_source.sh, which setup.sh uses to enable Debian's contrib
# (for the Japanese voice): the main archive's URI, suite and Signed-By from
# either source format, nothing when contrib is already there, an error when
# there is no archive for the release.
source "$(dirname "$0")/openjtalk_test_lib.sh"
script=$tree/scripts/apt_contrib_source.sh

printf 'ID=debian\nVERSION_CODENAME=bookworm\n' >"$scratch/os-release"

check() { # NAME EXPECTED-STATUS EXPECTED-OUTPUT (apt folder: $scratch/apt)
  local out status
  out=$("$script" "$scratch/apt" "$scratch/os-release" 2>/dev/null)
  status=$?
  expect_eq "$1: status" "$2" "$status"
  expect_eq "$1: output" "$3" "$out"
  rm -rf -- "$scratch/apt"
  mkdir -p "$scratch/apt/sources.list.d"
}
mkdir -p "$scratch/apt/sources.list.d"

debian_sources='Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
wanted='Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

echo "$debian_sources" >"$scratch/apt/sources.list.d/debian.sources"
check "deb822 as Debian installs it" 0 "$wanted"

printf '%s\n\n' "${debian_sources//Components: main/Components: main contrib}" \
  >"$scratch/apt/sources.list.d/debian.sources"
check "deb822 with contrib" 0 ""

cat >"$scratch/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb deb-src
URIs: https://mirror.example/debian/
Suites: bookworm
Components: main non-free-firmware
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----
EOF
echo "$debian_sources" | sed 's/^Components: main$/Components: main contrib/' \
  | sed 's/^Types: deb$/Enabled: no\nTypes: deb/' >"$scratch/apt/sources.list.d/old.sources"
check "deb822 with an inline key; contrib only in a disabled entry" 0 'Types: deb
URIs: https://mirror.example/debian/
Suites: bookworm
Components: contrib
Signed-By: 
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----'

cat >"$scratch/apt/sources.list" <<'EOF'
# deb cdrom:[Debian GNU/Linux 12]/ bookworm main
deb http://security.debian.org/debian-security bookworm-security main
deb [arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg] http://ftp.jp.debian.org/debian/ bookworm main non-free-firmware
deb-src http://ftp.jp.debian.org/debian/ bookworm main contrib
EOF
check "one-line form with options" 0 'Types: deb
URIs: http://ftp.jp.debian.org/debian/
Suites: bookworm
Components: contrib
Signed-By: /etc/apt/keyrings/mirror.gpg'

echo "deb http://deb.debian.org/debian bookworm main" >"$scratch/apt/sources.list"
echo "deb [ trusted=yes ] http://local/debian bookworm contrib # the voice" \
  >"$scratch/apt/sources.list.d/local.list"
check "one-line form with contrib elsewhere" 0 ""

echo "deb http://deb.debian.org/debian bookworm main" >"$scratch/apt/sources.list"
check "one-line form without a key" 0 'Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: contrib'

echo "deb http://security.debian.org/debian-security bookworm-security main" >"$scratch/apt/sources.list"
echo "deb http://deb.debian.org/debian bullseye main" >>"$scratch/apt/sources.list"
check "no archive for this release" 1 ""
finish
