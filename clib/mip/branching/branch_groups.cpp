// Candidate groups and set-packing row statistics (see branch_groups.h).
#include "mip/branching/branch_groups.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "model/solver_model.h"

namespace {

constexpr int kColImpliedLowerTarget = 0x2000;
constexpr int kRowTwoLiterals = 0x20000;
constexpr int kRowLinkEnd = 0x20;
constexpr int kClassContinuousLink = 16;
// Rows of these two classes are the only ones the set-packing filter reads. Class 3 takes its
// coefficients with the signs as stored, class 15 with every sign flipped.
constexpr int kRowClassPack = 3;
constexpr int kRowClassPackReversed = 15;

// A view of the caller's three parallel arrays: it owns nothing, and its const methods still
// change the data behind the pointers. Every move goes through swap, so that one position keeps
// describing one candidate in all three arrays.
struct CandidateList {
  int *columns;
  double *fracs;
  int *floors;
  void swap(int p, int q) const {
    std::swap(columns[p], columns[q]);
    std::swap(fracs[p], fracs[q]);
    std::swap(floors[p], floors[q]);
  }
  // Moves the candidates `keep` accepts to the end of [0, count); returns their number.
  template <typename Keep>
  int keep_at_end(int count, Keep keep) const {
    int end = count;
    // The scan runs backwards with p < end, so a swap brings to p an entry already rejected, or p
    // itself, and no candidate is tested twice or missed. Keeping positions 0 and 2 of a b c d
    // gives d b a c and returns 2: the kept ones hold their order, the rejected ones may not.
    for (int p = count - 1; p >= 0; --p)
      if (keep(p)) swap(p, --end);
    return count - end;
  }
};

int row_class(const MipBnbContext *ctx, int i) {
  const auto &c = ctx->lpdata.row_class;
  return i < static_cast<int>(c.size()) ? static_cast<unsigned char>(c[i]) : 0;
}

bool is_fractional(double frac) {
  return frac > 0 && std::min(frac, 1 - frac) > 1e-4;
}

// The row's entries from the row-wise copy.
template <typename Visit>
void for_row(const MipBnbContext *ctx, int i, Visit visit) {
  // A missing matrix or a row past its end visits nothing; a matrix without values counts each
  // coefficient as 1.
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (!rows || i >= rows->num_vectors) return;
  for (int k = rows->start[i]; k < rows->start[i + 1]; ++k)
    visit(lmatrix_plain_index(rows->index[k]), rows->value ? rows->value[k] : 1.0);
}

template <typename Visit>
void for_column(const MipBnbContext *ctx, int j, Visit visit) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  if (!cols || j >= cols->num_vectors) return;
  for (int k = cols->start[j]; k < cols->start[j + 1]; ++k)
    visit(lmatrix_plain_index(cols->index[k]), cols->value ? cols->value[k] : 1.0);
}

bool unfixed_integer(const MipBnbContext *ctx, int j) {
  // The integer bounds are indexed by the integer index, not by the column; a negative index means
  // that the column has none.
  const int k = bnb_int_index(ctx, j);
  return k >= 0 && ctx->ipdata.int_lower[k] != ctx->ipdata.int_upper[k];
}

// The front group: candidates targeted by an implied-lower record that the record can still
// raise. Returns their number, 0 when every candidate qualifies.
int front_group(MipBnbContext *ctx, const CandidateList &list, int count) {
  if (ctx->branch.implied_lower_list.empty()) return 0;
  int s = 0;
  for (int p = 0; p < count; ++p) {
    const int j = list.columns[p];
    if (!(col_flags(ctx, j) & kColImpliedLowerTarget) ||
        j >= static_cast<int>(ctx->branch.implied_lower_of.size()) ||
        ctx->branch.implied_lower_of[j] <= 0)
      continue;
    // implied_lower_of holds record numbers from 1, with 0 or less for no record.
    const ImpliedLowerRecord &r =
        ctx->branch.implied_lower_list[ctx->branch.implied_lower_of[j] - 1];
    // The 1e-5 keeps a value just under an integer from being truncated down: 2.999995 counts as
    // 3, so a candidate with floor 2 moves to the front and one with floor 3 stays. As s never
    // passes p, the entry swapped back to p was already examined.
    if (list.floors[p] < static_cast<int>(r.value + 1e-5)) list.swap(p, s++);
  }
  // With every candidate in front the rest would be empty, so the split is given up.
  return s == count ? 0 : s;
}

