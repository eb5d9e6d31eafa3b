// The multiple rule of an integer column: mult_coef[j] * x_j must be divisible by mult_div[j]
// (a rule applies when mult_coef[j] > 0). Equality rows whose other columns share a common
// divisor give such rules at the root; every later rounding of the column's bounds respects
// them. The rules belong to the bound work of one solve, which keeps them with its own data.
#ifndef MIP_INT_MULTIPLE_RULE_H
#define MIP_INT_MULTIPLE_RULE_H

#include <vector>

struct MipBnbContext;

struct MultipleRules {
  std::vector<int> mult_coef;  // per column, empty until the first rule is stored
  std::vector<int> mult_div;
  int mult_found = 0;  // 1 once a pass tried to store a rule
};

// Rounds integer bounds to the nearest allowed values of the rule a * x divisible by d (a, d
// positive): *lower (when given and finite) rises to the next allowed value but not past
// upper_limit + 1, which tells that none fits; *upper (when given and finite) falls likewise
// but not past lower_limit - 1. A bound at or beyond 2147483645 / a is left alone.
void bandb_round_int_bounds_to_multiple(const MipBnbContext *ctx, int j, int a, int d, int *lower,
                                        int *upper, int lower_limit, int upper_limit);

// The same with the column's integer bounds as the limits.
void bandb_round_column_to_multiple(const MipBnbContext *ctx, int j, int a, int d, int *lower,
                                    int *upper);

#endif
