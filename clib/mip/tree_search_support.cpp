// Best-bound refresh, progress line, tolerance test, bound publication and enumeration step.
#include "mip/tree_search_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/gap_test.h"
#include "mip/tree_path.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kNewSolutionBound = 9;
constexpr int kNewSolutionLine = 4;

double sign_of(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

double smallest_bound(const MipBnbContext *ctx, const NodeHeap &heap, bool with_dives) {
  double v = kInfinity;
  const auto &nodes = ctx->pool.nodes;
  for (int p = 0; p < heap.count; ++p) v = std::min(v, nodes[heap.items[p]].bound);
  for (int p = 0; p < heap.ovf_count; ++p) v = std::min(v, nodes[heap.ovf[p].node].bound);
  if (with_dives)
    for (int list = 0; list < 2; ++list)
      for (int k = 0; k < ctx->dive_count[list]; ++k)
        v = std::min(v, nodes[ctx->dive_list[list][k]].bound);
  return v;
}

// The value a record receives for the internal-sense bound b; false when nothing is written.
bool published_value(const MipBnbContext *ctx, double b, double *out) {
  const double s = sign_of(ctx);
  if (ctx->submip_mode == 1) return false;
  *out = ctx->submip_mode == 0 ? s * std::min(b, ctx->bound_limit) : b * s;
  return true;
}

// The bound the line and the tolerance test show: the parent's in sub-MIP mode 1 (the line is
// then marked), at least the parent's from mode 2 on.
double displayed_bound(const MipBnbContext *ctx, bool *marked) {
  *marked = ctx->submip_mode == 1;
  if (ctx->submip_mode == 1) return ctx->parent_bound;
  if (ctx->submip_mode >= 2) return std::max(ctx->best_bound, ctx->parent_bound);
  return ctx->best_bound;
}

void write_counters(const MipBnbContext *ctx, SolverModel *model, double seconds_left) {
  MipSolution *mip = model ? model->mip_solution : nullptr;
  if (!mip) return;
  mip->lp_count = ctx->lp_count;
  mip->branch_count = ctx->branch_count;
  mip->sim_iters = ctx->sim_iters;
  mip->bar_iters = ctx->bar_iters;
  mip->nlp_iters = ctx->nlp_iters;
  mip->active_nodes = ctx->open_count + ctx->parent_open_count;
  mip->time_to_stop = seconds_left;
}

void write_bound(SolverModel *model, double value) {
  if (model && model->mip_solution) model->mip_solution->best_bound = value;
}

void set_new_solution(SolverModel *model, int value) {
  if (model && model->mip_solution) model->mip_solution->new_ip_sol = value;
}

// Number texts of the progress line, made without the C locale: the conversions the line uses
// ("%8u" and the like, "% e", "%2.1e", "%.2f").
std::string unsigned_text(long long v, int width) {
  std::string t = std::to_string(v);
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), ' ');
  return t;
}

std::string real_text(double v, std::chars_format format, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
  return std::string(buffer, result.ptr);
}

std::string space_e(double v) {
  return (v >= 0 || std::isnan(v) ? " " : "") + real_text(v, std::chars_format::scientific, 6);
}

std::string short_e(double v) {
  return real_text(v, std::chars_format::scientific, 1);
}

std::string fixed2(double v) {
  return real_text(v, std::chars_format::fixed, 2);
}

// The three leading parts of a line: cut pass, feasibility pump, or branch and node counts.
enum class LineKind { kCutPass, kPump, kTree };

std::string line_head(const MipBnbContext *ctx, LineKind kind) {
  const int open = ctx->open_count + ctx->parent_open_count;
  switch (kind) {
    case LineKind::kCutPass:
      return "\nC(" + unsigned_text(ctx->cut_pass, 4) + ") (" +
             unsigned_text(ctx->cut_pass_cuts, 6) + ") " + unsigned_text(ctx->lp_count, 8);
    case LineKind::kPump:
      return "\n                 " + unsigned_text(ctx->lp_count, 8) + "    (" +
             short_e(ctx->pump_sum) + ")";
    default:
      return "\n " + unsigned_text(ctx->branch_count, 8) + " " + unsigned_text(open, 6) + " " +
             unsigned_text(ctx->lp_count, 8);
  }
}

