// ZKgetVersionInfo: the library's release numbers and the build text printed in banners and
// report heads (build stamp, outside solver versions, platform).
#include "core/version.h"

#include <cstdio>
#include <cstring>

#include "core/error_path.h"
#include "ext/barrier/barrier.h"
#include "ext/nlpsolver/nlpsolver.h"
#include "zunka.h"

namespace {

// Buffers of ZKgetVersionInfo are documented to need no more than this.
constexpr size_t kVersionBufferSize = 256;

struct PlatformName {
  char letter;
  const char *name;
};

constexpr PlatformName kPlatforms[] = {
    {'B', "Windows x64"},
    {'C', "Windows Itanium"},
    {'D', "Linux x64"},
    {'E', "Linux Itanium"},
    {'F', "Mac OSX 32-bit"},
    {'G', "HP Unix 32-bit"},
    {'H', "HP Unix 64-bit"},
    {'I', "Solaris Sparc 64-bit"},
    {'J', "Mac OSX 64-bit"},
    {'K', "Solaris x86 32-bit"},
    {'L', "Linux x86"},
    {'M', "Solaris x86 64-bit"},
    {'S', "Solaris Sparc 32-bit"},
    {'W', "Windows x86"},
};

const char *platform_name(char letter) {
  for (const PlatformName &p : kPlatforms)
    if (p.letter == letter) return p.name;
  return "? (unknown)";
}

}  // namespace

int version_platform_letter(char *letter) {
#if defined(__x86_64__)
  *letter = 'D';
#else
  *letter = 'L';
#endif
  return 0;
}

extern "C" ZK_API void ZKgetVersionInfo(char *version, char *build) {
  zk_boundary([&] {
    float nlp_version = 0.0f;
    char nlp_text[2] = {0, 0};
    COI_VERSION(&nlp_version, nlp_text, 1);
    nlp_text[1] = '\0';
    int major = 0, minor = 0, bld = 0, revision = 0;
    BRT_getversion(&major, &minor, &bld, &revision);

    if (version)
      std::snprintf(version, kVersionBufferSize, "%d.%d.%d.%03d", kVersionMajor, kVersionMinor,
                    kVersionBuild, kVersionRevision);
    if (!build) return;
    char nlp[64], barrier[64];
    std::snprintf(nlp, sizeof nlp, "Nonlinear Solver Version %g%s",
                  static_cast<double>(nlp_version), nlp_text);
    std::snprintf(barrier, sizeof barrier, "Barrier Solver Version %d.%d.%d.%03d", major, minor,
                  bld, revision);
    char letter = '?';
    version_platform_letter(&letter);
    std::snprintf(build, kVersionBufferSize, "%s %s\n%s, %s\nPlatform %s", __DATE__, __TIME__,
                  barrier, nlp, platform_name(letter));
  });
}
