// Internals of the MPS writer: the model as the writer sees it, taken from a solver model
// through the model's queries, with the names that will be written already chosen.
#ifndef IO_MPSWRITE_INT_H
#define IO_MPSWRITE_INT_H

#include <cstdint>
#include <string>
#include <vector>

#include "zunka.h"

// Everything the writer writes, copied out of the model.
struct MpsWriteModel {
  int32_t num_rows = 0;
  int32_t num_cols = 0;
  int32_t num_nonzeros = 0;
  int sense = 1;
  double objective_constant = 0.0;
  std::vector<double> costs;
  std::vector<double> rhs;
  std::vector<char> row_types;
  std::vector<int> col_begins;  // num_cols + 1, packed
  std::vector<int> col_lengths;
  std::vector<int> row_indices;
  std::vector<double> values;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<char> col_types;  // 'C', 'B' or 'I'

  // The names to write, each usable in the file's format: the model's own where it has them,
  // else default names (see mpswrite_model.cpp).
  std::string title;           // "NO_TITLE" when the model has none
  std::string objective_name;  // empty: the objective is written as "OBJ"
  std::string rhs_name;        // empty: "RHS1"
  std::string bound_name;      // empty: "BND1"
  std::vector<std::string> row_names;
  std::vector<std::string> col_names;

  // Sets (type codes 1 to 4; members set_cols[set_begins[s] .. set_begins[s+1] - 1]) and
  // semicontinuous columns; both are left out while the MIP set-up has rewritten them as rows.
  bool sets_rewritten = false;
  std::vector<char> set_types;
  std::vector<int> set_begins;  // num_sets + 1
  std::vector<int> set_cols;
  std::vector<int> semicont_cols;
  std::vector<double> semicont_lower;

  // Quadratic terms block after block (row -1: the objective).
  std::vector<int> quadratic_rows;
  std::vector<int> quadratic_cols1;
  std::vector<int> quadratic_cols2;
  std::vector<double> quadratic_values;

  // Cones: type 'Q' or 'R', members cone_cols[cone_begins[k] .. cone_begins[k+1] - 1].
  std::vector<char> cone_types;
  std::vector<int> cone_begins;  // num_cones + 1
  std::vector<int> cone_cols;
  std::vector<std::string> cone_names;
};

// Fills `out` from `model` for a file of the given layout. Returns 0, or the error of a query
// (2009 when the model holds no data or a callback forbids queries).
int mpswrite_take_model(SolverModel *model, bool fixed, MpsWriteModel *out);

#endif
