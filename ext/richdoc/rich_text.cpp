// The runs of a rich text are kept joined, so that equal documents are equal records.
#include "ext/richdoc/rich_text.h"

namespace richdoc {

void RichText::append(const CharFormat &format, std::string_view text) {
  if (text.empty()) return;
  if (runs.empty() || !(runs.back().format == format)) runs.push_back(Run{format, {}});
  runs.back().text.append(text);
}

std::string RichText::plainText() const {
  std::string text;
  for (const Run &run : runs) text += run.text;
  return text;
}

}  // namespace richdoc
