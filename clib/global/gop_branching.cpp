/*
 * Settles a box that a pass of the loop has left open: it is measured, then put back whole,
 * finished as narrow, sent through another pass or split into children. gopbbman_branch_box tests
 * these outcomes in a fixed order, and the first that applies wins. The search state carries the
 * memory between passes, above all the repeat counter and the narrow_repeat flag, so a box below
 * the width tolerance is first repeated and finished on a later visit. For a split, the variable
 * comes from the selection rule, may be replaced by a pending request on Cmodel, and falls back to
 * the widest variable if it has no width.
 */
#include "global/gop_branching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "global/gop_box_prune.h"
#include "global/gop_boxlist.h"
#include "global/gop_branch_select.h"
#include "global/gop_search_state.h"
#include "global/gop_split.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

constexpr double kNarrowBoxRatio = 0.95;  // a split on integers once the box hardly shrinks
// Serves two rules: measure() switches speedy off at or above this gap, and lnz_repeat() grants
// another pass below it.
constexpr double kLnzGap = 0.1;
constexpr double kLnzAbsGap = 10;
constexpr double kRepeatGap = 0.01;
constexpr double kUnboundedFloor = -1e30;
constexpr int kOptModeUnbounded = 2;

// ratio keeps its 1e30 when rep_rat is not positive. The reduction rule then cannot fire on it,
// while integer_option() sees a box that did not shrink.
struct BranchMeasures {
  double maxwidth = -1e30;
  int widest = -1;
  double ratio = 1e30;  // bx_redrt
  double opt_gap = 1e30;
  double abs_gap = 1e30;
};

double flttol(const GopSearchState &s) {
  return s.setup.snapshot.flttol;
}

bool om_has_integers(const GopSearchState &s) {
  return s.loop.n_intvar > 0;
}

// Steps 2 and 3: the widest branching variable, the box's reduction ratio and the gaps.
int measure(GopSearchState *s, BranchMeasures *m) {
  gopbbman_box_widest_var(s->curr_box, s->loop.branch_flags.data(), &m->maxwidth, &m->widest);
  const double rep_rat = s->setup.snapshot.gop.gop_rep_rat;
  if (rep_rat > 0) {
    ZK_CALL(
        gopbbman_box_size_ratio(s->Amodel, s->curr_box, s->loop.branch_flags.data(), &m->ratio));
    if (s->debug)
      std::fprintf(s->debug, "(2)Current box reduce ratio from Am: bx_redrt=%e rep_rat=%e\n",
                   m->ratio, rep_rat);
  }
  const double floor = s->curr_box->floorval[0];
  m->opt_gap = gopbbman_reldiff(2, s->glob_objval, floor, flttol(*s));
  m->abs_gap = gopbbman_reldiff(0, s->glob_objval, floor, flttol(*s));
  // The state keeps the smallest gap met over all calls, while m->opt_gap stays that of this box;
  // the rules below read the latter.
  s->opt_gap = std::min(s->opt_gap, m->opt_gap);
  if (s->debug)
    std::fprintf(s->debug, "opt_gap1 = %20.18f, abs_gap = %20.18f\n", m->opt_gap, m->abs_gap);
  // Speedy is only ever switched off here, and epsx_state is reset together with it.
  if (s->relax.speedy && s->relax.flg_logfnc && m->opt_gap >= kLnzGap) {
    s->relax.speedy = 0;
    s->loop.epsx_state = 0;
  }
  return 0;
}

// The upper end of the objective over the box (search sense), else its value at the box point,
// else 1e30.
double objective_upper_end(GopSearchState *s) {
  GopBoxList *b = s->curr_box;
  SolverModel *om = s->Omodel;
  // Without objective code there is nothing to evaluate, so the box gets the worst possible value.
  if (!om->nlp_code || om->nlp_code->lists[0]->num_rows == 0) return 1e30;
  const double sense = s->setup.derived.sense;
  double value = 0, lo = -1e30, hi = 1e30;
  // The interval run bounds the objective in the model's own sense. Under a negative sense the
  // ends swap: a range of [2, 5] becomes [-5, -2] in the search sense, whose upper end is -2, that
  // is -lo.
  if (executenlp_run(om, 3, 0, 0, 0, 0, 0, b->pt, b->lb, b->ub, &value, nullptr, &lo, &hi) == 0)
    return sense > 0 ? hi : -lo;
  // The interval run failed; a plain evaluation at the box point still gives a usable value,
  // though not a bound over the box.
  if (executenlp_run(om, 1, 0, 0, 0, 0, 0, b->pt, nullptr, nullptr, &value, nullptr, nullptr,
                     nullptr) == 0)
    return sense * value;
  return 1e30;
}

