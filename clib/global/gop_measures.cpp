/*
 * Judges points, bounds and objective values for the search, by plain measures and by two tests of
 * a stored solution. Both tests fetch the point from the LP, MIP or global record and evaluate the
 * constraint rows with the instruction interpreter, each row being compared with zero according to
 * its type. The feasibility check evaluates at the point itself and allows a tolerance chosen from
 * the model; the integrality check instead builds a tiny box around the point and asks whether
 * each row's interval enclosure admits its side. A row that cannot be evaluated fails both tests,
 * while the infeasibility average passes over it.
 */
#include "global/gop_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/alloc.h"
#include "global/global_params.h"
#include "mip/context/mip_params.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/nlp_params.h"

namespace {

constexpr int kConstraintProgram = 1;
constexpr double kRelFloor = 1e-10;
// Doubles as a marker: check_feasibility takes a tolerance below this value to mean that the model
// has nonlinear terms.
constexpr double kNoRowTolerance = 1e30;
constexpr double kHugeCoefficient = 1e10;
constexpr double kTinyRhs = 5e-15;
constexpr double kModerateBound = 1e6;

// The nearest integer, halves rounding away from zero.
double nearest_integer(double v) {
  return std::round(v);
}

// The value an integrality test with tolerance f rounds v to.
double rounded_within(double v, double f) {
  // With f = 1e-6, 2.9999995 is shifted to 3.0000005 and cut to 3, whereas 2.7 is cut to 2 and so
  // lies 0.7 away, which the caller's distance test rejects.
  if (std::fabs(v) <= f) return 0;
  return std::trunc(v > 0 ? v + f : v - f);
}

const InstructionList *constraint_list(const SolverModel *model) {
  const NlpCode *code = model->nlp_code;
  return code ? code->lists[kConstraintProgram] : nullptr;
}

// Plain evaluation without interval bounds; the result means something only when *ok is true.
double row_value(SolverModel *model, int row, const double *x, bool *ok) {
  double v = 0;
  *ok = executenlp_run(model, 1, kConstraintProgram, row, 0, 0, 0, x, nullptr, nullptr, &v, nullptr,
                       nullptr, nullptr) == 0;
  return v;
}

// Rows are stored with the right-hand side moved over, so zero is the limit. A type other than E,
// G or L has no violation.
double violation_of(char type, double v) {
  if (type == 'E') return std::fabs(v);
  if (type == 'G') return v < 0 ? -v : 0;
  if (type == 'L') return v > 0 ? v : 0;
  return 0;
}

// A source that is neither LP nor MIP selects the global record; the result is null when the
// chosen record is absent.
const double *source_point(const SolverModel *model, int source) {
  if (source == kFromLp) return model->lp_solution ? model->lp_solution->x : nullptr;
  if (source == kFromMip) return model->mip_solution ? model->mip_solution->x : nullptr;
  return model->gop_solution ? model->gop_solution->x : nullptr;
}

bool integral_within(const NlpVarTable &vars, const double *x, double f) {
  for (int j = 0; j < vars.count; ++j) {
    if (vars.types[j] == 'C') continue;
    const double r = rounded_within(x[j], f);
    if (std::fabs(x[j] - r) > f) return false;
    // A binary at 2 is integral but still rejected.
    if (vars.types[j] == 'B' && r != 0 && r != 1) return false;
  }
  return true;
}

// Whether the enclosure [lo, up] of a row admits its side.
bool enclosure_admits(char type, double lo, double up) {
  // Admitting means only that the side is not ruled out over the box: [-1e-9, 2e-9] passes an
  // equality, [1e-9, 2e-9] does not.
  if (type == 'E') return lo <= 0 && up >= 0;
  if (type == 'L') return lo <= 0;
  if (type == 'G') return up >= 0;
  return true;
}

bool rows_admit_box(SolverModel *model, const double *x, const double *lo, const double *up) {
  const InstructionList *rows = constraint_list(model);
  if (!rows) return true;
  for (int i = 0; i < rows->num_rows; ++i) {
    double v = 0, rlo = 0, rup = 0;
    if (executenlp_run(model, 1, kConstraintProgram, i, 0, 0, 0, x, lo, up, &v, nullptr, &rlo,
                       &rup) != 0)
      return false;
    if (!enclosure_admits(rows->row_type[i], rlo, rup)) return false;
  }
  return true;
}

// Index -1 means that nothing failed. The index counts variables or rows, depending on which test
// filled it.
struct Failure {
  int index = -1;
  double violation = 0;
};

bool has_nonlinear_terms(const SolverModel *model) {
  const NlpCode *code = model->nlp_code;
  return code && (code->con_nl_entries > 0 || code->obj_nl_vars > 0);
}

// Whether the model's largest instruction coefficient is huge and stands in the objective or in
// an equality row.
bool huge_coefficient_in_objective_or_equation(const SolverModel *model,
                                               const InstructionList *rows) {
  if (std::fabs(model->instr_coef_max) <= kHugeCoefficient) return false;
  const int row = model->instr_coef_max_con;
  // A negative row index places the coefficient in the objective.
  return row < 0 || (rows && row < rows->num_rows && rows->row_type[row] == 'E');
}

// The tolerance a row's value may miss its side by: wider when the objective is not fixed over
// the variable bounds, widest when a huge coefficient makes the values imprecise.
double row_tolerance(SolverModel *model, const double *x) {
  if (!has_nonlinear_terms(model)) return kNoRowTolerance;
  const double feastol = model->nlp_params->nlp_feastol;
  const NlpVarTable &vars = model->nlp_code->vars;
  double v = 0, lo = 0, up = 0;
  // Encloses the objective over the full variable bounds; equal ends mean it is constant there.
  const bool ok =
      model->nlp_code->lists[0] && executenlp_run(model, 1, 0, 0, 0, 0, 0, x, vars.lower,
                                                  vars.upper, &v, nullptr, &lo, &up) == 0;
  // Tested first, so a huge coefficient gives at least 0.1 even when the objective is constant.
  // The other cases give at least 1e-4 for a constant objective and 0.005 otherwise, also when the
  // objective cannot be evaluated. The feasibility tolerance can only raise these values.
  if (huge_coefficient_in_objective_or_equation(model, constraint_list(model)))
    return std::max(0.1, feastol);
  if (ok && lo == up) return std::max(1e-4, feastol);
  return std::max(0.005, feastol);
}

// The first variable outside its bounds or off an integer, or none.
Failure bound_or_integrality_failure(const SolverModel *model, const double *x) {
  const NlpVarTable &vars = model->nlp_code->vars;
  const double boxtol = model->gop_params->gop_boxtol, flttol = model->nlp_params->gop_flttol;
  const double inttol = model->mip_params->mip_inttol;
  const double relinttol = model->mip_params->mip_relinttol;
  for (int j = 0; j < vars.count; ++j) {
    const double v = x[j];
    // Variable failures are reported as negative amounts, whereas failing rows report a positive
    // one, so a caller can tell the two kinds apart by sign.
    if (vars.lower[j] - v > boxtol) return {j, -(vars.lower[j] - v)};
    if (v - vars.upper[j] > boxtol) return {j, -(v - vars.upper[j])};
    if (vars.types[j] == 'C') continue;
    const double r = nearest_integer(v), d = std::fabs(v - r);
    // Both the absolute and the relative distance must pass. Near zero the relative one falls back
    // to the absolute distance, which avoids dividing by zero.
    const double relative = std::fabs(r) > flttol ? d / std::fabs(r) : d;
    if (d > inttol || relative > relinttol) return {j, -d};
  }
  return {};
}

// Whether the row value g misses its side by more than t; nonlinear rows with a small
// right-hand side are also held to the side relatively.
bool row_fails(const InstructionList &rows, int i, double g, double t, bool nonlinear,
               double feastol) {
  const char type = rows.row_type[i];
  const double miss = violation_of(type, g);
  if ((type == 'E' && std::fabs(g) > t) || (type == 'L' && g > t) || (type == 'G' && g < -t))
    return true;
  if (!nonlinear || !rows.row_kind || rows.row_kind[i] != kRowKindNonlinear || !rows.row_rhs)
    return false;
  const double s = rows.row_rhs[i];
  // A small right-hand side would drown in the absolute tolerance. With t = 0.005, s = 0.001 and
  // an L row at g = 0.0001, the absolute test passes, but g / s = 0.1 exceeds t, so the row fails
  // if 0.0001 is also above feastol. The test on `miss` keeps rows that satisfy their side from
  // failing here.
  return std::fabs(s) > kTinyRhs && std::fabs(s) < t && miss > feastol && std::fabs(g / s) > t;
}

}  // namespace

