/*
 * Limits the ranges the global search works on, either from known objective values or by cutting
 * very wide intervals. An objective held by a variable has its box slot and model bounds cut,
 * while one without a variable (index -1) gets constraint rows instead. For wide ranges, the test
 * computes a bound that the clamp can then apply under the same overlap conditions. Edits of model
 * bounds run over the variable table and the column bounds alike, with one index addressing the
 * same variable in both.
 */
#include "global/gop_bound_services.h"

#include <algorithm>
#include <cmath>

#include <vector>

#include "core/error_path.h"
#include "global/gop_boxlist.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr double kCutoffSlack = 1e-10;
constexpr double kPointCap = 1e6;
constexpr double kBoundCap = 1e8;

// One table of bounds of a model: its variable table or its column bounds.
struct BoundTable {
  double *lower;
  double *upper;
  int count;
};

// Zero without nonlinear code, so loops over the table never touch its null pointers.
int table_count(const SolverModel *model) {
  return model->nlp_code ? model->nlp_code->vars.count : 0;
}

// The variable table and the column bounds of a model (a missing one has no entries).
void bound_tables(SolverModel *model, BoundTable out[2]) {
  NlpVarTable *vars = model->nlp_code ? &model->nlp_code->vars : nullptr;
  out[0] = {vars ? vars->lower : nullptr, vars ? vars->upper : nullptr, table_count(model)};
  out[1] = {model->lower, model->upper, model->lower && model->upper ? model->num_cols : 0};
}

// Applies only the incumbent's side of the cutoff. The new end stops at the opposite bound, so a
// range lying wholly beyond u shrinks to a point instead of crossing: [12, 20] with u = 10 becomes
// [12, 12].
void cut_model(SolverModel *model, int j, double sense, double u) {
  if (!model) return;
  BoundTable tables[2];
  bound_tables(model, tables);
  for (BoundTable &t : tables) {
    if (j >= t.count) continue;
    if (sense > 0 && t.upper[j] > u) t.upper[j] = std::max(u, t.lower[j]);
    if (sense <= 0 && t.lower[j] < u) t.lower[j] = std::min(u, t.upper[j]);
  }
}

bool point_inside_columns(const SolverModel *model, int n, const double *point) {
  if (!point || !model->lower || !model->upper) return false;
  for (int j = 0; j < std::min(model->num_cols, n); ++j)
    if (point[j] < model->lower[j] || point[j] > model->upper[j]) return false;
  return true;
}

}  // namespace

int gopbbman_objective_cutoff(GopBoxList *box, SolverModel *om, SolverModel *am, SolverModel *cm,
                              int obj_var, double sense, double objval, double floor,
                              double margin) {
  if (obj_var < 0) return 0;
  // u is the incumbent's limit and v the floor's, both moved outward by the slack and turned into
  // the model's own sense. With sense -1, objval 10 and floor 4 give about -10 and -4, so u then
  // bounds from below.
  const double s = sense, u = (objval + kCutoffSlack) * s;
  const double v = (std::max(floor, box->floorval[0]) - kCutoffSlack) * s;
  double &lo = box->lb[obj_var], &hi = box->ub[obj_var];
  if (s > 0) {
    // The floor side goes first because the next line limits hi by the new lo. With [0, 20], v =
    // 4, u = 10 and margin 0.01 the range becomes [3.96, 10]. A v above hi falls back to just
    // below hi, which keeps the range non-empty.
    if (v > lo) lo = v <= hi ? v - std::fabs(v) * margin : hi - std::fabs(hi) * margin;
    if (hi > u) hi = std::max(u, lo);
  } else {
    if (u > lo) lo = std::min(u, hi);
    if (hi > v) hi = v >= lo ? v + std::fabs(v) * margin : lo + std::fabs(lo) * margin;
  }
  for (SolverModel *model : {om, am, cm}) cut_model(model, obj_var, s, u);
  return 0;
}

