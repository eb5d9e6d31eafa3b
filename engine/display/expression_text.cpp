// The expression text stack and its text helpers (see expression_text.h).
#include "engine/display/expression_text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/line_output.h"
#include "engine/core/workmem.h"

namespace {

constexpr int32_t kNoHeap = 1;
// A text may not grow past this many characters: its length must stay a 32-bit count.
constexpr int64_t kTextMax = 2147483000;

bool tracing(const TPOTYPE *tpo) {
  return tpo->TRACELVL > 1;
}

void traceLine(TPOTYPE *tpo, const std::string &text) {
  outputLine(tpo, tpo->OUTUNIT, text);
}

// The entry or exit trace of one operation: a blank line, the operation's line, the text it
// takes (for the operations that take one) and the stack dump.
void traceStep(TPOTYPE *tpo, const char *step, const char *operation, const char *text,
               const int32_t *n, void *const *nobjhand, const int32_t *nobjlen,
               const int32_t *nobjs) {
  // The level is tested before any text is built, so an operation formats nothing when tracing is
  // off. Exit traces pass null for both text and n, and n is read only when text is given.
  if (!tracing(tpo)) return;
  outputBlankLine(tpo, tpo->OUTUNIT);
  traceLine(tpo, std::string(" ") + step + " " + operation + ":");
  if (text != nullptr) {
    traceLine(tpo, "    STRING:" + std::string(text, static_cast<size_t>(std::max(*n, 0))));
  }
  SHOWSTACK(tpo, nobjhand, nobjlen, nobjs);
}

// Resizes the heap text to hold `length` characters; false when the heap refuses.
bool resizeText(void **handle, int64_t length) {
  // The limit is checked before the cast below: a 64-bit length of 2147483005 is refused here, and
  // one above 2147483647 never reaches a 32-bit count. A refusal leaves *handle as it was.
  if (length > kTextMax) return false;
  const int32_t type = kTypeChar;
  int32_t count = static_cast<int32_t>(length);
  int32_t status = 0;
  SETHEAP(&type, &count, handle, &status);
  return status == 0;
}

// A new heap text made of the two pieces one after the other; null when the heap refuses.
void *joinedText(std::string_view first, std::string_view second) {
  void *handle = nullptr;
  // The sum is made in 64 bits, so two long pieces cannot wrap before resizeText checks them. The
  // pieces are copied, so they may point into an object the caller releases afterwards; the caller
  // owns the new handle.
  if (!resizeText(&handle, static_cast<int64_t>(first.size()) + second.size())) return nullptr;
  std::copy(first.begin(), first.end(), heapChars(handle));
  std::copy(second.begin(), second.end(), heapChars(handle) + first.size());
  return handle;
}

// This is a view into the object's own storage, not a copy. It must not be used once the object
// has been resized or released.
std::string_view objectText(void *const *nobjhand, const int32_t *nobjlen, int32_t k) {
  return {heapChars(nobjhand[k]), static_cast<size_t>(nobjlen[k])};
}

// Removes object k from the stack (the objects above it move down).
void dropObject(void **nobjhand, int32_t *nobjlen, int32_t *nobjs, int32_t k) {
  // The handle is released before the shift overwrites it. With four objects and k = 2, entries 3
  // and 4 move to 2 and 3, entry 4 is cleared and the count becomes 3. When k is the top the loop
  // does nothing.
  RLSHEAP(&nobjhand[k]);
  for (int32_t i = k; i < *nobjs; ++i) {
    nobjhand[i] = nobjhand[i + 1];
    nobjlen[i] = nobjlen[i + 1];
  }
  nobjhand[*nobjs] = nullptr;
  nobjlen[*nobjs] = 0;
  --*nobjs;
}

// The text must not lie inside object k, because the resize may replace that storage before the
// copy reads it.
void append(int32_t k, const char *text, int32_t n, void **nobjhand, int32_t *nobjlen,
            int32_t *nobjs, int32_t *status) {
  *status = 0;
  // The object goes and the whole of text is discarded with it, not just its first character. "( "
  // given ")" disappears, while "( X" given ")" becomes "( X)".
  if (n >= 1 && text[0] == ')' && k == *nobjs && nobjlen[k] == 2 &&
      heapChars(nobjhand[k])[0] == '(') {
    dropObject(nobjhand, nobjlen, nobjs, k);
    return;
  }
  if (n <= 0) return;
  if (!resizeText(&nobjhand[k], int64_t{nobjlen[k]} + n)) {
    *status = kNoHeap;
    return;
  }
  // The new characters go behind the old ones, which the resize has to keep. The length is raised
  // only after this, so a refused resize leaves it describing the old text.
  std::copy(text, text + n, heapChars(nobjhand[k]) + nobjlen[k]);
  nobjlen[k] += n;
}

}  // namespace

