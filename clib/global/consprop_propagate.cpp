/*
 * Narrows bounds by sweeping over the objective cutoff, the matrix columns and the defining rows,
 * with probing passes around the sweeps in extended mode. A Sweeps object holds the state of one
 * call: the table's bounds change in place while the model's column bounds keep the values from
 * the start of the sweep, and the difference decides which rows the next sweep visits. Changed
 * auxiliaries are followed through their defining rows with a work list. Infeasibility travels in
 * a flag beside the return code, so a return of 0 alone does not mean that the box survived.
 */
#include "global/consprop_propagate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/consprop_backward.h"
#include "global/consprop_changed_list.h"
#include "global/consprop_interval.h"
#include "global/consprop_linear.h"
#include "global/consprop_probe.h"
#include "global/global_params.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "model/callback_dispatch.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "nlp/nlp_params.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kListCapacity = 100;
constexpr int kMainSweeps = 50;
constexpr int kProbeSweeps = 10;  // per case of a probing pass
constexpr double kShrinkRatio = 0.9999;
constexpr int32_t kLeaveAlone = 0x40;  // rows with this flag are not propagated
constexpr int kZeroToleranceSlot = 4;  // the constant block's 5e-15

double flttol(const SolverModel *m) {
  return m->nlp_params->gop_flttol;
}
double zero_tol(const SolverModel *m) {
  return m->nlp_code->constants[kZeroToleranceSlot];
}

// The working bounds of the variable table as a box of the linear tightening.
LinearBox table_box(NlpVarTable &vars) {
  return {vars.start, vars.lower, vars.upper, vars.types};
}

int row_interval(SolverModel *relax, int program, int row, double *lo, double *hi) {
  return consprop_row_interval(relax, table_box(relax->nlp_code->vars), program, row, lo, hi);
}

// The tightening of the sweeps: bounds that cross within FLTTOL meet, and integer bounds become
// whole.
int tighten_linear(SolverModel *relax, int program, int row, char type, int j, double a,
                   double shift) {
  return consprop_tighten_linear(relax, table_box(relax->nlp_code->vars), program, row, type, j, a,
                                 shift, LinearTightening{flttol(relax), true});
}

// The last three code entries must be a variable push, the variable's number and a minus. More
// than four entries are required so that something stands before them; y - x, with two entries for
// each push and one for the minus, just qualifies with five.
bool is_defining_row(const InstructionList *list, int row) {
  const int b = list->row_begin[row], e = list->row_end[row];
  return e - b > 4 && list->code[e - 1] == EP_MINUS && list->code[e - 3] == EP_PUSH_VAR;
}

// The first defining row of the constraint list (the row count when there is none).
int first_aux_row(const InstructionList *list) {
  return list->first_def_row >= 0 ? list->first_def_row : list->num_rows;
}

// One call of the sweep loop, with its marks, work list and defining-row table.
class Sweeps {
 public:
  Sweeps(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase, double sense,
         const double *incumbent, double min_width, PackedTimeStamp start, int extended)
      : relax_(relax),
        parent_(parent),
        box_(box),
        vars_(relax->nlp_code->vars),
        cons_(relax->nlp_code->lists[1]),
        nbase_(nbase),
        sense_(sense),
        min_width_(min_width),
        start_(start),
        extended_(extended != 0),
        tol_(flttol(relax)),
        eps_(zero_tol(relax)) {
    // The incumbent arrives multiplied by sense, so multiplying again restores the objective's own
    // sign: when maximizing with a best value of 5 it holds -5 and base is 5. Without an
    // incumbent, base is 1e30 or -1e30, the end that cuts nothing off. The tolerance then loosens
    // the cutoff, upward for minimizing and downward for maximizing.
    const double base = sense * (incumbent ? *incumbent : kInf);
    cutoff_ = sense == 1 ? base + tol_ : base - tol_;
  }
  // The list's storage comes from malloc in prepare, hence free. The object owns it, so copying is
  // disabled; a copy would free the same storage twice.
  ~Sweeps() { std::free(list_.items); }
  Sweeps(const Sweeps &) = delete;
  Sweeps &operator=(const Sweeps &) = delete;

