// ZKgetVersionInfo: the library's release numbers and the build text printed in banners and
// report heads (build stamp, the versions of the barrier and nonlinear solvers, platform).
#include <cstdio>

#include "barlink/barrier_env.h"
#include "core/error_path.h"
#include "core/version.h"
#include "dispatch/version_info.h"
#include "ext/nlpsolver/nlpsolver.h"
#include "zunka.h"

namespace {

// Buffers of ZKgetVersionInfo are documented to need no more than this.
constexpr size_t kVersionBufferSize = 256;

}  // namespace

void version_info_get(char *version, char *build) {
  float nlp_version = 0.0f;
  char nlp_text[2] = {0, 0};
  COI_VERSION(&nlp_version, nlp_text, 1);
  nlp_text[1] = '\0';
  int major = 0, minor = 0, bld = 0, revision = 0;
  barlink_version(&major, &minor, &bld, &revision);

  if (version)
    std::snprintf(version, kVersionBufferSize, "%d.%d.%d.%03d", kVersionMajor, kVersionMinor,
                  kVersionBuild, kVersionRevision);
  if (!build) return;
  char nlp[64], barrier[64];
  std::snprintf(nlp, sizeof nlp, "Nonlinear Solver Version %g%s", static_cast<double>(nlp_version),
                nlp_text);
  std::snprintf(barrier, sizeof barrier, "Barrier Solver Version %d.%d.%d.%03d", major, minor, bld,
                revision);
  char letter = '?';
  version_platform_letter(&letter);
  std::snprintf(build, kVersionBufferSize, "%s %s\n%s, %s\nPlatform %s", __DATE__, __TIME__,
                barrier, nlp, version_platform_name(letter));
}

extern "C" ZK_API void ZKgetVersionInfo(char *version, char *build) {
  zk_boundary([&] { version_info_get(version, build); });
}