void PUSHSTRING(TPOTYPE *tpo, const char *text, const int32_t *n, void **nobjhand, int32_t *nobjlen,
                int32_t *nobjs, int32_t *status) {
  traceStep(tpo, "ENTER", "PUSHSTRING", text, n, nobjhand, nobjlen, nobjs);
  const std::string_view piece(text, static_cast<size_t>(std::max(*n, 0)));
  void *handle = joinedText(piece, {});
  *status = handle == nullptr ? kNoHeap : 0;
  if (handle != nullptr) {
    // The count goes up only once the text exists, so a failed push leaves the stack unchanged.
    ++*nobjs;
    nobjhand[*nobjs] = handle;
    nobjlen[*nobjs] = static_cast<int32_t>(piece.size());
  }
  traceStep(tpo, "EXIT", "PUSHSTRING", nullptr, nullptr, nobjhand, nobjlen, nobjs);
}

void APPENDSTRINGTOOBJ(TPOTYPE *tpo, const int32_t *k, const char *text, const int32_t *n,
                       void **nobjhand, int32_t *nobjlen, int32_t *nobjs, int32_t *status) {
  traceStep(tpo, "ENTER", "APPENDSTRINGTOOBJ", text, n, nobjhand, nobjlen, nobjs);
  append(*k, text, *n, nobjhand, nobjlen, nobjs, status);
  traceStep(tpo, "EXIT", "APPENDSTRINGTOOBJ", nullptr, nullptr, nobjhand, nobjlen, nobjs);
}

void PREPENDSTRINGTOOBJ(TPOTYPE *tpo, const int32_t *k, const char *text, const int32_t *n,
                        void **nobjhand, int32_t *nobjlen, int32_t *nobjs, int32_t *status) {
  traceStep(tpo, "ENTER", "PREPENDSTRINGTOOBJ", text, n, nobjhand, nobjlen, nobjs);
  const std::string_view piece(text, static_cast<size_t>(std::max(*n, 0)));
  void *handle = joinedText(piece, objectText(nobjhand, nobjlen, *k));
  *status = handle == nullptr ? kNoHeap : 0;
  // joinedText has already copied the old text, so it can be released here. On failure the object
  // keeps its handle and its length.
  if (handle != nullptr) {
    nobjlen[*k] += static_cast<int32_t>(piece.size());
    RLSHEAP(&nobjhand[*k]);
    nobjhand[*k] = handle;
  }
  traceStep(tpo, "EXIT", "PREPENDSTRINGTOOBJ", nullptr, nullptr, nobjhand, nobjlen, nobjs);
}

