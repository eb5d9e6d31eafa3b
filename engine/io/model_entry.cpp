// Model text entry MODENT (see model_entry.h).
#include "engine/io/model_entry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/standin_services.h"
#include "engine/io/hidden_model.h"

namespace {

constexpr int32_t kDisregardedMessage = 61;
constexpr int32_t kPasswordsDifferMessage = 101;
constexpr int32_t kVerificationFailedMessage = 114;
constexpr int32_t kMalformedMessage = 137;
constexpr int32_t kNoVirtualMemoryMessage = 175;
constexpr int32_t kInputEndedInModelMessage = 335;
constexpr int32_t kTextMode = 0;
constexpr int32_t kOneUnit = 1;
constexpr int32_t kRowSyntax = 1;
constexpr char kHmodelWord[] = "HMODEL:";

// The tests of an append: a plain append to a hidden text, an append in the first hidden format,
// and hidden lines added to a text that has lines and is not hidden are refused.
bool appendAllowed(const TPOTYPE *tpo, int32_t hidden_format) {
  if (hidden_format == kPlainText) return tpo->HIDDEN <= 0;
  if (hidden_format == kFirstHiddenFormat) return false;
  return tpo->NLINES <= 0 || tpo->HIDDEN > 0;
}

bool showFailure(TPOTYPE *tpo, TextStatus status) {
  if (status == TextStatus::kDone) return false;
  showMessage(tpo, textStatusMessage(status));
  return true;
}

// Reads the next line of the entry as typed into the command line. False when no more input
// will come.
bool readEntryLine(TPOTYPE *tpo) {
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 0;
  READCMD(tpo, tpo->PROMPTCONT, &kOneUnit, tpo->CMDLINE, &tpo->CMDWIDTH, &tpo->CMDPOS, &tpo->CMDLEN,
          &kTextMode);
  return tpo->INPUTEND == 0;
}

// True when the line's significant characters are E, N, D in any case and nothing else; the
// three characters as typed go into end_word.
bool isEndLine(const TPOTYPE *tpo, char (&end_word)[3]) {
  if (tpo->CMDLEN < 1) return false;
  const int32_t skip_comments = 1;
  const int32_t no_separators = 0;
  int32_t position = 0;
  for (int32_t i = 0; i < 3; ++i) {
    NXTSIGCH(tpo, "", &no_separators, tpo->CMDLINE, &position, &tpo->CMDLEN, &skip_comments,
             &end_word[i]);
    if (position > tpo->CMDLEN) return false;
  }
  char after = ' ';
  NXTSIGCH(tpo, "", &no_separators, tpo->CMDLINE, &position, &tpo->CMDLEN, &skip_comments, &after);
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return position > tpo->CMDLEN && upper(end_word[0]) == 'E' && upper(end_word[1]) == 'N' &&
         upper(end_word[2]) == 'D';
}

// The line as stored: a leading line number ("12]") and the blanks around it are dropped.
std::string_view storedPart(const TPOTYPE *tpo) {
  const std::string_view line(tpo->CMDRAW, static_cast<size_t>(std::max(tpo->CMDLEN, 0)));
  size_t p = line.find_first_not_of(' ');
  if (p == std::string_view::npos || line[p] < '0' || line[p] > '9') return line;
  while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
  if (p >= line.size() || line[p] != ']') return line;
  const size_t text = line.find_first_not_of(' ', p + 1);
  return text == std::string_view::npos ? std::string_view() : line.substr(text);
}

// Step 6: lines up to END or the end of the input. Returns false when a line could not be
// stored (the message is shown); *ended tells whether END was read, with its characters. An
// input that ends before END is said so: a script whose model lacks its END has had all its
// later commands taken as model text, and would otherwise end with no output at all.
bool readModelLines(WORKAREA *work, TPOTYPE *tpo, bool *ended, char (&end_word)[3]) {
  *ended = false;
  for (;;) {
    if (showFailure(tpo, makeRoomForLine(work, tpo))) return false;
    if (!readEntryLine(tpo)) {
      showMessage(tpo, kInputEndedInModelMessage);
      return true;
    }
    if (isEndLine(tpo, end_word)) {
      *ended = true;
      return true;
    }
    if (showFailure(tpo, appendModelLine(work, tpo, storedPart(tpo)))) return false;
  }
}

// Step 9: the hidden lines of this entry, from line first on, are deciphered. False after a
// failure, which its message tells.
bool decodeHiddenLines(WORKAREA *work, TPOTYPE *tpo, int32_t first, char *password,
                       int32_t *password_length) {
  const bool password_known = *password_length > 0;
  int32_t status = kDecodeDone;
  DECODE2(work, tpo, &first, password, password_length, &status);
  switch (status) {
    case kDecodeDone:
      return true;
    case kDecodeMalformed:
      showMessage(tpo, kMalformedMessage);
      break;
    case kDecodeWrongPassword:
      showMessage(tpo, password_known ? kPasswordsDifferMessage : kVerificationFailedMessage);
      break;
    case kDecodeNoPassword:
      showMessage(tpo, kDisregardedMessage);
      break;
    default:
      showMessage(tpo, kNoVirtualMemoryMessage);
      break;
  }
  return false;
}

// Lines of the first hidden format came from a scrambler whose files this system cannot read:
// they leave the text again, and the user is told that they are not in a form it knows.
void dropUnreadableLines(WORKAREA *work, TPOTYPE *tpo, int32_t first) {
  keepModelLines(tpo, first - 1);
  trimModelText(work, tpo);
  showMessage(tpo, kMalformedMessage);
}

}  // namespace

