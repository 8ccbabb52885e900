#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Remakes the figures of docs/ (shown in the documentation) from the shipped
# examples with the package's plot command. Usage: scripts/make-figures.sh
# [BUILD_DIR] (default build/release). tests/python/test_plot.py remakes
# each figure from the lines below and checks the data it shows.
set -euo pipefail
cd "$(dirname "$0")/.."
export PYTHONPATH="${1:-build/release}/python"
python3() { /usr/bin/python3 "$@"; }

python3 -m orvane.plot tank-response --config examples/TabularTankResponse.xml --theta 70 --r 1000 --muons 1 2 3 --mean-muons 2.5 -o docs/signal-pdfs.png --dpi 110
python3 -m orvane.plot muon-map --config examples/OndrelMuonProfile.xml --theta 66 --phi 30 --energy 3e19 -o docs/muon-map.png --dpi 110
python3 -m orvane.plot em-ratio --config examples/EMComponent/EMComponentZor.xml --theta 60 65 70 80 -o docs/em-ratio.png --dpi 110
python3 -m orvane.plot pe --data examples/TabulatedTankSimulator --particle muon --energy 3 --theta 60 -o docs/pe-distribution.png --dpi 110
/usr/bin/python3 docs/geant4-lifecycle.py docs/geant4-lifecycle.png
