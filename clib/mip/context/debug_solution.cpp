// The debug solution: reading the point, checking it on a model, and the checks of the search's
// steps against it (see debug_solution.h).
#include "mip/context/debug_solution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/context/sets_rewrite.h"
#include "mip/context/submip_lent_rows.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_point_map.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_presolve_seam.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "model/cut_pool.h"
#include "model/log_callbacks.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

// A step removes the point when it excludes it by more than this, relative to the magnitude of
// the bound or row (a cut built in floating point may shave a little off its exact form), up to
// a magnitude of kRelativeUpTo; beyond it by that much and the rounding of sums of the size: at
// a tolerance relative to terms of 9e10 alone, a cut that takes an integer point off by a whole
// unit went unseen.
constexpr double kPointTol = 1e-6;
constexpr double kRelativeUpTo = 1e4;
constexpr double kSumRounding = 1e-12;
constexpr double kInfiniteBound = 1e20;
constexpr double kIntegerBoundTol = 0.25;

// A number as the log shows it, free of the C locale.
std::string number_text(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10);
  return std::string(text, result.ptr);
}

double scaled_tol(double magnitude) {
  const double m = std::fabs(magnitude);
  return kPointTol * std::clamp(m, 1.0, kRelativeUpTo) + kSumRounding * m;
}

// How far a bound of column j at `bound` may lie inside the point's value before it removes the
// point: relative to the bound, but for an integer column, whose point value is whole, never
// half a unit or more (relative to a bound of 3e10 the tolerance would be 3e4, and a bound that
// takes the point's integer away would pass).
double bound_tol(const SolverModel *model, int j, double bound) {
  const double tol = scaled_tol(bound);
  return model && model->var_types && j < model->num_cols && model->var_types[j] != 'C'
             ? std::min(tol, kIntegerBoundTol)
             : tol;
}

int sense_of(const SolverModel *model) {
  return model->obj_sense < 0 ? -1 : 1;
}

bool is_integer_column(const SolverModel *model, int j) {
  return model->var_types && model->var_types[j] != 'C';
}

const char *column_name(const SolverModel *model, int j) {
  if (!model || !model->varname_text || !model->varname_offsets || j >= model->num_cols) return "";
  return model->varname_text + model->varname_offsets[j];
}

const char *row_name(const SolverModel *model, int i) {
  if (!model->conname_text || !model->conname_offsets) return "";
  return model->conname_text + model->conname_offsets[i];
}

std::string column_text(const SolverModel *model, int j) {
  const char *name = column_name(model, j);
  return "column " + std::to_string(j) + (*name ? std::string(" (") + name + ")" : "");
}

// ---- The file ----

// Splits a line into at most four blank-separated words.
int split_words(const std::string &line, std::string words[4]) {
  int count = 0;
  size_t at = 0;
  while (count < 4) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const size_t end = line.find_first_of(" \t", at);
    words[count++] = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end;
  }
  return count;
}

bool parse_number(const std::string &text, double *value) {
  const char *end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && std::isfinite(*value);
}

// The column a name stands for: the model's own names, or "C<j>" for a model without names (as
// the solution writer names them).
int column_of(SolverModel *model, const std::string &name) {
  int index = -1;
  if (model->varname_text)
    return query_variable_index(model, name.c_str(), &index) == 0 ? index : -1;
  if (name.size() < 2 || name[0] != 'C') return -1;
  const char *end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(name.data() + 1, end, index);
  return ec == std::errc() && ptr == end ? index : -1;
}

