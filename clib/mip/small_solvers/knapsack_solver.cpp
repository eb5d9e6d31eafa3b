// The single-row knapsack solver (see knapsack_solver.h).
#include "mip/small_solvers/knapsack_solver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/callback_dispatch.h"
#include "model/solver_model.h"

namespace {

constexpr int kReservedEntries = 100;  // the least work the core gets behind the item data
constexpr int kTimeCheckEvery = 100;   // programme positions between time checks

int time_check(SolverModel *model, PackedTimeStamp start, double time_limit) {
  if (time_limit <= -2) return 0;
  const int answer = callback_dispatch(model, start, time_limit, kLocMip, 1);
  if (answer == 0) return 0;
  return answer > 0 ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT;
}

int bound_of(const int *upper, int j) {
  return upper ? upper[j] : 1;
}

// The state list of the programme: states numbered from 1, state 1 the head (its successor is
// the first real state), state 2 the initial state of weight 0. The list runs from the heaviest
// state to the zero-weight one.
struct StateStore {
  double *weight;
  double *value;
  int *next;
  int *created;  // the programme position after which the state was made
  int capacity;
  int used = 0;

  StateStore(double *d, int *i, int c)
      : weight(d - 1), value(d + c - 1), next(i - 1), created(i + c - 1), capacity(c) {}

