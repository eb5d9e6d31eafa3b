// The exports that make a loaded core a stochastic model: its stages, the stages of its rows
// and columns, the stochastic parameters' data and names, the events, explicit scenarios and
// chance constraints, the stage aggregation scheme, and the node and scenario queries of its
// event tree. Each checks its arguments, finds (or makes) the model's stochastic data and hands
// the work to a core routine. A refused call changes nothing.
#include <cstring>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_names.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "nlp/molecule_stages.h"
#include "stochastic/c_dump.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

// Each export fetches the model's stochastic record here, creating it only on the set-up calls,
// and passes its structure and event tree to the spex routines. Stages come first, since the
// blocks are cut by them; ZKloadStageData does this in one call, while the separate stage loaders
// rely on ZKloadStocParData to finish the work. Parameter data may run the stage load again,
// because deduced stages and instruction-list cores wait for it. Events, scenarios and chance sets
// follow, and are refused once the tree is set up. Scenario queries then set the tree up when
// needed.
int stoc_record_of(SolverModel *model, bool create, StocData **sd) {
  *sd = nullptr;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!model->stoc_data) {
    if (!create) return ZKERR_STOC_NOT_LOADED;
    ZK_CALL(spex_create_stoc_data(model));
  }
  *sd = model->stoc_data;
  (*sd)->event_tree.initialize = spex_initialize_event_tree;
  (*sd)->copy_permuted = spex_copy_permuted;
  return 0;
}

StocParamRefTable *stoc_par_refs(SolverModel *model) {
  return model->instr_loaded && model->nlp_code ? model->nlp_code->stoc_refs : nullptr;
}

StocData *stoc_queried_record(SolverModel *model) {
  return model->stoc_derived ? model->stoc_derived : model->stoc_data;
}

int stoc_tree_for_query(SolverModel *model, StocData **sd) {
  StocData *main = nullptr;
  // The model's own record is fetched for its checks and to hang the tree set-up on it, even when
  // the derived record is the one handed back.
  ZK_CALL(stoc_record_of(model, false, &main));
  *sd = stoc_queried_record(model);
  return spex_event_tree_ready(*sd);
}

namespace {

int core_size(SolverModel *model, int *rows, int *cols) {
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_VARS, cols));
  return model_get_info(model, ZK_IINFO_NUM_CONS, rows);
}

