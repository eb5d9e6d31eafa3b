// The platform this library was built for, by letter and by name.
#include "core/version.h"

namespace {

// A fixed table turns platform letters into names, while the library's own letter is chosen by the
// preprocessor from the target architecture.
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

}  // namespace

const char *version_platform_name(char letter) {
  // The match is exact, so a lower-case 'd' finds no entry and falls through to the unknown text.
  for (const PlatformName &p : kPlatforms)
    if (p.letter == letter) return p.name;
  return "? (unknown)";
}

int version_platform_letter(char *letter) {
#if defined(__x86_64__)
  *letter = 'D';
#else
  *letter = 'L';
#endif
  return 0;
}