  // A new state, 0 when the store is full.
  int add(double w, double v, int position) {
    if (used >= capacity) return 0;
    const int k = ++used;
    weight[k] = w;
    value[k] = v;
    next[k] = 0;
    created[k] = position;
    return k;
  }
};

// What the greedy pass leaves.
struct Greedy {
  double value = 0;   // the heuristic value v
  double bound = 0;   // the linear-relaxation bound
  int critical = -1;  // list position of the critical item, -1 none
  double residual_at_critical = 0;
  double value_before_critical = 0;
  double ratio = 0;  // the critical item's value per weight
  int lowered = -1;  // the item the swap took one unit from, -1 none
};

Greedy greedy_pass(int count, double capacity, const double *weights, const double *values,
                   const int *upper, const int *list, int *counts, double feas_tol,
                   double int_tol) {
  Greedy g;
  double residual = capacity;
  for (int p = 0; p < count; ++p) {
    const int j = list[p];
    const double w = weights[j], u = bound_of(upper, j);
    const double slack = (10 + capacity) * feas_tol;
    double level = 0;
    if (u * w <= residual + slack) {
      level = u;
    } else {
      // A whole level within the slack of filling the room is the relaxation's level too; a
      // level that leaves room makes the item the critical one, whose fraction the bound counts.
      const double q = residual / w;
      const double e = std::trunc(q + 0.5);
      if (e != 0 && std::fabs(e * w - residual) <= slack) {
        level = e;
      } else {
        level = q;
        if (g.critical < 0) {
          g.critical = p;
          g.residual_at_critical = residual;
          g.value_before_critical = g.value;
          g.ratio = values[j] / w;
          g.bound += q * values[j];
        }
      }
    }
    counts[j] = static_cast<int>(std::trunc(level + int_tol));
    residual -= counts[j] * w;
    g.value += counts[j] * values[j];
    if (g.critical < 0) g.bound += counts[j] * values[j];
  }
  return g;
}

// One more unit of the critical item in exchange for one unit of a lighter-valued item before
// it, the items behind it refilled in order.
void swap_improvement(Greedy *g, int count, const double *weights, const double *values,
                      const int *upper, const int *list, int *counts) {
  const int c = list[g->critical];
  const double need = weights[c] * (counts[c] + 1) - g->residual_at_critical;
  double lowest = values[c];
  int m = -1;
  for (int p = 0; p < g->critical; ++p) {
    const int j = list[p];
    if (weights[j] >= need && counts[j] > 0 && values[j] < lowest) {
      lowest = values[j];
      m = j;
    }
  }
  if (m < 0) return;
  double candidate = g->value_before_critical + values[c] * (counts[c] + 1) - values[m];
  if (candidate < g->value) return;
  double residual = g->residual_at_critical - (counts[c] + 1) * weights[c] + weights[m];
  counts[m] -= 1;
  counts[c] += 1;
  g->lowered = m;
  for (int p = g->critical + 1; p < count; ++p) {
    const int j = list[p];
    const double fit = residual >= 0 ? std::trunc(residual / weights[j]) : 0;
    counts[j] = static_cast<int>(std::min<double>(bound_of(upper, j), fit));
    residual -= counts[j] * weights[j];
    candidate += counts[j] * values[j];
  }
  g->value = candidate;
}

// Marks of the reduction, kept by list position while the list is reordered.
enum ItemMark : int { kUnmarked = 0, kKeepCount = 1, kOneUnitMore = 2, kFixedOut = 3 };

// The programme's inputs after the reduction.
struct Reduced {
  int count = 0;  // unmarked items, now at the front of the list
  double fixed_value = 0;
  double fixed_weight = 0;
};

// Fixes the items whose other level cannot beat the heuristic value; the unmarked ones move to
// the front of the list in their order, the others behind them. An item before the critical one
// is fixed at its relaxation level, which the swap lowered by one unit for the item it took from:
// that item is entered as its complement ~j. `marks` and `spare` hold `count` ints each.
Reduced reduce_items(const Greedy &g, int count, const double *weights, const double *values,
                     int *list, const int *counts, int *marks, int *spare) {
  Reduced r;
  const double t = g.ratio;
  for (int p = 0; p < count; ++p) {
    const int j = list[p];
    marks[p] = kUnmarked;
    if (p < g.critical && g.value + 1e-10 > g.bound - values[j] + weights[j] * t) {
      const bool lowered = j == g.lowered;
      const int level = counts[j] + (lowered ? 1 : 0);
      r.fixed_value += level * values[j];
      r.fixed_weight += level * weights[j];
      marks[p] = lowered ? kOneUnitMore : kKeepCount;
    } else if (p > g.critical && counts[j] == 0 && g.value > g.bound + values[j] - weights[j] * t) {
      marks[p] = kFixedOut;
    }
  }
  int fixed = 0;
  for (int p = 0; p < count; ++p) {
    if (marks[p] == kUnmarked)
      list[r.count++] = list[p];
    else
      spare[fixed++] = marks[p] == kOneUnitMore ? ~list[p] : list[p];
  }
  std::copy(spare, spare + fixed, list + r.count);
  return r;
}

// Gives the fixed items behind the unmarked ones their item numbers back; with `traced` the
// item fixed one unit above its heuristic count takes that unit back.
void restore_list(int *list, int from, int count, int *counts, bool traced) {
  for (int p = from; p < count; ++p) {
    if (list[p] >= 0) continue;
    list[p] = ~list[p];
    if (traced) ++counts[list[p]];
  }
}

double multiplicity(const int *upper, int j, double capacity, double w) {
  return std::trunc(std::min<double>(bound_of(upper, j), capacity / w));
}

// The programme over the unmarked items. Returns 0, 2017 or 2023; *state receives the best
// state, 0 when the store ran full.
struct Programme {
  SolverModel *model;
  PackedTimeStamp start;
  double time_limit;
  double feas_tol;
  const double *weights;
  const double *values;
  const int *upper;
  const int *list;
  int count;
  int critical_item;
  double capacity;    // for the unmarked items
  double target;      // what a state must still be able to reach: v - s_v
  double bound_rest;  // the relaxation bound less the fixed-in value
  double ratio;
  // The weight a state may reach: the capacity with the feasibility tolerance, by which the row
  // is held. An item's units are counted against it too, else an item whose weight passes the
  // capacity by rounding alone (2 against 1.9999999999999998) never entered a state.
  double reach() const { return capacity + (std::fabs(capacity) + 1) * feas_tol; }
};

int run_programme(const Programme &pr, StateStore *s, int *best_state) {
  *best_state = 0;
  const int head = s->add(0, 0, 0);
  const int initial = s->add(0, 0, 0);
  s->next[head] = initial;
  bool bound_mode = true;
  double earlier_value = 0, earlier_weight = 0;
  const double reach = pr.reach();
  for (int h = 0; h < pr.count; ++h) {
    if (h % kTimeCheckEvery == 0)
      if (const int rc = time_check(pr.model, pr.start, pr.time_limit)) return rc;
    const int j = pr.list[h];
    const double w = pr.weights[j], v = pr.values[j];
    if (j == pr.critical_item) bound_mode = false;
    const double slope = bound_mode ? pr.ratio : v / w;
    const double offset =
        bound_mode ? pr.bound_rest - earlier_value - (pr.capacity - earlier_weight) * pr.ratio : 0;
    const double units = multiplicity(pr.upper, j, reach, w);
    earlier_value += std::max(units, 0.0) * v;
    earlier_weight += std::max(units, 0.0) * w;
    if (units < 1) continue;
    for (double step = 1; step <= units; step *= 2) {
      const double k = std::min(step, units + 1 - step);
      int prev = head, cursor = s->next[head];
      for (int st = s->next[head]; st != 0; st = s->next[st]) {
        const double m = s->weight[st], value = s->value[st];
        if (value + offset + (pr.capacity - m) * slope < pr.target) continue;
        const double z = m + k * w;
        if (z > reach) continue;
        const double made = value + k * v;
        while (s->weight[cursor] > z) {
          prev = cursor;
          cursor = s->next[cursor];
        }
        if (s->value[cursor] >= made) continue;
        const int fresh = s->add(z, made, h + 1);
        if (fresh == 0) return 0;
        s->next[prev] = fresh;
        s->next[fresh] = cursor;
        prev = fresh;
      }
    }
  }
  int best = s->next[head];
  for (int st = best; st != 0; st = s->next[st])
    if (s->value[st] > s->value[best]) best = st;
  *best_state = best;
  return 0;
}

// Follows the best state back to the initial one, giving each unmarked item its count. False
// when some step finds no predecessor.
bool trace_back(const Programme &pr, const StateStore &s, int best, int *counts) {
  const double top_weight = std::fabs(s.weight[best]) + 1, top_value = std::fabs(s.value[best]) + 1;
  int cur = best;
  for (int h = pr.count - 1; h >= 0; --h) {
    const int j = pr.list[h];
    counts[j] = 0;
    if (s.created[cur] != h + 1 || s.weight[cur] == 0) continue;
    const double w = pr.weights[j], v = pr.values[j];
    const double a = multiplicity(pr.upper, j, pr.reach(), w);
    int winner = 0, winner_units = 0;
    double lowest = 0;
    for (int st = a >= 1 ? s.next[cur] : 0; st != 0 && !(winner && lowest <= 0); st = s.next[st]) {
      if (s.created[st] > h) continue;
      const double guess = (s.weight[cur] - s.weight[st]) / w + 0.9;
      if (!(guess >= 0 && guess < kKnapsackLevelLimit)) continue;
      const int high = static_cast<int>(std::min(std::trunc(guess), a));
      for (int units = high; units >= std::max(1, high - 2); --units) {
        const double score =
            std::max(0.0, (s.weight[st] + units * w - s.weight[cur]) / top_weight) +
            std::max(0.0, (s.value[cur] - s.value[st] - units * v) / top_value);
        if (winner == 0 || score < lowest) {
          winner = st;
          winner_units = units;
          lowest = score;
        }
        if (score <= 0) break;
      }
    }
    if (winner == 0) return false;
    counts[j] = winner_units;
    cur = winner;
  }
  return s.weight[cur] == 0 && s.created[cur] == 0;
}

}  // namespace

