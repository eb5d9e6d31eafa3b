// Two services of the global optimizer's relaxation code on instruction models: products of
// linear rows with the variables that meet the row's variables in bilinear or square terms
// (further links for the relaxation of those terms), and the recognition of an equality row
// that forces one continuous variable to take whole values.
#ifndef NLP_LINEARZ_PRODUCTS_H
#define NLP_LINEARZ_PRODUCTS_H

#include <cstdint>

struct SolverModel;

// For a relaxation copy (its relax_source set, the source's lists loaded): every variable i
// whose quadratic partners (the variables it meets in a nonzero coefficient of a quadratic row
// of the source, itself for a square) hold two or more columns of one linear source row k gives
// the product row (row k) * x_i, appended to the copy's constraint list with kind 1, the flag
// 0x40 added to row k's flags and origin k + 2. Its type keeps row k's for 'E' and 'N'; an 'L' or
// 'G' row keeps its type for x_i >= 0, flips it for x_i <= 0, and gives no product when x_i's
// bounds hold 0 inside. The copy's number and string tables are the source's (the copied code
// reads the same operands). Returns 0 (also for any other model), 2001, or 2067 for a source row
// holding EP_SUMPROD or EP_VLOOKUP; rows appended before a failure stay.
int linearz_add_row_var_products(SolverModel *relax);

// 1 when constraint row `row` is an equality that makes one continuous variable integral: a
// linear row with a whole constant, whole coefficients on integer variables and exactly one
// continuous variable, of coefficient 1 or -1 (*variable, may be NULL); *type (may be NULL) is
// 'B' for bounds exactly [0, 1], else 'I'. 0 otherwise and for any failure.
int linearz_implied_integer_var(SolverModel *model, int row, int *variable, char *type);

#endif
