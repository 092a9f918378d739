#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing. With package
# names as arguments, only those (tools/check.sh: clang-format python3).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev libglm-dev libsdl2-dev
  libepoxy-dev libstb-dev libgl1-mesa-dri xvfb xauth
  libegl1 libegl-mesa0  # OpenGL without a display: SDL's offscreen driver
  libfreetype-dev fonts-dejavu-core
  libbullet-dev
  libopenal-dev
  libcurl4-openssl-dev
  clang libclang-rt-14-dev  # the save file's fuzz target (tools/fuzz.sh)
  libpolyclipping-dev
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
