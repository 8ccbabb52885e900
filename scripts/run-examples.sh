#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The main job: the orvane tool on the shipped example configurations and
# data. Usage: scripts/run-examples.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
orvane="${1:-build/release}/apps/orvane/orvane"
if [ ! -x "$orvane" ]; then
  echo "run-examples.sh: $orvane not found; build first (cmake --workflow --preset release)" >&2
  exit 1
fi

run() {
  echo
  echo "\$ orvane $*"
  "$orvane" "$@"
}

# Signal of a tank crossed by muons of a 70° shower, 1 km from the axis.
run tank-response --config examples/SimpleTankResponse.xml --theta 70 --r 1000 --muons 3 --table 0:8:1
run tank-response --config examples/SimpleTankResponse.xml --theta 70 --r 1000 --mean-muons 4.5 --table 0:14:2

# EM-to-muon signal ratio of a station 1 km north of the core, 65° shower.
run em-ratio --config examples/EMComponent/EMComponentZor.xml --theta 65 --phi 0 --x 0 --y 1000
run em-ratio --config examples/EMComponent/SimpleEMComponent.xml --theta 70 --phi 30 --x 500 --y 800

# Muons at a station of a 10 EeV, 70° shower.
run muon-profile --config examples/ParametricMuonProfile.xml --theta 70 --phi 30 --energy 1e19 --x 600 --y 800

# The interpolated model's data (960 histograms) are generated, not shipped.
run make-example ondrel-inter -o examples/OndrelInterTankResponse
run tank-response --config examples/OndrelInterTankResponse/OndrelInterTankResponse.xml --theta 70 --r 450 --muons 3 --signal 2.5 --signal 4
run tank-response --config examples/OndrelInterTankResponse/OndrelInterTankResponseSim.xml --theta 70 --r 450 --mean-muons 4.2 --table 0:10:2

# The tabular model: n-muon tables convolved from single-muon histograms.
run tank-response --config examples/TabularTankResponse.xml --theta 70 --r 1000 --muons 3 --table 0:8:1
run tank-response --config examples/TabularTankResponse.xml --theta 70 --r 1000 --mean-muons 4.5 --table 0:14:2

# Photoelectrons of particles entering a tank, from the tabulated simulator.
run pe --data examples/TabulatedTankSimulator --particle muon --energy 3 --theta 60 --mean
run pe --data examples/TabulatedTankSimulator --particle electron --energy 0.05 --theta 30 --samples 2000 --seed 7

# The Skelmar model on its single-muon histogram file.
run tank-response --config examples/SkelmarTankResponse.xml --theta 70 --r 1000 --muons 3 --table 0:8:1
run tank-response --config examples/SkelmarTankResponse.xml --theta 75 --r 1000 --mean-muons 6 --table 0:16:2

# The histogram muon profile on its density maps (60° to 76°).
run muon-profile --config examples/OndrelMuonProfile.xml --theta 70 --phi 0 --energy 1e19 --x 0 --y 1000
run muon-profile --config examples/OndrelMuonProfile.xml --theta 63 --phi 40 --energy 3e19 --x 1500 --y -800
