// The model text as the compilers read it. They never scan the model text store directly: FILBUF
// fills the compile text buffer CMPBUF from a character source (GETSRCCH) that delivers the
// model text with its comments and runs of blanks reduced to one blank, a line marker before
// each model line, and every @FILE('name') reference replaced by the contents of the named file.
// Beside them stand the small character readers that the compilers use on the buffer and on
// single text lines, and the byte routines of the line marker.
//
// Buffer layout: positions 1 to CMPLEN hold text; CMPREADPOS is the consumed count (the position
// of the last character taken). Every model line starts with a 4-byte line marker
//   NUL, line number low byte, line number high byte, NUL
// (a 16-bit little-endian number; GETLNUM reads a value of 0 or less as that value plus 65536)
// followed by one blank and the line's first significant character. A reader that meets a NUL
// records the line number in CMPLINE and continues after the fourth byte.
//
// Included files: a data file can be split into sections by the section-end character "~"; each
// reference to a file that is still open delivers its next section, and a file read to its end
// is closed, so that a later reference reads it again from the start. The files are entries of
// the data file table (file_table.h), found by their full path, so two names of one file share
// one entry. A line of any length keeps its tokens whole: it is read in parts of the line buffer
// and the parts join without a break.
//
// Positions of the character readers are one-based and name the last character consumed: a
// reader looks after the position and leaves the position on the character it returns.
#ifndef ENGINE_CORE_TEXT_INPUT_H
#define ENGINE_CORE_TEXT_INPUT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of GETSRCCH and FILBUF. On a status above 0 MSGTEXT holds the file name; the compiler
// shows message kSourceMessageBase + status (46 inadmissible name, 47 too many files open, 48
// unable to open, 49 error reading).
enum SourceStatus : int32_t {
  kSourceOk = 0,
  kSourceBadReference = 1,  // name longer than a table entry holds, or ")" missing
  kSourceTableFull = 2,     // no free file table entry, or no work memory to keep a line
  kSourceNoOpen = 3,        // the file cannot be opened
  kSourceReadError = 4,     // a line could not be read before the end of the file
};
inline constexpr int32_t kSourceMessageBase = 45;

// The compilers refill the buffer when at most this many characters are left unconsumed and
// model text remains or an include file is being read.
inline constexpr int32_t kFilBufRefillAt = 809;

// Refills the compile text buffer: a marker for the current line CMPLINE, the unconsumed
// characters, then characters of the source until at most 8 positions are left (a marker and
// the characters queued behind it are never split); CMPREADPOS becomes 0. *text_block is the
// model text block (TEXTBLK), *position the last character of it consumed (0 at the start), *end
// its last character. A buffer that holds nothing (CMPLEN 0, as NEWMOD leaves it) starts the
// source afresh at the first model line. Status as for GETSRCCH.
void FILBUF(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *position,
            const int32_t *end, int32_t *status);

// Delivers the next character of the source into *character. *pending is the number of
// characters still queued behind it (the caller takes them before checking for space); *at_end
// is -1 once the model text is exhausted (no character then). Status as SourceStatus.
void GETSRCCH(WORKAREA *work, TPOTYPE *tpo, const char *comment, const int32_t *text_block,
              int32_t *position, const int32_t *end, int32_t *pending, char *character,
              int32_t *at_end, int32_t *status);

// The next significant character of the text after *position: blanks are skipped unless
// *blank_counts is non-zero (a blank is then returned as one), comments from the comment
// character to the next ";" are skipped outside quotes and outside the row syntax, and an
// apostrophe or double quote opens and closes *quote (NUL while no quoted text is open). A blank
// with *position at *end + 1 when the text ends first. At trace level 6 and above the character
// goes to the output unit.
void NXTTXTCH(TPOTYPE *tpo, const char *comment, char *quote, const char *text, int32_t *position,
              const int32_t *end, const int32_t *blank_counts, char *character);

// The next significant character of one include-file line of *length characters: blanks (a line
// feed reads as one) skipped, comments skipped from the comment character to the next ";" and,
// through *comment_open, across line ends (in the row syntax a comment ends with its line). A NUL
// is a line marker: its line number goes to CMPLINE when *record_line >= 0 and the four bytes are
// stepped over. A blank with *position at *length + 1 at the line end.
void NXTFILCH(TPOTYPE *tpo, const char *comment, const char *line, int32_t *position,
              const int32_t *length, const int32_t *record_line, int32_t *comment_open,
              char *character);

// Moves *position to the next blank of the text after it, stepping over comments (outside the
// row syntax) and line markers (recorded in CMPLINE when *record_line >= 0). *result 0 with the
// position on the blank, 1 with the position at *end + 1 when the text ends first.
void SKPTOKEN(WORKAREA *work, TPOTYPE *tpo, const char *comment, const char *text,
              int32_t *position, const int32_t *end, const int32_t *record_line, int32_t *result);

// The next character of the text after *position as it stands; a line marker is stepped over
// (its number recorded in CMPLINE when *record_line >= 0) and the character after it returned.
// NUL with *position at *end + 1 at the end.
void NXTBUFCH(TPOTYPE *tpo, const char *text, int32_t *position, const int32_t *end,
              const int32_t *record_line, char *character);

// The line number held in the two bytes of a marker (little-endian; 0 or less reads as the value
// plus 65536), and the two bytes for a number.
void GETLNUM(const char *bytes, int32_t *number);
void PUTLNUM(const int32_t *number, char *bytes);

// An 8-character name (no NUL): the prefix, "0" up to position 8, then the decimal digits of
// |*number| ending at position 8; digits that do not fit overwrite the end of the prefix (of a
// number with more than 8 digits, the last 8).
void MKNAME8(const char *prefix, const int32_t *prefix_length, const int32_t *number, char *name);

#endif