// Step 5, second time: a box too narrow to split is finished among the incumbent boxes.
int finish_narrow_box(GopSearchState *s, GopBranchResult *result) {
  GopBoxList *b = s->curr_box;
  // A box already keyed as kPointBest keeps its value; any other gets one now, before it is filed
  // among the incumbent boxes.
  if (b->mptype[0] != kPointBest) {
    b->ptval[0] = objective_upper_end(s);
    b->mptype[0] = kPointBest;
  }
  // Both conditions are needed: the search runs in the unbounded mode and this box's floor is
  // still at -1e30 or lower. The status is then final and the box is not kept.
  if (s->opt_model_mode == kOptModeUnbounded && b->floorval[0] <= kUnboundedFloor) {
    if (s->debug)
      std::fprintf(
          s->debug,
          "888-18 Discard current box due to unbounded - box_ndx=%d gceil - cflr = %20.19f\n",
          s->box_list->box_ndx, gop_search_reldiff(*s, s->glob_objval, b->floorval[0]));
    s->incumbent.status_candidate = kSolStatusUnbounded;
    s->GOPstatus = kSolStatusUnbounded;
    s->flg_nonc_sol = 0;
    *result = GopBranchResult::kLoopEnds;
    return 0;
  }
  // The lowest floor among the boxes finished as narrow is remembered, since these boxes are not
  // split any further.
  s->loop.narrow_floor = std::min(s->loop.narrow_floor, b->floorval[0]);
  if (s->debug)
    std::fprintf(s->debug, "555-5 Current box has a maximal width %20.19f smaller than %20.19f\n",
                 s->loop.maxwidth, s->width_tol);
  ZK_CALL(gopbbman_keep_incumbent_box(s, "555-5",
                                      gop_search_reldiff(*s, s->glob_objval, b->floorval[0])));
  s->loop.marks.box = 4;
  *result = GopBranchResult::kNextBox;
  return 0;
}

// With lin_mip_optimal set, either gap is enough: an opt_gap of 0.4 still repeats when abs_gap is
// 5. Without it, the repeat depends on flg_logfnc and on box_ndx being -1.
bool lnz_repeat(const GopSearchState &s, const BranchMeasures &m) {
  if (s.relax.lin_mip_optimal) return m.opt_gap < kLnzGap || m.abs_gap < kLnzAbsGap;
  return s.relax.flg_logfnc && s.box_list->box_ndx == -1;
}

bool reduction_repeat(const GopSearchState &s, const BranchMeasures &m) {
  const GopRepeatInput in{
      m.ratio, s.setup.snapshot.gop.gop_rep_rat, s.setup.derived.rep_ratio_limit,
      gop_search_reldiff(s, s.glob_objval, s.curr_box->floorval[0]), s.relax.flg_impvd_lbnd};
  return gopbbman_reduction_repeat(in);
}

// Steps 5 to 7: repeat the box, finish it as narrow, or go on to the split.
bool wants_repeat(GopSearchState *s, const BranchMeasures &m) {
  // The cap comes before every other rule, so after 50 repeats even a box that keeps shrinking
  // goes on to the split.
  if (s->loop.box_repeats >= kMaxBoxRepeats) return false;
  // Setting narrow_repeat makes the next visit end in finish_narrow_box() if the box is still
  // below the tolerance. A width equal to the tolerance does not count as narrow.
  if (s->width_tol > m.maxwidth) {
    s->relax.narrow_repeat = 1;
    s->loop.repeat_done = 1;
    if (s->debug)
      std::fprintf(s->debug, "DO BOX_LUB-1: Repeat current box. bx_redrt=%e rep_rat=%e\n", m.ratio,
                   s->setup.snapshot.gop.gop_rep_rat);
    return true;
  }
  // Unlike the other two kinds of repeat, this one leaves repeat_done as it is.
  if (lnz_repeat(*s, m)) {
    if (s->debug)
      std::fprintf(s->debug,
                   "DO BOX_LUB-1: Repeat current box due to lnz model: bx_redrt=%e rep_rat=%e "
                   "opt_gap=%e\n",
                   m.ratio, s->setup.snapshot.gop.gop_rep_rat, m.opt_gap);
    return true;
  }
  if (!reduction_repeat(*s, m)) return false;
  s->loop.repeat_done = 1;
  if (s->debug)
    std::fprintf(s->debug, "DO BOX_LUB-0: Repeat current box. bx_redrt=%e rep_rat=%e\n", m.ratio,
                 s->setup.snapshot.gop.gop_rep_rat);
  return true;
}

