/*
 * Replays the presolve's record stack from its newest record to its oldest, turning a reduced
 * point into a point of the caller's columns. The sizing function reads a record's length from its
 * top ints; the replay steps down by that length, points at the record's lowest int and double,
 * and dispatches on its kind. Each step reads values that newer records have already left in
 * place, so the order cannot change. An invalid record ends the replay at once, while a bound that
 * cannot be put back is only remembered and returned at the end.
 */
#include "mippresolve/mip_postsolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_removal.h"
#include "model/modify.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr double kInfiniteBound = 1e28;
// The int sentinels of infinite integer bounds, which complemented merged columns use.
constexpr double kIntLowerSentinel = -2147483646.0;
constexpr double kIntUpperSentinel = 2147483645.0;
// Also the slack by which a merged column's second part may pass its upper bound.
constexpr double kBinaryRoundingTol = 1e-6;

}  // namespace

bool mippre_record_size(const int32_t *ints, int top, int *ni, int *nd) {
  const int kind = ints[top - 1];
  // Sized kinds keep their count just under the kind; -1 stands in when the stack is too short, so
  // those kinds are refused.
  const int count = top >= 2 ? ints[top - 2] : -1;
  switch (kind) {
    case kMipRecMarker:
      *ni = 1, *nd = 0;
      return true;
    case kMipRecFixed:
    case kMipRecCallerBound:
    case kMipRecShift:
    case kMipRecScale:
      *ni = 2, *nd = 1;
      return true;
    case kMipRecFixedInteger:
    case kMipRecBinaryLink:
      *ni = 3, *nd = 0;
      return true;
    case kMipRecSubstitution: {
      // Three ints lie above the terms' count c: the flag, the column and the kind. With c = 2 the
      // record has 6 ints and 6 doubles: two coefficients, the column's own, the right-hand side
      // and two bounds.
      const int c = top >= 4 ? ints[top - 4] : -1;
      *ni = c + 4, *nd = c + 4;
      return c >= 0;
    }
    case kMipRecColumnMap:
      *ni = count + 2, *nd = 0;
      return count >= 0;
    case kMipRecMerged:
      *ni = 4, *nd = 5;
      return true;
    case kMipRecTransform:
      *ni = 2, *nd = 2;
      return true;
    case kMipRecAggregate:
      *ni = 2 * count + 2, *nd = 2 * count;
      return count >= 0;
    default:
      return false;
  }
}

namespace {

// Bounds of a merged column as the replay reads them: infinite beyond 1e28, and for integer
// columns also at their int sentinels.
bool lower_is_infinite(double v, bool integer) {
  // For example, -2147483647 is infinite for an integer column but an ordinary bound for a
  // continuous one.
  return v <= -kInfiniteBound || (integer && v <= kIntLowerSentinel);
}
bool upper_is_infinite(double v, bool integer) {
  return v >= kInfiniteBound || (integer && v >= kIntUpperSentinel);
}

class Replay {
 public:
  Replay(const PresolveStack &stack, SolverModel *model, double *full)
      : stack_(stack), model_(model), full_(full) {}

  int run(const double *reduced) {
    const int32_t *ints = stack_.int_items;
    int ti = stack_.int_top, td = stack_.double_top;
    while (ti > 0) {
      int ni = 0, nd = 0;
      // The size is checked against what is left of both arrays before any pointer into the record
      // is formed.
      if (!mippre_record_size(ints, ti, &ni, &nd) || ni > ti || nd > td)
        return ZKERR_INTERNAL_ERROR;
      ints_ = ints + ti - ni;
      doubles_ = stack_.double_items + td - nd;
      if (!replay_record(ints[ti - 1], ni, reduced)) return ZKERR_INTERNAL_ERROR;
      ti -= ni;
      td -= nd;
    }
    return bound_error_;
  }

 private:
  bool column(int h) const { return h >= 0 && h < stack_.orig_ncols + stack_.appended_count; }
  double &x(int h) {
    // Appended columns are written into the stack's own array, so replays of one stack share those
    // slots.
    return h < stack_.orig_ncols ? full_[h] : stack_.appended_values[h - stack_.orig_ncols];
  }

