// What the callable build's own routines share of its output: the line sink through which every
// line goes (the capture of the message being shown, the cut at the line width, the write to a
// file or to the standard output) and the writer of prompts, which go straight to the standard
// output.
//
// The screen of the callable build is the process's standard output: the callable library has
// no window, and its command-line runner shows the engine's output on the console that way.
#ifndef ENGINE_CALLABLE_CALLABLE_OUTPUT_H
#define ENGINE_CALLABLE_CALLABLE_OUTPUT_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// Puts text (length characters held; a NUL ends it early) through the line sink on the unit:
// 1. while CAPTON > 0 its visible part (at least one character) is appended to CAPTTEXT, followed
//    by CR LF when line_end is set, as far as the capture still has room for it and a NUL;
// 2. it is cut after its last non-blank character within LINLEN characters (a line of blanks
//    becomes a single blank);
// 3. it is written, with a line end when line_end is set, to the unit's file or (unit 0) to the
//    standard output. A failed write is ignored.
void sinkLine(TPOTYPE *tpo, TPOUNIT unit, const char *text, int32_t length, bool line_end);

// sinkLine for a whole string with a line end.
void sinkLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &line);

// Writes a question's prompt text and a line end to the standard output, whatever the input
// source and wherever output is diverted.
void writePrompt(const std::string &prompt);

#endif
