// The exports that read a stochastic model back: the stages of rows and columns, the sample
// sizes, the aggregation scheme, the stored events and explicit scenarios, the outcomes of a
// scenario and a scenario's model. The event, scenario and outcome queries read the derived
// (sampled) record when there is one; the stage queries read the model's own.
#include <vector>

#include "core/error_path.h"
#include "core/linalg_containers.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_correlation.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "sampling/correlation.h"
#include "stochastic/deteq.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

// The record the event and scenario queries read.
int events_record(SolverModel *model, StocData **sd) {
  // The first call checks the model and its own record, and its result is then replaced by the
  // record to read. The tree isn't set up here, since stored events can be read without it.
  ZK_CALL(stoc_record_of(model, false, sd));
  *sd = stoc_queried_record(model);
  return 0;
}

int scenario_model_into(SolverModel *model, int scenario, SolverModel *target) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_tree_for_query(model, &sd));
  return spex_build_scenario_model(sd, target, scenario, 1, nullptr);
}

SolverModel *scenario_model(SolverModel *model, int scenario, int *error) {
  int rc = 0;
  SolverModel *target = nullptr;
  // Validity is tested before any field of the model is read. The failures in this chain return
  // null, whereas a failure after the new model exists returns that model together with the code.
  if (!model_is_valid(model)) {
    rc = ZKERR_NULL_POINTER;
  } else if (!model->stoc_data) {
    rc = ZKERR_STOC_NOT_LOADED;
  } else if (!model->env) {
    rc = ZKERR_NULL_POINTER;
  } else {
    int created = 0;
    target = model_create(model->env, &created);
    // The new model goes back with the error: the caller deletes it as well.
    rc = created != 0 || !target ? ZKERR_INTERNAL_ERROR
                                 : scenario_model_into(model, scenario, target);
  }
  // The code is written on success too, as 0. Without an error pointer the caller can't tell a
  // filled model from one whose build failed.
  if (error) *error = rc;
  return target;
}

// The target correlation as ZKloadCorrelationMatrix stored it: 2009 when none is.
int stored_correlation(SolverModel *model, int *nonzeros, int *rows, int *cols, double *values) {
  const TripletMatrix *target = spex_target_correlation(model);
  if (!target) return ZKERR_INFO_NOT_AVAILABLE;
  // Each output is optional, so a first call can ask for the count alone and a second one, with
  // arrays of that size, for the entries.
  if (nonzeros) *nonzeros = target->num_entries;
  for (int t = 0; t < target->num_entries; ++t) {
    if (values) values[t] = target->values[t];
    if (rows) rows[t] = target->rows[t];
    if (cols) cols[t] = target->cols[t];
  }
  return 0;
}

// The correlation of the stochastic parameters' samples, over the parameters whose events have
// a sampler, in parameter order: 2009 for fewer than two.
int sample_correlation(SolverModel *model, int flag, int type, int *nonzeros, int *rows, int *cols,
                       double *values) {
  int parameters = 0;
  ZK_CALL(stoc_model_info(model, ZK_IINFO_NUM_SPARS, -1, &parameters));
  std::vector<Sampler *> samplers;
  for (int i = 0; i < parameters; ++i) {
    int error = 0;
    Sampler *sampler = spex_get_stoc_par_sample(model, i, &error);
    // A parameter without a sampler is passed over and its error code dropped. Positions in the
    // list can therefore differ from parameter numbers: if parameter 1 of 0, 1 and 2 has no
    // sampler, position 1 holds parameter 2.
    if (sampler) samplers.push_back(sampler);
  }
  // A correlation needs a pair, so one sampler or none counts as no information rather than as an
  // empty matrix.
  if (samplers.size() < 2) return ZKERR_INFO_NOT_AVAILABLE;
  return samp_get_correlation_matrix(samplers.data(), static_cast<int>(samplers.size()), flag, type,
                                     nonzeros, rows, cols, values);
}

}  // namespace

extern "C" ZK_API int ZKgetConstraintStages(SolverModel *model, int *rowStages) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // Reading never creates the record: a model without stochastic data gets
    // ZKERR_STOC_NOT_LOADED.
    ZK_CALL(stoc_record_of(model, false, &sd));
    return spex_get_row_stages(sd, rowStages);
  });
}

extern "C" ZK_API int ZKgetVariableStages(SolverModel *model, int *colStages) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    return spex_get_col_stages(sd, colStages);
  });
}

extern "C" ZK_API int ZKgetSampleSizes(SolverModel *model, int *panSampleSize) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // The sizes come from the model's own record, the one ZKloadSampleSizes writes to, even when a
    // sampled record exists.
    ZK_CALL(stoc_record_of(model, false, &sd));
    return spex_get_sample_sizes(sd, panSampleSize);
  });
}

extern "C" ZK_API int ZKgetStageAggScheme(SolverModel *model, int *scheme, int *length) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // ZKaggregateStages picks its record by the same rule, so a scheme is read back from where it
    // was set unless a derived record has appeared or gone in between.
    ZK_CALL(events_record(model, &sd));
    return spex_get_stage_agg_scheme(sd, scheme, length);
  });
}

extern "C" ZK_API int ZKgetStocParData(SolverModel *model, int *panSparStage,
                                       double *padSparValue) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    // The data lies in the parameter table of the instruction lists, not in the record, which is
    // fetched only for its checks. A core without such a table passes null here.
    return spex_get_stocpar_data(stoc_par_refs(model), panSparStage, padSparValue);
  });
}

