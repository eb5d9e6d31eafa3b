// The command-line token routines (see command_tokens.h).
#include "engine/core/command_tokens.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/numtext.h"
#include "engine/core/standin_services.h"

namespace {

constexpr int32_t kCommandMode = 1;
constexpr int32_t kOneUnit = 1;
constexpr char kRowPrompt[] = "Row?";
constexpr int32_t kRowPromptUnits = 2;
constexpr int32_t kInvalidLineMessage = 4;
// The largest magnitude a line number may have (2^31 - 8).
constexpr double kLargestLineNumber = 2147483640.0;

char charAt(const TPOTYPE *tpo, int32_t p) {
  return tpo->CMDLINE[p - 1];
}

bool isBlankAt(const TPOTYPE *tpo, int32_t p) {
  return charAt(tpo, p) == ' ';
}

bool isQuote(char c) {
  return c == '\'' || c == '"';
}

// Reads the next command line into CMDLINE with the given prompt (the cursor past the line).
void readCommandLine(TPOTYPE *tpo, const char *prompt, int32_t units) {
  READCMD(tpo, prompt, &units, tpo->CMDLINE, &tpo->CMDWIDTH, &tpo->CMDPOS, &tpo->CMDLEN,
          &kCommandMode);
}

// A line number read at the cursor: the number when it is a whole number of a model line, else
// 0 (the cursor is then where it was).
int32_t readLineNumber(TPOTYPE *tpo) {
  int32_t status = 0;
  double value = 0.0;
  const int32_t saved = tpo->CMDPOS;
  GETRNUM(tpo, &status, &value);
  const bool valid = status == 0 && std::fabs(value) <= kLargestLineNumber &&
                     value == std::floor(value) && value >= 1.0 && value <= tpo->NLINES;
  if (!valid) {
    tpo->CMDPOS = saved;
    return 0;
  }
  return static_cast<int32_t>(value);
}

bool beginsWithAll(const TPOTYPE *tpo) {
  const int32_t p = tpo->CMDPOS;
  return p >= 1 && p + 2 <= tpo->CMDLEN && charAt(tpo, p) == 'A' && charAt(tpo, p + 1) == 'L' &&
         charAt(tpo, p + 2) == 'L';
}

enum class RangeRead { kDone, kAskAgain };

// One answer to "Row?" at the cursor (steps 2 to 4 of the range rules).
RangeRead readRange(TPOTYPE *tpo, int32_t *first, int32_t *last) {
  if (beginsWithAll(tpo)) {
    *first = 1;
    *last = tpo->NLINES;
    tpo->CMDPOS += 3;
    return RangeRead::kDone;
  }
  const int32_t n = readLineNumber(tpo);
  if (n == 0) return RangeRead::kAskAgain;
  const int32_t after_first = tpo->CMDPOS + 1;
  *first = n;
  *last = n;
  // One separator character of any kind, then blanks.
  int32_t p = after_first + 1;
  while (p <= tpo->CMDLEN && isBlankAt(tpo, p)) ++p;
  tpo->CMDPOS = after_first;
  if (p > tpo->CMDLEN) return RangeRead::kDone;
  tpo->CMDPOS = p;
  const int32_t m = readLineNumber(tpo);
  if (m == 0) {
    tpo->CMDPOS = after_first;
    return RangeRead::kDone;
  }
  if (m < n) return RangeRead::kAskAgain;
  *last = m;
  tpo->CMDPOS += 1;
  return RangeRead::kDone;
}

}  // namespace

void NEXTCMD(TPOTYPE *tpo) {
  int32_t p = tpo->CMDPOS + 1;
  while (p <= tpo->CMDLEN && isBlankAt(tpo, p)) ++p;
  tpo->CMDPOS = p;
  if (p > tpo->CMDLEN || charAt(tpo, p) == tpo->COMMENTCHAR) {
    tpo->CMDLEN = 0;
    readCommandLine(tpo, tpo->PROMPTCUR, kOneUnit);
  }
}

void SKPWRD(TPOTYPE *tpo, const int32_t *flag) {
  int32_t p = tpo->CMDPOS + 1;
  while (p <= tpo->CMDLEN && !isBlankAt(tpo, p)) ++p;
  if (*flag != 0) tpo->CMDPOS = p;
}

