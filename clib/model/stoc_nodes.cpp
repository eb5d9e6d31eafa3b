// Node and scenario questions on a stochastic model's event tree.
#include "model/stoc_nodes.h"

#include "core/error_path.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "zunka.h"

namespace {

// first_node holds one entry more than there are stages, its last being the total node count, so
// {0, 1, 3, 7} gives 3 stages and 7 nodes. Callers that read first_node[T - 1] must first rule out
// a result of 0.
int stages_of(const EventTree *t) {
  return t->first_node.empty() ? 0 : static_cast<int>(t->first_node.size()) - 1;
}

// The outcome count of an event that takes a digit, 0 for one that does not.
int outcome_count(const StocEvent &event) {
  if (event.kind == kStocEventDiscrete) return event.discrete->n;
  if (event.kind == kStocEventBlock) return event.block->n;
  return 0;
}

// Precondition: outcome_count(event) is not 0, because every kind other than discrete is read
// through event.block.
double outcome_probability(const StocEvent &event, int outcome) {
  if (event.kind == kStocEventDiscrete) return event.discrete->probs[outcome];
  return event.block->probs[outcome];
}

int info_int(StocData *sd, int item, int index) {
  int value = 0;
  return spex_get_info(sd, item, index, &value) == 0 ? value : -1;
}

// The first node of the implicit deterministic equivalent's part of `node` counted in units of
// `per_stage` (2242 columns or 2243 rows) per node.
int node_first_unit(StocData *sd, int node, int per_stage, int *first) {
  *first = -1;
  if (node < 0) return 0;
  int stage = -1;
  ZK_CALL(spex_stage_of_node(&sd->event_tree, node, &stage));
  // Whole earlier stages count in full, the node's own stage only up to the node. With 1 and 2
  // nodes of 3 and 4 units, node 2 starts at 1*3 + (2-1)*4 = 7.
  long long sum = 0;
  for (int u = 0; u <= stage; ++u) {
    int nodes = 0, units = 0;
    ZK_CALL(spex_get_info(sd, 2225, u, &nodes));
    ZK_CALL(spex_get_info(sd, per_stage, u, &units));
    if (u < stage)
      sum += static_cast<long long>(nodes) * units;
    else
      sum += static_cast<long long>(node - sd->event_tree.first_node[u]) * units;
  }
  *first = static_cast<int>(sum);
  return 0;
}

// The first leaf below a node of a stage before the last.
int first_leaf(const EventTree *t, int node, int nodes) {
  // A leaf is recognised by a first_child entry of at least `nodes`. The x < nodes test comes
  // first so that such an entry is never used as an index.
  int x = t->first_child[node];
  while (x < nodes && t->first_child[x] < nodes) x = t->first_child[x];
  return x;
}

}  // namespace

int spex_first_scenario_below(const EventTree *t, int node) {
  const int T = static_cast<int>(t->first_node.size()) - 1;
  const int nodes = t->first_node[T];
  // A last-stage node is its own leaf and must not enter first_leaf, which steps to a child before
  // testing. With first_node {0, 1, 3, 7} and two children per node, node 2 leads to leaf 5,
  // scenario 5 - 3 = 2.
  const int leaf = node >= t->first_node[T - 1] ? node : first_leaf(t, node, nodes);
  return leaf - t->first_node[T - 1];
}

int spex_stage_of_node(const EventTree *t, int node, int *stage) {
  *stage = -1;
  if (node < 0) return 0;
  const int T = stages_of(t);
  for (int s = 0; s < T; ++s)
    if (node < t->first_node[s + 1]) {
      *stage = s;
      return 0;
    }
  return ZKERR_INTERNAL_ERROR;
}

int spex_node_digits(EventTree *t, int node, int *stage, int *events) {
  if (node < 0) return ZKERR_INTERNAL_ERROR;
  ZK_CALL(spex_stage_of_node(t, node, stage));
  // The extra slot is for the explicit node. Resizing clears no old digits, so slots of skipped or
  // later events may hold values of an earlier call.
  t->digits.resize(static_cast<size_t>(t->event_count) + 1, 0);
  // Stopping at the first later event relies on the events being sorted by stage.
  int applying = 0;
  while (applying < t->event_count && t->events[applying].stage <= *stage) ++applying;
  int p = node - t->first_node[*stage];
  // Mixed-radix decoding from the last event back: with 2 and 3 outcomes, position 4 gives digits
  // 1 and 1, leaving 0 as the explicit node.
  for (int e = applying - 1; e >= 0; --e) {
    const int n = outcome_count(t->events[e]);
    if (n == 0) continue;
    t->digits[e] = p % n;
    p /= n;
  }
  t->digits[t->event_count] = p;
  *events = applying;
  return 0;
}

