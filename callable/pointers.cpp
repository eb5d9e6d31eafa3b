// The caller's pointers: the table of addresses that ZKsetPointerSizeTpo and ZKsetPointerTpo
// register, and the pointer callbacks through which a script reads values and names from that
// memory and writes values and texts into it.
//
// Every copy stays within the size the caller registered: a script that asks for more than the
// memory holds gets a failure (which the engine reports) instead of reading or writing past it.
#include <algorithm>
#include <cstring>
#include <new>

#include "callable/tpo_env.h"

namespace {

constexpr int32_t kPointerFailure = 1;

enum class PointerLookup { kNoTable, kBadNumber, kFound };

// Finds pointer *pointer of the environment at ctx. With no environment or no pointer
// registered the table is empty, which is not an error.
PointerLookup findPointer(void **ctx, const int32_t *pointer, const CallerPointer **found) {
  const TpoEnv *env = envOf(ctx);
  if (env == nullptr || env->pointers.empty()) return PointerLookup::kNoTable;
  if (*pointer < 1 || static_cast<size_t>(*pointer) > env->pointers.size()) {
    return PointerLookup::kBadNumber;
  }
  *found = &env->pointers[static_cast<size_t>(*pointer - 1)];
  return PointerLookup::kFound;
}

bool fits(const CallerPointer &p, int64_t bytes) {
  return p.bytes == kUnknownSize || bytes <= p.bytes;
}

// The length of the text at the pointer: up to its NUL, and never beyond the registered size.
size_t textLength(const CallerPointer &p) {
  const char *text = static_cast<const char *>(p.address);
  return p.bytes == kUnknownSize ? std::strlen(text) : strnlen(text, static_cast<size_t>(p.bytes));
}

// The common frame of the value and text copies: the lookup, the size check, the copy, the
// floating-point status.
template <typename Copy>
int32_t copyWithPointer(void **ctx, const int32_t *pointer, int64_t bytes, Copy copy) {
  const CallerPointer *p = nullptr;
  switch (findPointer(ctx, pointer, &p)) {
    case PointerLookup::kNoTable:
      return 0;
    case PointerLookup::kBadNumber:
      return kPointerFailure;
    case PointerLookup::kFound:
      break;
  }
  if (bytes <= 0) return 0;
  if (!fits(*p, bytes)) return kPointerFailure;
  copy(p->address, static_cast<size_t>(bytes));
  clearFloatingPointFlags();
  return 0;
}

// The name splitter of GETPTRNAMES over the text: names are lines, blanks are dropped, CR counts
// as LF and empty lines are skipped.
struct NameSplitter {
  int32_t max_names;
  int32_t width;
  char *buffer;
  int32_t found = 0;
  int32_t length = 0;  // characters of the current name

  bool storing() const { return found <= max_names; }
  char *slot() const { return buffer + static_cast<size_t>(found - 1) * width; }

  void add(char c) {
    if (length == 0) ++found;
    ++length;
    if (storing() && length <= width) slot()[length - 1] = c;
  }
  void endName() {
    if (length > 0 && storing() && length < width) {
      std::memset(slot() + length, ' ', static_cast<size_t>(width - length));
    }
    length = 0;
  }
};

// Appends the pointer; on failure the pointers registered before stay.
int registerPointer(TpoEnv *env, void *address, int64_t bytes, int *number) {
  if (env == nullptr || address == nullptr || number == nullptr) return TPO_ERR_NULL_ARGUMENT;
  *number = 0;
  try {
    env->pointers.push_back({address, bytes});
  } catch (const std::bad_alloc &) {
    return TPO_ERR_NO_MEMORY;
  }
  *number = static_cast<int>(env->pointers.size());
  clearFloatingPointFlags();
  return TPO_OK;
}

}  // namespace

int ZKsetPointerSizeTpo(TpoEnv *env, void *address, long long bytes, int *number) {
  return registerPointer(env, address, std::max<int64_t>(bytes, 0), number);
}

int ZKsetPointerTpo(TpoEnv *env, void *address, int *number) {
  return registerPointer(env, address, kUnknownSize, number);
}

int ZKclearPointersTpo(TpoEnv *env) {
  if (env == nullptr) return TPO_ERR_NULL_ARGUMENT;
  env->pointers.clear();
  env->pointers.shrink_to_fit();
  clearFloatingPointFlags();
  return TPO_OK;
}

namespace tarpd {

int32_t GETPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, double *values) {
  const int64_t bytes = int64_t{*count} * static_cast<int64_t>(sizeof(double));
  return copyWithPointer(ctx, pointer, bytes,
                         [values](void *memory, size_t n) { std::memcpy(values, memory, n); });
}

int32_t PUTPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, const double *values) {
  const int64_t bytes = int64_t{*count} * static_cast<int64_t>(sizeof(double));
  return copyWithPointer(ctx, pointer, bytes,
                         [values](void *memory, size_t n) { std::memcpy(memory, values, n); });
}

int32_t PUTPTRSET(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text) {
  return copyWithPointer(ctx, pointer, *byte_count,
                         [text](void *memory, size_t n) { std::memcpy(memory, text, n); });
}

int32_t GETPTRNAMES(void **ctx, const int32_t *pointer, const int32_t *max_names,
                    const int32_t *name_width, char *buffer, int32_t *names_stored,
                    int32_t *names_found) {
  *names_stored = 0;
  *names_found = 0;
  const CallerPointer *p = nullptr;
  switch (findPointer(ctx, pointer, &p)) {
    case PointerLookup::kNoTable:
      return 0;
    case PointerLookup::kBadNumber:
      return kPointerFailure;
    case PointerLookup::kFound:
      break;
  }
  const char *text = static_cast<const char *>(p->address);
  const size_t n = textLength(*p);
  NameSplitter names{std::max(*max_names, 0), std::max(*name_width, 0), buffer};
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      names.endName();
    } else if (c != ' ') {
      names.add(c);
    }
  }
  names.endName();
  *names_found = names.found;
  *names_stored = std::min(names.found, names.max_names);
  clearFloatingPointFlags();
  return 0;
}

}  // namespace tarpd
