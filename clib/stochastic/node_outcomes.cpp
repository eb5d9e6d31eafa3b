// Making a node of the event tree current: the outcome each event takes at the node is written
// into the stage blocks of the node's stage, after the core values of the stage's stochastic
// positions are put back when another node of the stage was current.
#include "core/error_path.h"
#include "model/stoc_data.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The blocks form a lower triangle stored row stage by row stage, so the rows before `stage` take
// stage * (stage + 1) / 2 blocks. Stage 2 gives 3 + 2 = 5, the last of its blocks 3, 4 and 5.
int diagonal_block(int stage) {
  return stage * (stage + 1) / 2 + stage;
}

bool fits(const std::vector<double> &values, int index) {
  return index >= 0 && index < static_cast<int>(values.size());
}

int set_value(std::vector<double> &values, int index, double value) {
  if (!fits(values, index)) return ZKERR_INTERNAL_ERROR;
  values[index] = value;
  return 0;
}

// Entries are written in list order, so a later entry for the same position overrides an earlier
// one.
int write_entries(StocStructure *s, int stage, const StocEntryList &entries) {
  for (int l = 0; l < entries.count(); ++l)
    ZK_CALL(spex_write_position(
        s, stage, StocPosition{entries.blocks[l], entries.positions[l], entries.kinds[l]},
        entries.values[l]));
  return 0;
}

}  // namespace

// The block index is checked before the kind is looked at, so a parameter position needs a valid
// block too, although its value goes to the parameter and not to the block.
int spex_write_position(StocStructure *s, int stage, const StocPosition &where, double v) {
  if (where.block < 0 || where.block >= static_cast<int>(s->blocks.size()))
    return ZKERR_INTERNAL_ERROR;
  StageBlock &b = s->blocks[where.block];
  // A negative kind is accepted only in the stage's diagonal block; other kinds may address an
  // off-diagonal one.
  if (where.kind < 0 && where.block != diagonal_block(stage)) {
    spex_log(s->owner, 1, "Unexpected block index.\n");
    return ZKERR_INTERNAL_ERROR;
  }
  switch (where.kind) {
    case kStocPosRhs:
      return set_value(b.rhs, where.position, v);
    case kStocPosObjective:
      return set_value(b.cost, where.position, v);
    case kStocPosUpper:
      return set_value(b.upper, where.position, v);
    case kStocPosLower:
      return set_value(b.lower, where.position, v);
    case kStocPosFixed:
      ZK_CALL(set_value(b.upper, where.position, v));
      return set_value(b.lower, where.position, v);
    case kStocPosParameter:
      return spex_set_stocpar_value(s, where.position, v);
    default:
      return set_value(b.values, where.position, v);
  }
}

// A fixed position yields its upper bound alone; the lower one has to be read with kStocPosLower.
// On an index outside the array *v is left as it was.
int spex_read_position(const StocStructure *s, const StocPosition &where, double *v) {
  if (where.block < 0 || where.block >= static_cast<int>(s->blocks.size()))
    return ZKERR_INTERNAL_ERROR;
  const StageBlock &b = s->blocks[where.block];
  const std::vector<double> *values = &b.values;
  switch (where.kind) {
    case kStocPosRhs:
      values = &b.rhs;
      break;
    case kStocPosObjective:
      values = &b.cost;
      break;
    case kStocPosUpper:
    case kStocPosFixed:
      values = &b.upper;
      break;
    case kStocPosLower:
      values = &b.lower;
      break;
    case kStocPosParameter:
      return spex_get_stocpar_value(s, where.position, v);
    default:
      break;
  }
  if (!fits(*values, where.position)) return ZKERR_INTERNAL_ERROR;
  *v = (*values)[where.position];
  return 0;
}

