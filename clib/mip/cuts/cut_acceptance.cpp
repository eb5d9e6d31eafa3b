// The acceptance check of candidate cuts: the entry scan, the one-column bound, the score and the
// replacement rule of the best-cut record.
#include "mip/cuts/cut_acceptance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"

namespace {

constexpr double kInfiniteBound = 1e28;
constexpr double kHugeBound = 1e30;
// A one-column bound becomes an integer bound only strictly inside the integer bound range.
constexpr double kIntBoundLimit = 2147483644.0;
// Room of the best cut's tag, its NUL included.
constexpr size_t kTagRoom = sizeof(CutCandidate{}.tag);

// The integer index of entry variable `index` (a column or a row slack), -1 when continuous.
int entry_int_index(const MipBnbContext *ctx, int index) {
  const auto &map = ctx->ipdata.int_map;
  return index >= 0 && index < static_cast<int>(map.size()) ? map[index] : -1;
}

// What the entry scan counted, and the last counted entry.
struct EntryScan {
  int kept = 0;
  int fixed = 0;  // entries above the drop tolerance on fixed columns
  int integer = 0;
  int binary = 0;
  int nonzero_integer = 0;
  int last_index = -1;
  double last_coef = 0;
  double last_width = 0;
  double fixed_terms = 0;  // sum a_j l_j of the fixed column entries
  // The least and the largest value the dropped entries can add (infinite for a dropped slack).
  double dropped_min = 0;
  double dropped_max = 0;
};

bool is_finite(double v) {
  return v > -kInfiniteBound && v < kInfiniteBound;
}

// A dropped entry a x with x in [l, u] still moves the activity: a one-column bound counts the
// least (for <=) or the largest (for >=) it can add.
void add_dropped_range(EntryScan *s, double a, double l, double u) {
  if (a == 0) return;
  const double least_at = a > 0 ? l : u, largest_at = a > 0 ? u : l;
  s->dropped_min += is_finite(least_at) ? a * least_at : -kHugeBound;
  s->dropped_max += is_finite(largest_at) ? a * largest_at : kHugeBound;
}

bool is_fixed_entry(int k, int j, const double *lower, const double *upper, const double *widths) {
  return widths ? widths[k] == 0 : lower[j] == upper[j];
}

EntryScan scan_entries(int nnz, const int *cols, double *coefs, double drop_tol, double int_tol,
                       const double *lower, const double *upper, const double *x,
                       const double *widths, int n, const MipBnbContext *ctx) {
  EntryScan s;
  const double nonzero_level = std::max(0.01, int_tol);
  for (int k = 0; k < nnz; ++k) {
    const int j = cols[k];
    const bool is_column = j < n;
    if (!(std::fabs(coefs[k]) > drop_tol)) {
      // With widths the entry's variable runs over [0, width]; a slack without one is unbounded.
      const double l = widths ? 0 : (is_column ? lower[j] : -kHugeBound);
      const double u = widths ? widths[k] : (is_column ? upper[j] : kHugeBound);
      add_dropped_range(&s, coefs[k], l, u);
      coefs[k] = 0;
      continue;
    }
    if (is_column && is_fixed_entry(k, j, lower, upper, widths)) {
      // A caller without widths writes the cut in the columns themselves: the fixed column's
      // terms are part of the right-hand side of a one-column bound.
      if (!widths) s.fixed_terms += coefs[k] * lower[j];
      ++s.fixed;
      continue;
    }
    ++s.kept;
    s.last_index = j;
    s.last_coef = coefs[k];
    s.last_width = widths ? widths[k] : 0;
    if (entry_int_index(ctx, j) < 0) continue;
    ++s.integer;
    if (is_column) {
      if (std::trunc(std::fabs(x[j]) + 0.5) > nonzero_level) ++s.nonzero_integer;
      if (upper[j] - lower[j] == 1 || (widths && widths[k] == 1)) ++s.binary;
    } else if (widths && widths[k] == 1) {
      ++s.binary;
    }
  }
  return s;
}

// The one-column candidate v x_j (sense) r as a bound of integer column j, rounded with margin
// `margin`; nothing when it does not tighten or lies beyond the integer range.
void offer_one_column_bound(CutCandidate *rec, int sense, double rhs, const EntryScan &s,
                            const double *lower, const double *upper, const double *widths,
                            double margin) {
  const int j = s.last_index;
  const double dropped = sense > 0 ? s.dropped_min : s.dropped_max;
  if (!is_finite(dropped)) return;
  double v = s.last_coef, r = rhs - s.fixed_terms - dropped, lo = lower[j];
  const double up = upper[j];
  if (widths) {
    const double w = s.last_width;
    const bool from_upper = w >= kInfiniteBound && up < kInfiniteBound;
    const bool complement = from_upper || (lo != 0 && lo <= -kInfiniteBound && up < kInfiniteBound);
    if (complement) {
      r -= v * up;
      v = -v;
    } else if (lo != 0 && lo > -kInfiniteBound) {
      r += v * lo;
    }
    if (from_upper) lo = -1e30;
  }
  const double q = r / v;
  if (!(std::fabs(q) < kIntBoundLimit)) return;
  if (sense * v > 0) {
    const double bound = std::floor(q + margin);
    if (lo <= bound && bound < up) cutgen_list_bound(rec, j, bound);
  } else {
    const double bound = std::ceil(q - margin);
    if (lo < bound && bound <= up) cutgen_list_bound(rec, ~j, bound);
  }
}

bool is_tag(const char *tag, const char *name) {
  return std::strcmp(tag, name) == 0;
}

double tag_factor(const char *tag, int kept) {
  if (is_tag(tag, "COFR") || is_tag(tag, "GCDC") || is_tag(tag, "LIFT") || is_tag(tag, "COV") ||
      is_tag(tag, "FLOP"))
    return 1.3;
  if (is_tag(tag, "MIGC")) return kept >= 1000 ? 0.5 : (kept >= 50 ? 1.1 : 1.3);
  if (is_tag(tag, "GMRY")) return 1.4;
  if (is_tag(tag, "FLOW") || is_tag(tag, "FLOS")) return 1 / 1.2;
  return 1;
}

// The score of a cut from its violation, counts and tag.
double cut_score(double violation, int kept, int integer, int nonzero_integer, const char *tag) {
  const int z = integer - nonzero_integer;
  double score = z <= 10 ? violation : violation / std::sqrt(std::max(1, z / 3));
  if (kept > 1000) score *= 0.9;
  if (kept == integer) score *= 1.05;
  if (nonzero_integer == 0) score *= 1.1;
  return score * tag_factor(tag, kept);
}

// Whether the candidate replaces the record's stored cut.
bool beats_stored_cut(const CutCandidate *rec, const EntryScan &s, double f, const char *tag) {
  const double stored = rec->score;
  if (stored < 0.05) {
    if (f > 4 * stored) return true;
    if (4 * f < stored) return false;
  } else if (10 * f < stored || f < 0.05) {
    return false;
  }
  const double mine = cut_score(f, s.kept, s.integer, s.nonzero_integer, tag);
  const double theirs =
      cut_score(stored, rec->free_count, rec->int_count, rec->active_int_count, rec->tag);
  if (std::fabs(mine - theirs) < 1e-6) return s.integer > rec->int_count;
  return mine > theirs;
}

void store_cut(CutCandidate *rec, const EntryScan &s, int sense, int nnz, const int *cols,
               const double *coefs, double rhs, const char *tag, double violation, int copy_cols) {
  std::strncpy(rec->tag, tag, kTagRoom - 1);
  rec->tag[kTagRoom - 1] = '\0';
  rec->score = violation;
  rec->free_count = s.kept;
  rec->int_count = s.integer;
  rec->binary_count = s.binary;
  rec->active_int_count = s.nonzero_integer;
  rec->rhs = rhs;
  rec->sense = sense;
  rec->nnz = nnz;
  std::copy(coefs, coefs + nnz, rec->coefs);
  if (copy_cols) std::copy(cols, cols + nnz, rec->cols);
}

}  // namespace

