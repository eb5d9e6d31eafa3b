// The row-triple clique search: greedy triples of set-packing rows around fractional columns, the
// replacement of one row by a fourth row through the first cut, and the phase over tight unit
// rows with the set-packing rows of their columns.
#include "mip/cuts/clique_row_triples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/clique_cuts.h"
#include "mip/cuts/clique_growth.h"
#include "mip/cuts/clique_rows.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Fractional columns lie in [kFracLow, kFracHigh]; candidate rows go through a column in
// [kRowLow, kRowHigh].
constexpr double kFracLow = 1e-5, kFracHigh = 0.99999;
constexpr double kRowLow = 0.1, kRowHigh = 0.9;
// Partner and third row together must sum above this.
constexpr double kPairSum = 0.5;
// Ties of the fourth-row choice.
constexpr double kTargetTie = 1e-6;
// Unit-row phase: a literal above kNearOne is set aside; the seed's group must exceed
// kGroupValue and the remaining members kMemberValue.
constexpr double kNearOne = 0.9999, kGroupValue = 0.75, kMemberValue = 0.9;
constexpr int kTries = 3;
// Row flag: the row takes no part in the unit-row phase.
constexpr int kRowNoUnitTriple = 0x10000;

// Row states.
constexpr int kRowAvailable = 1, kRowFirstDone = 2, kRowTaken = 3;

struct TripleCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0, violation = 0;
};

class RowTriples {
 public:
  RowTriples(MipBnbContext *ctx, const double *lower, const double *upper, int *cut_count,
             int cut_limit, double min_violation, const double *x, const CliqueCutBuffers &buf)
      : ctx_(ctx),
        lower_(lower),
        upper_(upper),
        cut_count_(cut_count),
        cut_limit_(cut_limit),
        min_violation_(min_violation),
        x_(x),
        n_(ctx->lpdata.col_count),
        m_(ctx->lpdata.row_count),
        frac_(buf.used),
        rows_(buf.used + n_),
        exclusion_(buf.work),
        state_(buf.work + n_),
        row_state_(buf.work + 2 * n_),
        members_(buf.work + 2 * n_ + m_),
        codes_(buf.neighbours),
        aside_(buf.codes) {}

  int run();

 private:
  // Reading of rows: classes 3 and 15 as set packings; a unit row of the second phase by its
  // sense sign.
  int factor(int r) const {
    const int f = cutgen_clique_row_factor(ctx_, r, CliqueRowRule::kB);
    if (f != 0 || r != unit_row_) return f;
    return ctx_->lpdata.row_sense[r] < 0 ? -1 : 1;
  }
  bool is_binary(int k) const {
    return bnb_int_index(ctx_, k) >= 0 && lower_[k] == 0 && upper_[k] == 1;
  }
  double value(int k, int sign) const { return sign > 0 ? x_[k] : 1 - x_[k]; }
  double member_value(int k) const { return value(k, state_[k]); }
  bool agrees(int t, double g) const { return t != 0 && (t > 0) == (g > 0); }

  double consistent_sum(int r, int *count) const;
  int choose_row(int j, int excluded, bool by_score, double *sum) const;
  void merge_row(int r);
  int read_first(int r);
  int best_member() const;
  void remove_member(int p);
  int third_row(double *sum, int excluded);
  void rows_cut(int a, int b, int c, bool with_codes, TripleCut *cut);
  void clear_row(int r);
  int fourth_row(int r, int r2, int r3, TripleCut *cut);
  int partner_and_third(int *r2, int *r3);
  int offer(const TripleCut &cut, const char *tag);
  int first_phase();
  void unit_rows();
  void unit_row(int e);
  int set_aside(int k, int sign, double *slack);
  bool in_packing_row(int r, int k, int sign) const;
  void offer_with_aside(TripleCut *cut, int aside_count, double rhs_raise);

  MipBnbContext *ctx_;
  const double *lower_, *upper_;
  int *cut_count_;
  int cut_limit_;
  double min_violation_;
  const double *x_;
  int n_, m_;
  int *frac_, *rows_, *exclusion_, *state_, *row_state_, *members_, *codes_, *aside_;
  int member_count_ = 0, code_count_ = 0, row_count_ = 0, aside_count_ = 0;
  int unit_row_ = -1;
  int result_ = 0;
  bool stopped_ = false;
};

