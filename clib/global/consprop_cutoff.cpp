// The sweeps of the objective cutoff over a box: the cutoff test and objective step, the linear
// entries of the rows, the box point kept and snapped, and the marks of what shrank.
#include "global/consprop_cutoff.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "global/consprop_interval.h"
#include "global/consprop_linear.h"
#include "global/consprop_propagate.h"
#include "global/gop_boxlist.h"
#include "model/callback_dispatch.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kLastSweep = 100;  // sweeps 0 to 100
constexpr double kShrinkRatio = 0.9999;
constexpr int32_t kLeaveAlone = 0x40;  // rows with this flag are not propagated
constexpr int kZeroToleranceSlot = 4;  // the constant block's 5e-15

// One run over one box. The steps narrow private arrays, while the variable table keeps the state
// of the previous sweep for mark_shrunk() to compare with; the box is refreshed in each completed
// sweep and the model only at the end.
class Cutoff {
 public:
  Cutoff(SolverModel *relax, SolverModel *parent, GopBoxList *box, const double *obj_coef,
         const double *entry_coef, double sense, double incumbent, double min_width,
         PackedTimeStamp start, int extended)
      : relax_(relax),
        parent_(parent),
        box_(box),
        obj_coef_(obj_coef),
        entry_coef_(entry_coef),
        vars_(relax->nlp_code->vars),
        cons_(relax->nlp_code->lists[1]),
        sense_(sense),
        min_width_(min_width),
        start_(start),
        extended_(extended != 0),
        flttol_(relax->nlp_params->gop_flttol),
        feastol_(relax->lp_params->solver_feastol),
        eps_(relax->nlp_code->constants[kZeroToleranceSlot]) {
    // The cutoff is loosened by the tolerance, so points as good as the incumbent survive. With
    // sense 1, an incumbent of 10 and a tolerance of 0.001 the limit is 10.001; with sense -1 it
    // is -10.001.
    const double base = sense * incumbent;
    cutoff_ = sense == 1 ? base + flttol_ : base - flttol_;
  }

  // 0 (also when infeasible_ is set) or an error code.
  int run() {
    take_box();
    // Everything starts marked, so the first sweep considers all variables and rows; later sweeps
    // use the marks of mark_shrunk().
    var_marks_.assign(vars_.count, 1);
    row_active_.assign(cons_ ? cons_->num_rows : 0, 1);
    // A result other than 0 merely switches the objective step off for the next sweep; the rows
    // are still propagated.
    int obj_rc = objective_interval();
    for (int sweep = 0; !infeasible_; ++sweep) {
      const bool objective_step_on = obj_rc == 0 && cutoff_test();
      if (infeasible_) break;
      if (objective_step_on) ZK_CALL(objective_step());
      if (infeasible_) break;
      ZK_CALL(row_step());
      if (infeasible_) break;
      ZK_CALL(keep_and_snap_box_point());
      // The marks must be computed before copy_to_table(), which overwrites the bounds they are
      // measured against.
      const bool marked = mark_shrunk();
      copy_to_table();
      if (stop_asked(-1)) return ZKERR_USER_INTERRUPT;
      // The box needs no write here, as keep_and_snap_box_point() has already brought it in line
      // with the arrays.
      if (!marked || sweep >= kLastSweep) {
        copy_to_model();
        return 0;
      }
      obj_rc = objective_interval();
    }
    // The loop is left this way only when infeasible. The box receives the bounds reached so far,
    // but the table and the model do not get those of the unfinished sweep.
    give_box();
    return 0;
  }

  bool infeasible() const { return infeasible_; }

 private:
  int in_box() const { return std::min(box_->nvars, vars_.count); }
  double width(int j) const { return hi_[j] - lo_[j]; }
  bool has_column(int j) const { return j < relax_->num_cols && relax_->col_len; }
  // Hands out pointers into the working arrays, so a tightening is seen at once by the next
  // variable or row of the same sweep.
  LinearBox work() { return {pt_.data(), lo_.data(), hi_.data(), vars_.types}; }