  // 0 (also when infeasible_ is set) or an error code.
  int run(int max_sweeps) {
    ZK_CALL(prepare());
    if (!vars_.start) ZK_CALL(gopbbman_snap_relax_point(relax_));
    int obj_rc = objective_interval();
    if (infeasible_) return 0;
    for (int sweep = 1;; ++sweep) {
      // When the objective's interval could not be computed, the step keeps its setting from the
      // sweep before, which is off at the start.
      if (obj_rc == 0) objective_step_on_ = cutoff_test();
      if (infeasible_) return 0;
      if (objective_step_on_) ZK_CALL(objective_step());
      if (infeasible_) return 0;
      ZK_CALL(column_step());
      if (infeasible_) return 0;
      ZK_CALL(defining_row_step());
      if (infeasible_) return 0;
      if (!round_integers()) return 0;
      keep_box_point();
      ZK_CALL(gopbbman_snap_relax_point(relax_));
      // Must run before store_column_bounds: it compares the working bounds with the column bounds
      // from the start of the sweep, and after the store the two would be equal and nothing would
      // be marked.
      const bool marked = mark_shrunk();
      store_column_bounds();
      ZK_CALL(gopbbman_callback_check(parent_, relax_->prop_start_stamp,
                                      relax_->time_limit ? *relax_->time_limit : -1));
      // The limit is tested after the work, so one sweep runs whatever max_sweeps is; with 10, the
      // tenth sweep is the last. Only this exit writes to the box; returns for infeasibility or an
      // error leave its bounds and point as they were.
      if (!marked || sweep + 1 > max_sweeps) {
        copy_to_box();
        return 0;
      }
      obj_rc = objective_interval();
      if (infeasible_) return 0;
    }
  }

  bool infeasible() const { return infeasible_; }

 private:
  int num_vars() const { return vars_.count; }
  bool is_aux(int j) const { return j >= nbase_; }
  double width(int j) const { return vars_.upper[j] - vars_.lower[j]; }
  bool has_column(int j) const { return j < relax_->num_cols && relax_->col_len; }

  int prepare() {
    // The first sweep has no earlier result to compare with, so it starts with every row active.
    var_marks_.assign(num_vars(), 1);
    row_active_.assign(cons_ ? cons_->num_rows : 0, 1);
    list_.items = static_cast<int *>(std::malloc(sizeof(int) * kListCapacity));
    if (!list_.items) return ZKERR_OUT_OF_MEMORY;
    list_.capacity = kListCapacity;
    def_row_ = cons_ ? cons_->def_map : nullptr;
    // Uses the list's own map from variable to defining row when there is one, else builds it. If
    // two rows define the same variable, the later one stays in the table.
    if (!def_row_) {
      own_def_row_.assign(num_vars(), -1);
      for (int i = cons_ ? first_aux_row(cons_) : 0; cons_ && i < cons_->num_rows; ++i) {
        if (!is_defining_row(cons_, i)) continue;
        const int x = cons_->code[cons_->row_end[i] - 2];
        if (x >= 0 && x < num_vars()) own_def_row_[x] = i;
      }
      def_row_ = own_def_row_.data();
    }
    return 0;
  }

  // Progress report before each single tightening; true when the user asked to stop.
  bool stop_asked() const { return callback_dispatch(parent_, start_, -1, kLocGlobal, 0) < 0; }

  int objective_interval() {
    const int rc = row_interval(relax_, 0, 0, &obj_lo_, &obj_hi_);
    if (rc == kIntervalEmpty) infeasible_ = true;
    return rc;
  }

  bool cutoff_test() {
    return consprop_cutoff_test(sense_, obj_lo_, obj_hi_, cutoff_, &infeasible_);
  }

  // Starts with a fresh flag because consprop_propagate_aux stops early on a flag that is already
  // set, and only ever raises infeasible_.
  int aux(int j) {
    int found = 0;
    ZK_CALL(consprop_propagate_aux(relax_, def_row_, &list_, nbase_, j, &found));
    if (found) infeasible_ = true;
    return 0;
  }