double RowTriples::consistent_sum(int r, int *count) const {
  const int f = factor(r);
  double sum = 0;
  int held = 0;
  clique_for_row(ctx_, r, [&](int k, double a) {
    if (!frac_[k] || std::abs(state_[k]) != 2 || !agrees(state_[k], f * a)) return;
    sum += member_value(k);
    ++held;
  });
  if (count) *count = held;
  return sum;
}

// The available set-packing row through column j (not `excluded`) of best score: the partner
// score (sums above 0.5 count as 1 - sum) or the plain sum. Adds its sum to *sum; -1 none.
int RowTriples::choose_row(int j, int excluded, bool by_score, double *sum) const {
  int pick = -1;
  double top = 0, pick_sum = 0;
  clique_for_column(ctx_, j, [&](int r, double a) {
    if (r >= m_ || a == 0 || r == excluded || row_state_[r] != kRowAvailable || factor(r) == 0)
      return;
    const double s = consistent_sum(r, nullptr);
    const double score = by_score && s > 0.5 ? 1 - s : s;
    if (score > top) {
      pick = r;
      top = score;
      pick_sum = s;
    }
  });
  if (pick >= 0) *sum += pick_sum;
  return pick;
}

void RowTriples::merge_row(int r) {
  const int f = factor(r);
  clique_for_row(ctx_, r, [&](int k, double a) {
    if (!is_binary(k) || a == 0) return;
    const double g = f * a;
    int &t = state_[k];
    if (frac_[k]) {
      if (t == 0) {
        t = g >= 0 ? 2 : -2;
        members_[member_count_++] = k;
      } else if (agrees(t, g)) {
        t += t > 0 ? 1 : -1;
      }
      return;
    }
    if (std::abs(t) > 3) return;
    if (t == 0)
      t = g >= 0 ? 1 : -1;
    else if (agrees(t, g))
      t += t > 0 ? 1 : -1;
  });
}

// Step 2.1: the first row's literals; the seed is the member of largest value, -1 none.
int RowTriples::read_first(int r) {
  const int f = factor(r);
  member_count_ = 0;
  clique_for_row(ctx_, r, [&](int k, double a) {
    if (!is_binary(k) || a == 0) return;
    const int s = f * a >= 0 ? 1 : -1;
    state_[k] = frac_[k] ? 2 * s : s;
    if (frac_[k]) members_[member_count_++] = k;
  });
  row_state_[r] = kRowFirstDone;
  return best_member();
}

int RowTriples::best_member() const {
  int pick = -1;
  double top = 0;
  for (int p = 0; p < member_count_; ++p)
    if (member_value(members_[p]) > top) {
      pick = p;
      top = member_value(members_[p]);
    }
  return pick;
}

void RowTriples::remove_member(int p) {
  members_[p] = members_[--member_count_];
}

int RowTriples::third_row(double *sum, int excluded) {
  int kept = 0;
  for (int p = 0; p < member_count_; ++p)
    if (std::abs(state_[members_[p]]) == 2) members_[kept++] = members_[p];
  member_count_ = kept;
  int p = best_member();
  for (int tries = 0; p >= 0 && tries < kTries; ++tries) {
    const int r = choose_row(members_[p], excluded, false, sum);
    if (r >= 0) return r;
    if (member_count_ < 2) return -1;
    remove_member(p);
    p = best_member();
  }
  return -1;
}

// The cut of the literals met in at least two of the sources: row a, then row c or the codes of
// the first cut, then row b.
void RowTriples::rows_cut(int a, int b, int c, bool with_codes, TripleCut *cut) {
  std::vector<int> taken;
  const int fa = factor(a);
  clique_for_row(ctx_, a, [&](int k, double coef) {
    if (!is_binary(k) || coef == 0) return;
    const double g = fa * coef;
    int &t = state_[k];
    if (frac_[k]) {
      if (t == 0) {
        t = g >= 0 ? 2 : -2;
      } else if (agrees(t, g)) {
        t += t > 0 ? 2 : -2;
        taken.push_back(k);
      }
      return;
    }
    if (std::abs(t) > 3) return;
    if (t == 0) {
      t = g >= 0 ? 1 : -1;
    } else if (agrees(t, g)) {
      t += t > 0 ? 1 : -1;
      if (std::abs(t) > 1) {
        t *= 2;
        taken.push_back(k);
      }
    } else {
      t = 4;
    }
  });
  auto take_second = [&](int k, double g) {
    if (!is_binary(k) || std::abs(state_[k]) >= 4 || !agrees(state_[k], g)) return;
    const int t = std::abs(state_[k]);
    if ((frac_[k] && t == 3) || (!frac_[k] && t > 1)) {
      state_[k] *= 2;
      taken.push_back(k);
    }
  };
  auto take_row = [&](int r) {
    const int f = factor(r);
    clique_for_row(ctx_, r, [&](int k, double coef) {
      if (coef != 0) take_second(k, f * coef);
    });
  };
  if (c >= 0)
    take_row(c);
  else if (with_codes)
    for (int p = 0; p < code_count_; ++p)
      take_second(codes_[p] >= 0 ? codes_[p] : -codes_[p] - 1, codes_[p] >= 0 ? 1 : -1);
  if (b >= 0) take_row(b);
  std::sort(taken.begin(), taken.end());
  cut->cols = taken;
  cut->coefs.assign(taken.size(), 1);
  cut->rhs = 1;
  cut->violation = 0;
  for (size_t p = 0; p < taken.size(); ++p) {
    if (state_[taken[p]] < 0) {
      cut->coefs[p] = -1;
      cut->rhs -= 1;
    }
    cut->violation += cut->coefs[p] * x_[taken[p]];
  }
  cut->violation -= cut->rhs;
}

