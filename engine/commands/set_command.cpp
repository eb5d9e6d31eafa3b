// The SET and BIP commands (see set_command.h).
#include "engine/commands/set_command.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/command_tokens.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/settings/engine_params.h"

namespace {

constexpr int32_t kDisregardedMessage = 61;
constexpr int32_t kBadNumberMessage = 128;
constexpr int32_t kNameLength = 6;
constexpr std::string_view kDefaultsWord = "DEFAUL";
constexpr int32_t kFiveUnits = 5;

// The change row's value columns: G14.6 for reals, 14 columns for whole numbers.
constexpr int kChangeWidth = 14;
constexpr int kChangeDigits = 6;
// BIP shows the hurdle in G20.8.
constexpr int kBipWidth = 20;
constexpr int kBipDigits = 8;

constexpr std::string_view kChangeHeader = "   Parameter        Old Value     New Value";
constexpr std::string_view kDefaultsRestored = " Default parameter values restored.";
constexpr std::string_view kCurrentValue = " Current value for parameter ";
constexpr std::string_view kDefaultValue = "        Default value for parameter is: ";

std::string_view nameOf(int32_t k) {
  return {PARMTABLE[k].name, kNameLength};
}

void blankLine(TPOTYPE *tpo) {
  outputBlankLine(tpo, tpo->OUTUNIT);
}

// A prompt's answer: false when there is none (an empty line, or the input has ended).
bool askFor(TPOTYPE *tpo, const char *prompt) {
  PROMPT(tpo, prompt, &kFiveUnits);
  return tpo->CMDLEN >= 1 && tpo->INPUTEND == 0;
}

// A real read at the cursor, cut to the engine's infinity; the status of GETRNUM.
int32_t readNumber(TPOTYPE *tpo, double *value) {
  int32_t status = 0;
  GETRNUM(tpo, &status, value);
  *value = std::min(*value, tpo->BIGNUM);
  return status;
}

// The sign written before a number: -1, or +1 when there is none.
double readSign(TPOTYPE *tpo) {
  double sign = 0.0;
  GETSGN(tpo, &sign);
  return sign == -1.0 ? -1.0 : 1.0;
}

// A real cut to whole-number range and truncated (the engine's counts never pass MAXINT).
int32_t truncated(double r) {
  return static_cast<int32_t>(std::clamp(std::trunc(r), -double(MAXINT), double(MAXINT)));
}

// The six characters of the command line from the cursor on (blanks past its end), with the
// cursor on the last of them: the rest of a longer word is passed over by the next prompt.
std::string takeSixCharacters(TPOTYPE *tpo) {
  std::string name(kNameLength, ' ');
  for (int32_t i = 0; i < kNameLength; ++i) {
    const int32_t p = tpo->CMDPOS + i;
    if (p >= 1 && p <= tpo->CMDLEN) name[i] = tpo->CMDLINE[p - 1];
  }
  tpo->CMDPOS += kNameLength - 1;
  return name;
}

void restoreDefaults(TPOTYPE *tpo) {
  PARMDEFAULTS(tpo);
  blankLine(tpo);
  outputListText(tpo, tpo->OUTUNIT, kDefaultsRestored);
  blankLine(tpo);
}

// The parameter named or numbered at the cursor, 0 when the command ends there. An unknown name
// or a number that is no parameter's is refused and ends the command: asking again would take
// the next line of a script, a command, as the answer.
int32_t selectParameter(TPOTYPE *tpo) {
  if (!askFor(tpo, "Parameter?")) {
    showMessage(tpo, kDisregardedMessage);
    return 0;
  }
  const int32_t mark = tpo->CMDPOS;
  double r = 0.0;
  const int32_t status = readNumber(tpo, &r);
  if (status == 1) {
    tpo->CMDPOS = mark;
    const std::string name = takeSixCharacters(tpo);
    if (name == kDefaultsWord) {
      restoreDefaults(tpo);
      return 0;
    }
    int32_t k = 0;
    PARMFIND(tpo, name.c_str(), &k);
    if (k > 0) {
      tpo->MSGINT[1] = k;
      return k;
    }
    showUnknownParameter(tpo, name);
  } else {
    const int32_t n = truncated(r);
    tpo->MSGINT[1] = n;
    if (status == 0 && n >= 1 && n <= kNumParms && r == n) return n;
    tpo->MSGINT[2] = kNumParms;
    showMessage(tpo, kBadNumberMessage);
  }
  tpo->CMDLEN = 0;
  return 0;
}

// The command line from the cursor to its end.
std::string_view restOfLine(const TPOTYPE *tpo) {
  const int32_t from = std::max(tpo->CMDPOS, 1);
  return {tpo->CMDLINE + from - 1, static_cast<size_t>(std::max(tpo->CMDLEN - from + 1, 0))};
}

// The next four non-blank characters spell NONE.
bool readsNone(TPOTYPE *tpo) {
  for (const char expected : std::string_view("NONE")) {
    char c = ' ';
    NXTCHR(tpo, &c);
    if (c != expected) return false;
    ++tpo->CMDPOS;
  }
  return true;
}

// A hurdle's value for the change row: G14.6 when set, else "NONE" placed as the row says.
void appendChangeValue(std::string &row, double value) {
  appendGeneralField(row, value, kChangeWidth, kChangeDigits);
}

std::string hurdleChangeRow(int32_t old_flag, double old_value, int32_t new_flag,
                            double new_value) {
  std::string row = "    " + std::string(nameOf(kHurdleParm));
  if (old_flag != 0) {
    row.append(8, ' ');
    appendChangeValue(row, old_value);
    if (new_flag != 0) {
      appendChangeValue(row, new_value);
    } else {
      row += "      NONE";
    }
    return row;
  }
  row.append(7, ' ');
  if (new_flag != 0) {
    row += "       NONE    ";
    appendChangeValue(row, new_value);
  } else {
    row += "       NONE          NONE";
  }
  return row;
}

std::string changeRow(const TPOTYPE *tpo, int32_t k, int32_t old_int, double old_real) {
  if (k == kHurdleParm) {
    return hurdleChangeRow(old_int, old_real, tpo->PARMIVAL[k], tpo->PARMDVAL[k]);
  }
  std::string row = "    " + std::string(nameOf(k));
  if (PARMTABLE[k].type == kParmInt) {
    appendFixedInteger(row, old_int, kChangeWidth);
    appendFixedInteger(row, tpo->PARMIVAL[k], kChangeWidth);
  } else {
    row.append(7, ' ');
    appendChangeValue(row, old_real);
    appendChangeValue(row, tpo->PARMDVAL[k]);
  }
  return row;
}

void applyChange(TPOTYPE *tpo, int32_t k, int32_t v, double r) {
  const int32_t old_int = tpo->PARMIVAL[k];
  const double old_real = tpo->PARMDVAL[k];
  const std::string name(nameOf(k));
  int32_t status = 0;
  PARMSET(tpo, name.c_str(), &v, &r, &status);
  PARMAPPLY(tpo);
  if (status != kParmSetDone) {
    showMessage(tpo, kDisregardedMessage);
    return;
  }
  blankLine(tpo);
  outputLine(tpo, tpo->OUTUNIT, kChangeHeader);
  outputLine(tpo, tpo->OUTUNIT, changeRow(tpo, k, old_int, old_real));
  blankLine(tpo);
}

// The current and the default value of parameter k, in list form.
void showParameter(TPOTYPE *tpo, int32_t k) {
  const PARMENTRY &p = PARMTABLE[k];
  std::string current = " " + std::string(kCurrentValue) + std::string(nameOf(k)) + " is: ";
  std::string fallback = " " + std::string(kDefaultValue);
  if (p.type == kParmInt) {
    appendListInteger(current, tpo->PARMIVAL[k]);
    appendListInteger(fallback, p.idef);
  } else if (p.type == kParmReal) {
    appendListReal(current, tpo->PARMDVAL[k]);
    appendListReal(fallback, p.rdef);
  } else {
    if (tpo->PARMIVAL[k] != 0) {
      appendListReal(current, tpo->PARMDVAL[k]);
    } else {
      current += "NONE";
    }
    fallback += "NONE";
  }
  outputLine(tpo, tpo->OUTUNIT, current);
  outputLine(tpo, tpo->OUTUNIT, fallback);
  blankLine(tpo);
}

// One answer to "New value?" for parameter k: true when it was taken (and the change shown).
bool tryValue(TPOTYPE *tpo, int32_t k) {
  const PARMENTRY &p = PARMTABLE[k];
  const double sign = readSign(tpo);
  double r = 0.0;
  const int32_t status = readNumber(tpo, &r);
  int32_t v = 0;
  if (p.type == kParmInt) {
    r = std::min(r, double(MAXINT));
    v = truncated(r);
    if (r != v) return false;
  }
  if (sign == -1.0) {
    v = -v;
    r = -r;
  }
  if (status != 0) {
    // No number: only the hurdle takes a word, NONE, which removes it.
    if (k != kHurdleParm || !readsNone(tpo)) return false;
    v = 0;
    r = 0.0;
  } else if (p.type == kParmInt) {
    if (!acceptsIntegerValue(p, v)) return false;
  } else if (p.type == kParmReal) {
    if (!acceptsRealValue(tpo, p, r)) return false;
  } else {
    v = 1;
  }
  applyChange(tpo, k, v, r);
  return true;
}

}  // namespace

