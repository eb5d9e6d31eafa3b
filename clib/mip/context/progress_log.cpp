// Progress log.
#include "mip/context/progress_log.h"

#include <algorithm>
#include <string>

#include "core/timestamp.h"
#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/log_format.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// The dispatcher sees this in the record's new-solution word while a progress row runs.
constexpr int kLocationProgressRow = 4;
// The count is tested before it is raised, so counts 0, 25, 50 and so on fall due for a header; a
// due call that does not print skips it, and the next chance comes 25 calls later.
constexpr int kHeaderEvery = 25;

// The leading part of a row: cut pass, feasibility pump, or branch and node counts.
enum class RowHead { kCutPass, kPump, kTree };

// Each head opens with the line break, and rows end without one; text logged after a row therefore
// has to bring its own break.
std::string row_head(const MipBnbContext *ctx, RowHead kind) {
  switch (kind) {
    case RowHead::kCutPass:
      return "\nC(" + log_int(ctx->progress.cut_pass, 4) + ") (" +
             log_int(ctx->progress.cut_pass_cuts, 6) + ") " + log_int(ctx->stats.lp_count, 8);
    case RowHead::kPump:
      return "\n                 " + log_int(ctx->stats.lp_count, 8) + "    (" +
             log_short_e(ctx->progress.pump_sum) + ")";
    default:
      // The node figure adds the parent's open nodes to this tree's own, the same sum
      // bandb_publish_counters stores as active_nodes.
      return "\n " + log_int(ctx->stats.branch_count, 8) + " " +
             log_int(ctx->tree.open_count + ctx->tree.parent_open_count, 6) + " " +
             log_int(ctx->stats.lp_count, 8);
  }
}

void write_header(const MipBnbContext *ctx) {
  // The first of the two leading breaks ends the row above, the second leaves an empty line. Both
  // variants must keep the same width, since the rows below are padded to fixed columns.
  const char *columns =
      ctx->lpdata.has_nonlinear
          ? "\n\n#BRANCHs  #NODEs    #NLPs   BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n"
          : "\n\n#BRANCHs  #NODEs    #LPs    BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n";
  model_forward_log_line(ctx->model, columns);
  model_forward_log_line(
      ctx->model,
      "(CUTPASS) (NUMCUT)            (SUMFP)                                   (CODE)\n");
}

// The bound the row shows (minimising sense): the parent's alone in sub-MIP mode 1 or below
// (the row is then marked), at least the parent's from mode 2 on.
double shown_bound(const MipBnbContext *ctx, bool *marked) {
  *marked = ctx->settings.submip_mode != 0 && ctx->settings.submip_mode < 2;
  if (*marked) return ctx->bounds.parent_bound;
  // In the minimising sense the larger lower bound is the tighter one: with 10 here and 12 from
  // the parent, the row shows 12.
  if (ctx->settings.submip_mode >= 2)
    return std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound);
  return ctx->bounds.best_bound;
}

// kSourceCategorizing has no case here and would come out as "(*)"; its own tag is given by
// plain_tag.
const char *source_tag(int source) {
  switch (source) {
    case kSourceKnapsack:
      return "(*K)";
    case kSourceStrongBranch:
      return "(*SB)";
    case kSourceSearch:
      return "(*SRH)";
    case kSourceTree:
      return "(*T)";
    case kSourceCuts:
      return "(*C)";
    case kSourceAdvancedHeuristic:
      return "(*AH)";
    case kSourceAdvancedBranching:
      return "(*AB)";
    case kSourceSetEnumeration:
      return "(*SE)";
    case kSourceSubBranchAndBound:
      return "(*SBB)";
    case kSourceAdvancedHeuristicInteger:
      return "(*AHI)";
    case kSourceFeasibilityPump:
      return "(*FP)";
    default:
      return "(*)";
  }
}

