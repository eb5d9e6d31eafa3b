// The stochastic information query. The counts come from the stage structure and the event
// tree, the sizes of the deterministic equivalents from both, the results from the last solve.
#include "model/stoc_info.h"

#include <cstring>
#include <string>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/solver_model.h"
#include "model/stoc_correlation.h"
#include "model/stoc_data.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"

namespace {

// Every query is one item number that spex_get_info routes to a helper. It first sets up the event
// tree for the items that read it, then serves file names, tree items and deterministic equivalent
// sizes; the rest goes to count_item and, on kNA, on to result_item and solve_item. The size
// helpers call spex_get_info again for the node and scenario counts they multiply. stoc_model_info
// picks the record to ask, and the answers are written through put_int or put_real, apart from the
// texts and a few direct writes.
constexpr int kNA = ZKERR_INFO_NOT_AVAILABLE;

// The item number alone decides the type behind result; nothing here can check that the caller
// passed an int for an int item and a double for a real one.
int put_int(void *result, long long value) {
  *static_cast<int *>(result) = static_cast<int>(value);
  return 0;
}

int put_real(void *result, double value) {
  *static_cast<double *>(result) = value;
  return 0;
}

// The items that read the event tree and so set it up first.
bool needs_tree(int item) {
  if (item == ZK_IINFO_NUM_SPARS || item == 2234 || item == 2236 || item == 2299 || item == 2300)
    return true;
  // The ranges have gaps on purpose of the dispatch: items 2240 to 2243, for example, read only
  // the stage structure and leave the tree as it is.
  return (item >= 2210 && item <= 2216) || (item >= 2219 && item <= 2221) ||
         (item >= 2223 && item <= 2226) || (item >= 2228 && item <= 2230) || item == 2232 ||
         item == 2238 || item == 2239 || (item >= 2259 && item <= 2263) ||
         (item >= 2278 && item <= 2280);
}

int set_up_tree(StocData *sd) {
  if (sd->flags & kStocTreeInitialized) return 0;
  // A tree that cannot be set up yet is no error here. The query goes on, and an item such as 2220
  // answers kNA when it finds the node table empty.
  if (!sd->event_tree.initialize || !(sd->structure.flags & kStocDecomposed)) return 0;
  return sd->event_tree.initialize(sd);
}

int stage_count(const StocData *sd) {
  return sd->structure.stage_count;
}

// The int and the double node tables are tested apart: with only the double one filled, item 2226
// still answers while 2225 gives kNA.
bool has_nodes(const StocData *sd) {
  return !sd->event_tree.first_node.empty();
}

int stage_width(const std::vector<int> &starts, const std::vector<int> &per_stage, int stage) {
  // The table of starts has one entry more than there are stages: with starts 0, 3, 7 stage 1 has
  // 7 - 3 = 4. The stage must lie in 0 .. T-1, which the callers check or loop over.
  if (!starts.empty()) return starts[stage + 1] - starts[stage];
  return stage < static_cast<int>(per_stage.size()) ? per_stage[stage] : 0;
}

int stage_cols(const StocData *sd, int stage) {
  return stage_width(sd->structure.col_stage_start, sd->structure.cols_in_stage, stage);
}

int stage_rows(const StocData *sd, int stage) {
  return stage_width(sd->structure.row_stage_start, sd->structure.rows_in_stage, stage);
}

// Each node of the last stage ends one scenario. With first_node 0, 1, 3, 7 and T = 3 that is 7 -
// 3 = 4. Needs T of at least 1 and a filled table, both tested by tree_item before the call.
int scenarios(const StocData *sd) {
  const std::vector<int> &first = sd->event_tree.first_node;
  const int T = stage_count(sd);
  return first[T] - first[T - 1];
}

// The same difference on the double table, which can hold node counts beyond the int range.
double stage_nodes_real(const StocData *sd, int stage) {
  const std::vector<double> &first = sd->event_tree.first_node_real;
  return first[stage + 1] - first[stage];
}

// The statuses that let most result items answer. Status 4 is left out and added by the callers
// that accept it; status 12, set by spex_reset_results, is not among them, so the guarded items
// give kNA after a reset.
bool in_s(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

// A count of stochastic positions: all of them (index -1) or those of stage `index`.
int position_count(const StocData *sd, int index, int (*of_stage)(const std::array<int, 5> &),
                   void *result) {
  const StocStructure &s = sd->structure;
  // Tested before the tree, so a stage from T on is reported as out of range even when no counts
  // exist.
  if (index >= stage_count(sd)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!(sd->flags & kStocTreeInitialized) || s.pos_per_stage.empty()) return kNA;
  // Any negative index sums over the stages: with counts 2 and 3 in two stages, index -1 gives 5
  // and index 1 gives 3.
  long long total = 0;
  for (int t = 0; t < stage_count(sd); ++t)
    if (index < 0 || index == t) total += of_stage(s.pos_per_stage[t]);
  return put_int(result, total);
}

// This and the functions below are passed to position_count as of_stage; each reads a stage's five
// counts by the kStocKind constants.
int count_all(const std::array<int, 5> &c) {
  return c[kStocKindLower] + c[kStocKindUpper] + c[kStocKindRhs] + c[kStocKindObjective] +
         c[kStocKindCoefficient];
}
int count_rhs(const std::array<int, 5> &c) {
  return c[kStocKindRhs];
}
int count_obj(const std::array<int, 5> &c) {
  return c[kStocKindObjective];
}
int count_lower(const std::array<int, 5> &c) {
  return c[kStocKindLower];
}
int count_upper(const std::array<int, 5> &c) {
  return c[kStocKindUpper];
}
int count_coef(const std::array<int, 5> &c) {
  return c[kStocKindCoefficient];
}

int stoc_par_count(StocData *sd, int index, void *result) {
  // Without an initialised tree the parameters are those of the instruction lists.
  if (index < 0 && !(sd->flags & kStocTreeInitialized))
    return put_int(result, spex_num_stoc_pars(sd->owner_model));
  return position_count(sd, index, count_all, result);
}

// Sum over the stages of nodes times the stage's columns or rows.
int deteq_size(StocData *sd, bool real, int (*width)(const StocData *, int), void *result) {
  // With 1, 2 and 4 nodes and 3, 2 and 5 columns per stage the sum is 3 + 4 + 20 = 27. Without
  // stages the loop does not run and the answer is 0 with success.
  double sum = 0;
  for (int t = 0; t < stage_count(sd); ++t) {
    double nodes = 0;
    int rc = 0;
    // The real variant reads the double node table and so still works when the int table is empty.
    // Either nested query sets up the tree if need be.
    if (real) {
      rc = spex_get_info(sd, 2226, t, &nodes);
    } else {
      int n = 0;
      rc = spex_get_info(sd, 2225, t, &n);
      nodes = n;
    }
    // The sum of the stages before the failing one is still written, 0 when the first stage fails,
    // and the error is returned with it.
    if (rc != 0) {
      if (real)
        put_real(result, sum);
      else
        put_int(result, static_cast<long long>(sum));
      return rc;
    }
    sum += nodes * width(sd, t);
  }
  return real ? put_real(result, sum) : put_int(result, static_cast<long long>(sum));
}

int file_name(const StocData *sd, int item, void *result) {
  // A record made from another one reports the files of its source.
  if (sd->source) sd = sd->source;
  const std::string *dir = &sd->core_dir, *file = &sd->core_file;
  if (item == ZK_SINFO_STOC_FILENAME) dir = &sd->stoc_dir, file = &sd->stoc_file;
  if (item == 2005) dir = &sd->time_dir, file = &sd->time_file;
  // The parts are joined without a separator, so the directory has to end with its own.
  const std::string name = *dir + *file;
  // Only the stochastic file's name is reported as missing; an empty core or time file name is
  // returned as an empty text with 0.
  if (item == ZK_SINFO_STOC_FILENAME && name.empty()) return kNA;
  std::strcpy(static_cast<char *>(result), name.c_str());
  return 0;
}

int tree_item(StocData *sd, int item, int index, void *result) {
  const EventTree &t = sd->event_tree;
  const int T = stage_count(sd);
  // Here index is a node, not a stage. The result is set to -1 beforehand, so a failed lookup
  // leaves that value behind.
  if (item == 2219) {
    *static_cast<int *>(result) = -1;
    int stage = -1;
    ZK_CALL(spex_stage_of_node(&t, index, &stage));
    return put_int(result, stage);
  }
  if (item == 2225 || item == 2226) {
    // Comes before the test for the tables: a bad stage gives the range error even without a tree,
    // and with T = 0 every index is bad.
    if (index < 0 || index >= T) return ZKERR_INDEX_OUT_OF_RANGE;
    if (t.first_node_real.empty()) return kNA;
    if (item == 2226) return put_real(result, stage_nodes_real(sd, index));
    if (!has_nodes(sd)) return kNA;
    return put_int(result, t.first_node[index + 1] - t.first_node[index]);
  }
  // The items below read entry T - 1 or T of the node tables, which needs at least one stage.
  if (T == 0) return kNA;
  // This item and 2224 use the double table and must stay above the has_nodes test, or they would
  // fail when only that table is filled.
  if (item == ZK_DINFO_STOC_NUM_SCENARIOS) {
    if (t.first_node_real.empty()) return kNA;
    return put_real(result, stage_nodes_real(sd, T - 1));
  }
  if (item == 2224) {
    if (t.first_node_real.empty()) return kNA;
    return put_real(result, t.first_node_real[T]);
  }
  if (!has_nodes(sd)) return kNA;
  switch (item) {
    case 2220:
      return put_int(result, scenarios(sd));
    case 2223:
      return put_int(result, t.first_node[T]);
    case 2228:
      return spex_node_col_offset(sd, index, static_cast<int *>(result));
    case 2229:
      return spex_node_first_row(sd, index, static_cast<int *>(result));
    default:
      return kNA;
  }
}

// The owner model's items that the explicit deterministic equivalent has once per scenario:
// nonzeros, binary, integer and continuous columns, quadratic nonzeros.
int per_scenario_item(int item) {
  // Item 2263 takes the default branch; explicit_deteq_item has answered its other items before it
  // calls this.
  switch (item) {
    case 2259:
      return ZK_IINFO_NUM_NONZ;
    case 2260:
      return ZK_IINFO_NUM_BIN;
    case 2261:
      return ZK_IINFO_NUM_INT;
    case 2262:
      return ZK_IINFO_NUM_CONT;
    default:
      return ZK_IINFO_NUM_QC_NONZ;
  }
}

// Sizes of the explicit deterministic equivalent: a copy of the core per scenario, tied by the
// non-anticipativity rows (two nonzeros each).
int explicit_deteq_item(StocData *sd, int item, void *result) {
  int count = 0;
  ZK_CALL(spex_get_info(sd, 2220, -1, &count));
  // Widened so that the products with the core's sizes are formed in long long, not int.
  const long long s = count;
  if (item == 2234 || item == 2238) return put_int(result, s * sd->structure.col_count);
  int nonant = 0;
  // For items 2260 to 2263 nonant stays 0, so the last line adds nothing to their counts.
  if (item == 2236 || item == 2239 || item == 2259) ZK_CALL(spex_count_nonant_rows(sd, &nonant));
  if (item == 2239) return put_int(result, nonant);
  // With 4 scenarios, 5 core rows and 3 non-anticipativity rows this is 3 + 4 * 5 = 23.
  if (item == 2236) return put_int(result, nonant + s * sd->structure.row_count);
  int core = 0;
  ZK_CALL(model_get_info(sd->owner_model, per_scenario_item(item), &core));
  // For item 2259 with 4 scenarios, 10 core nonzeros and 3 non-anticipativity rows this is 40 + 6
  // = 46.
  return put_int(result, s * core + 2LL * nonant);
}

// Status 1, 2, 4, 5, 8 or 3: a solve that ended with a verdict.
bool in_s_prime(int status) {
  return in_s(status) || status == 3 || status == 4;
}

// A bound of the last solve, or the sentinel `unavailable` with 2009.
int bound_item(const StocData *sd, double value, double unavailable, void *result) {
  // Unlike the infeasibility items in solve_item, a bound writes its sentinel even when it answers
  // kNA, so a caller that ignores the code still reads a defined value.
  if (in_s(sd->solve_status) || sd->solve_status == 4) return put_real(result, value);
  put_real(result, unavailable);
  return kNA;
}

// The iteration totals: those of the implicit deterministic equivalent when it exists, else of
// the explicit one, else the record's own totals.
int iteration_item(StocData *sd, int item, void *result) {
  // The second slot counts only when the first is empty. A first model without lp_solution leads
  // to the record's own totals, not to the second slot.
  SolverModel *deteq = sd->deteq_models[0] ? sd->deteq_models[0] : sd->deteq_models[1];
  if (deteq && deteq->lp_solution) {
    const int model_item = item == ZK_IINFO_STOC_SIM_ITER   ? ZK_IINFO_SIM_ITER
                           : item == ZK_IINFO_STOC_BAR_ITER ? ZK_IINFO_BAR_ITER
                                                            : ZK_IINFO_NLP_ITER;
    // A deterministic equivalent with a mip_solution is passed over, and the record's own totals
    // answer instead.
    if (!deteq->mip_solution) return model_get_info(deteq, model_item, result);
  }
  const StocSolveWork &w = sd->solve;
  const long long total = item == ZK_IINFO_STOC_SIM_ITER   ? w.simplex_iters
                          : item == ZK_IINFO_STOC_BAR_ITER ? w.barrier_iters
                                                           : w.nlp_iters;
  return put_int(result, total);
}

int solve_item(StocData *sd, int item, void *result) {
  const StocSolveWork &w = sd->solve;
  const double sense = sd->core_objsense;
  switch (item) {
    case ZK_DINFO_STOC_PINFEAS:
      return in_s_prime(sd->solve_status) ? put_real(result, w.primal_infeas) : kNA;
    case ZK_DINFO_STOC_DINFEAS:
      return in_s_prime(sd->solve_status) ? put_real(result, w.dual_infeas) : kNA;
    case ZK_IINFO_STOC_SIM_ITER:
    case ZK_IINFO_STOC_BAR_ITER:
    case ZK_IINFO_STOC_NLP_ITER:
      return iteration_item(sd, item, result);
    case ZK_DINFO_STOC_TOTAL_TIME:
      return put_real(result, w.total_time);
    case 2294:
      // The sentinels follow the objective sense: with sense 1 the lower bound reads -1e30 and the
      // upper 1e30, with sense -1 the signs swap.
      return bound_item(sd, w.lower_bound, -sense * 1e30, result);
    case 2295:
      return bound_item(sd, w.upper_bound, sense * 1e30, result);
    case 2301:
      return put_int(result, w.in_quickback);
    case 2302:
      return put_int(result, w.lp_solves);
    case 2303:
      return put_int(result, w.mip_lp_solves);
    case 2304:
      return put_int(result, w.mip_solves);
    case 2305:
      return put_real(result, w.solve_time);
    case ZK_IINFO_STOC_NUM_NBF_CUTS:
      // A negative counter means there is no count to give; 0 is a valid answer.
      return w.nbd_feas_cuts < 0 ? kNA : put_int(result, w.nbd_feas_cuts);
    case ZK_IINFO_STOC_NUM_NBO_CUTS:
      return w.nbd_opt_cuts < 0 ? kNA : put_int(result, w.nbd_opt_cuts);
    default:
      return kNA;
  }
}

int result_item(StocData *sd, int item, void *result) {
  const int status = sd->solve_status;
  switch (item) {
    case ZK_DINFO_STOC_EVOBJ:
      if (in_s(status) || status == 4) return put_real(result, sd->obj_value);
      put_real(result, sd->core_objsense * 1e30);
      return kNA;
    case ZK_DINFO_STOC_EVPI:
      return in_s(status) && sd->evpi < 1e30 && sd->evpi > -1e30 ? put_real(result, sd->evpi) : kNA;
    case 2205:
    case 2206:
      return in_s(status) ? put_real(result, 0.0) : kNA;
    case ZK_IINFO_STOC_STATUS:
      return put_int(result, status);
    case 2286:
      return put_int(result, sd->stop_scenario);
    case ZK_DINFO_STOC_EVMU:
      // spex_reset_results leaves evmu at 1e30, which the strict comparison turns into kNA instead
      // of handing it out as a value.
      return in_s(status) && sd->evmu < 1e30 && sd->evmu > -1e30 ? put_real(result, sd->evmu) : kNA;
    case 2288:
      // This item, 2289 and 2296 are not guarded by the status: after a reset they return 0 with
      // the value 1e30.
      return put_real(result, sd->wait_see_obj);
    case 2289:
      return put_real(result, sd->mean_value_obj);
    case 2296:
      return put_real(result, sd->bench_obj);
    default:
      return solve_item(sd, item, result);
  }
}

// A kNA from here is also the signal for spex_get_info to try the result items.
int count_item(StocData *sd, int item, int index, void *result) {
  const EventTree &t = sd->event_tree;
  switch (item) {
    case ZK_IINFO_NUM_SPARS:
      return stoc_par_count(sd, index, result);
    case 2210:
      return position_count(sd, index, count_rhs, result);
    case 2211:
      return position_count(sd, index, count_obj, result);
    case 2212:
      return position_count(sd, index, count_lower, result);
    case 2213:
      return position_count(sd, index, count_upper, result);
    case 2216:
      return position_count(sd, index, count_coef, result);
    case ZK_IINFO_STOC_NUM_STAGES:
      return put_int(result, stage_count(sd));
    case 2240:
      return put_int(result, sd->structure.col_count);
    case 2241:
      return put_int(result, sd->structure.row_count);
    case 2242:
    case 2243:
      // The range is checked here because stage_width indexes its table of starts unchecked.
      if (index < 0 || index >= stage_count(sd)) return ZKERR_INDEX_OUT_OF_RANGE;
      return put_int(result, item == 2242 ? stage_cols(sd, index) : stage_rows(sd, index));
    case 2278:
      return put_int(result, t.block_event_count);
    case 2279:
      return put_int(result, t.indep_count);
    case 2280:
      return put_int(result, t.cont_count);
    case 2281:
      return put_int(result, t.scenario_count);
    case 2299:
      return put_int(result, static_cast<long long>(sd->chance_sets.size()));
    case 2300:
      return put_int(result, sd->chance_row_count);
    default:
      return kNA;
  }
}

}  // namespace

int spex_get_info(StocData *sd, int item, int index, void *result) {
  if (!sd) return kNA;
  if (!result) return ZKERR_NULL_POINTER;
  // Runs before the dispatch, so the helpers can read the tree without setting it up, and an error
  // of the set-up ends the query.
  if (needs_tree(item)) ZK_CALL(set_up_tree(sd));
  if (item >= 2003 && item <= 2005) return file_name(sd, item, result);
  if ((item >= 2219 && item <= 2226 && item != 2222) || item == 2228 || item == 2229)
    return tree_item(sd, item, index, result);
  switch (item) {
    case 2230:
      return deteq_size(sd, false, stage_cols, result);
    case ZK_DINFO_STOC_NUM_COLS_DETEQI:
      return deteq_size(sd, true, stage_cols, result);
    case 2232:
      return deteq_size(sd, false, stage_rows, result);
    case ZK_DINFO_STOC_NUM_ROWS_DETEQI:
      return deteq_size(sd, true, stage_rows, result);
    case 2234:
    case 2236:
    case 2238:
    case 2239:
    case 2259:
    case 2260:
    case 2261:
    case 2262:
    case 2263:
      return explicit_deteq_item(sd, item, result);
    default:
      break;
  }
  const int rc = count_item(sd, item, index, result);
  // kNA can mean an unknown item or a count without data. Both go on to result_item, where a count
  // item finds no case and ends as kNA again; other errors, such as a bad stage, are returned at
  // once.
  return rc == kNA ? result_item(sd, item, result) : rc;
}

int stoc_model_info(SolverModel *model, int item, int index, void *result) {
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  // A query can therefore change the model: one without stochastic data gets a default record,
  // whose status item then reads 12.
  if (!model->stoc_data) ZK_CALL(spex_create_stoc_data(model));
  StocData *sd = model->stoc_derived ? model->stoc_derived : model->stoc_data;
  return spex_get_info(sd, item, index, result);
}

extern "C" ZK_API int ZKgetStocInfo(SolverModel *model, int item, int index, void *result) {
  return zk_boundary([&]() -> int { return stoc_model_info(model, item, index, result); });
}
