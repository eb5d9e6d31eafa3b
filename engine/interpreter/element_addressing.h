// Turning subscripts into storage positions, the hot path of every expression that reads an
// attribute element, a variable, a row or a set member, and moving doubles in and out of the
// integer instruction list.
//
// Objects are the sets of the compiled model (tpo_model.h, model_tables.h): object k has
// dimension d(k) (0 for a primitive set), its index sets, its members, a lookup kind (set-table
// entry kSETDNS: -1 the full product of its index sets, 0 or below a member list searched in
// order, above 0 the number of a block listing its member numbers in ascending tuple order),
// the start of its member tuples in NDRVEL (d member numbers per member), its attributes (the
// value columns) and its first variable (the start of its element values, member by member and
// attribute by attribute within a member).
//
// Subscripts are the top entries of an expression evaluator's value stack: with the stack top t,
// entry t - d + i holds subscript i, its value in the value array and its marker in the mark
// array (both one-based: entry e is array[e - 1]).
#ifndef ENGINE_INTERPRETER_ELEMENT_ADDRESSING_H
#define ENGINE_INTERPRETER_ELEMENT_ADDRESSING_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Results of ATTPOS besides positions.
inline constexpr int32_t kNoSuchObject = 0;
inline constexpr int32_t kNoSuchElement = -1;
inline constexpr int32_t kSubscriptNotFixed = -2;

// The position of the element of object k that the subscripts select. Subscript values are
// rounded to the nearest whole number. For column q >= 1 the position of the element's value in
// that column (for variables, the scalar variable number); for q <= 0 the position of the
// member's tuple in NDRVEL (the member's entry in the member names for a primitive set).
// kNoSuchObject when k is no object; kNoSuchElement when a subscript is out of range or the
// tuple names no member; kSubscriptNotFixed when *strict is 1 and a subscript's marker is 0 or
// above (a value not yet fixed).
void ATTPOS(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *q, const int32_t *k,
            const int32_t *strict, const double *values, const int32_t *marks, const int32_t *top,
            int32_t *position);

// Statuses of ELEMNAME.
inline constexpr int32_t kElemNameNoMemory = 1;
inline constexpr int32_t kElemNameNoMember = 2;  // no such set, subscript out of range or no member

// The text of the member of set k that the top subscripts select (as ATTPOS, not strict): a
// primitive set's member name, or a derived set's parent member names joined by three blanks. The
// text and a NUL go into character block *blk (0: a new block), sized to fit; *length counts the
// characters before the NUL. *status 0, or a status above with *length 0.
void ELEMNAME(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, const double *values,
              const int32_t *marks, const int32_t *top, int32_t *blk, int32_t *length,
              int32_t *status);

// The row of the model that belongs to row attribute r (the row-name number) with the top d
// subscripts as its members (values truncated towards zero) over the index sets sets[0..d-1];
// 0 when there is none. The search starts after the row found last time (ROWCURSOR) and wraps,
// so that a run over the rows of one attribute in order finds each at the first try.
void ROWPOS(const WORKAREA *work, TPOTYPE *tpo, const int32_t *r, const int32_t *d,
            const int32_t *sets, const double *values, const int32_t *top, int32_t *row);
// The dimension of row attribute r as its first generated row records it (at most `capacity`),
// with its index sets in sets[0..d-1] when sets is not null; 0 for a scalar row attribute or one
// without rows yet.
int32_t rowAttributeShape(const WORKAREA *work, const TPOTYPE *tpo, int32_t r, int32_t *sets,
                          int32_t capacity);

// The double whose bytes are the next WRDDBL words, and the reverse; both copy bits.
void PACKI2D(const TPOTYPE *tpo, const int32_t *words, double *value);
void UNPKD2I(const TPOTYPE *tpo, const double *value, int32_t *words);

#endif
