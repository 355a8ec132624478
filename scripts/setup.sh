#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, and
# the Open JTalk output module for speech-dispatcher (the Japanese voice).
# Safe to run again: when everything is in place it does nothing and needs no root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher
  libicu-dev
  libcurl4-openssl-dev
  libgcab-dev
  nettle-dev
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  open-jtalk open-jtalk-mecab-naist-jdic hts-voice-nitech-jp-atr503-m001
  pulseaudio-utils alsa-utils
  sound-icons sox libsox-fmt-pulse
  libgtest-dev libgmock-dev googletest
  python3-html5lib
  libbenchmark-dev
  xvfb xauth at-spi2-core dbus python3-dbus python3-gi libglib2.0-bin
  fonts-noto-cjk
  poppler-utils
  python3-aiosmtpd
  desktop-file-utils
  appstream
  cups-daemon cups-client cups-filters-core-drivers
)
# The sound cues (Haset.ini 効果音) are files of sound-icons, which
# speech-dispatcher's generic modules (Open JTalk's among them) play with the
# player of the server's audio output: aplay (alsa-utils) for ALSA, and sox's
# "play" for PulseAudio, the default (also under PipeWire).
# The print server is for a test's private queue only: without what it
# recommends (zeroconf, colour management, printer discovery daemons).
lean_packages=" cups-daemon cups-client cups-filters-core-drivers "
# The voice is in Debian's contrib, which many machines do not enable.
voice_package=hts-voice-nitech-jp-atr503-m001
contrib_source=/etc/apt/sources.list.d/saifuna2-contrib.sources

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# One dpkg-query for all, so a run with everything in place stays quick.
installed=" $(dpkg-query -W -f='${Package}:${Status} ' "${packages[@]}" 2>/dev/null || true) "
installed() { [[ $installed == *" $1:install ok installed "* ]]; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if ! installed "$voice_package" && [ ! -f "$contrib_source" ] &&
     ! apt-cache policy "$voice_package" 2>/dev/null | grep -q 'Candidate: [^(]'; then
    source_text=$("$root/scripts/apt_contrib_source.sh") || source_text=
    if [ -n "$source_text" ]; then
      printf '%s\n' "$source_text" | "${sudo_cmd[@]}" tee "$contrib_source" >/dev/null
    fi
  fi
  "${sudo_cmd[@]}" apt-get update
  full=() lean=()
  for p in "${missing[@]}"; do
    if [[ $lean_packages == *" $p "* ]]; then lean+=("$p"); else full+=("$p"); fi
  done
  if [ ${#full[@]} -gt 0 ]; then "${sudo_cmd[@]}" apt-get install -y "${full[@]}"; fi
  if [ ${#lean[@]} -gt 0 ]; then "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${lean[@]}"; fi
fi

# The output module: speech-dispatcher picks up every *-generic.conf in its modules
# folder whose GenericCmdDependency exists. Copied only when different.
install_file() { # MODE SOURCE TARGET
  if ! cmp -s "$2" "$3"; then
    "${sudo_cmd[@]}" install -D -m "$1" "$2" "$3"
  fi
}
install_file 0755 "$root/resources/speech/openjtalk-speak" /usr/local/lib/saifuna2/openjtalk-speak
install_file 0644 "$root/resources/speech/openjtalk-generic.conf" \
  /etc/speech-dispatcher/modules/openjtalk-generic.conf