// Reads the lines of the file into x (one value per column); false with *why at the first line
// that does not fit.
bool read_values(const char *path, SolverModel *model, int columns, std::vector<double> *x,
                 std::string *why) {
  std::ifstream in(path);
  if (!in) {
    *why = std::string("cannot open ") + path;
    return false;
  }
  std::vector<char> seen(static_cast<size_t>(columns), 0);
  x->assign(static_cast<size_t>(columns), 0.0);
  std::string line, words[4];
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int count = split_words(line, words);
    if (count == 0 || words[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    // "<name> <value>" or "<index> <name> <value>".
    if (count != 2 && count != 3) {
      *why = where + "expected a column name and a value";
      return false;
    }
    const std::string &name = words[count - 2];
    double value = 0;
    if (!parse_number(words[count - 1], &value)) {
      *why = where + "no number: " + words[count - 1];
      return false;
    }
    const int j = column_of(model, name);
    if (j < 0 || j >= columns) {
      *why = where + "no column named " + name;
      return false;
    }
    (*x)[j] = value;
    seen[j] = 1;
  }
  const auto missing = std::find(seen.begin(), seen.end(), 0);
  if (missing != seen.end()) {
    *why = "no value for " + column_text(model, static_cast<int>(missing - seen.begin()));
    return false;
  }
  return true;
}

// ---- A point on a model ----

// How far a row is from holding, given its residual (right-hand side minus activity); a free
// row never counts.
double sense_violation(const SolverModel *model, int i, double residual) {
  switch (model->con_types ? model->con_types[i] : 'N') {
    case 'E':
      return std::fabs(residual);
    case 'L':
      return -residual;
    case 'G':
      return residual;
    default:
      return 0;
  }
}

std::string row_text(const SolverModel *model, int i) {
  const char *name = row_name(model, i);
  return "row " + std::to_string(i) + (*name ? std::string(" (") + name + ")" : "");
}

// The linear activity of each row at x over its first `columns` columns, and the largest term
// |a_ij x_j|: a row is held to a tolerance relative to the size of its terms, so that a row the
// presolve scaled up is held as tightly as it was before.
struct LinearRows {
  std::vector<double> activity, magnitude;
};

LinearRows linear_rows(const SolverModel *model, const std::vector<double> &x, int columns) {
  LinearRows rows{std::vector<double>(static_cast<size_t>(model->num_rows), 0.0),
                  std::vector<double>(static_cast<size_t>(model->num_rows), 0.0)};
  for (int j = 0; j < columns && j < model->num_cols; ++j)
    for (int e = model->col_begin[j]; e < model->col_begin[j] + model->col_len[j]; ++e) {
      const int i = model->a_rows[e];
      if (i >= model->num_rows) continue;
      const double term = model->a_values[e] * x[j];
      rows.activity[i] += term;
      rows.magnitude[i] = std::max(rows.magnitude[i], std::fabs(term));
    }
  return rows;
}

// The first bound, integrality or row of `model` that x breaks beyond the tolerance, as a text,
// with *amount; empty when x fits. Integer values within the tolerance are rounded in x.
std::string first_break(SolverModel *model, std::vector<double> *x, double *amount) {
  const int n = model->num_cols;
  for (int j = 0; j < n; ++j) {
    double &v = (*x)[j];
    if (is_integer_column(model, j)) {
      const double r = std::round(v);
      if (std::fabs(r - v) > kPointTol) {
        *amount = std::fabs(r - v);
        return "integrality of " + column_text(model, j);
      }
      v = r;
    }
    if (v < model->lower[j] - scaled_tol(model->lower[j])) {
      *amount = model->lower[j] - v;
      return "lower bound of " + column_text(model, j);
    }
    if (v > model->upper[j] + scaled_tol(model->upper[j])) {
      *amount = v - model->upper[j];
      return "upper bound of " + column_text(model, j);
    }
  }
  const LinearRows linear = linear_rows(model, *x, n);
  std::vector<double> slacks(static_cast<size_t>(model->num_rows), 0.0);
  int failures = 0;
  nlpeval_row_slacks(model, x->data(), slacks.data(), &failures, 0, 0);
  if (failures) return "";
  for (int i = 0; i < model->num_rows; ++i) {
    const double v = sense_violation(model, i, slacks[i]);
    if (v > scaled_tol(std::max(std::fabs(model->rhs[i]), linear.magnitude[i]))) {
      *amount = v;
      return row_text(model, i);
    }
  }
  return "";
}

void log_line(const MipDebugSolution *debug, const std::string &text) {
  if (debug->log_model) model_forward_log_line(debug->log_model, text.c_str());
}

// Records the first violation and writes its line.
void report(MipDebugSolution *debug, const char *origin, const std::string &what, double amount,
            int node, int depth) {
  if (debug->has_violation) return;
  debug->has_violation = true;
  debug->first = MipDebugViolation{origin, what, node, depth, amount};
  const std::string where =
      node < 0 ? "outside the tree"
               : "at node " + std::to_string(node) + " (depth " + std::to_string(depth) + ")";
  log_line(debug, "\nDebug solution removed by " + std::string(origin) + " " + where + ": " + what +
                      ", violation " + number_text(amount) + "\n");
}

// ---- The search's side ----

int current_depth(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  if (node < 0 || node >= static_cast<int>(ctx->tree.pool.nodes.size())) return -1;
  return ctx->tree.pool.nodes[node].depth;
}

void report_at_node(MipBnbContext *ctx, const char *origin, const std::string &what,
                    double amount) {
  report(ctx->debug, origin, what, amount, ctx->tree.cur_node, current_depth(ctx));
}

// The cutoff a node must beat, internal sense.
double cutoff_of(const MipBnbContext *ctx) {
  double cutoff = ctx->incumbent.incumbent_obj;
  if (ctx->incumbent.usecutoffobj)
    cutoff = std::min(cutoff, ctx->lpdata.obj_sign * ctx->incumbent.cutoffobj);
  return cutoff;
}

// How far a bound may lie above the point's objective before it removes the point: relative to
// the objective, and no closer than a double holds the sum of its terms at the point (an
// objective of 2 made of terms of 1e10 is computed to some 1e-5 by any relaxation).
double objective_tol(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const std::vector<double> &x = ctx->debug->x;
  double size = 0;
  for (int k = 0; k < lp.obj_count; ++k)
    if (lp.obj_index[k] < static_cast<int>(x.size()))
      size += std::fabs(lp.obj_value[k] * x[lp.obj_index[k]]);
  return scaled_tol(ctx->debug->internal_obj) + bbipdata_value_precision(size);
}

// Whether the objective `own` of the point (or of its part) lies below `value` (internal sense)
// by more than the search's tolerances.
bool below_by_tolerance(const MipBnbContext *ctx, double own, double value) {
  if (value >= 1e30) return true;
  const double tol = std::max({scaled_tol(own), ctx->settings.abs_opt_tol,
                               ctx->settings.relopttol * std::fabs(value)});
  return own + tol < value;
}

bool point_beats(const MipBnbContext *ctx, double value) {
  return below_by_tolerance(ctx, ctx->debug->internal_obj, value);
}

// The block the search works inside, or -1. There a node's bound and the block's cutoff count
// the block's own part of the objective; the rest lies in the other blocks and the
// constant.
int active_block(const MipBnbContext *ctx) {
  const BnbBlockState &bl = ctx->blocks;
  const int b = bl.cur_block;
  const bool listed = b >= 0 && b < bl.block_count &&
                      b < static_cast<int>(bl.block_column_end.size()) &&
                      b < static_cast<int>(bl.block_cutoff.size());
  return listed && static_cast<int>(ctx->debug->x.size()) >= ctx->model->num_cols ? b : -1;
}

// The point's objective as a node's bound counts it (internal sense): the part of the active
// block inside one, else the whole. Measured against the whole, every node of a block whose
// part of the objective lies above the others' would seem to remove the point.
double point_node_objective(const MipBnbContext *ctx) {
  const int b = active_block(ctx);
  if (b < 0) return ctx->debug->internal_obj;
  return ctx->lpdata.obj_sign *
         block_part_value(ctx->blocks, b, ctx->model->obj_coef, ctx->debug->x.data());
}

// Whether the point is still to be kept: its objective lies below the cutoff by more than the
// search's tolerances, and inside a block its part below the block's cutoff (a block that holds
// a part as good may drop the point's). Once a point as good is known, a step may remove this one.
bool point_protected(const MipBnbContext *ctx) {
  if (!point_beats(ctx, cutoff_of(ctx))) return false;
  const int b = active_block(ctx);
  return b < 0 || below_by_tolerance(ctx, point_node_objective(ctx), ctx->blocks.block_cutoff[b]);
}

// The bounds of column j in the current box: the working model's, narrowed by the search's
// integer bounds (which may not have reached the model yet). An integer bound at its infinite
// stand-in (a bound beyond the int range) narrows nothing: read as -2147483648 it would have
// put every point of a column in [-3e10, -1e10] outside the box, and no step was checked.
void local_bounds(const MipBnbContext *ctx, int j, double *lo, double *up) {
  *lo = ctx->model->lower[j];
  *up = ctx->model->upper[j];
  const int p = bnb_int_index(ctx, j);
  if (p < 0 || p >= static_cast<int>(ctx->ipdata.int_lower.size())) return;
  if (ctx->ipdata.int_lower[p] != kIntMinusInfinity)
    *lo = std::max(*lo, static_cast<double>(ctx->ipdata.int_lower[p]));
  if (ctx->ipdata.int_upper[p] != kIntPlusInfinity)
    *up = std::min(*up, static_cast<double>(ctx->ipdata.int_upper[p]));
}

// The first column whose bounds exclude the point, -1 for none; *amount by how much.
template <typename Bounds>
int excluded_column(const MipBnbContext *ctx, Bounds bounds, double *amount, bool *upper) {
  const std::vector<double> &x = ctx->debug->x;
  for (int j = 0; j < static_cast<int>(x.size()); ++j) {
    double lo = -kInfiniteBound, up = kInfiniteBound;
    bounds(j, &lo, &up);
    if (x[j] < lo - bound_tol(ctx->model, j, lo)) {
      *amount = lo - x[j];
      *upper = false;
      return j;
    }
    if (x[j] > up + bound_tol(ctx->model, j, up)) {
      *amount = x[j] - up;
      *upper = true;
      return j;
    }
  }
  return -1;
}

// How far pool cut `cut`, read with `sense` ('L', 'G' or 'E') and right-hand side `rhs`, is from
// holding at the point; 0 when it holds or cannot be read.
double cut_row_violation(const MipBnbContext *ctx, int cut, char sense, double rhs) {
  int length = 0, *cols = nullptr;
  double *coefs = nullptr;
  cutpool_get_cut(ctx->model, cut, nullptr, nullptr, nullptr, &length, &cols, &coefs, nullptr);
  const std::vector<double> &x = ctx->debug->x;
  double activity = 0, magnitude = std::fabs(rhs);
  for (int k = 0; k < length; ++k) {
    if (cols[k] < 0 || cols[k] >= static_cast<int>(x.size())) return 0;
    const double term = coefs[k] * x[cols[k]];
    activity += term;
    magnitude = std::max(magnitude, std::fabs(term));
  }
  const double v = sense == 'L'   ? activity - rhs
                   : sense == 'G' ? rhs - activity
                                  : std::fabs(activity - rhs);
  return v > scaled_tol(magnitude) ? v : 0;
}

// Whether the active BRANCH rows of the pool, the rows a branch holds in a subtree only, hold
// the point: a node below a row that excludes it has no part of it, whatever its bounds.
bool branch_rows_hold(const MipBnbContext *ctx) {
  int count = 0;
  if (!ctx->model || cutpool_get_status(ctx->model, &count, nullptr) != 0) return true;
  for (int cut = 0; cut < count; ++cut) {
    int8_t status = 0;
    char sense = 0;
    double rhs = 0;
    uint8_t flags = 0;
    cutpool_get_cut(ctx->model, cut, &status, &sense, nullptr, nullptr, nullptr, nullptr, &rhs);
    if (status != 1) continue;
    cutpool_get_flags(ctx->model, 1, &cut, &flags);
    if ((flags & kCutFlagBranch) && cut_row_violation(ctx, cut, sense, rhs) > 0) return false;
  }
  return true;
}

int excluded_locally(const MipBnbContext *ctx, double *amount, bool *upper) {
  return excluded_column(
      ctx, [ctx](int j, double *lo, double *up) { local_bounds(ctx, j, lo, up); }, amount, upper);
}

int excluded_globally(const MipBnbContext *ctx, double *amount, bool *upper) {
  const BnbNodeState &s = ctx->node;
  const size_t n = ctx->debug->x.size();
  if (s.col_lower.size() < n || s.col_upper.size() < n) return -1;
  return excluded_column(
      ctx,
      [&s](int j, double *lo, double *up) {
        *lo = s.col_lower[j];
        *up = s.col_upper[j];
      },
      amount, upper);
}

bool debug_usable(const MipBnbContext *ctx) {
  return ctx->debug && !ctx->debug->has_violation && !ctx->debug->left_by_dual &&
         point_protected(ctx);
}

std::string bound_text(const MipBnbContext *ctx, int j, bool upper, const char *box) {
  return std::string(upper ? "upper" : "lower") + " bound of " + column_text(ctx->model, j) +
         " in the " + box + " box";
}

// ---- The checking wrappers of the propagation slots ----

// Runs a slot between two looks at the box; a result at or below `infeasible_at` (when
// `infeasible_at` is given) claims that the box has no point.
template <typename Call>
int checked(MipBnbContext *ctx, const char *origin, Call call, int infeasible_at = INT32_MIN) {
  const MipDebugBox before = mipdebug_box_now(ctx);
  const int result = call();
  if (infeasible_at != INT32_MIN && result <= infeasible_at)
    mipdebug_check_infeasible(ctx, before, origin);
  mipdebug_box_after(ctx, before, origin);
  return result;
}

// The routine the slot of `id` held before the checks took it.
int inner_run(PropagatorId id, const MipView &view, PropagatorCall &call) {
  return view.records->debug->inner.slot(id)(view, call);
}

int checked_node_fixing(const MipView &view, PropagatorCall &call) {
  return checked(
      view.records, call.mode == 0 ? "node fixing (root)" : "node fixing (tree)",
      [&] { return inner_run(PropagatorId::kNodeFixing, view, call); }, -1);
}

int checked_root_probing(const MipView &view, PropagatorCall &call) {
  return checked(
      view.records, "probing", [&] { return inner_run(PropagatorId::kRootProbing, view, call); },
      -1);
}

int checked_node_preprocess(const MipView &view, PropagatorCall &call) {
  MipBnbContext *ctx = view.records;
  const MipDebugBox before = mipdebug_box_now(ctx);
  const int rc = inner_run(PropagatorId::kNodePreprocess, view, call);
  if (rc == 0 && call.outcome.changes < 0)
    mipdebug_check_infeasible(ctx, before, "node preprocessing");
  mipdebug_box_after(ctx, before, "node preprocessing");
  return rc;
}

int checked_implied_int_bounds(const MipView &view, PropagatorCall &call) {
  MipBnbContext *ctx = view.records;
  const MipDebugBox before = mipdebug_box_now(ctx);
  const int r = inner_run(PropagatorId::kImpliedIntBounds, view, call);
  const char *origin = "implied integer bounds";
  const int column = call.column;
  if (r < 0) mipdebug_check_infeasible(ctx, before, origin);
  if (r > 0 && before.local && debug_usable(ctx) &&
      column < static_cast<int>(ctx->debug->x.size())) {
    const double v = ctx->debug->x[column];
    const int lower = call.implied_lower, upper = call.implied_upper;
    if ((r & 1) && v < lower - bound_tol(ctx->model, column, lower))
      report_at_node(ctx, origin, "implied lower bound of " + column_text(ctx->model, column),
                     lower - v);
    if ((r & 2) && v > upper + bound_tol(ctx->model, column, upper))
      report_at_node(ctx, origin, "implied upper bound of " + column_text(ctx->model, column),
                     v - upper);
  }
  return r;
}

int checked_propagate_implications(const MipView &view, PropagatorCall &call) {
  return checked(
      view.records, "implications of a fixed binary",
      [&] { return inner_run(PropagatorId::kImplications, view, call); }, -1);
}

int checked_propagate_node(const MipView &view, PropagatorCall &call) {
  return checked(
      view.records, "node propagation",
      [&] { return inner_run(PropagatorId::kNodePropagation, view, call); }, -1);
}

int checked_root_tighten_bounds(const MipView &view, PropagatorCall &call) {
  return checked(
      view.records, "root tightening",
      [&] { return inner_run(PropagatorId::kRootTightening, view, call); }, -1);
}

int checked_reduced_cost_fixing(const MipView &view, PropagatorCall &call) {
  return checked(
      view.records, "reduced-cost fixing",
      [&] { return inner_run(PropagatorId::kReducedCostFixing, view, call); }, -1);
}

int checked_subtree_fixing(const MipView &view, PropagatorCall &call) {
  MipBnbContext *ctx = view.records;
  const MipDebugBox before = mipdebug_box_now(ctx);
  const int rc = inner_run(PropagatorId::kSubtreeFixing, view, call);
  if (rc == 0) mipdebug_box_after(ctx, before, "subtree reduced-cost fixing");
  return rc;
}

void wrap_propagation_slots(MipBnbContext *ctx) {
  NodePropagationSeam &seam = ctx->propagation;
  ctx->debug->inner = seam;
  seam.slot(PropagatorId::kNodeFixing) = checked_node_fixing;
  seam.slot(PropagatorId::kRootProbing) = checked_root_probing;
  seam.slot(PropagatorId::kNodePreprocess) = checked_node_preprocess;
  seam.slot(PropagatorId::kImpliedIntBounds) = checked_implied_int_bounds;
  seam.slot(PropagatorId::kImplications) = checked_propagate_implications;
  seam.slot(PropagatorId::kNodePropagation) = checked_propagate_node;
  seam.slot(PropagatorId::kRootTightening) = checked_root_tighten_bounds;
  seam.slot(PropagatorId::kReducedCostFixing) = checked_reduced_cost_fixing;
  seam.slot(PropagatorId::kSubtreeFixing) = checked_subtree_fixing;
}

void set_node_holds(MipBnbContext *ctx, bool holds) {
  const int node = ctx->tree.cur_node;
  if (node < 0) return;
  std::vector<signed char> &marks = ctx->debug->node_holds;
  try {
    if (static_cast<int>(marks.size()) <= node) marks.resize(static_cast<size_t>(node) + 1, -1);
  } catch (const std::bad_alloc &) {
    return;
  }
  marks[node] = holds ? 1 : 0;
}

// The first row of the working model the point breaks, as a text; empty when none. It names
// what a pruned node's relaxation had against the point when no bound did.
std::string broken_model_row(const MipBnbContext *ctx) {
  const SolverModel *model = ctx->model;
  const std::vector<double> &x = ctx->debug->x;
  const LinearRows rows = linear_rows(model, x, static_cast<int>(x.size()));
  for (int i = 0; i < model->num_rows; ++i) {
    const double v = sense_violation(model, i, model->rhs[i] - rows.activity[i]);
    if (v > scaled_tol(std::max(std::fabs(model->rhs[i]), rows.magnitude[i])))
      return "; row " + std::to_string(i) + " of the working model breaks it by " + number_text(v);
  }
  return "";
}

// The active pool cut that the point breaks the most, for the report of a prune or a bound that
// removes a point its box holds. Its break may lie within the check's tolerance, which is relative
// to the cut's terms, and still remove the point from the relaxation together with the rows:
// a cut of terms of 1e4 that breaks it by 2e-6 does so beside a row that leaves its column no
// room.
std::string worst_cut_row(const MipBnbContext *ctx) {
  int count = 0;
  if (!ctx->model || cutpool_get_status(ctx->model, &count, nullptr) != 0) return "";
  const std::vector<double> &x = ctx->debug->x;
  int worst = -1;
  double worst_break = 0;
  uint8_t worst_type = 0;
  for (int cut = 0; cut < count; ++cut) {
    int8_t status = 0;
    char sense = 0;
    uint8_t type = 0;
    int length = 0, *cols = nullptr;
    double *coefs = nullptr, rhs = 0;
    cutpool_get_cut(ctx->model, cut, &status, &sense, &type, &length, &cols, &coefs, &rhs);
    if (status != 1) continue;
    double activity = 0;
    for (int k = 0; k < length; ++k)
      if (cols[k] >= 0 && cols[k] < static_cast<int>(x.size())) activity += coefs[k] * x[cols[k]];
    const double v = sense == 'L' ? activity - rhs : sense == 'G' ? rhs - activity : 0;
    if (v > worst_break) {
      worst = cut;
      worst_break = v;
      worst_type = type;
    }
  }
  if (worst < 0) return "";
  return "; pool cut " + std::to_string(worst) + " (type " + std::to_string(worst_type) +
         ") breaks it by " + number_text(worst_break);
}

// Whether a tree node's own change keeps the point: a bound, or a cut row it holds in its
// subtree; a change of a model row is taken to keep it.
bool change_keeps(const MipBnbContext *ctx, const BnbChangeRecord &change) {
  const std::vector<double> &x = ctx->debug->x;
  const int j = change.index;
  const double v = change.value;
  if (change.kind == kChangeCutLe || change.kind == kChangeCutGe || change.kind == kChangeCutEq) {
    if (j < ctx->lpdata.row_count) return true;
    const char sense = change.kind == kChangeCutLe ? 'L' : change.kind == kChangeCutGe ? 'G' : 'E';
    return cut_row_violation(ctx, j - ctx->lpdata.row_count, sense, v) == 0;
  }
  if (j < 0 || j >= static_cast<int>(x.size())) return true;
  switch (change.kind) {
    case kChangeIntUpper:
    case kChangeUpper:
      return x[j] <= v + bound_tol(ctx->model, j, v);
    case kChangeIntLower:
    case kChangeLower:
      return x[j] >= v - bound_tol(ctx->model, j, v);
    default:
      return true;
  }
}

// Whether the fixing list of a tree node keeps the point: an entry c fixes column c at 1, ~c at
// 0; the entries of rows and local cuts are taken to keep it.
bool fixings_keep(const MipBnbContext *ctx, int node) {
  const BnbNodePool &pool = ctx->tree.pool;
  const std::vector<double> &x = ctx->debug->x;
  const int n = static_cast<int>(x.size());
  for (int e = pool.nodes[node].fix_head; e >= 0 && e < static_cast<int>(pool.bins.size());
       e = pool.bins[e].next) {
    const int code = pool.bins[e].code;
    const int j = code >= 0 ? code : ~code;
    if (j >= n) continue;
    if (std::fabs(x[j] - (code >= 0 ? 1.0 : 0.0)) > kPointTol) return false;
  }
  return true;
}

int holding_leaf(const MipBnbContext *ctx, int node, int levels);

// Of the leaves below `node` (its children, `levels` levels down at most) that keep the point,
// the one of the lowest bound; -1 when none does.
int lowest_holding_leaf_below(const MipBnbContext *ctx, int node, int levels) {
  const std::vector<BnbNode> &nodes = ctx->tree.pool.nodes;
  const BnbNode &at = nodes[node];
  int best = -1;
  for (const int child :
       {at.flags & kNodeChild0 ? at.child0 : -1, at.flags & kNodeChild1 ? at.child1 : -1}) {
    if (child < 0 || child >= static_cast<int>(nodes.size())) continue;
    const int leaf = holding_leaf(ctx, child, levels - 1);
    if (leaf >= 0 && (best < 0 || nodes[leaf].bound < nodes[best].bound)) best = leaf;
  }
  return best;
}

// `node` itself when its change and fixings keep the point and nothing was made below it (or
// the levels ran out), else the lowest holding leaf below it; -1 when it excludes the point.
int holding_leaf(const MipBnbContext *ctx, int node, int levels) {
  const BnbNode &at = ctx->tree.pool.nodes[node];
  if (!change_keeps(ctx, at.change) || !fixings_keep(ctx, node)) return -1;
  if (!(at.flags & (kNodeChild0 | kNodeChild1)) || levels <= 0) return node;
  return lowest_holding_leaf_below(ctx, node, levels);
}

}  // namespace

