// Path splitting for the model file readers. The results go into fixed buffers of the callers
// (the model keeps 255 characters of a file name), so each part is cut to fit instead of
// overrunning them.
#include "core/path_split.h"

#include <cstring>

namespace {

// Copies `length` bytes of `text` (at most kPathPartSize - 1) into `out`, lower-cased, with
// backslashes turned into slashes when `forward_slashes` is set.
void copy_part(const char *text, size_t length, char *out, bool forward_slashes) {
  if (length > kPathPartSize - 1) length = kPathPartSize - 1;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (forward_slashes && c == '\\') c = '/';
    out[i] = c;
  }
  out[length] = '\0';
}

}  // namespace

void path_split(const char *path, char *folder, char *file) {
  const char *separator = std::strrchr(path, '\\');
  if (!separator) separator = std::strrchr(path, '/');
  if (!separator) {
    copy_part(path, std::strlen(path), file, false);
    copy_part("./", 2, folder, false);
    return;
  }
  copy_part(separator + 1, std::strlen(separator + 1), file, false);
  copy_part(path, static_cast<size_t>(separator - path), folder, true);
}
