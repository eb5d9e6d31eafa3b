// The settings and session commands TRACE, PAGE, WIDTH, IPTOL, TIME, PAUS, DBUID and DBPWD (see
// command_handlers.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/commands/command_handlers.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/language/db_connection.h"

namespace {

constexpr int32_t kDisregardedMessage = 61;
constexpr int32_t kUserInterruptMessage = 73;
constexpr int32_t kWidthLimitsMessage = 106;
constexpr int32_t kHighestTraceLevel = 5;
constexpr int32_t kThreeUnits = 3;
constexpr int32_t kSixUnits = 6;
constexpr int32_t kEightUnits = 8;
constexpr int32_t kNineUnits = 9;
constexpr int32_t kNarrowestWidth = 64;
constexpr double kLargestSetting = 2147483640.0;
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kPauseTextCapacity = 800;
constexpr int32_t kIntegerField = 8;
constexpr int32_t kRealField = 20;
constexpr int32_t kRealDecimals = 8;

void writeLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &line) {
  const auto length = static_cast<int32_t>(std::min<size_t>(line.size(), kCmdWidth));
  OUTLIN(tpo, &unit, line.c_str(), &length);
}

void writeBlankLine(TPOTYPE *tpo, TPOUNIT unit) {
  const int32_t one = 1;
  SKIPLN(tpo, &unit, &one);
}

// The old and the new value of a setting on the screen, between blank lines.
void showOldAndNew(TPOTYPE *tpo, const std::string &old_value, const std::string &new_value) {
  writeBlankLine(tpo, tpo->SCRUNIT);
  writeLine(tpo, tpo->SCRUNIT, " Old value:" + old_value);
  writeLine(tpo, tpo->SCRUNIT, " New value:" + new_value);
  writeBlankLine(tpo, tpo->SCRUNIT);
}

std::string integerField(int64_t value) {
  std::string field;
  appendFixedInteger(field, value, kIntegerField);
  return field;
}

std::string realField(double value) {
  std::string field;
  appendFixedReal(field, value, kRealField, kRealDecimals);
  return field;
}

// Asks with the prompt when the line holds no argument; false when the answer is empty.
bool promptFor(TPOTYPE *tpo, const char *prompt, int32_t units) {
  PROMPT(tpo, prompt, &units);
  return tpo->CMDLEN >= 1;
}

// A signed number after the prompt (no sign counts as +); false when no number was read.
bool readSignedNumber(TPOTYPE *tpo, double *value) {
  double sign = 0.0;
  GETSGN(tpo, &sign);
  int32_t status = 0;
  GETRNUM(tpo, &status, value);
  if (status != 0) return false;
  *value *= sign == 0.0 ? 1.0 : sign;
  return true;
}

// Seconds since the engine started, across midnights.
double elapsedSeconds(const TPOTYPE *tpo) {
  int32_t today = 0;
  double now = 0.0;
  DAYNUM(&today);
  TIMESEC(&now);
  return static_cast<double>(today - tpo->STARTDAY) * kSecondsPerDay + now - tpo->STARTSEC;
}

// Where the text of a PAUS command starts: after the command word as far as it spells PAUSE.
int32_t pauseTextStart(const TPOTYPE *tpo) {
  constexpr std::string_view kWord = "PAUSE";
  const int32_t span = std::min<int32_t>(kWord.size(), tpo->CMDLEN - tpo->CMDPOS + 1);
  for (int32_t i = 0; i < span; ++i) {
    if (tpo->CMDLINE[tpo->CMDPOS - 1 + i] != kWord[i]) return tpo->CMDPOS + i;
  }
  return tpo->CMDPOS + static_cast<int32_t>(kWord.size());
}

// Stores the answer at the cursor as a database log-in text (storeCredential cuts it to
// DBTEXTMAX characters and wipes the text it replaces); no answer empties it.
void storeLoginText(const TPOTYPE *tpo, char *field, int32_t *length) {
  int32_t n = 0;
  if (tpo->CMDLEN >= 1 && tpo->CMDPOS >= 1 && tpo->CMDPOS <= tpo->CMDLEN) {
    n = tpo->CMDLEN - tpo->CMDPOS + 1;
  }
  storeCredential(tpo, field, length, tpo->CMDRAW + std::max(tpo->CMDPOS, 1) - 1, n);
}

}  // namespace

LoopStep cmdTrace(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  PROMPT(tpo, "Trace level?", &kSixUnits);
  double value = 0.0;
  if (!readSignedNumber(tpo, &value)) return LoopStep::kNextTurn;
  // No lower limit but what a level can hold.
  const auto level = static_cast<int32_t>(
      std::clamp(value, -kLargestSetting, static_cast<double>(kHighestTraceLevel)));
  showOldAndNew(tpo, integerField(tpo->TRACELVL), integerField(level));
  tpo->TRACELVL = level;
  return LoopStep::kNextTurn;
}

