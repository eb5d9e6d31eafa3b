// LOADMPFILE and RMPSCMD (see model_file_load.h).
#include "engine/solve/model_file_load.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/model_equivalent.h"
#include "engine/generator/stochastic_records.h"
#include "engine/solve/solver_params.h"
#include "zunka.h"

namespace {

constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kCannotOpen = 7;
constexpr int32_t kNoSolverModel = 180;
constexpr int32_t kFileError = 182;
constexpr size_t kMostNameShown = 200;
// The message line puts four blanks in front of this text, so 196 characters make at most 200.
constexpr size_t kMostLineShown = 196;
constexpr int32_t kFileNamePromptUnits = 5;

void showPane(TPOTYPE *tpo, const int32_t *kind) {
  const char *text = *kind == kModelFileMps   ? "Loading MPS file ..."
                     : *kind == kModelFileMpi ? "Loading MPI file ..."
                                              : nullptr;
  // Another kind of file posts no text, yet readFile() still reads it as MPS.
  if (text == nullptr) return;
  const auto length = static_cast<int32_t>(std::strlen(text));
  SETPANE0LOCK2(tpo, text, &length);
}

// Shows its own message for each failure and returns the matching load code. The old generated
// model is gone by the time the file is opened, so a failed read does not bring it back.
int32_t readFile(WORKAREA *work, TPOTYPE *tpo, const char *path, const int32_t *kind,
                 const int32_t *format) {
  showPane(tpo, kind);
  // The generated model belongs to the solver model that is replaced here.
  RLSMOD(tpo);
  if (CRTMODEL(tpo) != 0) {
    showMessage(tpo, kNoSolverModel);
    return kLoadNoModel;
  }
  // The parameters go to the solver model just created, so this follows CRTMODEL, and it precedes
  // the read so that they are in place for it.
  SETAPIPARS(tpo);
  READAPIPAR(work, tpo);
  const int32_t code = *kind == kModelFileMpi ? ZKreadMPIFileZ(&tpo->SOLVMODEL, path)
                                              : ZKreadMPSFileZ(&tpo->SOLVMODEL, path, format);
  const int32_t none = 0;
  SETPANE0UNLOCK("", &none);
  if (code == ZKERR_CANNOT_OPEN_FILE || code == ZKERR_ERROR_FILE_NOT_FOUND) {
    const std::string name(path, std::min(std::strlen(path), kMostNameShown));
    setMessageText(tpo->MSGTEXT, name);
    showMessage(tpo, kCannotOpen);
    return kLoadCannotOpen;
  }
  if (code != 0) {
    // Goes in holding the error code; the value it holds after the call is the number shown in the
    // message.
    int32_t line = code;
    char text[ZK_FILE_ERROR_TEXT_SIZE] = {};
    ZKgetFileErrorZ(&tpo->SOLVMODEL, &line, text);
    tpo->MSGINT[1] = line;
    setMessageText(tpo->MSGTEXT2,
                   "    " + std::string(text, std::min(std::strlen(text), kMostLineShown)));
    showMessage(tpo, kFileError);
    return kLoadReadError;
  }
  return kLoadDone;
}

}  // namespace

// The path must end in a null, because its length is measured with strlen. *result is a load code
// from readFile(), the status of MODEQUIV if that fails, or kLoadNoTextRoom.
void LOADMPFILE(WORKAREA *work, TPOTYPE *tpo, const char *path, const int32_t *,
                const int32_t *kind, const int32_t *format, int32_t *result) {
  *result = readFile(work, tpo, path, kind, format);
  if (*result == kLoadDone) {
    // The file's model is an ordinary one whatever the model before it was: its names are not
    // those of a scenario.
    tpo->STOCIND = -1;
    int32_t lines = 0, ends = 0, text = 0, status = 0;
    const int32_t report_names = -1, no_scenario = 0;
    MODEQUIV(work, tpo, &lines, &ends, &text, &report_names, &no_scenario, &status);
    if (status != kEquivalentDone) {
      *result = status;
    } else {
      SETMODTXT(work, tpo, &lines, &ends, &text, &status);
      if (status != 0) {
        showMessage(tpo, kOutOfMemory);
        *result = kLoadNoTextRoom;
      }
    }
    // Both blocks are released whether or not the text was built, and only after SETMODTXT has had
    // its use of them.
    RLSBLK(tpo, &ends);
    RLSBLK(tpo, &text);
  }
  TSBREMV();
}

void RMPSCMD(TPOTYPE *tpo, WORKAREA *work, const int32_t *kind, const int32_t *format) {
  const int32_t units = kFileNamePromptUnits;
  const int32_t command_mode = 1;
  READCMD(tpo, "File name?", &units, tpo->CMDLINE, &tpo->CMDWIDTH, &tpo->CMDPOS, &tpo->CMDLEN,
          &command_mode);
  // The end of the input counts as an empty answer, so the command ends quietly at the next test.
  if (tpo->INPUTEND != 0) tpo->CMDLEN = 0;
  if (tpo->CMDLEN < 1 || tpo->CMDPOS < 1 || tpo->CMDPOS > tpo->CMDLEN) return;
  // CMDPOS is one-based: with CMDPOS 6 and CMDLEN 15 the name starts at offset 5 and has 10
  // characters.
  std::string name(tpo->CMDRAW + tpo->CMDPOS - 1,
                   static_cast<size_t>(tpo->CMDLEN - tpo->CMDPOS + 1));
  // The name uses up the rest of the line, so nothing of it remains to be read as further input.
  tpo->CMDLEN = 0;
  // The explicit length 2 keeps the null character in the set; without it the string would end at
  // the null and only blanks would be skipped.
  const size_t first = name.find_first_not_of(std::string(" \0", 2));
  if (first == std::string::npos) return;
  name.erase(0, first);
  // Checked before LOADMPFILE, which releases the generated model before it opens the file: a
  // mistyped name thus leaves the current model untouched.
  if (CFEXIST(name.c_str()) == 0) {
    setMessageText(tpo->MSGTEXT, name);
    showMessage(tpo, kCannotOpen);
    return;
  }
  const auto length = static_cast<int32_t>(name.size());
  int32_t result = 0;
  LOADMPFILE(work, tpo, name.c_str(), &length, kind, format, &result);
}
