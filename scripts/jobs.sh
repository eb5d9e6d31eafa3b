# Sourced by the build scripts: the number of parallel jobs for the build and the tests, from
# JOBS (JOBS=4 scripts/test), or one per processor. A machine shared with others wants fewer.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive whole number, not '$jobs'" >&2
  exit 2
fi
