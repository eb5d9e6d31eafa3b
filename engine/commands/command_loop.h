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

#endif