// True only when a exceeds b by more than half the tolerance both absolutely and in the measure
// gop_optchkmd selects. With a tolerance of 1e-6, values 3e-7 apart are better in neither order.
int gopbbman_is_better(const SolverModel *model, double a, double b) {
  const double half_tol = 0.5 * model->gop_params->gop_opttol;
  const double d = a - b;
  const double e =
      gopbbman_reldiff(model->gop_params->gop_optchkmd, a, b, model->nlp_params->gop_flttol);
  return e > half_tol && d > half_tol;
}

// With n = 0 the results are 0 for the maximum and 1e30 for the minimum.
int gopbbman_abs_range(int n, const double *v, double *maxabs, double *minabs) {
  double hi = 0, lo = 1e30;
  for (int i = 0; i < n; ++i) {
    hi = std::max(hi, std::fabs(v[i]));
    lo = std::min(lo, std::fabs(v[i]));
  }
  if (maxabs) *maxabs = hi;
  if (minabs) *minabs = lo;
  return 0;
}

// The floor passed to the relative difference is there for components near zero; an empty vector
// gives 0.
double gopbbman_rms_reldiff(int n, const double *a, const double *b) {
  if (n <= 0) return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double q = gopbbman_reldiff(2, a[i], b[i], kRelFloor);
    sum += q * q;
  }
  return std::sqrt(sum / n);
}

