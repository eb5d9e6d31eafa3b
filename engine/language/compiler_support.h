// Small services of the model compiler: a look-ahead for a token in the model text, the integer
// test of a number, and the lookups of primitive sets and their member names.
#ifndef ENGINE_LANGUAGE_COMPILER_SUPPORT_H
#define ENGINE_LANGUAGE_COMPILER_SUPPORT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// -1 when the characters of compiler token *token follow in the scanner's buffer from position
// *position on, read one significant character at a time (blanks and comments skipped, letters
// upper-cased); 0 at the first character that differs. Neither the position nor the current line
// moves. A token without text gives -1.
int32_t LOOKTOK(TPOTYPE *tpo, const int32_t *token, const int32_t *position);
// -1 when |*x| is at most 2,147,483,640 and *x lies within 1e-8 of its truncation; else 0. The
// truncation is stored in *i whenever the magnitude test passes.
int32_t ISINTVAL(const double *x, int32_t *i);
// -1 when set *s has no parent sets, else 0.
int32_t ISPRIMSET(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *s);
// The position (1 = first member) of the 64-character name among the members of the primitive
// set *set, or, when *set is 0, among those of every primitive set in set order, *set then
// becoming the set found; 0 when absent, when there are no sets or member names, or when *set is
// beyond the set count. Names match when they agree up to the first place where both are blank.
int32_t FNDPMBR(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t *set);

// Appends to the row-name domain list (ROWDOMBLK) the primitive sets of each of the *count sets
// of the list: a derived set's parents in order, a primitive set itself (numbers below 1 are
// skipped); *dimension becomes the number appended. Status 0, or 1 when the list cannot grow.
void ADDPSETS(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *sets,
              int32_t *dimension, int32_t *status);
// The dimension of row name r (the primitive sets of the loops around its declaration), and the
// start of its index domain in the row-name domain list; 0 for a name without them.
int32_t rowNameDimension(const WORKAREA *work, const TPOTYPE *tpo, int32_t r);
int32_t rowNameDomainStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t r);

// Appends words 1..*count of block *block to the output-operation list and closes them as one
// operation. Status 0, or 1 when the list or its statement index cannot grow (nothing appended).
void OUTOPCPY(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *count,
              int32_t *status);
// Appends the file arguments of a text-file output and closes the operation: *count 0 gives the
// empty file name (the word 0) and the mode W (87); 1 the file name of the text block *text (one
// character a word, up to and with its terminator 0) and 87; 2 the file name and then the mode
// text that follows it, which must be one letter and its terminator. Status 0; 2 for more than
// two arguments or a mode that is not one letter (nothing appended); 1 when a block cannot grow.
void OUTOPTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *text, const int32_t *count,
              int32_t *status);

// Makes *set the numeric primitive set 1..*count: the names of the numbers become its members and
// the set is evaluated. Status 0, or 1 on any failure (a set that already has members, a negative
// count, the work memory).
void MKNUMSET(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *count,
              int32_t *status);
// Keeps the non-blank 64-character names of the *count names of block *names, in order, in a new
// block that replaces *names (the old one is released); *count becomes the number kept. Status 0,
// or 1 when the new block cannot be had (*names and *count are then unchanged).
void SQZNAMES(WORKAREA *work, TPOTYPE *tpo, int32_t *names, int32_t *count, int32_t *status);

#endif