  int objective_step() {
    // The cutoff turns the objective into one more row: bounded above by cutoff_ when minimizing,
    // below when maximizing.
    const char type = sense_ == 1 ? 'L' : 'G';
    for (int k = 0; k < num_vars() && !infeasible_; ++k) {
      if (!has_column(k) || std::fabs(relax_->obj_coef[k]) <= eps_ || width(k) < min_width_)
        continue;
      if (stop_asked()) return ZKERR_USER_INTERRUPT;
      const int rc = tighten_linear(relax_, 0, 0, type, k, relax_->obj_coef[k], cutoff_);
      if (rc == kIntervalEmpty) infeasible_ = true;
      if (rc == 0 && is_aux(k)) ZK_CALL(aux(k));
    }
    return 0;
  }

  int column_step() {
    for (int j = 0; j < num_vars() && !infeasible_; ++j) {
      if (!has_column(j) || width(j) < min_width_) continue;
      const int begin = relax_->col_begin[j], len = relax_->col_len[j];
      for (int e = begin; e < begin + len && !infeasible_; ++e) {
        const int i = relax_->a_rows[e];
        const double a = relax_->a_values[e];
        // The order of these tests matters: without a constraint list row_active_ is empty, so the
        // range test skips the entry before cons_ is read.
        if (i < 0 || i >= static_cast<int>(row_active_.size()) || !row_active_[i] ||
            std::fabs(a) <= eps_ || (cons_->row_flags[i] & kLeaveAlone))
          continue;
        if (stop_asked()) return ZKERR_USER_INTERRUPT;
        // An auxiliary is propagated at the last entry of its column, not after each one, so that
        // its defining row sees what the whole column has given.
        if (tighten_linear(relax_, 1, i, cons_->row_type[i], j, a, 0) == kIntervalEmpty)
          infeasible_ = true;
        else if (is_aux(j) && e == begin + len - 1)
          ZK_CALL(aux(j));
      }
    }
    return 0;
  }

  int defining_row_step() {
    if (!cons_) return 0;
    for (int i = first_aux_row(cons_); i < cons_->num_rows && !infeasible_; ++i) {
      if (!row_active_[i] || cons_->row_kind[i] == 0 || !is_defining_row(cons_, i) ||
          (cons_->row_flags[i] & kLeaveAlone))
        continue;
      if (stop_asked()) return ZKERR_USER_INTERRUPT;
      int found = 0;
      // No work list is passed, so auxiliaries changed here are not followed at once. Later rows
      // of this loop already read the narrowed bounds; earlier ones get their turn in the next
      // sweep if the change is large enough to be marked.
      consprop_backward_row(relax_, -i, nbase_, nullptr, nullptr, &found);
      if (found) infeasible_ = true;
    }
    return 0;
  }

  bool round_integers() {
    for (int j = 0; j < num_vars(); ++j) {
      if (gopbbman_round_int_bounds(vars_.lower[j], vars_.upper[j], &vars_.lower[j],
                                    &vars_.upper[j], vars_.types[j])) {
        infeasible_ = true;
        return false;
      }
    }
    return true;
  }

  // A box whose point is to stay inside it widens the bounds to hold the point.
  void keep_box_point() {
    // With bounds [2, 5], a point at 1 gives [1, 5] and a point at 7 gives [2, 7]. This runs
    // before the marking, so the widened bounds are the ones compared and stored.
    if (!box_ || box_->mptype[0] != kPointBest) return;
    for (int j = 0; j < std::min(box_->nvars, num_vars()); ++j) {
      const double p = box_->pt[j];
      if (p <= vars_.upper[j])
        vars_.lower[j] = std::min(vars_.lower[j], p);
      else
        vars_.upper[j] = p;
    }
  }

  bool moved_significantly(double b, double b0) const {
    return consprop_bound_moved(relax_, b, b0, min_width_);
  }

