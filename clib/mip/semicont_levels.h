// The semi-continuous levels of the integer positions (BbIpData::int_min_level): an integer
// column the working model declares semicontinuous with threshold s > 0 (its lower bound is then
// 0) takes either 0 or a value of at least s, so its level is the least integer at or above s.
// Only levels above 1 restrict an integer column: the record keeps the array (0 for every other
// position) only when some position has one, and every reader of an empty array sees none.
//
// The levels come from the model the search works on: a presolved model carries no
// semicontinuous data (the rewriting into rows and binaries before the presolve expresses them),
// so its search sees none.
#ifndef MIP_SEMICONT_LEVELS_H
#define MIP_SEMICONT_LEVELS_H

struct MipBnbContext;

// Fills ipdata.int_min_level from the working model's semicontinuous columns; a threshold within
// the integrality tolerance above an integer takes that integer. Returns 0, or 2001 when memory
// runs out (the array is then empty).
int bandb_fill_semicont_levels(MipBnbContext *ctx);

#endif