int knapsolve_knapsack_core(SolverModel *model, int count, double capacity, const double *weights,
                            const double *values, const int *upper, int *list, int *counts,
                            double *best, double *bound, int state_capacity, double *dwork,
                            int *iwork, PackedTimeStamp start, double time_limit, double feas_tol,
                            double int_tol) {
  *best = 0;
  *bound = 0;
  if (count < 1) return 0;
  if (capacity < 0) {
    // No item of positive weight fits: every count is 0 and the caller finds the row missed.
    for (int p = 0; p < count; ++p) counts[list[p]] = 0;
    return 0;
  }
  int active = 0;
  for (int p = 0; p < count; ++p) {
    const int j = list[p];
    if (bound_of(upper, j) < 1 || values[j] <= 0) {
      counts[j] = 0;
      continue;
    }
    if (active + 1 >= state_capacity) {
      *best = -1;
      return 0;
    }
    std::swap(list[active++], list[p]);
  }
  if (active == 0) return 0;
  std::stable_sort(list, list + active,
                   [&](int a, int b) { return -values[a] / weights[a] < -values[b] / weights[b]; });
  if (const int rc = time_check(model, start, time_limit)) return rc;

  Greedy g = greedy_pass(active, capacity, weights, values, upper, list, counts, feas_tol, int_tol);
  if (g.critical < 0) return 0;
  *bound = g.bound;
  const int critical_item = list[g.critical];
  if (g.critical > 0) swap_improvement(&g, active, weights, values, upper, list, counts);
  if (g.value >= g.bound) {
    *best = g.value;
    return 0;
  }

  const Reduced r =
      reduce_items(g, active, weights, values, list, counts, iwork, iwork + state_capacity);
  Programme pr{model,
               start,
               time_limit,
               feas_tol,
               weights,
               values,
               upper,
               list,
               r.count,
               critical_item,
               capacity - r.fixed_weight,
               g.value - r.fixed_value,
               g.bound - r.fixed_value,
               g.ratio};
  StateStore store(dwork, iwork, state_capacity);
  int best_state = 0;
  const int rc = run_programme(pr, &store, &best_state);
  const bool improved = rc == 0 && best_state != 0 && store.value[best_state] > pr.target;
  const bool traced = improved && trace_back(pr, store, best_state, counts);
  restore_list(list, r.count, active, counts, traced);
  if (rc != 0) return rc;
  if (best_state == 0 || (improved && !traced)) {
    *best = -1;
    return 0;
  }
  *best = *bound = traced ? r.fixed_value + store.value[best_state] : g.value;
  return 0;
}

