// The covering-model rounding (see covering_rounding.h).
#include "mip/heuristics/covering_rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/paired_rounding.h"
#include "mip/heuristics/rounding_offer.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "mippresolve/point_checks.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

// Column marks of the pass.
constexpr int kOpen = 1;
// A candidate leaves kOpen once, for kChosen at its using value or for kSafe when a chosen column
// shares one of its packing rows. Mark 0 is untouched, and a negative mark ~t means listed for the
// completion.
constexpr int kChosen = 2;
constexpr int kSafe = 3;

bool is_packing_row(const BbLpData &lp, int i) {
  const int cls = static_cast<unsigned char>(lp.row_class[i]);
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

// Greedy packing on the working point: at most one candidate per packing row is chosen, and its
// open rivals go to their safe values. A class-4 column is read as its complement 1 - x, so using
// it means value 0. Row marks carry the state between steps: 0 unseen, positive open, negative
// used by a chosen column.
class CoveringPass {
 public:
  CoveringPass(MipBnbContext *ctx, double *w, double z, PricedColumn *records, int *list,
               int list_capacity)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        w_(w),
        z_(z),
        records_(records),
        cands_(records + ctx->lpdata.row_count),
        list_(list),
        list_capacity_(list_capacity),
        col_mark_(ctx->work.col_mark),
        row_mark_(ctx->work.row_mark) {}

  // The order matters: scores need every row weight, and the completion needs the rows already
  // used to be negative. With a block selected the completion is skipped, because it would also
  // move columns outside the candidates.
  void run(int num_candidates, const int *candidates, const double *point_slacks) {
    mark_candidates(num_candidates, candidates);
    weigh_rows(point_slacks);
    score_and_choose();
    if (!block_selected()) complete_open_rows();
    clear_marks();
  }
  double objective() const { return z_; }

 private:
  bool block_selected() const {
    return ctx_->blocks.block_count != 0 && ctx_->blocks.cur_block >= 0;
  }
  bool complemented(int j) const { return bnbround_class_of(ctx_, j) == kColLockedDown; }
  bool fixed(int j) const { return ctx_->node.col_lower[j] == ctx_->node.col_upper[j]; }
  // The cost in the minimising sense, of the complement for a class-4 column.
  double signed_cost(int j) const {
    const double c = lp_.obj_sign * bnbround_cost(ctx_, j);
    return complemented(j) ? -c : c;
  }
  double read_value(int j) const { return complemented(j) ? 1 - w_[j] : w_[j]; }
  double using_value(int j) const { return complemented(j) ? 0 : 1; }
  double safe_value(int j) const { return complemented(j) ? 1 : 0; }
  void set(int j, double value) {
    // Uses the unsigned model cost and the old w_[j], so it must precede the assignment: cost 3
    // moved from 0.4 to 1 adds 1.8.
    z_ += bnbround_cost(ctx_, j) * (value - w_[j]);
    w_[j] = value;
  }
  RoundColumn column(int j) const { return bnbround_column(ctx_, j); }

  void mark_candidates(int count, const int *candidates) {
    for (int q = 0; q < count; ++q) {
      const int j = candidates[q];
      // The kOpen test drops duplicate candidates, which would otherwise count twice in the row
      // weights.
      if (!bnbround_in_selected_block(ctx_, j) || col_mark_[j] == kOpen) continue;
      col_mark_[j] = kOpen;
      const double c = signed_cost(j);
      if (candidates_ > 0 && std::fabs(c - first_cost_) > ctx_->settings.zero_tol) varying_ = true;
      if (candidates_ == 0) first_cost_ = c;
      cands_[candidates_++].col = j;
    }
  }
  // The row records come first (at most one a row), the candidate records behind them.
  void weigh_rows(const double *point_slacks) {
    for (int q = 0; q < candidates_; ++q) {
      const int j = cands_[q].col;
      // With equal costs the point's values are ignored; once two costs differ, each candidate
      // weighs in by its value times its cost.
      const double c = signed_cost(j), add = varying_ ? read_value(j) * c : c;
      const RoundColumn col = column(j);
      for (int e = 0; e < col.count; ++e) {
        const int i = col.row(e);
        if (is_packing_row(lp_, i)) records_[track(i)].price += static_cast<float>(add);
      }
    }
    // Rows without a candidate but with slack above 0.5 get a record of weight 0, so that the
    // completion can still fill them.
    if (!point_slacks) return;
    for (int i = 0; i < lp_.row_count; ++i)
      if (is_packing_row(lp_, i) && std::fabs(point_slacks[i]) > 0.5) track(i);
  }
  // The record of row i, made on first sight.
  int track(int i) {
    if (row_mark_[i] == 0) {
      records_[row_records_] = PricedColumn{i, 0.0f};
      // The mark is the record's index plus one, which keeps 0 free for unseen rows.
      row_mark_[i] = ++row_records_;
    }
    return std::abs(row_mark_[i]) - 1;
  }
  void use_rows_of(int j) {
    const RoundColumn col = column(j);
    const SparseMatrix *rm = lp_.row_matrix;
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (!is_packing_row(lp_, i)) continue;
      // Negating marks the row used yet keeps its record number readable through abs; a second use
      // leaves it negative.
      row_mark_[i] = -std::abs(row_mark_[i]);
      for (int q = rm->start[i]; q < rm->start[i + 1]; ++q) {
        const int k = lmatrix_plain_index(rm->index[q]);
        if (k == j || col_mark_[k] != kOpen || fixed(k)) continue;
        set(k, safe_value(k));
        col_mark_[k] = kSafe;
      }
    }
  }
  void score_and_choose() {
    for (int q = 0; q < candidates_; ++q) {
      const int j = cands_[q].col;
      const double c = signed_cost(j);
      double score = c;
      const RoundColumn col = column(j);
      for (int e = 0; e < col.count; ++e) {
        const int i = col.row(e);
        if (!is_packing_row(lp_, i)) continue;
        const double weight = records_[std::abs(row_mark_[i]) - 1].price;
        // Taking the own share out leaves minus the rivals' total. Costs -5 and -3, both at 0.5 in
        // one row, give it weight -4; the scores are -5 - 2.5 + 4 = -3.5 and -3 - 1.5 + 4 = -0.5,
        // so the first column is chosen.
        score += (varying_ ? read_value(j) * c : c) - weight;
      }
      cands_[q].price = static_cast<float>(score);
    }
    std::sort(cands_, cands_ + candidates_,
              [](const PricedColumn &a, const PricedColumn &b) { return a.price < b.price; });
    for (int q = 0; q < candidates_; ++q) {
      const int j = cands_[q].col;
      // Columns made safe by an earlier choice are passed over, which keeps two candidates of one
      // row from both being chosen.
      if (col_mark_[j] != kOpen) continue;
      set(j, using_value(j));
      col_mark_[j] = kChosen;
      use_rows_of(j);
    }
  }

  // ---- the completion of rows left open
  bool open(int i) const { return row_mark_[i] > 0; }
  // Whether every non-free row of k is open; *open_rows counts them.
  bool all_rows_open(int k, int *open_rows) const {
    // A column with only free rows counts as whole, with 0 open rows.
    const RoundColumn col = column(k);
    int rows = 0, count = 0;
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (lp_.row_sense[i] == kSenseFree) continue;
      ++rows;
      count += open(i);
    }
    *open_rows = count;
    return count == rows;
  }
  void list_columns_of_open_rows() {
    const SparseMatrix *rm = lp_.row_matrix;
    for (int r = 0; r < row_records_; ++r) {
      const int i = records_[r].col;
      if (!open(i)) continue;
      int complete = 0;
      for (int q = rm->start[i]; q < rm->start[i + 1]; ++q) {
        const int k = lmatrix_plain_index(rm->index[q]);
        if (fixed(k) || col_mark_[k] == kOpen || col_mark_[k] == kChosen) continue;
        int t = 0;
        const bool whole = all_rows_open(k, &t);
        if (col_mark_[k] >= 0) {
          // A column that finds the list full is neither listed nor counted, so the row counts
          // cover listed columns only.
          if (listed_ == list_capacity_) continue;
          col_mark_[k] = ~t;
          list_[listed_++] = k;
        }
        complete += whole;
      }
      // Replaces the record number by one plus the number of whole listed columns, so track() must
      // not be called from here on. The added one keeps the row open even when that number is 0.
      row_mark_[i] = 1 + complete;
    }
  }
  // The listed column with the smallest score among those all of whose rows are open, -1 none;
  // the others leave the list's marks at 0.
  int best_listed() {
    int best = -1;
    double best_score = 0;
    for (int q = 0; q < listed_; ++q) {
      const int k = list_[q];
      if (col_mark_[k] >= 0) continue;
      int t = 0;
      if (!all_rows_open(k, &t)) {
        // Used rows never reopen, so dropping the column is final. It was not whole, hence not in
        // any row count, and the counts need no correction.
        col_mark_[k] = 0;
        continue;
      }
      double score = 0;
      const RoundColumn col = column(k);
      // A row's mark less 2 is its number of other whole listed columns: three such columns give
      // mark 4 and add 2. The smallest sum blocks the fewest rivals, and ties keep the earlier
      // listed column.
      for (int e = 0; e < col.count; ++e)
        if (open(col.row(e))) score += row_mark_[col.row(e)] - 2;
      if (best < 0 || score < best_score) {
        best = k;
        best_score = score;
      }
    }
    return best;
  }
  void drop_open_counts_of(int k) {
    const RoundColumn col = column(k);
    for (int e = 0; e < col.count; ++e)
      if (open(col.row(e))) --row_mark_[col.row(e)];
  }
  void complete_open_rows() {
    list_columns_of_open_rows();
    const SparseMatrix *rm = lp_.row_matrix;
    // Each round clears the mark of at least the column it takes and no column is listed again, so
    // the loop ends.
    for (int k = best_listed(); k >= 0; k = best_listed()) {
      set(k, using_value(k));
      col_mark_[k] = 0;
      const RoundColumn col = column(k);
      for (int e = 0; e < col.count; ++e) {
        const int i = col.row(e);
        if (!is_packing_row(lp_, i) || !open(i)) continue;
        row_mark_[i] = -row_mark_[i];
        for (int q = rm->start[i]; q < rm->start[i + 1]; ++q) {
          const int o = lmatrix_plain_index(rm->index[q]);
          if (o == k || col_mark_[o] >= 0 || fixed(o)) continue;
          set(o, safe_value(o));
          col_mark_[o] = 0;
          // The rival can no longer be taken, so it leaves the counts of its rows that are still
          // open; otherwise later scores would include it.
          drop_open_counts_of(o);
        }
      }
    }
  }
  // The marks live in the shared work arrays and must be back at 0 for the next user; only touched
  // entries are reset.
  void clear_marks() {
    for (int q = 0; q < candidates_; ++q) col_mark_[cands_[q].col] = 0;
    for (int q = 0; q < listed_; ++q) col_mark_[list_[q]] = 0;
    for (int r = 0; r < row_records_; ++r) row_mark_[records_[r].col] = 0;
  }

  MipBnbContext *ctx_;
  const BbLpData &lp_;
  double *w_;
  double z_;
  // Both point into one buffer: row_count row records, then the candidate records, which alone are
  // sorted, so row record numbers stay valid.
  PricedColumn *records_, *cands_;
  int *list_;
  int list_capacity_, listed_ = 0;
  std::vector<int> &col_mark_, &row_mark_;
  int candidates_ = 0, row_records_ = 0;
  double first_cost_ = 0;
  bool varying_ = false;
};

}  // namespace

