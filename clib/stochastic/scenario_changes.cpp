// The scenario change collection: instead of rebuilding a model for each scenario, the outcomes
// of the nodes on a scenario's path that differ from what the model holds are gathered into
// change lists by kind (costs, right-hand sides, bounds, coefficients per column), in the
// numbering of the assembled core (stage order). Matrix cores only.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/error_path.h"
#include "model/stoc_data.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

int diagonal_block(int stage) {
  return stage * (stage + 1) / 2 + stage;
}

// The first ordered row (column) of a stage; 0 without stage starts, the index being absolute.
int first_of_stage(const std::vector<int> &starts, int stage) {
  if (starts.empty()) return 0;
  if (stage < 0 || stage + 1 >= static_cast<int>(starts.size())) return -1;
  return starts[stage];
}

void append(ChangeList *list, int index, double value) {
  list->index.push_back(index);
  list->value.push_back(value);
}

// Sizes the per-stage and per-column parts for the structure: a new stage count starts afresh.
void fit_to_structure(ScenarioChanges *c, const StocStructure &s) {
  const size_t T = static_cast<size_t>(s.stage_count);
  if (c->loaded_node.size() != T) {
    c->loaded_node.assign(T, -1);
    c->stage_changed.assign(T, 0);
  }
  if (c->coef_changes.size() != static_cast<size_t>(s.col_count))
    c->coef_changes.assign(static_cast<size_t>(s.col_count), ChangeList{});
}

int add_coefficient(ScenarioChanges *c, const StocStructure *s, int block, int index,
                    double value) {
  if (block < 0 || block >= static_cast<int>(s->blocks.size())) return ZKERR_INTERNAL_ERROR;
  const StageBlock &b = s->blocks[block];
  if (index < 0 || index >= b.nonzeros) return ZKERR_INTERNAL_ERROR;
  const int row0 = first_of_stage(s->row_stage_start, b.row_stage);
  const int col0 = first_of_stage(s->col_stage_start, b.col_stage);
  const int col = col0 + b.nz_col[index];
  if (row0 < 0 || col0 < 0 || col < 0 || col >= static_cast<int>(c->coef_changes.size()))
    return ZKERR_INTERNAL_ERROR;
  append(&c->coef_changes[col], row0 + b.nz_row[index], value);
  return 0;
}

// A row or column position (negative kind) must lie in the diagonal block of its stage.
int check_block(const StocStructure *s, int stage, int block) {
  if (block < 0 || block >= static_cast<int>(s->blocks.size()) || s->blocks[block].cost.empty()) {
    spex_log(s->owner, 1, "Unexpected null with incorrect block.\n");
    return ZKERR_INTERNAL_ERROR;
  }
  if (block != diagonal_block(stage)) {
    spex_log(s->owner, 1, "Unexpected block index.\n");
    return ZKERR_INTERNAL_ERROR;
  }
  return 0;
}

int add_entries(ScenarioChanges *c, StocStructure *s, int stage, const StocEntryList &entries) {
  for (int l = 0; l < entries.count(); ++l) {
    if (entries.kinds[l] < 0) ZK_CALL(check_block(s, stage, entries.blocks[l]));
    ZK_CALL(spex_add_change(c, s, stage, entries.blocks[l], entries.kinds[l], entries.positions[l],
                            entries.values[l]));
  }
  return 0;
}

int add_event_outcome(ScenarioChanges *c, StocStructure *s, int stage, const StocEvent &event,
                      int outcome) {
  if (event.stage != stage) return 0;
  if (event.kind == kDistrDiscreteTable) {
    const StocDiscreteData &d = *event.discrete;
    if (d.where.kind < 0) ZK_CALL(check_block(s, stage, d.where.block));
    return spex_add_change(c, s, stage, d.where.block, d.where.kind, d.where.position,
                           d.values[outcome]);
  }
  return add_entries(c, s, stage, event.block->realizations[outcome]);
}

}  // namespace

