// A nonsingular basis picked from variables in order of preference, for the crossover.
#ifndef BARLINK_BASIS_COMPLETION_H
#define BARLINK_BASIS_COMPLETION_H

#include <vector>

struct SolverModel;

// Walks `preference` (column j, or n + i for the slack of row i; every slack should be among
// them) and keeps each variable whose column is independent of those kept before it, until the
// model's m rows are covered: the basis the order prefers, without a dependent column that the
// simplex's factorization would throw out in favour of a slack of its own choosing. The test is
// a sparse elimination with partial pivoting; on a matrix whose factors would fill in beyond a
// few times the model's entries it gives up and returns an empty list. Returns the kept
// variables (m of them), or an empty list.
std::vector<int> independent_basis(const SolverModel *model, const std::vector<int> &preference);

#endif