  bool replay_record(int kind, int ni, const double *reduced) {
    switch (kind) {
      case kMipRecMarker:
        return true;
      case kMipRecFixed:
        return set(ints_[0], doubles_[0]);
      case kMipRecFixedInteger:
        return set(ints_[1], ints_[0]);
      case kMipRecSubstitution:
        return from_equation(ni - 4);
      case kMipRecColumnMap:
        return place_reduced(ni - 2, reduced);
      case kMipRecCallerBound:
        return restore_bound();
      case kMipRecMerged:
        return split_merged();
      case kMipRecShift:
        // The comma expression yields true whatever was stored; otherwise a column landing on 0
        // would read as an invalid record.
        return column(ints_[0]) && (x(ints_[0]) += doubles_[0], true);
      case kMipRecTransform:
        return column(ints_[0]) && (x(ints_[0]) = doubles_[0] + doubles_[1] * x(ints_[0]), true);
      case kMipRecScale:
        return column(ints_[0]) && (x(ints_[0]) *= doubles_[0], true);
      case kMipRecBinaryLink:
        return link_binary();
      case kMipRecAggregate:
        return split_aggregate((ni - 2) / 2);
      default:
        return false;
    }
  }

  bool set(int j, double value) {
    if (!column(j)) return false;
    x(j) = value;
    return true;
  }

  // x_j = (rhs - sum a_i x_(k_i)) / a_j inside j's bounds; a 0-1 column with a rounding flag
  // that lands strictly between 0 and 1 goes to 1 (flag negative) or 0 (flag positive).
  bool from_equation(int count) {
    const int j = ints_[count + 2], flag = ints_[count + 1];
    if (!column(j)) return false;
    double rest = doubles_[count + 1];
    for (int e = 0; e < count; ++e) {
      if (!column(ints_[e])) return false;
      rest -= doubles_[e] * x(ints_[e]);
    }
    double u = rest / doubles_[count];
    // The upper bound is applied last, so it wins if the two cross.
    u = std::min(doubles_[count + 3], std::max(doubles_[count + 2], u));
    // Values within 1e-6 of 0 or 1 stay as they are. With a negative flag, 0.4 becomes 1; with a
    // positive one, 0.
    if (flag != 0 && u > 0 && u < 1 &&
        std::fabs(u - std::trunc(u + kBinaryRoundingTol)) > kBinaryRoundingTol)
      u = flag < 0 ? 1 : 0;
    x(j) = u;
    return true;
  }

  bool place_reduced(int count, const double *reduced) {
    if (!reduced) return false;
    // All indices are checked before the clearing, so an invalid map leaves the point untouched.
    for (int k = 0; k < count; ++k)
      if (ints_[k] >= 0 && !column(ints_[k])) return false;
    // Columns without a reduced counterpart hold 0 until an older record sets them.
    std::fill(full_, full_ + stack_.orig_ncols, 0.0);
    for (int k = 0; k < count; ++k)
      if (ints_[k] >= 0) x(ints_[k]) = reduced[k];
    return true;
  }

  bool restore_bound() {
    const int code = ints_[0];
    // The complement, unlike a minus sign, can mark column 0: ~0 is -1.
    const int j = code < 0 ? ~code : code;
    if (!column(j)) return false;
    if (!model_) return true;
    const int rc = code < 0 ? modify_upper_bounds(model_, 1, &j, doubles_)
                            : modify_lower_bounds(model_, 1, &j, doubles_);
    // The first error is kept and the replay goes on, so the remaining values and bounds are still
    // restored.
    if (rc != 0 && bound_error_ == 0) bound_error_ = rc;
    return true;
  }