void mipdebug_check_branch(MipBnbContext *ctx, int node) {
  if (!debug_usable(ctx) || node < 0 || node >= static_cast<int>(ctx->tree.pool.nodes.size()))
    return;
  const BnbNode &at = ctx->tree.pool.nodes[node];
  if (!(at.flags & (kNodeChild0 | kNodeChild1)) || !mipdebug_box_now(ctx).local) return;
  ++ctx->debug->checks;
  // The nodes a branch makes lie a few levels down at most (a change-only node inserted above a
  // child, a child branched inside at once).
  constexpr int kBranchLevels = 8;
  const int leaf = lowest_holding_leaf_below(ctx, node, kBranchLevels);
  if (leaf < 0) return report_at_node(ctx, "branching", "no child of the node holds the point", 0);
  const double bound = ctx->tree.pool.nodes[leaf].bound;
  const double over = bound - point_node_objective(ctx);
  if (over > objective_tol(ctx))
    report_at_node(ctx, "branching",
                   "the child " + std::to_string(leaf) + " that holds the point has bound " +
                       number_text(bound) + " above the point's objective",
                   over);
}

bool mipdebug_region_holds(const MipBnbContext *ctx, const SubMipLentRows *rows) {
  if (!ctx->debug || !mipdebug_box_now(ctx).local) return false;
  if (!rows) return true;
  const std::vector<double> &x = ctx->debug->x;
  for (int i = 0; i < rows->count(); ++i) {
    double activity = 0, magnitude = std::fabs(rows->rhs[i]);
    for (int e = rows->begin[i]; e < rows->begin[i + 1]; ++e) {
      const int j = rows->columns[e];
      if (j < 0 || j >= static_cast<int>(x.size())) return false;
      const double term = rows->coefficients[e] * x[j];
      activity += term;
      magnitude = std::max(magnitude, std::fabs(term));
    }
    const double r = rows->rhs[i] - activity;
    const double v = rows->senses[i] == 'E' ? std::fabs(r) : rows->senses[i] == 'L' ? -r : r;
    if (v > scaled_tol(magnitude)) return false;
  }
  return true;
}

