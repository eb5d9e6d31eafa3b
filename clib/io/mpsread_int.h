// Internals of the MPS reader shared by its two passes: the file block that reads the file in
// large pieces, the line record with its six field slots, the two field readers (fixed columns
// and free tokens), numbers, section keywords and the counting pass.
#ifndef IO_MPSREAD_INT_H
#define IO_MPSREAD_INT_H

#include <cstdint>
#include <cstdio>

#include "core/hashtabl.h"
#include "io/mpsread.h"

// Bytes the file block holds; memory use does not depend on the file's size.
constexpr int kMpsBlockBytes = 262144;
// Characters of a line that are read; a longer line is refused unless the rest is white space.
constexpr int kMpsLineChars = 255;
// Fixed-format lines are padded with blanks to this many columns.
constexpr int kMpsFixedColumns = 79;
constexpr int kMpsFieldSlots = 6;

// The reader's states, in section order; the counting pass uses the same values.
enum MpsState : int {
  kMpsBeforeName = 0,
  kMpsAfterName = 1,
  kMpsObjSense = 2,
  kMpsRows = 3,
  kMpsColumns = 4,
  kMpsRhs = 5,
  kMpsRanges = 6,
  kMpsBounds = 7,
  kMpsEndData = 8,
  kMpsQuadratic = 9,
  kMpsCone = 11,
};

// The section a header line opens, by its keyword.
enum class MpsSection {
  kNone,
  kName,
  kObjSense,
  kRows,
  kColumns,
  kRhs,
  kRanges,
  kBounds,
  kEndData,
  kQuadratic,  // QSECTION, QMATRIX, QUADS, QUADOBJ
  kCone,       // CSECTION
};

// Whether a COLUMNS line's field 3 is the marker keyword.
inline bool mpsread_is_marker(const char *field) {
  return field && field[0] == '\'' && hashtabl_same_name(field, "'MARKER'");
}

// The file in blocks: the current line lies in data[begin, newline).
struct MpsFileBlock {
  std::FILE *file = nullptr;
  char *data = nullptr;           // kMpsBlockBytes + 1 bytes
  int64_t num_bytes = 0;          // bytes held
  int64_t line_begin = 0;         // offset of the current line
  int64_t previous_begin = 0;     // offset of the line before it
  int64_t next = 0;               // offset where the next line starts
  const char *newline = nullptr;  // the current line's newline (its end); null at the end
  bool file_done = false;         // the file has been read to its end
  int64_t line_number = 0;        // lines read so far, comments and blank lines included
  bool may_hold_nul = false;      // a NUL byte came into the block since it was last emptied
};

// One line and its fields. Slot k holds MPS field k+1 (null when absent) whatever the format.
struct MpsLine {
  char text[kMpsLineChars + 1] = {};  // the line without its line end, cut at 255 characters
  const char *start = nullptr;        // the line's start in the file block
  int length = 0;                     // characters in text
  int64_t number = 0;                 // the line's number in the file
  bool is_header = false;
  char *fields[kMpsFieldSlots] = {};
  int num_fields = 0;
  char work[kMpsLineChars + kMpsFixedColumns + 2];  // the fields, each NUL-terminated
  char header_name[9];                              // a fixed header's name field
};

// What the counting pass finds; estimates that size the loading pass's storage.
struct MpsSizes {
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t nonzeros = 0;
  int32_t quadratic_lines = 0;
  int32_t cones = 0;
  int32_t cone_members = 0;
  int32_t sets = 0;
  int32_t set_members = 0;
};

// Where a reader's messages go: the model's log routine (none: nothing is logged).
struct MpsLog {
  LogCallback routine = nullptr;
  void *handle = nullptr;
  void *user_data = nullptr;
};

// Passes `text` to the log routine, if any.
void mpsread_log(const MpsLog &log, const char *text);

// Allocates the block's buffer and attaches `file`. Returns 0 or 2001.
int mpsread_block_open(MpsFileBlock *block, std::FILE *file);
// Frees the buffer (the file stays open).
void mpsread_block_close(MpsFileBlock *block);
// Rewinds the file and empties the block, the line count included. Returns 0 or 2002.
int mpsread_block_rewind(MpsFileBlock *block);

// Reads the next line that is neither blank nor a comment into `line`. Returns 0 (at the end of
// the file the block's newline is null), 2003 for a line that is too long or holds a NUL byte
// (the line is then in `line` for the error report), or 2002 when the file cannot be read.
int mpsread_next_line(MpsFileBlock *block, MpsLine *line);
// The same with the characters that make a line a comment when they stand first (MPS files: "*";
// the instruction-list files also take "!" and "%").
int mpsread_next_text_line(MpsFileBlock *block, MpsLine *line, const char *comment_marks);

// Splits a line into the six field slots by fixed columns. Returns 0.
int mpsread_fixed_fields(MpsLine *line);
// Splits a line into tokens and maps them onto the field slots as `state` requires. Returns 0,
// or 2003 when the state allows no line of that shape.
int mpsread_free_fields(MpsLine *line, int state);

// Reads `field` as a number: blanks, then only digits, signs, points and exponent marks (e, E,
// d, D) up to its end, which must form one decimal number. Returns false otherwise.
bool mpsread_number(const char *field, double *value);

// The section whose keyword starts `keyword`, or kNone.
MpsSection mpsread_section(const char *keyword);

// The counting pass: reads the whole file once (up to ENDATA) with the loading pass's line and
// field rules and fills `sizes`. Returns 0 with the file rewound and the block emptied, or 2003
// (the line is left in `line`; the messages go to `log`) or 2002.
int ZKIgetMPSsizes(MpsFileBlock *block, MpsLine *line, int fixed, MpsSizes *sizes,
                   const MpsLog &log);

#endif
