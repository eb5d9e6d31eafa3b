// Where the global optimizer's debug files go and how they are opened. They keep their fixed
// names but live in the folder named by TARPO_TRACE_DIR (the current folder when it is unset),
// and a per-run file is created exclusively: a file already there, a user's own or another
// run's, is never overwritten, and that run writes no such file.
#ifndef GLOBAL_GOP_DEBUG_FILES_H
#define GLOBAL_GOP_DEBUG_FILES_H

#include <cstdio>
#include <string>

// The path of the debug file `name`.
std::string gopdebug_path(const char *name);
// Creates the per-run file `name`; NULL when it exists or cannot be made.
FILE *gopdebug_create(const char *name);
// Opens the shared file `name` for appending; NULL when it cannot be opened.
FILE *gopdebug_append(const char *name);

#endif