int spex_add_change(ScenarioChanges *c, StocStructure *s, int stage, int block, int kind, int index,
                    double value) {
  const int row0 = first_of_stage(s->row_stage_start, stage);
  const int col0 = first_of_stage(s->col_stage_start, stage);
  if (row0 < 0 || col0 < 0) return ZKERR_INTERNAL_ERROR;
  switch (kind) {
    case kStocPosRhs:
      append(&c->rhs_changes, row0 + index, value);
      return 0;
    case kStocPosObjective:
      if (block < 0) return ZKERR_INTERNAL_ERROR;
      append(&c->obj_changes, col0 + index, value);
      return 0;
    case kStocPosUpper:
      append(&c->upper_changes, col0 + index, value);
      return 0;
    case kStocPosLower:
      append(&c->lower_changes, col0 + index, value);
      return 0;
    case kStocPosFixed:
      append(&c->upper_changes, col0 + index, value);
      append(&c->lower_changes, col0 + index, value);
      return 0;
    case kStocPosCoefficient:
      return add_coefficient(c, s, block, index, value);
    default:
      // Stochastic parameters of instruction lists have no place in a matrix.
      return ZKERR_INTERNAL_ERROR;
  }
}

int spex_collect_node_changes(ScenarioChanges *c, StocStructure *s, EventTree *t, int node,
                              double *probability) {
  if (!c || !s || !t) return ZKERR_NULL_POINTER;
  if (probability) *probability = 1;
  fit_to_structure(c, *s);
  int stage = 0, events = 0;
  ZK_CALL(spex_node_digits(t, node, &stage, &events));
  if (stage >= static_cast<int>(c->loaded_node.size())) return ZKERR_INTERNAL_ERROR;
  int &loaded = c->loaded_node[stage];
  if (!(t->flags & kTreeKeepOutcomes) && loaded != node && loaded != -1)
    c->stage_changed[stage] = 1;
  // A node whose outcomes the lists were filled from adds nothing, but its probability is still
  // the node's: a scenario's probability is read from its leaf.
  if (loaded == node) return spex_node_probability(t, node, probability);
  double p = 1;
  for (int e = 0; e < events; ++e) {
    const StocEvent &event = t->events[e];
    if (event.kind != kDistrDiscreteTable && event.kind != kDistrDiscreteBlock)
      return ZKERR_NOT_SUPPORTED;
    const int outcome = t->digits[e];
    ZK_CALL(add_event_outcome(c, s, stage, event, outcome));
    p *= event.kind == kDistrDiscreteTable ? event.discrete->probs[outcome]
                                           : event.block->probs[outcome];
  }
  // The node of the explicit scenarios at this stage brings its own entries.
  if (t->scenario_count > 0) {
    const int k = t->digits[t->event_count];
    if (stage >= static_cast<int>(t->stage_scenario_nodes.size()) || k < 0 ||
        k >= static_cast<int>(t->stage_scenario_nodes[stage].size()))
      return ZKERR_INTERNAL_ERROR;
    ZK_CALL(add_entries(c, s, stage, t->stage_scenario_nodes[stage][k]->entries));
    p *= t->stage_node_prob[stage][k];
  }
  loaded = node;
  if (probability) *probability = p;
  return 0;
}

int spex_collect_scenario_changes(ScenarioChanges *c, StocStructure *s, EventTree *t, int k,
                                  double *probability) {
  if (!c || !s || !t) return ZKERR_NULL_POINTER;
  fit_to_structure(c, *s);
  for (ChangeList *list : {&c->obj_changes, &c->rhs_changes, &c->lower_changes, &c->upper_changes})
    list->clear();
  for (ChangeList &list : c->coef_changes) list.clear();
  std::fill(c->stage_changed.begin(), c->stage_changed.end(), 0);
  int length = 0;
  ZK_CALL(spex_node_list_by_scenario(s, t, k, nullptr, &length));
  const std::vector<int> path(t->path_nodes.begin(), t->path_nodes.begin() + length);
  for (int i = 0; i < length; ++i) {
    double p = 1;
    ZK_CALL(spex_collect_node_changes(c, s, t, path[i], &p));
    if (i == 0 && probability) *probability = p;
  }
  return 0;
}