void mipdebug_check_region_claim(MipBnbContext *ctx, bool region_held, double region_best,
                                 const char *origin) {
  if (!region_held || !debug_usable(ctx)) return;
  ++ctx->debug->checks;
  if (point_beats(ctx, region_best))
    report_at_node(
        ctx, origin,
        "the region it searched to its end holds the point" +
            (region_best < 1e30 ? ", below its best " + number_text(region_best) : std::string()),
        region_best < 1e30 ? region_best - ctx->debug->internal_obj : 0);
}

namespace {

// A copy of the point to move; false when there is no memory for it (the check is then skipped).
bool copy_of_point(const MipDebugSolution &debug, std::vector<double> *out) {
  try {
    *out = debug.x;
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The point becomes the moved one, whose objective differs by change.
void take_moved_point(MipBnbContext *ctx, std::vector<double> *moved, double change) {
  MipDebugSolution *debug = ctx->debug;
  debug->x = std::move(*moved);
  debug->objective += change;
  debug->internal_obj = ctx->lpdata.obj_sign * debug->objective;
}

}  // namespace

void mipdebug_check_part_fixing(MipBnbContext *ctx, int count, const int *cols,
                                const double *values, const double *costs, const char *origin) {
  if (!debug_usable(ctx) || !mipdebug_box_now(ctx).global) return;
  MipDebugSolution *debug = ctx->debug;
  ++debug->checks;
  std::vector<double> moved;
  if (!copy_of_point(*debug, &moved)) return;
  double own = 0, fixed = 0, size = 0;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= static_cast<int>(moved.size())) return;
    own += costs[j] * moved[j];
    fixed += costs[j] * values[k];
    size = std::max({size, std::fabs(costs[j] * moved[j]), std::fabs(costs[j] * values[k])});
    moved[j] = values[k];
  }
  const double worse = ctx->lpdata.obj_sign * (fixed - own);
  if (worse > scaled_tol(size))
    return report_at_node(ctx, origin,
                          "the part it fixed costs " + number_text(fixed) +
                              " against the point's " + number_text(own),
                          worse);
  double amount = 0;
  const std::string broken = first_break(ctx->model, &moved, &amount);
  if (!broken.empty())
    return report_at_node(ctx, origin, "the part it fixed breaks the working model's " + broken,
                          amount);
  take_moved_point(ctx, &moved, fixed - own);
}

