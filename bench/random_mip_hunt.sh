#!/bin/sh
# The long differential run of the integer solve: random MIPs of every kind under the default
# settings, every feature on and random settings, against enumeration (and, for models too large
# to enumerate, scipy's HiGHS through bench/random_mip_peer.py). Prints each wrong run and the
# counts of models, runs and wrong answers by kind and setting; the MPS file of each wrong run
# goes to the faults folder with its parameters beside it. Each kind runs in a process of its
# own, so that a crash ends only its kind.
#
# Usage: bench/random_mip_hunt.sh <build folder> [models per kind] [seed] [draws] [scale] [faults]
set -u
build=${1:?usage: random_mip_hunt.sh <build folder> [models] [seed] [draws] [scale] [faults]}
here=$(cd "$(dirname "$0")" && pwd)
faults=${6:-/tmp/random-mip-faults}
mkdir -p "$faults"
kind=0
while :; do
  out=$(ZK_RANDOM_MIP_KIND=$kind ZK_RANDOM_MIP_MODELS=${2:-200} ZK_RANDOM_MIP_SEED=${3:-1} \
        ZK_RANDOM_MIP_DRAWS=${4:-4} ZK_RANDOM_MIP_SCALE=${5:-1} ZK_RANDOM_MIP_FAULTS=$faults \
        ZK_RANDOM_MIP_PEER="/usr/bin/python3 $here/random_mip_peer.py" \
        "$build/tests/mip_tests" --gtest_filter='RandomMipHunt.*' 2>&1)
  status=$?
  case $out in *"no kind $kind"*) break ;; esac
  printf '%s\n' "$out" | grep -E '^(WRONG|[A-Za-z0-9]+ +(Default|EveryFeature|Random) |[0-9]+ (models|wrong))'
  [ $status -gt 1 ] && echo "kind $kind ended with status $status (a crash: see the newest file in $faults)"
  kind=$((kind + 1))
done