void SETCMD(WORKAREA *, TPOTYPE *tpo) {
  PARMGATHER(tpo);
  const int32_t k = selectParameter(tpo);
  if (k == 0) return;
  if (!askFor(tpo, "New value?")) {
    showParameter(tpo, k);
    return;
  }
  // A refused value ends the command too, for the same reason as a refused name.
  if (tryValue(tpo, k)) return;
  refuseParameterValue(tpo, k);
  tpo->CMDLEN = 0;
}

void BIPCMD(TPOTYPE *tpo) {
  if (!askFor(tpo, "BIP Value?")) {
    showMessage(tpo, kDisregardedMessage);
    tpo->CMDLEN = 0;
    return;
  }
  const double sign = readSign(tpo);
  double r = 0.0;
  int32_t status = 0;
  GETRNUM(tpo, &status, &r);
  if (status == 0) {
    tpo->HURDLEVAL = sign * r;
    tpo->HURDLEFLAG = 1;
    std::string line = " Bound on integer solution:";
    appendGeneralField(line, tpo->HURDLEVAL, kBipWidth, kBipDigits);
    outputLine(tpo, tpo->OUTUNIT, line);
    blankLine(tpo);
  } else if (restOfLine(tpo) == "NONE") {
    outputLine(tpo, tpo->OUTUNIT, " Bound on integer solution: NONE");
    blankLine(tpo);
    tpo->HURDLEFLAG = 0;
  } else {
    showMessage(tpo, kDisregardedMessage);
    tpo->CMDLEN = 0;
  }
}
