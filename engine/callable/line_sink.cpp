// The callable build's line writer and the routines that print through it: OUTLIN and OUTTXT,
// the message header ERRHDR, the capture bracket RECORD that hands each engine message to the
// caller's error callback, and the relays that turn @WARN and status texts into output lines.
//
// There is no paging and no suppression in this build: MORE and the page length do not exist,
// and OUTOFF is not consulted (nothing sets it in the callable build).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/callable/callable_output.h"
#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/workmem.h"

namespace {

// Room kept behind a captured line: CR, LF and the NUL that RECORD puts after the text.
constexpr int32_t kCaptureReserve = 3;
// The longest status text shown (characters before its NUL).
constexpr int32_t kStatusTextMax = 799;
// The platform codes of the callable builds (64-bit and 32-bit): status texts always show.
constexpr int32_t kPlatform64 = 14;
constexpr int32_t kPlatform32 = 13;
constexpr int32_t kTerseStatusHidden = 2;

void capture(TPOTYPE *tpo, const char *text, int32_t visible, bool line_end) {
  const int32_t held = std::clamp(tpo->CAPTLEN, 0, kCaptMax);
  const int32_t room = std::min(tpo->CAPTMAX, kCaptMax) - held - kCaptureReserve;
  // A blank line is captured as one blank.
  const int32_t n = std::min(line_end ? std::max(visible, 1) : visible, room);
  if (n < 1) return;
  if (visible > 0) {
    std::memcpy(tpo->CAPTTEXT + held, text, static_cast<size_t>(n));
  } else {
    tpo->CAPTTEXT[held] = ' ';
  }
  int32_t end = held + n;
  if (line_end) {
    tpo->CAPTTEXT[end++] = '\r';
    tpo->CAPTTEXT[end++] = '\n';
  }
  tpo->CAPTLEN = end;
}

void writeTerminal(const std::string &line, bool line_end) {
  std::fputs(line.c_str(), stdout);
  if (line_end) std::fputc('\n', stdout);
}

void write(TPOTYPE *tpo, TPOUNIT unit, const std::string &line, bool line_end) {
  if (unit == kTermUnit) return writeTerminal(line, line_end);
  std::FILE *file = unitFile(unit);
  const int32_t result = line_end ? CFPUTLINE(line.c_str(), &file) : CFPUTTEXT(line.c_str(), &file);
  if (result < 0) reportWriteFailure(tpo);
}

void blankLine(TPOTYPE *tpo, TPOUNIT unit) {
  const int32_t one = 1;
  SKIPLN(tpo, &unit, &one);
}

// A status text (up to its NUL, at most 799 characters) behind the prefix, on the output unit
// and again on the screen unit when output is diverted.
int32_t postStatusText(TPOTYPE *tpo, const char *prefix, const char *text) {
  const bool shown = tpo->PLATCODE == kPlatform64 || tpo->PLATCODE == kPlatform32 ||
                     tpo->TERSEO < kTerseStatusHidden;
  if (!shown) return 1;
  const std::string line = prefix + std::string(text, strnlen(text, kStatusTextMax));
  sinkLine(tpo, tpo->OUTUNIT, line);
  if (tpo->SCRUNIT != tpo->OUTUNIT) sinkLine(tpo, tpo->SCRUNIT, line);
  return 1;
}

}  // namespace

void sinkLine(TPOTYPE *tpo, TPOUNIT unit, const char *text, int32_t length, bool line_end) {
  const int32_t visible = writtenLength(text, length, tpo->LINLEN, line_end);
  if (tpo->CAPTON > 0) capture(tpo, text, visible, line_end);
  const std::string line =
      visible > 0 || !line_end ? std::string(text, static_cast<size_t>(visible)) : " ";
  write(tpo, unit, line, line_end);
}

void sinkLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &line) {
  sinkLine(tpo, unit, line.c_str(), static_cast<int32_t>(line.size()), true);
}

void writePrompt(const std::string &prompt) {
  writeTerminal(prompt, true);
}

void OUTLIN(TPOTYPE *tpo, const TPOUNIT *unit, const char *line, const int32_t *length) {
  sinkLine(tpo, *unit, line, *length, true);
}

void OUTTXT(TPOTYPE *tpo, const TPOUNIT *unit, const char *text, const int32_t *length,
            const int32_t *line_end) {
  sinkLine(tpo, *unit, text, *length, *line_end != 0);
}

void ERRHDR(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *number) {
  std::string header = " [Error Code:";
  appendFixedInteger(header, *number, 5);
  header += "]";
  blankLine(tpo, *unit);
  sinkLine(tpo, *unit, header);
  blankLine(tpo, *unit);
}

int32_t RECORD(TPOTYPE *tpo, const int32_t *flag) {
  if (*flag != 0) {
    tpo->CAPTLEN = 0;
    tpo->CAPTON = *flag;
    return 1;
  }
  const int32_t held = std::clamp(tpo->CAPTLEN, 0, kCaptMax - 1);
  const std::string text(tpo->CAPTTEXT, static_cast<size_t>(held));
  tpo->CAPTLEN = 0;
  tpo->CAPTON = 0;
  SIGERROR(&tpo->HOSTCTX, &tpo->MSGSHOWN, text.c_str());
  return 1;
}

void DOWARN(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *start,
            const int32_t *length, int32_t *halt) {
  *halt = 0;
  const std::string text = blockText(work, tpo, *block, *start, std::min(*length, tpo->LINLEN));
  blankLine(tpo, tpo->SCRUNIT);
  sinkLine(tpo, tpo->SCRUNIT, " " + text);
  blankLine(tpo, tpo->SCRUNIT);
}

int32_t TSBPOST(TPOTYPE *tpo, const int32_t *, const char *text, const int32_t *) {
  return postStatusText(tpo, " ", text);
}

int32_t SETPANE0LOCK2(TPOTYPE *tpo, const char *text, const int32_t *) {
  return postStatusText(tpo, "  ", text);
}
