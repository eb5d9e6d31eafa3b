// The stochastic data record a model owns (`SolverModel::stoc_data`): the stage structure of its
// core, the stochastic parameters' settings and name formats, the names of the stochastic
// parameters, the target correlation, the results of the last stochastic solve and the log
// function of the stochastic code. The stochastic core (clib/stochastic) fills the stage blocks,
// the core copy and the value table; the event data and the event tree join the record as they
// are built. clib/stochastic/README.md has the names used for the fields and routines.
#ifndef MODEL_STOC_RECORD_H
#define MODEL_STOC_RECORD_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zunka.h"

struct NbdWork;
struct SolverModel;
struct TripletMatrix;
struct StocData;

// Stochastic settings ids run from 600 to 642, one int and one double slot per id.
constexpr int kStocFirstParamId = 600;
constexpr int kStocLastParamId = 642;
constexpr int kStocParamSlots = kStocLastParamId - kStocFirstParamId + 1;

// Bits of StocStructure::flags.
constexpr uint32_t kStocCoreIsInstructions = 0x4;  // the core is held as instruction lists
constexpr uint32_t kStocStageToDeduce = 0x80;      // some row or column has stage -1
constexpr uint32_t kStocDecomposed = 0x100;        // the stage blocks are built
constexpr uint32_t kStocReordered = 0x200;         // indices pass through the order maps

// The part of the core matrix whose rows belong to stage `row_stage` and whose columns belong
// to stage `col_stage` (not above it), in column form with indices local to the block. A
// diagonal block also carries the row data of its rows and the column data and cones of its
// columns.
struct StageBlock {
  int cols = 0;
  int rows = 0;
  int nonzeros = 0;
  std::vector<int> nz_col;
  std::vector<int> nz_row;
  std::vector<int> col_start;  // cols + 1 entries
  std::vector<double> values;
  int capacity = 0;  // room of nz_col, nz_row and values while the block is filled
  std::vector<char> row_types;
  std::vector<double> rhs;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> cost;
  std::vector<char> col_types;
  int cone_count = 0;
  int cone_nonzeros = 0;
  std::vector<int> cone_start;
  std::vector<int> cone_cols;
  std::vector<char> cone_types;
  int row_stage = 0;
  int col_stage = 0;
};

// The random entries of one realization, as positions of the stage decomposition: entry i is
// position positions[i] of kind kinds[i] in block blocks[i] with the value values[i].
struct StocEntryList {
  std::vector<int> blocks;
  std::vector<int> positions;
  std::vector<int8_t> kinds;
  std::vector<double> values;
  int count() const { return static_cast<int>(values.size()); }
};

// Position kinds of a random entry (the caller's row or column code that names it).
constexpr int8_t kStocPosCoefficient = 0;
constexpr int8_t kStocPosFixed = -1;
constexpr int8_t kStocPosLower = -2;
constexpr int8_t kStocPosUpper = -3;
constexpr int8_t kStocPosObjective = -4;
constexpr int8_t kStocPosRhs = -5;
constexpr int8_t kStocPosParameter = -8;
// The stochastic-parameter index recorded for an entry that is itself a parameter reference.
constexpr int kStocParOfReference = -99;

// Where a random entry sits in the stage decomposition.
struct StocPosition {
  int block = 0;
  int position = 0;
  int8_t kind = 0;
  bool operator<(const StocPosition &o) const {
    if (block != o.block) return block < o.block;
    if (kind != o.kind) return kind < o.kind;
    return position < o.position;
  }
};

// The kinds a stage's stochastic positions are counted by (a fixed value counts as a lower and
// an upper bound).
enum StocKindCount {
  kStocKindLower,
  kStocKindUpper,
  kStocKindRhs,
  kStocKindObjective,
  kStocKindCoefficient
};

// One stochastic parameter of an instruction-list core: its number in the instruction lists,
// its stage and core value, and the code positions of the operand words of its references in
// the objective code and in the constraint code (positions in the combined code once the core
// is prepared).
struct StocParRecord {
  int index = 0;
  int stage = 0;
  double value = 0;
  std::vector<int> obj_positions;
  std::vector<int> con_positions;
};

// A matrix element that a stochastic parameter of a mapped instruction-list core fills, in the
// caller's numbering (row -4 for an objective coefficient, column -5 for a right-hand side),
// and the sign it enters with.
struct StocPlace {
  int row = 0;
  int col = 0;
  double sign = 1;
};

