// The command handlers that do their work in the command unit itself, named by the rows of the
// command table (command_table.h) and run by the command loop:
//  - model_text_commands.cpp: the model text (LOOK, DEL, ALT, SAVE, HIDE, HMODEL);
//  - setting_commands.cpp: settings and the session (TRACE, PAGE, WIDTH, IPTOL, TIME, PAUS,
//    DBUID, DBPWD);
//  - report_commands.cpp: solution reports and model files made by the solver interface (SOLU,
//    NONZ, RANGE, SMPS, SMPI, SCENE), with DORANGE, the range report's export.
// Each reads its arguments from the rest of the command line (asking for what is missing) and
// reports problems through the message routine; none ends the loop.
#ifndef ENGINE_COMMANDS_COMMAND_HANDLERS_H
#define ENGINE_COMMANDS_COMMAND_HANDLERS_H

#include <cstdint>

#include "engine/commands/command_actions.h"

LoopStep cmdLook(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdDelete(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdAlter(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdSave(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdHide(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdHiddenModel(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);

LoopStep cmdTrace(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdPageLength(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdWidth(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdIpTolerance(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdTime(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdPause(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdDatabaseLogin(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);

LoopStep cmdSolution(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdRange(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdModelFile(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);
LoopStep cmdScene(WORKAREA *work, TPOTYPE *tpo, CommandRun &run);

// PAUS: shows the text after the command word through the host's pause and waits; when the user
// asks to stop, message 73 and every take file is closed.
void PAUSCMD(WORKAREA *work, TPOTYPE *tpo);

#endif
