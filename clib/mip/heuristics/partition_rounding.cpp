// The partition candidate pass (see partition_rounding.h).
#include "mip/heuristics/partition_rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/flip_improvement.h"
#include "mip/heuristics/paired_rounding.h"
#include "mip/heuristics/rounding_offer.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mipdata/column_classes.h"
#include "mippresolve/point_checks.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr double kCovered = 0.1;        // |slack| below this: a partition row is covered
constexpr int kMostIdleRounds = 10;     // swap rounds without improvement in one call
constexpr double kHarmlessBound = 1e8;  // where an unbounded one-sided column is pushed
// Positive labels go to equality rows and negative ones to inequality rows; 0 means unlabelled.
// covered_rows_are_labelled relies on this when it tests for a label above 0.
constexpr int kLabelOwnEquality = 1;    // row labels of the swap repair
constexpr int kLabelOwnInequality = -1;
constexpr int kLabelClaimed = 2;
constexpr int kLabelUsedInequality = -2;

bool is_partition_row(const BbLpData &lp, int i) {
  const int cls = static_cast<unsigned char>(lp.row_class[i]);
  return lp.row_sense[i] == kSenseEqual && (cls == kRowSetPacking || cls == kRowSetPackingReversed);
}

bool is_reversed(const BbLpData &lp, int i) {
  return static_cast<unsigned char>(lp.row_class[i]) == kRowSetPackingReversed;
}

// Builds one 0/1 point in stages that share w_ and s_. Candidates start at their unswitched value,
// are switched greedily, then swapped until h_, the number of covered partition rows, reaches
// z_rows_. Only then are inequality rows repaired, the other integer columns rounded and the point
// polished. Once start_point has computed s_, changes go through move() or the bnbround passes, so
// w_ and s_ stay in step. The counters are never reset, so an object serves one run().
class PartitionPass {
 public:
  // int_work is cut into m row slots and three areas of k slots, dbl_work into n values, m slacks
  // and the spare rest. The later initialisers read m_ and k_, so those two must stay declared
  // ahead of the pointers.
  PartitionPass(MipBnbContext *ctx, const double *point, int *int_work, double *dbl_work,
                int dbl_work_size)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        p_(point),
        m_(ctx->lpdata.row_count),
        k_(ctx->ipdata.int_col_count),
        rows_(int_work),
        marks_(int_work + m_),
        ranked_(int_work + m_ + k_),
        partners_(int_work + m_ + 2 * k_),
        w_(dbl_work),
        s_(dbl_work + ctx->lpdata.col_count),
        spare_(dbl_work + ctx->lpdata.col_count + m_),
        spare_len_(dbl_work_size - ctx->lpdata.col_count - m_),
        tol_(ctx->settings.feas_tol) {}

  // Steps 1 to 11; true when w is ready to be offered.
  bool run() {
    if (!collect_candidates()) return false;
    collect_partition_rows();
    rank_candidates();
    start_point();
    switch_greedily();
    if (h_ < z_rows_) repair_by_swaps();
    // The later steps do not cover partition rows, so a point that still lacks one is given up
    // here.
    if (h_ != z_rows_) return false;
    repair_inequalities();
    return round_integers() && polish();
  }
  double *point() { return w_; }
  double *slacks() { return s_; }

 private:
  // ---- rows and columns
  RoundColumn column(int j) const { return bnbround_column(ctx_, j); }
  int sign(int i) const { return bnbround_move_sense(lp_, i); }
  bool ignored(int i) const { return lp_.row_sense[i] == kSenseFree; }
  bool inequality(int i) const { return !ignored(i) && lp_.row_sense[i] != kSenseEqual; }
  int position(int j) const { return bnb_int_index(ctx_, j); }
  double lower(int j) const { return ctx_->node.col_lower[j]; }
  double upper(int j) const { return ctx_->node.col_upper[j]; }
  // An entry is the column index plus one, signed by direction, so that column 0 can carry a sign
  // too. Column 4 is entry 5 when it starts at 0 and is switched to 1, and entry -5 when it starts
  // at 1 and is switched to 0.
  int start_value(int entry) const { return entry > 0 ? 0 : 1; }
  int col_of(int entry) const { return (entry > 0 ? entry : -entry) - 1; }
  // The exact comparison works because candidates are only given the values 0 and 1, by
  // start_value and by 1 - w.
  bool switched(int entry) const { return w_[col_of(entry)] != start_value(entry); }
  bool covered(int i) const { return std::fabs(s_[i]) < kCovered; }
  std::vector<int> &row_labels() { return ctx_->work.row_mark; }