// Differences of 3 and 4 give an rms of sqrt(12.5), about 3.54, and a maximum of 4.
void gopbbman_vector_distance(const double *a, const double *b, int n, double *rms,
                              double *maxabs) {
  double sum = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    const double d = a[i] - b[i];
    sum += d * d;
    largest = std::max(largest, std::fabs(d));
  }
  if (rms) *rms = n > 0 ? std::sqrt(sum / n) : 0;
  if (maxabs) *maxabs = largest;
}

void gopbbman_int_violation(const SolverModel *model, const double *x, double *max, int *index) {
  double largest = 0;
  int at = -1;
  for (int j = 0; j < model->num_cols; ++j) {
    if (!model->var_types || model->var_types[j] == 'C') continue;
    const double d = std::fabs(x[j] - nearest_integer(x[j]));
    // The first integer column is taken even at distance 0, so index -1 means that there is no
    // integer column; ties keep the earlier one.
    if (at < 0 || d > largest) {
      largest = d;
      at = j;
    }
  }
  if (max) *max = largest;
  if (index) *index = at;
}

void gopbbman_point_infeasibility(SolverModel *model, int obj_var, int obj_con, double *x,
                                  double *avg_inf, double *max_infeas, int *max_ndx,
                                  double *sub_obj) {
  const InstructionList *rows = constraint_list(model);
  const int count = rows ? rows->num_rows : 0;
  // Without an objective row the objective variable itself is the value. Otherwise -1e30 stands
  // until the objective row has been evaluated.
  double objective = obj_con < 0 && obj_var >= 0 ? x[obj_var] : -1e30;
  double sum = 0, largest = 0;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    if (i == obj_con && obj_var >= 0) {
      const double kept = x[obj_var];
      // Zeroing the objective variable leaves the rest of the row: for a row f(x) - z, the value
      // at z = 0 is f(x). The entry is restored at once, but x must be writable and not shared
      // during the call.
      x[obj_var] = 0;
      const double v = row_value(model, i, x, &ok);
      x[obj_var] = kept;
      if (ok) objective = v;
      continue;
    }
    const double v = violation_of(rows->row_type[i], row_value(model, i, x, &ok));
    if (!ok || v <= 0) continue;
    sum += v;
    if (v > largest) {
      largest = v;
      at = i;
    }
  }
  // The divisor counts all rows, including satisfied ones and the objective row: violations 0.2
  // and 0.6 in four rows average 0.2.
  if (avg_inf) *avg_inf = sum / std::max(1, count);
  if (max_infeas) *max_infeas = largest;
  if (max_ndx) *max_ndx = at;
  if (sub_obj) *sub_obj = objective;
}