// The group of the highest priority among the fractional candidates after the front group.
int priority_group(MipBnbContext *ctx, const CandidateList &list, int count, int s) {
  const std::vector<int> &prio = ctx->branch.col_priority;
  const bool with_links = ctx->settings.branch_prio == 0 || ctx->settings.branch_prio == 1 ||
                          ctx->settings.branch_prio == 3;
  int best = 0, raisers = 0;
  bool found = false;
  for (int p = s; p < count; ++p) {
    if (!is_fractional(list.fracs[p])) continue;
    const int v = prio[list.columns[p]];
    // The found flag lets the first fractional candidate set the maximum even when its priority is
    // negative.
    if (!found || v > best) {
      best = v;
      found = true;
      ++raisers;
    }
  }
  int eq = 0;
  const int first = prio[list.columns[0]];
  for (int p = s; p < count; ++p) {
    const int j = list.columns[p];
    if (prio[j] == first) ++eq;
    if (with_links && col_class(ctx, j) == kClassContinuousLink &&
        (!is_fractional(list.fracs[p]) || prio[j] < best))
      ++raisers;
  }
  // raisers is only compared with zero: it says whether there is a fractional or link candidate to
  // select. Otherwise, or with a single priority throughout, the whole remainder is returned,
  // nonfractional candidates included.
  if (raisers == 0 || eq == count - s) return count - s;
  return list.keep_at_end(count, [&](int p) {
    if (p < s) return false;
    const int j = list.columns[p];
    if (is_fractional(list.fracs[p]) && prio[j] == best) return true;
    return with_links && col_class(ctx, j) == kClassContinuousLink;
  });
}

}  // namespace

int node_select_candidate_group(MipBnbContext *ctx, int count, int *columns, double *fracs,
                                int *floors) {
  const CandidateList list{columns, fracs, floors};
  const double *x = ctx->relax.snapshot.x.empty() ? nullptr : ctx->relax.snapshot.x.data();
  const int s = front_group(ctx, list, count);
  const bool packs = !ctx->branch.col_pack_row.empty() && x;
  if (!ctx->branch.col_priority.empty() && count > 0) {
    int k = priority_group(ctx, list, count, s);
    if (packs) {
      // The filter gets only the last k entries, so what it keeps stays at the end of the full
      // list. It takes floors before fracs, the reverse of node_filter_partner_rows.
      const int off = count - k;
      const int kept = node_filter_pack_rows(ctx, k, columns + off, floors + off, fracs + off, x);
      if (kept > 0) k = kept;
    }
    return k;
  }
  // Without priorities, a front group ends the selection here and neither filter runs.
  if (s > 0) return count - s;
  if (!ctx->branch.use_partner_filter) {
    if (!packs) return count;
    const int kept = node_filter_pack_rows(ctx, count, columns, floors, fracs, x);
    return kept > 0 ? kept : count;
  }
  if (!x) return count;
  const int kept = node_filter_partner_rows(ctx, count, columns, fracs, floors, x);
  return kept != 0 ? kept : count;
}

