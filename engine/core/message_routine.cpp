// The message routine ERRMSH and APIERR (see message_routine.h).
//
// One message is written in up to two passes: first on the screen unit SCRUNIT, with the host's
// capture bracket (RECORD, EBOX) around it, then, while output is diverted, once more on the
// divert file OUTUNIT without host calls. Every line goes through the line writer, so it is cut
// at the line width and counts towards the page length. The text is composed once, from the
// message arguments as the caller left them (message_catalogue.h).
#include "engine/core/message_routine.h"

#include <algorithm>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/message_values.h"
#include "engine/core/model_listing.h"
#include "engine/core/solver_calls.h"
#include "engine/core/text_input.h"

namespace {

constexpr int32_t kTerseSilent = 3;         // TERSEO at which messages are not shown at all
constexpr int32_t kApiErrorMessage = 191;   // a solver-library call failed
constexpr int32_t kLibraryTextWidth = 200;  // line width of the library's own text
constexpr int32_t kLibraryTextBuffer = 1000;
constexpr int32_t kCaretTextColumn = 10;  // column of the first character of the caret display

void writeLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &line) {
  const auto length = static_cast<int32_t>(line.size());
  OUTLIN(tpo, &unit, line.c_str(), &length);
}

void blankLine(TPOTYPE *tpo, TPOUNIT unit) {
  const int32_t one = 1;
  SKIPLN(tpo, &unit, &one);
}

// The caret display of a compile error at character position MSGINT(1) of the compile buffer:
// the source line (a window of it when it is wide) behind its number, and a caret under the
// character. Each source line in the buffer is introduced by NUL, its line number in two bytes,
// NUL.
void showCaret(TPOTYPE *tpo, TPOUNIT unit) {
  if (tpo->HIDDEN > 0 || tpo->CMPRUN == 0) return;
  const char *buffer = tpo->CMPBUF;
  const int32_t held = std::clamp(tpo->CMPLEN, 0, kFilBufCap);
  const int32_t p = tpo->MSGINT[1];

  int32_t separator_end = 0;
  for (int32_t q = std::min(p - 1, held); q >= 1; --q) {
    if (buffer[q - 1] == '\0') {
      separator_end = q;
      break;
    }
  }
  int32_t start = 1;
  if (separator_end >= 3) {
    GETLNUM(buffer + separator_end - 3, &tpo->CMPLINE);
    start = separator_end + 1;
  }
  int32_t end = held;
  for (int32_t q = std::max(p + 1, 1); q <= held; ++q) {
    if (buffer[q - 1] == '\0') {
      end = q - 1;
      break;
    }
  }
  const int32_t width = tpo->LINLEN;
  if (end - start + 1 > width - 12) {
    start = std::max(start, p - width / 2 + 7);
    if (end - start + 1 > width - 12) end = std::min(end, p + width / 2 - 7);
  }

  const int32_t line_number = tpo->CMPLINE;
  std::string line = " ";
  appendFixedInteger(line, line_number, 6);
  line += "] ";
  if (end >= start) line.append(buffer + start - 1, static_cast<size_t>(end - start + 1));
  writeLine(tpo, unit, line);
  const int32_t caret_column = std::max(p - start + kCaretTextColumn, 1);
  writeLine(tpo, unit, std::string(static_cast<size_t>(caret_column - 1), ' ') + "^");
  GOTOLF(&line_number);
}

// The model line of a generation or run-time error, when there is one to show; then one blank
// line in every case.
void showModelLine(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit) {
  if (tpo->HIDDEN == 0 && tpo->SHOWLINE == 1 && tpo->STMTLINE >= 1) {
    blankLine(tpo, unit);
    writeLine(tpo, unit, " The error occurred on or near the following line:");
    if (work) listModelLineOn(work, tpo, unit, tpo->STMTLINE);
    const int32_t line = tpo->STMTLINE;
    GOTOLF(&line);
  }
  blankLine(tpo, unit);
}

// The solver library's own text for the code in MSGINT(1), indented by two blanks and allowed
// to run to 200 columns whatever the line width; nothing when the library has no text for it.
void showLibraryText(TPOTYPE *tpo, TPOUNIT unit) {
  std::string text(kLibraryTextBuffer, '\0');
  const int result = ZKgetErrorMessageZ(&tpo->SOLVENV, &tpo->MSGINT[1], text.data());
  if (result != 0) return;
  text.resize(text.find('\0'));
  const int32_t saved_width = tpo->LINLEN;
  tpo->LINLEN = kLibraryTextWidth;
  writeLine(tpo, unit, "  " + text);
  tpo->LINLEN = saved_width;
}

void showEnding(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, MessageEnding ending) {
  switch (ending) {
    case MessageEnding::kPlain:
      break;
    case MessageEnding::kPosition:
      if (tpo->CMPRUN >= 1) {
        blankLine(tpo, unit);
        showCaret(tpo, unit);
      }
      showModelLine(work, tpo, unit);
      break;
    case MessageEnding::kCaret:
      blankLine(tpo, unit);
      showCaret(tpo, unit);
      break;
    case MessageEnding::kLine:
      showModelLine(work, tpo, unit);
      break;
    case MessageEnding::kLibraryText:
      showLibraryText(tpo, unit);
      break;
  }
}

// One pass of the message on one unit. The first pass (the screen) opens and closes the host's
// capture of the message and offers it to the error window.
void writePass(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, int32_t shown,
               const ComposedMessage &message, bool first_pass) {
  const int32_t capture_on = 1;
  const int32_t capture_off = 0;
  tpo->MSGSHOWN = shown;
  ERRHDR(tpo, &unit, &shown);
  PRINTB();
  if (first_pass) RECORD(tpo, &capture_on);
  for (const ComposedLine &line : message.lines) {
    if (line.flush_before) PRINTB();
    writeLine(tpo, unit, line.text);
  }
  showEnding(work, tpo, unit, message.ending);
  blankLine(tpo, unit);
  PRINTB();
  if (first_pass) {
    EBOX(&shown);
    RECORD(tpo, &capture_off);
  }
  PRINTB();
}

}  // namespace

void ERRMSH(WORKAREA *work, TPOTYPE *tpo, const int32_t *number) {
  const int32_t requested = *number;
  tpo->MSGLAST = requested;
  if (tpo->TERSEO >= kTerseSilent) return;
  // The once-per-run messages share one counter, which the solve and calc drivers reset.
  if (isOncePerRunMessage(requested) && ++tpo->MSGONCE >= 2) return;

  // A message is shown even while other output is suppressed.
  const int32_t saved_outoff = tpo->OUTOFF;
  tpo->OUTOFF = 0;
  const int32_t shown = shownMessageNumber(requested);
  const ComposedMessage message = composeMessage(shown, StateMessageValues(work, tpo));
  const TPOUNIT screen = tpo->SCRUNIT;
  writePass(work, tpo, screen, shown, message, true);
  if (tpo->OUTUNIT != screen) writePass(work, tpo, tpo->OUTUNIT, shown, message, false);
  tpo->OUTOFF = saved_outoff;
}

void APIERR(TPOTYPE *tpo, const int32_t *code, int32_t *reported) {
  if (*code <= 0 || (*reported & 1) != 0) return;
  tpo->MSGINT[1] = *code;
  showMessage(tpo, kApiErrorMessage);
  *reported = -1;
}