void cutgen_list_bound(CutCandidate *rec, int code, double v) {
  for (int k = 0; k < rec->bound_count; ++k) {
    if (rec->bound_cols[k] != code) continue;
    rec->bound_values[k] =
        code >= 0 ? std::min(rec->bound_values[k], v) : std::max(rec->bound_values[k], v);
    return;
  }
  if (rec->bound_count >= kCutBoundCandidates) return;
  rec->bound_cols[rec->bound_count] = code;
  rec->bound_values[rec->bound_count] = v;
  ++rec->bound_count;
}

int cutgen_check_cut(CutCandidate *rec, int sense, int nnz, const int *cols, double *coefs,
                     double rhs, const char *tag, double violation, double min_violation,
                     double drop_tol, double int_tol, const double *lower, const double *upper,
                     const double *x, const double *widths, int n, int copy_cols,
                     MipBnbContext *ctx) {
  if (sense == 0) return 0;
  if (!tag) tag = "";
  if (!(violation > min_violation) && nnz != 1) return 0;
  const EntryScan s =
      scan_entries(nnz, cols, coefs, drop_tol, int_tol, lower, upper, x, widths, n, ctx);
  // A cut whose every coefficient is dropped is never stored (the add-cut routine takes no empty
  // row): as the best it would only push out a candidate of the same call that can be.
  if (s.kept + s.fixed == 0) return 0;
  if (s.kept == 1 && s.last_index < n && entry_int_index(ctx, s.last_index) >= 0) {
    const double margin = std::max(
        1e-5, std::min(0.1, std::max(10 * ctx->cuts.bound_round_tol, ctx->settings.inttol)));
    offer_one_column_bound(rec, sense, rhs, s, lower, upper, widths, margin);
    return 0;
  }
  if (!(violation > 0)) return 0;
  if (rec->sense != 0 && !beats_stored_cut(rec, s, violation, tag)) return 0;
  store_cut(rec, s, sense, nnz, cols, coefs, rhs, tag, violation, copy_cols);
  return 1;
}

double cutgen_cut_violation(int nnz, const double *coefs, double rhs, const double *x,
                            const int *cols, double *out) {
  double sum = -rhs;
  for (int k = 0; k < nnz; ++k) sum += coefs[k] * x[cols[k]];
  *out = sum;
  return sum;
}

double cutgen_scaled_violation(int nnz, const double *coefs, double rhs, const double *x,
                               const double *lower, const double *upper, const int *cols,
                               double *out, int shift) {
  double sum = -rhs, largest = 0;
  for (int k = 0; k < nnz; ++k) {
    const int j = cols[k];
    const double a = coefs[k];
    sum += a * (shift ? x[j] - lower[j] : x[j]);
    if ((a > 0 && x[j] > lower[j]) || (a < 0 && x[j] < upper[j]))
      largest = std::max(largest, std::fabs(a));
  }
  if (largest > 1e-6) sum /= largest;
  *out = sum;
  return sum;
}
