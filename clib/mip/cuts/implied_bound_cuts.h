// Implied-bound cuts of one row in shifted variables: the two-variable rounding cut of a row
// that ties a bounded variable to an integer one. For -3 x_f + 2 x_g <= 1 with x_f integer and
// x_g in [0, 10], x_g <= 0.5 + 1.5 x_f runs into the bound of x_g between x_f = 6 and x_f = 7,
// and x_g - 0.5 x_f <= 6.5 cuts off the points that join the two pieces there. Every cut
// carries the tag "IBOU". The disaggregation cuts of a row's switched entries state the
// variable-bound link x <= u y of an entry explicitly, with the tag "DISAGG".
#ifndef MIP_IMPLIED_BOUND_CUTS_H
#define MIP_IMPLIED_BOUND_CUTS_H

struct CutCandidate;
struct CutStatistics;
struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// The mode of a call, as the separation passes hand it: 1 and 0 the dispatcher's two calls, 2
// and -2 the node pass's; in mode -2 the disaggregation cuts are formed without a violation test.
constexpr int kImpliedBoundModeUnchecked = -2;

// What every step of the implied-bound cuts shares: where a cut goes and the thresholds.
//  - record: offer the cut to it through cutgen_check_cut, or null: add it to the pool through
//    divbandb_add_cut with max_cuts - reserved as the limit on *cut_count.
//  - stats: the round's counters, or null.
//  - lower, upper, x: indexed by column (the bounds the row was normalized with, the point).
//  - min_violation: a cut violated by no more is not formed.
//  - margin: the caller's margin; max(0.01, margin) keeps the point off the rounding's breaks.
// Below the root the add-cut routine keeps every stored cut local to the node's subtree: the
// bounds the row was normalized with are the node's.
struct ImpliedBoundCall {
  MipBnbContext *ctx = nullptr;
  CutCandidate *record = nullptr;
  CutStatistics *stats = nullptr;
  int *cut_count = nullptr;
  int max_cuts = 0;
  int reserved = 0;
  const double *lower = nullptr, *upper = nullptr, *x = nullptr;
  double min_violation = 0;
  double margin = 0;
  // The row the entries come from (-1: an aggregated row), whether it also holds as >= (an
  // equation or kRowTight), and the caller's cut-level bits (kCutLevelFlowCuts hands rows of a
  // flow structure to the flow cuts); the pass sets the first two for each row.
  int row = -1;
  bool two_sided = false;
  int cut_level = 0;
};

// A row sum coefs[k] x'_k <= rhs in shifted variables: entry k is x'_j = x_j - l_j for
// cols[k] = j >= 0 and the complement x'_j = u_j - x_j for cols[k] = ~j.
struct NormalizedRow {
  int len = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double rhs = 0;
};

// Hands a formed cut sum coefs[k] x_cols[k] <= rhs, violated by `violation` at the point, to
// call.record (cutgen_check_cut) or the pool (divbandb_add_cut). Returns 1 when the record took
// it or the pool stored it, else 0.
int cutgen_hand_on_cut(const ImpliedBoundCall &call, int nnz, int *cols, double *coefs, double rhs,
                       double violation, const char *tag);

// Statuses of the pass: the time limit ran out, or the user stopped the solve.
constexpr int kImpliedBoundTimeLimit = 2017;
constexpr int kImpliedBoundInterrupted = 2023;

// The implied-bound pass over the rows: with start < 0 rows 0 to len - 1, else positions start
// to len - 1 of the workspace's candidate rows (special_rows). At each row whose count among
// the visited rows is a multiple of 100 above 100 (the 200th, the 300th, ...) it polls the
// solve's callbacks and time limit; a stop sets *status (kImpliedBoundTimeLimit or
// kImpliedBoundInterrupted) and the pass returns 0, the cuts stored so far staying in the pool.
// Rows of classes 10, 11 and 18 are passed over, and with start < 0 every row outside classes 2,
// 9, 16, 17, 24, 25 and 33; so are rows marked used (row_used) and rows of classes 16 and 24
// whose slack has no link. A listed variable-bound row (class 12) of a binary G and a column F,
// tight at the point, is aggregated with the shortest unused partner rows of G and of F (tight,
// fewer than 50 entries, an equation or holding the column with the opposite sign, so that the
// multipliers keep the rows' directions) so that G and F cancel; a cut of the aggregate marks
// both partners used. Each row's non-fixed entries with its residual right-hand side (row_rhs)
// go to cutgen_implied_bound_cuts, an equation or a row flagged kRowTight from both sides (the
// other side while the first gave no cut or found the row's one literal); a row that gave a cut is
// marked used. The pass ends when *call.cut_count reaches max_cuts - reserved. Returns the
// number of cuts added to the pool.
int cutgen_implied_bound_pass(const ImpliedBoundCall &call, SeparationWorkspace *ws, int start,
                              int len, int mode, int *status);

// The implied-bound cuts of one row sum coefs[k] x_cols[k] <= rhs (sense > 0; sense < 0 reads
// the row negated) of len entries: the row is brought into shifted variables (fixed columns to
// the right-hand side, a column without a finite lower bound complemented from its upper
// bound, a free column ends the row), then tried in turn for the two-variable cut, the
// complementing of entries near a bound, the link-binary aggregation, the greedy complementing
// (modes below 1), the single-binary disaggregation, the disaggregation of linked entries and
// the truncation cuts, each step as its entry below describes. A row of a flow structure
// (kRowFlowStructure, with kCutLevelFlowCuts in call.cut_level, flow paths in the context, no
// complemented entry, every entry of one side linked, read in its own direction or one-sided)
// goes to the flow cuts first (flow_cuts.h); their cuts end the row. *ran (may be null) is set to
// 1 when the single-binary step found the row's one literal. Returns the number of cuts added
// to the pool.
int cutgen_implied_bound_cuts(const ImpliedBoundCall &call, SeparationWorkspace *ws, int sense,
                              int len, const int *cols, const double *coefs, double rhs, int mode,
                              int *ran);

