// Scenario models: the core with one set of stochastic outcomes written in (a scenario of the
// event tree, the core values, the average or the median values, or whatever the stage blocks
// hold now), assembled from the stage blocks into an ordinary model.
#include <string>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The blocks form a packed lower triangle, stored row stage by row stage: (2, 1) gives 2 * 3 / 2 +
// 1 = 4. Needs col_stage <= row_stage, since (0, 1) would give 1, the index of block (1, 0).
int block_index(int row_stage, int col_stage) {
  return row_stage * (row_stage + 1) / 2 + col_stage;
}

// The last stage's nodes are the leaves, one per scenario, and first_node ends with a closing
// offset. With first_node = {0, 1, 3, 7}, T is 3 and the count is 7 - 3 = 4. An empty tree makes T
// -1 and counts 0.
int scenario_count(const EventTree &t) {
  const int T = static_cast<int>(t.first_node.size()) - 1;
  return T > 0 ? t.first_node[T] - t.first_node[T - 1] : 0;
}

int restore_all_stages(StocStructure *s) {
  for (int t = 0; t < s->stage_count; ++t) ZK_CALL(spex_restore_stage_core_values(s, t));
  return 0;
}

// Stops at the first position that fails, so the positions before it keep their new values and
// their stage marks.
int set_all_positions(StocStructure *s, const std::vector<double> &values, int mark) {
  for (size_t i = 0; i < values.size(); ++i)
    ZK_CALL(spex_set_position_value(s, static_cast<int>(i), values[i], mark));
  return 0;
}

// Probability-weighted sum over the scenarios: outcomes 10 and 20 at 0.25 and 0.75 give 17.5. The
// sum is not divided by the total probability. Each scenario is loaded into the stage blocks to be
// read, so the blocks' earlier contents are lost and the caller has to write the positions
// afterwards.
int compute_average(StocData *sd, std::vector<double> *average) {
  const size_t P = sd->structure.pos_where.size();
  std::vector<double> sum(P, 0.0), work(P, 0.0);
  const int S = scenario_count(sd->event_tree);
  for (int k = 0; k < S; ++k) {
    double p = 0;
    ZK_CALL(spex_get_stocpar_outcomes(sd, k, work.data(), &p));
    for (size_t i = 0; i < P; ++i) sum[i] += p * work[i];
  }
  // A parameter of an instruction-list core takes its average from the value table.
  if (sd->structure.flags & kStocCoreIsInstructions)
    for (size_t i = 0; i < P; ++i)
      if (sd->structure.pos_where[i].kind == kStocPosParameter)
        ZK_CALL(spex_add_value(&sd->structure, sum[i]));
  *average = std::move(sum);
  return 0;
}

// The median is one whole scenario, not a median taken per position: the first in index order at
// which the running probability reaches 0.5. With 0.3, 0.15 and 0.4 the totals are 0.3, 0.45 and
// 0.85, so scenario 2 is taken. Without scenarios the values stay zero.
int compute_median(StocData *sd, std::vector<double> *median) {
  std::vector<double> values(sd->structure.pos_where.size(), 0.0);
  const int S = scenario_count(sd->event_tree);
  double total = 0;
  for (int k = 0; k < S; ++k) {
    double p = 0;
    ZK_CALL(spex_scenario_probability(&sd->event_tree, k, &p));
    total += p;
    if (total >= 0.5) {
      ZK_CALL(spex_get_stocpar_outcomes(sd, k, values.data(), nullptr));
      break;
    }
  }
  *median = std::move(values);
  return 0;
}

// Non-negative kinds are scenario indices. A probe takes the blocks as they stand and leaves
// *probability alone, which lets the caller's own value through. The remaining kinds start from
// the core values, and the default kind ends there.
int load_outcomes(StocData *sd, int kind, double *probability) {
  StocStructure *s = &sd->structure;
  if (kind >= 0) return spex_load_scenario_outcomes(sd, kind, probability);
  if (kind == kScenarioProbe) return 0;
  if (kind < kScenarioProbe) return ZKERR_INDEX_OUT_OF_RANGE;
  if (probability) *probability = 1;
  ZK_CALL(restore_all_stages(s));
  if (kind == kScenarioAverage) return spex_load_average_values(sd);
  if (kind == kScenarioMedian) return spex_load_median_values(sd);
  return 0;
}