int gopbbman_check_feasibility(SolverModel *model, int source, int *index, double *violation) {
  const double *x = source_point(model, source);
  Failure worst;
  auto answer = [&](int result, const Failure &f) {
    if (index) *index = f.index;
    if (violation) *violation = f.violation;
    return result;
  };
  // A missing point or program is reported as infeasible with index -1 and violation 1e30.
  if (!x || !model->nlp_code) return answer(0, {-1, kNoRowTolerance});
  const double t = row_tolerance(model, x);
  const bool nonlinear = t < kNoRowTolerance;
  // Models without nonlinear terms skip the bound and integer tests, and their rows get the 1e30
  // tolerance, so in practice only a failed evaluation rejects them.
  if (nonlinear) {
    const Failure f = bound_or_integrality_failure(model, x);
    if (f.index >= 0) return answer(0, f);
  }
  const InstructionList *rows = constraint_list(model);
  const int count = rows ? rows->num_rows : 0;
  const double feastol = model->nlp_params->nlp_feastol;
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    const double g = row_value(model, i, x, &ok);
    if (!ok) return answer(0, {i, kNoRowTolerance});
    const double miss = violation_of(rows->row_type[i], g);
    // Kept for the accepting answer, which reports the largest miss that the tolerance let
    // through; a rejection reports the first failing row instead.
    if (miss > worst.violation) worst = {i, miss};
    if (row_fails(*rows, i, g, t, nonlinear, feastol)) return answer(0, {i, std::fabs(g)});
  }
  return answer(1, worst);
}

int gopbbman_bounds_moderate(const SolverModel *model, int skip, const double *lo, const double *hi,
                             int *ok) {
  const int *counts = model->nlp_col_len;
  *ok = 1;
  for (int j = 0; j < model->num_cols; ++j) {
    // Columns with a zero count do not matter here; without counts, every column except `skip` is
    // tested. A bound of exactly 1e6 still passes.
    if (j == skip || (counts && counts[j] == 0)) continue;
    if (std::fabs(lo[j]) > kModerateBound || std::fabs(hi[j]) > kModerateBound) *ok = 0;
  }
  return 0;
}

int gopbbman_check_integrality(SolverModel *model, int source) {
  const double *x = source_point(model, source);
  const NlpVarTable &vars = model->nlp_code->vars;
  if (!x) return 0;
  const double f = model->nlp_params->gop_flttol, w = model->gop_params->gop_boxtol;
  // An LP point is not tested for integers. A global point is tested only when the variable table
  // has integer variables.
  const bool test_integers = source == kFromMip || (source == kFromGop && vars.n_intvar > 0);
  if (test_integers && !integral_within(vars, x, f)) return 0;
  double *lo = nullptr, *up = nullptr;
  const uint64_t n = static_cast<uint64_t>(std::max(vars.count, 0));
  if (mem_alloc_doubles(&lo, n, __FILE__, __LINE__) != 0 ||
      mem_alloc_doubles(&up, n, __FILE__, __LINE__) != 0) {
    std::free(lo);
    return 0;  // not verified: an unchecked point must not pass a rigorous test
  }
  for (int j = 0; j < vars.count; ++j) {
    // The half-width is w up to |v| = 1 and w times |v| above. With w = 0.001, v = 0.5 gives
    // [0.499, 0.501] and v = -200 gives [-200.2, -199.8]; taking the minimum and maximum over both
    // products keeps the ends in order for negative v.
    const double v = x[j], a = v * (1 + w), b = v * (1 - w);
    lo[j] = std::min({a, b, v - w});
    up[j] = std::max({a, b, v + w});
  }
  const bool admits = rows_admit_box(model, x, lo, up);
  std::free(lo);
  std::free(up);
  return admits ? 1 : 0;
}