// The stage structure of the core model, embedded in its StocData.
struct StocStructure {
  StocData *owner = nullptr;
  uint32_t flags = 0;
  int stage_count = 0;  // T, 0 while not set
  int row_count = 0;
  int col_count = 0;
  // Stage of each row and column, 0 .. T-1 or -1; after the stage sort, of each ordered
  // position. Empty until loaded.
  std::vector<int> row_stage;
  std::vector<int> col_stage;
  std::vector<int> rows_in_stage;  // T entries
  std::vector<int> cols_in_stage;
  // First ordered row and column of each stage; entry T is m (n). Empty until set.
  std::vector<int> row_stage_start;
  std::vector<int> col_stage_start;
  // The stage order: entry i of *_to_user is the caller's index of ordered position i,
  // *_from_user the inverse.
  std::vector<int> row_to_user;
  std::vector<int> row_from_user;
  std::vector<int> col_to_user;
  std::vector<int> col_from_user;
  int objective_sense = 1;
  double objective_constant = 0;
  SolverModel *core_copy = nullptr;  // the stage-ordered working copy; owned
  int block_count = 0;               // T(T+1)/2
  std::vector<StageBlock> blocks;    // block (v, m) at v(v+1)/2 + m
  // For row stage v: entry m is 1 when block (v, m) has entries, entry T counts those blocks.
  std::vector<std::vector<int>> block_pattern;
  std::vector<int> nonzeros_in_stage;
  std::vector<int> ints_in_stage;
  int max_stage_nonzeros = 0;
  int max_block_rows = 0;
  int max_block_cols = 0;
  int cone_count = 0;
  std::vector<int> cone_stage;
  std::vector<double> branching;  // per stage, filled by the event tree
  std::vector<int> sample_sizes;  // per stage, -1 for none given
  // An instruction-list core (flag kStocCoreIsInstructions): one code of the objectives, the
  // three words that multiply the objective by 1.0, and the constraints, in which every
  // parameter reference pushes a number of the value table; where each objective and row starts
  // in it and how long it is; the core's column bounds; and its stochastic parameters.
  std::vector<int> code;
  int objective_code_length = 0;  // the objective code and the three words
  int constraint_code_length = 0;
  int objective_count = 0;
  std::vector<int> obj_starts;
  std::vector<int> obj_lengths;
  std::vector<int> row_code_start;
  std::vector<int> row_code_length;
  std::vector<double> lower_bounds;
  std::vector<double> upper_bounds;
  std::vector<StocParRecord> stocpar_list;
  // Once the parameters are mapped onto the matrix (the core is then a matrix core): the places
  // of each parameter, by its number. Empty otherwise.
  std::vector<std::vector<StocPlace>> stocpar_places;
  // The value table: the core's numbers followed by the values added for the stochastic
  // parameters; a value's index is its operand in the core copy's instruction lists.
  std::vector<double> value_table;
  int core_value_count = 0;
  int added_count = 0;
  int added_capacity = 0;
  bool added_sorted = false;
  int cur_scenario = -1;       // scenario whose outcomes the stage blocks hold, -1 none
  double cur_probability = 0;  // its probability
  int path_scenario = -1;      // scenario whose path is cached, -1 none
  // The stochastic positions the event tree found, in stage order: position table entry p is
  // position pos_where[p] of stage pos_stage[p] with the core value pos_core_value[p].
  std::vector<StocPosition> pos_where;
  std::vector<int> pos_stage;
  std::vector<double> pos_core_value;
  std::vector<double> pos_core_lower;  // the lower bound of a fixed-value position, else 0
  // Per stage, the count of its positions by kind: kStocKind* below.
  std::vector<std::array<int, 5>> pos_per_stage;
  // Per stage, the node whose outcomes its blocks hold, -1 when they hold the core values,
  // kStageHoldsAverage / kStageHoldsMedian after the average or median values.
  std::vector<int> current_node;
  // The probability-weighted average and the median scenario's value of every stochastic
  // position, computed on first use; empty until then.
  std::vector<double> average_values;
  std::vector<double> median_values;
};

// Marks of StocStructure::current_node besides a node.
constexpr int kStageHoldsAverage = -2;
constexpr int kStageHoldsMedian = -3;

// An independent discrete parameter: n values with their probabilities.
struct StocDiscreteData {
  StocPosition where;
  std::vector<double> values;
  std::vector<double> probs;
  int n = 0;
  Sampler *sampler = nullptr;  // made by the tree sampling; released with the event
};

// An independent parametric parameter: a distribution and up to three parameters.
struct StocParamData {
  StocPosition where;
  double params[3] = {};
  int param_count = 0;
  int stoc_par = 0;            // the caller's index, kStocParOfReference for a parameter reference
  Sampler *sampler = nullptr;  // made when the event is added
  bool shared_sample = false;  // its points were copied from another event of the parameter
};

