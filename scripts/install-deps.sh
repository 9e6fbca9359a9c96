#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Orvelan needs.
# Idempotent: installs only what is missing and refreshes the package index only then.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-private-dev qt6-serialport-dev qt6-multimedia-dev qt6-tools-dev libqt6svg6
  libgl-dev libxkbcommon-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  socat xvfb xauth python3 procps
  trayer xdotool x11-utils
  chromium
  pulseaudio pulseaudio-utils
  fonts-dejavu-core fonts-freefont-ttf fonts-noto-cjk
  qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
