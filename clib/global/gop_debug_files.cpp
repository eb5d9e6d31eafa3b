/*
 * Builds debug file paths from TARPO_TRACE_DIR and opens the files there.
 */
#include "global/gop_debug_files.h"

#include <cstdlib>

std::string gopdebug_path(const char *name) {
  const char *dir = std::getenv("TARPO_TRACE_DIR");
  if (!dir || !*dir) return name;
  std::string path(dir);
  if (path.back() != '/') path += '/';
  return path + name;
}

FILE *gopdebug_create(const char *name) {
  // The x in the mode makes fopen fail if the file already exists.
  return std::fopen(gopdebug_path(name).c_str(), "wx");
}

FILE *gopdebug_append(const char *name) {
  return std::fopen(gopdebug_path(name).c_str(), "a");
}
