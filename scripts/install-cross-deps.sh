#!/usr/bin/env bash
# Installs what the ARM checks need on top of scripts/install-deps.sh: the
# GNU cross compilers for arm64 and armhf, qemu's user-mode emulators, the
# arm64 and armhf builds of Mesa, GoogleTest and the picture libraries, and
# for the Android check the Android log header, the NDK's C++ library's
# headers (libc++) and its linker (lld). Run as root;
# does nothing when everything is already there.
set -euo pipefail

arches=(arm64 armhf)
native=(
  qemu-user-static
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
  android-liblog-dev android-platform-frameworks-native-headers
  libc++-14-dev lld
)
# Built and run under emulation. The host program and its core are left out
# of the cross builds (SDL2 and FFmpeg for arm64 would pull in a hundred
# packages and replace the machine's own pkg-config), so their libraries are
# not among these.
foreign=(
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libgtest-dev
  libpng-dev
)

packages=("${native[@]}")
for a in "${arches[@]}"; do
  for p in "${foreign[@]}"; do packages+=("$p:$a"); done
done
# The platform's log library for arm64, which the Android configuration of
# the project links in scripts/android-check.sh.
packages+=(android-liblog-dev:arm64)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "error: run as root to install the packages above" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
known=" $(dpkg --print-foreign-architectures | tr '\n' ' ') "
for a in "${arches[@]}"; do
  [[ "$known" == *" $a "* ]] || dpkg --add-architecture "$a"
done
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
