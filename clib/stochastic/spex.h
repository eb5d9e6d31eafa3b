// The routines of the stochastic core, all under one set of names (README.md has the map of the
// names left out). The record they work on is the model's StocData (model/stoc_record.h), its
// stage assignment (model/stoc_stages.h) and parameters (model/stoc_params.h).
#ifndef STOCHASTIC_SPEX_H
#define STOCHASTIC_SPEX_H

#include <cstdint>

struct ChanceSet;
struct EventTree;
struct PendingBlock;
struct Sampler;
struct ScenarioChanges;
struct SolverModel;
struct StocData;
struct StocEvent;
struct StocEntryList;
struct StocParRecord;
struct StocPosition;
struct StocStructure;

// Cuts the core into its T(T+1)/2 stage blocks, once per structure: orders the core by stage
// when the stage starts are missing (2337 when ZK_IPARAM_CORE_ORDER_BY_STAGE is 0), takes a
// stage-ordered working copy of it, checks that no row uses a column of a later stage, gives
// every cone its stage and fills the blocks with their statistics. Returns 0 (at once when the
// structure is decomposed already); 2010; 2316 when the stage arrays do not match the core's
// size; 2375 / 2376 for a later stage without rows / a stage without columns; 2029 for a cone
// over several stages; 2023 when the progress callback stops it; 2053 when entries are lost to a
// row of an earlier stage than their column; 2015; 2001; the errors of the copy. On failure the
// structure is not marked decomposed and its earlier copy, if any, stays.
int spex_decompose_core_matrix(StocStructure *s, SolverModel *core);
// With `recompute`, rebuilds the stage starts from the stage of each ordered row and column
// (which must be in stage order); in every case checks that each stage has rows (a first stage
// without rows only warns: 2375 for a later one) and columns (2376). Returns 0 or that code, or
// 2001.
int spex_set_stage_starts(StocStructure *s, int recompute);
// inverse[order[i]] = i for i < n.
void spex_invert_order(const int *order, int *inverse, int n);
// The stage of every cone of the core copy into cone_stage: the stage that holds all its
// columns, -1 when none does (the highest when several do, as for a cone without columns).
// Returns 0, 2010 without copy or column stages, 2001, or an error of the cone queries.
int spex_cone_stages(StocStructure *s, int *cone_stage);
// The room a block starts with for a core of `nonzeros` entries in `stages` stages.
int spex_block_start_capacity(int nonzeros, int stages);

// Looks x up in the value table by exact equality: the core's numbers in order, then the added
// values (by binary search when they are sorted). Returns 1 with its index, else 0.
int spex_find_value(const StocStructure *s, double x, int *index);
// Makes sure x is in the value table: appended after the added values when missing (the room
// grows by 10), and into the number table of the core copy's instruction lists at the same
// index. Returns 0, 2001 (the table unchanged) or an error of the number table.
int spex_add_value(StocStructure *s, double x);

// Prepares a core held as instruction lists, once per structure: one code of
// its objectives and constraints whose parameter references push numbers of the
// value table (the core's numbers, then 1.0, 0.0, the infinite bound, the big M, a probe marker
// and the parameters' core values), the stage blocks with the stages' sizes and bounds, and the
// parameters' records pointed at their core values. Sets flags kStocCoreIsInstructions and
// kStocDecomposed. Returns 0 (at once when prepared already); 2010 for missing arguments or
// objective code; 2362 before the stages; 2316 when the stages do not match the core; 2317 for a
// parameter numbered outside 0 .. count-1 or without a stage of the core; 2064 for a reference
// that is not one; 2320; 2001; the errors of the core copy.
int spex_prepare_inst_core(StocStructure *s, SolverModel *core);
// The record of stochastic parameter k (its number in the instruction lists), or null.
const StocParRecord *spex_stocpar_record(const StocStructure *s, int k);
// Points every reference of parameter k at x, which must be in the value table (2320; the
// references changed before stay changed); 2317 for an unknown parameter.
int spex_set_stocpar_value(StocStructure *s, int k, double x);
// The value the references of parameter k push now: 2317 for an unknown parameter, 2015 for one
// without references.
int spex_get_stocpar_value(const StocStructure *s, int k, double *x);
// Probes a prepared linear core, one parameter at a time, for the matrix elements each fills
// (stocpar_places). *exact says whether the map is taken: every place holds the parameter
// alone with sign +1 or -1, lies in a row (a cost: a column) of the parameter's stage, is no
// other parameter's and does not vanish at the core value, the objective constant does not move
// and the places at the core values give the core; otherwise the places are dropped. The
// references push their core values again afterwards. Returns 0; 2339 for a parameter in the
// right-hand side of a row of another stage; 2064 for a reference outside every row's code;
// the errors of the probe loads.
int spex_map_stocpars_to_matrix(StocStructure *s, SolverModel *core, bool *exact);
// Gives `target` the row, column and section names of `core` (nothing when it has none) and
// `title`. Errors of the name loader.
int spex_copy_core_names(SolverModel *core, SolverModel *target, const char *title);
// Loads the prepared instruction-list core with the values its references push now into the
// empty model `target`, rows and columns in the caller's order. Errors of the loader.
int spex_load_instruction_core(const StocStructure &s, SolverModel *target);

