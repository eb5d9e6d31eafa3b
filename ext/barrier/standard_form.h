// The linear program rewritten for the interior-point method:
//     minimise c'x + offset  subject to  A x = b,  0 <= x,  x_j <= u_j for j with an upper bound,
// with a record of how each original column and row maps back. A column with a finite lower
// bound is shifted to it, one with only an upper bound is mirrored, a free one is split in two
// and a fixed one is moved into the right-hand side; an inequality row gets a slack column with
// the row's bounds; a row with no bounds is left out. The matrix is scaled by rows and columns
// to even out the sizes of its entries; the scale factors are kept to undo it.
#ifndef EXT_BARRIER_STANDARD_FORM_H
#define EXT_BARRIER_STANDARD_FORM_H

#include <vector>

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
};

// Builds the standard form of `lp`; false when a bound pair is crossed or NaN.
bool build_standard_form(const LpData &lp, StandardForm &sf);

}  // namespace barrier

#endif