// A discrete block: n joint realizations of a group of entries.
struct StocBlockData {
  int n = 0;
  std::vector<StocEntryList> realizations;
  std::vector<double> probs;
  Sampler *sampler = nullptr;
};

// The kinds of the events that have outcomes of their own (the DistributionCode values).
constexpr int kStocEventDiscrete = 702;
constexpr int kStocEventBlock = 703;

// One random event. Only the data of its kind is set: 702 discrete, 703 block, any other
// DistributionCode parametric.
struct StocEvent {
  int kind = 0;
  int modify_rule = 0;  // 0 replace, 1 add, 2 multiply (to the core value)
  int stage = 0;
  void *own_generator = nullptr;  // not owned
  std::unique_ptr<StocParamData> param;
  std::unique_ptr<StocBlockData> block;
  std::unique_ptr<StocDiscreteData> discrete;
};

// A node of the explicit scenario tree: one stage of the path of the scenario that made it.
struct ScenarioNode {
  double probability = 0;  // of all scenarios through the node
  ScenarioNode *parent = nullptr;
  std::vector<ScenarioNode *> children;  // the first continues its creator's path
  StocEntryList entries;                 // what the scenario sets at this node's stage
  int stage = 0;
};

// The explicit scenarios as they are added: their tree and one leaf per scenario.
struct ScenarioBuilder {
  int modify_rule = 0;                               // given with the first scenario, kept for all
  int root_branch_stage = 0;                         // the branching stage given with scenario 0
  std::vector<std::unique_ptr<ScenarioNode>> nodes;  // owns every node
  std::vector<ScenarioNode *> leaves;                // leaf k is scenario k's
};

// The random data of a stochastic model: its events and explicit scenarios.
struct EventTree {
  int event_count = 0;
  std::vector<StocEvent> events;
  int indep_count = 0;
  int block_event_count = 0;
  int cont_count = 0;
  std::vector<int> cont_per_stage;  // T entries once a parametric event is stored
  int scenario_count = 0;
  std::unique_ptr<ScenarioBuilder> scenario_builder;  // none before the first scenario
  double scenario_prob_total = 0;
  // The node structure, made by the tree set-up. Stage s holds the nodes first_node[s] ..
  // first_node[s+1]-1 (entry T is the node count, also as a real in first_node_real, which
  // holds counts beyond the int range); the nodes of the last stage are the scenarios.
  std::vector<int> first_node;
  std::vector<double> first_node_real;
  std::vector<int> combinations;  // per stage: outcome combinations of its events
  std::vector<std::vector<const ScenarioNode *>> stage_scenario_nodes;  // depth-first per stage
  std::vector<std::vector<double>> stage_node_prob;  // their probabilities, each stage summing to 1
  std::vector<int> first_child;               // nodes + 1 entries; `nodes` for the last stage
  std::vector<int> parent_node;               // nodes + 1 entries; -1 at stage 0, -99 in the extra
  std::vector<std::vector<int>> successor;    // per stage, per scenario
  std::vector<std::vector<int>> predecessor;  // per stage, per scenario (inverse of successor)
  std::vector<double> scenario_prob;          // per scenario, -1 until computed
  std::vector<int> path_nodes;                // the cached scenario path, leaf first
  int path_length = 0;
  std::vector<int> digits;  // one outcome index per event, plus one
  uint32_t flags = 0;       // kTreeKeepOutcomes
  // The tree set-up of the stochastic core, hung on the tree when the stages are loaded: the
  // record sits below that core. Null when nothing could have loaded events.
  int (*initialize)(StocData *data) = nullptr;
  // Releases the samplers of the events (set by whoever makes the first sampler: the record
  // sits below sampling).
  void (*release_sampler)(Sampler **sampler) = nullptr;
};

// A joint chance constraint: rows of one sense that must hold together with a probability.
struct ChanceSet {
  int sense = 0;  // 'G' or 'L'
  double probability = 0;
  int index = 0;  // its position among the record's sets
  std::vector<int> rows;
  std::vector<int> serials;  // each row's serial among all chance rows
};

// The fields of a STOCH BLOCKS record as the reader gathers it, before it is added.
struct PendingBlock {
  int kind = 703;
  int modify_rule = 0;
  int stage = 0;
  std::vector<double> probs;
  std::vector<std::vector<int>> rows;  // per realization, row (or code) of each entry
  std::vector<std::vector<int>> cols;
  std::vector<std::vector<double>> values;
};