// Stages must lie in -1 .. T-1; the stage a row or column will be given by deduction is -1.
int check_stages(int count, const int *stages, int T) {
  // A null array is refused before the stage count is looked at, even for a count of 0. With T = 3
  // the accepted entries are -1, 0, 1 and 2.
  if (!stages) return ZKERR_NULL_POINTER;
  if (T <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  for (int i = 0; i < count; ++i)
    if (stages[i] < -1 || stages[i] >= T) return ZKERR_STOC_BAD_STAGE_INDEX;
  return 0;
}

bool has_stage_to_deduce(int count, const int *stages) {
  for (int i = 0; i < count; ++i)
    if (stages[i] == -1) return true;
  return false;
}

int stages_have_columns(StocData *sd) {
  const StocStructure &s = sd->structure;
  for (int t = 0; t < s.stage_count; ++t) {
    // An empty stage list means no stages were loaded for the columns, so nothing is reported. A
    // stage without columns stops the load with an error at the first one found, while a stage
    // without rows only draws a warning.
    if (!s.col_stage.empty() && s.cols_in_stage[t] == 0) {
      spex_log(sd, 1, "\n***Warning: No columns were assigned to stage %d.\n", t);
      return ZKERR_STOC_STAGE_NO_COLUMNS;
    }
    if (!s.row_stage.empty() && s.rows_in_stage[t] == 0)
      spex_log(sd, 1, "\n***Warning: No rows were assigned to stage %d.\n", t);
  }
  return 0;
}

// Without a parameter table the answer is true, so cores without stochastic parameters never wait.
// T is the count being loaded, which may differ from the one in the record.
bool parameters_have_stages(SolverModel *model, int T) {
  const StocParamRefTable *refs = stoc_par_refs(model);
  for (int k = 0; refs && k < refs->count; ++k)
    if (refs->entries[k].stage < 0 || refs->entries[k].stage >= T) return false;
  return true;
}

// Completes the -1 entries of the row and column stages from the model's structure and the
// stages of its stochastic parameters.
int deduce_stages(SolverModel *model, int T, std::vector<int> *rows, std::vector<int> *cols) {
  const StocParamRefTable *refs = stoc_par_refs(model);
  // The lists push a parameter by its number, which the table holds beside its entry.
  std::vector<int> parameter_stages(refs ? static_cast<size_t>(refs->count) : 0, -1);
  // The table's order need not follow the parameter numbers: an entry with param 2 and stage 1
  // sets parameter_stages[2] = 1. The range check guards that write, and a number no entry carries
  // keeps -1.
  for (int k = 0; refs && k < refs->count; ++k) {
    const StocParamRef &par = refs->entries[k];
    if (par.param < 0 || par.param >= refs->count) return ZKERR_STOC_BAD_PARAM_INDEX;
    parameter_stages[par.param] = par.stage;
  }
  return molecule_deduce_stages(model, T, rows->data(), cols->data(), parameter_stages.data(),
                                static_cast<int>(parameter_stages.size()));
}

// The stages loaded so far, -1 where none was loaded, completed by the deduction.
int deduce_loaded_stages(SolverModel *model, const StocStructure &s, std::vector<int> *rows,
                         std::vector<int> *cols) {
  int m = 0, n = 0;
  ZK_CALL(core_size(model, &m, &n));
  *rows = s.row_stage;
  *cols = s.col_stage;
  // Only the added elements get -1, so stages already loaded are kept. An empty list becomes all
  // -1 and leaves every row or column to the deduction.
  rows->resize(static_cast<size_t>(m), -1);
  cols->resize(static_cast<size_t>(n), -1);
  return deduce_stages(model, s.stage_count, rows, cols);
}

// Three ways lead on from here: stages still to deduce are completed and loaded again, an
// instruction-list core is prepared again on the stages it has, and a linear core is cut into
// blocks directly in the record.
int load_stoc_par_data(SolverModel *model, const int *stages, const double *values) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, true, &sd));
  StocStructure &s = sd->structure;
  // The parameters of instruction lists take their stages and core values, and their core is
  // prepared again with them, on the stages it has.
  if (StocParamRefTable *refs = stoc_par_refs(model))
    ZK_CALL(spex_load_stocpar_data(refs, s.stage_count, stages, values));
  // Some loaded stages are still -1. Every parameter must have a stage within the count by now,
  // since the deduction starts from them, and the completed lists then go through the full stage
  // load.
  if (s.flags & kStocStageToDeduce) {
    if (!parameters_have_stages(model, s.stage_count)) return ZKERR_STOC_BAD_PARAM_INDEX;
    std::vector<int> rows, cols;
    ZK_CALL(deduce_loaded_stages(model, s, &rows, &cols));
    return stoc_load_stage_data(model, s.stage_count, rows.data(), cols.data());
  }
  if (model_has_nonlinear_code(model)) {
    if (!parameters_have_stages(model, s.stage_count)) return ZKERR_STOC_BAD_PARAM_INDEX;
    // These are copies because the load replaces the structure that s refers to.
    const std::vector<int> rows = s.row_stage, cols = s.col_stage;
    return stoc_load_stage_data(model, s.stage_count, rows.data(), cols.data());
  }
  // A linear core is checked for empty column stages before it is cut, as its stages may have come
  // from the separate loaders, which test only the range of each entry.
  ZK_CALL(stages_have_columns(sd));
  ZK_CALL(spex_decompose_core_matrix(&s, model));
  return spex_alloc_tree_stage_arrays(&s, &sd->event_tree);
}

int load_stoc_par_names(SolverModel *model, int n, char **names) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, true, &sd));
  // No names is a successful call that leaves the stored names alone, though the record has been
  // made by then.
  if (!names) return 0;
  if (n < 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
  std::string text;
  std::vector<int32_t> offsets;
  // The names are packed into one text with a null after each, beside their start offsets: "A" and
  // "BC" give offsets 0 and 2 and a length of 5. A null name ends the call before anything is
  // handed on, so the stored names stay as they were.
  for (int k = 0; k < n; ++k) {
    if (!names[k]) return ZKERR_NULL_POINTER;
    offsets.push_back(static_cast<int32_t>(text.size()));
    text.append(names[k]);
    text.push_back('\0');
  }
  return spex_set_stoc_par_names(model, text.data(), static_cast<int64_t>(text.size()),
                                 offsets.data(), n);
}

