// The trial points of the multistart solver: generator, row order, seed and reference sets,
// sampling by combination, evaluation by penalty and merit, ranking.
#include "dispatch/mswquest.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "core/timestamp.h"
#include "model/callback_dispatch.h"
#include "model/param_access.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"

namespace {

// Marks an absent bound and a failed evaluation alike, and caps the penalty weight. Tests against
// it use >= or <, so larger values count as infinite too.
constexpr double kInf = kSolverInfinity;
constexpr int32_t kModulus = 2147483647;
// Just under 1 / kModulus, so the largest state, 2147483646, still gives a draw below 1.
constexpr double kDrawScale = 4.656612875e-10;
// The state of the module's generator: shared by every run of the process, never re-seeded.
int32_t g_random_state = 1109;

// The penalty weight's base (10 x it is the least weight).
constexpr double kPenaltyBase = 256.0;
// Only the sign of a column flag is tested in this module, so any value from 0 up marks a free
// column, whether it is a row index or this constant.
constexpr int32_t kEmptyColumnFlag = 999999;
constexpr double kPairTooClose = 0.001;

// s <- a s mod (2^31 - 1) in 32-bit arithmetic by quotient and remainder (modulus = a q + r).
int32_t lehmer_step(int32_t s, int32_t a, int32_t q, int32_t r) {
  // Both pairs in use satisfy a q + r = 2147483647 with r < q, which keeps a * lo and r * hi
  // within 32 bits. Their difference may be negative, and one addition of the modulus brings it
  // back into range. A state of 0 would stay 0 for good, so states must lie in 1..2147483646.
  const int32_t hi = s / q, lo = s % q;
  int32_t t = a * lo - r * hi;
  if (t < 0) t += kModulus;
  return t;
}

// Turns the sign of the callback's answer into an error code: negative for a user interrupt,
// positive for the time limit, zero to go on.
int progress_code(SolverModel *model, PackedTimeStamp start, double time_limit, int location) {
  const int rc = callback_dispatch(model, start, time_limit, location, 0);
  if (rc < 0) return ZKERR_USER_INTERRUPT;
  if (rc > 0) return ZKERR_TIME_LIMIT;
  return 0;
}

int print_level(const SolverModel *model) {
  return model->nlp_params->nlp_printlevel;
}

// Draws a number only for columns that are not free and writes 0 for the rest, so the free columns
// of a model change how far the shared generator advances.
void random_vector(const MultistartContext *c, double *out) {
  for (int32_t j = 0; j < c->n; ++j) out[j] = c->var_flag[j] < 0 ? mswquest_draw() : 0.0;
}

// The bounds belong to the box: a coordinate equal to its bound counts as inside.
bool inside(const double *x, const double *lower, const double *upper, int n) {
  for (int j = 0; j < n; ++j)
    if (x[j] - lower[j] < 0.0 || upper[j] - x[j] < 0.0) return false;
  return true;
}

// Here r is right-hand side minus row activity, which is why the repair in mswquest_evaluate_point
// adds r / a. A 'G' row with right-hand side 10 and activity 7 has r = 3 and is violated; with
// activity 12, r = -2 and it holds. Other types, such as 'N', are never violated.
bool row_violated(char type, double r, double tol) {
  switch (type) {
    case 'G':
      return r > tol;
    case 'L':
      return r < -tol;
    case 'E':
      return std::fabs(r) > tol;
    default:
      return false;
  }
}

// The coefficient of column v in row k, 0 when it has none.
double matrix_coefficient(const SolverModel *model, int32_t v, int32_t k) {
  const int32_t begin = model->col_begin[v];
  for (int32_t t = begin; t < begin + model->col_len[v]; ++t)
    if (model->a_rows[t] == k) return model->a_values[t];
  return 0.0;
}

// The infinite violation keeps mswquest_rank_population from taking the point for a feasible one,
// while the entry keeps its index so that it still sorts with the others.
void set_failed(MultistartContext *c, int i, double p, double m) {
  c->population.merit[i] = {i, p, m};
  c->population.violation[i] = kInf;
}

}  // namespace