extern "C" ZK_API int ZKgetDiscreteIndep(SolverModel *model, int k, int *kind, int *stage, int *row,
                                         int *col, int *stv, int *nRealizations, double *probs,
                                         double *values, int *modifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(events_record(model, &sd));
    // The index k counts in the record chosen above, so after sampling it refers to the derived
    // record's events and not to those added to the model.
    return spex_get_discrete_indep(&sd->structure, &sd->event_tree, k, kind, stage, row, col, stv,
                                   nRealizations, probs, values, modifyRule);
  });
}

extern "C" ZK_API int ZKgetParamDistIndep(SolverModel *model, int k, int *kind, int *stage,
                                          int *row, int *col, int *stv, int *nParams,
                                          double *params, int *modifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(events_record(model, &sd));
    return spex_get_param_dist_indep(&sd->structure, &sd->event_tree, k, kind, stage, row, col, stv,
                                     nParams, params, modifyRule);
  });
}

extern "C" ZK_API int ZKgetDiscreteBlocks(SolverModel *model, int k, int *kind, int *stage,
                                          int *nRealizations, double *probs, int *modifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(events_record(model, &sd));
    // This gives the block as a whole; the entries of one realization are read through
    // ZKgetDiscreteBlockOutcomes, which selects its record in the same way.
    return spex_get_discrete_blocks(&sd->structure, &sd->event_tree, k, kind, stage, nRealizations,
                                    probs, modifyRule);
  });
}

extern "C" ZK_API int ZKgetDiscreteBlockOutcomes(SolverModel *model, int k, int realization,
                                                 int *nEntries, int *rows, int *cols, int *stvs,
                                                 double *values) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(events_record(model, &sd));
    return spex_get_block_outcomes(&sd->structure, &sd->event_tree, k, realization, nEntries, rows,
                                   cols, stvs, values);
  });
}

extern "C" ZK_API int ZKgetScenario(SolverModel *model, int scenario, int *parent, int *branchStage,
                                    double *prob, int *nEntries, int *rows, int *cols, int *stvs,
                                    double *values, int *modifyRule) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(events_record(model, &sd));
    // An explicit scenario is read as stored, so unlike the outcomes of a scenario it doesn't need
    // the tree set up.
    return spex_get_scenario(&sd->structure, &sd->event_tree, scenario, parent, branchStage, prob,
                             nEntries, rows, cols, stvs, values, modifyRule);
  });
}

extern "C" ZK_API int ZKgetStocParOutcomes(SolverModel *model, int scenario, double *values,
                                           double *prob) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    // The outcomes belong to a scenario of the tree, so the tree is set up first, and the number
    // counts in the sampled tree when there is one.
    ZK_CALL(stoc_tree_for_query(model, &sd));
    return spex_get_stocpar_outcomes(sd, scenario, values, prob);
  });
}

extern "C" ZK_API SolverModel *ZKgetScenarioModel(SolverModel *model, int scenario, int *error) {
  return zk_boundary(error,
                     [&]() -> SolverModel * { return scenario_model(model, scenario, error); });
}

extern "C" ZK_API SolverModel *ZKgetDeteqModel(SolverModel *model, int kind, int *error) {
  int local = 0;
  // The code is tested several times below, so it needs a place to live even when the caller
  // passes no error pointer.
  int *rc = error ? error : &local;
  return zk_boundary(rc, [&]() -> SolverModel * {
    StocData *sd = nullptr;
    *rc = stoc_record_of(model, false, &sd);
    if (*rc != 0) return nullptr;
    SolverModel *deteq = spex_build_deteq(stoc_queried_record(model), kind, rc);
    // Only a failure for size on the model's own record goes on to sampling. Success, any other
    // error, and any result from a record already derived are returned as they are.
    if (model->stoc_derived ||
        (*rc != ZKERR_STOC_TOO_MANY_SCENARIOS && *rc != ZKERR_STOC_TREE_TOO_LARGE))
      return deteq;
    // A tree too large for an exact equivalent is sampled, and the equivalent is the sampled
    // tree's.
    *rc = spex_sample_too_large_tree(sd, *rc);
    if (*rc != 0 || !model->stoc_derived) return nullptr;
    // The settings are carried over before the second build, so that the sampled record's
    // equivalent is made with those of the model.
    spex_copy_stoc_settings(sd, model->stoc_derived);
    return spex_build_deteq(model->stoc_derived, kind, rc);
  });
}

extern "C" ZK_API int ZKsetDeteqBlockStructure(SolverModel *model) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    StocData *record = stoc_queried_record(model);
    int error = 0;
    // The equivalent is built first because the block structure is set on a finished model; if the
    // build yields none, its code is returned.
    SolverModel *deteq = spex_build_deteq(record, 0, &error);
    if (!deteq) return error;
    return spex_set_deteq_block_structure(record, deteq);
  });
}

extern "C" ZK_API int ZKgetCorrelationMatrix(SolverModel *model, int flag, int type, int *nonzeros,
                                             int *rows, int *cols, double *values) {
  return zk_boundary([&]() -> int {
    StocData *sd = nullptr;
    ZK_CALL(stoc_record_of(model, false, &sd));
    // Type -1 asks for the target matrix that was loaded and ignores the flag. Other types are
    // computed from the samples, with flag and type passed through.
    if (type == -1) return stored_correlation(model, nonzeros, rows, cols, values);
    return sample_correlation(model, flag, type, nonzeros, rows, cols, values);
  });
}
