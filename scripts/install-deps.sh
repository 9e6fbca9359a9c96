#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Orvelan needs.
# Idempotent: installs only what is missing and refreshes the package index only then.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libc-ares-dev
  qt6-base-dev qt6-base-private-dev qt6-serialport-dev qt6-multimedia-dev qt6-tools-dev libqt6svg6
  libgl-dev libxkbcommon-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  socat xvfb xauth python3 procps
  trayer xdotool x11-utils openbox
  chromium
  pulseaudio pulseaudio-utils
  fonts-dejavu-core fonts-freefont-ttf fonts-noto-cjk
  qt6-translations-l10n
  libc-l10n locales
  # The save tests: a small ext2 disk of their own, files with access lists.
  e2fsprogs acl
)

# The system's own messages (why a file or a socket failed) in the program's languages: the C
# library's catalogues come with libc-l10n, and each language needs its locale generated.
locales=(de_DE.UTF-8 zh_CN.UTF-8)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# locale -a lists "de_DE.UTF-8" as "de_DE.utf8".
generate=()
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qx "${l%%.*}.utf8"; then
    generate+=("$l")
  fi
done
if [ ${#generate[@]} -ne 0 ]; then
  for l in "${generate[@]}"; do
    if grep -qE "^# *${l} UTF-8\$" /etc/locale.gen; then
      "${sudo_cmd[@]}" sed -i -E "s/^# *(${l} UTF-8)\$/\1/" /etc/locale.gen
    elif ! grep -qE "^${l} UTF-8\$" /etc/locale.gen; then
      echo "${l} UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
