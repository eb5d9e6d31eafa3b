// The shape a sub-MIP's own problem takes in place of the model's: the bounds and types of the
// columns and the senses of the rows as the sub-MIP is to see them. A heuristic's fixings, the
// columns the restricted sub-MIP types as integers for its time, the block passes' holdings and
// the rows the search made equations given back their own senses are written here, never into
// the search's model: the sub-MIP's problem (submip_problem.h) takes the model's rows and
// columns with this shape, so the search and its callbacks keep seeing the model as it was.
#ifndef MIP_SUBMIP_SHAPE_H
#define MIP_SUBMIP_SHAPE_H

#include <vector>

struct SolverModel;

struct SubMipShape {
  std::vector<double> lower, upper;  // one per column
  std::vector<char> col_types;       // one per column; empty when the model has no types
  std::vector<char> row_types;       // one per row the sub-MIP's problem keeps

  // The model's bounds and types and the senses of its own rows (submip_own_row_count). False
  // when the room cannot be had.
  bool take(const SolverModel *model);
  // Whether the shape holds a column j (it was taken).
  bool holds(int j) const { return j >= 0 && j < static_cast<int>(lower.size()); }
};

// The rows of the model that are its own: those its cut pool lends it are none of a sub-MIP's.
int submip_own_row_count(const SolverModel *model);

#endif
