// Link kinds, message texts and trace lines of the links (see link_basics.h).
#include "engine/language/link_basics.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"

namespace {

// The field gets no terminating zero. Three characters in a field of eight are followed by five
// blanks, and longer text is cut at the capacity.
void setPadded(char *field, size_t capacity, std::string_view text) {
  const size_t n = std::min(text.size(), capacity);
  std::memset(field, ' ', capacity);
  std::memcpy(field, text.data(), n);
}

}  // namespace

void setMessageText(TPOTYPE *tpo, std::string_view text) {
  setPadded(tpo->MSGTEXT, sizeof tpo->MSGTEXT, text);
}

void setMessageText2(TPOTYPE *tpo, std::string_view text) {
  setPadded(tpo->MSGTEXT2, sizeof tpo->MSGTEXT2, text);
}

void linkLine(TPOTYPE *tpo, std::string_view text) {
  outputLine(tpo, tpo->OUTUNIT, text);
}

// The width is a minimum: 42 in width 5 gets three blanks, while 12345 in width 3 is returned
// whole. The buffer holds any 64-bit value with its sign.
std::string rightAligned(int64_t value, int width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::string text(digits, result.ptr);
  return std::string(static_cast<size_t>(std::max<int>(width - static_cast<int>(text.size()), 0)),
                     ' ') +
         text;
}

// A primitive set has dimension 0 but still fills one column.
int32_t setColumnCount(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  return std::max(setDimension(work, tpo, g), 1);
}
