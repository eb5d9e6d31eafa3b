// The block passes of the restricted sub-MIP (see submip_blocks.h).
#include "mip/heuristics/submip_blocks.h"

#include <algorithm>
#include <new>
#include <vector>

#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/submip_request.h"
#include "mip/heuristics/submip_column_changes.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/heuristics/submip_support.h"
#include "mip/propagation/probe_closure.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kNoCutoff = 1e30;

// A column of an integer type that the passes may make continuous and type back.
bool integer_type(const SubMipShape &shape, int j) {
  return !shape.col_types.empty() && shape.col_types[j] != 'C' &&
         submip_retypable(shape.col_types[j]);
}

// One pass over the blocks: the caller's data, the objective's dense costs and the undo record.
class BlockPasses {
 public:
  BlockPasses(MipBnbContext *ctx, const SubMipSettings &base, SubMipReference *r,
              const SubMipBlockCall &call)
      : ctx_(ctx), base_(base), r_(r), call_(call) {}

  bool allocate() {
    const int n = ctx_->lpdata.col_count;
    if (!outside_.reserve(n) || !inside_.reserve(n)) return false;
    try {
      widened_.reserve(ctx_->ipdata.int_col_count);
      cost_.assign(n, 0.0);
      point_.assign(n, 0.0);
    } catch (const std::bad_alloc &) {
      return false;
    }
    const BbLpData &lp = ctx_->lpdata;
    for (size_t k = 0; k < lp.obj_index.size(); ++k) cost_[lp.obj_index[k]] = lp.obj_value[k];
    return true;
  }

  int run(int *improved) {
    const BnbBlockState &bl = ctx_->blocks;
    const double *reference = call_.reference_point;
    if (!reference && std::all_of(bl.block_status.begin(), bl.block_status.begin() + bl.block_count,
                                  [](int s) { return s >= kBlockHasPart; }))
      reference = bl.block_solution.data();
    MipSolution *mip = ctx_->model->mip_solution;
    mip->status = kSubMipStatusUnknown;
    int code = 0;
    for (int b = 0; b < bl.block_count; ++b) {
      if (bl.block_status[b] == kBlockClosed) continue;
      // A block whose pass ends at its own limit leaves the next block its turn, but not once
      // the solve's time or the caller's deadline is spent: every further block would start a
      // search that stops at once, one after another, far past the limit on many blocks.
      if (submip_time_left(ctx_) == 0) return ZKERR_TIME_LIMIT;
      // A block's pass that ends at its own iteration limit leaves the next block its turn as
      // a pass at its time budget does; the caller's limit spent ends the passes.
      code = submip_callers_code(ctx_, solve_block(b, reference, improved));
      if (code == ZKERR_ITERATION_LIMIT || code == ZKERR_USER_INTERRUPT ||
          code == ZKERR_BRANCH_LIMIT)
        break;
    }
    return code;
  }

 private:
  bool in_block(int j, int b) const { return ctx_->blocks.col_block[j] == b + 1; }

  // The columns outside block b held at the reference point: the objective the sub-MIP must
  // beat, the block's own stored part included when it has one; *kind 2 then, else 0.
  double hold_at_reference(int b, const double *ref, int *kind) {
    const SubMipShape &m = *call_.shape;
    const BnbNodeState &g = ctx_->node;
    double level = ctx_->lpdata.obj_constant;
    for (int j = 0; j < ctx_->lpdata.col_count; ++j) {
      if (in_block(j, b)) continue;
      if (integer_type(m, j)) outside_.retype(m, j, 'C');
      if (g.col_lower[j] == g.col_upper[j]) {
        level += cost_[j] * g.col_lower[j];
        continue;
      }
      const double v = std::clamp(ref[j], g.col_lower[j], g.col_upper[j]);
      level += cost_[j] * v;
      // Both bounds meet the value, whatever the caller's fixings made of them.
      if (m.lower[j] != v) outside_.set_lower(m, j, v);
      if (m.upper[j] != v) outside_.set_upper(m, j, v);
    }
    *kind = 0;
    if (ctx_->blocks.block_status[b] == kBlockHasPart) {
      level += ctx_->blocks.block_inc_obj[b];
      *kind = 2;
    }
    return level;
  }