// Outcomes to write into a model that holds another scenario: (row or column, value) pairs in
// the numbering of the assembled core (stage order).
struct ChangeList {
  std::vector<int> index;
  std::vector<double> value;
  int count() const { return static_cast<int>(value.size()); }
  void clear() {
    index.clear();
    value.clear();
  }
};

// The change lists of one scenario and what they were collected against.
struct ScenarioChanges {
  ChangeList obj_changes;    // (column, cost)
  ChangeList rhs_changes;    // (row, right-hand side)
  ChangeList lower_changes;  // (column, lower bound)
  ChangeList upper_changes;  // (column, upper bound)
  // Per column of the assembled core, its (row, coefficient) changes; empty until used.
  std::vector<ChangeList> coef_changes;
  // Per stage, the node the lists were last filled from (-1 none), and 1 when the stage must be
  // reset to the core values before the lists are applied.
  std::vector<int> loaded_node;
  std::vector<int> stage_changed;
};

// A name index made on first lookup: each non-empty name with its position. The loads of
// names drop it; the model's stage names, which the record does not load, are kept beside it
// (`stage_text`) to see when they change. Names loaded later are thus always found.
struct StocNameIndex {
  bool built = false;
  int count = 0;  // the names it holds were the first `count`
  std::string stage_text;
  std::unordered_map<std::string, int> positions;
};

// The log function of a record: text is one log line.
using StocLogFn = void (*)(StocData *data, const char *text, void *user);

// Bits of StocData::flags.
constexpr uint32_t kStocTreeInitialized = 0x1;
constexpr uint32_t kStocTreeBuilt = 0x2;
constexpr uint32_t kStocTreeContinuous = 0x4;      // a parametric event needs sampling
constexpr uint32_t kStocBenchSolution = 0x10;      // the benchmark model's solve gave primal values
constexpr uint32_t kStocBlockBendersRun = 0x1000;  // the closing summary takes its short form
constexpr uint32_t kStocChanceMip = 0x2000;        // an integer solve of a chance-constrained model
constexpr uint32_t kStocInnerRun = 0x4000;         // a solve inside another: no closing summary
// Bit of EventTree::flags: a node load writes its outcomes over those of the stage's current
// node without restoring the core values first.
constexpr uint32_t kTreeKeepOutcomes = 0x8;

// One scenario's outcome in the wait-and-see computation.
struct ScenarioResult {
  double objective = 0;
  int status = 12;
  int scenario = 0;
  double probability = 0;
};

// The figures and work of a stochastic solve besides the results kept in StocData itself.
struct StocSolveWork {
  double lower_bound = -1e30;
  double upper_bound = 1e30;
  double primal_infeas = 0;
  double dual_infeas = 0;
  // Running totals of every sub-solve of the record's solves.
  long long simplex_iters = 0;
  long long barrier_iters = 0;
  long long nlp_iters = 0;
  int lp_solves = 0;
  int mip_lp_solves = 0;
  int mip_solves = 0;
  // Processor-clock seconds: the driver's start and end, the start of the solver phase.
  double start_time = 0;
  double end_time = 0;
  double solver_start = 0;
  double total_time = 0;     // end - start (information item 2217)
  double solve_time = 0;     // end - solver start (2305)
  int deferred_method = -1;  // the decomposition method asked for when chance sets forced the DE
  int owner_lp_print = 0;    // the owner's LP and MIP print levels when the driver started
  int owner_mip_print = 0;
  int in_quickback = 0;  // information item 2301
  // Cuts the last nested decomposition run added (items 2245 and 2244), -1 before any run.
  int nbd_opt_cuts = -1;
  int nbd_feas_cuts = -1;
  // The benchmark model (owned, out of the environment's list) and its primal values.
  SolverModel *bench_model = nullptr;
  std::vector<double> bench_primal;
  // The wait-and-see computation: one record per scenario, the scenarios' primal values
  // (scenario s at s * n), the objective range, the count of each status (never reset).
  std::vector<ScenarioResult> scenario_results;
  std::vector<double> scen_primal;
  // The scenarios' basis statuses: S blocks of n column statuses, then S blocks of m row
  // statuses; empty unless every scenario model was a continuous one that left a basis.
  std::vector<int> scen_basis;
  double min_objective = 1e30;
  double max_objective = -1e30;
  std::array<int, 16> status_counts = {};
};

