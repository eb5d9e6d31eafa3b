// The instruction code of a deterministic equivalent of a core held as instruction lists, as it
// is assembled (deteq_code.cpp): the explicit kind (deteq_explicit_code.cpp) and the
// chance-constrained kind (deteq_chance_code.cpp) append the core's objective and rows to it
// with their variables moved, and load it into the equivalent at once or part by part.
#ifndef STOCHASTIC_DETEQ_CODE_H
#define STOCHASTIC_DETEQ_CODE_H

#include <string>
#include <vector>

struct SolverModel;
struct StocStructure;

// An objective (empty for none) and rows of instruction code, and the columns they add.
struct DeteqCode {
  std::vector<int> objective, code, row_begin, row_len;
  std::string row_types, col_types;
  std::vector<double> lower, upper;
  int sense = 1;
  bool pushes_numbers = true;  // whether the code refers to the value table
};

// Appends code[begin, begin + len) to *out with every variable operand (of EP_PUSH_VAR and of
// EP_VPUSH_VAR; the zero word of a vector push stays) moved up by `shift`. 2064 for a word that
// is no instruction.
int spex_deteq_append_shifted(const std::vector<int> &code, int begin, int len, int shift,
                              std::vector<int> *out);
// Appends core row `row` of the structure's code, variables moved by `shift`, with its type.
int spex_deteq_append_row(const StocStructure &s, int row, int shift, DeteqCode *d);
// Closes the row begun last at `begin` with type `type`.
void spex_deteq_close_row(DeteqCode *d, int begin, char type);
// Appends `part` to `whole`: its objective added to whole's (joined by EP_PLUS), its rows and
// columns after whole's.
void spex_deteq_join(const DeteqCode &part, DeteqCode *whole);
// Appends the core's n columns (types, bounds) to the code's columns.
void spex_deteq_append_core_cols(const StocStructure &s, DeteqCode *d);
// The index of x in the value table, added when missing. Errors of spex_add_value.
int spex_deteq_value_index(StocStructure *s, double x, int *index);
// The matrix entries the model holds.
int spex_deteq_nonzeros(const SolverModel *model);
// Loads the code into the empty `target` (which takes instruction lists and their linearization)
// with the structure's value table. Errors of the loader.
int spex_deteq_load_code(const StocStructure &s, const DeteqCode &d, SolverModel *target);
// Appends the code to the rows, columns and objective of `target` as ZKaddInstruct does (an
// objective is added to the model's). Errors of the loader.
int spex_deteq_add_code(const StocStructure &s, const DeteqCode &d, SolverModel *target);

#endif
