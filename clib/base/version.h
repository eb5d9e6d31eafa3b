// Version and platform of the solver library.
#ifndef BASE_VERSION_H
#define BASE_VERSION_H

// Stores the letter of the platform this library was built for ('D' for Linux x64). Returns 0.
int version_platform_letter(char *letter);

#endif