int node_filter_pack_rows(MipBnbContext *ctx, int count, int *columns, int *floors, double *fracs,
                          const double *x) {
  const int rows = ctx->branch.special_rows_pack_count + ctx->branch.special_rows_pack_count2;
  if (rows == 0 || count == 0) return 0;
  // Marks during the scan: 0 no candidate, 1 candidate, -1 dropped, -2 winner of some row.
  std::vector<int> &mark = ctx->work.col_mark;
  mark.resize(ctx->lpdata.col_count, 0);
  for (int p = 0; p < count; ++p) mark[columns[p]] = 1;
  bool dropped = false;
  for (int t = 0; t < rows; ++t) {
    const int pos = ctx->branch.special_rows_pack_first + t;
    if (pos >= static_cast<int>(ctx->branch.special_rows.size())) break;
    const int i = ctx->branch.special_rows[pos];
    const int cls = row_class(ctx, i);
    if (cls != kRowClassPack && cls != kRowClassPackReversed) continue;
    const double orient = cls == kRowClassPackReversed ? -1 : 1;
    int winner = -1;
    double best = 0;
    for_row(ctx, i, [&](int j, double a) {
      if (mark[j] == 0) return;
      // The value of the entry's literal: in a class 3 row a coefficient of -1 with x = 0.05 gives
      // 0.95, and in a class 15 row it gives 0.05.
      const double v = a * orient < 0 ? 1 - x[j] : x[j];
      if (winner < 0 || v > best) {
        winner = j;
        best = v;
      }
    });
    // With values 0.92, 0.05 and 0.03 the first candidate wins and the others are dropped; with a
    // best of 0.6 the row decides nothing.
    if (winner < 0 || best < 0.9) continue;
    for_row(ctx, i, [&](int j, double) {
      // Only marks above 0 are dropped, so the winner of an earlier row survives losing here.
      if (j != winner && mark[j] > 0) {
        mark[j] = -1;
        dropped = true;
      }
    });
    // This also brings back a candidate that an earlier row dropped, so the order of the rows can
    // matter.
    mark[winner] = -2;
  }
  int kept = 0;
  // A drop implies a winner marked -2, so the result is at least 1 then, and 0 can stand for an
  // unchanged list.
  if (dropped) {
    const CandidateList list{columns, fracs, floors};
    kept = list.keep_at_end(count, [&](int p) {
      const int m = mark[columns[p]];
      return m > 0 || m == -2;
    });
  }
  // The list may be reordered by now but holds the same columns, so this clears every mark set
  // above.
  for (int p = 0; p < count; ++p) mark[columns[p]] = 0;
  return kept;
}

int node_filter_partner_rows(MipBnbContext *ctx, int count, int *columns, double *fracs,
                             int *floors, const double *x) {
  const int n = ctx->lpdata.col_count;
  std::vector<int> &mark = ctx->work.col_mark;
  mark.resize(n, 0);
  for (int p = 0; p < count; ++p) mark[columns[p]] = 1;
  // Decodes the partner literal of column c, numbered from 1: up to n it is a column, above n the
  // complement of one. With n = 10, 3 gives column 2 at x[2], and 13 gives column 2 at 1 - x[2].
  const auto partner = [&](int c, int *e, double *f) {
    if (c >= static_cast<int>(ctx->branch.col_partner.size())) return false;
    const int l = ctx->branch.col_partner[c];
    if (l <= 0 || l > 2 * n) return false;
    *e = l - 1 < n ? l - 1 : l - 1 - n;
    *f = l - 1 < n ? x[*e] : 1 - x[*e];
    return true;
  };
  for (int i = 0; i < ctx->lpdata.row_count; ++i) {
    if (!(row_flags(ctx, i) & kRowTwoLiterals)) continue;
    int best = -1;
    double best_g = 0, best_f = 0;
    for_row(ctx, i, [&](int c, double) {
      int e = -1;
      double f = 0;
      if (!partner(c, &e, &f) || mark[e] <= 0) return;
      // A candidate whose partner is still a live candidate gives way to it.
      if (mark[c] > 0) mark[c] = -1;
      const double cost = ctx->model && ctx->model->obj_coef ? ctx->model->obj_coef[e] : 0;
      const double g = std::fabs(cost) * (1 - f);
      // Scores within 1 of each other count as tied, and the smaller literal value decides: after
      // 10 at 0.5, a partner with 9.5 at 0.3 takes over. Without objective coefficients all scores
      // are 0 and only the value counts.
      if (best < 0 || g > best_g + 1 || (g > best_g - 1 && f < best_f)) {
        best = e;
        best_g = g;
        best_f = f;
      }
    });
    if (best < 0) continue;
    for_row(ctx, i, [&](int c, double) {
      int e = -1;
      double f = 0;
      // Losing partners go from 1 to 2; an earlier row's winner, at 3, is left alone.
      if (partner(c, &e, &f) && mark[e] == 1) mark[e] = 2;
    });
    // Set last, because the best partner may just have been marked 2 above, or -1 as an entry of
    // this row.
    mark[best] = 3;
  }
  const CandidateList list{columns, fracs, floors};
  const int kept = list.keep_at_end(count, [&](int p) {
    const int m = mark[columns[p]];
    return m == 1 || m == 3;
  });
  for (int p = 0; p < count; ++p) mark[columns[p]] = 0;
  return kept;
}