void RowTriples::clear_row(int r) {
  if (r >= 0) clique_for_row(ctx_, r, [&](int k, double) { state_[k] = 0; });
}

// Step 2.5: one row of the attempt replaced by a fourth row that meets the first cut; the fourth
// row when one was found, else -1.
int RowTriples::fourth_row(int r, int r2, int r3, TripleCut *cut) {
  code_count_ = 0;
  member_count_ = 0;
  double total = 0;
  for (size_t p = 0; p < cut->cols.size(); ++p) {
    const int k = cut->cols[p], s = cut->coefs[p] > 0 ? 1 : -1;
    state_[k] = frac_[k] ? 2 * s : s;
    codes_[code_count_++] = s > 0 ? k : -(k + 1);
    if (frac_[k]) {
      members_[member_count_++] = k;
      total += value(k, s);
    }
  }
  const double target = std::max(0.5, total / 2);
  int q = -1, q_count = 0;
  double q_sum = 0, q_distance = 0;
  for (int row : {r, r2, r3}) {
    int count = 0;
    const double s = consistent_sum(row, &count);
    const double distance = std::fabs(s - target);
    if (q < 0 || distance < q_distance - kTargetTie ||
        (std::fabs(distance - q_distance) < kTargetTie && count > q_count)) {
      q = row;
      q_count = count;
      q_sum = s;
      q_distance = distance;
    }
  }
  merge_row(q);
  int kept = 0;
  for (int p = 0; p < member_count_; ++p)
    if (std::abs(state_[members_[p]]) == 2) members_[kept++] = members_[p];
  member_count_ = kept;
  int fourth = -1;
  int p = best_member();
  for (int tries = 0; p >= 0 && tries < kTries; ++tries) {
    double s = 0;
    fourth = choose_row(members_[p], q, false, &s);
    if (fourth >= 0) {
      if (cut->violation < q_sum + s - 1) {
        rows_cut(fourth, q, -1, true, cut);
        row_state_[fourth] = kRowTaken;
      }
      break;
    }
    if (member_count_ < 2) break;
    remove_member(p);
    p = best_member();
  }
  for (int t = 0; t < code_count_; ++t) state_[codes_[t] >= 0 ? codes_[t] : -codes_[t] - 1] = 0;
  clear_row(q);
  clear_row(fourth);
  return fourth;
}

// Offers a cut, flags its columns and lists them as excluded; the add-cut result.
int RowTriples::offer(const TripleCut &cut, const char *tag) {
  for (int k : cut.cols) {
    ctx_->lpdata.col_flags[k] |= kColCliqueMember;
    exclusion_[k] = frac_[k] ? 2 : 1;
  }
  const int added = divbandb_add_cut(ctx_, cut_limit_, 1, ctx_->settings.zero_tol, cut.rhs,
                                     static_cast<int>(cut.cols.size()), cut.cols.data(),
                                     cut.coefs.data(), cut_count_, 0, nullptr, 0, tag);
  if (added == 1) result_ = 1;
  if (added == -1) stopped_ = true;
  return added;
}

