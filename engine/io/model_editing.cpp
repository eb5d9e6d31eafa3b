// The ALT command and its steps (see model_editing.h).
#include "engine/io/model_editing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/command_tokens.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_listing.h"
#include "engine/core/model_text.h"

namespace {

constexpr int32_t kDisregardedMessage = 61;
// The room left for a result line is this less both texts: for 'x'y' it is 300 - (1 + 1) = 298
// characters.
constexpr int32_t kWorkBuffer = 300;  // old text, new text and result line share it
constexpr char kTextsPrompt[] = "'Old string'New string'?";
constexpr int32_t kTextsPromptUnits = 12;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool matchesAt(const char *line, int32_t line_length, int32_t p, const char *old_text,
               int32_t old_length) {
  // Keeps the comparison inside the line: an old text of 3 characters cannot match at p = 4 in a
  // line of 6, since 4 + 3 > 6.
  if (p + old_length > line_length) return false;
  for (int32_t i = 0; i < old_length; ++i) {
    if (upper(line[p + i]) != upper(old_text[i])) return false;
  }
  return true;
}

// The old and the new text of the command, read from the command line after the range.
struct AltTexts {
  std::string old_text;
  std::string new_text;
};

// One delimited text at the cursor; false (cursor back where it was) when there is none.
bool readDelimited(TPOTYPE *tpo, char delimiter, std::string &text) {
  // Kept so that readTexts can try the other delimiter from the same place after a failure.
  const int32_t saved = tpo->CMDPOS;
  std::vector<char> buffer(kCmdWidth);
  const int32_t capacity = kCmdWidth;
  int32_t length = -1;
  GETDELIM(tpo, buffer.data(), &capacity, &delimiter, &length);
  if (length < 0) {
    tpo->CMDPOS = saved;
    return false;
  }
  text.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

// Steps 3 to 6: the texts after the range, asked for when the line holds none.
bool readTexts(TPOTYPE *tpo, AltTexts &texts) {
  // The characters before the cursor's column are blanked so that the line range is not taken for
  // part of the texts. With CMDPOS 7 on entry, columns 1 to 6 become blank and column 7 stays.
  tpo->CMDPOS = std::max(tpo->CMDPOS - 1, 0);
  std::fill(tpo->CMDLINE, tpo->CMDLINE + std::min(tpo->CMDPOS, kCmdWidth), ' ');
  PROMPT(tpo, kTextsPrompt, &kTextsPromptUnits);
  if (tpo->CMDLEN < 1 || tpo->CMDPOS > tpo->CMDLEN) return false;
  char delimiter = '\'';
  // An empty old text is refused because REPLTEXT advances by its length after a match and would
  // stay at the same place.
  if (!readDelimited(tpo, delimiter, texts.old_text) || texts.old_text.empty()) {
    delimiter = '"';
    if (!readDelimited(tpo, delimiter, texts.old_text) || texts.old_text.empty()) return false;
  }
  // The closing delimiter of the old text also opens the new one, and the cursor still stands on
  // it. The new text may be empty, which deletes the old text from the lines.
  return readDelimited(tpo, delimiter, texts.new_text);
}

void writeBlankLine(TPOTYPE *tpo) {
  const int32_t one = 1;
  SKIPLN(tpo, &tpo->OUTUNIT, &one);
}

void listChangedLine(WORKAREA *work, TPOTYPE *tpo, int32_t k) {
  const int32_t yes = -1;
  const int32_t no = 0;
  const int32_t plain = 0;
  LOOK2(work, tpo, &k, &k, &plain, nullptr, 0, &no, &no, &yes, &no);
}

}  // namespace

void GETDELIM(TPOTYPE *tpo, char *text, const int32_t *capacity, const char *delimiter,
              int32_t *length) {
  *length = -1;
  // CMDPOS counts from 1, so the delimiter is at index open - 1 and the text starts at index open.
  // With delimiters at columns 7 and 9, the count is 9 - 7 - 1 = 1.
  const int32_t open = tpo->CMDPOS;
  if (open < 1 || open > tpo->CMDLEN || tpo->CMDLINE[open - 1] != *delimiter) return;
  const int32_t blank_only = 1;
  char c = ' ';
  do {
    NXTSIGC(tpo, " ", &blank_only, &c);
    // A blank here means that the line ended first; *length is still -1, which readDelimited takes
    // as no text.
    if (c == ' ') return;
  } while (c != *delimiter);
  const int32_t count = std::min(tpo->CMDPOS - open - 1, std::max(*capacity, 0));
  // The search skips blanks, but the copy takes the whole stretch between the delimiters, so
  // blanks inside a text are kept.
  std::copy_n(tpo->CMDRAW + open, count, text);
  *length = count;
}

void REPLTEXT(const char *old_text, const int32_t *old_length, const char *new_text,
              const int32_t *new_length, const char *line, const int32_t *line_length, char *result,
              const int32_t *limit, int32_t *result_length, int32_t *count, int32_t *status) {
  *result_length = 0;
  *count = 0;
  *status = 0;
  const auto append = [&](const char *text, int32_t n) {
    // Tested before copying, so nothing is written past *limit characters of result.
    if (*result_length + n > *limit) return false;
    std::copy_n(text, n, result + *result_length);
    *result_length += n;
    return true;
  };
  int32_t p = 0;
  while (p < *line_length) {
    bool fits = true;
    if (matchesAt(line, *line_length, p, old_text, *old_length)) {
      ++*count;
      fits = append(new_text, *new_length);
      // The search goes on after the matched text and never looks into the replacement, so 'x'xx'
      // ends. With "aa" replaced by "b", "AAa" becomes "ba" with a count of 1.
      p += *old_length;
    } else {
      fits = append(line + p, 1);
      ++p;
    }
    if (!fits) {
      *status = 1;
      return;
    }
  }
}

void ALTONE(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, const char *old_text,
            const int32_t *old_length, const char *new_text, const int32_t *new_length,
            const int32_t *limit, int32_t *count, int32_t *status) {
  *count = 0;
  if (tpo->NLINES < 1 || *k < 1 || *k > tpo->NLINES || !hasModelText(tpo)) {
    *status = 4;
    return;
  }
  const std::string line = modelLine(work, tpo, *k);
  const auto line_length = static_cast<int32_t>(line.size());
  // *limit is negative when the two texts together pass 300 characters; the buffer is then empty
  // and REPLTEXT refuses the first append.
  std::string result(static_cast<size_t>(std::max(*limit, 0)), ' ');
  int32_t result_length = 0;
  int32_t replace_status = 0;
  REPLTEXT(old_text, old_length, new_text, new_length, line.data(), &line_length, result.data(),
           limit, &result_length, count, &replace_status);
  if (replace_status != 0) {
    *count = 0;
    *status = 3;
    return;
  }
  if (*count == 0) {
    *status = 0;
    return;
  }
  if (result_length == 0) {
    *count = 0;
    *status = 2;
    return;
  }
  // The new line goes in before the old one leaves, so that a store that cannot take it keeps
  // the old line.
  int32_t insert_status = 1;
  // insert_status starts at 1, so a failed reservation takes the same way out as a failed
  // insertion.
  if (reserveModelLines(work, tpo, 1)) {
    INSLINE(work, tpo, result.data(), &result_length, k, &insert_status);
  }
  if (insert_status != 0) {
    *count = 0;
    *status = 3;
    return;
  }
  removeModelLines(work, tpo, *k + 1, *k + 1);
  *status = 0;
}

void ALTLINES(WORKAREA *work, TPOTYPE *tpo) {
  int32_t first = 0;
  int32_t last = 0;
  LINERANGE(tpo, work, &first, &last);
  if (first < 1) {
    showMessage(tpo, kDisregardedMessage);
    return;
  }
  last = std::min(last, tpo->NLINES);
  if (first > last) return;
  AltTexts texts;
  if (!readTexts(tpo, texts)) {
    showMessage(tpo, kDisregardedMessage);
    return;
  }
  const auto old_length = static_cast<int32_t>(texts.old_text.size());
  const auto new_length = static_cast<int32_t>(texts.new_text.size());
  const int32_t limit = kWorkBuffer - (old_length + new_length);
  const TPOUNIT saved = tpo->OUTUNIT;
  // Typed at the terminal, the changed lines are shown on the screen even while output is
  // diverted.
  if (tpo->INUNIT == tpo->TERMUNIT) tpo->OUTUNIT = tpo->SCRUNIT;
  bool shown = false;
  for (int32_t k = first; k <= last; ++k) {
    int32_t count = 0;
    int32_t status = 0;
    ALTONE(work, tpo, &k, texts.old_text.data(), &old_length, texts.new_text.data(), &new_length,
           &limit, &count, &status);
    // A line that could not be changed does not stop the command; the remaining lines are still
    // tried.
    if (status != 0 || count == 0 || tpo->HIDDEN != 0) continue;
    if (!shown) writeBlankLine(tpo);
    shown = true;
    listChangedLine(work, tpo, k);
  }
  if (shown) writeBlankLine(tpo);
  tpo->OUTUNIT = saved;
}
