// The command loop COMMND (see command_loop.h) and its error path for command words.
#include "engine/commands/command_loop.h"

#include <algorithm>
#include <cstring>

#include "engine/commands/command_actions.h"
#include "engine/commands/command_handlers.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/standin_services.h"

namespace {

constexpr int32_t kNoModelMessage = 5;
constexpr int32_t kBackToTerminalMessage = 8;
constexpr int32_t kHiddenRefusalMessage = 111;
constexpr int32_t kInvalidCommandMessage = 117;
constexpr int32_t kAmbiguousCommandMessage = 118;
constexpr int32_t kBatchStopMessage = 119;
// More consecutive command-word errors than this stop a batch run or a script.
constexpr int32_t kErrorLimit = 5;
// The most characters of a bad command word that its message shows.
constexpr int32_t kShownWordLength = 64;
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;

// Each row's handler, generated from the command list.
constexpr CommandHandler kHandlers[1 + kCommandRows] = {nullptr,
#define TPO_COMMAND_HANDLER(row, keyword, cat, hidden, model, request, handler) handler,
                                                        TPO_COMMAND_LIST(TPO_COMMAND_HANDLER)
#undef TPO_COMMAND_HANDLER
};

void setStable(TPOTYPE *tpo, int32_t flag) {
  SETSTABLEFLAG(tpo, &flag);
}

// Steps 1 to 3 of a turn: forget the rest of the previous line, show the host that the engine
// waits, and read the next command line at the main prompt, unless the line a command's question
// read and left unanswered is to run as it stands.
void readNextCommandLine(TPOTYPE *tpo, bool run_line_read) {
  if (!run_line_read) {
    tpo->CMDLEN = 0;
    tpo->CMDPOS = 0;
  }
  tpo->LINECOUNT = 0;
  setStable(tpo, kFalse);
  PRINTB();
  const int64_t free_words = -tpo->BLK.MEMFREE;
  STSMEM(&free_words, &tpo->BLK.MEMTOTAL);
  std::memcpy(tpo->PROMPTCUR, tpo->PROMPTMAIN, sizeof tpo->PROMPTCUR);
  tpo->ASKUSERVAL = 0;
  if (!run_line_read) NEXTCMD(tpo);
}

void storeCommandWord(TPOTYPE *tpo) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  const int32_t last = std::min(tpo->CMDPOS + kShownWordLength - 1, tpo->CMDLEN);
  for (int32_t p = tpo->CMDPOS; p <= last; ++p) tpo->MSGTEXT[p - tpo->CMDPOS] = tpo->CMDLINE[p - 1];
}

// Runs the matched row: the hidden-model refusal, the model-text requirement, then the handler.
LoopStep runCommand(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  const CMDROW &command = CMDTABLE[run.row];
  if (tpo->HIDDEN > 0 && command.hidden_ok == 0) {
    showMessage(tpo, kHiddenRefusalMessage);
    return LoopStep::kNextTurn;
  }
  tpo->LINECOUNT = 0;
  setStable(tpo, kTrue);
  PRINTB();
  if (command.needs_model != 0 && tpo->NLINES <= 0) {
    ERRMSH(work, tpo, &kNoModelMessage);
    return LoopStep::kNextTurn;
  }
  return kHandlers[run.row](work, tpo, run);
}

void endLoop(TPOTYPE *tpo) {
  PRINTB();
  setStable(tpo, kFalse);
}

}  // namespace

LoopStep commandWordError(WORKAREA *work, TPOTYPE *tpo, CommandRun &run, CommandMatchKind kind) {
  storeCommandWord(tpo);
  ERRMSH(
      work, tpo,
      kind == CommandMatchKind::kAmbiguous ? &kAmbiguousCommandMessage : &kInvalidCommandMessage);
  run.errors += 1;
  if (run.errors <= kErrorLimit) return LoopStep::kNextTurn;
  if (tpo->BATCHFLAG > 0) {
    ERRMSH(work, tpo, &kBatchStopMessage);
    return LoopStep::kEndLoop;
  }
  if (tpo->INUNIT != tpo->TERMUNIT) {
    ERRMSH(work, tpo, &kBackToTerminalMessage);
    CLRTAKE(tpo);
  }
  run.errors = 0;
  return LoopStep::kNextTurn;
}

void COMMND(WORKAREA *work, TPOTYPE *tpo, void *const *host_context) {
  tpo->HOSTCTX = *host_context;
  tpo->INPUTEND = 0;
  const int32_t modelling_language = 0;
  SETSYNTAX(tpo, &modelling_language);
  CommandRun run;
  LoopStep step = LoopStep::kNextTurn;
  for (;;) {
    readNextCommandLine(tpo, step == LoopStep::kRunLineRead);
    if (tpo->CMDLEN < 1) {
      // An empty line is skipped; the end of the host's input ends the run as QUIT would.
      if (tpo->INPUTEND != 0) break;
      step = LoopStep::kNextTurn;
      continue;
    }
    std::memcpy(tpo->PROMPTCUR, tpo->PROMPTCONT, sizeof tpo->PROMPTCUR);
    const CommandMatch match = matchCommandWord(tpo->CMDLINE, tpo->CMDPOS, tpo->CMDLEN);
    if (match.kind == CommandMatchKind::kSelected) {
      run.errors = 0;
      run.row = match.row;
      step = runCommand(work, tpo, run);
    } else {
      step = commandWordError(work, tpo, run, match.kind);
    }
    if (step == LoopStep::kEndLoop) break;
  }
  endLoop(tpo);
}