void mipdebug_follow_dual_move(MipBnbContext *ctx, int column, bool is_lower, double value,
                               const char *origin) {
  if (!debug_usable(ctx) || !mipdebug_box_now(ctx).global) return;
  MipDebugSolution *debug = ctx->debug;
  if (column < 0 || column >= static_cast<int>(debug->x.size())) return;
  const double x = debug->x[column];
  if (is_lower ? value <= x + kPointTol : value >= x - kPointTol) return;
  ++debug->checks;
  std::vector<double> moved;
  if (!copy_of_point(*debug, &moved)) return;
  moved[column] = value;
  const double c = bblpdata_objective_coef(&ctx->lpdata, column);
  const double change = c * (value - x);
  const double size = std::max(std::fabs(c * x), std::fabs(c * value));
  double amount = 0;
  if (ctx->lpdata.obj_sign * change <= scaled_tol(size) &&
      first_break(ctx->model, &moved, &amount).empty()) {
    take_moved_point(ctx, &moved, change);
    return;
  }
  debug->left_by_dual = true;
  log_line(debug, "\nDebug solution left by a dual reduction of " + std::string(origin) + " at " +
                      column_text(ctx->model, column) +
                      ", which keeps another optimum; nothing more is checked\n");
}

void mipdebug_check_bound_claim(MipBnbContext *ctx, double bound, const char *origin) {
  if (!debug_usable(ctx) || !mipdebug_box_now(ctx).global) return;
  ++ctx->debug->checks;
  const double over = bound - ctx->debug->internal_obj;
  if (over > objective_tol(ctx))
    report_at_node(ctx, origin, "best bound " + number_text(bound) + " above the point's objective",
                   over);
}

std::unique_ptr<MipDebugSolution> mipdebug_read_file(const char *path, SolverModel *model,
                                                     int columns, std::string *why) {
  std::unique_ptr<MipDebugSolution> debug(new (std::nothrow) MipDebugSolution());
  if (!debug) {
    *why = "out of memory";
    return nullptr;
  }
  try {
    if (columns != model->num_cols) {
      *why = "the model has columns the file cannot name";
      return nullptr;
    }
    if (!read_values(path, model, columns, &debug->x, why)) return nullptr;
    double amount = 0;
    const std::string broken = first_break(model, &debug->x, &amount);
    if (!broken.empty()) {
      *why = "the point breaks the " + broken + " by " + number_text(amount);
      return nullptr;
    }
    int failures = 0;
    debug->objective = nlpeval_objective(model, debug->x.data(), &failures);
    for (int j = 0; model->obj_coef && j < columns; ++j)
      debug->objective_size += std::fabs(model->obj_coef[j] * debug->x[j]);
    if (failures) {
      *why = "the objective cannot be evaluated at the point";
      return nullptr;
    }
  } catch (const std::bad_alloc &) {
    *why = "out of memory";
    return nullptr;
  }
  debug->log_model = model;
  debug->sense = sense_of(model);
  return debug;
}

std::unique_ptr<MipDebugSolution> mipdebug_from_environment(SolverModel *model, int columns) {
  const char *path = std::getenv(kDebugSolutionSetting);
  if (!path || !*path) return nullptr;
  std::string why;
  std::unique_ptr<MipDebugSolution> debug = mipdebug_read_file(path, model, columns, &why);
  if (!debug) {
    model_forward_log_line(
        model, ("\nDebug solution " + std::string(path) + " not used: " + why + "\n").c_str());
    return nullptr;
  }
  const char *stop = std::getenv(kDebugStopSetting);
  debug->stop_on_violation = stop && std::strcmp(stop, "1") == 0;
  log_line(debug.get(), "\nDebug solution " + std::string(path) + " read: objective " +
                            number_text(debug->objective) + "\n");
  return debug;
}

