// What both engine builds share of command input: the steps of the command reader READCMD that
// do not talk to the host (moving to the next token, reading a take file with its end-of-file
// pop, cleaning, checking and echoing an accepted line), the take stack, UPLINE and ASKFILE.
// Each build's READCMD (host_unit.h) joins these with its own way of prompting and of getting a
// line from the terminal or the host's script.
//
// The take stack: TAKESTACK entry k belongs to take level k (1 to TAKEDEPTH, at most TAKEMAX):
// for a file level the open file itself, for an in-memory script level the input unit that was
// current before it. INUNIT is where the next line comes from.
#ifndef ENGINE_CORE_COMMAND_INPUT_H
#define ENGINE_CORE_COMMAND_INPUT_H

#include <cstdint>
#include <cstdio>

#include "engine/core/tpotype.h"

// Step 1 of READCMD: moves past the token at *cursor and the blanks after it. Returns true with
// *cursor on the next token when the line holds one (that is not a comment in mode 1); returns
// false, with *cursor past the line when it is used up, when a new line must be read.
bool moveToNextToken(const TPOTYPE *tpo, const char *line, int32_t *cursor, int32_t length,
                     int32_t mode);

// The outcome of reading the current take file.
enum class TakeRead {
  kLine,        // a line is in the buffer, *length characters
  kLevelEnded,  // the file ended and input went back to the level below: prompt and read again
  kInputEnded,  // the last level ended (or the file could not be read): no line, input is the
                // terminal, *length 0
};

// Reads the next line of the take file INUNIT into line (capacity characters, blanked by the
// caller). A line longer than the buffer is cut and the rest of it is dropped, so that it never
// comes back as a line of its own. At the end of the file the file is closed and its level
// popped. A read failure, or a line whose end does not come within a megabyte, closes every take
// level and writes "I/O ERROR".
TakeRead readTakeLine(TPOTYPE *tpo, char *line, int32_t capacity, int32_t *length);

// Steps 5 to 9 of READCMD on a line just read: tabs and NULs become blanks, the line is copied to
// CMDRAW, its length becomes the position of its last non-blank character; an overlong line gets
// message 3; the line is echoed in batch mode or with ECHOIN (answers to password prompts
// never); in mode 1 it is upper-cased; *cursor goes to its first token. Returns true when the
// line is a comment line in mode 1, which the reader skips (prompting and reading again).
bool acceptLine(TPOTYPE *tpo, const char *prompt, int32_t units, char *line, int32_t capacity,
                int32_t *cursor, int32_t *length, int32_t mode);

// Copies the first *count characters of line into copy and upper-cases the letters a to z of
// line in place.
void UPLINE(char *line, const int32_t *count, char *copy);

// Pushes the open file as a new take level; input comes from it next. When all levels are in use
// the file is closed and message 6 is shown. Either way *file is cleared and the rest of the
// command line is dropped (CMDLEN 0, CMDPOS 1).
void PUSHTAKE(TPOTYPE *tpo, std::FILE **file);
// Opens the NUL-terminated file name for reading and pushes it as a take level: message 6 when
// all levels are in use, message 7 with the name when it does not open.
void OPENTAKE(TPOTYPE *tpo, const char *name);
// Closes and pops the take files whose end has been reached, so that the next line is asked for
// at the level that still has one (a question is then prompted there, not at a file that has
// nothing more to say).
void dropEndedTakeLevels(TPOTYPE *tpo);
// Closes every take level; input comes from the terminal.
void CLRTAKE(TPOTYPE *tpo);

// Takes a file name from the rest of the command line (asking "File name?" when the line holds
// none) and opens it for reading (*mode 1) or writing (*mode 0). *mode 2 only checks the name for
// a writer that opens the file itself later: the file is opened for adding, so that an existing
// file keeps its content, and a file that the check made is removed again. *handle is null when
// no name was given or the file did not open (then message 7 names it), or the input has ended.
// The command line is used up.
void ASKFILE(TPOTYPE *tpo, std::FILE **handle, const int32_t *mode);

#endif