  // The objective change is dropped on purpose: polish() evaluates the objective afresh from w_
  // once the moves are done.
  void move(int j, double value) {
    double z = 0;
    bnbround_shift_column(j, value, ctx_, w_, s_, &z);
  }
  void flip(int entry) {
    const int j = col_of(entry);
    move(j, 1 - w_[j]);
  }
  // For a candidate these are exactly its partition rows, since candidate_direction refuses a
  // column with any other equality row. That is why h_ can change by this count.
  int equality_rows(int j) const {
    const RoundColumn col = column(j);
    int count = 0;
    for (int e = 0; e < col.count; ++e) count += lp_.row_sense[col.row(e)] == kSenseEqual;
    return count;
  }
  // The inequality rows that flipping j breaks (slack read with its sign below -tol).
  int broken_by_flip(int j) const {
    const RoundColumn col = column(j);
    // d is the old value minus the new one: -1 when the column goes from 0 to 1, +1 when it goes
    // back. With slack 1 and coefficient 2 a move to 1 leaves 1 - 2 = -1, which breaks a row of
    // sign +1.
    const double d = w_[j] - (1 - w_[j]);
    int broken = 0;
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (inequality(i) && sign(i) * (s_[i] + col.values[e] * d) < -tol_) ++broken;
    }
    return broken;
  }
  // Switching v back relieves its own inequality rows, so a partner may break those and no others.
  // Must run while the labels of v are set.
  bool flip_breaks_only_labelled(int j) {
    const RoundColumn col = column(j);
    const double d = w_[j] - (1 - w_[j]);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (!inequality(i) || sign(i) * (s_[i] + col.values[e] * d) >= -tol_) continue;
      if (row_labels()[i] != kLabelOwnInequality && row_labels()[i] != kLabelUsedInequality)
        return false;
    }
    return true;
  }

  // ---- step 1: the candidate test
  bool candidate_direction(int j, int *direction) const {
    // The column must be linear with original bounds 0 and 1; the node's bounds are not looked at
    // here.
    if (bnbround_col_flags(ctx_, j) & kColNonlinear) return false;
    const int p = position(j);
    if (ctx_->ipdata.int_lower[p] != 0 || ctx_->ipdata.int_upper[p] != 1) return false;
    int ineq_pos = 0, ineq_neg = 0, part_pos = 0, part_neg = 0;
    const RoundColumn col = column(j);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (ignored(i)) continue;
      const double a = col.values[e];
      if (lp_.row_sense[i] == kSenseEqual) {
        // One equality row that is not a partition row disqualifies the column, and with it the
        // whole pass.
        if (!is_partition_row(lp_, i)) return false;
        ((is_reversed(lp_, i) ? -a : a) > 0 ? part_pos : part_neg) += 1;
      } else {
        (sign(i) * a > 0 ? ineq_pos : ineq_neg) += 1;
      }
    }
    // Accepted columns tighten every inequality row they are in when switched and relieve it when
    // switched back, so the start point is the loosest one for the candidates. A column with +1 in
    // two ordinary partition rows and +3 in a row of sign +1 gets part_pos = 2, ineq_pos = 1 and
    // direction 2. With -3 in that row it is refused, because switching it would then loosen the
    // row.
    if ((ineq_pos && ineq_neg) || (part_pos && part_neg) || part_pos + part_neg == 0) return false;
    if (part_pos && !ineq_neg) {
      *direction = part_pos;
      return true;
    }
    if (part_neg && !ineq_pos) {
      *direction = -part_neg;
      return true;
    }
    return false;
  }
  // The free integer columns the pass ranks (none outside the block, of classes 3, 4, 17, 18).
  bool is_candidate(int q) const {
    const BbIpData &ip = ctx_->ipdata;
    const int j = ip.int_col_list[q];
    if (ip.int_lower[q] == ip.int_upper[q] || !bnbround_in_selected_block(ctx_, j)) return false;
    // The classes left out here are handled elsewhere: the locked ones by push_harmless,
    // repair_row and round_integers, the refined ones by the paired rounding in polish().
    const int cls = bnbround_class_of(ctx_, j);
    return cls != kColLockedUp && cls != kColLockedDown && cls != kColRefinedUp &&
           cls != kColRefinedDown;
  }
  // Every candidate passes the test before the first record is written.
  bool collect_candidates() {
    const BbIpData &ip = ctx_->ipdata;
    int direction = 0;
    for (int q = 0; q < k_; ++q)
      if (is_candidate(q) && !candidate_direction(ip.int_col_list[q], &direction)) return false;
    // The records live in the spare doubles. The caller's size check leaves more than 2n of them,
    // at least 16 bytes per column, against the 12 bytes a record of two ints and a float takes on
    // usual platforms.
    cands_ = new (spare_) PartitionCandidate[static_cast<size_t>(k_)];
    for (int q = 0; q < k_; ++q) {
      if (!is_candidate(q)) continue;
      const int j = ip.int_col_list[q];
      candidate_direction(j, &direction);
      // The score says how far the relaxation already leans to the switched value: 0.8 scores 0.8
      // for a positive direction and 0.2 for a negative one.
      const double score = direction > 0 ? p_[j] : 1 - p_[j];
      cands_[count_++] = PartitionCandidate{j, direction, static_cast<float>(score)};
    }
    return true;
  }

  // ---- steps 2 to 4
  void collect_partition_rows() {
    const SparseMatrix *rm = lp_.row_matrix;
    for (int i = 0; i < m_; ++i) {
      // Empty rows are skipped first because the next test reads the row's first entry; a row
      // counts as in the block when its first column is.
      if (!is_partition_row(lp_, i) || rm->start[i] == rm->start[i + 1]) continue;
      if (!bnbround_in_selected_block(ctx_, lmatrix_plain_index(rm->index[rm->start[i]]))) continue;
      rows_[z_rows_++] = i;
    }
  }
  void rank_candidates() {
    if (count_ >= 2) std::sort(cands_, cands_ + count_, bnbround_compare_score_desc);
    // From here on only the signed entries are used, which frees the spare area for the priced
    // records of polish().
    for (int q = 0; q < count_; ++q)
      ranked_[q] = cands_[q].direction > 0 ? cands_[q].col + 1 : -(cands_[q].col + 1);
  }
  void start_point() {
    const int n = lp_.col_count;
    std::memcpy(w_, p_, sizeof(double) * n);
    std::fill(marks_, marks_ + k_, 0);
    // The row labels serve as counters here, so they must be zero on entry and are cleared again
    // before the swap repair uses them as labels.
    std::vector<int> &counted = row_labels();
    for (int q = 0; q < count_; ++q) {
      const int j = col_of(ranked_[q]);
      w_[j] = start_value(ranked_[q]);
      const RoundColumn col = column(j);
      for (int e = 0; e < col.count; ++e)
        if (inequality(col.row(e))) ++counted[col.row(e)];
    }
    const SparseMatrix *rm = lp_.row_matrix;
    for (int i = 0; i < m_; ++i) {
      // Only inequality rows with a candidate in them have a count, so one-sided columns found in
      // no such row keep their relaxation value.
      if (counted[i] == 0) continue;
      for (int e = rm->start[i]; e < rm->start[i + 1]; ++e)
        push_harmless(lmatrix_plain_index(rm->index[e]));
    }
    std::fill(counted.begin(), counted.begin() + m_, 0);
    int failures = 0;
    // The writes to w_ above bypass s_, so the slacks have to be computed after the last of them
    // and before the first move().
    nlpeval_row_slacks(ctx_->model, w_, s_, &failures, 0, 0);
  }
  // Gives the inequality rows as much room as possible before candidates are switched. Ranked
  // columns are left out, since their start value is already set.
  void push_harmless(int j) {
    if (!bnbround_in_selected_block(ctx_, j) || is_ranked(j)) return;
    const int cls = bnbround_class_of(ctx_, j);
    if (cls == kColLockedUp) {
      // An infinite bound would spoil the slacks, so a column without a lower bound goes to -1e8
      // instead; one already below that stays where it is.
      const double target = std::max(lower(j), -kHarmlessBound);
      if (w_[j] > target + tol_) w_[j] = target;
    } else if (cls == kColLockedDown) {
      const double target = std::min(upper(j), kHarmlessBound);
      if (w_[j] < target - tol_) w_[j] = target;
    }
  }
  bool is_ranked(int j) const {
    const int p = position(j);
    // The position test comes first because a column that is not integer has no slot in the
    // integer bound arrays.
    return p >= 0 && is_candidate(p);
  }

  // ---- step 5
  bool flip_blocked(int j) const {
    // One covered partition row is enough to block: a second switched member would overfill it.
    const RoundColumn col = column(j);
    for (int e = 0; e < col.count; ++e)
      if (is_partition_row(lp_, col.row(e)) && covered(col.row(e))) return true;
    return broken_by_flip(j) > 0;
  }
  void switch_greedily() {
    for (int q = 0; q < count_ && h_ < z_rows_; ++q) {
      const int j = col_of(ranked_[q]);
      if (flip_blocked(j)) continue;
      flip(ranked_[q]);
      // flip_blocked has just shown all partition rows of j to be uncovered, so each of them
      // counts as newly covered.
      h_ += equality_rows(j);
    }
  }

  // ---- step 6: the swap repair
  int &mark(int j) { return marks_[position(j)]; }
  // Moves the switched candidates to the front of the ranked list, both groups keeping their
  // order; the partner area holds the others meanwhile.
  void switched_to_front() {
    int front = 0, rest = 0;
    // front never runs ahead of q, so the entries can be compacted in place without overwriting
    // one not yet read.
    for (int q = 0; q < count_; ++q) {
      if (switched(ranked_[q]))
        ranked_[front++] = ranked_[q];
      else
        partners_[rest++] = ranked_[q];
    }
    std::copy(partners_, partners_ + rest, ranked_ + front);
  }
  // Marks rate each unswitched candidate by a (uncovered partition rows), c (covered ones) and g
  // (inequality rows broken). A column with c at most 1 gets a, or a + m when g is 1; one with c =
  // 2 and g = 0 gets 2m + 1. With m = 10 and a = 2 the marks are 2, 12 and 21. As a is at most m,
  // the bands cannot overlap. Switched columns keep mark 0 and so are never partners.
  void mark_candidates(int *switched_count, int *marked) {
    std::fill(marks_, marks_ + k_, 0);
    switched_to_front();
    *switched_count = *marked = 0;
    for (int q = 0; q < count_; ++q) {
      const int entry = ranked_[q], j = col_of(entry);
      if (switched(entry)) {
        ++*switched_count;
        continue;
      }
      const int g = broken_by_flip(j);
      int a = 0, c = 0;
      const RoundColumn col = column(j);
      for (int e = 0; e < col.count; ++e)
        if (is_partition_row(lp_, col.row(e))) (covered(col.row(e)) ? c : a) += 1;
      if (g > 1 || a == 0) continue;
      int value = 0;
      if (c <= 1)
        value = a + (g == 1 ? m_ : 0);
      else if (c == 2 && g == 0)
        value = 2 * m_ + 1;
      if (value == 0) continue;
      // The sign carries the direction, which relaxation_value needs to choose between p and 1 -
      // p.
      mark(j) = entry > 0 ? value : -value;
      // Columns marked 2m + 1 are not counted, because they only serve as a second partner beside
      // an ordinary one.
      if (value <= 2 * m_) ++*marked;
    }
  }
  double relaxation_value(int j) const { return mark_sign(j) > 0 ? p_[j] : 1 - p_[j]; }
  int mark_sign(int j) const { return marks_[position(j)] >= 0 ? 1 : -1; }
  // Whether j's equality rows other than r are free of claims.
  bool other_rows_unclaimed(int j, int r) {
    const RoundColumn col = column(j);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (i != r && lp_.row_sense[i] == kSenseEqual && row_labels()[i] == kLabelClaimed)
        return false;
    }
    return true;
  }
  void claim_rows(int j, bool breaking) {
    const RoundColumn col = column(j);
    const double d = w_[j] - (1 - w_[j]);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (lp_.row_sense[i] == kSenseEqual) {
        row_labels()[i] = kLabelClaimed;
      } else if (breaking && inequality(i) && row_labels()[i] == kLabelOwnInequality &&
                 sign(i) * (s_[i] + col.values[e] * d) < -tol_) {
        // A used row still passes flip_breaks_only_labelled, so a second partner may lean on the
        // same relief; partner_fits settles it later on the real slacks.
        row_labels()[i] = kLabelUsedInequality;
      }
    }
  }
  // The best partner for row r of the switched column v, -1 when none.
  int best_partner(int v, int r) {
    // Row r is covered by v, so for a partner with one covered row it is that row, and switching v
    // back opens all its partition rows. A partner that breaks nothing beats one that breaks a row
    // of v, then more uncovered rows win, then the larger relaxation value; on a full tie the
    // earlier entry stays.
    const SparseMatrix *rm = lp_.row_matrix;
    int best = -1, best_kind = 0, best_count = 0;
    double best_value = 0;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      if (j == v || position(j) < 0) continue;
      const int magnitude = std::abs(mark(j));
      if (magnitude == 0 || magnitude > 2 * m_ || !other_rows_unclaimed(j, r)) continue;
      const bool breaking = magnitude > m_;
      if (breaking && !flip_breaks_only_labelled(j)) continue;
      const int kind = breaking ? 1 : 2, count = breaking ? magnitude - m_ : magnitude;
      const double value = relaxation_value(j);
      if (best >= 0 && (kind < best_kind || (kind == best_kind && count < best_count) ||
                        (kind == best_kind && count == best_count && value <= best_value)))
        continue;
      best = j;
      best_kind = kind;
      best_count = count;
      best_value = value;
    }
    return best;
  }
  // Step 6d: a column marked 2m + 1 in an unclaimed row of v whose other covered rows are v's.
  int special_partner(int v) {
    const RoundColumn col = column(v);
    const SparseMatrix *rm = lp_.row_matrix;
    for (int e = 0; e < col.count; ++e) {
      const int r = col.row(e);
      if (lp_.row_sense[r] != kSenseEqual || row_labels()[r] != kLabelOwnEquality) continue;
      for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
        const int j = lmatrix_plain_index(rm->index[q]);
        if (j == v || position(j) < 0 || std::abs(mark(j)) != 2 * m_ + 1) continue;
        if (covered_rows_are_labelled(j)) return j;
      }
    }
    return -1;
  }
  bool covered_rows_are_labelled(int j) {
    const RoundColumn col = column(j);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (lp_.row_sense[i] == kSenseEqual && covered(i) && row_labels()[i] <= 0) return false;
    }
    return true;
  }
  void label_rows(int v, int value_eq, int value_ineq) {
    const RoundColumn col = column(v);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (ignored(i)) continue;
      row_labels()[i] = lp_.row_sense[i] == kSenseEqual ? value_eq : value_ineq;
    }
  }
  void clear_partner_labels(int count) {
    for (int q = 0; q < count; ++q) label_rows(partners_[q], 0, 0);
  }
  // Checks a planned partner against the current slacks, as marks and labels were set before v
  // moved and earlier partners may have taken its rows.
  bool partner_fits(int j) const {
    const RoundColumn col = column(j);
    for (int e = 0; e < col.count; ++e)
      if (lp_.row_sense[col.row(e)] == kSenseEqual && covered(col.row(e))) return false;
    return broken_by_flip(j) == 0;
  }
  // Once j covers its rows, the marks of all their members are out of date. They become 0, which
  // bars these columns as partners until the next mark_candidates.
  void clear_marks_of_rows(int j) {
    const RoundColumn col = column(j);
    const SparseMatrix *rm = lp_.row_matrix;
    mark(j) = 0;
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (lp_.row_sense[i] != kSenseEqual) continue;
      for (int q = rm->start[i]; q < rm->start[i + 1]; ++q) {
        const int k = lmatrix_plain_index(rm->index[q]);
        if (position(k) >= 0) mark(k) = 0;
      }
    }
  }
  // One swap attempt of switched column v. Sets *changed and returns whether h rose.
  bool try_swap(int v, bool *changed) {
    label_rows(v, kLabelOwnEquality, kLabelOwnInequality);
    int found = 0, gain = 0;
    const RoundColumn col = column(v);
    for (int e = 0; e < col.count; ++e) {
      const int r = col.row(e);
      if (lp_.row_sense[r] != kSenseEqual) continue;
      const int j = best_partner(v, r);
      if (j < 0) continue;
      const int magnitude = std::abs(mark(j));
      partners_[found++] = j;
      // The extra 1 is row r itself, covered by v today and by the partner afterwards. If v covers
      // 3 rows and its partners have marks 2 and 1, gain is 3 + 2 = 5, so h_ would rise by 2.
      gain += (magnitude > m_ ? magnitude - m_ : magnitude) + 1;
      claim_rows(j, magnitude > m_);
    }
    const int own = equality_rows(v);
    // A single partner with gain 3 only replaces the 3 rows v gives up. A special partner has two
    // covered rows and at least one uncovered, so it adds 3 or more and turns the tie into a
    // planned rise.
    if (found == 1 && own == 3 && gain == 3) {
      const int j = special_partner(v);
      if (j >= 0) {
        partners_[found++] = j;
        gain += equality_rows(j);
      }
    }
    // The labels are cleared before the gain test, so that both ways out leave row_mark zero.
    label_rows(v, 0, 0);
    clear_partner_labels(found);
    if (found == 0 || gain <= own) return false;
    const int before = h_;
    move(v, 1 - w_[v]);
    h_ -= own;
    for (int q = 0; q < found; ++q) {
      const int j = partners_[q];
      // A partner that no longer fits is skipped and nothing is rolled back, so h_ can end below
      // its value before the swap.
      if (!partner_fits(j)) continue;
      move(j, 1 - w_[j]);
      h_ += equality_rows(j);
      clear_marks_of_rows(j);
      *changed = true;
    }
    return h_ > before;
  }
  void repair_by_swaps() {
    int idle = 0;
    for (;;) {
      int switched_count = 0, marked = 0;
      mark_candidates(&switched_count, &marked);
      if (marked < 2 || switched_count == 0) return;
      bool improved = false, changed = false;
      // Switched columns stand in front in score order, so going backwards tries the ones the
      // relaxation supports least first.
      for (int q = switched_count - 1; q >= 0 && h_ < z_rows_; --q) {
        const int v = col_of(ranked_[q]);
        if (w_[v] == start_value(ranked_[q])) continue;
        improved |= try_swap(v, &changed);
      }
      // When the last row has been covered, the next marking finds no uncovered row, marked stays
      // 0 and the loop ends there.
      if (h_ >= z_rows_ || improved) continue;
      // idle is not reset by a round that improves, so the limit holds for the whole call.
      if (!changed || ++idle >= kMostIdleRounds) return;
    }
  }

  // ---- step 8: violated inequality rows repaired by one-sided columns
  // What a unit of repair by column k costs: its objective change per unit of the row's slack.
  double repair_cost(int k, int cls, double a) const {
    // A locked-down column is raised and pays its cost; a locked-up one is lowered and pays the
    // negative. In a minimisation, raising a column of cost 3 with coefficient -2 costs 1.5 per
    // unit of slack. A negative result means the repair also improves the objective.
    const double sc = lp_.obj_sign * bnbround_cost(ctx_, k);
    return (cls == kColLockedDown ? sc : -sc) / std::fabs(a);
  }
  bool violated(int i) const { return sign(i) * s_[i] < -tol_; }
  void repair_row(int i) {
    const SparseMatrix *rm = lp_.row_matrix;
    std::vector<int> &taken = ctx_->work.col_mark;
    // Each turn marks one more column as taken, so the loop ends even when the moves do not help.
    while (violated(i)) {
      int pick = -1;
      double pick_cost = 0, pick_a = 0;
      for (int e = rm->start[i]; e < rm->start[i + 1]; ++e) {
        const int k = lmatrix_plain_index(rm->index[e]);
        const int cls = bnbround_class_of(ctx_, k);
        if ((cls != kColLockedUp && cls != kColLockedDown) || lower(k) == upper(k) || taken[k])
          continue;
        const double cost = repair_cost(k, cls, rm->value[e]);
        if (pick < 0 || cost < pick_cost) {
          pick = k;
          pick_cost = cost;
          pick_a = rm->value[e];
        }
      }
      // The row stays violated when no column is left; the violation test in polish() rejects the
      // point unless a later step mends the row.
      if (pick < 0) break;
      taken[pick] = 1;
      move_toward_tight(pick, pick_a, s_[i]);
    }
    // Clears the marks of the whole row, so the next row can use the same columns and col_mark
    // goes back to zero.
    for (int e = rm->start[i]; e < rm->start[i + 1]; ++e)
      taken[lmatrix_plain_index(rm->index[e])] = 0;
  }
  void move_toward_tight(int k, double a, double slack) {
    const int cls = bnbround_class_of(ctx_, k);
    // Moving by slack / a brings the slack to 0. With slack -3, a = -2 and w = 1 the target is
    // 2.5; an integer column that may rise goes to 3, which leaves slack 1.
    double target = std::clamp(w_[k] + slack / a, lower(k), upper(k));
    if (position(k) >= 0)
      target = std::clamp(cls == kColLockedDown ? std::ceil(target) : std::floor(target), lower(k),
                          upper(k));
    // A target on the harmful side is ignored, since following it could break other rows; the
    // caller then tries another column.
    if ((cls == kColLockedDown && target > w_[k]) || (cls == kColLockedUp && target < w_[k]))
      move(k, target);
  }
  void repair_inequalities() {
    std::vector<int> &taken = ctx_->work.col_mark;
    // repair_row indexes the marks by column, so they must reach the full column count first; new
    // slots start at 0.
    if (static_cast<int>(taken.size()) < lp_.col_count) taken.resize(lp_.col_count, 0);
    const SparseMatrix *rm = lp_.row_matrix;
    for (int i = 0; i < m_; ++i) {
      if (!inequality(i) || rm->start[i] == rm->start[i + 1] || !violated(i)) continue;
      if (!bnbround_in_selected_block(ctx_, lmatrix_plain_index(rm->index[rm->start[i]]))) continue;
      repair_row(i);
    }
  }

  // ---- steps 9 to 11
  bool round_integers() {
    const BbIpData &ip = ctx_->ipdata;
    // The partner area is free after the swap repair and now collects the fractional refined
    // columns for polish().
    paired_count_ = 0;
    for (int q = 0; q < k_; ++q) {
      const int j = ip.int_col_list[q];
      if (!bnbround_in_selected_block(ctx_, j)) continue;
      const double v = w_[j];
      if (std::fabs(v - std::round(v)) <= ctx_->settings.inttol) continue;
      const int cls = bnbround_class_of(ctx_, j);
      if (cls == kColLockedUp)
        move(j, std::max<double>(ip.int_lower[q], std::floor(v)));
      else if (cls == kColLockedDown)
        move(j, std::min<double>(ip.int_upper[q], std::ceil(v)));
      else if (cls == kColRefinedUp || cls == kColRefinedDown)
        partners_[paired_count_++] = j;
      else
        return false;
    }
    return true;
  }
  bool polish() {
    int failures = 0;
    // move() kept no objective, so the passes below need this value as their starting z.
    double z = nlpeval_objective(ctx_->model, w_, &failures);
    if (failures) return false;
    if (paired_count_ > 0) {
      PricedColumn *spare = new (spare_) PricedColumn[static_cast<size_t>(spare_len_)];
      int listed = 0;
      // Without a list to collect failures, one refined column that cannot be repaired ends the
      // pass and the point is dropped.
      if (!bnbround_round_paired_columns(ctx_, paired_count_, 0, partners_, w_, s_, &z, tol_, spare,
                                         spare_len_, nullptr, &listed, nullptr))
        return false;
    }
    // Written as a negated comparison so that a NaN violation is rejected too. The improvement
    // passes below therefore start from a point within tolerance.
    if (!(mippre_max_row_violation(s_, lp_) < tol_)) return false;
    z = nlpeval_objective(ctx_->model, w_, &failures);
    if (failures) return false;
    bnbround_push_one_sided_columns(ctx_, w_, s_, &z, p_);
    bnbround_improve_by_flips(ctx_, w_, s_, &z, tol_);
    z_ = z;
    return true;
  }

 public:
  // Meaningful only after run() has returned true, since z_ is set in its last step.
  double objective() const { return z_; }

 private:
  MipBnbContext *ctx_;
  const BbLpData &lp_;
  const double *p_;
  int m_, k_;
  int *rows_, *marks_, *ranked_, *partners_;
  double *w_, *s_, *spare_;
  int spare_len_;
  double tol_;
  PartitionCandidate *cands_ = nullptr;
  // h_ is adjusted by equality_rows() on each switch and compared with z_rows_, the count of
  // partition rows in the selected block.
  int count_ = 0, z_rows_ = 0, h_ = 0, paired_count_ = 0;
  double z_ = 0;
};

}  // namespace