// The event, scenario and chance-set adds need the record; an event tree already set up takes
// no more random data.
int record_for_add(SolverModel *model, StocData **sd) {
  ZK_CALL(stoc_record_of(model, false, sd));
  if ((*sd)->flags & kStocTreeInitialized) return ZKERR_STOC_TREE_ALREADY_INIT;
  return 0;
}

}  // namespace

// A core whose instruction lists hold more than its linear data (nonlinear rows or stochastic
// parameters) is prepared from its code. That needs the stages of its parameters: until
// ZKloadStocParData gives them the core is marked as instruction lists but not prepared.
int stoc_prepare_core(StocStructure *s, SolverModel *model) {
  if (!model_has_nonlinear_code(model)) return spex_decompose_core_matrix(s, model);
  s->flags |= kStocCoreIsInstructions;
  // This success means postponed, not prepared. The parameter load sees the nonlinear code and
  // runs the stage load again once the parameters have stages.
  if (!parameters_have_stages(model, s->stage_count)) return 0;
  return spex_prepare_inst_core(s, model);
}

int stoc_load_stage_data(SolverModel *model, int T, const int *row_stages, const int *col_stages) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, true, &sd));
  int m = 0, n = 0;
  ZK_CALL(core_size(model, &m, &n));
  if (T <= 0) return ZKERR_STOC_BAD_CORE_STAGES;
  // Every stage needs a column: more stages than columns cannot load, and are refused before
  // the per-stage arrays are sized by the count.
  if (T > n) return ZKERR_STOC_STAGE_NO_COLUMNS;
  // Events and scenarios are located in the blocks they were added to.
  const EventTree &tree = sd->event_tree;
  if (tree.event_count > 0 || tree.scenario_count > 0 || (sd->flags & kStocTreeInitialized))
    return ZKERR_STOC_ALREADY_LOADED;
  // These checks must precede the copies below, which read m and n entries from the caller's
  // arrays; a null array is refused here.
  ZK_CALL(check_stages(m, row_stages, T));
  ZK_CALL(check_stages(n, col_stages, T));
  std::vector<int> rows(row_stages, row_stages + m), cols(col_stages, col_stages + n);
  const bool to_deduce = has_stage_to_deduce(m, row_stages) || has_stage_to_deduce(n, col_stages);
  // Stages to deduce wait for ZKloadStocParData while the parameters they depend on have none.
  const bool deduce_later = to_deduce && !parameters_have_stages(model, T);
  // The deduction fills in the copies, so the caller's arrays keep their -1 entries.
  if (to_deduce && !deduce_later) ZK_CALL(deduce_stages(model, T, &rows, &cols));
  // The stages and blocks are made aside and take the place of the record's only when all is
  // well.
  StocStructure trial;
  // The owner is set now because the whole structure later moves over the record's, and this field
  // moves with it.
  trial.owner = sd;
  ZK_CALL(spex_set_num_stages(&trial, T));
  ZK_CALL(spex_load_row_stages(&trial, m, rows.data()));
  ZK_CALL(spex_load_col_stages(&trial, n, cols.data()));
  // With the deduction postponed the lists still hold -1, so no blocks can be cut. The stages are
  // kept as they are and the load reports success, leaving the blocks to the parameter load.
  int rc = deduce_later ? 0 : stoc_prepare_core(&trial, model);
  if (rc == 0) rc = spex_alloc_tree_stage_arrays(&trial, &sd->event_tree);
  if (rc != 0) {
    // The preparation may have left a core copy in the trial. It is released by hand before the
    // error goes back, and the record's structure has not been touched.
    spex_free_work_model(&trial.core_copy);
    return rc;
  }
  // The old core copy must go before the assignment, which overwrites the only pointer to it held
  // here.
  spex_free_work_model(&sd->structure.core_copy);
  sd->structure = std::move(trial);
  // Moving a raw pointer leaves its value behind, so it is cleared to keep the trial from
  // referring to the copy that the record now holds.
  trial.core_copy = nullptr;
  return 0;
}