  // The working arrays: the box for its variables, the variable table for the rest.
  void take_box() {
    lo_.assign(vars_.lower, vars_.lower + vars_.count);
    hi_.assign(vars_.upper, vars_.upper + vars_.count);
    pt_.assign(vars_.start, vars_.start + vars_.count);
    // The box wins over the table for the variables it covers; those beyond it keep the table's
    // values.
    for (int j = 0; j < in_box(); ++j) {
      lo_[j] = box_->lb[j];
      hi_[j] = box_->ub[j];
      pt_[j] = box_->pt[j];
    }
  }
  void give_box() {
    for (int j = 0; j < in_box(); ++j) {
      box_->lb[j] = lo_[j];
      box_->ub[j] = hi_[j];
      box_->pt[j] = pt_[j];
    }
  }

  bool stop_asked(double time_limit) const {
    return callback_dispatch(parent_, start_, time_limit, kLocGlobal, 0) < 0;
  }
  double parent_time_limit() const { return parent_->time_limit ? *parent_->time_limit : -1; }

  int objective_interval() {
    const int rc = consprop_row_interval(relax_, work(), 0, 0, &obj_lo_, &obj_hi_);
    if (rc == kIntervalEmpty) infeasible_ = true;
    return rc;
  }

  // Infeasible when the objective cannot reach the cutoff; true when it can pass it, so that the
  // objective step has something to cut.
  bool cutoff_test() {
    return consprop_cutoff_test(sense_, obj_lo_, obj_hi_, cutoff_, &infeasible_);
  }

  int objective_step() {
    // The objective is treated as one more row, bounded above by the cutoff for sense 1 and below
    // otherwise.
    const char type = sense_ == 1 ? 'L' : 'G';
    const LinearTightening how{flttol_, false};
    for (int k = 0; k < vars_.count && !infeasible_; ++k) {
      // Skips variables that did not shrink in the last sweep, that have a coefficient of
      // practically zero, or that are already narrower than min_width_.
      if (!var_marks_[k] || std::fabs(obj_coef_[k]) <= eps_ || width(k) < min_width_) continue;
      if (stop_asked(parent_time_limit())) return ZKERR_USER_INTERRUPT;
      const int rc =
          consprop_tighten_linear(relax_, work(), 0, 0, type, k, obj_coef_[k], cutoff_, how);
      if (rc == kIntervalEmpty) infeasible_ = true;
    }
    return 0;
  }

  int row_step() {
    if (!cons_) return 0;
    const LinearTightening how{feastol_, false};
    // Goes through the matrix by column, since entry_coef_ is indexed by matrix entry. A row is
    // thus tightened once for each of its variables that passes the tests.
    for (int j = 0; j < vars_.count && !infeasible_; ++j) {
      if (!has_column(j) || width(j) < min_width_) continue;
      const int begin = relax_->col_begin[j], len = relax_->col_len[j];
      for (int e = begin; e < begin + len && !infeasible_; ++e) {
        const int i = relax_->a_rows[e];
        if (i < 0 || i >= cons_->num_rows || !row_active_[i] || std::fabs(entry_coef_[e]) <= eps_ ||
            (cons_->row_flags[i] & kLeaveAlone))
          continue;
        if (stop_asked(-1)) return ZKERR_USER_INTERRUPT;
        if (consprop_tighten_linear(relax_, work(), 1, i, cons_->row_type[i], j, entry_coef_[e], 0,
                                    how) == kIntervalEmpty)
          infeasible_ = true;
      }
    }
    return 0;
  }

  // An incumbent's point stays inside the box (its bounds widen to hold it), and every point is
  // then snapped into the box.
  int keep_and_snap_box_point() {
    // The two box functions work on the box itself, so the arrays are written out first and read
    // back afterwards. Without the second copy the widened bounds and the snapped point would be
    // lost.
    give_box();
    if (box_->mptype[0] == kPointBest) gopbbman_box_widen_to_point(box_, box_->pt);
    ZK_CALL(gopbbman_snap_box_point(box_));
    take_box_only();
    return 0;
  }
  void take_box_only() {
    for (int j = 0; j < in_box(); ++j) {
      lo_[j] = box_->lb[j];
      hi_[j] = box_->ub[j];
      pt_[j] = box_->pt[j];
    }
  }

