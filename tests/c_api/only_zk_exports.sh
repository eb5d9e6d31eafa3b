#!/usr/bin/env bash
# The shared library's dynamic symbol table holds the ZK... functions and nothing else: a C++
# instantiation exported beside them would bind to (or be bound by) the calling program's own.
set -euo pipefail
others=$(nm -D --defined-only "$1" | awk '$3 !~ /^ZK/ {print $3}')
if [ -n "$others" ]; then
  echo "exported besides the ZK... functions:"
  echo "$others"
  exit 1
fi
count=$(nm -D --defined-only "$1" | awk '$3 ~ /^ZK/' | wc -l)
[ "$count" -gt 0 ] || { echo "no ZK... function exported"; exit 1; }
