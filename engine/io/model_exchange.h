// The model text exchanged with the graphical program, whose editor windows keep the text: the
// engine's text goes out as one text with CR LF line ends (GETMODELSIZE, GETMODEL), and the
// editor's text comes in and replaces the engine's unless it is unchanged (LOADMODEL). Plain
// accessors: nothing is compiled or generated here.
//
// A hidden model's text never leaves the engine: while the model is hidden the text handed out is
// empty, and a text handed in is a new model that replaces the hidden one (and ends the hidden
// state) without being compared with it.
#ifndef ENGINE_IO_MODEL_EXCHANGE_H
#define ENGINE_IO_MODEL_EXCHANGE_H

#include <cstdint>

#include "engine/core/tpotype.h"

#endif
