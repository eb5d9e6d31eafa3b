// The model text commands LOOK, DEL, ALT, SAVE, HIDE and HMODEL (see command_handlers.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/commands/command_handlers.h"
#include "engine/core/cfile.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_listing.h"
#include "engine/core/model_text.h"
#include "engine/io/hidden_model.h"
#include "engine/io/model_editing.h"
#include "engine/io/model_entry.h"

namespace {

constexpr int32_t kDisregardedMessage = 61;
constexpr int32_t kPasswordTooLongMessage = 110;
constexpr int32_t kIncorrectPasswordMessage = 112;
constexpr int32_t kVerificationFailedMessage = 114;
constexpr int32_t kTooShortToHideMessage = 115;
constexpr int32_t kNoVirtualMemoryMessage = 175;
constexpr int32_t kWriteFailedMessage = 195;
constexpr int32_t kAskForWriting = 0;
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr char kPasswordPrompt[] = "Password? ";
constexpr int32_t kPasswordPromptUnits = 5;
constexpr char kVerifyPrompt[] = "Please reenter password to verify:";
constexpr int32_t kVerifyPromptUnits = 17;

void writeBlankLine(TPOTYPE *tpo, TPOUNIT unit) {
  const int32_t one = 1;
  SKIPLN(tpo, &unit, &one);
}

// A line between two blank lines on the screen.
void announce(TPOTYPE *tpo, std::string_view text) {
  const auto length = static_cast<int32_t>(text.size());
  writeBlankLine(tpo, tpo->SCRUNIT);
  OUTLIN(tpo, &tpo->SCRUNIT, text.data(), &length);
  writeBlankLine(tpo, tpo->SCRUNIT);
}

void listLines(WORKAREA *work, TPOTYPE *tpo, int32_t first, int32_t last, int32_t header) {
  const int32_t plain = 0;
  const int32_t indent = 0;
  LOOK2(work, tpo, &first, &last, &plain, nullptr, 0, &header, &kFalse, &kTrue, &indent);
}

// The range after the command word; false (with first 0) when none was given.
bool readLineRange(WORKAREA *work, TPOTYPE *tpo, int32_t *first, int32_t *last) {
  const int32_t yes = 1;
  SKPWRD(tpo, &yes);
  LINERANGE(tpo, work, first, last);
  return *first > 0;
}

// A password as typed: its first 56 characters, blank padded, and its whole length.
struct TypedPassword {
  char text[kHidePasswordCapacity];
  int32_t length = 0;
};

// Asks with the prompt; false when the answer was empty. With limit_length, an answer of more
// than 56 characters gives message 110 and the question again.
bool askPassword(TPOTYPE *tpo, const char *prompt, int32_t units, bool limit_length,
                 TypedPassword &password) {
  for (;;) {
    PROMPT(tpo, prompt, &units);
    if (tpo->CMDLEN < 1 || tpo->CMDPOS < 1 || tpo->CMDPOS > tpo->CMDLEN) return false;
    const int32_t length = tpo->CMDLEN - tpo->CMDPOS + 1;
    if (limit_length && length > kHidePasswordCapacity) {
      forgetCommandLine(tpo);
      tpo->MSGINT[1] = kHidePasswordCapacity;
      showMessage(tpo, kPasswordTooLongMessage);
      continue;
    }
    std::memset(password.text, ' ', sizeof password.text);
    std::memcpy(password.text, tpo->CMDRAW + tpo->CMDPOS - 1,
                static_cast<size_t>(std::min(length, kHidePasswordCapacity)));
    password.length = length;
    forgetCommandLine(tpo);
    return true;
  }
}

void hideModel(TPOTYPE *tpo, const TypedPassword &password) {
  TypedPassword again;
  if (!askPassword(tpo, kVerifyPrompt, kVerifyPromptUnits, false, again)) {
    showMessage(tpo, kDisregardedMessage);
    return;
  }
  if (again.length != password.length ||
      std::memcmp(again.text, password.text, sizeof password.text) != 0) {
    showMessage(tpo, kVerificationFailedMessage);
    return;
  }
  std::memcpy(tpo->HIDEPW, password.text, sizeof tpo->HIDEPW);
  tpo->HIDEPWLEN = password.length;
  tpo->HIDDEN = 2;
  announce(tpo, " Model is now hidden.");
  tpo->TRACELVL = 0;
}

// Unhiding compares all 56 positions, blanks included, so a prefix of the password fails.
void unhideModel(TPOTYPE *tpo, const TypedPassword &password) {
  if (std::memcmp(password.text, tpo->HIDEPW, sizeof tpo->HIDEPW) != 0) {
    showMessage(tpo, kIncorrectPasswordMessage);
    return;
  }
  tpo->HIDDEN = 0;
  announce(tpo, " Model is no longer hidden.");
}

// Writes the model text to the open file: numbered and framed (read back by TAKE), or in hidden
// form. Returns the message a hidden save ends with (0 when none).
int32_t writeModelFile(WORKAREA *work, TPOTYPE *tpo, std::FILE *file) {
  const TPOUNIT saved = tpo->OUTUNIT;
  tpo->OUTUNIT = fileUnit(file);
  int32_t message = 0;
  if (tpo->HIDDEN == 0) {
    listLines(work, tpo, 1, tpo->NLINES, kTrue);
  } else {
    int32_t status = kHideSaved;
    HIDESAVE(work, tpo, tpo->HIDEPW, &tpo->HIDEPWLEN, &status);
    if (status == kHideNoMemory) message = kNoVirtualMemoryMessage;
    if (status == kHideTooShort) message = kTooShortToHideMessage;
    if (status == kHideWriteFailed) message = kWriteFailedMessage;
  }
  tpo->OUTUNIT = saved;
  return message;
}

}  // namespace