int spex_node_probability(EventTree *t, int node, double *prob) {
  if (!prob) return 0;
  *prob = 1;
  int stage = 0, events = 0;
  // Overwrites the tree's shared digits, which the loop below reads.
  ZK_CALL(spex_node_digits(t, node, &stage, &events));
  double p = 1;
  for (int e = 0; e < events; ++e) {
    const StocEvent &event = t->events[e];
    if (outcome_count(event) == 0) return ZKERR_STOC_NODE_PROB_CONTINUOUS;
    p *= outcome_probability(event, t->digits[e]);
  }
  if (t->scenario_count > 0) p *= t->stage_node_prob[stage][t->digits[t->event_count]];
  *prob = p;
  return 0;
}

int spex_scenario_probability(EventTree *t, int k, double *prob) {
  if (!t || !prob) return ZKERR_NULL_POINTER;
  const int T = stages_of(t);
  if (T == 0 || k < 0 || k >= t->first_node[T] - t->first_node[T - 1])
    return ZKERR_INDEX_OUT_OF_RANGE;
  const bool kept = k < static_cast<int>(t->scenario_prob.size());
  // A negative entry means not computed yet.
  if (kept && t->scenario_prob[k] >= 0) {
    *prob = t->scenario_prob[k];
    return 0;
  }
  ZK_CALL(spex_node_probability(t, t->first_node[T - 1] + k, prob));
  if (kept) t->scenario_prob[k] = *prob;
  return 0;
}

int spex_node_list_by_scenario(StocStructure *s, EventTree *t, int k, int *nodes, int *count) {
  // The length test matters as well: path_scenario starts at -1, which would otherwise match k =
  // -1 before a path exists. A hit skips the range checks, so a changed tree needs path_length
  // reset to 0.
  if (s->path_scenario != k || t->path_length == 0) {
    const int T = stages_of(t);
    if (T == 0 || t->parent_node.empty()) return ZKERR_INFO_NOT_AVAILABLE;
    if (k < 0 || k >= t->first_node[T] - t->first_node[T - 1]) return ZKERR_INDEX_OUT_OF_RANGE;
    t->path_nodes.resize(static_cast<size_t>(T));
    int length = 0;
    // The climb ends at a negative parent, and the length bound keeps writes inside the T entries.
    for (int node = t->first_node[T - 1] + k; node >= 0 && length < T; node = t->parent_node[node])
      t->path_nodes[length++] = node;
    t->path_length = length;
    s->path_scenario = k;
  }
  if (nodes)
    for (int i = 0; i < t->path_length; ++i) nodes[i] = t->path_nodes[i];
  if (count) *count = t->path_length;
  return 0;
}

int spex_node_col_offset(StocData *sd, int node, int *column) {
  return node_first_unit(sd, node, 2242, column);
}

int spex_node_first_row(StocData *sd, int node, int *row) {
  return node_first_unit(sd, node, 2243, row);
}

int spex_count_nonant_rows(StocData *sd, int *rows) {
  *rows = 0;
  int scenarios = 0, nodes = 0, T = 0;
  ZK_CALL(spex_get_info(sd, 2220, -1, &scenarios));
  ZK_CALL(spex_get_info(sd, 2223, -1, &nodes));
  ZK_CALL(spex_get_info(sd, ZK_IINFO_STOC_NUM_STAGES, -1, &T));
  const EventTree *t = &sd->event_tree;
  if (t->first_child.empty()) return ZKERR_INFO_NOT_AVAILABLE;
  long long count = 0;
  // The last stage is left out because a leaf belongs to a single scenario.
  for (int s = 0; s + 1 < T; ++s) {
    const int c = info_int(sd, 2242, s);
    if (c > sd->structure.max_block_cols) return ZKERR_INTERNAL_ERROR;
    for (int n = t->first_node[s]; n < t->first_node[s + 1]; ++n) {
      // Leaves below a node run up to the first leaf of its right neighbour, or to the end of the
      // tree for the stage's last node. With first_node {0, 1, 3, 7}, two children per node and 2
      // and 3 columns, the root adds 2*(7-3-1) = 6 and nodes 1 and 2 add 3 each, 12 in all.
      const int next = n + 1 < t->first_node[s + 1] ? first_leaf(t, n + 1, nodes) : nodes;
      count += static_cast<long long>(c) * (next - first_leaf(t, n, nodes) - 1);
    }
  }
  *rows = static_cast<int>(count);
  return 0;
}