int branching_mode(const GopSearchState &s) {
  if (s.opt_model_mode == kOptModeUnbounded) return -2;
  const int mode = s.setup.snapshot.gop.gop_branchmd;
  // The condition groups as (mode <= 2 or flg_conv_sol == 1). A setting of 5 is thus kept when
  // flg_conv_sol is 1 and becomes 2 otherwise.
  return mode <= 2 || s.relax.flg_conv_sol == 1 ? mode : 2;
}

int integer_option(const GopSearchState &s, const BranchMeasures &m) {
  if (!om_has_integers(s)) return 0;
  if (s.relax.pure_lp_int == 1 && s.relax.cm_mip == 1) return -1;
  // An integer variable is preferred when the pass brought little: the floor did not rise, or the
  // box kept at least 0.95 of its size.
  return !s.relax.flg_impvd_lbnd || m.ratio >= kNarrowBoxRatio ? 1 : 0;
}

// The relaxation's point over Amodel's variables (its start values where the point ends).
std::vector<double> relaxation_point(const GopSearchState &s) {
  const NlpVarTable &v = s.Amodel->nlp_code->vars;
  // The result has exactly one entry per table variable. With 5 variables and a conv_sol of 3
  // values, entries 3 and 4 keep their start values; surplus values of conv_sol are dropped.
  std::vector<double> y(v.start, v.start + v.count);
  const std::vector<double> &c = s.relax.conv_sol;
  std::copy(c.begin(), c.begin() + std::min(c.size(), y.size()), y.begin());
  return y;
}

struct BranchChoice {
  int var = -1;
  int kind = 0;
  double point = 0;
};

// The box point's coordinate, or the midpoint when it lies at a bound.
double fallback_point(const GopSearchState &s, int j) {
  const GopBoxList *b = s.curr_box;
  const double p = b->pt[j], lo = b->lb[j], hi = b->ub[j], w = s.setup.snapshot.widtol;
  // A split at a bound would leave one child without width and the other as large as the parent.
  // In [0, 10] a point at 10 therefore becomes 5, while a point at 3 is kept.
  if (std::fabs(gopbbman_reldiff(2, p, lo, flttol(s))) <= w ||
      std::fabs(gopbbman_reldiff(2, p, hi, flttol(s))) <= w)
    return 0.5 * (lo + hi);
  return p;
}

int choose(GopSearchState *s, const BranchMeasures &m, const std::vector<double> &y,
           BranchChoice *c) {
  const int mode = branching_mode(*s);
  const int int_option = integer_option(*s, m);
  if (s->debug)
    std::fprintf(s->debug,
                 int_option == -1  ? " Branch on Non-Int Val: flg_impvd_lbnd=%d nint=%d\n"
                 : int_option == 1 ? " Branch on Int Val: flg_impvd_lbnd=%d nint=%d\n"
                                   : " Branch: flg_impvd_lbnd=%d nint=%d\n",
                 s->relax.flg_impvd_lbnd, s->loop.n_intvar);
  // The same array serves as q and y, because the box variables are the leading entries of the
  // table.
  const GopBranchQuery q{s->curr_box,
                         mode,
                         s->branch_root,
                         y.data(),
                         s->loop.branch_flags.data(),
                         s->Omodel,
                         s->Amodel,
                         y.data(),
                         s->relax.flg_impvd_lbnd,
                         int_option,
                         0,
                         s->glob_objval};
  ZK_CALL(gopbbman_select_branch(q, &c->var, &c->kind, &c->point));
  if (s->debug)
    std::fprintf(s->debug,
                 "Line %d: After get branch direction niter=%d bmode=%d impvd=%d itemp=%d "
                 "conv_sol=%d\n",
                 __LINE__, s->niter, mode, s->relax.flg_impvd_lbnd, int_option,
                 s->relax.flg_conv_sol);
  // Runs after the selection, so that a valid request overrides the rule's choice.
  gopbbman_take_branch_request(s->Cmodel, s->curr_box, s->width_tol, &c->var, &c->kind, &c->point);
  // A variable without width cannot be split: the widest branching variable is taken instead.
  const GopBoxList *b = s->curr_box;
  // The kind and point are reset too, since they belonged to the rejected variable. The negated
  // comparison also rejects NaN bounds. If widest is -1, var stays negative and split() handles
  // it.
  if (c->var < 0 || !(b->ub[c->var] > b->lb[c->var])) *c = BranchChoice{m.widest, 0, 0};
  if (s->debug)
    std::fprintf(s->debug, "777 Branch direction: %d  type: %d point=%20.18f\n", c->var, c->kind,
                 c->point);
  return 0;
}