LoopStep cmdLook(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  int32_t first = 0;
  int32_t last = 0;
  if (!readLineRange(work, tpo, &first, &last)) return LoopStep::kNextTurn;
  tpo->LINECOUNT = 0;
  writeBlankLine(tpo, tpo->OUTUNIT);
  listLines(work, tpo, first, last, kFalse);
  writeBlankLine(tpo, tpo->OUTUNIT);
  return LoopStep::kNextTurn;
}

LoopStep cmdDelete(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  int32_t first = 0;
  int32_t last = 0;
  if (!readLineRange(work, tpo, &first, &last)) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  DELLINES(work, tpo, &first, &last);
  return LoopStep::kNextTurn;
}

LoopStep cmdAlter(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  const int32_t yes = 1;
  SKPWRD(tpo, &yes);
  ALTLINES(work, tpo);
  trimModelText(work, tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdSave(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  std::FILE *file = nullptr;
  ASKFILE(tpo, &file, &kAskForWriting);
  if (file == nullptr) return LoopStep::kNextTurn;
  const int32_t message = writeModelFile(work, tpo, file);
  if (CFCLOSE(&file) != 0 && message == 0) {
    showMessage(tpo, kWriteFailedMessage);
  } else if (message != 0) {
    showMessage(tpo, message);
  }
  return LoopStep::kNextTurn;
}

LoopStep cmdHide(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  TypedPassword password;
  if (!askPassword(tpo, kPasswordPrompt, kPasswordPromptUnits, true, password)) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  if (tpo->HIDDEN == 0) {
    hideModel(tpo, password);
  } else {
    unhideModel(tpo, password);
  }
  return LoopStep::kNextTurn;
}

LoopStep cmdHiddenModel(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  const int32_t format = hiddenFormatOfLine(tpo);
  tpo->CMDPOS = tpo->CMDLEN + 1;
  tpo->TRACELVL = 0;
  const int32_t new_model = 0;
  const int32_t modelling_language = 0;
  const int32_t capacity = kHidePasswordCapacity;
  MODENT(work, tpo, &new_model, &format, &capacity, &modelling_language, &kFalse, tpo->HIDEPW,
         &tpo->HIDEPWLEN);
  return LoopStep::kNextTurn;
}
