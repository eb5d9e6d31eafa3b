// Line-level clean-ups of plain text (plain_text.h).
#include "ext/richdoc/plain_text.h"

#include <string>
#include <string_view>

namespace richdoc {
namespace {

// The length of the listing prefix that starts `line`, or 0 when it has none.
size_t listingPrefixLength(std::string_view line) {
  // For "  12 ]x" the first blanks end at 2, the digits at 4, and the bracket is at 5, giving 6.
  size_t at = line.find_first_not_of(' ');
  const size_t digits =
      at == std::string_view::npos ? at : line.find_first_not_of("0123456789", at);
  // A line that is blank or ends with its digits has npos here, and a line without digits has
  // digits equal to at; both mean no prefix.
  if (digits == std::string_view::npos || digits == at) return 0;
  at = line.find_first_not_of(' ', digits);
  return at != std::string_view::npos && line[at] == ']' ? at + 1 : 0;
}

}  // namespace

std::string stripLineNumbers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end == std::string_view::npos ? end : end + 1);
    out.append(line.substr(listingPrefixLength(line)));
    text.remove_prefix(line.size());
  }
  return out;
}

std::string normaliseLineEnds(std::string_view text, bool *had_line_ends) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  bool found = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const std::string_view rest = text.substr(k);
    if (rest.starts_with("\r\r\n") || rest.starts_with("\r\n") || rest[0] == '\n') {
      // Moves to the LF, and the loop's own step passes it. In CR CR CR LF the first CR is copied
      // as it is and the other three bytes become CR LF.
      k += rest.find('\n');
      out += "\r\n";
      found = true;
    } else {
      out += rest[0];
    }
  }
  if (had_line_ends) *had_line_ends = found;
  return out;
}

std::string plainTextFile(std::string_view text) {
  std::string file = normaliseLineEnds(text);
  file += '\0';
  return file;
}

std::string readPlainText(std::string_view bytes) {
  // Without a zero byte find gives npos, and substr keeps all the bytes.
  return stripLineNumbers(bytes.substr(0, bytes.find('\0')));
}

}  // namespace richdoc
