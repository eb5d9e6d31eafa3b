// The command loop's internals: the data of one run of the loop, the handlers that the command
// table's rows name (command_table.h), and the error path for a command word that names no
// command, which the loop and HELP share.
#ifndef ENGINE_COMMANDS_COMMAND_ACTIONS_H
#define ENGINE_COMMANDS_COMMAND_ACTIONS_H

#include <cstdint>

#include "engine/core/command_table.h"
#include "engine/core/tpotype.h"

// What lives for one run of COMMND and not in the state record.
struct CommandRun {
  int32_t errors = 0;  // consecutive command-word errors
  int32_t row = kNoCommand;
};

// Whether the loop goes on after a command. kRunLineRead: a question of the command read a line
// that answers nothing, and that line is the next command, so that a script loses no line.
enum class LoopStep { kNextTurn, kEndLoop, kRunLineRead };

using CommandHandler = LoopStep (*)(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);

// The error path for a command word that is ambiguous or invalid: message 118 or 117 with the
// word, counted. The sixth consecutive error ends the loop in batch mode (message 119); otherwise
// input that does not come from the terminal goes back to it (message 8), and the count starts
// again.
LoopStep commandWordError(WORKAREA *work, TPOTYPE *tpo, CommandRun &run, CommandMatchKind kind);

// The handlers named in the command table.
LoopStep cmdQuit(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdCom(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdCat(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdGo(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdSolverRequest(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdVector(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdTake(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdDiv(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdRvrt(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdEdit(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdDisregarded(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdHelp(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdSet(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdBip(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdApiset(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdFreeze(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdTerse(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdVerbose(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdBatch(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdMem(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdClearMemory(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdReadModelFile(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdDebug(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdModelEntry(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdRowSyntaxModel(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdRowSyntaxLine(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdReserved(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
// Stand-in for the commands whose handlers belong to modules that have not landed yet.
LoopStep cmdNotYetAvailable(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);

#endif
