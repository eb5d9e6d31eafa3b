// Run-time input of model values (see data_input.h).
#include "engine/core/data_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/workmem.h"

namespace {

constexpr int32_t kDataValues = 1;
constexpr int32_t kStartValueMode = 0;
constexpr int32_t kRefused = 1;
// Platform codes of the graphical program's engine builds.
constexpr int32_t kPlatform32 = 13;
constexpr int32_t kPlatform64 = 14;

bool hostAsksInDialogs(const TPOTYPE *tpo) {
  return (tpo->PLATCODE == kPlatform32 || tpo->PLATCODE == kPlatform64) && HOSTASKSVALUES() == 1;
}

bool hasColumn(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  if (!isLiveBlock(tpo, tpo->GENPOSBLK) || j > blkWords(tpo, tpo->GENPOSBLK)) return false;
  const int32_t column = getBlkInt(work, tpo, tpo->GENPOSBLK, j) - tpo->GENOFFSET;
  return column >= 1 && column <= tpo->NGENCOLS;
}

// The answer at the command-line cursor: an optional sign, then a number. False when no number
// can be read there (a value beyond BIGNUM included).
bool readAnswer(TPOTYPE *tpo, double *value) {
  double sign = 0.0;
  GETSGN(tpo, &sign);
  int32_t position = tpo->CMDPOS - 1;
  int32_t status = 0;
  SCANREAL(tpo, tpo->CMDLINE, &position, &tpo->CMDLEN, &status, value);
  if (status > 0) return false;
  tpo->CMDPOS = position + 1;
  if (sign < 0.0) *value = -*value;
  return true;
}

void showRetry(TPOTYPE *tpo) {
  outputBlankLine(tpo, tpo->OUTUNIT);
  outputLine(tpo, tpo->OUTUNIT, "Invalid number, please retry!");
  outputBlankLine(tpo, tpo->OUTUNIT);
}

}  // namespace

void ASKVALUE(WORKAREA *work, TPOTYPE *tpo, const int32_t *variable, const int32_t *mode,
              int32_t *status) {
  *status = 0;
  const int32_t j = *variable;
  if (std::fabs(getBlkDbl(work, tpo, tpo->VARPRIMAL, j)) < tpo->BIGNUM) return;
  char name[kCmdWidth + 1];
  int32_t length = std::clamp(tpo->LINLEN - 2, 1, kCmdWidth - 2);
  VARNAME(work, tpo, &j, name, &length);
  if (hostAsksInDialogs(tpo)) {
    name[length] = '\0';
    double value = 0.0;
    *status = kRefused;
    GETRTIC(name, &length, mode, &value, status);
    putBlkDbl(work, tpo, tpo->VARPRIMAL, j, *status == 0 ? value : 0.0);
    return;
  }
  // The prompt goes out in two-character units: an odd length gets a trailing blank.
  std::string prompt = std::string(name, static_cast<size_t>(length)) + " ?";
  if (prompt.size() % 2 != 0) prompt += ' ';
  const auto units = static_cast<int32_t>(prompt.size() / 2);
  double value = 0.0;
  for (;;) {
    PROMPT(tpo, prompt.c_str(), &units);
    if (tpo->CMDLEN < 1) {
      *status = kRefused;
      return;
    }
    if (readAnswer(tpo, &value)) break;
    showRetry(tpo);
  }
  putBlkDbl(work, tpo, tpo->VARPRIMAL, j, value);
}

void ASKVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *which, int32_t *status) {
  *status = 0;
  const bool data_values = *which == kDataValues;
  const int32_t list = data_values ? tpo->RTDATABLK : tpo->RTSTARTBLK;
  const int32_t count = data_values ? tpo->NRTDATA : tpo->NRTSTART;
  if (tpo->INUNIT == tpo->TERMUNIT && !hostAsksInDialogs(tpo)) {
    outputBlankLine(tpo, tpo->OUTUNIT);
    outputLine(tpo, tpo->OUTUNIT,
               data_values ? " Please input data values for the following variables:"
                           : " Please input starting values for the following variables:");
    outputBlankLine(tpo, tpo->OUTUNIT);
  }
  if (!isLiveBlock(tpo, list)) return;
  const int32_t mode = data_values ? kDataValues : kStartValueMode;
  for (int32_t k = 1; k <= count; ++k) {
    int32_t j = getBlkInt(work, tpo, list, k);
    if (tpo->VARLISTOFF > 0 && j > tpo->VARLISTOFF) j -= tpo->VARLISTOFF;
    // An entry that names no variable of the model has no value to ask.
    if (j < 1 || j > tpo->NVARS) continue;
    if (!data_values && !hasColumn(work, tpo, j)) continue;
    ASKVALUE(work, tpo, &j, &mode, status);
    if (*status > 0) {
      *status = kRefused;
      return;
    }
  }
}