void write_header(const MipBnbContext *ctx) {
  const char *columns =
      ctx->lpdata.has_nonlinear
          ? "\n\n#BRANCHs  #NODEs    #NLPs   BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n"
          : "\n\n#BRANCHs  #NODEs    #LPs    BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n";
  model_forward_log_line(ctx->model, columns);
  model_forward_log_line(
      ctx->model,
      "(CUTPASS) (NUMCUT)            (SUMFP)                                   (CODE)\n");
}

// The line for the three kinds and the three forms: without an incumbent column (log_mode 1),
// the long form with the incumbent and the incumbent's time, and the usual form with the
// heuristic marker in place of that time.
std::string progress_line(MipBnbContext *ctx, double gap, double seconds_left) {
  bool marked = false;
  const double c = displayed_bound(ctx, &marked);
  const double s = sign_of(ctx);
  double print_mul = 1;
  ZKgetModelDouParameter(ctx->model, ZK_DPARAM_OBJPRINTMUL, &print_mul);
  const PackedTimeStamp now = tstamp_now();
  const std::string t = fixed2(tstamp_centiseconds(tstamp_diff(&now, &ctx->start_time)) / 100.0);
  const std::string o = fixed2(tstamp_centiseconds(ctx->incumbent_time) / 100.0);
  const std::string mark = marked ? "(-)" : "";
  const LineKind kind = ctx->in_cut_pass && !marked ? LineKind::kCutPass
                        : ctx->in_pump              ? LineKind::kPump
                                                    : LineKind::kTree;
  // Every kind but the pump shows the bound column after its counts.
  const std::string head =
      line_head(ctx, kind) + (kind == LineKind::kPump ? "" : "  " + space_e(c * s * print_mul));
  if (ctx->log_mode == 1)
    return head + std::string(kind == LineKind::kPump ? 27 : 25, ' ') + t + "  " + o + " " + mark;
  double inc = ctx->incumbent_user_obj;
  if (ctx->log_mode >= 2)
    inc = ctx->log_best_ip;
  else if (ctx->usecutoffobj >= 2)
    inc = std::min(ctx->incumbent_user_obj * s, ctx->cutoffobj * s) * s;
  const bool long_form =
      ctx->log_mode >= 2 || (ctx->usecutoffobj > 1 && inc != ctx->incumbent_user_obj);
  const std::string opt = seconds_left >= 0 ? "(" + fixed2(seconds_left) + "opt)" : "";
  const std::string gap_part = (kind == LineKind::kPump ? "    " : "  ") +
                               space_e(inc * print_mul) + " " + short_e(gap) + "  " + t + "  ";
  if (long_form) return head + gap_part + o + " " + mark + " " + opt;
  const std::string marker = marked ? "(*H-)" : "(*H) ";
  const std::string normal_head = kind == LineKind::kCutPass ? line_head(ctx, LineKind::kTree) +
                                                                   "  " + space_e(c * s * print_mul)
                                                             : head;
  return normal_head + gap_part + marker + " " + opt;
}

}  // namespace

void bandb_publish_best_bound(MipBnbContext *ctx, double v) {
  const double s = sign_of(ctx);
  double value = 0;
  if (!published_value(ctx, v * s, &value)) return;
  write_bound(ctx->model, value);
  if (!ctx->is_submip || ctx->submip_mode >= 2) write_bound(ctx->orig_model, value);
}

