// Explicit scenarios: scenario 0 sets the random entries of every stage, each later one copies
// a parent scenario up to its branching stage and lists what differs from there on. They form
// a tree of scenario nodes whose probabilities sum those of the scenarios through them. A
// scenario is checked and its entries located before anything is stored, so a refused one
// leaves the tree, the probability total and the builder as they were.
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "model/stoc_record.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

struct ScenarioArgs {
  int scenario;
  int parent;
  int branch_stage;
  double prob;
  int entry_count;
  const int *rows;
  const int *cols;
  const int *stoc_pars;
  const double *values;
  int modify_rule;
};

// An instruction-list core names its entries by parameter, also once they are mapped onto the
// matrix; a matrix core by row and column.
bool names_given(const StocStructure *s, const ScenarioArgs &a) {
  if (!a.values) return false;
  if ((s->flags & kStocCoreIsInstructions) || spex_has_parameter_places(s))
    return a.stoc_pars != nullptr;
  return a.rows && a.cols;
}

int check_scenario(const StocStructure *s, const EventTree *tree, const ScenarioArgs &a) {
  if (a.scenario != tree->scenario_count) return ZKERR_STOC_SCENARIO_SEQUENCE;
  if (a.parent >= a.scenario || a.parent < -1) return ZKERR_INDEX_OUT_OF_RANGE;
  if (a.modify_rule < 0 || a.modify_rule > 2) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (a.entry_count < 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (a.branch_stage < 0 || a.branch_stage >= s->stage_count) return ZKERR_INDEX_OUT_OF_RANGE;
  if (!(a.prob >= 0 && a.prob <= 1)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (a.entry_count > 0 && !names_given(s, a)) return ZKERR_NULL_POINTER;
  // The tree has one root: a later scenario branches at stage 1 or after, and with parent -1
  // not before scenario 0 does.
  if (a.scenario > 0 && a.branch_stage == 0) return ZKERR_INTERNAL_ERROR;
  if (a.scenario > 0 && a.parent == -1 &&
      a.branch_stage < tree->scenario_builder->root_branch_stage)
    return ZKERR_INTERNAL_ERROR;
  return 0;
}

// The scenario's entries located, one list per stage; none may lie before its branching stage.
int locate_entries(const StocStructure *s, const ScenarioArgs &a,
                   std::vector<StocEntryList> *per_stage) {
  per_stage->assign(static_cast<size_t>(s->stage_count), StocEntryList{});
  for (int i = 0; i < a.entry_count; ++i) {
    StocEntryList located;
    int stage = -1;
    const int row = a.rows ? a.rows[i] : -1, col = a.cols ? a.cols[i] : -1;
    const int stoc_par = a.stoc_pars ? a.stoc_pars[i] : -1;
    ZK_CALL(spex_append_located_entry(s, -1, row, col, stoc_par, a.values[i], a.modify_rule,
                                      &located, &stage));
    if (stage < a.branch_stage) return ZKERR_INTERNAL_ERROR;
    StocEntryList &list = (*per_stage)[stage];
    list.blocks.insert(list.blocks.end(), located.blocks.begin(), located.blocks.end());
    list.positions.insert(list.positions.end(), located.positions.begin(), located.positions.end());
    list.kinds.insert(list.kinds.end(), located.kinds.begin(), located.kinds.end());
    list.values.insert(list.values.end(), located.values.begin(), located.values.end());
  }
  return 0;
}

ScenarioNode *new_node(ScenarioBuilder *builder, int stage) {
  builder->nodes.push_back(std::make_unique<ScenarioNode>());
  builder->nodes.back()->stage = stage;
  return builder->nodes.back().get();
}

ScenarioNode *ancestor_at(ScenarioNode *node, int stage) {
  while (node->stage > stage) node = node->parent;
  return node;
}

// Nodes for stages branch .. T-1 hanging below the parent's node of stage branch-1.
void store_path(ScenarioBuilder *builder, int stages, int branch, int parent, double prob,
                std::vector<StocEntryList> *per_stage) {
  ScenarioNode *node = new_node(builder, stages - 1);
  node->probability = prob;
  builder->leaves.push_back(node);
  for (int t = stages - 1; t >= branch; --t) {
    node->entries = std::move((*per_stage)[t]);
    if (t == 0) return;
    ScenarioNode *up =
        t > branch ? new_node(builder, t - 1) : ancestor_at(builder->leaves[parent], t - 1);
    node->parent = up;
    up->children.push_back(node);
    up->probability += prob;
    node = up;
  }
  for (node = node->parent; node; node = node->parent) node->probability += prob;
}

// A scenario states its differences from its parent scenario: from the branching stage on,
// each of its nodes holds the parent's entries of that stage that it does not set itself, then
// its own. (A scenario below the root states its differences from the core.)
void inherit_parent_entries(const ScenarioBuilder &builder, int stages, int branch, int parent,
                            std::vector<StocEntryList> *per_stage) {
  for (int t = branch; t < stages; ++t) {
    const StocEntryList &from = ancestor_at(builder.leaves[parent], t)->entries;
    StocEntryList &own = (*per_stage)[t];
    std::set<std::tuple<int, int, int>> given;
    for (int l = 0; l < own.count(); ++l)
      given.emplace(own.blocks[l], own.positions[l], own.kinds[l]);
    StocEntryList merged;
    for (int l = 0; l < from.count(); ++l) {
      if (given.count({from.blocks[l], from.positions[l], from.kinds[l]})) continue;
      merged.blocks.push_back(from.blocks[l]);
      merged.positions.push_back(from.positions[l]);
      merged.kinds.push_back(from.kinds[l]);
      merged.values.push_back(from.values[l]);
    }
    merged.blocks.insert(merged.blocks.end(), own.blocks.begin(), own.blocks.end());
    merged.positions.insert(merged.positions.end(), own.positions.begin(), own.positions.end());
    merged.kinds.insert(merged.kinds.end(), own.kinds.begin(), own.kinds.end());
    merged.values.insert(merged.values.end(), own.values.begin(), own.values.end());
    own = std::move(merged);
  }
}

int leaf_index(const ScenarioBuilder *builder, const ScenarioNode *leaf) {
  for (size_t k = 0; k < builder->leaves.size(); ++k)
    if (builder->leaves[k] == leaf) return static_cast<int>(k);
  return -1;
}

ScenarioNode *first_leaf_below(ScenarioNode *node) {
  while (!node->children.empty()) node = node->children.front();
  return node;
}

}  // namespace

int spex_add_scenario(StocStructure *s, EventTree *tree, int scenario, int parent, int branch_stage,
                      double prob, int entry_count, const int *rows, const int *cols,
                      const int *stoc_pars, const double *values, int modify_rule) {
  if (!s || !tree) return ZKERR_STOC_NOT_LOADED;
  const ScenarioArgs args{scenario, parent, branch_stage, prob,   entry_count,
                          rows,     cols,   stoc_pars,    values, modify_rule};
  ZK_CALL(check_scenario(s, tree, args));
  std::vector<StocEntryList> per_stage;
  ZK_CALL(locate_entries(s, args, &per_stage));
  if (!tree->scenario_builder) {
    tree->scenario_builder = std::make_unique<ScenarioBuilder>();
    tree->scenario_builder->modify_rule = modify_rule;
    tree->scenario_builder->root_branch_stage = branch_stage;
  }
  const int branch = scenario == 0 ? 0 : branch_stage;
  if (scenario > 0 && parent >= 0)
    inherit_parent_entries(*tree->scenario_builder, s->stage_count, branch, parent, &per_stage);
  store_path(tree->scenario_builder.get(), s->stage_count, branch, parent < 0 ? 0 : parent, prob,
             &per_stage);
  tree->scenario_prob_total += prob;
  ++tree->scenario_count;
  return 0;
}

int spex_get_scenario(StocStructure *s, EventTree *tree, int scenario, int *parent,
                      int *branch_stage, double *prob, int *entry_count, int *rows, int *cols,
                      int *stoc_pars, double *values, int *modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  if (scenario < 0 || scenario >= tree->scenario_count) return ZKERR_INDEX_OUT_OF_RANGE;
  const ScenarioBuilder *builder = tree->scenario_builder.get();
  ScenarioNode *leaf = builder->leaves[scenario];
  ScenarioNode *top = leaf;
  while (top->parent && top->parent->children.front() == top) top = top->parent;
  const int b = top->stage;
  int parent_scenario = -1;
  if (scenario > 0 && b > builder->root_branch_stage)
    parent_scenario = leaf_index(builder, first_leaf_below(top->parent));
  if (parent) *parent = parent_scenario;
  if (branch_stage) *branch_stage = scenario == 0 ? builder->root_branch_stage : b;
  if (prob) *prob = leaf->probability;
  if (modify_rule) *modify_rule = builder->modify_rule;
  int count = 0;
  for (const ScenarioNode *node = top;; node = node->children.front()) {
    ZK_CALL(spex_entries_to_user(
        s, node->entries, rows ? rows + count : nullptr, cols ? cols + count : nullptr,
        stoc_pars ? stoc_pars + count : nullptr, values ? values + count : nullptr));
    count += node->entries.count();
    if (node == leaf) break;
  }
  if (entry_count) *entry_count = count;
  return 0;
}