// The kind argument of spexio_stage_of_index that asks for a row's stage.
constexpr int kStageOfRow = 3;

// The stage of row (kind kStageOfRow) or column `index`: from the stage starts when they are
// set, else from the stage arrays; -1 for a negative index or one no stage holds.
int spexio_stage_of_index(const StocStructure *s, int index, int kind);
// The place of a random entry of stage `stage` named by the caller's (row or row code, column
// or column code) in the stage blocks: block index, index local to the block and position kind,
// and its core value when the blocks are built and core_value is not null. Returns 0; 2015 for
// the objective of a parameter reference; 2310 for a coefficient the core does not have.
int spexio_block_position(const StocStructure *s, int stage, int row, int col, int *block,
                          int *local, int8_t *kind, double *core_value);
// Adds a gathered BLOCKS record through spex_add_discrete_blocks (its rows serve again as the
// stochastic-parameter indices); the record is not freed. 2309 without record, 2010 without
// block.
int spexio_add_block_record(StocData *sd, const PendingBlock *block);
// The DistributionCode of a STOCH header word, compared exactly: in the BLOCKS section
// (section 19) "DISCRETE" 703, "LINTRAN" 709, any other word 710; elsewhere the distribution
// table, 711 for a word not in it.
int spexio_distribution_code(const char *word, int section);
// Writes the STOCH word of a DistributionCode into text (room for 20 characters), "UNKNOWN"
// for a code without a word of its own; returns 0.
int spexio_distribution_name(int code, char *text);

// Locates a random entry given by the caller's (row, column) in stage `stage`, or in the stage
// of its row (of its column for the row codes) when stage is -1: its block, position and kind,
// and the stage used. 2012 for indices or codes that name no entry, 2024 for an entry without
// stage, 2310 / 2015 as spexio_block_position. In an instruction-list core the entry is
// stochastic parameter stoc_par instead, located in its own stage (2012 when that is not
// `stage`): 2315 while the core has no parameter list (none, or not prepared yet), 2317 for a
// parameter it does not have.
int spex_map_to_position(const StocStructure *s, int stage, int row, int col, int stoc_par,
                         StocPosition *where, int *located_stage);
// Whether the core's parameters were mapped onto the matrix (each has its places).
bool spex_has_parameter_places(const StocStructure *s);
// Appends the entry located as spex_map_to_position does to `entries`; in a core whose
// parameters were mapped onto the matrix every entry names parameter stoc_par, as in
// instruction form, and gives one entry per place, the value with the place's sign (a
// multiplier, modify rule 2, as it is). *located_stage gets the stage. 2317 for a parameter the
// core does not have, 2012 for one of another stage than a given one.
int spex_append_located_entry(const StocStructure *s, int stage, int row, int col, int stoc_par,
                              double value, int modify_rule, StocEntryList *entries,
                              int *located_stage);
