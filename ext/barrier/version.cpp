// Version numbers of our interior-point layer.
#include "ext/barrier/barrier.h"

namespace {
constexpr int kMajor = 1;
constexpr int kMinor = 0;
constexpr int kBuild = 0;
constexpr int kRevision = 1;
}  // namespace

BRTrescodee BRT_getversion(int *major, int *minor, int *build, int *revision) {
  if (major) *major = kMajor;
  if (minor) *minor = kMinor;
  if (build) *build = kBuild;
  if (revision) *revision = kRevision;
  return BRT_RES_OK;
}