// Step 8: the split into children.
int split(GopSearchState *s, const BranchMeasures &m, GopBranchResult *result) {
  *result = GopBranchResult::kNextBox;
  std::vector<double> y, work;
  try {
    y = relaxation_point(*s);
    // The point is read by box variable index, so it must cover nvars entries even if Amodel's
    // table is shorter; the added ones are 0.
    y.resize(std::max(y.size(), static_cast<size_t>(s->curr_box->nvars)), 0.0);
    // The children's point keys evaluate the relaxation rows: their auxiliaries keep the
    // relaxation point's values.
    work = y;
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  BranchChoice c;
  ZK_CALL(choose(s, m, y, &c));
  // Nothing can be split, so the box returns whole to the open list and no part of it is lost.
  if (c.var < 0) return gopbbman_box_append(s->box_list, s->curr_box, 1);
  const int decomp = s->upper.decomp_pt;
  ZK_CALL(gopbbman_split_box(s->box_list, s->curr_box, c.var, c.kind, c.point, decomp, s->width_tol,
                             flttol(*s), s->setup.snapshot.deltatol, s->Omodel, s->Amodel,
                             s->relax.flg_conv_sol, work.data(), s->branch_root,
                             s->loop.branch_flags.data(), fallback_point(*s, c.var)));
  if (s->debug) std::fprintf(s->debug, "Line %d: End of while loop\n", __LINE__);
  return 0;
}

}  // namespace

// With rep_rat 0.6 the bounded ratio is min(0.84, 0.95) = 0.84. A ratio of 0.55 repeats at once;
// 0.8 repeats only if the floor rose and the gap is at most 0.01; 0.9 never does.
bool gopbbman_reduction_repeat(const GopRepeatInput &in) {
  if (in.ratio <= in.rep_rat) return true;
  return in.improved && in.ratio <= in.bounded_ratio && in.gap <= kRepeatGap;
}

void gopbbman_take_branch_request(SolverModel *cm, const GopBoxList *box, double width_tol,
                                  int *var, int *kind, double *point) {
  if (!cm || cm->branch_request_type < 1) return;
  const int j = cm->branch_request_var;
  // A request for a variable outside the box returns before the reset below and so stays pending.
  if (j < 0 || j >= box->nvars) return;
  if (box->ub[j] - box->lb[j] > width_tol) {
    *var = j;
    *kind = cm->branch_request_type;
    *point = cm->branch_request_point;
  }
  // Cleared even when the variable was too narrow, so that the request cannot act on a later box.
  cm->branch_request_var = -1;
  cm->branch_request_type = 0;
}

int gopbbman_branch_box(GopSearchState *s, GopBranchResult *result) {
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Begin branching  curr_flr=%20.18f\n", __LINE__,
                 s->curr_box->floorval[0]);
  BranchMeasures m;
  // Must come first: the tests below read these measures, and it may change the relaxation flags.
  ZK_CALL(measure(s, &m));
  s->loop.maxwidth = m.maxwidth;
  *result = GopBranchResult::kNextBox;
  if (!s->setup.sw.branching) return gopbbman_box_append(s->box_list, s->curr_box, 1);
  // Has to precede wants_repeat(), which would otherwise ask for another pass of the same narrow
  // box until the cap is reached.
  if (s->width_tol > m.maxwidth && s->relax.narrow_repeat) return finish_narrow_box(s, result);
  if (wants_repeat(s, m)) {
    s->loop.box_repeats += 1;
    *result = GopBranchResult::kRepeat;
    return 0;
  }
  return split(s, m, result);
}