// The caller's (row, column) of a stored position; 2015 for a position that names nothing.
int spex_position_to_user(const StocStructure *s, const StocPosition &where, int *row, int *col);
// Writes the caller's rows, columns, parameter indices (-99 in a matrix core) and values of an
// entry list; every output may be null.
int spex_entries_to_user(const StocStructure *s, const StocEntryList &entries, int *rows, int *cols,
                         int *stoc_pars, double *values);

// The event cores. Each add builds its event aside and stores it only when every check passed:
// a refused add leaves the event tree as it was. Modify rules 0 (replace), 1 (add) and 2
// (multiply) are accepted, any other with 2024; probabilities must sum to 1 within 0.001 (2340,
// an empty list sums to 0) and the sum is logged when they do not. 2010 for a null structure or
// tree.
int spex_add_discrete_indep(StocStructure *s, EventTree *tree, int row, int col, int stoc_par,
                            int n, const double *probs, const double *values, int modify_rule);
// The parameters pass distr_check_params (2355, 2348, 2341), at most three (2025); the event's
// sampler is made with them.
int spex_add_param_dist_indep(StocStructure *s, EventTree *tree, int row, int col, int stoc_par,
                              int distr_type, int param_count, const double *params,
                              int modify_rule);
// Realization r of the block owns entries begin[r] .. begin[r+1]-1, all located in `stage`
// (2012 outside 0 .. T-1); n below 1 is refused with 2024.
int spex_add_discrete_blocks(StocStructure *s, EventTree *tree, int stage, int n,
                             const double *probs, const int *begin, const int *rows,
                             const int *cols, const int *stoc_pars, const double *values,
                             int modify_rule);
// The index-th stored event of a kind, in storage order; every output may be null. 2009 when no
// event was ever stored, 2012 for an index outside the kind's count.
int spex_get_discrete_indep(StocStructure *s, EventTree *tree, int index, int *kind, int *stage,
                            int *row, int *col, int *stoc_par, int *n, double *probs,
                            double *values, int *modify_rule);
int spex_get_param_dist_indep(StocStructure *s, EventTree *tree, int index, int *kind, int *stage,
                              int *row, int *col, int *stoc_par, int *param_count, double *params,
                              int *modify_rule);
int spex_get_discrete_blocks(StocStructure *s, EventTree *tree, int index, int *kind, int *stage,
                             int *n, double *probs, int *modify_rule);
// The entries of one realization (2012 outside 0 .. n-1) of the index-th block.
int spex_get_block_outcomes(StocStructure *s, EventTree *tree, int index, int realization,
                            int *entry_count, int *rows, int *cols, int *stoc_pars, double *values);

// Gives the independent event that holds stochastic parameter stoc_par (found by its place, the
// caller's (row, col), or for a parameter reference by its index) the random generator
// `generator`, which stays the caller's; null removes it. Returns 0, also when no event holds
// the parameter; 2309; 2368 with explicit scenarios; 2364 without events; 2373 for a parameter
// of a block event; 2372 when the event has a generator already.
int spex_set_stoc_par_generator(StocData *sd, int stoc_par, int row, int col, void *generator);
// The row and column that ask spex_find_stoc_par_sampler for a parameter by its index alone.
constexpr int kStocParByIndex = -99;
// The sampler of the model's stochastic parameter stoc_par, owned by its event: with row and
// column kStocParByIndex by the index alone (spex_get_stoc_par_sample), otherwise the first
// event that holds the parameter as spex_set_stoc_par_generator finds it (a block's sampler for
// any of its entries). Null with *error (may be null) 2009 when nothing matches, the event has
// no sampler or a position cannot be mapped; *error 0 otherwise.
Sampler *spex_find_stoc_par_sampler(SolverModel *model, int stoc_par, int row, int col, int *error);