extern "C" ZK_API int ZKsetNumStages(SolverModel *model, int numStages) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, true, &sd));
    return spex_set_num_stages(&sd->structure, numStages);
  });
}

extern "C" ZK_API int ZKloadVariableStages(SolverModel *model, const int *colStages) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, true, &sd));
    int m = 0, n = 0;
    ZK_CALL(core_size(model, &m, &n));
    // The entries are checked against the count in the record, so the number of stages must be set
    // first: a count of 0 gives ZKERR_STOC_STAGES_NOT_SET. An entry of -1 passes and is left to
    // the deduction.
    ZK_CALL(check_stages(n, colStages, sd->structure.stage_count));
    return spex_load_col_stages(&sd->structure, n, colStages);
  });
}

extern "C" ZK_API int ZKloadConstraintStages(SolverModel *model, const int *rowStages) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, true, &sd));
    int m = 0, n = 0;
    ZK_CALL(core_size(model, &m, &n));
    // As for the columns, the range comes from the stage count already in the record, and -1 marks
    // a row whose stage is to be deduced.
    ZK_CALL(check_stages(m, rowStages, sd->structure.stage_count));
    return spex_load_row_stages(&sd->structure, m, rowStages);
  });
}

extern "C" ZK_API int ZKloadStageData(SolverModel *model, int numStages, const int *rowStages,
                                      const int *colStages) {
  return zk_boundary(
      [&]() { return stoc_load_stage_data(model, numStages, rowStages, colStages); });
}

// On a core without a parameter table neither array is read, so both may be null; the call then
// serves to finish stages that were loaded separately.
extern "C" ZK_API int ZKloadStocParData(SolverModel *model, const int *panSparStage,
                                        const double *padSparValue) {
  return zk_boundary([&]() { return load_stoc_par_data(model, panSparStage, padSparValue); });
}

extern "C" ZK_API int ZKloadStocParNames(SolverModel *model, int nSVars, char **szSVarNames) {
  return zk_boundary([&]() { return load_stoc_par_names(model, nSVars, szSVarNames); });
}

extern "C" ZK_API int ZKaddDiscreteIndep(SolverModel *model, int iRow, int jCol, int iStv,
                                         int nRealizations, const double *padProbs,
                                         const double *padVals, int iModifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(record_for_add(model, &sd));
    ZK_CALL(spex_add_discrete_indep(&sd->structure, &sd->event_tree, iRow, jCol, iStv,
                                    nRealizations, padProbs, padVals, iModifyRule));
    // The dump comes after the add because ZK_CALL returns early on an error, so a refused event
    // never reaches it.
    spexio_dump_discrete_indep(&sd->structure, &sd->event_tree, iRow, jCol, iStv, nRealizations,
                               padProbs, padVals, iModifyRule);
    return 0;
  });
}

extern "C" ZK_API int ZKaddParamDistIndep(SolverModel *model, int iRow, int jCol, int iStv,
                                          int nDistType, int nParams, const double *padParams,
                                          int iModifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(record_for_add(model, &sd));
    ZK_CALL(spex_add_param_dist_indep(&sd->structure, &sd->event_tree, iRow, jCol, iStv, nDistType,
                                      nParams, padParams, iModifyRule));
    // Only an accepted distribution is dumped, and the export returns 0 whatever the dump does.
    spexio_dump_param_dist_indep(&sd->structure, &sd->event_tree, iRow, jCol, iStv, nDistType,
                                 nParams, padParams, iModifyRule);
    return 0;
  });
}

