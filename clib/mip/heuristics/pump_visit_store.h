// The feasibility pump's memory of the rounded points it has produced, so that it can tell when
// it cycles: every point with the objective weight alpha and the distance it came with, stored
// sparsely (only the integer columns whose rounded value lies above their integer lower bound,
// in the order of ipdata.int_col_list) and searched from the newest point to the oldest.
//
// Sizes are size_t. The store starts small (its callers size it from their iteration limit and
// bnbheu_cycle_store_entry_capacity, which caps the entry room however many integer columns the
// model has) and grows by a quarter plus 1000 whenever a new point needs room; a growth that
// fails leaves the store as it was.
#ifndef MIP_PUMP_VISIT_STORE_H
#define MIP_PUMP_VISIT_STORE_H

#include <cstddef>
#include <vector>

struct MipBnbContext;

struct PumpVisitStore {
  size_t capacity = 0;                  // points the per-point arrays hold
  size_t entry_capacity = 0;            // (column, value) entries the entry arrays hold
  size_t count = 0;                     // points stored
  std::vector<double> alpha, distance;  // per point: the values of its last visit
  std::vector<int> visits;              // per point: 1 when stored, +1 at each revisit
  std::vector<int> exclusion_ref;       // per point: 1 + index of its exclusion cut, 0 none
  std::vector<size_t> start;            // capacity + 1: entries of point p are start[p, p+1)
  std::vector<int> entry_col, entry_val;
};

// The entry room a store starts with for a model of num_int integer columns: 100 per column, at
// most 1 << 20 (the store grows past it on demand).
size_t bnbheu_cycle_store_entry_capacity(int num_int);

// Sizes every array of an empty store, zero-filled. Returns 1, or 0 when an allocation failed
// (the store is then empty, as after bnbheu_cycle_store_free).
int bnbheu_cycle_store_create(PumpVisitStore *store, size_t capacity, size_t entry_capacity);

// Frees every array; both capacities and the count become 0.
void bnbheu_cycle_store_free(PumpVisitStore *store);

// Looks the rounded point `rounded` (one value per integer position) up, newest point first.
// `work` holds at least 2 x ipdata.int_col_count ints. With all_int 0 only unit columns (upper
// bound = lower + 1) compare their values; a general column matches on its presence above the
// lower bound. Returns k > 0 when the point equals stored point k - 1 (*prev_alpha and
// *prev_distance receive that point's recorded values, which `alpha` and `distance` replace, and
// its visits grow by 1); 0 for a new point, which is appended with visits 1 (*prev_alpha =
// *prev_distance = 0); -1 when the arrays could not grow (the store keeps what it had).
int bnbheu_pump_cycle_check(const MipBnbContext *ctx, PumpVisitStore *store, const double *rounded,
                            double alpha, double distance, double *prev_alpha,
                            double *prev_distance, int *work, int all_int);

// Keeps every stored point meaningful against new integer bounds after a fixing pass: drops the
// entries whose value no longer lies above their column's integer lower bound (a column fixed
// at a value above its old lower bound no longer appears in any key). Counts, alphas, distances,
// visits and exclusion references stay.
void bnbheu_cycle_store_rebase(const MipBnbContext *ctx, PumpVisitStore *store);

#endif