  // Marks the variables that shrank enough and activates the rows of their columns; true when
  // any was marked.
  bool mark_shrunk() {
    std::fill(var_marks_.begin(), var_marks_.end(), 0);
    // From the second sweep on, only rows that contain a variable marked here are visited again.
    std::fill(row_active_.begin(), row_active_.end(), 0);
    bool any = false;
    for (int j = 0; j < num_vars() && j < relax_->num_cols; ++j) {
      const double lo0 = relax_->lower[j], hi0 = relax_->upper[j];
      double &lo = vars_.lower[j], &hi = vars_.upper[j];
      // Bounds that left 0 by a rounding error come back to it.
      if (lo0 == 0 && lo > 0 && lo < 10 * tol_) lo = 0;
      if (hi0 == 0 && hi < 0 && hi > -10 * tol_) hi = 0;
      // Variables no wider than min_width at the start of the sweep never ask for another one; the
      // test also keeps the division below away from a zero width.
      if (!(hi0 - lo0 > min_width_) || (lo == lo0 && hi == hi0)) continue;
      bool mark = hi - lo < tol_ || (hi - lo) / (hi0 - lo0) < kShrinkRatio;
      // Catches large moves that are small relative to the width: from [0, 100000] to [0, 99995]
      // the ratio is 0.99995 and marks nothing, but the end has moved by 5, which counts if it
      // exceeds min_width and the bound is below a tenth of the bound limit.
      if (extended_) mark = mark || moved_significantly(lo, lo0) || moved_significantly(hi, hi0);
      if (!mark) continue;
      var_marks_[j] = 1;
      any = true;
      if (!relax_->col_len) continue;
      for (int e = relax_->col_begin[j]; e < relax_->col_begin[j] + relax_->col_len[j]; ++e) {
        const int i = relax_->a_rows[e];
        if (i >= 0 && i < static_cast<int>(row_active_.size())) row_active_[i] = 1;
      }
    }
    return any;
  }

  // Unmarked variables are stored too, so the next sweep measures from here and several tiny
  // shrinkages are not added up.
  void store_column_bounds() {
    for (int j = 0; j < num_vars() && j < relax_->num_cols; ++j) {
      relax_->lower[j] = vars_.lower[j];
      relax_->upper[j] = vars_.upper[j];
      if (relax_->start_point) relax_->start_point[j] = vars_.start[j];
    }
  }

  void copy_to_box() {
    if (!box_) return;
    for (int j = 0; j < std::min(nbase_, num_vars()); ++j) {
      box_->lb[j] = vars_.lower[j];
      box_->ub[j] = vars_.upper[j];
      box_->pt[j] = vars_.start[j];
    }
  }

  SolverModel *relax_;
  SolverModel *parent_;
  GopBoxList *box_;
  NlpVarTable &vars_;
  const InstructionList *cons_;
  const int nbase_;
  const double sense_;
  const double min_width_;
  const PackedTimeStamp start_;
  const bool extended_;
  const double tol_, eps_;
  double cutoff_ = 0;
  double obj_lo_ = -kInf, obj_hi_ = kInf;
  bool objective_step_on_ = false;
  bool infeasible_ = false;
  std::vector<char> var_marks_, row_active_;
  std::vector<int> own_def_row_;
  // Points either into the constraint list or at own_def_row_, which must therefore not be resized
  // once prepare has set this.
  const int *def_row_ = nullptr;
  ChangedVarList list_{0, nullptr};
};

// Extended mode reasons by cases: on the conditions of IF rows before the main sweeps, on the
// integer variables and on the products forced to zero after them.
int propagate_with_probing(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                           double sense, const double *incumbent, int *found, double min_width,
                           PackedTimeStamp start, int extended) {
  if (extended) {
    ZK_CALL(consprop_probe_if_rows(relax, parent, box, nbase, sense, incumbent, found, min_width,
                                   start, kProbeSweeps, extended));
    // A box proved empty ends the sequence with 0; the caller learns of it from the flag.
    if (*found) return 0;
  }
  ZK_CALL(consprop_propagate_sweeps(relax, parent, box, nbase, sense, incumbent, found, min_width,
                                    start, kMainSweeps, extended));
  if (*found || !extended) return 0;
  ZK_CALL(consprop_probe_integers(relax, parent, box, nbase, sense, incumbent, found, min_width,
                                  start, kProbeSweeps, extended));
  if (*found) return 0;
  return consprop_probe_products(relax, parent, box, nbase, sense, incumbent, found, min_width,
                                 start, kProbeSweeps, extended);
}

}  // namespace

int consprop_propagate_sweeps(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                              double sense, const double *incumbent, int *infeasible,
                              double min_width, PackedTimeStamp start, int max_sweeps,
                              int extended) {
  if (!relax || !relax->nlp_code) return 0;
  // Without a parent, the relaxed model itself receives the progress and time-limit callbacks.
  Sweeps sweeps(relax, parent ? parent : relax, box, nbase, sense, incumbent, min_width, start,
                extended);
  const int rc = sweeps.run(max_sweeps);
  if (sweeps.infeasible() && infeasible) *infeasible = 1;
  return rc;
}

