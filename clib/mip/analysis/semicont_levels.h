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

// The level of integer position p while its integer lower bound is 0 (a point that moves the
// column off 0 takes at least the level), 0 when there is none.
int bandb_semicont_level(const MipBnbContext *ctx, int p);

// A range [*lower, *upper] narrowed for position p at integer lower bound 0, read with its level:
// a moved lower bound above 0 but below the level rises to the level (the column must leave 0),
// a moved upper bound above 0 but below it falls to 0 (the column cannot reach its level).
void bandb_apply_semicont_level(const MipBnbContext *ctx, int p, bool lower_moved, bool upper_moved,
                                int *lower, int *upper);

// The same reading for a column that takes 0 or at least `level` (0: no level).
void bandb_apply_level(int level, bool lower_moved, bool upper_moved, int *lower, int *upper);

#endif