// Steps 2.2 and 2.3: the partner row of the seed and the third row; 0 when there is none.
int RowTriples::partner_and_third(int *r2, int *r3) {
  double sum = 0;
  *r2 = *r3 = -1;
  int p = best_member();
  for (int tries = 0; tries < kTries && member_count_ > 0 && p >= 0; ++tries) {
    *r2 = choose_row(members_[p], -1, true, &sum);
    if (*r2 >= 0) break;
    if (member_count_ < 2) return 0;
    remove_member(p);
    p = best_member();
  }
  if (*r2 < 0) return 0;
  merge_row(*r2);
  *r3 = third_row(&sum, *r2);
  return *r3 >= 0 && sum > kPairSum;
}

int RowTriples::first_phase() {
  for (int t = 0; t < row_count_ && !stopped_; ++t) {
    const int r = rows_[t];
    if (row_state_[r] != kRowAvailable) continue;
    int r2 = -1, r3 = -1;
    if (read_first(r) >= 0 && partner_and_third(&r2, &r3)) {
      TripleCut cut;
      rows_cut(r3, r2, r, false, &cut);
      row_state_[r] = row_state_[r2] = row_state_[r3] = kRowTaken;
      clear_row(r);
      clear_row(r2);
      clear_row(r3);
      const bool violated = cut.violation > 0;
      const int fourth = violated ? fourth_row(r, r2, r3, &cut) : -1;
      if (violated && cut.violation >= min_violation_) {
        if (offer(cut, "CLIQUE") != 1) return result_;
      } else {
        row_state_[r] = kRowFirstDone;
        row_state_[r2] = row_state_[r3] = kRowAvailable;
        if (fourth >= 0) row_state_[fourth] = kRowAvailable;
      }
    }
    clear_row(r);
    clear_row(r2);
    clear_row(r3);
  }
  return result_;
}

int RowTriples::run() {
  if (ctx_->ipdata.int_col_count == 0) return 0;
  std::fill(exclusion_, exclusion_ + n_, 0);
  std::fill(frac_, frac_ + n_, 0);
  std::fill(state_, state_ + n_, 0);
  std::fill(row_state_, row_state_ + m_, 0);
  for (int k = 0; k < n_; ++k)
    if (is_binary(k) && x_[k] >= kFracLow && x_[k] <= kFracHigh) frac_[k] = 1;
  row_count_ = 0;
  for (int k = 0; k < n_; ++k) {
    if (!(x_[k] >= kRowLow && x_[k] <= kRowHigh)) continue;
    clique_for_column(ctx_, k, [&](int r, double a) {
      if (r >= m_ || a == 0 || row_state_[r] != 0 || factor(r) == 0) return;
      row_state_[r] = kRowAvailable;
      rows_[row_count_++] = r;
    });
  }
  if (row_count_ < 3) return 0;
  first_phase();
  if (!stopped_ && aside_) unit_rows();
  return result_;
}

// Whether the literal of column k with polarity `sign` occurs in set-packing row r.
bool RowTriples::in_packing_row(int r, int k, int sign) const {
  if (r < 0 || r >= m_ || cutgen_clique_row_factor(ctx_, r, CliqueRowRule::kB) == 0) return false;
  const int f = factor(r);
  bool found = false;
  clique_for_row(ctx_, r, [&](int j, double a) {
    if (j == k && clique_literal_in_row(f, a, sign)) found = true;
  });
  return found;
}

// Sets the literal of column k aside: its code goes to the buffer, its shortfall to *slack.
int RowTriples::set_aside(int k, int sign, double *slack) {
  aside_[aside_count_++] = sign > 0 ? k + 1 : -(k + 1);
  *slack += 1 - value(k, sign);
  state_[k] = 0;
  return 1;
}

// The clique plus every literal set aside. When at most one literal of the clique met in the
// unit row holds, the cut is the sum of the clique inequality, the inequality that at most one
// literal of the seed's group holds and the bounds of the near-one literals; when two or more
// hold, the unit row's room of two beyond the set-aside literals bounds it.
void RowTriples::offer_with_aside(TripleCut *cut, int aside_count, double rhs_raise) {
  for (int p = 0; p < aside_count; ++p) {
    const int k = std::abs(aside_[p]) - 1;
    const double coef = aside_[p] > 0 ? 1 : -1;
    if (coef < 0) rhs_raise -= 1;
    const auto at = std::find(cut->cols.begin(), cut->cols.end(), k);
    if (at != cut->cols.end()) {
      cut->coefs[at - cut->cols.begin()] += coef;
    } else {
      cut->cols.push_back(k);
      cut->coefs.push_back(coef);
    }
  }
  cut->rhs += rhs_raise;
  offer(*cut, "GUB");
  for (int k : cut->cols) frac_[k] = 0;
}

