// The greedy covering of a GUB row by its neighbouring GUB rows.
#include "mippresolve/mip_clique_cover_greedy.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// At most this many restarts with a new partner in one covering.
constexpr int kMaxRestarts = 4;
// By how much two literals at 1 must overload their class-6 row to conflict.
constexpr double kConflictTol = 1e-6;

// An entry a cover step works on: a column and its coefficient in the cover row.
struct TakenEntry {
  int col;
  double coef;
};

// A neighbour chosen for the next cover step: its position in the touched list and what it
// shares.
struct Choice {
  int pos = -1;
  int best = 0;
  int literals = -1;
};

// Where the loop goes after a stage.
enum class Next { kLoop, kEnd, kFinales, kReturn };

bool gub_class(int cls) {
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

bool neighbour_class(int cls) {
  return gub_class(cls) || cls == kRowOddBinaryForcing || cls == kRowOddBinaryForcingReversed;
}

class GreedyCover {
 public:
  explicit GreedyCover(CliqueExtensionState *st)
      : st_(*st),
        ctx_(st->ctx),
        lp_(st->ctx->lp),
        rw_(st->ctx->lp->row_matrix),
        active_(st->touched_count) {}

  int run() {
    std::vector<GubLiteral> lits;
    if (!mipgub_row_literals(ctx_, st_.row, false, &lits)) return end();
    for (;;) {
      if (remaining() <= covered_) return end();
      ties_ = 0;
      if (st_.steps < 2) st_.alternatives = 0;
      Choice ch;
      Next next;
      if (st_.steps >= 2 && covered_ == remaining() - 1 && st_.partner >= 0 && !st_.deferred)
        next = last_literal_search(&ch);
      else if (st_.partner >= 0 && !st_.deferred)
        next = st_.candidates.empty() ? restart_check() : candidate_scan(-1, &ch);
      else
        next = after_selection(select());
      if (next == Next::kEnd) return end();
      if (next == Next::kFinales) return kCliqueCoverFinales;
      if (next == Next::kReturn) return result_;
    }
  }

 private:
  // ---- Reading rows and neighbours ------------------------------------------------------------

  int nrows() const { return lp_->row_count; }
  int remaining() const { return lp_->term_count[st_.row] - std::abs(lp_->row_sense[st_.row]); }
  int row_col(int k) const { return rw_->index[rw_->start[st_.row] + k]; }
  double row_coef(int k) const { return rw_->value[rw_->start[st_.row] + k]; }
  bool live(int c, double a) const { return a != 0.0 && ctx_->col_status[c] >= 0; }
  bool live_unfixed(int c, double a) const { return live(c, a) && ctx_->lower[c] < ctx_->upper[c]; }
  bool usable_gub_row(int r) const {
    return r >= 0 && gub_class(lp_->row_class[r]) && !mippresl_row_deleted(lp_, r);
  }
  int literal_count(int r) const { return lp_->term_count[r] - std::abs(lp_->row_sense[r]); }
  // An uncovered literal of the row (its column marked ~k).
  bool uncovered(int c, double a) const { return st_.lit_mark[c] < 0 && live_unfixed(c, a); }
  // Whether entry (c, a) of a row of sign sr holds c's literal of the row (c uncovered).
  bool agrees_with_row(int c, double a, int sr) const {
    return a * sr * row_coef(~st_.lit_mark[c]) * st_.sign > 0;
  }
  // A neighbour entry of the index: its row (or the class-6 row of a two-literal clique), or -1
  // for a dead marker.
  int index_row(int v) const {
    if (v >= 0) return v;
    return v >= -nrows() ? ~v : -1;
  }

  template <class F>
  void for_row_entries(int r, F f) const {
    for (int p = rw_->start[r]; p < rw_->start[r + 1]; ++p)
      f(p - rw_->start[r], rw_->index[p], rw_->value[p]);
  }

  // Calls f(neighbour) for every neighbour of the row that holds column c, other than the row
  // and `skip` (a row).
  template <class F>
  void for_column_neighbours(int c, int skip, F f) const {
    if (st_.use_matrix) {
      const SparseMatrix *cw = lp_->col_matrix;
      for (int p = cw->start[c]; p < cw->start[c + 1]; ++p) {
        const int i = cw->index[p];
        if (cw->value[p] != 0.0 && i != st_.row && i != skip && usable_gub_row(i)) f(i);
      }
      return;
    }
    for (int q = st_.col_start[c]; q < st_.col_start[c + 1]; ++q) {
      const int slot = st_.col_slots[q];
      const int v = st_.entries[slot];
      const int r = index_row(v);
      if (r < 0 || r == st_.row || (v >= 0 && v == skip)) continue;
      if (neighbour_class(lp_->row_class[r]) && !mippresl_row_deleted(lp_, r)) f(slot);
    }
  }

  // The row of neighbour e as the cover-row list holds it: a row, or ~row' for a two-literal
  // clique of class-6 row row'.
  int neighbour_row(int e) const { return st_.use_matrix ? e : st_.entries[e]; }

  // ---- Cover rows as a step reads them -------------------------------------------------------

  // The entries of cover row r (stored order) and its sign; false when r does not read as a
  // packing row as it stands.
  bool real_cover_entries(int r, std::vector<TakenEntry> *out, int *sr) const {
    std::vector<GubLiteral> lits;
    if (!mipgub_row_literals(ctx_, r, false, &lits)) return false;
    *sr = mipgub_row_orientation(lp_, r);
    out->clear();
    for_row_entries(r, [&](int, int c, double a) { out->push_back({c, a}); });
    return true;
  }

  bool free_binary(int c) const {
    return mippresl_unit_binary(ctx_, c) && ctx_->lower[c] == 0.0 && ctx_->upper[c] == 1.0;
  }

  bool column_lists(int c, int v) const {
    for (int q = st_.col_start[c]; q < st_.col_start[c + 1]; ++q)
      if (st_.entries[st_.col_slots[q]] == v) return true;
    return false;
  }

  // Whether the two literals of `pair` (signs by coefficient and sr) cannot both be 1 in row r.
  bool literals_conflict(int r, const std::vector<TakenEntry> &pair, int sr) const {
    double low = 0, high = 0;
    bool low_finite = true, high_finite = true;
    if (pair[0].col == pair[1].col) return false;
    auto in_pair = [&](int c) { return c == pair[0].col || c == pair[1].col; };
    for (const TakenEntry &t : pair) {
      const double x = t.coef * sr > 0 ? 1.0 : 0.0;
      for_row_entries(r, [&](int, int c, double a) {
        if (c == t.col) low += a * x, high += a * x;
      });
    }
    for_row_entries(r, [&](int, int c, double a) {
      if (!live(c, a) || in_pair(c)) return;
      const double lo = a > 0 ? ctx_->lower[c] : ctx_->upper[c];
      const double hi = a > 0 ? ctx_->upper[c] : ctx_->lower[c];
      if (std::fabs(lo) >= kActivityInfinity)
        low_finite = false;
      else
        low += a * lo;
      if (std::fabs(hi) >= kActivityInfinity)
        high_finite = false;
      else
        high += a * hi;
    });
    const int sense = lp_->row_sense[r];
    const double b = ctx_->rhs[r];
    const bool over = low_finite && low > b + kConflictTol;
    const bool under = high_finite && high < b - kConflictTol;
    if (sense == kSenseLess) return over;
    if (sense == kSenseGreater) return under;
    return sense == kSenseEqual && (over || under);
  }

  // The two literals of the two-literal clique v of class-6 row ~v, listed at `slot`: the o-th
  // unit entry (o counts the equal entries directly before the slot) and the odd entry. False
  // when they cannot be found or do not conflict.
  bool pair_cover_entries(int slot, int v, std::vector<TakenEntry> *out, int *sr) const {
    const int r = ~v;
    if (mippresl_row_deleted(lp_, r)) return false;
    *sr = lp_->row_sense[r] < 0 ? -1 : 1;
    int o = 1;
    for (int q = slot - 1; q >= 0 && st_.entries[q] == v; --q) ++o;
    out->clear();
    int units = 0;
    bool found = true;
    for_row_entries(r, [&](int, int c, double a) {
      if (!found || out->size() == 2 || !live(c, a)) return;
      if (std::fabs(a) == 1.0) {
        if (++units != o) return;
        if (column_lists(c, v))
          out->push_back({c, a});
        else
          found = false;
      } else {
        out->push_back({c, a > 0 ? 1.0 : -1.0});
      }
    });
    if (!found || out->size() != 2) return false;
    if (!free_binary((*out)[0].col) || !free_binary((*out)[1].col)) return false;
    return literals_conflict(r, *out, *sr);
  }

  // ---- Selection ------------------------------------------------------------------------------

  Choice select() {
    Choice ch;
    for (int p = 0; p < active_; ++p) {
      const int e = st_.touched[p];
      int lits = 0;
      bool real = true;
      if (st_.use_matrix) {
        if (!usable_gub_row(e)) continue;
        lits = literal_count(e);
      } else {
        const int v = st_.entries[e];
        if (index_row(v) < 0) continue;
        real = v >= 0;
        lits = real ? literal_count(v) : 2;
      }
      const int c = st_.share_count[e];
      if (c > ch.best && c < st_.selection_cap) {
        // taken below
      } else if (c <= 0) {
        continue;
      } else if (c == ch.best && lits > ch.literals) {
        // taken below
      } else {
        if (c == ch.best && real) ++ties_;
        continue;
      }
      ch = {p, c, lits};
      if (prev_best_ >= 0 && c >= prev_best_ && st_.steps > 2) break;
      ties_ = 0;
    }
    return ch;
  }

  Next after_selection(Choice ch) {
    if (ch.best <= 0) return Next::kEnd;
    Next next = Next::kLoop;
    const bool tie_scan_due = st_.partner >= 0 && ties_ > 0;
    if (st_.steps != 1) {
      if (tie_scan_due && st_.cover_rows) next = tie_scan(&ch);
    } else if (st_.cover_rows && st_.cover_rows[0] >= 0 && ch.best >= st_.len - covered_) {
      if (ties_ > 0) second_row_tie_scan(&ch);
    } else if (st_.cover_rows && tie_scan_due) {
      next = tie_scan(&ch);
    }
    if (next != Next::kLoop) return next;
    return cover_step(ch);
  }

  // Among the active neighbours tied with the choice, the one sharing the most uncovered
  // literals (then the most surviving candidates) is taken; a tied row holding one literal of
  // the row and the opposite of another proves the first literal 0.
  Next tie_scan(Choice *ch) {
    int best_same = 0, best_confirmed = 0;
    const int first = ch->pos;
    std::vector<TakenEntry> entries;
    for (int p = first; p < active_; ++p) {
      const int e = st_.touched[p];
      const int r = neighbour_row(e);
      if (st_.share_count[e] != ch->best || !usable_gub_row(r)) continue;
      int sr = 1;
      if (!real_cover_entries(r, &entries, &sr)) continue;
      int same = 0, opposite = 0, confirmed = 0;
      for (const TakenEntry &t : entries) {
        if (!live_unfixed(t.col, t.coef)) continue;
        if (st_.lit_mark[t.col] < 0) {
          (agrees_with_row(t.col, t.coef, sr) ? same : opposite) += 1;
        } else if (st_.lit_mark[t.col] == 0 && std::abs(st_.col_scratch[t.col]) == st_.steps &&
                   t.coef * sr * st_.col_scratch[t.col] > 0) {
          ++confirmed;
        }
      }
      if (same > 0 && opposite > 0) {
        for (const TakenEntry &t : entries) {
          if (!uncovered(t.col, t.coef) || !agrees_with_row(t.col, t.coef, sr)) continue;
          if (const Next n = fix(t.col, t.coef, sr, kCliqueExtensionFixTag, 0); n != Next::kLoop)
            return n;
          --same;
        }
        if (st_.deferred) return listed_in_deferred_mode();
      }
      if (same > 0 && (same > best_same || (same == best_same && confirmed > best_confirmed))) {
        ch->pos = p;
        best_same = same;
        best_confirmed = confirmed;
      }
    }
    return Next::kLoop;
  }

  // The second cover row among the tied neighbours: the most uncovered literals, then the most
  // literals agreeing with the first cover row outside the row. Every tied row that covers all
  // the rest and shares such a literal is listed as an alternative second row.
  void second_row_tie_scan(Choice *ch) {
    const int r1 = st_.cover_rows[0];
    const int s1 = mipgub_row_orientation(lp_, r1);
    const int start1 = rw_->start[r1];
    for_row_entries(r1, [&](int k, int c, double a) {
      if (st_.lit_mark[c] == 0 && live_unfixed(c, a)) st_.lit_mark[c] = k + 2;
    });
    int best_same = 0, best_shared = 0;
    for (int p = ch->pos; p < active_; ++p) {
      const int e = st_.touched[p];
      const int r = neighbour_row(e);
      if (st_.share_count[e] != ch->best || !usable_gub_row(r)) continue;
      const int sr = mipgub_row_orientation(lp_, r);
      int same = 0, shared = 0;
      for_row_entries(r, [&](int, int c, double a) {
        if (!live_unfixed(c, a)) return;
        const int m = st_.lit_mark[c];
        if (m < 0 && agrees_with_row(c, a, sr)) ++same;
        if (m > 1 && rw_->value[start1 + m - 2] * s1 * a * sr > 0) ++shared;
      });
      bool listed = false;
      if (shared > 0 && same == remaining() - covered_ && st_.alternatives + 1 < st_.cover_room) {
        st_.cover_rows[1 + st_.alternatives++] = r;
        listed = true;
      }
      if (same > best_same || (same == best_same && shared > best_shared)) {
        ch->pos = p;
        best_same = same;
        best_shared = shared;
        if (listed && st_.alternatives > 1)
          std::swap(st_.cover_rows[1], st_.cover_rows[st_.alternatives]);
      }
    }
    for_row_entries(r1, [&](int, int c, double) {
      if (st_.lit_mark[c] > 1) st_.lit_mark[c] = 0;
    });
  }

  // ---- The cover step -------------------------------------------------------------------------

  bool cover_entries(int slot, int r, std::vector<TakenEntry> *out, int *sr) const {
    if (r >= 0) return real_cover_entries(r, out, sr);
    return !st_.use_matrix && r >= -nrows() && pair_cover_entries(slot, r, out, sr);
  }

  Next cover_step(Choice ch) {
    prev_best_ = ch.best;
    const int slot = st_.touched[ch.pos];
    std::swap(st_.touched[ch.pos], st_.touched[active_ - 1]);
    --active_;
    const int t = ++st_.steps;
    const int r = neighbour_row(slot);
    std::vector<TakenEntry> entries;
    int sr = 1;
    const bool listable = !st_.cover_rows || t - 1 < st_.cover_room;
    if (!listable || !cover_entries(slot, r, &entries, &sr)) {
      --st_.steps;
      st_.share_count[slot] = 0;
      return Next::kLoop;
    }
    if (st_.cover_rows) st_.cover_rows[t - 1] = r;
    if (const Next n = opposite_test(entries, sr); n != Next::kLoop) return n;
    if (st_.fixed_flag && st_.deferred) return listed_in_deferred_mode();
    int count = 0;
    for (const TakenEntry &e : entries) {
      if (uncovered(e.col, e.coef)) {
        if (!agrees_with_row(e.col, e.coef, sr)) continue;
        cover_literal(e, sr, t);
        ++count;
      } else if (st_.partner >= 0 && r >= 0 && live(e.col, e.coef)) {
        int &scratch = st_.col_scratch[e.col];
        if (scratch != 0 && std::abs(scratch) == t - 1 && e.coef * sr * scratch > 0)
          scratch += scratch > 0 ? 1 : -1;
      }
    }
    st_.share_count[slot] = 0;
    if (st_.cover_rows && t == 1 && st_.partner < 0 && r >= 0) take_partner(r, entries, sr);
    if (count > st_.best.count) st_.best = {count, r, t, slot};
    if (r >= 0 && count > 0 && count == literal_count_as_read(r))
      return contained_cover_row(r, slot, t);
    return Next::kLoop;
  }

  // A cover row holding one literal of the row and the opposite of another: the first literal
  // at 1 would force the other to 0 in the row and to 1 in the cover row, so it is 0.
  Next opposite_test(const std::vector<TakenEntry> &entries, int sr) {
    int same = 0, opposite = 0;
    for (const TakenEntry &e : entries)
      if (std::fabs(e.coef) == 1.0 && uncovered(e.col, e.coef))
        (agrees_with_row(e.col, e.coef, sr) ? same : opposite) += 1;
    if (same == 0 || opposite == 0) return Next::kLoop;
    for (const TakenEntry &e : entries) {
      if (std::fabs(e.coef) != 1.0 || !uncovered(e.col, e.coef) ||
          !agrees_with_row(e.col, e.coef, sr))
        continue;
      if (const Next n = fix(e.col, e.coef, sr, kCliqueCoverOppositeTag, 1); n != Next::kLoop)
        return n;
    }
    return Next::kLoop;
  }

  void cover_literal(const TakenEntry &e, int sr, int t) {
    const int k = ~st_.lit_mark[e.col];
    if (st_.covered_entries) st_.covered_entries[covered_] = k;
    ++covered_;
    st_.lit_mark[e.col] = t;
    st_.entry_info[k] = e.coef * sr < 0 ? -1 : 1;
    for_column_neighbours(e.col, -1, [&](int n) { --st_.share_count[n]; });
  }

  void take_partner(int r, const std::vector<TakenEntry> &entries, int sr) {
    st_.partner = r;
    st_.candidates.clear();
    for (const TakenEntry &e : entries) {
      if (st_.lit_mark[e.col] != 0 || !live_unfixed(e.col, e.coef)) continue;
      st_.col_scratch[e.col] = e.coef * sr >= 0 ? 1 : -1;
      st_.candidates.push_back(e.col);
    }
  }

  int literal_count_as_read(int r) const {
    std::vector<GubLiteral> lits;
    return mipgub_row_literals(ctx_, r, false, &lits) ? static_cast<int>(lits.size()) : -1;
  }

  // Every literal of cover row r lies in the row: an equation is counted (exactly one of its
  // literals, all in the row, is 1), an inequality is redundant and goes.
  Next contained_cover_row(int r, int slot, int t) {
    if (mipgub_row_is_equation(lp_, r)) {
      ++st_.equality_covers;
      for (int k = 0; k < st_.len; ++k)
        if (st_.lit_mark[row_col(k)] == t) st_.entry_info[k] *= 2;
      return Next::kLoop;
    }
    if (!st_.use_matrix) st_.entries[slot] = -(nrows() + 1 + r);
    const int code = mippresl_delete_row(r, ctx_, st_.counters, st_.deferred ? 0 : 1, 0, nullptr,
                                         nullptr, nullptr, 0);
    clear_marks();
    result_ = code >= 0 && code <= 2 ? 1 : code;
    return Next::kReturn;
  }

  // ---- Searching for the next cover row through the candidates --------------------------------

  // One literal of the row is left: a row holding it (as the row does) and the most surviving
  // candidates, else the most literals of the row held the other way, is looked for first.
  Next last_literal_search(Choice *ch) {
    int last = -1, count = 0;
    for (int k = 0; k < st_.len; ++k) {
      const int c = row_col(k);
      if (live(c, row_coef(k)) && st_.lit_mark[c] < 0) {
        last = k;
        ++count;
      }
    }
    if (count != 1) return st_.candidates.empty() ? Next::kEnd : candidate_scan(-1, ch);
    const int c = row_col(last);
    const double first_coef = row_coef(0);
    const SparseMatrix *cw = lp_->col_matrix;
    int preset = -1, most_surviving = 0, contrary_row = -1, most_contrary = 0;
    for (int p = cw->start[c]; p < cw->start[c + 1]; ++p) {
      const int r2 = cw->index[p];
      const double a = cw->value[p];
      if (a == 0.0 || r2 == st_.row || r2 == st_.partner || !usable_gub_row(r2)) continue;
      const int s2 = mipgub_row_orientation(lp_, r2);
      if (a * s2 * row_coef(last) * st_.sign <= 0) continue;
      int surviving = 0, contrary = 0;
      for_row_entries(r2, [&](int, int d, double b) {
        if (!live(d, b)) return;
        const int m = st_.lit_mark[d];
        const int scratch = st_.col_scratch[d];
        if (m == 0 && std::abs(scratch) == st_.steps && b * s2 * scratch > 0) ++surviving;
        if (m != 0 && b * s2 * st_.sign * first_coef < 0) ++contrary;
      });
      if (surviving > most_surviving) most_surviving = surviving, preset = r2;
      if (contrary > most_contrary) most_contrary = contrary, contrary_row = r2;
    }
    if (preset < 0) preset = contrary_row;
    if (preset < 0) return Next::kEnd;
    if (st_.candidates.empty()) return Next::kFinales;
    return candidate_scan(preset, ch);
  }

  // The neighbour sharing the most uncovered literals among the rows that hold a surviving
  // candidate (the preset row when there is one).
  Next candidate_scan(int preset, Choice *ch) {
    int best = 0, chosen = -1;
    for (int d : st_.candidates) {
      if (std::abs(st_.col_scratch[d]) != st_.steps) continue;
      if (preset >= 0 && st_.use_matrix) {
        chosen = preset;
        best = st_.share_count[preset];
        break;
      }
      bool met_preset = false;
      visit_candidate_rows(d, [&](int e, int r) {
        if (met_preset) return;
        if (r == preset) {
          chosen = e;
          best = st_.share_count[e];
          met_preset = true;
        } else if (st_.share_count[e] > best) {
          chosen = e;
          best = st_.share_count[e];
        }
      });
      if (met_preset) break;
    }
    if (best <= 0) return restart_check();
    int pos = -1;
    for (int p = 0; p < active_ && pos < 0; ++p)
      if (st_.touched[p] == chosen) pos = p;
    if (pos < 0) return Next::kEnd;
    ties_ = 0;
    for (int p = 0; p < active_; ++p)
      if (p != pos && st_.share_count[st_.touched[p]] == best &&
          (st_.use_matrix || st_.entries[st_.touched[p]] >= 0))
        ++ties_;
    *ch = {pos, best, -1};
    return after_selection(*ch);
  }

  // Calls f(neighbour, row) for the real GUB rows other than the row that hold column d.
  template <class F>
  void visit_candidate_rows(int d, F f) const {
    if (st_.use_matrix) {
      const SparseMatrix *cw = lp_->col_matrix;
      for (int p = cw->start[d]; p < cw->start[d + 1]; ++p) {
        const int i = cw->index[p];
        if (cw->value[p] != 0.0 && i != st_.row && usable_gub_row(i)) f(i, i);
      }
      return;
    }
    for (int q = st_.col_start[d]; q < st_.col_start[d + 1]; ++q) {
      const int slot = st_.col_slots[q];
      const int v = st_.entries[slot];
      if (v != st_.row && usable_gub_row(v)) f(slot, v);
    }
  }

  // After the first cover step found no way on: the covered literals are uncovered again and
  // the covering starts over without the partner, at most kMaxRestarts times.
  Next restart_check() {
    if (st_.steps != 1 || !st_.covered_entries || restarts_ >= kMaxRestarts) return Next::kEnd;
    // The share counts the first step lowered are raised again (the partner stays out).
    for (int i = 0; i < covered_; ++i) {
      const int k = st_.covered_entries[i];
      const int c = row_col(k);
      st_.entry_info[k] = 0;
      st_.lit_mark[c] = live_unfixed(c, row_coef(k)) ? ~k : 0;
      if (st_.lit_mark[c] < 0)
        for_column_neighbours(c, st_.partner, [&](int n) { ++st_.share_count[n]; });
    }
    clear_candidates();
    covered_ = 0;
    st_.partner = -1;
    st_.steps = 0;
    ++restarts_;
    return Next::kLoop;
  }

  // ---- Fixings and the end --------------------------------------------------------------------

  Next fix(int c, double a, int sr, int tag, int walk) {
    const int code = mipgub_extension_fix_literal(&st_, c, a, sr, tag, walk);
    if (code == 0) return Next::kLoop;
    result_ = code;
    return Next::kReturn;
  }

  // Fixings only listed on the second look end the extension of this row.
  Next listed_in_deferred_mode() {
    clear_marks();
    result_ = 1;
    return Next::kReturn;
  }

  void clear_candidates() {
    for (int d : st_.candidates) st_.col_scratch[d] = 0;
    st_.candidates.clear();
  }

  void clear_marks() {
    clear_candidates();
    mipgub_extension_clear_marks(&st_);
  }

  int end() {
    clear_candidates();
    if (st_.steps > 0) return kCliqueCoverFinales;
    clear_marks();
    return st_.fixed_flag;
  }

  CliqueExtensionState &st_;
  MipPresolveContext *ctx_;
  BbLpData *lp_;
  const SparseMatrix *rw_;
  int active_;
  int covered_ = 0;
  int ties_ = 0;
  int prev_best_ = -1;
  int restarts_ = 0;
  int result_ = 0;
};

}  // namespace

int mipgub_cover_clique_row(CliqueExtensionState *st) {
  return GreedyCover(st).run();
}
