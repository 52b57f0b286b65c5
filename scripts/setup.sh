#!/usr/bin/env bash
# Installs the Debian packages that building and testing Zelto need.
# Only missing packages are installed; on a set-up machine this takes a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config mold
  clang libclang-rt-dev llvm
  qt6-base-dev
  qcoro-qt6-dev
  libsqlite3-dev
  nlohmann-json3-dev
  qt6-charts-dev qt6-svg-dev qt6-image-formats-plugins
  libssl-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-httpserver-dev
  libzip-dev libfreexl-dev
  qt6-webengine-dev
  fonts-noto-cjk fonts-noto-color-emoji fonts-open-sans
  fonts-material-design-icons-iconfont
  desktop-file-utils appstream dpkg-dev procps
  qt6-translations-l10n
)

# Tools for trying the program in a virtual display (scripts/window.sh).
read -r -a extra <<<"${ZELTO_EXTRA_PACKAGES:-}"
PACKAGES+=("${extra[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
