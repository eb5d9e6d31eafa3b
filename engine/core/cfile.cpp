// The engine's C file and text layer (see cfile.h).
#include "engine/core/cfile.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_file.h"

namespace {

// The POSIX mode for one of the engine's modes: the text flag 't' has no meaning here.
void posixMode(const char *mode, char *out, size_t cap) {
  size_t n = 0;
  for (const char *p = mode; *p != '\0' && n + 1 < cap; ++p) {
    if (*p != 't') out[n++] = *p;
  }
  out[n] = '\0';
}

int asciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

}  // namespace

std::FILE *CFOPEN(const char *name, const char *mode) {
  if (name == nullptr || mode == nullptr || name[0] == '\0') return nullptr;
  char pmode[8];
  posixMode(mode, pmode, sizeof pmode);
  if (pmode[0] == '\0') return nullptr;
  // A file written from its start replaces the old one only when it is closed after every write
  // succeeded: a full disk must not leave the user with half of it and without the old one.
  if (pmode[0] == 'w') return platform::openAtomicFile(name, std::strchr(pmode, '+') ? "w+" : "w");
  return std::fopen(name, pmode);
}

int32_t CFCLOSE(std::FILE **handle) {
  if (handle == nullptr || *handle == nullptr) return -1;
  if (std::fclose(*handle) != 0) {
    // The handle is gone whatever fclose reports; never close it twice.
    *handle = nullptr;
    return -2;
  }
  *handle = nullptr;
  return 0;
}

int32_t CFPUTLINE(const char *text, std::FILE **handle) {
  if (handle == nullptr || *handle == nullptr) return -1;
  if (std::fputs(text, *handle) < 0 || std::fputc('\n', *handle) == EOF) return -1;
  return 0;
}

int32_t CFPUTTEXT(const char *text, std::FILE **handle) {
  if (handle == nullptr || *handle == nullptr) return -1;
  if (std::fputs(text, *handle) < 0) return -1;
  return 0;
}

char *CFGETLINE(char *buffer, const int32_t *length, std::FILE **handle) {
  if (handle == nullptr || *handle == nullptr || length == nullptr || *length < 2) return nullptr;
  std::FILE *file = *handle;
  if (std::fgets(buffer, *length, file) == nullptr) return nullptr;
  size_t n = std::strlen(buffer);
  if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
    buffer[n - 2] = '\n';
    buffer[n - 1] = '\0';
  } else if (n >= 1 && buffer[n - 1] == '\r') {
    // The buffer ended on a carriage return: when its line feed follows, the line ends here.
    int next = std::fgetc(file);
    if (next == '\n') {
      buffer[n - 1] = '\n';
    } else if (next == EOF) {
      buffer[n - 1] = '\0';
    } else {
      std::ungetc(next, file);
    }
  }
  return buffer;
}

int32_t CFEOF(std::FILE **handle) {
  if (handle == nullptr || *handle == nullptr) return 1;
  return std::feof(*handle) != 0 ? 1 : 0;
}

int32_t CFEXIST(const char *name) {
  struct stat info;
  if (name == nullptr) return 0;
  return stat(name, &info) == 0 ? 1 : 0;
}

int32_t CGETENV(const char *name, char *buffer, int32_t limit) {
  const char *value = (name != nullptr) ? std::getenv(name) : nullptr;
  if (value == nullptr) return 1;
  size_t n = std::strlen(value);
  if (limit < 1 || n >= static_cast<size_t>(limit)) return 1;
  std::memcpy(buffer, value, n + 1);
  return 0;
}

std::string rootFolderFile(const char *name) {
  const char *folder = std::getenv("TARPO_TRACE_DIR");
  std::string place = folder != nullptr ? folder : "";
  if (!place.empty() && place.back() != '/') place += '/';
  return place + name;
}

void CFMTG16(const double *value, char *text) {
  // A negative zero and a value that is not a number both read "0".
  const double x = (*value == 0.0 || std::isnan(*value)) ? 0.0 : *value;
  auto result = std::to_chars(text, text + 31, x, std::chars_format::general, 16);
  *result.ptr = '\0';
}

int32_t CSTRICMP(const char *a, const char *b) {
  const auto *pa = reinterpret_cast<const unsigned char *>(a);
  const auto *pb = reinterpret_cast<const unsigned char *>(b);
  while (*pa != '\0' && asciiLower(*pa) == asciiLower(*pb)) {
    ++pa;
    ++pb;
  }
  return asciiLower(*pa) - asciiLower(*pb);
}