// The core in column form as the stage blocks hold it now, rows and columns in stage order.
struct AssembledCore {
  std::vector<int> begins, rows;
  std::vector<double> values, lower, upper, cost, rhs;
  std::vector<char> row_types, col_types;
  // Starts with 0 so that cone c spans cone_begins[c] to cone_begins[c + 1]: cones of 3 and 2
  // columns give 0, 3, 5.
  std::vector<int> cone_begins{0}, cone_cols;
  std::vector<char> cone_types;
};

// Here j counts within col_stage and nz_row within row_stage. Only the row needs shifting: local
// row 2 of a stage that starts at row 5 becomes row 7.
void append_block_column(const StocStructure &s, int row_stage, int col_stage, int j,
                         AssembledCore *a) {
  const StageBlock &b = s.blocks[block_index(row_stage, col_stage)];
  const int first_row = s.row_stage_start[row_stage];
  for (int k = b.col_start[j]; k < b.col_start[j + 1]; ++k) {
    a->values.push_back(b.values[k]);
    a->rows.push_back(first_row + b.nz_row[k]);
  }
}

// Bounds, costs, right-hand sides, types and cones are read from the diagonal block alone. They
// are appended without an index, so stages must come in ascending order, once each, to line up
// with the columns and rows.
void append_stage_data(const StocStructure &s, int t, AssembledCore *a) {
  const StageBlock &d = s.blocks[block_index(t, t)];
  a->lower.insert(a->lower.end(), d.lower.begin(), d.lower.end());
  a->upper.insert(a->upper.end(), d.upper.begin(), d.upper.end());
  a->cost.insert(a->cost.end(), d.cost.begin(), d.cost.end());
  a->col_types.insert(a->col_types.end(), d.col_types.begin(), d.col_types.end());
  a->rhs.insert(a->rhs.end(), d.rhs.begin(), d.rhs.end());
  a->row_types.insert(a->row_types.end(), d.row_types.begin(), d.row_types.end());
  const int first_col = s.col_stage_start[t];
  for (int c = 0; c < d.cone_count; ++c) {
    for (int k = d.cone_start[c]; k < d.cone_start[c + 1]; ++k)
      a->cone_cols.push_back(first_col + d.cone_cols[k]);
    a->cone_begins.push_back(static_cast<int>(a->cone_cols.size()));
    a->cone_types.push_back(d.cone_types[c]);
  }
}

int assemble_core(const StocStructure &s, AssembledCore *a) {
  const int T = s.stage_count;
  for (int i = 0; i < T; ++i) {
    for (int j = 0; j < s.cols_in_stage[i]; ++j) {
      // Taken before the column's entries are added, so an empty column gets the same begin as the
      // one after it.
      a->begins.push_back(static_cast<int>(a->values.size()));
      // A column of stage i has entries only in row stages i and later. For T = 3 and i = 1 these
      // are blocks (1, 1) and (2, 1), at indices 2 and 4, which also keeps the row stages
      // ascending.
      for (int v = i; v < T; ++v) append_block_column(s, v, i, j, a);
    }
    append_stage_data(s, i, a);
  }
  const int total = static_cast<int>(a->values.size());
  // Stored entries are copied even when an outcome is zero, so the count must match the core's
  // whatever the blocks hold. The test on begins has to precede the closing entry, which makes it
  // col_count + 1 long.
  if (total != s.core_copy->num_nz || static_cast<int>(a->begins.size()) != s.col_count)
    return ZKERR_INTERNAL_ERROR;
  a->begins.push_back(total);
  return 0;
}