int consprop_propagate(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                       double sense, const double *incumbent, int *infeasible, double min_width,
                       PackedTimeStamp start, int extended) {
  // The stamp is set once here and not in the sweeps, so the probing passes and the main sweeps
  // share one time limit.
  if (relax && relax->time_limit && *relax->time_limit > -1) relax->prop_start_stamp = tstamp_now();
  // A local flag lets the passes read and set it even when the caller passes null, and clears any
  // old value in the caller's flag at the end, also after an error.
  int found = 0;
  const int rc = propagate_with_probing(relax, parent, box, nbase, sense, incumbent, &found,
                                        min_width, start, extended);
  if (infeasible) *infeasible = found;
  return rc;
}

int consprop_propagate_aux(SolverModel *relax, const int *def_row, ChangedVarList *list, int nbase,
                           int var, int *infeasible) {
  NlpVarTable &vars = relax->nlp_code->vars;
  const InstructionList *cons = relax->nlp_code->lists[1];
  const double tol = flttol(relax), boxtol = relax->gop_params->gop_boxtol;
  const double eps = zero_tol(relax);
  if (!vars.start) ZK_CALL(gopbbman_snap_relax_point(relax));
  int last = -1;
  ZK_CALL(consprop_push_changed(list, &last, var));
  while (last >= 0) {
    // The list is used as a stack, with last as the index of its top entry and -1 when empty. An
    // entry's sign is not part of the variable number: it is split off here and handed on to the
    // row call and to the entries pushed from it.
    const int v = list->items[last--];
    const int s = v < 0 ? -1 : 1, u = std::abs(v);
    // Variables below nbase have no defining row to follow, so their entries are simply dropped.
    if (u < nbase || u >= vars.count || !cons) continue;
    const int r = def_row[u];
    // An auxiliary whose bounds already agree within the box tolerance is not followed further.
    // The negated comparison also skips it when the difference is not a number.
    if (r < 0 || r >= cons->num_rows || (cons->row_flags[r] & kLeaveAlone) ||
        !(gopbbman_reldiff(2, vars.upper[u], vars.lower[u], tol) > boxtol))
      continue;
    // The matrix is stored by columns, so finding the entries of row r means scanning the columns.
    for (int j = 0; j < vars.count && j < relax->num_cols; ++j) {
      for (int e = relax->col_begin[j]; e < relax->col_begin[j] + relax->col_len[j]; ++e) {
        if (relax->a_rows[e] != r) continue;
        const double a = relax->a_values[e];
        // A nonlinear entry has no coefficient to solve for, so the backward rules run on the
        // whole row and may push what they change. The break leaves only this column: for y z - x,
        // with entries 0, 0 and -1, the row is run for y and again for z, and x is tightened
        // linearly.
        if (a == 0) {
          const int rc = consprop_backward_row(relax, s * r, nbase, &last, list, infeasible);
          if (rc == ZKERR_OUT_OF_MEMORY) return rc;
          if (rc == 0 && *infeasible) return 0;
          if (rc == 0) break;
          continue;
        }
        if (std::fabs(a) <= eps) continue;
        if (tighten_linear(relax, 1, r, cons->row_type[r], j, a, 0) == kIntervalEmpty) {
          *infeasible = 1;
          return 0;
        }
        // The variable being processed is not pushed again from its own row, which would revisit
        // that row at once.
        if (j >= nbase && j != u) ZK_CALL(consprop_push_changed(list, &last, s * j));
      }
    }
  }
  return 0;
}

bool consprop_bound_moved(const SolverModel *relax, double b, double b0, double min_width) {
  const double bndlim = relax->gop_params->gop_bndlim;
  // A bound coming down from 1e30 to 50 counts once 50 is below a tenth of the limit, while one
  // that is still huge does not. Leaving 0 counts however small the step, so 0 to 1e-9 is a move
  // even when min_width is larger.
  return (std::fabs(b) < 0.1 * bndlim && std::fabs(b - b0) > min_width) || (b0 == 0 && b != b0);
}
