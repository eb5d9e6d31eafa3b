// The handlers that the command table's rows name (see command_actions.h).
#include "engine/commands/command_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/commands/api_settings.h"
#include "engine/commands/command_listing.h"
#include "engine/commands/config_file.h"
#include "engine/commands/help_command.h"
#include "engine/commands/set_command.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/memreport.h"
#include "engine/core/message_routine.h"
#include "engine/core/output_diversion.h"
#include "engine/core/standin_services.h"
#include "engine/core/workmem.h"
#include "engine/io/model_entry.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/model_debugger.h"
#include "engine/solve/model_file_load.h"

namespace {

constexpr int32_t kTooManyTakesMessage = 6;
constexpr int32_t kDisregardedMessage = 61;
constexpr int32_t kDivertStackFullMessage = 138;
constexpr int32_t kDivertFailedMessage = 139;
constexpr int32_t kNotSupportedMessage = 152;
constexpr int32_t kConfigNotWrittenMessage = 131;
// FREEZE lets the configuration file choose its own place: two blank folders, of which at most
// this many characters count.
constexpr int32_t kFreezeScanLength = 199;
// -1 has its low bit set, so it passes the "& 1" test by which cmdVector reads a logical result; 0
// fails it.
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr int32_t kAskForReading = 1;
constexpr int32_t kRowSyntax = 1;

// Runs the row's model action through the dispatcher; returns its logical result.
int32_t requestModelAction(WORKAREA *work, TPOTYPE *tpo, int32_t row) {
  // The table row supplies the request code, so one handler can serve many commands. The remaining
  // dispatcher arguments are sent as zeros and a single blank.
  const int32_t request = CMDTABLE[row].solver_request;
  const int32_t zero = 0;
  const int32_t blank_length = 1;
  return SOLVER(work, tpo, &request, &zero, &zero, &zero, &zero, " ", &blank_length);
}

// Writes a listing or help on the screen and, while output is diverted, once more on the divert
// file.
template <typename Write>
void onScreenAndDivertFile(TPOTYPE *tpo, Write write) {
  write(tpo->SCRUNIT);
  // With no diversion both units are equal and the text is written once; without this test it
  // would appear twice on the screen.
  if (tpo->OUTUNIT != tpo->SCRUNIT) write(tpo->OUTUNIT);
}

void listCommands(TPOTYPE *tpo, int32_t mode) {
  onScreenAndDivertFile(tpo, [&](TPOUNIT unit) { CMDLIST(tpo, &unit, &mode); });
}

// The state's own password buffer and length are passed by address, with the capacity as the
// bound, so MODENT works on them directly. An extend of 0 starts a new model, while 1 goes on with
// the present one.
void enterModelText(WORKAREA *work, TPOTYPE *tpo, int32_t extend, int32_t hidden_format,
                    int32_t syntax, int32_t line_only) {
  const int32_t capacity = kHidePasswordCapacity;
  MODENT(work, tpo, &extend, &hidden_format, &capacity, &syntax, &line_only, tpo->HIDEPW,
         &tpo->HIDEPWLEN);
}

}  // namespace

LoopStep cmdQuit(WORKAREA *, TPOTYPE *, CommandRun &) {
  return LoopStep::kEndLoop;
}

LoopStep cmdCom(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  listCommands(tpo, kListCommands);
  return LoopStep::kNextTurn;
}

LoopStep cmdCat(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  listCommands(tpo, kListCategories);
  // A line still held in the command buffer after the listing is run next instead of being dropped
  // for a fresh read.
  return tpo->CMDLEN > 0 ? LoopStep::kRunLineRead : LoopStep::kNextTurn;
}

LoopStep cmdGo(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  // This call is all that sets the command apart from cmdSolverRequest. The callable build's
  // CLRSTS does nothing, so there the two handlers act alike.
  CLRSTS(&kTrue);
  requestModelAction(work, tpo, run.row);
  return LoopStep::kNextTurn;
}

LoopStep cmdSolverRequest(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  requestModelAction(work, tpo, run.row);
  return LoopStep::kNextTurn;
}

