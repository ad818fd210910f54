#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# and any further packages named as arguments, asking apt only when something
# is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libicu-dev libsqlite3-dev libplist-dev libplist++-dev
  libcairo2-dev libpango1.0-dev libpng-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libzip-dev libxml2-dev liboauth-dev
  libsodium-dev dpkg-dev
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