// The pass protects packing rows only, so any other non-free row rules the model out. Fixed
// columns may be of any class, as rivals that are fixed are never moved.
// bnbround_round_covering_model does not repeat this test.
bool bnbround_covering_structure(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_count == 0 || lp.row_class.empty() || !lp.row_matrix) return false;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_sense[i] == kSenseFree) continue;
    if (lp.row_sense[i] == kSenseEqual || !is_packing_row(lp, i)) return false;
  }
  for (int j = 0; j < lp.col_count; ++j) {
    if (ctx->node.col_lower[j] == ctx->node.col_upper[j]) continue;
    const int cls = bnbround_class_of(ctx, j);
    if (cls != kColLockedUp && cls != kColLockedDown) return false;
  }
  return true;
}

int bnbround_round_covering_model(MipBnbContext *ctx, const double *point,
                                  const double *point_slacks, double z, int num_candidates, int,
                                  int, const int *candidates, int *improved, int *int_work,
                                  double *dbl_work, int int_work_size, int dbl_work_size, double) {
  *improved = 0;
  const BbLpData &lp = ctx->lpdata;
  const long long n = lp.col_count, m = lp.row_count;
  // The buffer holds w (n), s (m), then m row records and the candidate records. With n = 10, m =
  // 4 and 3 candidates it needs 21 doubles, leaving room for 7 records.
  if (dbl_work_size < num_candidates + n + 2 * m || int_work_size < 3LL * ctx->ipdata.int_col_count)
    return 0;
  BnbWorkArrays &work = ctx->work;
  if (static_cast<long long>(work.col_mark.size()) < n) work.col_mark.resize(n, 0);
  if (static_cast<long long>(work.row_mark.size()) < m) work.row_mark.resize(m, 0);
  double *w = dbl_work, *s = dbl_work + n;
  std::memcpy(w, point, sizeof(double) * n);
  const long long room = dbl_work_size - n - m;
  PricedColumn *records = new (dbl_work + n + m) PricedColumn[static_cast<size_t>(room)];
  CoveringPass pass(ctx, w, z, records, int_work, int_work_size);
  pass.run(num_candidates, candidates, point_slacks);
  const double sign = lp.obj_sign, zr = pass.objective();
  const bool block = ctx->blocks.block_count != 0 && ctx->blocks.cur_block >= 0;
  if (!block) {
    // Multiplying by the sign makes smaller better in both senses. A tie with the incumbent is
    // refused, while a tie with the cutoff passes; the negated comparisons also refuse a NaN
    // objective.
    if (ctx->outcome.mip_status != 0 && !(sign * ctx->incumbent.incumbent_user_obj > sign * zr))
      return 0;
    if (ctx->incumbent.usecutoffobj && !(sign * zr <= sign * ctx->incumbent.cutoffobj)) return 0;
  }
  return bnbround_offer_point(ctx, w, s, improved);
}