bool mipdebug_follow_rewriting(MipDebugSolution *debug, SolverModel *model, int columns) {
  std::string broken;
  double amount = 0;
  try {
    std::vector<double> x(static_cast<size_t>(model->num_cols), 0.0);
    std::copy(debug->x.begin(), debug->x.begin() + std::min<size_t>(debug->x.size(), columns),
              x.begin());
    if (!bnbsolve_fill_added_binaries(model, columns, x.data())) {
      log_line(debug, "\nDebug solution: the sets' binaries have no values; the check is off\n");
      return false;
    }
    broken = first_break(model, &x, &amount);
    debug->x.swap(x);
    debug->rewritten = model;
    debug->rewritten_from = columns;
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (broken.empty()) return true;
  log_line(debug, "\nDebug solution: the point breaks the " + broken +
                      " of the sets' rewriting by " + number_text(amount) + "; the check is off\n");
  return false;
}

namespace {

// The slack columns the presolve appends to inequality rows have no image in its records (the
// forward map leaves them at 0): a continuous column of cost 0 whose single entry, +1 or -1,
// lies in an equation takes the value that row leaves it, when that lies within its bounds. The
// reduced model then holds a point of the same objective, and the check follows that point.
void place_slack_values(SolverModel *model, std::vector<double> *x) {
  std::vector<double> residual(static_cast<size_t>(model->num_rows), 0.0);
  int failures = 0;
  nlpeval_row_slacks(model, x->data(), residual.data(), &failures, 0, 0);
  if (failures || !model->con_types) return;
  for (int j = 0; j < model->num_cols; ++j) {
    if (is_integer_column(model, j) || model->col_len[j] != 1 ||
        (model->obj_coef && model->obj_coef[j] != 0))
      continue;
    const int e = model->col_begin[j], i = model->a_rows[e];
    const double a = model->a_values[e];
    if (i >= model->num_rows || model->con_types[i] != 'E' || std::fabs(a) != 1) continue;
    const double v = (*x)[j] + residual[i] / a;
    if (v < model->lower[j] - scaled_tol(model->lower[j]) ||
        v > model->upper[j] + scaled_tol(model->upper[j]))
      continue;
    (*x)[j] = v;
    residual[i] = 0;
  }
}

// Carries the point into the reduced model through the presolve's records and checks it there.
bool map_through_presolve(MipDebugSolution *debug, void *presolve_data, SolverModel *reduced) {
  std::vector<double> mapped(static_cast<size_t>(reduced->num_cols), 0.0);
  if (kMipPresolve.forward(presolve_data, debug->x.data(), mapped.data()) != 0) {
    // Aggregated literals, for one, have no forward form: the presolved model is searched
    // unchecked rather than against a guessed point.
    log_line(debug,
             "\nDebug solution: the presolve's records do not map the point; the check "
             "is off for the presolved model\n");
    return false;
  }
  place_slack_values(reduced, &mapped);
  double amount = 0;
  const std::string broken = first_break(reduced, &mapped, &amount);
  if (!broken.empty())
    report(debug, "MIP presolve", "the presolved model's " + broken, amount, -1, -1);
  int failures = 0;
  const double objective = nlpeval_objective(reduced, mapped.data(), &failures);
  if (!failures && std::fabs(objective - debug->objective) > scaled_tol(debug->objective))
    report(debug, "MIP presolve",
           "the presolved objective at the point (" + number_text(objective) +
               ") differs from the model's (" + number_text(debug->objective) + ")",
           std::fabs(objective - debug->objective), -1, -1);
  debug->x.swap(mapped);
  // The reduced model numbers its columns anew: the rewriting's binaries are no longer placed.
  debug->rewritten = nullptr;
  return true;
}

// A column the records pushed since the last pass took out at a fixed value.
struct Fixing {
  int column;
  double value;
};

// The fixings of the records pushed since the last pass, the pass's first first. A column a
// merge of the same records folded into another is left out: the merged column carries its
// value, and its fixing only closes it.
std::vector<Fixing> pass_fixings(const PresolveStack &stack, int from_top) {
  std::vector<Fixing> fixings;
  std::vector<int> merged;
  int ti = stack.int_top, td = stack.double_top;
  while (ti > from_top) {
    int ni = 0, nd = 0;
    if (!mippre_record_size(stack.int_items, ti, &ni, &nd) || ni > ti || nd > td) break;
    const int32_t *ints = stack.int_items + ti - ni;
    const double *doubles = stack.double_items + td - nd;
    if (ints[ni - 1] == kMipRecFixed)
      fixings.push_back({ints[0], doubles[0]});
    else if (ints[ni - 1] == kMipRecFixedInteger)
      fixings.push_back({ints[1], static_cast<double>(ints[0])});
    else if (ints[ni - 1] == kMipRecMerged)
      merged.push_back(ints[0]);
    ti -= ni;
    td -= nd;
  }
  std::reverse(fixings.begin(), fixings.end());
  std::sort(merged.begin(), merged.end());
  const auto folded = [&](const Fixing &f) {
    return std::binary_search(merged.begin(), merged.end(), f.column);
  };
  fixings.erase(std::remove_if(fixings.begin(), fixings.end(), folded), fixings.end());
  return fixings;
}

bool fixing_keeps(const Fixing &f, const std::vector<double> &image) {
  if (f.column < 0 || f.column >= static_cast<int>(image.size())) return true;
  return std::fabs(image[f.column] - f.value) <= scaled_tol(f.value);
}

bool bounds_keep(const MipPresolveContext *ctx, int j, double v) {
  const double lo = ctx->lower[j], up = ctx->upper[j];
  return v >= lo - scaled_tol(lo) && v <= up + scaled_tol(up);
}

// Whether live row i holds at the image (the terms of the columns still in the model; the
// presolve moved the others into the right-hand side). A row with a slack column the presolve
// appended, which has no image, is taken to hold.
bool row_keeps(const MipPresolveContext *ctx, int i, const std::vector<double> &image) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  double activity = 0, largest = std::fabs(ctx->rhs[i]);
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    if (j >= static_cast<int>(image.size())) return true;
    activity += rw->value[p] * image[j];
    largest = std::max(largest, std::fabs(rw->value[p] * image[j]));
  }
  const double excess = activity - ctx->rhs[i];
  const int sense = lp->row_sense[i];
  const double violation = sense == kSenseLess      ? excess
                           : sense == kSenseGreater ? -excess
                           : sense == kSenseEqual   ? std::fabs(excess)
                                                    : 0;
  return violation <= scaled_tol(largest);
}

// Whether live column j and its live rows hold the image.
bool column_keeps(const MipPresolveContext *ctx, int j, const std::vector<double> &image) {
  if (!bounds_keep(ctx, j, image[j])) return false;
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(ctx->lp, i) && !row_keeps(ctx, i, image))
      return false;
  }
  return true;
}

// The first column a dual reduction moved (marked in `dual`) that the pass left without the
// point's image: taken out at another value, bounded away from it, or in a row the reduction
// made tight that the image leaves slack; -1 for none.
int left_by_dual_move(const MipPresolveContext *ctx, const std::vector<Fixing> &fixings,
                      const std::vector<double> &image, const std::vector<char> &dual) {
  if (dual.size() != image.size()) return -1;
  for (const Fixing &f : fixings)
    if (!fixing_keeps(f, image) && dual[f.column]) return f.column;
  for (int j = 0; j < static_cast<int>(image.size()); ++j)
    if (dual[j] && ctx->col_status[j] >= 0 && !column_keeps(ctx, j, image)) return j;
  return -1;
}