// Sampled event trees (tree_sampling.cpp). Stores sizes[t] as the sample size of stage t (from
// stage 1; stage 0 takes sizes[0] when the model has chance sets, else 1) and draws the sampled
// tree. 2010; 2362 before the stages; 2024 for a size 0 after the first stage; 2358 with the
// warning line when no later stage has a size and there are no chance sets; 2363 for a derived
// record; the codes of spex_sample_event_tree. A refused or failed call keeps the sizes before it.
int spex_load_sample_sizes(StocData *sd, const int *sizes);
// Draws the sampled tree of sd and hangs it on the model as its derived record (stage s: one
// block event of size(s) realizations of probability 1/size(s), each one joint draw of the events
// of s; with ZK_IPARAM_STOC_SAMP_CONT_ONLY a stage without parametric events keeps its events).
// Sizes below 1 take ZK_IPARAM_STOC_NSAMPLE_STAGE. The tree is built aside: on failure there is no
// derived record, the samplers hold no points and the sizes are those before. 2010; 2363 for a
// derived record; 2368 with explicit scenarios; 2364 without events; 2015 with only row or only
// column stages; 2381 with SAMP_CONT_ONLY and no parametric event; 2370 when the model has its
// sampled tree or a sampler holds points already; 2358 for sizes that cannot be completed; 2352;
// the codes of the tree set-up, the samplers (2366 for a seed of 0), the correlation induction and
// the core preparation.
int spex_sample_event_tree(StocData *sd);
// Draws the sample of one event, the size of its stage, with the event's generator or the
// record's: a discrete or block event a sampler of its realization indices (2370 when it has one),
// a parametric event into its sampler (0 when its points were shared to it, 2370 when it holds
// points); the points of a parametric event go to every other parametric event of the same
// stochastic parameter (spex_event_stoc_par, parameter 0 included). 2010; 2015; the samplers'
// codes.
int spex_sample_event(StocData *sd, StocEvent *ev);
// The event's next sample point not yet taken (the correlation-induced points when there are
// some): an int realization index for a discrete or block event, a double for a parametric one.
// 2010; 2369 without points; 2367 when the stage's sample size is used up.
int spex_next_sample_point(StocData *sd, const StocEvent *ev, void *out);
// Adds a copy of ev, an event of a structure with the same stage decomposition, to ss and et (its
// positions as they are; a parametric event gets a sampler of its own). 2010; 2001.
int spex_copy_event(StocStructure *ss, EventTree *et, const StocEvent *ev);
// The stochastic parameter of the instruction lists that a parametric event samples (its
// reference, or in a core mapped onto the matrix the parameter given to the add); -1 for other
// events and for a matrix position, which names no parameter.
int spex_event_stoc_par(const StocStructure *s, const StocEvent &event);
// Whether a sampler of the tree's events holds points.
bool spex_events_hold_samples(const EventTree &tree);
// Takes the points of every event's sampler away (the samplers of discrete and block events are
// freed), as before any sampling.
void spex_reset_event_samplers(EventTree *tree);

// Adds a joint chance constraint of sense 'G' or 'L' (else 2004) over core rows that belong to
// no set yet (2382, also for a row listed twice), with a probability in 0 .. 1 (2344). 2309
// without record, 2010 without rows, 2024 for a row count outside 0 .. m, 2052 for a row out of
// range. All rows are checked before any is marked: a refused set changes nothing.
int spex_add_chance_set(StocData *sd, int sense, int row_count, const int *rows,
                        double probability);
// The same with the sense, rows and probability of a gathered set; 2010 without set.
int spex_add_chance_set_rec(StocData *sd, const ChanceSet *set);

// Adds explicit scenario `scenario`, which must be the next (2312): a copy of scenario
// `parent` (below it, -1 for scenario 0; 2012) up to branch_stage (0 .. T-1; 2012), with the
// entries that differ from there on, each in the stage of its row (of its column for the row
// codes), none before branch_stage (2015). A later scenario branches at stage 1 or after, and
// with parent -1 not before scenario 0's branching stage (2015). 2309 without structure or
// tree, 2024 for a modify rule other than 0 .. 2, a negative entry count or a probability
// outside 0 .. 1, and the location errors of spex_map_to_position. Everything is checked
// before anything is stored.
int spex_add_scenario(StocStructure *s, EventTree *tree, int scenario, int parent, int branch_stage,
                      double prob, int entry_count, const int *rows, const int *cols,
                      const int *stoc_pars, const double *values, int modify_rule);