void node_pack_row_stats(MipBnbContext *ctx, int count, const int *columns, const double *fracs) {
  // Cleared before the early return, so that no slots of a former call remain eligible.
  ctx->branch.pack_cand_slots.clear();
  const int slots = static_cast<int>(ctx->branch.pack_slot_rows.size());
  if (slots == 0) return;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  ctx->branch.col_cand_pos.assign(n, 0);
  ctx->branch.pack_stats.assign(slots, PackSlotStats{});
  ctx->branch.pack_score_b.assign(slots, 0.0f);
  const auto slot_of = [&](int i) {
    return i < static_cast<int>(ctx->branch.row_pack_slot.size()) ? ctx->branch.row_pack_slot[i] - 1
                                                                  : -1;
  };
  for (int p = 0; p < count; ++p) {
    const int c = columns[p];
    if (!unfixed_integer(ctx, c) || c >= static_cast<int>(ctx->branch.col_pack_row.size()))
      continue;
    // The stored row number counts from 1 and its sign is ignored here: -5 means row 4, and 0
    // means no row.
    const int r = std::abs(ctx->branch.col_pack_row[c]) - 1;
    if (r < 0 || r >= m || slot_of(r) < 0) continue;
    // Positions count from 1, so 0 marks a column that was not counted as a candidate.
    ctx->branch.col_cand_pos[c] = p + 1;
    // The candidate counts in every slotted row it appears in, not just in the one found above.
    for_column(ctx, c, [&](int i, double a) {
      const int t = slot_of(i);
      if (t < 0) return;
      PackSlotStats &st = ctx->branch.pack_stats[t];
      ++st.count;
      const double sgn = row_class(ctx, i) == kRowClassPackReversed ? -1 : 1;
      // The fraction seen from the literal's side: 0.3 under a coefficient of -1 in a row not of
      // class 15 gives 0.7.
      const float attraction = static_cast<float>(sgn * a <= 0 ? 1 - fracs[p] : fracs[p]);
      st.attraction = std::max(st.attraction, attraction);
    });
  }
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  for (int t = 0; t < slots; ++t) {
    PackSlotStats &st = ctx->branch.pack_stats[t];
    const int i = ctx->branch.pack_slot_rows[t];
    int entries = 0;
    for_row(ctx, i, [&](int, double) { ++entries; });
    // Rows with fewer than two counted candidates or at most two entries are not eligible, and
    // their score stays 0.
    if (st.count <= 1 || entries <= 2) continue;
    double e = -1;
    st.free_count = 0;
    for_row(ctx, i, [&](int j, double) {
      if (!unfixed_integer(ctx, j) || ctx->branch.col_cand_pos[j] > 0) return;
      ++st.free_count;
      const double dj = j < static_cast<int>(snap.dj.size()) ? std::fabs(snap.dj[j]) : 0;
      // The smallest absolute reduced cost over the unfixed integer columns that are not counted
      // candidates; -1 means none seen yet.
      e = e < 0 ? dj : std::min(e, dj);
    });
    if (e < 0) e = 0;
    const int sense = ctx->lpdata.row_sense[i];
    const bool inequality = sense == kSenseLess || sense == kSenseGreater;
    const bool model_equality =
        ctx->model && ctx->model->con_types && ctx->model->con_types[i] == 'E';
    // For a tight inequality the row's dual caps the score as well: reduced costs 4 and 2.5 with a
    // dual of -1.5 give 1.5. Rows the model states as equalities are left out even when their
    // sense here is an inequality.
    if (inequality && !(row_flags(ctx, i) & kRowLinkEnd) && !model_equality &&
        i < static_cast<int>(snap.dual.size()) && i < static_cast<int>(snap.slack.size()) &&
        snap.slack[i] < ctx->settings.feas_tol)
      e = std::min(e, std::fabs(snap.dual[i]));
    ctx->branch.pack_score_b[t] = static_cast<float>(e);
    ctx->branch.pack_cand_slots.push_back(t);
  }
}
