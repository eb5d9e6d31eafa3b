// One child of a strong-branching candidate judged by its relaxation: node_eval_sb_child moves
// the working model to the child through temporary bound-change nodes, tests the rows, propagates
// the new bound through the rows and the reduced costs (the root's and the node's, in rounds
// with the rows), solves the child's relaxation from the parent's basis under an iteration
// allowance and its own time budget, adds the child's implied-bound cuts with one more solve,
// fixes columns by the child's own reduced costs at a binary root child and solves it once more
// (child_implication_learning.h), keeps the integer bounds the child implies, and then puts the
// working model, the integer arrays and the activity sums back into the parent's state before it
// returns a verdict; a fractional child's point is rounded while the search rounds its
// relaxations (node_round_trial_point).
//
// The parent's basis is not touched here: the caller reloads it after each solved child
// (SbParentBasis), so that every child starts from the parent's factorized basis and no child
// pays for a reload of the model.
#ifndef MIP_STRONG_CHILD_EVAL_H
#define MIP_STRONG_CHILD_EVAL_H

#include <vector>

struct ChildDisaggregation;
struct MipBnbContext;

// Child verdicts.
constexpr int kChildIntegral = 1;     // integer feasible and trusted: the point is in `x`
constexpr int kChildFractional = 0;   // solved with a fractional (or untrusted) point
constexpr int kChildBound = 2;        // child_obj is a valid bound only
constexpr int kChildPruned = -1;      // infeasible or cut off
constexpr int kChildUnreliable = -2;  // unbounded or not to be trusted
constexpr int kChildStop = -3;        // out of memory, or the solve's time limit
constexpr int kChildBudget = -4;      // stopped by the evaluation's own budget

// The per-child record strong branching keeps for each of a candidate's two children.
struct ChildEvalStats {
  int frac_count = 0;           // fractional integer columns of the child's point
  int fixed_candidates = 0;     // candidates the child fixes
  int integral_candidates = 0;  // candidates whose value is integral in the child's point
  double integrality_score = 0;
};

// A reduced-cost set the caller may hand in: reduced costs per column, the objective bound they
// belong to (internal sense) and whether they are usable.
struct RcRecord {
  const double *rc = nullptr;
  double bound = 0;
  int valid = 0;
};

// The scratch of one strong-branching call, sized once by node_sb_size_scratch and shared by all
// its children.
struct SbChildScratch {
  std::vector<int> save_lower, save_upper;    // per integer position: the bounds at step 5
  std::vector<int> found_lower, found_upper;  // per integer position: the propagated bounds
  std::vector<double> copy_lower, copy_upper;  // per column: the bounds the sums hold
  std::vector<int> int_buffer;                 // per column
  std::vector<double> double_buffer;           // per column
  std::vector<double> x;                       // per column: the child's point
  std::vector<int> moved;                      // the columns a reduced-cost round moved
  std::vector<double> cut_coefs;               // the implied-bound cuts' rows
  std::vector<int> cut_index;
  std::vector<int> relax_work;  // the relaxation solve's int work (2 x columns)
  std::vector<int> frac_list;   // per integer position: the child's fractional columns
  std::vector<int> learn_row_marks;  // the implication learning's marks: per row,
  std::vector<int> learn_col_marks;  // and per column with room for 2 x columns neighbours
};

// The deadline of a tentative child solve in seconds since the start of the solve (-1 none): the
// solve's time limit with `learn`, else a budget of twice the longest relaxation solve (thrice
// with nonlinear parts; at least a tenth of a second, so that a root solved within the clock's
// resolution still leaves its children time). When the pool holds more cuts than the model has
// rows, the budget (never the time already run) is doubled once the deadline lies past 10 s into
// the solve, and before that widened m(m + cuts) times, at most four times.
double node_child_deadline(const MipBnbContext *ctx, int learn);

// Sizes the scratch for the context. Returns 0 or 2001.
int node_sb_size_scratch(const MipBnbContext *ctx, SbChildScratch *s);