LoopStep cmdVector(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  // Of the handlers that go through the dispatcher, this one alone looks at the result: -1 & 1
  // gives 1 and passes silently, 0 & 1 gives 0 and shows message 61.
  if ((requestModelAction(work, tpo, run.row) & 1) == 0) ERRMSH(work, tpo, &kDisregardedMessage);
  return LoopStep::kNextTurn;
}

LoopStep cmdTake(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  // Tested before the file is asked for, so a full stack neither prompts for nor opens a file that
  // could not be pushed.
  if (tpo->TAKEDEPTH >= tpo->TAKEMAX) {
    ERRMSH(work, tpo, &kTooManyTakesMessage);
    return LoopStep::kNextTurn;
  }
  std::FILE *file = nullptr;
  ASKFILE(tpo, &file, &kAskForReading);
  // Without a file the stack stays as it is and the command ends with no message from here.
  if (file != nullptr) PUSHTAKE(tpo, &file);
  return LoopStep::kNextTurn;
}

LoopStep cmdDiv(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  const int32_t ask_for_name = 0;
  int32_t status = 0;
  DODIVE(tpo, &ask_for_name, " ", "wt", &status);
  // Only these two statuses produce a message here; with any other value the handler ends
  // silently.
  if (status == kDivertStackFull) ERRMSH(work, tpo, &kDivertStackFullMessage);
  if (status == kDivertOpenFailed) ERRMSH(work, tpo, &kDivertFailedMessage);
  return LoopStep::kNextTurn;
}