// The tag of an incumbent row: the closing parenthesis becomes "-)" under the minus marker.
std::string incumbent_tag(int row_kind, int source, bool marked) {
  // The heuristic kind wins over the source. The trailing blank makes the unmarked tag as wide as
  // the marked one, five characters.
  if (row_kind == kProgressHeuristicIncumbent) return marked ? "(*H-)" : "(*H) ";
  std::string tag = source_tag(source);
  // Relies on every source tag ending in its parenthesis: "(*FP)" has size 5, so the insertion at
  // 4 gives "(*FP-)".
  if (marked) tag.insert(tag.size() - 1, "-");
  return tag;
}

// The tag of rows without a source: categorizing heuristics, or the minus marker alone.
std::string plain_tag(int source, bool marked) {
  if (source == kSourceCategorizing) return marked ? "(CAT-)" : "(CAT)";
  return marked ? "(-)" : "";
}

// Texts formatted once by write_row and shared by the row layouts; opt stays empty when there are
// no seconds left to show.
struct RowValues {
  bool marked = false;
  std::string bound, time, optime, gap, opt;
};

std::string bound_only_row(const MipBnbContext *ctx, const RowValues &v, const std::string &tag) {
  const std::string tail = v.time + "  " + v.optime + " " + tag;
  // The 25 blanks stand where the integer value and gap would be. A marked row never takes the
  // cut-pass head.
  if (ctx->progress.in_cut_pass && !v.marked)
    return row_head(ctx, RowHead::kCutPass) + "  " + v.bound + std::string(25, ' ') + tail;
  // A pump row leaves out the bound, because its head already fills that space with the pump's
  // sum.
  if (ctx->progress.in_pump) return row_head(ctx, RowHead::kPump) + std::string(27, ' ') + tail;
  return row_head(ctx, RowHead::kTree) + "  " + v.bound + std::string(25, ' ') + tail;
}

// An incumbent row; `tagged` rows carry the source tag in place of the relaxation time.
std::string incumbent_row(const MipBnbContext *ctx, const RowValues &v, const std::string &value,
                          const std::string &tag, bool tagged) {
  const std::string middle = value + " " + v.gap + "  " + v.time + "  " +
                             (tagged ? "" : v.optime + " ") + tag + " " + v.opt;
  // Here the pump is tested before the cut pass, the reverse of bound_only_row, and again the
  // bound is left out.
  if (ctx->progress.in_pump) return row_head(ctx, RowHead::kPump) + "    " + middle;
  const RowHead head =
      !tagged && ctx->progress.in_cut_pass && !v.marked ? RowHead::kCutPass : RowHead::kTree;
  return row_head(ctx, head) + "  " + v.bound + "  " + middle;
}

