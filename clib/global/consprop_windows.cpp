// A window is taken only where it cannot lose a point: the argument is a continuous variable of
// the model's own (not an auxiliary, whose attainable values may not fill its bounds, and not
// an integer, whose whole values a window may miss) and no other row, objective included, reads
// it. The loss function and the modulus stay out: the first grows without bound below -8 and
// the second takes other values on either side of 0.
#include "global/consprop_windows.h"

#include <algorithm>

#include "core/error_path.h"
#include "global/consprop_implied.h"
#include "global/consprop_interval.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_model_bounds.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The window of width d for range [lo, hi] around the start value s.
void periodic_window(double d, double s, double *lo, double *hi) {
  if (d >= *hi - *lo) return;
  if (*lo <= 0 && *hi >= d) {
    *lo = 0;
    *hi = d;
    return;
  }
  double wlo = *lo, whi = std::min(*hi, *lo + d);
  if (s - d / 2 >= *lo && s + d / 2 <= *hi) {
    wlo = s - d / 2;
    whi = s + d / 2;
  } else if (s >= *lo && s + d <= *hi) {
    wlo = s;
    whi = s + d;
  } else if (s - d >= *lo && s <= *hi) {
    wlo = s - d;
    whi = s;
  }
  *lo = wlo;
  *hi = whi;
}

// The argument of a defining row "op(a) - x" of a windowed operator, or -1.
int special_argument(const InstructionList *cons, int i, int *op) {
  const int32_t *w = cons->code;
  const int b = cons->row_begin[i], e = cons->row_end[i];
  if (e - b != 6 || w[b] != EP_PUSH_VAR || w[e - 1] != EP_MINUS || w[e - 3] != EP_PUSH_VAR)
    return -1;
  *op = w[b + 2];
  if (*op != EP_SIN && *op != EP_COS && *op != EP_TAN && *op != EP_SIGN) return -1;
  return w[b + 1];
}

void store(SolverModel *relax, GopBoxList *box, int a, double lo, double hi) {
  gopbbman_set_var_bounds(relax, a, lo, hi);
  if (box && a < box->nvars) {
    box->lb[a] = lo;
    box->ub[a] = hi;
  }
}

}  // namespace

int consprop_wide_special_args(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                               PackedTimeStamp start) {
  if (!relax || !relax->nlp_code || !relax->nlp_code->lists[1]) return 0;
  const InstructionList *cons = relax->nlp_code->lists[1];
  NlpVarTable &vars = relax->nlp_code->vars;
  const int first = cons->first_def_row >= 0 ? cons->first_def_row : cons->num_rows;
  for (int i = first; i < cons->num_rows; ++i) {
    int op = 0;
    const int a = special_argument(cons, i, &op);
    if (a < 0 || a >= std::min(nbase, vars.count) || vars.types[a] != 'C') continue;
    if (consprop_rows_reading(relax, a) != 1) continue;
    double lo = vars.lower[a], hi = vars.upper[a];
    if (op == EP_SIGN) {
      if (lo > 0 || hi < 0) continue;
      consprop_intersect(lo, hi, -1, 1, &lo, &hi);
    } else {
      const double s = vars.start ? vars.start[a] : 0.5 * (lo + hi);
      periodic_window(kTwoPi, s, &lo, &hi);
    }
    store(relax, box, a, lo, hi);
  }
  return gopbbman_callback_check(parent ? parent : relax, start, -1);
}