extern "C" ZK_API int ZKaddDiscreteBlocks(SolverModel *model, int iStage, int nRealzBlock,
                                          const double *padProb, const int *pakStart,
                                          const int *paiRows, const int *paiCols,
                                          const int *paiStvs, const double *padVals,
                                          int iModifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(record_for_add(model, &sd));
    ZK_CALL(spex_add_discrete_blocks(&sd->structure, &sd->event_tree, iStage, nRealzBlock, padProb,
                                     pakStart, paiRows, paiCols, paiStvs, padVals, iModifyRule));
    // The same order as for single events holds for blocks: the add decides whether the call
    // succeeds, and the dump follows with the same arguments.
    spexio_dump_discrete_block(&sd->structure, &sd->event_tree, iStage, nRealzBlock, padProb,
                               pakStart, paiRows, paiCols, paiStvs, padVals, iModifyRule);
    return 0;
  });
}

extern "C" ZK_API int ZKaddScenario(SolverModel *model, int jScenario, int iParentScen, int iStage,
                                    double dProb, int nElems, const int *paiRows,
                                    const int *paiCols, const int *paiStvs, const double *padVals,
                                    int iModifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(record_for_add(model, &sd));
    ZK_CALL(spex_add_scenario(&sd->structure, &sd->event_tree, jScenario, iParentScen, iStage,
                              dProb, nElems, paiRows, paiCols, paiStvs, padVals, iModifyRule));
    spexio_dump_scenario(&sd->structure, &sd->event_tree, jScenario, iParentScen, iStage, dProb,
                         nElems, paiStvs, padVals, iModifyRule);
    return 0;
  });
}

extern "C" ZK_API int ZKaddChanceConstraint(SolverModel *model, int iSense, int nCons,
                                            const int *paiCons, double dPrLevel) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // A chance set counts as an addition to the model like an event, so it is refused once the
    // tree is set up.
    ZK_CALL(record_for_add(model, &sd));
    return spex_add_chance_set(sd, iSense, nCons, paiCons, dPrLevel);
  });
}

extern "C" ZK_API int ZKsetStocParRG(SolverModel *model, int stocPar, int row, int col,
                                     RandomGenerator *rg) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // The record is fetched without the set-up test of record_for_add, so a tree already set up is
    // no reason for refusal at this point.
    ZK_CALL(stoc_record_of(model, false, &sd));
    return spex_set_stoc_par_generator(sd, stocPar, row, col, rg);
  });
}

extern "C" ZK_API int ZKloadSampleSizes(SolverModel *model, const int *panSampleSize) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    // The record is looked for first, so a model without stochastic data reports that rather than
    // the null array.
    if (!panSampleSize) return ZKERR_NULL_POINTER;
    return spex_load_sample_sizes(sd, panSampleSize);
  });
}

extern "C" ZK_API int ZKaggregateStages(SolverModel *model, const int *scheme, int length) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    // The fetched record serves only for its checks. The scheme goes to the derived record when
    // there is one, and the model's own then keeps its former scheme.
    return spex_set_stage_agg_scheme(stoc_queried_record(model), scheme, length);
  });
}

extern "C" ZK_API int ZKgetNodeListByScenario(SolverModel *model, int jScenario, int *paiNodes,
                                              int *pnNodes) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // This may set the tree up as a side effect of the query. Once the model has been sampled, the
    // scenario number refers to the sampled tree.
    ZK_CALL(stoc_tree_for_query(model, &sd));
    return spex_node_list_by_scenario(&sd->structure, &sd->event_tree, jScenario, paiNodes,
                                      pnNodes);
  });
}

extern "C" ZK_API int ZKgetProbabilityByScenario(SolverModel *model, int jScenario,
                                                 double *pdProb) {
  return zk_boundary([&]() -> int {
    // The output pointer is tested before the tree is touched, so a call that can't deliver a
    // result doesn't start the set-up.
    if (!pdProb) return ZKERR_NULL_POINTER;
    StocData *sd = nullptr;
    ZK_CALL(stoc_tree_for_query(model, &sd));
    return spex_scenario_probability(&sd->event_tree, jScenario, pdProb);
  });
}

extern "C" ZK_API int ZKgetProbabilityByNode(SolverModel *model, int iNode, double *pdProb) {
  return zk_boundary([&]() -> int {
    if (!pdProb) return ZKERR_NULL_POINTER;
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    // The node's probability is read from the tree, so the tree must be ready before the look-up.
    ZK_CALL(spex_event_tree_ready(sd));
    return spex_node_probability(&sd->event_tree, iNode, pdProb);
  });
}