void write_row(MipBnbContext *ctx, int row_kind, int source, double gap, double seconds_left) {
  const double s = ctx->lpdata.obj_sign;
  double print_mul = 1;
  model_get_double_param(ctx->model, ZK_DPARAM_OBJPRINTMUL, &print_mul);
  RowValues v;
  const double b = shown_bound(ctx, &v.marked);
  const PackedTimeStamp now = tstamp_now();
  // The bound is held in the minimising sense, so the objective sign turns it back to the user's;
  // the incumbent value below is already in that sense and takes only the print multiplier.
  v.bound = log_space_e(b * s * print_mul);
  v.time = log_fixed(tstamp_centiseconds(tstamp_diff(&now, &ctx->stats.start_time)) / 100.0, 2);
  v.optime = log_fixed(tstamp_centiseconds(ctx->stats.relax_time_total) / 100.0, 2);
  v.gap = log_short_e(gap);
  v.opt = seconds_left >= 0 ? "(" + log_fixed(seconds_left, 2) + "opt)" : "";
  // Log mode 2 or above shows its own value. Otherwise, with usecutoffobj at 2 or above, the
  // better of incumbent and cutoff is shown, compared in the minimising sense: for sign -1,
  // incumbent 40 and cutoff 50, min(-40, -50) is -50, which turns back into 50.
  double value = ctx->incumbent.incumbent_user_obj;
  if (ctx->progress.log_mode >= 2)
    value = ctx->progress.log_best_ip;
  else if (ctx->incumbent.usecutoffobj >= 2)
    value = s * std::min(s * ctx->incumbent.incumbent_user_obj, s * ctx->incumbent.cutoffobj);
  const bool found =
      ctx->outcome.mip_status == 3 || ctx->outcome.mip_status == 4 || ctx->outcome.mip_status == 5;
  // Log mode 1 hides the value even when a solution is found; mode 2 or above shows one even when
  // none is.
  const bool with_value =
      ((found || ctx->incumbent.usecutoffobj >= 2) && ctx->progress.log_mode != 1) ||
      ctx->progress.log_mode >= 2;
  std::string row;
  if (!with_value) {
    row = bound_only_row(ctx, v, plain_tag(source, v.marked));
  } else if (row_kind != kProgressPlain &&
             (ctx->incumbent.usecutoffobj <= 1 || value == ctx->incumbent.incumbent_user_obj)) {
    // A source tag is given only when the value shown is the incumbent's own; a better cutoff
    // value did not come from that source and goes to the plain branch.
    row = incumbent_row(ctx, v, log_space_e(value * print_mul),
                        incumbent_tag(row_kind, source, v.marked), true);
  } else {
    row = incumbent_row(ctx, v, log_space_e(value * print_mul), plain_tag(source, v.marked), false);
  }
  model_forward_log_line(ctx->model, row.c_str());
}

void set_location(SolverModel *model, int value) {
  if (model && model->mip_solution) model->mip_solution->new_ip_sol = value;
}

}  // namespace

// A seconds_left of -1 is stored as it is, so readers of time_to_stop must expect a negative
// value.
void bandb_publish_counters(const MipBnbContext *ctx, SolverModel *model, double seconds_left) {
  MipSolution *mip = model ? model->mip_solution : nullptr;
  if (!mip) return;
  mip->lp_count = ctx->stats.lp_count;
  mip->branch_count = ctx->stats.branch_count;
  mip->sim_iters = ctx->stats.sim_iters;
  mip->bar_iters = ctx->stats.bar_iters;
  mip->nlp_iters = ctx->stats.nlp_iters;
  mip->active_nodes = ctx->tree.open_count + ctx->tree.parent_open_count;
  mip->time_to_stop = seconds_left;
}

int bandb_progress_log(MipBnbContext *ctx, int row_kind, double callback_time_limit, int source) {
  // Leaving here also skips the line count, so such calls do not shift the header rhythm.
  if (!ctx->settings.is_submip && ctx->ipdata.int_col_count == 0) return 0;
  // Any nonzero log mode drops the incumbent kind, so log_best_ip is never printed with a source
  // tag.
  if (ctx->progress.log_mode != 0) row_kind = kProgressPlain;
  bool marked = false;
  const double b = shown_bound(ctx, &marked);
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  // Both records are filled before the dispatcher runs, so that a callback querying either model
  // reads the current counters.
  bandb_publish_counters(ctx, ctx->model, seconds_left);
  bandb_publish_counters(ctx, ctx->orig_model, seconds_left);
  const bool printing = ctx->settings.print_level > 0 && ctx->model->log_cb;
  if (ctx->progress.log_line_count % kHeaderEvery == 0 && printing) write_header(ctx);
  bandb_publish_best_bound(ctx, b * ctx->lpdata.obj_sign);
  // The mark must surround the dispatcher call; afterwards the word is 0, whatever it held before.
  set_location(ctx->model, kLocationProgressRow);
  callback_dispatch(ctx->model, ctx->stats.start_time, callback_time_limit, kLocMip, 0);
  set_location(ctx->model, 0);
  ++ctx->progress.log_line_count;
  // The row is written after the callback, so anything the callback logs appears between a header
  // and its first row. write_row works out the bound afresh.
  if (printing) write_row(ctx, row_kind, source, gap, seconds_left);
  return 0;
}
