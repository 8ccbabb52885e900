#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the Debian 12 packages that building, testing and benchmarking need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libboost-dev libclhep-dev libmuparser-dev libxml2-dev
  zlib1g-dev liblzma-dev liblz4-dev libzstd-dev libxxhash-dev libdeflate-dev
  libeigen3-dev libcli11-dev nlohmann-json3-dev libnlopt-cxx-dev
  libomp-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format
  python3-dev pybind11-dev python3-numpy python3-pytest python3-matplotlib python3-iminuit
  python3-venv python3-pip python3-setuptools python3-wheel python3-build python3-mypy
  python3-dask python3-distributed
  help2man
  doxygen python3-sphinx python3-breathe python3-numpydoc python3-myst-parser chromium
)

# The JSROOT cross-check needs node and npm; keep an existing installation
# (a distribution nodejs conflicts with npm builds that ship their own).
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (it calls apt-get)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