LoopStep cmdPageLength(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  const int32_t yes = 1;
  SKPWRD(tpo, &yes);
  if (!promptFor(tpo, "Page length?", kSixUnits)) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  // A word that is no number reads as 0 (page breaks off); so does a sign.
  int32_t status = 0;
  double value = 0.0;
  GETRNUM(tpo, &status, &value);
  if (status != 0) value = 0.0;
  if (value < 0.0 || value > kLargestSetting) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  const auto length = static_cast<int32_t>(value);
  showOldAndNew(tpo, integerField(tpo->LENPAG), integerField(length));
  tpo->LENPAG = length;
  return LoopStep::kNextTurn;
}

LoopStep cmdWidth(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  if (!promptFor(tpo, "Terminal width? ", kEightUnits)) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  int32_t status = 0;
  double value = 0.0;
  GETRNUM(tpo, &status, &value);
  const int32_t widest = std::min(tpo->CMDWIDTH, kCmdWidth);
  const bool valid = status == 0 && std::fabs(value) < kLargestSetting &&
                     std::trunc(value) >= kNarrowestWidth && std::trunc(value) <= widest;
  if (!valid) {
    tpo->MSGINT[1] = kNarrowestWidth;
    tpo->MSGINT[2] = widest;
    showMessage(tpo, kWidthLimitsMessage);
    return LoopStep::kNextTurn;
  }
  const auto width = static_cast<int32_t>(value);
  showOldAndNew(tpo, integerField(tpo->LINLEN), integerField(width));
  tpo->LINLEN = width;
  return LoopStep::kNextTurn;
}

LoopStep cmdIpTolerance(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  int32_t status = 0;
  double value = 0.0;
  if (promptFor(tpo, "IPTOL?", kThreeUnits)) GETRNUM(tpo, &status, &value);
  if (tpo->CMDLEN < 1 || status != 0 || !(value >= 0.0 && value <= 1.0)) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  showOldAndNew(tpo, realField(tpo->IPTOLR), realField(value));
  tpo->IPTOLR = value;
  return LoopStep::kNextTurn;
}

LoopStep cmdTime(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  const double elapsed = elapsedSeconds(tpo);
  const auto hours = static_cast<int64_t>(elapsed / 3600.0);
  const double rest = elapsed - static_cast<double>(hours) * 3600.0;
  const auto minutes = static_cast<int64_t>(rest / 60.0);
  const double seconds = rest - static_cast<double>(minutes) * 60.0;
  std::string line = "  Cumulative HR:MIN:SEC =";
  appendFixedInteger(line, hours, 4);
  line += ':';
  appendFixedInteger(line, minutes, 2);
  line += ':';
  appendFixedReal(line, seconds, 5, 2);
  writeBlankLine(tpo, tpo->OUTUNIT);
  writeLine(tpo, tpo->OUTUNIT, line);
  writeBlankLine(tpo, tpo->OUTUNIT);
  return LoopStep::kNextTurn;
}

void PAUSCMD(WORKAREA *, TPOTYPE *tpo) {
  const TPOUNIT saved = tpo->INUNIT;
  tpo->INUNIT = tpo->TERMUNIT;
  char text[kPauseTextCapacity];
  std::memset(text, ' ', sizeof text);
  const int32_t start = pauseTextStart(tpo);
  int32_t count = 0;
  if (start <= tpo->CMDLEN) {
    count = std::min(tpo->CMDLEN - start + 1, kPauseTextCapacity - 1);
    std::memcpy(text, tpo->CMDRAW + start - 1, static_cast<size_t>(count));
  }
  text[count] = '\0';
  int32_t capacity = kPauseTextCapacity;
  const int32_t halt = PAWS(tpo, text, &capacity, &count);
  tpo->INUNIT = saved;
  if ((halt & 1) != 0) {
    showMessage(tpo, kUserInterruptMessage);
    CLRTAKE(tpo);
  }
}

LoopStep cmdPause(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  PAUSCMD(work, tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdDatabaseLogin(WORKAREA *, TPOTYPE *tpo, CommandRun &run) {
  if (run.row == kCommandDbuid) {
    PROMPT(tpo, "Database user id? ", &kNineUnits);
    storeLoginText(tpo, tpo->DBUSERID, &tpo->DBUSERLEN);
  } else {
    PROMPT(tpo, "Database password?", &kNineUnits);
    storeLoginText(tpo, tpo->DBPASSWD, &tpo->DBPASSLEN);
    // The password stays in its field only.
    forgetCommandLine(tpo);
  }
  return LoopStep::kNextTurn;
}