LoopStep cmdRvrt(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  DORVRT(tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdEdit(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  ERRMSH(work, tpo, &kNotSupportedMessage);
  return LoopStep::kNextTurn;
}

LoopStep cmdDisregarded(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  ERRMSH(work, tpo, &kDisregardedMessage);
  return LoopStep::kNextTurn;
}

LoopStep cmdHelp(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  const int32_t yes = 1;
  SKPWRD(tpo, &yes);
  char next = ' ';
  NXTCHR(tpo, &next);
  // Row 0 stands for HELP without a command name; HELPTXT receives it unchanged.
  int32_t number = 0;
  if (next != ' ') {
    const CommandMatch match = matchCommandWord(tpo->CMDLINE, tpo->CMDPOS, tpo->CMDLEN);
    if (match.kind != CommandMatchKind::kSelected) {
      // Leaves before any help is written, and the error routine decides how the command loop goes
      // on.
      return commandWordError(work, tpo, run, match.kind);
    }
    number = match.row;
  }
  onScreenAndDivertFile(tpo, [&](TPOUNIT unit) { HELPTXT(work, tpo, &number, &unit); });
  return LoopStep::kNextTurn;
}

LoopStep cmdSet(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  SETCMD(work, tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdBip(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  BIPCMD(tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdApiset(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  APISETCMD(work, tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdFreeze(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  char blank_folder[kCmdWidth];
  // The blanks fill the whole array and no NUL ends it, so the length must travel with it. The
  // same array serves as both folder arguments.
  std::memset(blank_folder, ' ', sizeof blank_folder);
  const int32_t folder_length = sizeof blank_folder;
  int32_t status = 0;
  PUTCONFIG(tpo, blank_folder, &folder_length, blank_folder, &folder_length, &kFreezeScanLength,
            &status);
  // A set low bit means failure here, the reverse of the dispatcher result in cmdVector: a status
  // of 1 shows message 131, while 0 goes on to the confirmation.
  if ((status & 1) != 0) {
    ERRMSH(work, tpo, &kConfigNotWrittenMessage);
    return LoopStep::kNextTurn;
  }
  outputBlankLine(tpo, tpo->SCRUNIT);
  outputLine(tpo, tpo->SCRUNIT, " Parameters successfully saved to file:");
  // The scan stops at kCfgLocLen, so a path that fills CFGLOC without a NUL is not read past its
  // end.
  outputLine(tpo, tpo->SCRUNIT, "   " + std::string(tpo->CFGLOC, strnlen(tpo->CFGLOC, kCfgLocLen)));
  outputBlankLine(tpo, tpo->SCRUNIT);
  return LoopStep::kNextTurn;
}

LoopStep cmdTerse(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  // Level 1 is still below the 2 from which postStatusText in the callable build may hide status
  // texts, so those keep showing.
  tpo->TERSEO = 1;
  return LoopStep::kNextTurn;
}

LoopStep cmdVerbose(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  tpo->TERSEO = 0;
  return LoopStep::kNextTurn;
}

LoopStep cmdBatch(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  // Toggles between the two states: |0 - 1| = 1 and |1 - 1| = 0. This relies on the flag holding
  // only 0 or 1.
  tpo->BATCHFLAG = std::abs(tpo->BATCHFLAG - 1);
  return LoopStep::kNextTurn;
}

LoopStep cmdMem(WORKAREA *, TPOTYPE *tpo, CommandRun &) {
  MEMRPT(tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdClearMemory(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  // Saved and put back around INTMEM so that the state stays attached to the same work area
  // whatever the reset does to the field. INCUMBCBK later passes this pointer to STOREINCUMBENT.
  WORKAREA *const attached = tpo->WORKADDR;
  INTMEM(work, tpo);
  tpo->WORKADDR = attached;
  return LoopStep::kNextTurn;
}

LoopStep cmdReadModelFile(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  // The row settles both choices: kCommandRmpi gives the MPI kind with the free layout,
  // kCommandRmps the MPS kind with the fixed layout, and any other row MPS with the free layout.
  // RMPSCMD takes the state before the work area, unlike the other calls here.
  const int32_t kind = run.row == kCommandRmpi ? kModelFileMpi : kModelFileMps;
  const int32_t layout = run.row == kCommandRmps ? kMpsLayoutFixed : kMpsLayoutFree;
  RMPSCMD(tpo, work, &kind, &layout);
  return LoopStep::kNextTurn;
}

LoopStep cmdDebug(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  const int32_t zero = 0;
  const int32_t whole_model[] = {0};
  DODEBUG(work, tpo, &zero, &zero, whole_model);
  return LoopStep::kNextTurn;
}

LoopStep cmdModelEntry(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  if (run.row == kCommandModel) {
    const int32_t yes = 1;
    // Moves the cursor beyond the command word, so that the word itself is not taken as model
    // text.
    SKPWRD(tpo, &yes);
    enterModelText(work, tpo, 0, 0, 0, kFalse);
  } else {
    const int32_t hidden_format = run.row == kCommandHext ? kSecondHiddenFormat : 0;
    // Added text is entered under the syntax the model already has, whereas a new model above
    // starts with syntax 0.
    enterModelText(work, tpo, 1, hidden_format, tpo->ROWSYNTAX, kFalse);
  }
  return LoopStep::kNextTurn;
}

// CMDPOS counts from 1, so setting it to 1 takes in the command word that cmdModelEntry skips for
// a new model.
LoopStep cmdRowSyntaxModel(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  // The command line itself becomes the first line of the new model.
  tpo->CMDPOS = 1;
  enterModelText(work, tpo, 0, 0, kRowSyntax, kFalse);
  return LoopStep::kNextTurn;
}

LoopStep cmdRowSyntaxLine(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  // A single line is accepted only if the model is in row syntax and not hidden; otherwise message
  // 61 is shown and the model is left alone.
  if (tpo->ROWSYNTAX != kRowSyntax || tpo->HIDDEN != 0) {
    ERRMSH(work, tpo, &kDisregardedMessage);
  } else {
    // The one call here that sets line_only; the other entries pass kFalse.
    enterModelText(work, tpo, 1, 0, tpo->ROWSYNTAX, kTrue);
  }
  return LoopStep::kNextTurn;
}

// Accepts the command without any message or change of state, unlike cmdNotYetAvailable.
LoopStep cmdReserved(WORKAREA *, TPOTYPE *, CommandRun &) {
  return LoopStep::kNextTurn;
}

LoopStep cmdNotYetAvailable(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  // The keyword comes from the table row, so the message names the full command even if the user
  // typed it differently.
  showNotYetAvailable(work, tpo, CMDTABLE[run.row].keyword);
  return LoopStep::kNextTurn;
}