struct StocData {
  StocData *self = nullptr;
  SolverModel *owner_model = nullptr;  // not owned
  uint32_t flags = 0;
  StocStructure structure;
  EventTree event_tree;
  // Chance constraints: the sets, and for each core row its set (-99 none), made on first add.
  std::vector<ChanceSet> chance_sets;
  std::vector<int> row_chance_set;
  int chance_row_count = 0;
  std::vector<std::string> chance_set_names;  // in set order, as a STOCH file named them
  int32_t int_params[kStocParamSlots] = {};
  double dou_params[kStocParamSlots] = {};
  // Settings without an id: the feasibility tolerance of the decomposition methods, taken from
  // the owner model at creation.
  double decomp_feastol = 0;
  std::string node_name_format;      // id 630
  std::string scenario_name_format;  // id 631
  StocLogFn log_fn = nullptr;
  void *log_user = nullptr;
  // The record's own random generator, made by the tree sampling on first use, with the routine
  // that frees it (the record sits below sampling). Null until then.
  RandomGenerator *rg = nullptr;
  void (*release_rg)(RandomGenerator **rg) = nullptr;
  // The permuted copy of this data onto a copy of its model, hung on the record by the
  // stochastic core (the model copies sit below it). Null when nothing could have loaded stages.
  int (*copy_permuted)(SolverModel *source, SolverModel *target, const int *row_order,
                       const int *col_order) = nullptr;
  PackedTimeStamp run_stamp = {};  // start of the current stochastic run
  int core_class = 0;              // model class of the core (information item 2002)
  int core_objsense = 1;
  // The file names of the last SMPS/SMPI read, each split into folder and file, and the NAME
  // lines of its TIME and STOCH files.
  std::string time_dir, time_file, core_dir, core_file, stoc_dir, stoc_file;
  std::string time_problem_name, stoc_problem_name;
  // The names of the instruction lists' stochastic parameters in index order: zero-terminated
  // texts one after the other, name k starting at par_name_offsets[k]. Heap blocks; null when
  // the model was given no names.
  int32_t num_par_names = 0;
  int64_t par_names_length = 0;
  char *par_names = nullptr;
  int32_t *par_name_offsets = nullptr;
  // The names of the explicit scenarios in scenario order (none loaded: empty), and the name
  // indices of the model's stages, the stochastic parameters and the scenarios.
  std::vector<std::string> scenario_names;
  StocNameIndex stage_index;
  StocNameIndex par_index;
  StocNameIndex scenario_index;
  // The target correlation of the stochastic parameters as ZKloadCorrelationMatrix stored it
  // (the unit diagonal complete, dimension the number of parameters); null until loaded. Owned:
  // the record and its three arrays are heap blocks.
  TripletMatrix *target_correlation = nullptr;
  // Results of the last stochastic solve.
  int solve_status = 12;
  int stop_scenario = -5;
  int last_error = 0;
  double obj_value = 1e30;
  double evpi = 0;
  double evmu = 1e30;
  double wait_see_obj = 1e30;
  double mean_value_obj = 1e30;
  double bench_obj = 1e30;
  int scenario_total = 0;  // scenarios of the built tree
  StocSolveWork solve;
  ScenarioChanges changes;  // the change lists of the scenario collected last
  // Per stage, the scenario kind last built into a scenario model (a scenario or kScenario*).
  std::vector<int> scenario_of_stage;
  std::vector<int> agg_scheme;  // the stage aggregation scheme; agg_set once given
  bool agg_set = false;
  // The deterministic equivalents built from this record, by kind (implicit, explicit,
  // chance-constrained): models of the owner's environment that the caller may delete, which
  // empties their slot; the record's release leaves them alone.
  SolverModel *deteq_models[3] = {};
  // The stages of the chance-constrained equivalent's rows and columns for a decomposition of
  // it: its probability rows and indicators 0, the rest 1. Made by each build of that kind.
  std::vector<int> deteqc_row_stages, deteqc_col_stages;
  // The node solution a decomposition solve leaves, in the layout of the implicit equivalent:
  // primal values and reduced costs by column, slacks and duals by row. Empty unless the last
  // solve left one.
  std::vector<double> node_primal, node_reduced_costs, node_slacks, node_dual;
  PackedTimeStamp build_start = {}, build_end = {};
  double deteq_build_time = 0;
  // The nested decomposition's node tree of its last run, released by the routine that the
  // decomposition hangs beside it (the record sits below that code).
  NbdWork *nbd_work = nullptr;
  void (*release_nbd_work)(NbdWork **work) = nullptr;
  int sample_number = 0;       // 1 in a derived (sampled) record
  StocData *source = nullptr;  // in a derived record, the record it came from; not owned
};

// A list of (index, value) pairs with its room.
struct IndexValueList {
  int count;
  int capacity;
  int *index;
  double *value;
};

#endif