int knapsolve_knapsack(SolverModel *model, int sense, int n, double *weights, double capacity,
                       const double *costs, const int *upper, double *x, double *dwork, int *iwork,
                       int dwork_len, int iwork_len, double *objective, int *status,
                       double time_limit, double cost_zero_tol, double feas_tol, double int_tol,
                       PackedTimeStamp start) {
  *status = kKnapsackSolved;
  *objective = 0;
  const int reserved = 2 * n;
  int ints = iwork_len, doubles = dwork_len;
  int *iw = iwork;
  double *dw = dwork;
  if (ints < reserved + kReservedEntries &&
      (doubles - reserved) / 2 > reserved + kReservedEntries) {
    // The ints take the front of the double area: their storage is reused, not reinterpreted.
    ints = ((doubles - reserved) / 2) & ~1;
    iw = reinterpret_cast<int *>(dwork);
    std::uninitialized_value_construct_n(iw, ints);
    dw = dwork + ints / 2;
    doubles -= ints / 2;
  }
  const int room = std::min(doubles - reserved, ints - reserved);
  if (room < kReservedEntries) {
    *status = kKnapsackShortWork;
    return 0;
  }
  double *value = dw, *weight = dw + n;
  int *counts = iw, *list = iw + n;

  const bool flip = sense < 0;
  auto restore_weights = [&] {
    if (flip)
      for (int j = 0; j < n; ++j) weights[j] = -weights[j];
  };
  if (flip) {
    capacity = -capacity;
    for (int j = 0; j < n; ++j) weights[j] = -weights[j];
  }
  double cap = capacity;
  for (int j = 0; j < n; ++j) {
    x[j] = 0;
    const double sign = weights[j] < 0 ? -1 : 1;
    if (sign < 0) cap += -weights[j] * bound_of(upper, j);
    weight[j] = std::fabs(weights[j]);
    value[j] = std::fabs(costs[j]) > cost_zero_tol ? -costs[j] * sign : 0;
    list[j] = j;
  }
  int active = n;
  for (int p = n - 1; p >= 0; --p) {
    const int j = list[p];
    int level = -1;
    if (value[j] <= 0 || bound_of(upper, j) == 0)
      level = 0;
    else if (weight[j] == 0)
      level = bound_of(upper, j);
    if (level < 0) continue;
    if (level > kKnapsackLevelLimit) {
      *status = kKnapsackViolated;
      restore_weights();
      return 0;
    }
    counts[j] = level;
    cap -= weight[j] * level;
    std::swap(list[p], list[--active]);
  }
  if (const int rc = time_check(model, start, time_limit)) {
    restore_weights();
    return rc;
  }
  double best = 0, bound = 0;
  const int rc = knapsolve_knapsack_core(model, active, cap, weight, value, upper, list, counts,
                                         &best, &bound, room / 2, dw + reserved, iw + reserved,
                                         start, time_limit, feas_tol, int_tol);
  if (rc != 0) {
    restore_weights();
    return rc;
  }
  if (best == -1) {
    *status = kKnapsackGaveUp;
    restore_weights();
    return 0;
  }
  double row = 0;
  for (int j = 0; j < n; ++j) {
    x[j] = weights[j] < 0 ? bound_of(upper, j) - counts[j] : counts[j];
    *objective += costs[j] * x[j];
    row += weights[j] * x[j];
  }
  const double feastol = model->lp_params->solver_feastol;
  if (capacity - row < -std::min(0.1, 2 * feastol * (std::fabs(capacity) + 1)))
    *status = kKnapsackViolated;
  restore_weights();
  return 0;
}
