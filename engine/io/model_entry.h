// Model text entry: MODENT takes the lines of a model from the command line and the input that
// follows it (terminal, take file or host), for MODEL, EXT, MIN, MAX, the row-syntax lines INT,
// GIN, FREE, SLB and SUB, and the hidden model commands HMODEL and HEXT.
#ifndef ENGINE_IO_MODEL_ENTRY_H
#define ENGINE_IO_MODEL_ENTRY_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Hidden formats of MODENT.
enum HiddenFormat : int32_t {
  kPlainText = 0,
  kFirstHiddenFormat = 1,   // "HMODEL:" files of an older scrambler, which cannot be read
  kSecondHiddenFormat = 2,  // "HMODEL2:" files (hidden_model.h)
};

// Enters model text. *extend 0 starts a new model, 1 appends; *hidden_format as above;
// *password_capacity is 56; *syntax goes to SETSYNTAX; with *line_only true the command line
// itself is the only line appended. password and *password_length are the hide password of the
// text (HIDEPW, HIDEPWLEN). Lines are read up to a line END (any case, alone but for blanks
// and comments) or the end of the input; a leading line number "12]" is dropped. Messages 0, 1,
// 2, 61, 101, 114, 137 and 175 tell of what went wrong.
void MODENT(WORKAREA *work, TPOTYPE *tpo, const int32_t *extend, const int32_t *hidden_format,
            const int32_t *password_capacity, const int32_t *syntax, const int32_t *line_only,
            char *password, int32_t *password_length);

// The hidden format that an HMODEL command line names: its non-blank characters compared with
// "HMODEL:" one by one; all seven equal, or the line ending first, is the first format, a
// difference the second ("HMODEL2:").
int32_t hiddenFormatOfLine(const TPOTYPE *tpo);

#endif
