// The library's version and build texts (ZKgetVersionInfo, zunka.h), for the library's own
// callers: the export's work without the exported boundary. Either buffer may be NULL.
#ifndef DISPATCH_VERSION_INFO_H
#define DISPATCH_VERSION_INFO_H

void version_info_get(char *version, char *build);

#endif