int load_assembled_core(const StocStructure &s, SolverModel *target) {
  AssembledCore a;
  ZK_CALL(assemble_core(s, &a));
  // The type vectors have no terminator; the strings supply one for the c_str() calls below.
  const std::string row_types(a.row_types.begin(), a.row_types.end());
  const std::string col_types(a.col_types.begin(), a.col_types.end());
  ZK_CALL(load_lp_data(target, s.row_count, s.col_count, s.objective_sense, s.objective_constant,
                       a.cost.data(), a.rhs.data(), row_types.c_str(),
                       static_cast<int>(a.values.size()), a.begins.data(), nullptr, a.values.data(),
                       a.rows.data(), a.lower.data(), a.upper.data()));
  ZK_CALL(load_var_types(target, col_types.c_str()));
  if (a.cone_types.empty()) return 0;
  return load_cone_data(target, static_cast<int>(a.cone_types.size()), a.cone_types.data(),
                        a.cone_begins.data(), a.cone_cols.data());
}

// The pointers lead into text itself, nothing is copied, so they are valid only while that buffer
// lives.
std::vector<char *> name_pointers(char *text, const int32_t *offsets, int count) {
  std::vector<char *> names;
  for (int i = 0; i < count; ++i) names.push_back(text + offsets[i]);
  return names;
}

// The title names the scenario: a core title of any length goes in whole.
std::string scenario_title(const SolverModel *core, int kind, double probability) {
  const std::string base = core->title ? core->title : "";
  const char format[] = "%s - Scenario %d, Probability=%g";
  // The first call only measures. The length excludes the terminator, hence the extra character
  // for the second call, which resize then drops.
  const int length = std::snprintf(nullptr, 0, format, base.c_str(), kind, probability);
  std::string title(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(title.data(), title.size(), format, base.c_str(), kind, probability);
  title.resize(static_cast<size_t>(length));
  return title;
}

int load_core_names(SolverModel *core, SolverModel *target, int kind, double probability) {
  return spex_copy_core_names(core, target, scenario_title(core, kind, probability).c_str());
}

void log_kind(StocData *sd, int kind) {
  switch (kind) {
    case kScenarioDefault:
      spex_log(sd, 2, "\nLoaded default scenario ...");
      break;
    case kScenarioAverage:
      spex_log(sd, 2, "\nLoaded average scenario ...");
      break;
    case kScenarioMedian:
      spex_log(sd, 2, "\nLoaded median scenario ...");
      break;
    case kScenarioProbe:
      spex_log(sd, 10, "\nLoaded a probe scenario ...");
      break;
    default:
      spex_log(sd, 2, "\nLoaded scenario %d ...", kind);
  }
}

}  // namespace

// Names go over all or nothing: if one of the four arrays is missing, the call succeeds without
// setting names or the title.
int spex_copy_core_names(SolverModel *core, SolverModel *target, const char *title) {
  if (!core->conname_text || !core->conname_offsets || !core->varname_text ||
      !core->varname_offsets)
    return 0;
  std::vector<char *> rows =
      name_pointers(core->conname_text, core->conname_offsets, core->num_rows);
  std::vector<char *> cols =
      name_pointers(core->varname_text, core->varname_offsets, core->num_cols);
  return load_name_data(target, title, core->obj_name, core->rhs_name, core->range_name,
                        core->bound_name, rows.empty() ? nullptr : rows.data(),
                        cols.empty() ? nullptr : cols.data(), nullptr);
}

int spex_load_scenario_outcomes(StocData *sd, int k, double *probability) {
  StocStructure *s = &sd->structure;
  EventTree *t = &sd->event_tree;
  // The blocks already hold this scenario, so nothing is loaded. This relies on every other write
  // to the blocks resetting cur_scenario, as spex_set_position_value does; -1 stands for no
  // scenario and never matches.
  if (k >= 0 && k == s->cur_scenario) {
    if (probability) *probability = s->cur_probability;
    return 0;
  }
  int length = 0;
  ZK_CALL(spex_node_list_by_scenario(s, t, k, nullptr, &length));
  // The path is the tree's cache: copied, since the node loads below may not touch it, but a
  // later caller may.
  const std::vector<int> path(t->path_nodes.begin(), t->path_nodes.begin() + length);
  double leaf_probability = 0;
  for (int i = 0; i < length; ++i) {
    double p = 0;
    ZK_CALL(spex_load_node_outcomes(s, t, path[i], &p));
    // The path runs from the leaf to the root, and the scenario's probability is that of its leaf.
    if (i == 0) leaf_probability = p;
  }
  s->cur_scenario = k;
  s->cur_probability = leaf_probability;
  if (probability) *probability = leaf_probability;
  return 0;
}