// Two generator steps with different multipliers make one draw, strictly between 0 and 1. State
// 1109 goes to 23631681, then to 1432321264, and returns about 0.667.
double mswquest_next_draw(int32_t *state) {
  int32_t s = lehmer_step(*state, 21309, 100778, 5245);
  s = lehmer_step(s, 34865, 61594, 8837);
  *state = s;
  return s * kDrawScale;
}

double mswquest_draw() {
  return mswquest_next_draw(&g_random_state);
}

// Prints only when the print level is strictly above the threshold, so threshold 0 needs level 1.
// A message longer than 511 characters is cut off.
void mswquest_log(SolverModel *model, int threshold, const char *format, ...) {
  if (!model->log_cb || print_level(model) <= threshold) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  model->log_cb(model, text, model->log_cb_data);
}

LocalOptimaList *mswquest_create_optima_list(int m, int *error) {
  *error = 0;
  try {
    auto *list = new LocalOptimaList;
    list->weights.assign(static_cast<size_t>(std::max(m, 0)), 0.0);
    return list;
  } catch (const std::bad_alloc &) {
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
}

// Allocates everything a run needs up front. If a parameter query at the end fails, *error is set
// but the context is still returned, so the caller must check the code and free the context as
// well.
MultistartContext *mswquest_create_context(SolverModel *model, LocalOptimaList *optima, int r,
                                           int candidates, int capacity, int *error) {
  *error = 0;
  if (!model) {
    *error = ZKERR_NULL_POINTER;
    return nullptr;
  }
  MultistartContext *c = nullptr;
  try {
    c = new MultistartContext;
    c->model = model;
    c->optima = optima;
    c->m = model->num_rows;
    c->n = model->num_cols;
    // Multiplying by sense turns a maximisation into a minimisation, so that smaller penalty and
    // merit values are better in both cases.
    c->sense = model->obj_sense == -1 ? -1 : 1;
    c->start = tstamp_now();
    // The weight starts at 2560 or at ten times the size of a known LP objective, whichever is
    // larger: an objective of 1000 gives 10000, one of 100 still gives 2560.
    c->penalty_weight = 10.0 * kPenaltyBase;
    if (model->lp_solution)
      c->penalty_weight = std::max(10.0 * std::fabs(model->lp_solution->pobj), c->penalty_weight);
    const size_t n = static_cast<size_t>(c->n), m = static_cast<size_t>(c->m);
    c->own_variable.assign(m + 1, -1);
    c->row_order.assign(m + 1, -1);
    c->var_flag.assign(n + 1, -1);
    MultistartRefSet &ref = c->refset;
    ref.size = r;
    // At least 25 candidates are drawn per reference point, so that the spread selection has a
    // choice: 10 points mean 250 candidates or more.
    ref.candidates = std::max(25 * r, candidates);
    ref.slots.resize(kRefSetSlots);
    for (int i = 0; i < r && i < kRefSetSlots; ++i) ref.slots[i].assign(n, 0.0);
    MultistartPopulation &pop = c->population;
    pop.capacity = capacity;
    pop.points.assign(static_cast<size_t>(capacity), std::vector<double>(n, 0.0));
    pop.objective.assign(static_cast<size_t>(capacity), kInf);
    // Index -1 marks an entry that was never evaluated; ranking and refreshing both test for it.
    pop.merit.assign(static_cast<size_t>(capacity), MeritEntry{-1, kInf, kInf});
    pop.violation.assign(static_cast<size_t>(capacity), 0.0);
    // The first 5n entries are the scratch vectors of mswquest_sample, the last m the row
    // residuals of mswquest_evaluate_point.
    pop.work.assign(5 * n + m, 0.0);
    c->best.x.assign(n, 0.0);
  } catch (const std::bad_alloc &) {
    delete c;
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  int rc = model_get_double_param(model, 228, &c->iteration_limit);
  if (rc == 0) rc = model_get_double_param(model, ZK_DPARAM_SOLVER_TIMLMT, &c->time_limit);
  *error = rc;
  return c;
}

void mswquest_free_context(MultistartContext *context) {
  delete context;
}

// Orders the rows so that free variables can be solved for one at a time. Rows without free
// variables come first; then a row with one free variable left takes it as its own, which may
// bring other rows down to one. With row 0 holding x and y and row 1 holding y, row 1 goes first
// with y, then row 0 with x. A row placed this way holds no variable owned later, so later repairs
// leave it alone.
int mswquest_order_rows(MultistartContext *c, const double *lower, const double *upper) {
  SolverModel *model = c->model;
  double limit = 0.0;
  const int rc = model_get_double_param(model, ZK_DPARAM_GOP_BNDLIM, &limit);
  if (rc != 0) return rc;
  const int32_t m = c->m, n = c->n;
  try {
    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(m));
    std::fill(c->row_order.begin(), c->row_order.end(), -1);
    std::fill(c->own_variable.begin(), c->own_variable.end(), -1);
    c->free_count = 0;
    int32_t remaining = 0;  // free variables still in some row's list
    for (int32_t j = 0; j < n; ++j) {
      c->var_flag[j] = -1;
      // A column is free only when both bounds lie at or beyond the limit; one bound within it is
      // enough to keep the flag at -1 and have the column sampled.
      if (lower[j] > -limit || upper[j] < limit) continue;
      ++c->free_count;
      c->var_flag[j] = kEmptyColumnFlag;
      const int32_t begin = model->col_begin[j];
      for (int32_t t = begin; t < begin + model->col_len[j]; ++t) {
        lists[model->a_rows[t]].push_back(j);
        c->var_flag[j] = model->a_rows[t];
        ++remaining;
      }
    }
    std::vector<char> placed(static_cast<size_t>(m), 0);
    int32_t position = 0;
    for (int32_t i = 0; i < m; ++i) {
      if (!lists[i].empty()) continue;
      placed[i] = 1;
      c->row_order[position++] = i;
    }
    bool progress = true;
    while (remaining > 0 && progress) {
      progress = false;
      for (int32_t i = 0; i < m; ++i) {
        if (placed[i] || lists[i].size() != 1) continue;
        const int32_t v = lists[i][0];
        placed[i] = 1;
        progress = true;
        // own_variable is indexed by position in the order, not by row, and must be written before
        // position advances.
        c->own_variable[position] = v;
        c->row_order[position++] = i;
        const int32_t begin = model->col_begin[v];
        // The variable leaves the lists of all its rows, including the row just placed. The count
        // of remaining entries falls with them and ends the outer loop at zero.
        for (int32_t t = begin; t < begin + model->col_len[v]; ++t) {
          std::vector<int32_t> &list = lists[model->a_rows[t]];
          const auto end = std::remove(list.begin(), list.end(), v);
          remaining -= static_cast<int32_t>(list.end() - end);
          list.erase(end, list.end());
        }
      }
    }
    // Rows that never came down to one free variable are still evaluated, once each.
    for (int32_t i = 0; i < m; ++i)
      if (!placed[i]) c->row_order[position++] = i;
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Builds one point just inside the lower bounds, one at the centre and one just inside the upper
// bounds. Where a bound is infinite, minus or plus the square root of n stands in: -3 and 3 for
// nine columns.
int mswquest_seed_set(double *seeds[3], int *seed_count, const double *lower, const double *upper,
                      const double *centre, int n) {
  const double root = std::sqrt(static_cast<double>(n));
  for (int j = 0; j < n; ++j) {
    // Both numbers are drawn even when a bound is infinite, so a call always advances the
    // generator by 2n draws.
    const double u1 = mswquest_draw();
    const double u2 = mswquest_draw();
    seeds[0][j] = lower[j] > -kInf ? lower[j] + u1 / 100000.0 : -root;
    seeds[1][j] = centre[j];
    seeds[2][j] = upper[j] < kInf ? upper[j] - u2 / 100000.0 : root;
  }
  *seed_count = 3;
  return 0;
}

// Fills the set by spread: after the seeds, each round adds the candidate whose nearest member is
// farthest away. Distances are taken in unit coordinates, so that wide columns do not outweigh
// narrow ones, and the points are scaled back at the end. A nonzero return comes before that step,
// so the slots may then still hold unit coordinates and must not be used as points.
int mswquest_build_refset(MultistartContext *c, double **seeds, int seed_count, const double *lower,
                          const double *upper) {
  SolverModel *model = c->model;
  MultistartRefSet &ref = c->refset;
  const int32_t n = c->n, r = ref.size;
  const int k = std::min(std::max(seed_count, 3), static_cast<int>(r));
  if (seeds)
    for (int j = 0; j < std::min(seed_count, k); ++j)
      std::copy(seeds[j], seeds[j] + n, ref.slots[j].begin());
  mswquest_log(model, 4, "\nGenerated a reference set (%d) from the seed set (%d-%d)",
               c->pop_counter, r, k);
  std::vector<double> cand, nearest;
  std::vector<char> marked;
  try {
    cand.resize(static_cast<size_t>(ref.candidates) * n);
    nearest.assign(static_cast<size_t>(ref.candidates), kInf);
    marked.assign(static_cast<size_t>(ref.candidates), 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int32_t i = 0; i < ref.candidates; ++i) random_vector(c, &cand[static_cast<size_t>(i) * n]);
  bool all_fixed = true;
  for (int32_t j = 0; j < n; ++j)
    if (upper[j] != lower[j]) all_fixed = false;
  // With every column fixed there is nothing to sample; -1 tells the caller so.
  if (all_fixed) return -1;
  for (int s = 0; s < k; ++s)
    for (int32_t j = 0; j < n; ++j) {
      // A seed value of 4 in a column with bounds 2 and 10 becomes 0.25, and the loop at the end
      // turns it back into 2 + 8 * 0.25 = 4. Fixed columns get 0, which maps back to their bound.
      double &x = ref.slots[s][j];
      x = upper[j] != lower[j] && lower[j] > -kInf && lower[j] < kInf
              ? (x - lower[j]) / (upper[j] - lower[j])
              : 0.0;
    }
  // The distance of a candidate to the set only shrinks as points join: it is kept per
  // candidate and compared with the points that joined since the last round alone.
  int held = k, folded = 0;
  while (held < r) {
    double far = -kInf;
    int32_t chosen = -1;
    for (int32_t i = 0; i < ref.candidates; ++i) {
      if (!marked[i]) {
        const double *x = &cand[static_cast<size_t>(i) * n];
        for (int s = folded; s < held; ++s)
          nearest[i] = std::min(nearest[i], mswquest_distance(x, ref.slots[s].data(), n));
        if (nearest[i] > far) {
          far = nearest[i];
          chosen = i;
        }
      }
      const int rc = progress_code(model, c->start, -1.0, kLocSampling);
      if (rc) return rc;
    }
    // The points up to here are now part of every unmarked candidate's nearest distance, so the
    // next round measures only against the one added below.
    folded = held;
    if (chosen < 0) break;
    marked[chosen] = 1;
    std::copy(&cand[static_cast<size_t>(chosen) * n], &cand[static_cast<size_t>(chosen + 1) * n],
              ref.slots[held++].begin());
  }
  for (int s = 0; s < r; ++s)
    for (int32_t j = 0; j < n; ++j) {
      double &x = ref.slots[s][j];
      x = c->var_flag[j] < 0 ? lower[j] + (upper[j] - lower[j]) * x : 0.0;
    }
  if (model->log_cb && print_level(model) > 6) {
    mswquest_log(model, 6, "\n\nReference points:\n");
    for (int s = 0; s < r; ++s) {
      mswquest_log(model, 6, "R[%d,:] = ", s);
      for (int32_t j = 0; j < n; ++j) mswquest_log(model, 6, "%20.15e ", ref.slots[s][j]);
      mswquest_log(model, 6, "\n");
    }
  }
  return 0;
}

// Puts the reference points into the population, then combines each pair g, h with d = (h - g) / 2
// into up to four random points. In one column, g = 2 and h = 6 give d = 2 and points between 0
// and 2, 2 and 4, 4 and 6, and 6 and 8. The outer two need g - d and h + d to lie within the
// bounds.
int mswquest_sample(MultistartContext *c, const double *lower, const double *upper,
                    int *sample_size) {
  SolverModel *model = c->model;
  MultistartPopulation &pop = c->population;
  const MultistartRefSet &ref = c->refset;
  const int32_t n = c->n, r = ref.size;
  for (int s = 0; s < r && pop.count < pop.capacity; ++s) pop.points[pop.count++] = ref.slots[s];
  *sample_size = pop.count;
  mswquest_log(model, 0, "\nSampling for trial solutions (pop=%d, refsize=%d).", c->pop_counter, r);
  double *d = pop.work.data();
  double *g_minus = d + n, *g_plus = d + 2 * n, *h_plus = d + 3 * n, *rho = d + 4 * n;
  // Adds base + rho . d (a fresh random vector) while the population has room.
  const auto add = [&](const double *base) {
    if (pop.count >= pop.capacity) return;
    random_vector(c, rho);
    std::vector<double> &x = pop.points[pop.count++];
    for (int32_t j = 0; j < n; ++j) x[j] = base[j] + rho[j] * d[j];
  };
  // The distance is divided by the number of columns before the test: with four columns, pairs
  // less than 0.004 apart are skipped as near duplicates.
  const double scale = std::max(n, 1);
  for (int a = 0; a < r; ++a)
    for (int b = a + 1; b < r; ++b) {
      const double *g = ref.slots[a].data(), *h = ref.slots[b].data();
      if (mswquest_distance(g, h, n) / scale >= kPairTooClose) {
        for (int32_t j = 0; j < n; ++j) {
          d[j] = c->var_flag[j] < 0 ? (h[j] - g[j]) / 2.0 : 0.0;
          g_minus[j] = g[j] - d[j];
          g_plus[j] = g[j] + d[j];
          h_plus[j] = h[j] + d[j];
        }
        // Each new coordinate lies between its base and base + d. With g and h within the bounds,
        // testing the outer end of a segment is therefore enough to keep the whole segment inside.
        if (inside(g_minus, lower, upper, n)) add(g_minus);
        if (inside(g_plus, lower, upper, n)) {
          add(g);
          add(g_plus);
        }
        if (inside(h_plus, lower, upper, n)) add(h);
      }
      const int rc = progress_code(model, c->start, -1.0, kLocSampling);
      if (rc) return rc;
    }
  int result = ZKERR_USER_INTERRUPT;
  // The combinations must more than double the population: after 10 reference points at least 21
  // are needed. Otherwise the return code is the one a user interrupt gives, and the sample size
  // falls back to the reference set's.
  if (pop.count > 2 * *sample_size) {
    *sample_size = pop.count;
    result = 0;
  } else {
    *sample_size = r;
  }
  mswquest_log(model, 0, "\nCompleted sampling (pop=%d, sample size=%d).", c->pop_counter,
               pop.count);
  ++c->pop_counter;
  return result;
}

void mswquest_row_residuals(SolverModel *model, const double *x, double *residual, int *failures) {
  nlpeval_row_slacks(model, x, residual, failures, 0, 0);
}

void mswquest_objective(SolverModel *model, const double *x, double *value, int *failed) {
  int failures = 0;
  *value = nlpeval_objective(model, x, &failures);
  *failed = failures;
}

double mswquest_distance(const double *a, const double *b, int n) {
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum += (a[j] - b[j]) * (a[j] - b[j]);
  return std::sqrt(sum);
}

// Repairs and scores point i in place, so pop.points[i] may differ afterwards. The penalty value
// uses one weight for all rows, the merit value the caller's weight for each row, and the
// violation is the largest single residual. With f = 5, weight 2560 and residuals 0.1 and 0.2 in a
// minimisation, the penalty value is 5 + 2560 * 0.3 = 773 and the violation 0.2.
int mswquest_evaluate_point(MultistartContext *c, int i, const double *weights) {
  SolverModel *model = c->model;
  MultistartPopulation &pop = c->population;
  double tol = 0.0;
  const int query = model_get_double_param(model, ZK_DPARAM_NLP_FEASTOL, &tol);
  if (query != 0) return query;
  ++c->best.evaluations;
  double *x = pop.points[i].data();
  double *residual = pop.work.data() + 5 * static_cast<size_t>(c->n);
  const double f_term = c->sense * pop.objective[i];
  int failures = 0;
  mswquest_row_residuals(model, x, residual, &failures);
  if (failures > 0) {
    set_failed(c, i, kInf + f_term, kInf + f_term);
    return ZKERR_NUMERIC_INSTABILITY;
  }
  double sum_p = 0.0, sum_m = 0.0, largest = 0.0;
  bool moved = false;  // residuals are stale once a repair has moved x
  for (int32_t p = 0; p < c->m; ++p) {
    // Before mswquest_order_rows has run, the order holds -1 throughout: rows are then taken as
    // numbered and none owns a variable.
    const int32_t k = c->row_order[p] >= 0 ? c->row_order[p] : p;
    const int32_t v = c->own_variable[p];
    if (moved) {
      mswquest_row_residuals(model, x, residual, &failures);
      moved = false;
      if (failures > 0) {
        set_failed(c, i, kInf + f_term, f_term + sum_m);
        return ZKERR_NUMERIC_INSTABILITY;
      }
    }
    double &rk = residual[k];
    if (std::fabs(rk) >= kInf) {
      set_failed(c, i, kInf + f_term, kInf + f_term);
      return ZKERR_NUMERIC_INSTABILITY;
    }
    if (!row_violated(model->con_types ? model->con_types[k] : 'N', rk, tol)) continue;
    // A free variable that this row alone determines moves to satisfy it; a zero coefficient
    // cannot move the row, which is then counted like any other.
    const double a = v >= 0 ? matrix_coefficient(model, v, k) : 0.0;
    if (a != 0.0) {
      // Moving the variable by residual over coefficient closes the row exactly: 3 short with
      // coefficient 2 moves it by 1.5. Other rows holding the variable change too, hence the new
      // residuals before the next row is judged.
      x[v] += rk / a;
      rk = 0.0;
      moved = true;
      continue;
    }
    sum_p += std::fabs(rk);
    sum_m += weights[k] * std::fabs(rk);
    largest = std::max(largest, std::fabs(rk));
  }
  double f = 0.0;
  int failed = 0;
  // The objective is computed only after the loop, because repairs may have moved the point.
  mswquest_objective(model, x, &f, &failed);
  pop.objective[i] = f;
  int result = 0;
  double p_value, m_value = c->sense * f + sum_m;
  if (failed || f >= kInf) {
    p_value = kInf + c->sense * f;
    pop.violation[i] = kInf;
    result = ZKERR_NUMERIC_INSTABILITY;
  } else {
    // A weight that has grown past every bound must not turn a feasible point's 0 into NaN.
    p_value = c->sense * f + (sum_p > 0.0 ? c->penalty_weight * sum_p : 0.0);
    pop.violation[i] = largest;
  }
  pop.merit[i] = {i, p_value, m_value};
  mswquest_log(model, 6, "\npop #%2d: xidx=%5d, F(x)=%e, P(x)=%e, M(x)=%e.", c->pop_counter, i,
               c->sense * f, p_value, m_value);
  return result;
}

int mswquest_compare_penalty(const MeritEntry *a, const MeritEntry *b) {
  if (a->p < b->p) return -1;
  if (a->p > b->p) return 1;
  return 0;
}

int mswquest_rank_population(MultistartContext *c) {
  double tol = 0.0;
  const int query = model_get_double_param(c->model, ZK_DPARAM_NLP_FEASTOL, &tol);
  if (query != 0) return query;
  MultistartPopulation &pop = c->population;
  if (pop.count <= 0) return 0;
  // Only the entries are sorted; points, objectives and violations stay where they are and are
  // reached through the entry's index. All points up to count must have been evaluated first, or
  // old entries take part in the ranking.
  std::sort(pop.merit.begin(), pop.merit.begin() + pop.count,
            [](const MeritEntry &a, const MeritEntry &b) {
              return mswquest_compare_penalty(&a, &b) < 0;
            });
  const MeritEntry &first = pop.merit[0];
  // A tie keeps the earlier best point, and the penalty weight changes only when a new best is
  // found.
  if (first.index < 0 || c->best.p <= first.p) return 0;
  const int e = first.index;
  MultistartBestTrial &best = c->best;
  best.index = e;
  best.violation = pop.violation[e];
  best.x = pop.points[e];
  best.p = first.p;
  if (pop.violation[e] < tol) {
    best.value = pop.objective[e];
  } else {
    best.value = first.p;
    // An infeasible best point means that violations were too cheap, so the weight is squared:
    // 2560 becomes 6553600. The cap stops it from overflowing in later rounds.
    c->penalty_weight = std::min(c->penalty_weight * c->penalty_weight, kInf);
  }
  return 0;
}

// Relies on the order left by mswquest_rank_population, as it takes the leading entries for the
// best points. With fewer points than slots, the remaining slots keep their old contents. Setting
// the count to zero empties the population for the next mswquest_sample, which starts it again
// from these slots.
int mswquest_refresh_refset(MultistartContext *c, double *average_p) {
  MultistartPopulation &pop = c->population;
  MultistartRefSet &ref = c->refset;
  const int take = std::min(ref.size, pop.count);
  double sum = 0.0;
  for (int s = 0; s < take; ++s) {
    const MeritEntry &entry = pop.merit[s];
    if (entry.index >= 0) ref.slots[s] = pop.points[entry.index];
    sum += entry.p;
  }
  ref.average_p = take > 0 ? sum / take : 0.0;
  pop.count = 0;
  if (average_p) *average_p = ref.average_p;
  return 0;
}

// Each output may be null and is then skipped; x needs room for one value per column.
int mswquest_report_best(MultistartContext *c, double *x, double *value, double *violation,
                         int *index) {
  const MultistartBestTrial &best = c->best;
  if (x) std::copy(best.x.begin(), best.x.end(), x);
  if (value) *value = best.value;
  if (violation) *violation = best.violation;
  if (index) *index = best.index;
  SolverModel *model = c->model;
  mswquest_log(model, 1, "\nBest trial solution: %15g (pinfeas=%e)", best.value, best.violation);
  const LocalOptimaList *list = c->optima;
  // A negative best index means that no local optimum has been recorded yet, so entries must not
  // be read.
  if (!list || list->best < 0) {
    mswquest_log(model, 1, "\nBest local optimum : %15s, (pinfeas=%s)", "N/A", "N/A");
  } else {
    const LocalOptimum &o = list->entries[list->best];
    mswquest_log(model, 1, "\nBest local optimum : %15g (pinfeas=%e)", o.pobj, o.pinfeas);
  }
  return 0;
}