void RowTriples::unit_row(int e) {
  const BbLpData &lp = ctx_->lpdata;
  const int s = lp.row_sense[e] < 0 ? -1 : 1;
  double cap = s * ctx_->model->rhs[e], slack = 0;
  int near_one = 0, seed = -1;
  aside_count_ = 0;
  member_count_ = 0;
  clique_for_row(ctx_, e, [&](int j, double coef) {
    const double a = s * coef;
    if (lower_[j] == upper_[j]) {
      cap -= a * lower_[j];
      return;
    }
    const int sign = a >= 0 ? 1 : -1;
    if (sign < 0) cap += 1;
    if (value(j, sign) > kNearOne) {
      near_one += set_aside(j, sign, &slack);
      return;
    }
    state_[j] = sign;
    if (!frac_[j]) return;
    members_[member_count_++] = j;
    if (seed < 0 || value(j, sign) > value(seed, state_[seed])) seed = j;
  });
  if (member_count_ >= 3 && std::fabs(cap - near_one - 2) <= kTargetTie) {
    const std::vector<int> &pack = ctx_->branch.col_pack_row;
    const int g = seed < static_cast<int>(pack.size()) ? pack[seed] : 0;
    const int group = g != 0 && (g > 0) == (state_[seed] > 0) ? std::abs(g) : 0;
    double group_value = member_value(seed);
    std::vector<int> mates;
    if (group != 0)
      clique_for_row(ctx_, e, [&](int j, double) {
        if (j == seed || state_[j] == 0 || j >= static_cast<int>(pack.size())) return;
        if (std::abs(pack[j]) != group || (pack[j] > 0) != (state_[j] > 0)) return;
        // Only a mate that shares the set-packing row with the seed is in its group.
        if (!in_packing_row(group - 1, j, state_[j]) ||
            !in_packing_row(group - 1, seed, state_[seed]))
          return;
        mates.push_back(j);
        group_value += member_value(j);
      });
    if (group_value > kGroupValue) {
      set_aside(seed, state_[seed], &slack);
      for (int j : mates) {
        slack -= member_value(j);
        aside_[aside_count_++] = state_[j] > 0 ? j + 1 : -(j + 1);
        state_[j] = 0;
      }
      member_count_ = 0;
      double total = 0;
      clique_for_row(ctx_, e, [&](int j, double) {
        if (state_[j] == 0 || !frac_[j]) return;
        state_[j] = state_[j] > 0 ? 2 : -2;
        members_[member_count_++] = j;
        total += member_value(j);
      });
      int r2 = -1, r3 = -1;
      unit_row_ = e;
      if (member_count_ >= 2 && total > kMemberValue && partner_and_third(&r2, &r3)) {
        TripleCut cut;
        rows_cut(r3, r2, e, false, &cut);
        clear_row(r2);
        clear_row(r3);
        if (cut.violation >= slack + min_violation_)
          offer_with_aside(&cut, aside_count_, near_one + 1);
      }
      clear_row(r2);
      clear_row(r3);
      unit_row_ = -1;
    }
  }
  for (int p = 0; p < aside_count_; ++p) aside_[p] = 0;
  aside_count_ = 0;
  clear_row(e);
}

void RowTriples::unit_rows() {
  const LpSolution *sol = ctx_->model->lp_solution;
  if (!sol || !sol->slacks) return;
  for (int r = 0; r < m_; ++r)
    if (row_state_[r] == kRowFirstDone) row_state_[r] = kRowAvailable;
  for (int e : ctx_->branch.special_rows) {
    if (stopped_) return;
    if (e < 0 || e >= m_ || static_cast<unsigned char>(ctx_->lpdata.row_class[e]) != kRowUnitBinary)
      continue;
    if ((ctx_->lpdata.row_flags[e] & kRowNoUnitTriple) ||
        !(std::fabs(sol->slacks[e]) < min_violation_))
      continue;
    unit_row(e);
  }
}

}  // namespace

int cutgen_clique_row_triples(MipBnbContext *ctx, const double *lower, const double *upper,
                              int *cut_count, int cut_limit, double min_violation, const double *x,
                              const CliqueCutBuffers &buf) {
  const long long n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || !lp.col_matrix || lp.row_class.empty()) return 0;
  if (buf.used_capacity < n + m || buf.work_capacity < 3 * n + m || !buf.neighbours ||
      buf.neighbour_capacity < n)
    return 0;
  RowTriples search(ctx, lower, upper, cut_count, cut_limit, min_violation, x, buf);
  return search.run();
}
