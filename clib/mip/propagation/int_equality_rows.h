// Integer equality rows in the integer bound tightening pass. Two arguments hold for an equality
// row whose free columns are all integer and that ordinary activity bounds miss:
// - lifting: when what is left of the right-hand side with every free column at its lower bound
//   cannot be met by one side alone (it is below the smallest coefficient of the other side), the
//   other side must move, which raises lower bounds there;
// - divisibility: when every free column but one has an integral coefficient sharing a divisor g,
//   the term of that one column must be divisible by D = gcd(g, rhs). Found at the root, it is
//   stored as the column's multiple rule (int_multiple_rule.h); anywhere it rounds the column's
//   bounds. A row that got a rounding has its columns tightened again.
// Every tightening is recorded as the pass records (int_tightening_records.h). Only rows with
// integral coefficients on their free columns and an integral right-hand side after the fixed
// columns take part in the divisibility argument; a free continuous column leaves the row alone.
#ifndef MIP_INT_EQUALITY_ROWS_H
#define MIP_INT_EQUALITY_ROWS_H

#include "mip/propagation/int_tightening_pass.h"

// The pass over the equality rows of class 25 (nothing in strict mode). in.entry_codes holds one
// int per entry of the longest row; in.rules (may be null) receives the rules found at the root.
// *result becomes -1 when a column's bounds cross (the pass stops), and rises with what is
// recorded; *error receives 2001 or 2015 from the recording.
void bandb_equality_row_divisibility(MipBnbContext *ctx, const IntPassInput &in,
                                     const IntRecordTarget &t, int *result, int *error);

#endif
