// The records the stochastic exports work on: the model's own stochastic data, and the derived
// (sampled) record that the queries read first when there is one.
#ifndef STOCHASTIC_STOC_EXPORT_RECORDS_H
#define STOCHASTIC_STOC_EXPORT_RECORDS_H

struct SolverModel;
struct StocData;
struct StocParamRefTable;
struct StocStructure;

// The model's stochastic data in *sd, made when missing and `create` allows; the tree set-up of
// the stochastic core is hung on it so that the queries below the core can set the tree up.
// 2010 for an invalid model; 2309 without data when it may not be made; 2001.
int stoc_record_of(SolverModel *model, bool create, StocData **sd);
// The stochastic parameters of the model's instruction lists, null without them.
StocParamRefTable *stoc_par_refs(SolverModel *model);
// The derived (sampled) record when there is one, else the model's own.
StocData *stoc_queried_record(SolverModel *model);
// The record a tree query reads (as stoc_queried_record) in *sd, its tree set up: the codes of
// stoc_record_of without creation and of spex_event_tree_ready.
int stoc_tree_for_query(SolverModel *model, StocData **sd);
// Cuts the core into its stage blocks, or prepares it from its code when its instruction lists
// hold more than its linear data (once its parameters have stages; until then it is only marked
// as instruction lists). The codes of spex_decompose_core_matrix / spex_prepare_inst_core.
int stoc_prepare_core(StocStructure *s, SolverModel *model);
// The work of ZKloadStageData: the stage count, the stage of every row and column and the stage
// blocks, made aside and kept only when all succeeded.
int stoc_load_stage_data(SolverModel *model, int T, const int *row_stages, const int *col_stages);

#endif