  // Marks the variables that shrank enough against the variable table and activates the rows of
  // their columns; true when any was marked.
  bool mark_shrunk() {
    std::fill(var_marks_.begin(), var_marks_.end(), 0);
    std::fill(row_active_.begin(), row_active_.end(), 0);
    bool any = false;
    for (int j = 0; j < vars_.count; ++j) {
      const double table_width = vars_.upper[j] - vars_.lower[j];
      // Variables no wider than min_width_ are never marked, which keeps tiny changes from driving
      // further sweeps. Written as a negation, the test also skips a width that is not a number.
      if (!(width(j) > min_width_)) continue;
      // With a table width of 10, a new width of 9.99 gives 0.999 and marks the variable, while
      // 9.9995 gives 0.99995 and does not.
      bool mark = table_width > 0 && width(j) / table_width < kShrinkRatio;
      // The extended mode also marks a variable when one of its bounds moved, even if the ratio
      // alone would not.
      if (extended_)
        mark = mark || consprop_bound_moved(relax_, lo_[j], vars_.lower[j], min_width_) ||
               consprop_bound_moved(relax_, hi_[j], vars_.upper[j], min_width_);
      if (!mark) continue;
      var_marks_[j] = 1;
      any = true;
      if (!has_column(j)) continue;
      // Activates every row the variable appears in, because its new bounds may tighten the other
      // variables there.
      for (int e = relax_->col_begin[j]; e < relax_->col_begin[j] + relax_->col_len[j]; ++e) {
        const int i = relax_->a_rows[e];
        if (i >= 0 && i < static_cast<int>(row_active_.size())) row_active_[i] = 1;
      }
    }
    return any;
  }

  // These values become the baseline for the next sweep's mark_shrunk().
  void copy_to_table() {
    std::copy(lo_.begin(), lo_.end(), vars_.lower);
    std::copy(hi_.begin(), hi_.end(), vars_.upper);
    std::copy(pt_.begin(), pt_.end(), vars_.start);
  }

  void copy_to_model() {
    // Variables past the model's columns exist only in the variable table, so they are left out
    // here.
    for (int j = 0; j < std::min(in_box(), relax_->num_cols); ++j) {
      relax_->lower[j] = lo_[j];
      relax_->upper[j] = hi_[j];
      if (relax_->start_point) relax_->start_point[j] = pt_[j];
    }
  }

  SolverModel *relax_;
  SolverModel *parent_;
  GopBoxList *box_;
  const double *obj_coef_, *entry_coef_;
  NlpVarTable &vars_;
  const InstructionList *cons_;
  const double sense_, min_width_;
  const PackedTimeStamp start_;
  const bool extended_;
  const double flttol_, feastol_, eps_;
  double cutoff_ = 0;
  double obj_lo_ = -kInf, obj_hi_ = kInf;
  bool infeasible_ = false;
  std::vector<double> lo_, hi_, pt_;
  std::vector<char> var_marks_, row_active_;
};

}  // namespace

int consprop_objective_cutoff(SolverModel *relax, SolverModel *parent, GopBoxList *box,
                              const double *obj_coef, const double *entry_coef, double sense,
                              const double *incumbent, int *infeasible, double min_width,
                              PackedTimeStamp start, int extended) {
  // entry_coef may be null only if the model has no column lengths, since row_step() then never
  // reads it.
  if (!relax || !relax->nlp_code || !box || !incumbent || !infeasible || !obj_coef ||
      (!entry_coef && relax->col_len))
    return ZKERR_NULL_POINTER;
  *infeasible = 0;
  Cutoff cutoff(relax, parent ? parent : relax, box, obj_coef, entry_coef, sense, *incumbent,
                min_width, start, extended);
  const int rc = cutoff.run();
  // The flag is set independently of rc, so the caller has to look at both.
  if (cutoff.infeasible()) *infeasible = 1;
  return rc;
}