int spex_set_position_value(StocStructure *s, int position, double x, int mark) {
  if (position < 0 || position >= static_cast<int>(s->pos_where.size()))
    return ZKERR_INTERNAL_ERROR;
  const int stage = s->pos_stage[position];
  ZK_CALL(spex_write_position(s, stage, s->pos_where[position], x));
  // After a single write the blocks no longer match a scenario as a whole, and the mark replaces
  // the stage's node so that it is not taken as still loaded. Both happen only once the write has
  // succeeded.
  s->cur_scenario = -1;
  if (stage >= 0 && stage < static_cast<int>(s->current_node.size())) s->current_node[stage] = mark;
  return 0;
}

// The average is computed once and kept. Only its size is compared, so a change of outcomes or
// probabilities with the same number of positions must clear average_values to have an effect
// here.
int spex_load_average_values(StocData *sd) {
  StocStructure *s = &sd->structure;
  if (s->average_values.size() != s->pos_where.size())
    ZK_CALL(compute_average(sd, &s->average_values));
  return set_all_positions(s, s->average_values, kStageHoldsAverage);
}

int spex_load_median_values(StocData *sd) {
  StocStructure *s = &sd->structure;
  if (s->median_values.size() != s->pos_where.size())
    ZK_CALL(compute_median(sd, &s->median_values));
  return set_all_positions(s, s->median_values, kStageHoldsMedian);
}

// Reading has a side effect: scenario k is loaded into the stage blocks and stays there. A
// non-null values needs room for one number per entry of pos_where.
int spex_get_stocpar_outcomes(StocData *sd, int k, double *values, double *probability) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  const StocStructure *s = &sd->structure;
  if (!(sd->flags & kStocTreeInitialized)) return ZKERR_INTERNAL_ERROR;
  double p = 0;
  ZK_CALL(spex_load_scenario_outcomes(sd, k, &p));
  if (values)
    for (size_t i = 0; i < s->pos_where.size(); ++i)
      ZK_CALL(spex_read_position(s, s->pos_where[i], &values[i]));
  if (probability) *probability = p;
  return 0;
}

int spex_build_scenario_model(StocData *sd, SolverModel *target, int kind, int with_names,
                              double *probability) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (!target) return ZKERR_NULL_POINTER;
  StocStructure *s = &sd->structure;
  if (kind < kScenarioProbe) return ZKERR_INDEX_OUT_OF_RANGE;
  if (!(s->flags & kStocDecomposed) || !s->core_copy) return ZKERR_STOC_STAGES_NOT_SET;
  // Seeded from the caller because a probe does not set it; the title and the returned probability
  // then carry the caller's value.
  double p = probability ? *probability : 0;
  // Must precede the assembly, which reads whatever the stage blocks hold at that moment.
  ZK_CALL(load_outcomes(sd, kind, &p));
  if (s->flags & kStocCoreIsInstructions)
    ZK_CALL(spex_load_instruction_core(*s, target));
  else
    ZK_CALL(load_assembled_core(*s, target));
  if (with_names) ZK_CALL(load_core_names(s->core_copy, target, kind, p));
  model_copy_parameter_blocks(s->core_copy, target);
  log_kind(sd, kind);
  // Recorded only after the steps that can fail, so an error leaves the previous record in place.
  sd->scenario_of_stage.assign(static_cast<size_t>(s->stage_count), kind);
  if (probability) *probability = p;
  return 0;
}
