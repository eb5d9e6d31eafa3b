// The feasibility pump's visited-point store (see pump_visit_store.h).
#include "mip/heuristics/pump_visit_store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "mip/context/bnb_context.h"

namespace {

// Turns each rounded point into a sparse key in the caller's work array, compares it with the
// stored keys, and appends it when none matches. Stored entries lie end to end, so start[count] is
// both the end of the last point and the place where the next one goes. Keys depend on the integer
// lower bounds, so after those change the store has to be rebased before the next lookup, or old
// and new keys of the same point differ in length.
constexpr size_t kEntryCapacityCap = size_t{1} << 20;
// Point positions are handed back as ints (k + 1), so the store holds fewer than INT_MAX points.
constexpr size_t kMaxPoints = static_cast<size_t>(INT_MAX) - 1;

// The constant lets a store of capacity 0 grow: 0 gives 1000, and 1000 gives 2250.
size_t grown(size_t capacity) {
  return capacity + capacity / 4 + 1000;
}

// The integer part of max(lower, r), within the range of the integer bounds.
int key_value(double r, int lower) {
  // With this argument order a NaN in r yields the lower bound.
  const double v = std::max(static_cast<double>(lower), r);
  // Clamping comes before the cast because converting a double outside the int range is undefined.
  // With lower 0, 2.7 becomes 2.
  return static_cast<int>(
      std::trunc(std::clamp(v, double{kIntLowerInfinite}, double{kIntUpperInfinite})));
}

// Widened to long long so that adding 1 cannot overflow an int.
bool is_unit(const BbIpData &ip, int p) {
  return static_cast<long long>(ip.int_upper[p]) == static_cast<long long>(ip.int_lower[p]) + 1;
}

// Builds the sparse key of `rounded`: values in work[0, len), positions in work[n, n + len).
size_t build_key(const BbIpData &ip, const double *rounded, int *work) {
  const int n = ip.int_col_count;
  size_t len = 0;
  for (int p = 0; p < n; ++p) {
    const int v = key_value(rounded[p], ip.int_lower[p]);
    if (v == ip.int_lower[p]) continue;
    work[len] = v;
    work[n + len] = p;
    ++len;
  }
  return len;
}

bool point_matches(const BbIpData &ip, const PumpVisitStore &s, size_t k, const int *work,
                   size_t len, int all_int) {
  const size_t first = s.start[k];
  if (s.start[k + 1] - first != len) return false;
  const int n = ip.int_col_count;
  for (size_t e = 0; e < len; ++e) {
    // Entries hold column numbers, so they are translated to present positions before the
    // comparison.
    const int p = ip.int_map[s.entry_col[first + e]];
    if (p != work[n + e]) return false;
    // With all_int 0, a column with bounds 0 to 10 stored at 3 also matches a new value of 7.
    if ((all_int || is_unit(ip, p)) && s.entry_val[first + e] != work[e]) return false;
  }
  return true;
}

bool grow_points(PumpVisitStore *s) {
  const size_t cap = std::min(grown(s->capacity), kMaxPoints);
  // Reached once the cap of kMaxPoints is full.
  if (cap <= s->count) return false;
  try {
    s->start.resize(cap + 1, 0);
    s->visits.resize(cap, 0);
    s->exclusion_ref.resize(cap, 0);
    s->alpha.resize(cap, 0);
    s->distance.resize(cap, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  // Set only after every resize succeeded; after a failure the old capacity still holds, even if
  // some arrays are already longer.
  s->capacity = cap;
  return true;
}

bool grow_entries(PumpVisitStore *s, size_t needed) {
  // Stored entries never exceed the old capacity, so adding `needed` on top makes room for the new
  // point in one step.
  const size_t cap = needed + grown(s->entry_capacity);
  try {
    s->entry_col.resize(cap, 0);
    s->entry_val.resize(cap, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  s->entry_capacity = cap;
  return true;
}

}  // namespace

size_t bnbheu_cycle_store_entry_capacity(int num_int) {
  // A negative count is raised to 0 before the cast, which would otherwise make it huge. 20000
  // columns ask for 2000000 and get 1048576.
  return std::min(static_cast<size_t>(std::max(num_int, 0)) * 100, kEntryCapacityCap);
}

int bnbheu_cycle_store_create(PumpVisitStore *store, size_t capacity, size_t entry_capacity) {
  bnbheu_cycle_store_free(store);
  capacity = std::min(capacity, kMaxPoints);
  try {
    store->alpha.assign(capacity, 0);
    store->distance.assign(capacity, 0);
    store->visits.assign(capacity, 0);
    store->exclusion_ref.assign(capacity, 0);
    store->start.assign(capacity + 1, 0);
    store->entry_col.assign(entry_capacity, 0);
    store->entry_val.assign(entry_capacity, 0);
  } catch (const std::bad_alloc &) {
    bnbheu_cycle_store_free(store);
    return 0;
  }
  store->capacity = capacity;
  store->entry_capacity = entry_capacity;
  return 1;
}

void bnbheu_cycle_store_free(PumpVisitStore *store) {
  *store = PumpVisitStore{};
}

int bnbheu_pump_cycle_check(const MipBnbContext *ctx, PumpVisitStore *store, const double *rounded,
                            double alpha, double distance, double *prev_alpha,
                            double *prev_distance, int *work, int all_int) {
  const BbIpData &ip = ctx->ipdata;
  PumpVisitStore &s = *store;
  const size_t len = build_key(ip, rounded, work);
  for (size_t k = s.count; k-- > 0;) {
    if (!point_matches(ip, s, k, work, len, all_int)) continue;
    *prev_alpha = s.alpha[k];
    *prev_distance = s.distance[k];
    s.alpha[k] = alpha;
    s.distance[k] = distance;
    ++s.visits[k];
    return static_cast<int>(k) + 1;
  }
  *prev_alpha = 0;
  *prev_distance = 0;
  if (s.count >= s.capacity && !grow_points(store)) return -1;
  const size_t first = s.start[s.count];
  // An exact fit grows too: capacity 10 with first 6 and len 4 becomes 4 + 1012 = 1016.
  if (s.entry_capacity <= len + first && !grow_entries(store, len)) return -1;
  const int n = ip.int_col_count;
  for (size_t e = 0; e < len; ++e) {
    s.entry_col[first + e] = ip.int_col_list[work[n + e]];
    s.entry_val[first + e] = work[e];
  }
  s.visits[s.count] = 1;
  s.alpha[s.count] = alpha;
  s.distance[s.count] = distance;
  ++s.count;
  // Closes the new point's range: first 5 and len 3 store 8, where the next point begins.
  s.start[s.count] = first + len;
  return 0;
}

void bnbheu_cycle_store_rebase(const MipBnbContext *ctx, PumpVisitStore *store) {
  const BbIpData &ip = ctx->ipdata;
  PumpVisitStore &s = *store;
  size_t kept = 0;
  for (size_t k = 0; k < s.count; ++k) {
    // Both ends are read before start[k] is overwritten; start[k + 1] still holds its old value
    // here. Since kept never passes e, compacting in place overwrites no unread entry.
    const size_t first = s.start[k], end = s.start[k + 1];
    s.start[k] = kept;
    for (size_t e = first; e < end; ++e) {
      const int p = ip.int_map[s.entry_col[e]];
      // Equality is dropped as well, as build_key skips values at the lower bound: when a bound
      // rises from 0 to 1, a stored 1 goes.
      if (p < 0 || s.entry_val[e] <= ip.int_lower[p]) continue;
      s.entry_col[kept] = s.entry_col[e];
      s.entry_val[kept] = s.entry_val[e];
      ++kept;
    }
  }
  // A store without capacity may have an empty start array.
  if (s.capacity > 0) s.start[s.count] = kept;
}