  // The second column takes the value nearest its upper end that keeps the first inside its
  // bounds, else the nearest value it can take; the first then follows from the merged value.
  bool split_merged() {
    const int j1 = ints_[0], j2 = ints_[1], code = ints_[2];
    const bool integer = code < 0;
    const int u = integer ? ~code : code;
    if (!column(j1) || !column(j2) || !column(u)) return false;
    const double low1 = doubles_[0], up1 = doubles_[1], low2 = doubles_[2], up2 = doubles_[3];
    const double factor = doubles_[4];
    const double merged = x(u);
    const bool positive = factor > 0;
    // The range of the second column that keeps the first inside its bounds; a negative factor
    // swaps which bound gives which end.
    double low = merged - factor * (positive ? up1 : low1);
    double high = merged - factor * (positive ? low1 : up1);
    if (positive ? upper_is_infinite(up1, integer) : lower_is_infinite(low1, integer))
      low = -kInfinity;
    if (positive ? lower_is_infinite(low1, integer) : upper_is_infinite(up1, integer))
      high = kInfinity;
    double r = 0;
    // With f = 2, the first column in [0, 3] and the second in [0, 4], a merged 3 gives high = 3,
    // so r = 3 and the first is 0. A merged 7 gives high = 7, too large, and low = 1, so r = 1 and
    // the first is 3. If no end is finite, r stays 0.
    if (high <= up2 + kBinaryRoundingTol && !upper_is_infinite(high, integer))
      r = high;
    else if (low > low2)
      r = low;
    else if (!lower_is_infinite(low2, integer))
      r = low2;
    else if (up2 > high)
      r = high;
    else if (!upper_is_infinite(up2, integer))
      r = up2;
    x(j1) = (merged - r) / factor;
    x(j2) = r;
    return true;
  }

  // j equals k, or its complement when stored complemented (mippresolve/mip_removal.h).
  bool link_binary() {
    const int k = ints_[0], code = ints_[1];
    const int j = code < 0 ? ~code : code;
    if (!column(k) || !column(j)) return false;
    x(j) = code < 0 ? 1 - x(k) : x(k);
    return true;
  }

  // From the top pair down, each literal takes what is left of the top literal's value (at most
  // 1) and each column what is left of the aggregate (at most its upper bound).
  bool split_aggregate(int count) {
    if (count == 0) return true;
    // Every pair is checked before the first write, so an invalid record changes nothing.
    for (int p = 0; p < count; ++p) {
      const int literal = ints_[2 * p + 1];
      if (!column(ints_[2 * p]) || literal == 0 || !column(std::abs(literal) - 1)) return false;
    }
    // Both totals are read before the loop, whose first step overwrites the columns holding them.
    // The literal's variable holds the plain sum; the complement is applied only on writing.
    double left = x(ints_[2 * count - 2]);
    double ones = x(std::abs(ints_[2 * count - 1]) - 1);
    for (int p = count - 1; p >= 0; --p) {
      const int literal = ints_[2 * p + 1];
      const double v = doubles_[2 * p], w = doubles_[2 * p + 1];
      const double t = std::min(1.0, ones);
      x(std::abs(literal) - 1) = literal < 0 ? 1 - t : t;
      // With left = 3, a top pair of v = 2, w = 4 takes min(6, 4) = 4 and uses up 4 / 2 = 2; a
      // next pair of v = 1, w = 5 takes the remaining 1.
      const double share = std::min(left * v, w);
      x(ints_[2 * p]) = share;
      ones -= t;
      left -= share / v;
    }
    return true;
  }

  const PresolveStack &stack_;
  SolverModel *model_;
  double *full_;
  // These two point at the bottom of the record being replayed and are reset for each one.
  const int32_t *ints_ = nullptr;
  const double *doubles_ = nullptr;
  int bound_error_ = 0;
};

}  // namespace

int mippre_postsolve(const PresolveStack &stack, SolverModel *model, double *full,
                     const double *reduced) {
  // Gives a stack without a column map its starting values; a column map would clear and refill
  // them. The pointer test avoids copying an array onto itself.
  if (reduced && reduced != full && stack.reduced_ncols == stack.orig_ncols)
    std::memcpy(full, reduced, sizeof(double) * static_cast<size_t>(stack.orig_ncols));
  return Replay(stack, model, full).run(reduced);
}