// The two-variable cut of a row of two uncomplemented entries: an integer-like f (integer index
// map, or column flag 0x8 with whole bounds) with a negative coefficient and a bounded g with a
// positive one, in either order. Returns -1 when no cut is formed; else the number of cuts added to
// the pool (0 when it went to the record or the pool refused it). A pool cut counts toward the
// round's path-flow counter.
int cutgen_two_var_mir_cut(const ImpliedBoundCall &call, const NormalizedRow &row);

// The disaggregation cuts of the row's negative, uncomplemented entries on columns of lower
// bound 0 whose upper link in ws (vub_link: a literal code, kColMarkScaledBound clear) names a
// binary y: x - r y <= 0 (x + r y <= r for the link to 1 - y), r the column's range, the two
// columns ascending, when x > min_violation + r (the literal's value), or always in mode -2.
// A column with the used mark (kColDisaggUsed) gets none; the mark is set on the column of a
// cut the pool was offered or the record took. Pool cuts count toward the round's
// disaggregation counter. Returns the number of cuts added to the pool; *formed (may be null)
// receives the number formed.
int cutgen_link_disagg_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                            const NormalizedRow &row, int mode, int *formed);

// The link-binary aggregation of a row without negative entries (c > 1e-5, mode 0 or more, at
// least two listed candidates, or mode 2): the uncomplemented entries on columns of lower bound
// 0 whose upper link names one binary y (the first entry's direction fixes the group's) give
// sum_group a_j x_j <= c y (c (1 - y) for the link to 1 - y). An entry k outside the group with
// a lower link x_k >= m_k z (vlb_link, vlb_coef, m_k > 0; at most 20 of them, those of the
// larger link values) raises it: the rest of the row takes at least G_k = a_k m_k when z is on,
// so sum_group a_j x_j - (c - sum G_k) y + sum G_k z_k <= sum G_k. `candidates` is the number
// of the caller's listed candidates. A cut of a group is offered when it is violated by more
// than min_violation (in mode 2 also every group of several members); the pool or the record
// taking it marks its columns used (kColDisaggUsed), a refused add ends the row. Returns the
// number of cuts added to the pool; -1 without a try when the row keeps negative entries and
// the mode is below 1 (the caller goes on with its other steps).
int cutgen_link_binary_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                            const NormalizedRow &row, int mode, int candidates);

// The single-binary disaggregation of a row whose right-hand side is 0 (within zero_tol) and
// whose negative entries all vanish with one literal l: uncomplemented entries on columns of
// lower bound 0 whose upper link names one binary y in one direction, and y itself (its
// complement standing for 1 - y). With l at 0 the positive entries must be 0 as well, so each
// listed candidate (positions cand[0 .. cand_count - 1], entries of positive coefficient) gets
// x' <= r l, r its range and x' its shifted value, when x' > min_violation + r (l's value); a
// candidate on y itself gives the bound that l = 0 is impossible. Skips a candidate whose
// column and y both carry the used mark. Sets *ran to 1 when the row has that one literal (the
// caller tries the row's other side then too). The pool or the record taking a cut marks its
// columns; a refused add ends the call. Returns the number of cuts added to the pool.
int cutgen_single_binary_disagg_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                                     const NormalizedRow &row, const int *cand, int cand_count,
                                     int *ran);

// The truncation cuts of a row, one per listed candidate k (positions cand[0 ..
// cand_count - 1], entries of positive coefficient a_k): with P = a_k r_k - c above the margin,
// k's term can exceed c by at most P, so a_k x'_k <= c + min(P, what the negative entries
// give). The cut keeps k and every negative entry, truncating integer entries at P, replacing
// switched entries (one alone, or a group on one binary y) by P y, scaling an entry whose
// links x >= m l and x <= u l share one literal to P / m, and, when k itself is switched by
// y_k, adding -c y_k. It is divided by a_k when k's range lies in [1, 10000], strengthened
// (cutgen_strengthen_cut, over ws->lower and ws->upper, which must be the call's bounds) and
// offered when a truncation or replacement took effect and its scaled violation exceeds
// min_violation (mode -2: always). A switched candidate whose own link the point violates gets
// its disaggregation cut instead. The pool or the record taking a cut marks k used; a refused
// add ends the call. Returns the number of cuts added to the pool.
int cutgen_truncation_cuts(const ImpliedBoundCall &call, SeparationWorkspace *ws,
                           const NormalizedRow &row, const int *cand, int cand_count, int mode);

// The implied-bound passes as members of the separator family (separator_family.h), with the
// pass's point, room and tolerances; the cuts they add count against the reserve while one is
// held. The wide pass (mode 1) reads the listed special rows from the first set-aside or
// integer-class row to the end of the list, the other (mode 0) the second section. Both return
// *err.
int cutgen_implied_bound_wide_run(const MipView &view, SeparatorCall &call);
int cutgen_implied_bound_run(const MipView &view, SeparatorCall &call);

#endif