  // The integer columns for which `take` holds get their global bounds back where the caller
  // changed them.
  template <typename Take>
  void take_back_fixings(SubMipColumnChanges *changes, Take take) {
    const BbIpData &ip = ctx_->ipdata;
    const SubMipShape &m = *call_.shape;
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      if (!take(j)) continue;
      if (call_.saved_lb[p] != ip.int_lower[p] && m.lower[j] != ctx_->node.col_lower[j])
        changes->set_lower(m, j, ctx_->node.col_lower[j]);
      if (call_.saved_ub[p] != ip.int_upper[p] && m.upper[j] != ctx_->node.col_upper[j])
        changes->set_upper(m, j, ctx_->node.col_upper[j]);
    }
  }

  // The integer columns outside block b made continuous, the caller's fixings on them taken
  // back.
  void relax_other_blocks(int b) {
    const SubMipShape &m = *call_.shape;
    const BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      if (!in_block(j, b) && integer_type(m, j)) outside_.retype(m, j, 'C');
    }
    take_back_fixings(&outside_, [&](int j) { return !in_block(j, b); });
  }

  int int_columns_in(int b) const {
    const BbIpData &ip = ctx_->ipdata;
    int count = 0;
    for (int p = 0; p < ip.int_col_count; ++p) count += in_block(ip.int_col_list[p], b);
    return count;
  }

  // One sub-MIP of block b under a work limit; its cutoff and gap reference are the block's
  // level: a search with a known part to beat ends once its bound shows that nothing beats the
  // level, a search without one runs to its end or its limits. A second pass's presolve starts
  // from the search's conflict graph (a first pass's from none), and it runs as outside the
  // fixing driver.
  int solve_pass(double work_limit, int kind, double level, bool second_pass) {
    SubMipSettings s = base_;
    // The time left now, not when the first block began.
    const double left = submip_time_left(ctx_);
    if (left >= 0)
      s.time_limit = s.time_limit_copy = s.time_limit < 0 ? left : std::min(s.time_limit, left);
    s.parent_graph = second_pass ? ctx_->conflict_graph : nullptr;
    if (second_pass) s.in_fixing_driver = 0;
    submip_set_budget(&s, submip_budget_within_left(ctx_, work_limit));
    s.cutoff_flag = kind;
    s.cutoff_objective = level;
    s.parent_cutoff = kNoCutoff;
    s.solution_mode = kind < 2 ? 1 : 2;
    s.target_objective = level;
    SubMipReport report;
    return submip_solve_counted(ctx_, &s, &report);
  }

  // The block part of the sub-MIP's point offered to the blocks; a new incumbent becomes the
  // reference. Returns the offer's error.
  int offer(int *improved) {
    MipSolution *mip = ctx_->model->mip_solution;
    const int n = ctx_->lpdata.col_count;
    mip->status = kSubMipStatusUnknown;
    std::copy(mip->x, mip->x + n, point_.begin());
    const std::vector<double> parts = ctx_->blocks.block_inc_obj;
    int error = 0;
    bandb_offer_block_solution(ctx_, point_.data(), kFoundBySubMip, 1, &error, -1.0, 1);
    if (ctx_->blocks.block_inc_obj != parts) *improved = 1;
    if (submip_holds_solution(mip->status)) {
      *improved = 1;
      r_->kind = 2;
      r_->objective = r_->saved_objective = mip->obj;
      r_->saved = true;
      r_->saved_x.assign(mip->x, mip->x + n);
      std::copy(mip->x, mip->x + n, call_.saved_point);
      mip->status = kSubMipStatusUnknown;
    }
    return error;
  }

  // For the offer of a second pass's point: the caller's fixings inside block b taken back in
  // the integer data as well (the shape holds the pass's bounds still), so that the block part
  // they exclude counts as integral; narrow_int_bounds puts them back.
  void widen_int_bounds(int b) {
    const BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      if (!in_block(ip.int_col_list[p], b)) continue;
      if (call_.saved_lb[p] == ip.int_lower[p] && call_.saved_ub[p] == ip.int_upper[p]) continue;
      widened_.push_back({p, ip.int_lower[p], ip.int_upper[p]});
      bandb_set_int_bounds(ctx_, p, call_.saved_lb[p], call_.saved_ub[p]);
    }
  }
  void narrow_int_bounds() {
    for (const WidenedBounds &w : widened_) bandb_set_int_bounds(ctx_, w.p, w.lower, w.upper);
    widened_.clear();
  }

  int solve_block(int b, const double *ref, int *improved) {
    int kind = r_->kind;
    double level = r_->objective;
    if (ref)
      level = hold_at_reference(b, ref, &kind);
    else
      relax_other_blocks(b);
    outside_.apply(call_.shape);
    int code = 0;
    bool found = false, second = false;
    if (call_.mode < 2) {
      code = solve_pass(call_.time + 2, kind, level, false);
      found = submip_holds_solution(ctx_->model->mip_solution->status);
    }
    if (code == 0 && (call_.mode >= 2 || (call_.mode == 1 && !found))) {
      take_back_fixings(&inside_, [&](int j) { return in_block(j, b); });
      inside_.apply(call_.shape);
      second = true;
      code =
          solve_pass(bnbheu_block_second_pass_time(call_.time, ctx_->blocks.block_count,
                                                   int_columns_in(b), ctx_->ipdata.int_col_count),
                     kind, level, true);
    }
    outside_.undo(call_.shape);
    inside_.undo(call_.shape);
    int offered = 0;
    if (submip_holds_solution(ctx_->model->mip_solution->status)) {
      if (second) widen_int_bounds(b);
      offered = offer(improved);
      narrow_int_bounds();
    }
    return code ? code : offered;
  }

  struct WidenedBounds {
    int p, lower, upper;
  };

  MipBnbContext *ctx_;
  const SubMipSettings &base_;
  SubMipReference *r_;
  const SubMipBlockCall &call_;
  // The changes outside the block being solved, and the fixings its second pass takes back.
  SubMipColumnChanges outside_, inside_;
  std::vector<WidenedBounds> widened_;
  std::vector<double> cost_, point_;
};

}  // namespace

bool bnbheu_block_mode_applies(const MipBnbContext *ctx, const int *saved_lb, const int *saved_ub) {
  const BnbBlockState &bl = ctx->blocks;
  const size_t k = static_cast<size_t>(std::max(bl.block_count, 0));
  return bl.block_count > 1 && submip_ref_mode(ctx) == 0 && saved_lb && saved_ub &&
         bl.block_status.size() >= k && bl.block_inc_obj.size() >= k &&
         bl.col_block.size() >= static_cast<size_t>(ctx->lpdata.col_count) &&
         bl.block_solution.size() >= static_cast<size_t>(ctx->lpdata.col_count);
}

double bnbheu_block_second_pass_time(double time, int block_count, int block_int_count,
                                     int int_count) {
  return 2 * block_int_count < int_count && block_int_count > 20 ? time / block_count + 1
                                                                 : time / 2;
}

int bnbheu_solve_blocks(MipBnbContext *ctx, const SubMipSettings &base, SubMipReference *r,
                        const SubMipBlockCall &call, int *improved, bool *allocated) {
  BlockPasses passes(ctx, base, r, call);
  *allocated = passes.allocate();
  return *allocated ? passes.run(improved) : 0;
}