void APPENDTOPTWOOBJS(TPOTYPE *tpo, int32_t *nobjs, void **nobjhand, int32_t *nobjlen,
                      int32_t *status) {
  traceStep(tpo, "ENTER", "APPENDTOPTWOOBJS", nullptr, nullptr, nobjhand, nobjlen, nobjs);
  *status = 0;
  if (*nobjs >= 2) {
    const int32_t left = *nobjs - 1;
    const std::string_view left_text = objectText(nobjhand, nobjlen, left);
    // The comparison is exact, blanks included. " 0 +" below " X" leaves just " X", because adding
    // to zero or multiplying by one says nothing.
    if (left_text == " 0 +" || left_text == " 1 *") {
      dropObject(nobjhand, nobjlen, nobjs, left);
    } else {
      const int32_t right = *nobjs;
      // The left object is not the top, so the parenthesis rule in append cannot fire here. The
      // right object is dropped only after a successful append; on failure both remain.
      append(left, heapChars(nobjhand[right]), nobjlen[right], nobjhand, nobjlen, nobjs, status);
      if (*status == 0) dropObject(nobjhand, nobjlen, nobjs, right);
    }
  }
  traceStep(tpo, "EXIT", "APPENDTOPTWOOBJS", nullptr, nullptr, nobjhand, nobjlen, nobjs);
}

void WRAPTOPWITHPARENS(TPOTYPE *tpo, void **nobjhand, int32_t *nobjlen, const int32_t *nobjs,
                       int32_t *status) {
  traceStep(tpo, "ENTER", "WRAPTOPWITHPARENS", nullptr, nullptr, nobjhand, nobjlen, nobjs);
  const int32_t k = *nobjs;
  // The wrapped text is a separate copy, complete before the old object is released. It is three
  // characters longer: "A + B" (5) becomes " (A + B)" (8).
  const std::string wrapped = " (" + std::string(objectText(nobjhand, nobjlen, k)) + ")";
  void *handle = joinedText(wrapped, {});
  *status = handle == nullptr ? kNoHeap : 0;
  if (handle != nullptr) {
    RLSHEAP(&nobjhand[k]);
    nobjhand[k] = handle;
    nobjlen[k] = static_cast<int32_t>(wrapped.size());
  }
  traceStep(tpo, "EXIT", "WRAPTOPWITHPARENS", nullptr, nullptr, nobjhand, nobjlen, nobjs);
}

void SHOWSTACK(TPOTYPE *tpo, void *const *nobjhand, const int32_t *nobjlen, const int32_t *nobjs) {
  outputBlankLine(tpo, tpo->OUTUNIT);
  traceLine(tpo, " SHOW STACK, NOBJS= " + std::to_string(*nobjs));
  // Entry 2 is read only when it is in use, since a stack with room for a single object has no
  // such entry.
  const auto second = reinterpret_cast<uintptr_t>(*nobjs >= 2 ? nobjhand[2] : nullptr);
  traceLine(tpo, " SHOW STACK, nobjhand(2)= " + std::to_string(second));
  for (int32_t k = *nobjs; k >= 1; --k) {
    traceLine(tpo, "   OBJECT #:" + std::to_string(k));
    traceLine(tpo, "   OBJ TEXT:" + std::string(objectText(nobjhand, nobjlen, k)));
  }
}

void CLEANNAME(const char *source, char *target, int32_t *length) {
  if (*length <= 0) return;
  int32_t out = 0;
  // This extra character is why target needs one place more than the source. The two arrays must
  // be distinct, or the underscore would replace the digit before the loop reads it. "2A( 1)"
  // becomes "_2A_1".
  if (source[0] >= '0' && source[0] <= '9') target[out++] = '_';
  for (int32_t i = 0; i < *length; ++i) {
    const char c = source[i];
    // Lower-case letters are outside the kept ranges, so they turn into underscores too.
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      target[out++] = c;
    } else if (c != ' ' && c != ')') {
      target[out++] = '_';
    }
  }
  *length = out;
}

void NEXTWORD(void *const *handle, const int32_t *m, int32_t *p, char *target, int32_t *count) {
  *count = 0;
  bool seen = false;
  while (*p < *m) {
    // *p counts the characters already taken, so the current one is at index *p - 1. For " X + Y"
    // the calls copy " X ", "+ " and "Y", leaving *p at 3, 5 and 6.
    ++*p;
    const char c = heapChars(*handle)[*p - 1];
    target[(*count)++] = c;
    if (c != ' ') {
      seen = true;
    } else if (seen) {
      break;
    }
  }
}
