#!/bin/sh
# The long differential run of the integer solve: random MIPs of every kind under the default
# settings, every feature on and random settings, against enumeration (and, for models too large
# to enumerate, scipy's HiGHS through bench/random_mip_peer.py). Prints each wrong run and the
# counts of models, runs and wrong answers by kind and setting; the MPS file of each wrong run
# goes to the faults folder.
#
# Usage: bench/random_mip_hunt.sh <build folder> [models per kind] [seed] [draws] [scale] [faults]
set -eu
build=${1:?usage: random_mip_hunt.sh <build folder> [models] [seed] [draws] [scale] [faults]}
here=$(cd "$(dirname "$0")" && pwd)
faults=${6:-/tmp/random-mip-faults}
mkdir -p "$faults"
ZK_RANDOM_MIP_MODELS=${2:-200} ZK_RANDOM_MIP_SEED=${3:-1} ZK_RANDOM_MIP_DRAWS=${4:-4} \
ZK_RANDOM_MIP_SCALE=${5:-1} ZK_RANDOM_MIP_FAULTS=$faults \
ZK_RANDOM_MIP_PEER="/usr/bin/python3 $here/random_mip_peer.py" \
  "$build/tests/mip_tests" --gtest_filter='RandomMipHunt.*'
