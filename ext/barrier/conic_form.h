// A model with quadratic terms and cones rewritten as a linear program over second-order cones,
// the one form the interior-point iterations know. Each convex quadratic block 0.5 x'Qx is
// factored as Q = F'F and bounded by a new column t in the rotated cone
//     2 t o >= |z|^2,  o = 1,  z = F x,
// so t >= 0.5 x'Qx; t then stands for the block in its row (or in the objective). A cone
// member's bounds become rows of their own, since a cone's members move together and cannot be
// shifted or split one by one; bounds that the cone implies (the head of a quadratic cone, the
// first two members of a rotated one, at or below zero) are left out.
#ifndef EXT_BARRIER_CONIC_FORM_H
#define EXT_BARRIER_CONIC_FORM_H

#include <vector>

#include "ext/barrier/ipm.h"

namespace barrier {

struct ConeBlock {
  char type = 'Q';        // 'Q' or 'R'
  std::vector<int> cols;  // columns of the conic model
};

// The rewritten model. Its first columns and rows are the caller's, in order.
struct ConicModel : LpArrays {
  std::vector<ConeBlock> cones;
};

enum class ConicBuild { kBuilt, kInvalidInput, kNotConvex };

// Checks the quadratic and cone data against `lp` (already checked) and builds the conic model.
ConicBuild build_conic_model(const LpData &lp, const QuadraticData &quadratic,
                             const ConeData &cones, ConicModel &model);

// Factors the symmetric matrix of one quadratic block (terms as in QuadraticData, multiplied by
// `sign`) as F'F. Columns linked by terms form a group, factored apart from the others, so a
// diagonal or block-diagonal matrix costs no more than its blocks; each group with a nonzero
// factor appends its rows of F (sparse over the caller's columns) as one part. False when the
// matrix is not positive semidefinite.
bool factor_quadratic_block(const int *col1, const int *col2, const double *coef, int num_terms,
                            double sign,
                            std::vector<std::vector<std::vector<std::pair<int, double>>>> &parts);

}  // namespace barrier

#endif
