// The magic words at the start of the records behind the library's handles. A record holds its
// word from creation until deletion overwrites it, so that an export can answer an error code for
// a handle that is not (or no longer) one of ours instead of reading a foreign record as its own.
// The words live in the lowest layer because the parameter exports take either handle untyped.
#ifndef CORE_HANDLE_MAGIC_H
#define CORE_HANDLE_MAGIC_H

#include <cstdint>
#include <cstring>

// Arbitrary, unlikely as a pointer, a count or a double's bits; the two differ so that an
// environment passed as a model, or the other way round, is told apart.
constexpr uint64_t kEnvMagic = 0x5a4b454e56a11ce5ULL;
constexpr uint64_t kModelMagic = 0x5a4b4d4f44e1ba5eULL;

// Whether the record at `handle` starts with `magic`. Reads the first word bytewise, as the
// record behind an untyped handle is not known to be of either type.
inline bool handle_has_magic(const void *handle, uint64_t magic) {
  if (handle == nullptr) return false;
  uint64_t word;
  std::memcpy(&word, handle, sizeof word);
  return word == magic;
}

// Whether `handle` is a live environment or model.
inline bool handle_is_valid(const void *handle) {
  return handle_has_magic(handle, kEnvMagic) || handle_has_magic(handle, kModelMagic);
}

#endif
