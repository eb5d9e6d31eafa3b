// The APISET command and the listing of the custom solver-library settings (see api_settings.h).
#include "engine/commands/api_settings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/command_tokens.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"

namespace {

constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kBadIdentifierMessage = 228;
constexpr int32_t kBadTypeMessage = 229;
constexpr int32_t kBadValueMessage = 230;
// The longest word read where a word may stand for a number (DEFAULT, INT, DOUBLE).
constexpr int32_t kLongestWord = 32;

constexpr std::string_view kRestored = " Default Zunka API parameter values restored.";
constexpr std::string_view kHeading = " Custom Zunka API Parameter Settings:";
constexpr std::string_view kColumns = "   Index    Type           Value";
// Columns of a listed setting: identifier, then a real in G18.6 or a whole number in 17.
constexpr int kIdentifierWidth = 9;
constexpr int kRealWidth = 18;
constexpr int kRealDigits = 6;
constexpr int kIntegerWidth = 17;

std::string settingLine(const ApiSetting &setting) {
  std::string line;
  appendFixedInteger(line, setting.identifier, kIdentifierWidth);
  if (setting.type == kApiReal) {
    line += "    double";
    appendGeneralField(line, setting.value, kRealWidth, kRealDigits);
  } else {
    line += "    int";
    appendFixedInteger(line, static_cast<int64_t>(setting.value), kIntegerWidth);
  }
  return line;
}

// ---- The command ----

bool askFor(TPOTYPE *tpo, const char *prompt, int32_t units) {
  PROMPT(tpo, prompt, &units);
  return tpo->CMDLEN >= 1 && tpo->INPUTEND == 0;
}

// The word at the cursor, up to the next blank and at most 32 characters; the cursor moves past
// it.
std::string_view takeWord(TPOTYPE *tpo) {
  const int32_t first = std::max(tpo->CMDPOS, 1);
  int32_t p = first;
  while (p <= tpo->CMDLEN && p - first < kLongestWord && tpo->CMDLINE[p - 1] != ' ') ++p;
  tpo->CMDPOS = p;
  return {tpo->CMDLINE + first - 1, static_cast<size_t>(p - first)};
}

void refuse(TPOTYPE *tpo, int32_t message) {
  showMessage(tpo, message);
  tpo->CMDLEN = 0;
}

// What an answer to the identifier question asks for.
enum class IdentifierAnswer { kIdentifier, kList, kDefaults };

IdentifierAnswer readIdentifier(TPOTYPE *tpo, int32_t *identifier) {
  for (;;) {
    if (!askFor(tpo, "API Parameter ID? ", 9)) return IdentifierAnswer::kList;
    int32_t status = 0;
    double r = 0.0;
    GETRNUM(tpo, &status, &r);
    if (status != 0) {
      if (takeWord(tpo) == "DEFAULT") return IdentifierAnswer::kDefaults;
    } else {
      r = std::min(r, double(MAXINT));
      *identifier = static_cast<int32_t>(r);
      tpo->MSGINT[1] = *identifier;
      if (*identifier > 0 && r == *identifier) return IdentifierAnswer::kIdentifier;
    }
    refuse(tpo, kBadIdentifierMessage);
  }
}

// INT or DOUBLE; false when there is no answer.
bool readType(TPOTYPE *tpo, int32_t *type) {
  for (;;) {
    if (!askFor(tpo, "Int or Double?", 7)) return false;
    const std::string_view word = takeWord(tpo);
    if (word == "INT" || word == "DOUBLE") {
      *type = word == "INT" ? kApiInteger : kApiReal;
      return true;
    }
    if (word.empty()) {
      tpo->CMDLEN = 0;
    } else {
      refuse(tpo, kBadTypeMessage);
    }
  }
}

// A number, whole for an integer setting; false when there is no answer. An integer value is
// kept within the engine's whole-number range on both sides, so that it reaches the library as
// the 32-bit integer it stands for.
bool readValue(TPOTYPE *tpo, int32_t type, double *value) {
  for (;;) {
    if (!askFor(tpo, "Parameter value?", 8)) return false;
    double sign = 0.0;
    GETSGN(tpo, &sign);
    int32_t status = 0;
    double r = 0.0;
    GETRNUM(tpo, &status, &r);
    if (status != 1) {
      if (sign == -1.0) r = -r;
      if (type == kApiInteger) r = std::clamp(r, -double(MAXINT), double(MAXINT));
      if (type == kApiReal || r == std::trunc(r)) {
        *value = r;
        return true;
      }
    }
    refuse(tpo, kBadValueMessage);
  }
}

void restoreDefaults(TPOTYPE *tpo) {
  APICLEAR(tpo);
  outputBlankLine(tpo, tpo->OUTUNIT);
  outputListText(tpo, tpo->OUTUNIT, kRestored);
  outputBlankLine(tpo, tpo->OUTUNIT);
}

}  // namespace

void writeApiSettings(const WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit) {
  if (tpo->APICOUNT < 1) return;
  outputListText(tpo, unit, kHeading);
  outputBlankLine(tpo, unit);
  outputListText(tpo, unit, kColumns);
  for (int32_t k = 1; k <= tpo->APICOUNT; ++k) {
    outputLine(tpo, unit, settingLine(apiSettingAt(work, tpo, k)));
  }
}

void APISHOW(WORKAREA *work, TPOTYPE *tpo) {
  writeApiSettings(work, tpo, tpo->OUTUNIT);
}

void APISETCMD(WORKAREA *work, TPOTYPE *tpo) {
  int32_t identifier = 0;
  switch (readIdentifier(tpo, &identifier)) {
    case IdentifierAnswer::kList:
      APISHOW(work, tpo);
      outputBlankLine(tpo, tpo->OUTUNIT);
      return;
    case IdentifierAnswer::kDefaults:
      restoreDefaults(tpo);
      return;
    case IdentifierAnswer::kIdentifier:
      break;
  }
  int32_t type = kApiInteger;
  double value = 0.0;
  if (!readType(tpo, &type) || !readValue(tpo, type, &value)) return;
  int32_t status = 0;
  APISTORE(work, tpo, &identifier, &type, &value, &status);
  if (status != 0) showMessage(tpo, kOutOfMemoryMessage);
  outputBlankLine(tpo, tpo->OUTUNIT);
  APISHOW(work, tpo);
  outputBlankLine(tpo, tpo->OUTUNIT);
}
