#!/usr/bin/env bash
# The graphical program's engine library: every symbol it uses is resolved by itself or the
# libraries it names (it was linked with --no-undefined and needs nothing from its caller), it
# exports the routines the program calls, and nothing but upper-case engine routines.
set -euo pipefail
lib=$1
if ldd -r "$lib" 2>&1 | grep -q 'undefined symbol'; then
  echo "unresolved symbols:"; ldd -r "$lib" 2>&1 | grep 'undefined symbol'; exit 1
fi
exports=$(nm -D --defined-only "$lib" | awk '{print $3}')
for name in SETHOSTCALLBACKS INIT COMMND TAKE DOMEMTAKE; do
  grep -qx "$name" <<<"$exports" || { echo "$name is not exported"; exit 1; }
done
others=$(grep -v '^[A-Z]' <<<"$exports" || true)
[ -z "$others" ] || { echo "exported besides the engine routines:"; echo "$others"; exit 1; }
