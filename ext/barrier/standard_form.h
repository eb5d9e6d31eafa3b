// The linear program rewritten for the interior-point method:
//     minimise c'x + offset  subject to  A x = b,  0 <= x,  x_j <= u_j for j with an upper bound,
// with a record of how each original column and row maps back. A column with a finite lower
// bound is shifted to it, one with only an upper bound is mirrored, a free one is split in two
// and a fixed one is moved into the right-hand side; an inequality row gets a slack column with
// the row's bounds; a row with no bounds is left out. The matrix is scaled by rows and columns
// to even out the sizes of its entries, and (without cones) right-hand sides, upper bounds and
// costs of more than a million are brought down to about 1; the scale factors are kept to undo
// it.
// Members of cones are columns of their own, free of bounds (the caller has moved their bounds
// into rows), kept together at the end and never scaled by columns, so that each cone stays a
// cone. A rotated cone's first two members u, v are replaced by (u + v)/sqrt(2) and
// (u - v)/sqrt(2), which turns it into an ordinary quadratic cone.
#ifndef EXT_BARRIER_STANDARD_FORM_H
#define EXT_BARRIER_STANDARD_FORM_H

#include <vector>

#include "ext/barrier/conic_form.h"
#include "ext/barrier/ipm.h"
#include "ext/barrier/normal_equations.h"

namespace barrier {

// Where one original column (or row slack) went: x = shift + sign * (x[pos] - x[neg]), where
// pos < 0 means the value is the shift alone and neg < 0 means no second part.
struct VarMap {
  int pos = -1;
  int neg = -1;
  double sign = 1.0;
  double shift = 0.0;
};

// The columns [first, first + size) of the standard form make one quadratic cone.
struct ConeRange {
  int first = 0;
  int size = 0;
  bool rotated = false;  // the first two members carry the rotation of a rotated cone
};

struct StandardForm {
  SparseColumns a;
  std::vector<double> b;
  std::vector<double> c;
  std::vector<double> u;  // meaningful where has_upper
  std::vector<char> has_upper;
  double offset = 0.0;            // objective constant from shifts
  std::vector<VarMap> cols;       // per original column
  std::vector<int> row_of;        // original row -> row of A, or -1
  std::vector<double> row_scale;  // per row of A
  std::vector<double> col_scale;  // per column of A
  // Factors of the primal and the dual sizes (see normalise_sizes in standard_form.cpp): b and
  // u are divided by primal_scale, c by dual_scale, so a value x here stands for
  // primal_scale * col_scale * x, a row dual y for dual_scale * row_scale * y.
  double primal_scale = 1.0;
  double dual_scale = 1.0;
  std::vector<ConeRange> cones;
};

// Builds the standard form of `lp` with the given cones over its columns; false when a bound
// pair is crossed or NaN.
bool build_standard_form(const LpData &lp, const std::vector<ConeBlock> &cones, StandardForm &sf);

// Undoes the rotation of the rotated cones in a standard-form vector (primal or dual).
void unrotate_cones(const StandardForm &sf, std::vector<double> &v);

}  // namespace barrier

#endif