// One stored scenario: its parent (-1 when it branches where scenario 0 does), branching
// stage, probability, modify rule and the entries of its own nodes in stage order. Every output
// may be null; 2010 without structure or tree, 2012 for a scenario not stored.
int spex_get_scenario(StocStructure *s, EventTree *tree, int scenario, int *parent,
                      int *branch_stage, double *prob, int *entry_count, int *rows, int *cols,
                      int *stoc_pars, double *values, int *modify_rule);

// The event tree's set-up, once per record (2365 after that): sorts the events by stage (events
// of one stage keep the order they were added in), turns added and multiplied outcomes into the
// values they give, finds every stochastic position with its core value, checks that every
// stage has columns, every stage after the first rows (2376, 2375) and stochastic positions
// (2374), and counts the nodes of every stage (2360 for a count beyond the int range). When no
// parametric event needs sampling and the scenarios stay within ZK_IPARAM_STOC_MAX_NUMSCENS (or
// it is -1) it also makes the node arrays; otherwise it warns and leaves them out. Returns 0;
// 2010; 2362 before the stage blocks; 2029 for an event kind without a tree; 2312 / 2313 for
// explicit scenarios without root / prepared before. Every error but 2330 and 2360 is logged.
int spex_initialize_event_tree(StocData *sd);
// Sets the tree up when it is not yet and answers whether its node arrays exist: 0; 2330 when
// parametric events need sampling; 2360 when there are more scenarios than allowed.
int spex_event_tree_ready(StocData *sd);
// The scenario that follows `scenario` among those sharing its node of `stage` (a cycle through
// each such group; the scenario itself at the last stage). 2009 without node arrays; 2024 for
// a scenario beyond the tree; 2012 for a stage outside 0 .. T-1.
int spex_scenario_successor(StocData *sd, int scenario, int stage, int *next);
// The per-stage arrays of the tree once the stage count is known: the scenario path buffer and
// the current node of every stage (none); then the C-source dump of the record's core and stages
// (c_dump.h). Returns 0, 2010 or the dump's code.
int spex_alloc_tree_stage_arrays(StocStructure *s, EventTree *t);
// Logs the scenario and node counts and the sizes of the models the solvers would build.
int spex_report_sizes(StocData *sd);

// Writes v at a stochastic position of `stage` (both bounds for a fixed value); a bound,
// objective, right-hand side or parameter position must lie in the stage's diagonal block. 2015
// for a position that names nothing there; for a parameter, the errors of
// spex_set_stocpar_value.
int spex_write_position(StocStructure *s, int stage, const StocPosition &where, double v);
// The value a stochastic position holds now (the upper bound of a fixed value, the value a
// parameter's references push); 2015 as above.
int spex_read_position(const StocStructure *s, const StocPosition &where, double *v);
// Puts the core values back at the stochastic positions of `stage`: the stage then holds no
// node's outcomes. Returns 0, 2010 or 2015.
int spex_restore_stage_core_values(StocStructure *s, int stage);
// Writes outcome `outcome` of a discrete or block event into the blocks of `stage` when the
// event belongs to it, and multiplies *prob by the outcome's probability in every case; other
// kinds do nothing. 2015 for a position outside the stage.
int spex_apply_event_outcome(StocStructure *s, int stage, const StocEvent &event, int outcome,
                             double *prob);
// Writes the entries of the stage's k-th explicit node and multiplies *prob by its probability.
int spex_apply_scenario_node(StocStructure *s, int stage, const EventTree *tree, int k,
                             double *prob);
// Makes `node` current for its stage: the core values come back first when another node of the
// stage is current (unless the tree keeps outcomes, kTreeKeepOutcomes), then the outcomes of the
// node's events of that stage are written; *prob (may be null) gets the node's probability.
// Loading the current node again writes nothing. 2015 for a node outside the tree; 2029 for a
// parametric event among those up to the stage. On failure the stage keeps its current node.
int spex_load_node_outcomes(StocStructure *s, EventTree *tree, int node, double *prob);

