// COMMND, the engine's command loop: it prompts for a command line, matches its first word in the
// command table (command_table.h), runs the command, and prompts again. Lines come through the
// command reader (terminal, take files or the host's script), so the same loop serves typed
// commands and scripts. Two hosts run it: the entry routine TARPO (engine_entry.h), through which
// the callable modelling library executes scripts, and the graphical program behind its command
// window.
//
// The loop tells the host through the stability flag whether it waits at the main prompt ": "
// (stable) or runs a command (busy; further lines are prompted with "? "). It returns on QUIT,
// when the host's input has ended, and in batch mode after six consecutive command-word errors.
#ifndef ENGINE_COMMANDS_COMMAND_LOOP_H
#define ENGINE_COMMANDS_COMMAND_LOOP_H

#include "engine/core/tpotype.h"

// Runs the command loop. work: the attached work memory, handed to every command; tpo: the
// engine state (after INIT); host_context: the host's context value, stored in HOSTCTX before
// anything else runs so that every host callback made meanwhile carries it. The model, the
// parameters, the take stack and the diversions live in the state and survive the return.
TPO_EXPORT void COMMND(WORKAREA *work, TPOTYPE *tpo, void *const *host_context);

#endif
