#!/usr/bin/env bash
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