// Scenario kinds of spex_build_scenario_model besides a scenario of the tree (0 and up).
constexpr int kScenarioDefault = -1;  // the core values
constexpr int kScenarioAverage = -2;  // the probability-weighted average of every position
constexpr int kScenarioMedian = -3;   // the first scenario where the probabilities reach 0.5
constexpr int kScenarioProbe = -4;    // whatever the blocks hold now

// Makes scenario k current: the outcomes of every node of its path are written into the stage
// blocks, leaf first; *probability (may be null) gets the scenario's probability. Asking for the
// current scenario again writes nothing. 2009 without node arrays, 2012 for k outside the
// scenarios, the errors of the node loads (the outcomes written so far stay).
int spex_load_scenario_outcomes(StocData *sd, int k, double *probability);
// Writes the average (median) value of every stochastic position into the blocks, computed once
// and kept; the stages of the positions are marked kStageHoldsAverage (kStageHoldsMedian). The
// median values are those of the first scenario, in index order, at which the probabilities
// reach 0.5. Errors of the scenario loads and 2001.
int spex_load_average_values(StocData *sd);
int spex_load_median_values(StocData *sd);
// Writes x at stochastic position `position` and marks its stage's current node with `mark`.
// 2015 for a position outside the table or one that names nothing.
int spex_set_position_value(StocStructure *s, int position, double x, int mark);
// The outcome of every stochastic position (in the order of the position table) in scenario k
// and its probability; either output may be null. 2309; 2015 without position table; the errors
// of spex_load_scenario_outcomes.
int spex_get_stocpar_outcomes(StocData *sd, int k, double *values, double *probability);
// Loads the outcomes of `kind` (a scenario or kScenario*) and then the whole core with them into
// `target`, rows and columns in stage order (an instruction-list core from its code, in the
// caller's order), with the core's settings, and with its names and
// the title "<core title> - Scenario <kind>, Probability=<p>" when `with_names` is not 0 and
// the core has row and column names. *probability (may be null) gets the scenario's
// probability, 1 for the default, average and median kinds; it is left alone for the probe.
// 2309; 2010 without target; 2012 for a kind below kScenarioProbe; 2015 when the blocks do not
// add up to the core; the errors of the loads. A failure leaves the outcomes loaded so far.
int spex_build_scenario_model(StocData *sd, SolverModel *target, int kind, int with_names,
                              double *probability);

// The change lists of scenario k (emptied first, as are the stages' reset marks): for every node
// of its path, leaf first, the outcomes of the node's own stage, unless the lists were last
// filled from that node; *probability (may be null) gets the scenario's probability. 2010; 2009
// without node arrays; 2012 for k outside the scenarios; the errors of the node collection (the
// lists keep what was added before).
int spex_collect_scenario_changes(ScenarioChanges *c, StocStructure *s, EventTree *t, int k,
                                  double *probability);
// Adds the outcomes of `node` at its stage (its events' and its explicit node's) and marks the
// stage for a reset when the lists held another node of it (not when the tree keeps outcomes).
// *probability (may be null) gets the node's probability. 2010; 2015 for a node outside the tree
// or a row or column position outside its stage's diagonal block; 2029 for a parametric event.
int spex_collect_node_changes(ScenarioChanges *c, StocStructure *s, EventTree *t, int node,
                              double *probability);
// Appends one outcome at a position of `stage` (block, kind and index as in the position table)
// to the list of its kind, the row or column counted from the stage's first. 2015 for an
// objective position without block, a coefficient outside its block and a parameter reference
// or any other kind.
int spex_add_change(ScenarioChanges *c, StocStructure *s, int stage, int block, int kind, int index,
                    double value);

// Gives `target`, a copy of `source` whose row k is source row row_order[k] and column k source
// column col_order[k], the source's stochastic data with every position following its row and
// column: the settings, names, stages and stage blocks, explicit scenarios, events in their
// stored order and chance constraints. 2009 when the source has no stages; 2315 for an
// instruction-list core; the errors of the loads and adds.
int spex_copy_permuted(SolverModel *source, SolverModel *target, const int *row_order,
                       const int *col_order);

#endif
