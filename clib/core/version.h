// Version and platform of the solver library.
#ifndef CORE_VERSION_H
#define CORE_VERSION_H

// The release numbers: the version text and the read-only version parameters both show them.
constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 1;
constexpr int kVersionBuild = 1;
constexpr int kVersionRevision = 522;

// Stores the letter of the platform this library was built for ('D' for Linux x64). Returns 0.
int version_platform_letter(char *letter);
// The name of the platform of that letter, "? (unknown)" for a letter of none.
const char *version_platform_name(char letter);

#endif