void PROMPT(TPOTYPE *tpo, const char *prompt, const int32_t *units) {
  readCommandLine(tpo, prompt, *units);
  // Once the input has ended there is no answer: the line a stop request puts in its place is
  // no file name, password or value.
  if (tpo->INPUTEND != 0) tpo->CMDLEN = 0;
}

void GETSGN(TPOTYPE *tpo, double *sign) {
  *sign = 0.0;
  int32_t p = std::max(tpo->CMDPOS, 1);
  while (p <= tpo->CMDLEN && isBlankAt(tpo, p)) ++p;
  if (p > tpo->CMDLEN) return;
  if (charAt(tpo, p) == '+') *sign = 1.0;
  if (charAt(tpo, p) == '-') *sign = -1.0;
  if (*sign != 0.0) tpo->CMDPOS = p + 1;
}

void NXTCHR(TPOTYPE *tpo, char *character) {
  *character = ' ';
  int32_t p = std::max(tpo->CMDPOS, 1);
  while (p <= tpo->CMDLEN && isBlankAt(tpo, p)) ++p;
  tpo->CMDPOS = std::min(p, tpo->CMDLEN + 1);
  if (p <= tpo->CMDLEN) *character = charAt(tpo, p);
}

void GETRNUM(TPOTYPE *tpo, int32_t *status, double *value) {
  int32_t position = tpo->CMDPOS - 1;
  SCANREAL(tpo, tpo->CMDLINE, &position, &tpo->CMDLEN, status, value);
  if (*status == 0) tpo->CMDPOS = position;
}

void GETQUOTE(TPOTYPE *tpo, char *text, const int32_t *capacity, int32_t *count) {
  const int32_t saved = tpo->CMDPOS;
  const int32_t yes = 1;
  *count = 0;
  SKPWRD(tpo, &yes);
  const int32_t open = tpo->CMDPOS + 1;
  if (tpo->CMDPOS < tpo->CMDLEN && isQuote(charAt(tpo, open))) {
    const char quote = charAt(tpo, open);
    for (int32_t p = open + 1; p <= tpo->CMDLEN; ++p) {
      if (charAt(tpo, p) == quote) {
        tpo->CMDPOS = p;
        return;
      }
      // The text as typed: a quoted text keeps its case.
      if (*count < *capacity) text[(*count)++] = tpo->CMDRAW[p - 1];
    }
  }
  *count = 0;
  tpo->CMDPOS = saved;
}

void GETREST(TPOTYPE *tpo, char *text, const int32_t *capacity, int32_t *count) {
  const int32_t yes = 1;
  *count = 0;
  SKPWRD(tpo, &yes);
  for (int32_t p = tpo->CMDPOS + 1; p <= tpo->CMDLEN; ++p) {
    const char c = charAt(tpo, p);
    if (c == tpo->COMMENTCHAR) break;
    if (c != ' ' && *count < *capacity) text[(*count)++] = c;
  }
}

void LINERANGE(TPOTYPE *tpo, WORKAREA *work, int32_t *first, int32_t *last) {
  for (;;) {
    *first = 0;
    *last = 0;
    PROMPT(tpo, kRowPrompt, &kRowPromptUnits);
    // An empty answer, or none because the input has ended, gives no range.
    if (tpo->CMDLEN < 1 || tpo->INPUTEND != 0) return;
    if (readRange(tpo, first, last) == RangeRead::kDone) return;
    ERRMSH(work, tpo, &kInvalidLineMessage);
    tpo->CMDLEN = 0;
  }
}

void NXTSIGC(TPOTYPE *tpo, const char *separator, const int32_t *separator_length,
             char *character) {
  const int32_t skip_comments = -1;
  NXTSIGCH(tpo, separator, separator_length, tpo->CMDLINE, &tpo->CMDPOS, &tpo->CMDLEN,
           &skip_comments, character);
}

void forgetCommandLine(TPOTYPE *tpo) {
  std::memset(tpo->CMDLINE, ' ', sizeof tpo->CMDLINE);
  std::memset(tpo->CMDRAW, ' ', sizeof tpo->CMDRAW);
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 0;
}