// The scratch of a trial move of the point: the point to move, its image, and every fixing of
// the records so far. False when memory runs out.
struct PointMove {
  std::vector<double> x, moved;
  std::vector<Fixing> all;
};
bool start_point_move(const MipDebugSolution *debug, const MipPresolveContext *ctx,
                      std::size_t image_size, PointMove *m) {
  try {
    m->x = debug->x;
    m->moved.assign(image_size, 0.0);
    m->all = pass_fixings(*ctx->stack, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The fixings the image held must hold the moved image; the pass's others are followed in turn.
bool image_fixings_hold(const std::vector<Fixing> &all, const std::vector<double> &image,
                        const std::vector<double> &moved) {
  for (const Fixing &g : all)
    if (fixing_keeps(g, image) && !fixing_keeps(g, moved)) return false;
  return true;
}

// A binary of the rewriting of sets taken out at another value than the image: where the point
// of the caller's columns allows the binary that value, the point's binaries take it (with the
// rest of its group), as long as every fixing and bound so far holds the new image.
bool follow_binary_fixing(MipDebugSolution *debug, const MipPresolveContext *ctx,
                          const PresolveStack &so_far, const Fixing &f,
                          std::vector<double> *image) {
  if (!debug->rewritten || f.column < debug->rewritten_from) return false;
  PointMove m;
  if (!start_point_move(debug, ctx, image->size(), &m)) return false;
  std::vector<double> &x = m.x, &moved = m.moved;
  if (!bnbsolve_refill_added_binary(debug->rewritten, debug->rewritten_from, f.column, f.value,
                                    x.data()) ||
      mippre_map_point_forward(so_far, x.data(), moved.data(), nullptr) != 0)
    return false;
  if (!image_fixings_hold(m.all, *image, moved)) return false;
  for (int j = 0; j < static_cast<int>(moved.size()); ++j)
    if (ctx->col_status[j] >= 0 && !bounds_keep(ctx, j, moved[j])) return false;
  debug->x.swap(x);
  image->swap(moved);
  return true;
}

// A column taken out at another value than the image that moves alone (the records so far map
// the point with it moved, shifted or scaled as they shift or scale it, to the same image
// elsewhere): when the moved point holds the model the presolve started from and costs no more
// there, the reduced model keeps a point as good, as a reduction that argues from the costs (an
// empty column, a dual fixing) may choose, and the point follows.
bool follow_column_fixing(MipDebugSolution *debug, const MipPresolveContext *ctx,
                          const PresolveStack &so_far, const Fixing &f,
                          std::vector<double> *image) {
  SolverModel *model = debug->presolve_model;
  const int j = f.column;
  if (!model || j < 0 || j >= model->num_cols || j >= static_cast<int>(debug->x.size()) ||
      j >= static_cast<int>(image->size()))
    return false;
  PointMove m;
  if (!start_point_move(debug, ctx, image->size(), &m)) return false;
  std::vector<double> &x = m.x, &moved = m.moved;
  std::vector<double> check;
  // The records may have shifted or scaled the column: its image moves by `slope` per unit.
  x[j] += 1;
  if (mippre_map_point_forward(so_far, x.data(), moved.data(), nullptr) != 0) return false;
  const double slope = moved[j] - (*image)[j];
  if (!(std::fabs(slope) > kPointTol)) return false;
  x[j] = debug->x[j] + (f.value - (*image)[j]) / slope;
  if (mippre_map_point_forward(so_far, x.data(), moved.data(), nullptr) != 0) return false;
  for (int k = 0; k < static_cast<int>(moved.size()); ++k)
    if (k != j && moved[k] != (*image)[k]) return false;
  if (!fixing_keeps(f, moved)) return false;
  const double c = model->obj_coef ? model->obj_coef[j] : 0, change = c * (x[j] - debug->x[j]);
  if (debug->sense * change > scaled_tol(std::fabs(c * x[j]) + std::fabs(c * debug->x[j])))
    return false;
  if (!image_fixings_hold(m.all, *image, moved)) return false;
  double amount = 0;
  try {
    check = x;
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!first_break(model, &check, &amount).empty()) return false;
  debug->x.swap(x);
  image->swap(moved);
  debug->objective += change;
  return true;
}

// A presolve pass against the point (records above from_top): the fixings that keep a point as
// good move the point first; then a column a dual reduction moved away from the point's image
// ends the check (another optimum is kept); else the first column the pass took out at another
// value than the image, else the first live column whose bounds exclude the image, is the
// violation.
void check_pass(MipDebugSolution *debug, const MipPresolveContext *ctx, const char *tag,
                int from_top) {
  const int n = ctx->stack->orig_ncols;
  if (debug->has_violation || debug->left_by_dual || static_cast<int>(debug->x.size()) != n) return;
  if (ctx->watch.use_cutoff &&
      !(debug->sense * (ctx->watch.cutoff - debug->objective) > scaled_tol(debug->objective)))
    return;
  // Before the column map the columns keep their places: the image has the caller's columns.
  PresolveStack so_far = *ctx->stack;
  so_far.reduced_ncols = n;
  std::vector<double> image;
  std::vector<Fixing> fixings;
  try {
    image.assign(static_cast<size_t>(n), 0.0);
    fixings = pass_fixings(*ctx->stack, from_top);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (mippre_map_point_forward(so_far, debug->x.data(), image.data(), nullptr) != 0) return;
  ++debug->checks;
  const std::string origin = std::string("MIP presolve pass ") + tag;
  // Fixings that keep a point as good move the point first: a dual reduction may have chosen it.
  for (const Fixing &f : fixings)
    if (!fixing_keeps(f, image) && !follow_binary_fixing(debug, ctx, so_far, f, &image))
      follow_column_fixing(debug, ctx, so_far, f, &image);
  const int left = left_by_dual_move(ctx, fixings, image, debug->dual_moved);
  if (left >= 0) {
    debug->left_by_dual = true;
    log_line(debug, "\nDebug solution left by a dual reduction of " + origin + " at " +
                        column_text(nullptr, left) +
                        ", which keeps another optimum; nothing more is checked\n");
    return;
  }
  for (const Fixing &f : fixings)
    if (!fixing_keeps(f, image))
      return report(debug, origin.c_str(),
                    column_text(nullptr, f.column) + " taken out at " + number_text(f.value) +
                        " (the point has " + number_text(image[f.column]) + ")",
                    std::fabs(image[f.column] - f.value), -1, -1);
  for (int j = 0; j < n; ++j) {
    if (ctx->col_status[j] < 0 || bounds_keep(ctx, j, image[j])) continue;
    const bool below = image[j] < ctx->lower[j];
    return report(debug, origin.c_str(),
                  std::string(below ? "lower" : "upper") + " bound of " + column_text(nullptr, j),
                  below ? ctx->lower[j] - image[j] : image[j] - ctx->upper[j], -1, -1);
  }
}

void check_presolve_pass(void *data, const MipPresolveContext *ctx, const char *tag) {
  auto *debug = static_cast<MipDebugSolution *>(data);
  // A presolve that discarded its records starts them again.
  const int from_top = debug->presolve_top <= ctx->stack->int_top ? debug->presolve_top : 0;
  debug->presolve_top = ctx->stack->int_top;
  check_pass(debug, ctx, tag, from_top);
  std::fill(debug->dual_moved.begin(), debug->dual_moved.end(), 0);
}

void note_infeasible_pass(void *data, const char *tag) {
  auto *debug = static_cast<MipDebugSolution *>(data);
  try {
    debug->infeasible_pass = tag;
  } catch (const std::bad_alloc &) {
  }
}

// A dual reduction moves column j's bounds: the next pass check looks at it first.
void note_dual_move(void *data, int column) {
  auto *debug = static_cast<MipDebugSolution *>(data);
  if (column >= 0 && column < static_cast<int>(debug->dual_moved.size()))
    debug->dual_moved[column] = 1;
}

}  // namespace

bool mipdebug_check_presolve(MipDebugSolution *debug, MipPresolveOutcome outcome,
                             void *presolve_data, SolverModel *model, SolverModel *reduced,
                             bool has_cutoff, double cutoff) {
  if (debug->left_by_dual) return false;
  // A point as good is known already: every later step may remove this one.
  if (has_cutoff &&
      !(sense_of(model) * (cutoff - debug->objective) > scaled_tol(debug->objective))) {
    log_line(debug, "\nDebug solution: a known point is as good; nothing more is checked\n");
    return false;
  }
  try {
    switch (outcome) {
      case MipPresolveOutcome::kReduced:
        return map_through_presolve(debug, presolve_data, reduced);
      case MipPresolveOutcome::kCallersModel: {
        double amount = 0;
        std::vector<double> x = debug->x;
        const std::string broken = first_break(model, &x, &amount);
        if (!broken.empty())
          report(debug, "MIP presolve", "the model's tightened " + broken, amount, -1, -1);
        return true;
      }
      case MipPresolveOutcome::kInfeasible: {
        const std::string origin = debug->infeasible_pass.empty()
                                       ? std::string("MIP presolve")
                                       : "MIP presolve pass " + debug->infeasible_pass;
        report(debug, origin.c_str(), "the model declared infeasible", 0, -1, -1);
        return true;
      }
      default:
        return true;
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
}

MipPassWatch mipdebug_presolve_watch(MipDebugSolution *debug, SolverModel *model) {
  debug->presolve_model = model;
  MipPassWatch watch;
  watch.after_pass = check_presolve_pass;
  watch.declared_infeasible = note_infeasible_pass;
  watch.data = debug;
  try {
    debug->dual_moved.assign(debug->x.size(), 0);
    watch.dual_move = note_dual_move;
  } catch (const std::bad_alloc &) {
    // Without the marks a dual move that leaves the point is reported as a removal.
  }
  return watch;
}

void mipdebug_check_settled_optimum(MipDebugSolution *debug, double settled_objective, int sense) {
  const double worse = sense * (settled_objective - debug->objective);
  if (worse > scaled_tol(debug->objective))
    report(debug, "MIP presolve", "the settled optimum " + number_text(settled_objective), worse,
           -1, -1);
}

void mipdebug_check_verdict(MipDebugSolution *debug, const MipDebugVerdict &verdict) {
  const double point = debug->objective;
  const double tol =
      std::max({scaled_tol(point) + bbipdata_value_precision(debug->objective_size),
                verdict.abs_tol, verdict.rel_tol * std::max(std::fabs(verdict.objective), 1.0)});
  if (verdict.status == ZK_STATUS_OPTIMAL) {
    const double worse = debug->sense * (verdict.objective - point);
    if (worse > tol)
      report(debug, "final verdict", "optimal at " + number_text(verdict.objective), worse, -1, -1);
  } else if (verdict.status == ZK_STATUS_INFEASIBLE) {
    if (!verdict.has_cutoff || debug->sense * (verdict.cutoff - point) > tol)
      report(debug, "final verdict", "infeasible while the point holds", 0, -1, -1);
  }
}

void mipdebug_attach(MipBnbContext *ctx, MipDebugSolution *debug) {
  if (!debug) return;
  if (static_cast<int>(debug->x.size()) != ctx->lpdata.col_count) {
    log_line(debug, "\nDebug solution: the searched model has " +
                        std::to_string(ctx->lpdata.col_count) + " columns, the point " +
                        std::to_string(debug->x.size()) + "; the check is off\n");
    return;
  }
  ctx->debug = debug;
  debug->internal_obj = ctx->lpdata.obj_sign * debug->objective;
  double amount = 0;
  std::vector<double> x = debug->x;
  const std::string broken = first_break(ctx->model, &x, &amount);
  if (!broken.empty())
    report(debug, "search set-up", "the working model's " + broken, amount, -1, -1);
  wrap_propagation_slots(ctx);
}

MipDebugBox mipdebug_box_now(const MipBnbContext *ctx) {
  if (!ctx->debug) return {};
  double amount = 0;
  bool upper = false;
  return MipDebugBox{excluded_locally(ctx, &amount, &upper) < 0 && branch_rows_hold(ctx),
                     excluded_globally(ctx, &amount, &upper) < 0};
}

namespace {

// A binary of the rewriting of sets that a bound change moved off the point: where the point of
// the caller's columns allows the binary the other value, the point's binaries take it (with the
// rest of its group), as long as the moved point keeps the boxes that held it and the model's
// rows. Only while the point has the rewritten model's columns (no presolve renumbered them).
bool follow_binary_bound(MipBnbContext *ctx, const MipDebugBox &before, int j, bool upper) {
  MipDebugSolution *debug = ctx->debug;
  if (!debug->rewritten || j < debug->rewritten_from ||
      static_cast<int>(debug->x.size()) != debug->rewritten->num_cols)
    return false;
  std::vector<double> moved;
  if (!copy_of_point(*debug, &moved) ||
      !bnbsolve_refill_added_binary(debug->rewritten, debug->rewritten_from, j, upper ? 0 : 1,
                                    moved.data()))
    return false;
  double amount = 0;
  bool side = false;
  debug->x.swap(moved);
  const bool holds = (!before.global || excluded_globally(ctx, &amount, &side) < 0) &&
                     (!before.local || excluded_locally(ctx, &amount, &side) < 0) &&
                     first_break(ctx->model, &debug->x, &amount).empty();
  if (!holds) debug->x.swap(moved);
  return holds;
}

}  // namespace

void mipdebug_box_after(MipBnbContext *ctx, const MipDebugBox &before, const char *origin) {
  if (!debug_usable(ctx) || !(before.local || before.global)) return;
  ++ctx->debug->checks;
  double amount = 0;
  bool upper = false;
  if (before.global) {
    const int j = excluded_globally(ctx, &amount, &upper);
    if (j >= 0 && !follow_binary_bound(ctx, before, j, upper))
      return report_at_node(ctx, origin, bound_text(ctx, j, upper, "global"), amount);
  }
  if (before.local) {
    const int j = excluded_locally(ctx, &amount, &upper);
    if (j >= 0 && !follow_binary_bound(ctx, before, j, upper))
      report_at_node(ctx, origin, bound_text(ctx, j, upper, "node's"), amount);
  }
}

void mipdebug_check_infeasible(MipBnbContext *ctx, const MipDebugBox &before, const char *origin) {
  if (!debug_usable(ctx) || !before.local) return;
  report_at_node(ctx, origin, "the node declared infeasible while its box holds the point", 0);
}

MipDebugTentativeRows::MipDebugTentativeRows(MipBnbContext *ctx) : debug_(ctx->debug) {
  if (debug_) ++debug_->tentative;
}

MipDebugTentativeRows::~MipDebugTentativeRows() {
  if (debug_) --debug_->tentative;
}

MipDebugHeuristicRegion::MipDebugHeuristicRegion(MipBnbContext *ctx) : debug_(ctx->debug) {
  if (!debug_) return;
  ++debug_->heuristic_regions;
  outside_at_entry_ = debug_->outside_region;
}

MipDebugHeuristicRegion::~MipDebugHeuristicRegion() {
  if (!debug_) return;
  --debug_->heuristic_regions;
  debug_->outside_region = outside_at_entry_;
}

void mipdebug_check_cut(MipBnbContext *ctx, int sense, double rhs, int nnz, const int *cols,
                        const double *coefs, const char *tag) {
  if (!debug_usable(ctx)) return;
  MipDebugSolution *debug = ctx->debug;
  if (debug->tentative == 0 && debug->outside_region) return;
  if (!mipdebug_box_now(ctx).local) return;
  const std::vector<double> &x = debug->x;
  double activity = 0, magnitude = std::fabs(rhs);
  for (int k = 0; k < nnz; ++k) {
    if (cols[k] < 0 || cols[k] >= static_cast<int>(x.size())) return;
    const double term = coefs[k] * x[cols[k]];
    activity += term;
    magnitude = std::max(magnitude, std::fabs(term));
  }
  const double r = rhs - activity;
  const double v = sense == 0 ? std::fabs(r) : (sense > 0 ? -r : r);
  const bool cuts_point = v > scaled_tol(magnitude);
  if (debug->tentative > 0) {
    if (cuts_point && debug->heuristic_regions > 0) debug->outside_region = true;
    return;
  }
  ++debug->checks;
  if (cuts_point)
    report_at_node(ctx, tag && *tag ? tag : "cut without tag",
                   "cut of " + std::to_string(nnz) + " entries", v);
}

void mipdebug_check_prune(MipBnbContext *ctx, const char *reason) {
  if (!ctx->debug) return;
  const bool holds = mipdebug_box_now(ctx).local;
  set_node_holds(ctx, holds);
  if (!holds || !debug_usable(ctx)) return;
  ++ctx->debug->checks;
  report_at_node(ctx, reason,
                 "the node's box holds the point" + broken_model_row(ctx) + worst_cut_row(ctx), 0);
}

void mipdebug_check_node_bound(MipBnbContext *ctx, double bound) {
  if (!ctx->debug) return;
  const bool holds = mipdebug_box_now(ctx).local;
  set_node_holds(ctx, holds);
  if (!holds || !debug_usable(ctx)) return;
  ++ctx->debug->checks;
  const double over = bound - point_node_objective(ctx);
  if (over > objective_tol(ctx))
    report_at_node(ctx, "node relaxation",
                   "bound " + number_text(bound) + " above the point's objective" +
                       broken_model_row(ctx) + worst_cut_row(ctx),
                   over);
}

MipSubDebug::MipSubDebug(MipDebugSolution *parent, SolverModel *model, const char *origin)
    : parent_(parent), origin_(origin) {
  if (!parent || parent->has_violation || static_cast<int>(parent->x.size()) != model->num_cols)
    return;
  for (int j = 0; j < model->num_cols; ++j) {
    const double v = parent->x[j];
    if (v < model->lower[j] - scaled_tol(model->lower[j]) ||
        v > model->upper[j] + scaled_tol(model->upper[j]))
      return;
  }
  own_.reset(new (std::nothrow) MipDebugSolution());
  if (!own_) return;
  try {
    own_->x = parent->x;
  } catch (const std::bad_alloc &) {
    own_.reset();
    return;
  }
  own_->objective = parent->objective;
  own_->sense = parent->sense;
  own_->log_model = parent->log_model;
  own_->stop_on_violation = parent->stop_on_violation;
}

MipSubDebug::~MipSubDebug() {
  if (!own_ || !own_->has_violation) return;
  const MipDebugViolation &v = own_->first;
  // The sub-MIP wrote its line already; the search records it as its own.
  parent_->has_violation = true;
  parent_->first = v;
  parent_->first.origin = std::string(origin_) + ": " + v.origin;
}

const MipDebugViolation *mipdebug_first_violation(const MipDebugSolution *debug) {
  return debug && debug->has_violation ? &debug->first : nullptr;
}

bool mipdebug_stop_requested(const MipBnbContext *ctx) {
  return ctx->debug && ctx->debug->has_violation && ctx->debug->stop_on_violation;
}
