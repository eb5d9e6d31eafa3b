// The interpreter layer (engine/interpreter) owns and writes the fields of this member record of
// the state record (engine/core/tpotype.h): the answer to @USER without a user function, the row
// search cursor, and the items that WRITE and WRITEFOR hand to their caller. RLSMOD and RECOVR
// (engine/core/model_release.h) release the blocks.
#ifndef ENGINE_STATE_INTERPRETER_STATE_H
#define ENGINE_STATE_INTERPRETER_STATE_H

#include <cstdint>

struct TpoInterpreter {
  // @USER without a user function: the value entered at the prompt, kept for the life of the
  // record once USERKNOWN is 1.
  int32_t USERKNOWN;
  double USERVALUE;
  int32_t ROWCURSOR;  // the row ROWPOS found last time (0 before the first search)
  // The items that the last WRITE or WRITEFOR of an instruction list handed to its caller to
  // print, in order, and the target they go to. Item i is the 8-byte pair 2i-1 (kind: 0 a number,
  // 1 a text) and 2i (reference: the number's index in the number list, or the 1-based start of
  // the text's characters, NUL-terminated, in the text buffer, whose fill is kept a multiple of 4).
  int32_t OUTTARGET;
  int32_t OUTITEMBLK;
  int32_t OUTITEMCNT;
  int32_t OUTITEMCAP;
  int32_t OUTNUMBLK;
  int32_t OUTNUMCNT;
  int32_t OUTNUMCAP;
  int32_t OUTTEXTBLK;
  int32_t OUTTEXTLEN;
  int32_t OUTTEXTCAP;
};

#endif