bool bnbround_compare_score_desc(const PartitionCandidate &a, const PartitionCandidate &b) {
  // The direction is compared with its sign, so at equal scores +2 comes before +1, but -1 comes
  // before -3.
  if (a.score != b.score) return a.score > b.score;
  return a.direction > b.direction;
}

int bnbround_candidate_list_pass(MipBnbContext *ctx, const double *point, int int_work_size,
                                 int dbl_work_size, int *int_work, double *dbl_work, int *status) {
  *status = 0;
  const BbLpData &lp = ctx->lpdata;
  // The sizes are widened so that 3 * k and 3 * n cannot overflow an int.
  const long long m = lp.row_count, n = lp.col_count, k = ctx->ipdata.int_col_count;
  if (int_work_size < m + 3 * k || dbl_work_size <= m + 3 * n || !lp.row_matrix ||
      lp.row_class.empty() || k == 0)
    return 0;
  std::vector<int> &labels = ctx->work.row_mark;
  // Only a vector that is too short is filled with zeros here; a longer one is used as it is and
  // must already be zero.
  if (static_cast<long long>(labels.size()) < m) labels.assign(static_cast<size_t>(m), 0);
  PartitionPass pass(ctx, point, int_work, dbl_work, dbl_work_size);
  if (!pass.run()) return 0;
  const double sign = lp.obj_sign;
  const bool block = ctx->blocks.block_count != 0 && ctx->blocks.cur_block >= 0;
  // Without a selected block the point must beat the incumbent strictly, compared in minimisation
  // sense. With one, the test is skipped.
  if (!block && !(ctx->incumbent.incumbent_obj > sign * pass.objective())) return 0;
  int found = 0;
  *status = bnbround_offer_point(ctx, pass.point(), pass.slacks(), &found);
  return found;
}
