#!/usr/bin/env bash
# Installs what building and testing Zumbrix needs, when it is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev zlib1g-dev libenet-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  openmpt123 python3-scipy xvfb xauth libgl1-mesa-dri libegl-mesa0 desktop-file-utils appstream dpkg-dev)
if [[ "${ZMX_WITH_CLANG:-0}" == 1 ]]; then packages+=(clang-14 libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