// One call of node_eval_sb_child: what it reads and what it writes besides the context.
struct SbChildCall {
  int col = -1;    // the branching column
  int value = 0;   // the child's new integer bound
  int side = 0;    // 0 raise the lower bound to value, 1 lower the upper bound, 2 fix
  int iter_allowance = -1;  // simplex iteration limit of the child's solves, -1 none
  int learn = 0;            // no time budget of its own (the root's children)
  int propagate = 0;        // propagate the new bound through the rows and reduced costs first
  // The node's reduced costs (may be null or invalid); with learn unset they tighten the child's
  // bounds besides the root's.
  const RcRecord *extra_rc = nullptr;
  int first_child = 1;      // 1 for the first child of the candidate, 0 for the second
  // The implied-bound list shared by both children (may be null): integer positions and their
  // (lower, upper) pairs. The first child fills it, the second keeps the hull of both.
  int *list_count = nullptr;
  int *list_pos = nullptr;
  int *list_bounds = nullptr;
  // Candidate ids by integer position (may be null): k > 0 for the k-th candidate, whose floor
  // and signed fractional value are cand_floor[k - 1] and cand_frac[k - 1]. The evaluation
  // negates the id of a candidate that both children fix without narrowing its range.
  int *cand_id = nullptr;
  const int *cand_floor = nullptr;
  const double *cand_frac = nullptr;
  SbChildScratch *scratch = nullptr;
  // With learn: where the implication learning collects the rows it would disaggregate (null:
  // none are collected).
  ChildDisaggregation *disagg = nullptr;

  // Outputs.
  double child_obj = 0;  // the child's objective (model sense) for verdicts 0, 1 and 2
  ChildEvalStats stats;
  int solved = 0;     // 1 once the child's relaxation was solved
  int restored = 0;   // 1 when tightened bounds had to be written back
  int err = 0;        // 2001, 2015, 2016 or 2023
  int rows_ok = 0;    // 1 once the row test passed
  int cut_off = 0;    // 1 when the child's relaxation was cut off
  int rc_rounds = 0;  // propagation rounds that tightened bounds
  int learned = 0;    // 1 when the implication learning fixed columns and the child was solved again
  int partner_bound = 0;  // 1 when a partner column had a temporary bound (node_temp_partner_bound)
  int status = 0;     // the relaxation status the verdict came from
};

// A temporary bound node_temp_partner_bound gave a partner column: the column (-1 none), the side
// (1 an upper bound, 0 a lower bound) and the bound it replaced.
struct TempPartnerBound {
  int column = -1;
  int side = 0;
  double old_bound = 0;
};

// The child that moves integer column `col` away from the side its cost prefers (raise 1: a lower
// bound raised on a column that costs, 0: an upper bound lowered on a column that pays) gives the
// singleton slack of the one row that holds the column on that side a finite bound in the working
// model: the slack's room for one unit of the column beyond its bound. A point of the child whose
// slack has more room is beaten by the point with the column one unit closer to its preferred
// side (no other row holds it there, the slack takes the change), so every optimal point keeps
// the bound. Only for a column with finite bounds whose lock on that side is a single row acting
// as an inequality through its slack, a move that stays within the column's global bounds
// (raise: `value` above the global lower bound), and a model the dual rule may reason about
// (bandb_dual_rule_allowed: no cones, no sets or semi-continuous columns left as such). Returns 1 when it set a bound (*out), else 0.
int node_temp_partner_bound(MipBnbContext *ctx, int col, int value, int raise,
                            TempPartnerBound *out);

// Puts the partner's bound back (nothing when out->column is -1). Returns 0 or the working
// model's error.
int node_release_partner_bound(MipBnbContext *ctx, TempPartnerBound *out);

// The verdict of a child whose relaxation ended without a solution to read (every status but 1,
// 2 and 50), with err and cut_off set as the status asks. `dual_infeas`, `dual_bound` (model
// sense): the solve's dual violation and the bound its duals give; `budget_before_limit`: the
// child's deadline lay before the solve's time limit.
int node_sb_stopped_verdict(const MipBnbContext *ctx, int status, double dual_infeas,
                            double dual_bound, int budget_before_limit, SbChildCall *call);

// Evaluates one child (see above) and returns its verdict. On every return the working model, the
// integer arrays and the activity sums hold the parent's state again.
int node_eval_sb_child(MipBnbContext *ctx, SbChildCall *call);

#endif