int spex_restore_stage_core_values(StocStructure *s, int stage) {
  if (!s) return ZKERR_NULL_POINTER;
  // Cleared before the first write, so the blocks are no longer taken to hold a whole scenario
  // even if a write below fails.
  s->cur_scenario = -1;
  for (size_t p = 0; p < s->pos_where.size(); ++p) {
    if (s->pos_stage[p] != stage) continue;
    StocPosition where = s->pos_where[p];
    ZK_CALL(spex_write_position(s, stage, where, s->pos_core_value[p]));
    // A fixed value took both bounds: the lower one comes back on its own.
    if (where.kind != kStocPosFixed) continue;
    where.kind = kStocPosLower;
    ZK_CALL(spex_write_position(s, stage, where, s->pos_core_lower[p]));
  }
  // -1 marks the stage as holding core values, which lets the next node load skip this restore.
  if (stage >= 0 && stage < static_cast<int>(s->current_node.size())) s->current_node[stage] = -1;
  return 0;
}

// The probability is multiplied in for events of earlier stages too, while values are written only
// for the event's own stage. With outcomes of probability 0.5 in stage 1 and 0.4 in stage 2,
// loading stage 2 gives 0.2 and writes just the second. `outcome` must be a valid index for the
// event; other event kinds change nothing.
int spex_apply_event_outcome(StocStructure *s, int stage, const StocEvent &event, int outcome,
                             double *prob) {
  if (event.kind == kDistrDiscreteTable) {
    if (event.stage == stage)
      ZK_CALL(
          spex_write_position(s, stage, event.discrete->where, event.discrete->values[outcome]));
    *prob *= event.discrete->probs[outcome];
  } else if (event.kind == kDistrDiscreteBlock) {
    if (event.stage == stage) ZK_CALL(write_entries(s, stage, event.block->realizations[outcome]));
    *prob *= event.block->probs[outcome];
  }
  return 0;
}

int spex_apply_scenario_node(StocStructure *s, int stage, const EventTree *tree, int k,
                             double *prob) {
  if (stage < 0 || stage >= static_cast<int>(tree->stage_scenario_nodes.size()) || k < 0 ||
      k >= static_cast<int>(tree->stage_scenario_nodes[stage].size()))
    return ZKERR_INTERNAL_ERROR;
  ZK_CALL(write_entries(s, stage, tree->stage_scenario_nodes[stage][k]->entries));
  *prob *= tree->stage_node_prob[stage][k];
  return 0;
}

int spex_load_node_outcomes(StocStructure *s, EventTree *tree, int node, double *prob) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  if (prob) *prob = 1;
  // The last entry of first_node is the total node count, so valid ids run from 0 to nodes - 1.
  const int nodes = tree->first_node.empty() ? 0 : tree->first_node.back();
  if (node < 0 || node >= nodes) return ZKERR_INTERNAL_ERROR;
  int stage = 0, events = 0;
  ZK_CALL(spex_stage_of_node(tree, node, &stage));
  if (static_cast<int>(s->current_node.size()) <= stage) return ZKERR_INTERNAL_ERROR;
  const int current = s->current_node[stage];
  // The blocks already hold this node's values, so only the probability is worked out.
  if (current == node) return spex_node_probability(tree, node, prob);
  // Two nodes may write different positions, so values of the previous node could linger without
  // the restore.
  if (current != -1 && !(tree->flags & kTreeKeepOutcomes))
    ZK_CALL(spex_restore_stage_core_values(s, stage));
  ZK_CALL(spex_node_digits(tree, node, &stage, &events));
  // The blocks no longer hold the scenario loaded before.
  s->cur_scenario = -1;
  // Collected locally, so the caller's value stays 1 if an event fails midway.
  double p = 1;
  for (int e = 0; e < events; ++e) {
    const StocEvent &event = tree->events[e];
    if (event.kind != kDistrDiscreteTable && event.kind != kDistrDiscreteBlock)
      return ZKERR_NOT_SUPPORTED;
    ZK_CALL(spex_apply_event_outcome(s, stage, event, tree->digits[e], &p));
  }
  // The digit after those of the events selects the scenario node within the stage.
  if (tree->scenario_count > 0)
    ZK_CALL(spex_apply_scenario_node(s, stage, tree, tree->digits[tree->event_count], &p));
  // Set last, so that a load that failed partway is not mistaken for this node being current.
  s->current_node[stage] = node;
  if (prob) *prob = p;
  return 0;
}