int gopbbman_wide_bounds_test(SolverModel *model, int n, int use_point, const int *nlflags,
                              const double *point, double *bound) {
  const NlpVarTable &vars = model->nlp_code->vars;
  const int count = std::min(n, vars.count);
  double b = 0;
  for (int i = 0; i < count; ++i) {
    if (!nlflags[i]) continue;
    b = std::max({b, std::fabs(vars.lower[i]), std::fabs(vars.upper[i])});
    if (use_point && point) b = std::max(b, std::fabs(point[i]));
  }
  // Before the cap, b is at least every flagged magnitude, so a range can reach beyond it only
  // when the cap lowers it.
  b = std::min(b, use_point ? kPointCap : kBoundCap);
  *bound = b;
  int wide = -1;
  for (int i = 0; i < count && wide < 0; ++i) {
    const double lo = vars.lower[i], hi = vars.upper[i];
    // Counts a range only if clamping leaves something: with b = 1e8, [-1e9, 5] is wide but [2e8,
    // 3e8] is not.
    if (nlflags[i] && ((lo < -b && -b <= hi) || (lo <= b && b < hi))) wide = i;
  }
  if (wide < 0) return 0;
  if (use_point && point_inside_columns(model, n, point)) {
    // Clamping to b would cut off this point, so the answer is 0, though *bound is already set.
    for (int i = 0; i < count; ++i)
      if (nlflags[i] && std::fabs(point[i]) > b) return 0;
  }
  return 1;
}

int gopbbman_clamp_wide_bounds(SolverModel *model, int n, const int *nlflags, double bound) {
  BoundTable tables[2];
  bound_tables(model, tables);
  for (BoundTable &t : tables) {
    for (int i = 0; i < std::min(n, t.count); ++i) {
      if (!nlflags[i]) continue;
      if (t.lower[i] < -bound && -bound <= t.upper[i]) t.lower[i] = -bound;
      if (t.upper[i] > bound && bound >= t.lower[i]) t.upper[i] = bound;
    }
  }
  return 0;
}

namespace {

constexpr double kInfinity = 1e30;

// The objective's linear part: its nonzero costs.
struct CostRow {
  std::vector<int> cols;
  std::vector<double> values;
  explicit CostRow(const SolverModel *model) {
    for (int j = 0; model->obj_coef && j < model->num_cols; ++j) {
      if (model->obj_coef[j] == 0.0) continue;
      cols.push_back(j);
      values.push_back(model->obj_coef[j]);
    }
  }
};

// The row objective - bound of `type`, in the constraint list and among the model's rows.
int add_cutoff_row(SolverModel *model, const MipModelEdits &edits, const CostRow &costs,
                   double bound, char type) {
  // The code row reads objective minus bound against zero, while the linear row holds only costs,
  // so the constant moves to the right side: 2x + 3 <= 10 is stored as 2x <= 7.
  NlpCode *c = model->nlp_code;
  const InstructionList *obj = c->lists[0];
  InstructionList *con = c->lists[1];
  ZK_CALL(linearz_copy_code(obj, con, obj->row_begin[0], obj->row_end[0]));
  ZK_CALL(linearz_push_number(con, &c->numbers, bound));
  ZK_CALL(linearz_push_op(con, EP_MINUS, 0));
  ZK_CALL(linearz_end_row(con, type));
  // The new row's index is known only once linearz_end_row has closed it.
  const int32_t r = con->num_rows - 1;
  con->row_kind[r] = obj->row_kind[0];
  con->row_nonlinear[r] = obj->row_nonlinear[0];
  const int begins[] = {0, static_cast<int>(costs.cols.size())};
  const double rhs = bound - model->obj_const;
  return edits.add_rows(model, 1, &type, nullptr, begins, costs.values.data(), costs.cols.data(),
                        &rhs);
}

}  // namespace

int gopbbman_add_cutoff_rows(SolverModel *model, const MipModelEdits &edits, double sense,
                             double ceil, double floor, int obj_var) {
  if (obj_var != -1 || !model->nlp_code || model->nlp_code->lists[0]->num_rows == 0) return 0;
  double t = 0;
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_NLP_FEASTOL, &t));
  const CostRow costs(model);
  const char upper = sense > 0 ? 'L' : 'G', lower = sense > 0 ? 'G' : 'L';
  // Adding t loosens the limit in the internal sense before the sign change: with sense -1, ceil =
  // -5 and t = 1e-6 the row is objective >= 4.999999.
  if (ceil < kInfinity) ZK_CALL(add_cutoff_row(model, edits, costs, (ceil + t) * sense, upper));
  if (floor > -kInfinity) ZK_CALL(add_cutoff_row(model, edits, costs, (floor - t) * sense, lower));
  return 0;
}