int32_t hiddenFormatOfLine(const TPOTYPE *tpo) {
  int32_t p = 1;
  for (const char expected : std::string_view(kHmodelWord)) {
    while (p <= tpo->CMDLEN && tpo->CMDLINE[p - 1] == ' ') ++p;
    if (p > tpo->CMDLEN) return kFirstHiddenFormat;
    if (tpo->CMDLINE[p - 1] != expected) return kSecondHiddenFormat;
    ++p;
  }
  return kFirstHiddenFormat;
}

void MODENT(WORKAREA *work, TPOTYPE *tpo, const int32_t *extend, const int32_t *hidden_format,
            const int32_t *password_capacity, const int32_t *syntax, const int32_t *line_only,
            char *password, int32_t *password_length) {
  const bool append = *extend == 1;
  if (append && !appendAllowed(tpo, *hidden_format)) {
    showMessage(tpo, kDisregardedMessage);
    return;
  }
  const bool fresh = !append || tpo->NLINES <= 0 || !hasModelText(tpo);
  if (fresh) {
    tpo->HIDDEN = 0;
    std::memset(password, ' ', static_cast<size_t>(std::max(*password_capacity, 0)));
    *password_length = 0;
  }
  SETSYNTAX(tpo, syntax);
  NULLNAME();
  if (fresh) {
    RECOVR(work, tpo);
    if (showFailure(tpo, startModelText(work, tpo))) return;
  }
  const int32_t first = tpo->NLINES + 1;
  const bool command_line_is_text = (!append && tpo->CMDLEN >= tpo->CMDPOS) || *line_only != 0;
  if (command_line_is_text &&
      showFailure(tpo, appendModelLine(work, tpo, std::string_view(tpo->CMDRAW, tpo->CMDLEN)))) {
    return;
  }
  if (*line_only == 0) {
    bool ended = false;
    char end_word[3] = {};
    if (!readModelLines(work, tpo, &ended, end_word)) return;
    // A row-syntax model keeps its END line.
    if (ended && tpo->ROWSYNTAX == kRowSyntax && !append &&
        showFailure(tpo, appendModelLine(work, tpo, std::string_view(end_word, 3)))) {
      return;
    }
  }
  tpo->CMDLEN = 0;
  trimModelText(work, tpo);
  if (*hidden_format == kFirstHiddenFormat) {
    dropUnreadableLines(work, tpo, first);
    return;
  }
  if (*hidden_format == kSecondHiddenFormat &&
      !decodeHiddenLines(work, tpo, first, password, password_length)) {
    return;
  }
  tpo->HIDDEN = *hidden_format == kPlainText ? 0 : 2;
}