void bandb_refresh_best_bound(MipBnbContext *ctx) {
  const double s = sign_of(ctx);
  double v;
  if (ctx->block_count == 0) {
    v = smallest_bound(ctx, ctx->open_heap, true);
  } else {
    v = (ctx->lpdata.obj_constant + ctx->block_obj_const) * s;
    for (int i = 0; i < ctx->block_count; ++i) {
      const double b = smallest_bound(ctx, ctx->block_heaps[i], i == ctx->cur_block);
      if (b > ctx->block_best_bound[i] && b < kInfinity) {
        ctx->block_best_bound[i] = b;
        if (ctx->block_status[i] == 3 || ctx->block_status[i] == 4)
          ctx->block_best_bound[i] = std::min(b, ctx->block_inc_obj[i] * s);
      }
      v += ctx->block_best_bound[i];
    }
  }
  if (v == kInfinity || std::max(v, ctx->best_bound) == ctx->best_bound) return;
  v = std::max(v, ctx->best_bound);
  if (ctx->submip_mode != 0) {
    ctx->best_bound = v;
    const double p = ctx->submip_mode >= 2 ? std::max(v, ctx->parent_bound) : ctx->parent_bound;
    if (ctx->mip_status == 3 && ctx->incumbent_user_obj * s < p) v = ctx->incumbent_user_obj * s;
  }
  ctx->best_bound = std::min(v, ctx->bound_limit);
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  write_counters(ctx, ctx->model, seconds_left);
  bandb_publish_best_bound(ctx, ctx->best_bound * s);
  SolverModel *target = ctx->orig_model ? ctx->orig_model : ctx->model;
  set_new_solution(target, kNewSolutionBound);
  write_counters(ctx, target, seconds_left);
  callback_dispatch(target, ctx->start_time, -1, kLocMip, 1);
  set_new_solution(target, 0);
  if (ctx->hooks.objective_cuts) ctx->hooks.objective_cuts(ctx, 0, -1);
}

int bandb_log_progress(MipBnbContext *ctx) {
  if (ctx->mip_status != 3) return 0;
  if (!ctx->is_submip && ctx->ipdata.int_col_count == 0) return 0;
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  write_counters(ctx, ctx->model, seconds_left);
  write_counters(ctx, ctx->orig_model, seconds_left);
  const bool logging = ctx->print_level > 0 && ctx->model->log_cb;
  if (ctx->log_line_count % 25 == 0 && logging) write_header(ctx);
  bandb_publish_best_bound(ctx, ctx->best_bound * sign_of(ctx));
  set_new_solution(ctx->model, kNewSolutionLine);
  callback_dispatch(ctx->model, ctx->start_time, -1, kLocMip, 0);
  set_new_solution(ctx->model, 0);
  ++ctx->log_line_count;
  if (!logging) return 0;
  model_forward_log_line(ctx->model, progress_line(ctx, gap, seconds_left).c_str());
  return 0;
}

int bandb_user_tolerance_met(MipBnbContext *ctx) {
  if (ctx->mip_status != 3 && ctx->usecutoffobj == 0) return 0;
  return bandb_tolerance_test(ctx);
}

int bandb_node_enum_step(MipBnbContext *ctx, int *error, int *outcome, int mode, int arg) {
  *error = 0;
  *outcome = 0;
  if (!ctx->hooks.enumerate_fractional) return 0;
  const int root = ctx->block_count > 0 && ctx->cur_block >= 0 ? ctx->block_root[ctx->cur_block]
                                                               : ctx->root_node;
  if (mode > 0) {
    const int rc = node_switch_path(ctx->cur_node, root, ctx, nullptr);
    if (rc) {
      *error = rc;
      return 0;
    }
  }
  const int r = ctx->hooks.enumerate_fractional(ctx, error, outcome, mode, arg);
  if (mode > 0) {
    const int rc = node_switch_path(root, ctx->cur_node, ctx, nullptr);
    if (rc) {
      *error = rc;
      return r;
    }
  }
  if (r == 0 || !ctx->hooks.solve_relaxation) return r;
  const double bound = ctx->block_count > 0 && ctx->cur_block >= 0
                           ? ctx->block_best_bound[ctx->cur_block]
                           : ctx->best_bound;
  int status = 0;
  ctx->hooks.solve_relaxation(ctx, &status, ctx->timlim, bound);
  if (status == 50 || status == 20 || status == 4) *outcome = -1;
  if (status == 3 || status == 10) *outcome = 1;
  if (status == 2001 || status == 2016 || status == 2017 || status == 2023) *error = status;
  return r;
}
