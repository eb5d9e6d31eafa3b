// The event tree of a stochastic model: its set-up turns the loaded events and explicit
// scenarios into absolute outcomes, finds every stochastic position of the core with its core
// value, checks the stages and counts the nodes of each stage; when the tree is small enough to
// solve it also makes the node arrays: first children, parents, the scenario maps of every
// stage and the scenario probabilities.
#include <algorithm>
#include <climits>
#include <map>

#include "core/error_path.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "stochastic/c_dump.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The per-stage arrays of the tree: the scenario path buffer and the current node of every
// stage (none).
void alloc_stage_arrays(StocStructure *s, EventTree *t) {
  // A negative stage count is taken as zero, because the cast to size_t would otherwise ask for a
  // huge array. path_nodes only ever grows here, while current_node is refilled with -1 just when
  // its length differs, so a repeated call with the same stage count keeps the current node of
  // each stage.
  const auto T = static_cast<size_t>(std::max(s->stage_count, 0));
  if (t->path_nodes.size() < T) t->path_nodes.resize(T);
  if (s->current_node.size() != T) s->current_node.assign(T, -1);
}

int param_of(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

bool has_outcomes(const StocEvent &event) {
  return event.kind == kDistrDiscreteTable || event.kind == kDistrDiscreteBlock;
}

// Valid only when has_outcomes is true: for a parametric event both branches would read a table
// that the event does not hold. Callers test has_outcomes first.
int outcomes_of(const StocEvent &event) {
  return event.kind == kDistrDiscreteTable ? event.discrete->n : event.block->n;
}

// The explicit scenario tree: every stage's nodes depth first, their probabilities scaled so
// that each stage sums to 1.
int prepare_scenarios(EventTree *t, int stages) {
  // A tree built from events alone has no explicit scenarios and needs none of these arrays;
  // count_nodes and link_nodes test the same count before they read them.
  if (t->scenario_count == 0) return 0;
  if (!t->stage_scenario_nodes.empty()) return ZKERR_STOC_ALREADY_LOADED;
  if (!t->scenario_builder || t->scenario_builder->leaves.empty())
    return ZKERR_STOC_SCENARIO_SEQUENCE;
  // Any leaf will do as the starting point, since following the parents from it ends at the root
  // that all nodes are reached from.
  const ScenarioNode *root = t->scenario_builder->leaves.front();
  while (root->parent) root = root->parent;
  t->stage_scenario_nodes.assign(static_cast<size_t>(stages), {});
  std::vector<const ScenarioNode *> stack{root};
  while (!stack.empty()) {
    const ScenarioNode *node = stack.back();
    stack.pop_back();
    t->stage_scenario_nodes[node->stage].push_back(node);
    // The children are pushed last to first so that the stack gives them back first to last. With
    // children A and B, A and its whole subtree are listed before B, so nodes of one parent stay
    // next to each other in their stage's list.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.push_back(*child);
  }
  t->stage_node_prob.assign(static_cast<size_t>(stages), {});
  for (int s = 0; s < stages; ++s) {
    // The scaled values go to stage_node_prob in the same order as stage_scenario_nodes, and the
    // nodes keep their own probability. Two nodes with 0.2 and 0.6 get 0.25 and 0.75; a stage
    // whose sum is not positive gets zeros, which avoids a division by zero.
    double sum = 0;
    for (const ScenarioNode *node : t->stage_scenario_nodes[s]) sum += node->probability;
    for (const ScenarioNode *node : t->stage_scenario_nodes[s])
      t->stage_node_prob[s].push_back(sum > 0 ? node->probability / sum : 0);
  }
  return 0;
}

// A parameter takes its value from its record, without a null check, so the index must be one that
// was accepted when the entry was located. The other kinds index the arrays of their stage block.
// A fixed position reports the upper bound; map_positions stores its lower bound separately.
double core_value(const StocStructure *s, const StocPosition &where) {
  if (where.kind == kStocPosParameter) return spex_stocpar_record(s, where.position)->value;
  const StageBlock &b = s->blocks[where.block];
  switch (where.kind) {
    case kStocPosRhs:
      return b.rhs[where.position];
    case kStocPosObjective:
      return b.cost[where.position];
    case kStocPosLower:
      return b.lower[where.position];
    case kStocPosUpper:
    case kStocPosFixed:
      return b.upper[where.position];
    default:
      return b.values[where.position];
  }
}

// Rule 1 adds to the core value, rule 2 multiplies it and rule 0 replaces it. With a core value of
// 10 and an outcome of 0.5 the results are 10.5, 5 and 0.5.
double absolute(int rule, double core, double value) {
  if (rule == 1) return core + value;
  if (rule == 2) return core * value;
  return value;
}

void make_absolute(const StocStructure *s, int rule, StocEntryList *entries) {
  for (int l = 0; l < entries->count(); ++l) {
    const StocPosition where{entries->blocks[l], entries->positions[l], entries->kinds[l]};
    entries->values[l] = absolute(rule, core_value(s, where), entries->values[l]);
  }
}

// Outcomes that add to or multiply the core value become the values they give.
void apply_modify_rules(StocStructure *s, EventTree *t) {
  // Parametric events are skipped and keep their rule, because they have no table of outcomes to
  // rewrite.
  for (StocEvent &event : t->events) {
    if (event.modify_rule == 0 || !has_outcomes(event)) continue;
    if (event.discrete) {
      const double core = core_value(s, event.discrete->where);
      for (double &v : event.discrete->values) v = absolute(event.modify_rule, core, v);
    } else {
      for (StocEntryList &entries : event.block->realizations)
        make_absolute(s, event.modify_rule, &entries);
    }
    // The values were overwritten in place, so the rule has to become 0 with them; otherwise
    // another pass would add or multiply the core value a second time.
    event.modify_rule = 0;
  }
  // Explicit scenarios carry one rule for the whole builder, not one for each node, so it is
  // cleared only after the entries of all nodes are converted.
  ScenarioBuilder *builder = t->scenario_builder.get();
  if (!builder || builder->modify_rule == 0) return;
  for (auto &node : builder->nodes) make_absolute(s, builder->modify_rule, &node->entries);
  builder->modify_rule = 0;
}

int register_entries(StocStructure *s, const StocEntryList &entries) {
  for (int l = 0; l < entries.count(); ++l)
    if (entries.kinds[l] == kStocPosParameter) ZK_CALL(spex_add_value(s, entries.values[l]));
  return 0;
}

// A parameter of an instruction-list core takes an outcome by pushing its entry of the value
// table: every outcome, made absolute, gets one.
int register_parameter_outcomes(StocStructure *s, const EventTree *t) {
  // Cores given as arrays have no value table to extend. For the others this must run after
  // apply_modify_rules, since the values pushed here have to be the final ones and not changes to
  // the core.
  if (!(s->flags & kStocCoreIsInstructions)) return 0;
  for (const StocEvent &event : t->events) {
    if (event.discrete && event.discrete->where.kind == kStocPosParameter)
      for (double v : event.discrete->values) ZK_CALL(spex_add_value(s, v));
    if (event.block)
      for (const StocEntryList &entries : event.block->realizations)
        ZK_CALL(register_entries(s, entries));
  }
  if (t->scenario_builder)
    for (const auto &node : t->scenario_builder->nodes) ZK_CALL(register_entries(s, node->entries));
  return 0;
}

// emplace leaves an existing key alone, so a position named by several realizations or nodes keeps
// the stage it was first marked with.
void mark_entries(const StocEntryList &entries, int stage, std::map<StocPosition, int> *marks) {
  for (int l = 0; l < entries.count(); ++l)
    marks->emplace(StocPosition{entries.blocks[l], entries.positions[l], entries.kinds[l]}, stage);
}

// A fixed position sets both bounds and is counted under both, so the counts of a stage can add up
// to more than its positions: one fixed and one right-hand side position give LB 1, UB 1 and Rhs
// 1. Parameter positions fall into the default case and count as coefficients.
void count_position(const StocPosition &where, std::array<int, 5> *counts) {
  switch (where.kind) {
    case kStocPosLower:
      ++(*counts)[kStocKindLower];
      break;
    case kStocPosUpper:
      ++(*counts)[kStocKindUpper];
      break;
    case kStocPosFixed:
      ++(*counts)[kStocKindLower];
      ++(*counts)[kStocKindUpper];
      break;
    case kStocPosRhs:
      ++(*counts)[kStocKindRhs];
      break;
    case kStocPosObjective:
      ++(*counts)[kStocKindObjective];
      break;
    default:
      ++(*counts)[kStocKindCoefficient];
  }
}

// The position table: every position an event or explicit scenario sets, once, in stage order,
// with its core value.
int map_positions(StocStructure *s, const EventTree *t) {
  // The map removes duplicates and also orders the positions by their own comparison. Events are
  // marked before explicit scenarios, so for a position that both set, the event decides the
  // stage.
  std::map<StocPosition, int> marks;
  for (const StocEvent &event : t->events) {
    if (event.kind >= kDistrBlockOfEvents && event.kind <= kDistrUnknown)
      return ZKERR_NOT_SUPPORTED;
    if (event.discrete) marks.emplace(event.discrete->where, event.stage);
    if (event.param) marks.emplace(event.param->where, event.stage);
    if (event.block)
      for (const StocEntryList &entries : event.block->realizations)
        mark_entries(entries, event.stage, &marks);
  }
  if (t->scenario_builder)
    for (const auto &node : t->scenario_builder->nodes)
      mark_entries(node->entries, node->stage, &marks);
  std::vector<std::pair<int, StocPosition>> ordered;
  for (const auto &[where, stage] : marks) {
    // Parameter positions are accepted only for an instruction-list core; with any other core the
    // set-up stops here, before the position arrays are filled.
    if (where.kind == kStocPosParameter && !(s->flags & kStocCoreIsInstructions))
      return ZKERR_INTERNAL_ERROR;
    ordered.emplace_back(stage, where);
  }
  // Sorting by stage alone and stably keeps the map's order within a stage, so the order of the
  // table does not depend on the order in which events were added.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // The four pos_ arrays filled below are parallel: one index gives a position's place, stage,
  // core value and core lower bound. All must be extended together. The lower bound has a meaning
  // only for a fixed position and is 0 for the rest.
  s->pos_per_stage.assign(static_cast<size_t>(s->stage_count), {});
  for (const auto &[stage, where] : ordered) {
    s->pos_where.push_back(where);
    s->pos_stage.push_back(stage);
    s->pos_core_value.push_back(core_value(s, where));
    s->pos_core_lower.push_back(
        where.kind == kStocPosFixed ? s->blocks[where.block].lower[where.position] : 0);
    count_position(where, &s->pos_per_stage[stage]);
  }
  return 0;
}

int positions_of_stage(const StocStructure *s, int stage) {
  return static_cast<int>(std::count(s->pos_stage.begin(), s->pos_stage.end(), stage));
}

int check_stages(StocData *sd) {
  const StocStructure &s = sd->structure;
  // Stage 0 is treated apart. Having no rows or holding stochastic positions only draws a warning
  // there, while a later stage must have rows and at least one stochastic position. No stage may
  // be without columns. The check reads pos_stage, so map_positions has to come first.
  for (int t = 0; t < s.stage_count; ++t) {
    if (s.rows_in_stage[t] == 0) {
      spex_log(sd, 1, "\n***Warning: No rows were assigned to stage %d.\n", t);
      if (t > 0) return ZKERR_STOC_STAGE_NO_ROWS;
    }
    if (s.cols_in_stage[t] == 0) {
      spex_log(sd, 1, "\n***Error: No columns were assigned to stage %d.", t);
      return ZKERR_STOC_STAGE_NO_COLUMNS;
    }
    const int positions = positions_of_stage(&s, t);
    if (t == 0 && positions > 0)
      spex_log(sd, 1, "\n***Warning: Stage %d is not expecting any stochastic parameters.\n", t);
    if (t > 0 && positions == 0) return ZKERR_STOC_STAGE_NO_PARAMS;
  }
  return 0;
}

void log_position_counts(StocData *sd) {
  const StocStructure &s = sd->structure;
  spex_log(sd, 2, "Loaded %d stochastic parameters.\n", static_cast<int>(s.pos_where.size()));
  spex_log(sd, 3, "Stochastic parameters by stage and data type.\n");
  // The headings and the arguments of the line printed for each stage must keep the same order:
  // lower, upper, right-hand side, objective, coefficient.
  spex_log(sd, 3, "%10s %5s %5s %5s %5s %5s\n", " ", "LB", "UB", "Rhs", "Obj", "A(*)");
  for (int t = 0; t < s.stage_count; ++t) {
    const std::array<int, 5> &c = s.pos_per_stage[t];
    spex_log(sd, 3, "Stage %-4d %5d %5d %5d %5d %5d\n", t, c[kStocKindLower], c[kStocKindUpper],
             c[kStocKindRhs], c[kStocKindObjective], c[kStocKindCoefficient]);
  }
}

// Nodes per stage: the outcome combinations of the events up to the stage times its explicit
// nodes. Counted in 64 bits and as reals; a count beyond the int range is refused with 2360
// unless a parametric event makes the tree one to sample anyway.
int count_nodes(StocData *sd) {
  StocStructure &s = sd->structure;
  EventTree &t = sd->event_tree;
  const int T = s.stage_count;
  spex_log(sd, 2, "\nInitializing event tree ...\n");
  // An event multiplies the count of its own stage and of all later ones. With three outcomes in
  // stage 1 and two in stage 2 of a three-stage model, combos becomes 1, 3, 6 and the first nodes
  // 0, 1, 4, 10, which leaves six scenarios in the last stage.
  std::vector<long long> combos(static_cast<size_t>(T), 1);
  s.branching.assign(static_cast<size_t>(T), 1.0);
  bool too_many = false;
  for (const StocEvent &event : t.events)
    for (int stage = event.stage; stage < T; ++stage) {
      if (!has_outcomes(event)) {
        // A parametric event has no finite number of outcomes, so both counts are set to a ceiling
        // from its stage on. The test against 1e30 below keeps later events from multiplying that
        // ceiling further.
        combos[stage] = INT_MAX;
        s.branching[stage] = 1e30;
        continue;
      }
      if (s.branching[stage] < 1e30) s.branching[stage] *= outcomes_of(event);
      // Testing by division before multiplying finds the overflow before the count is cut to
      // INT_MAX; afterwards a capped count could not be told from a real one.
      if (combos[stage] > INT_MAX / outcomes_of(event)) too_many = true;
      combos[stage] = std::min<long long>(combos[stage] * outcomes_of(event), INT_MAX);
    }
  log_position_counts(sd);
  spex_log(sd, 2, "\nLoaded %d events (indep=%d, block=%d, cont=%d).\n", t.event_count,
           t.indep_count, t.block_event_count, t.cont_count);
  spex_log(sd, 2, "Loaded %d explicit scenarios.\n", t.scenario_count);
  t.combinations.assign(combos.begin(), combos.end());
  t.first_node_real.assign(static_cast<size_t>(T) + 1, 0);
  long long total = 0;
  std::vector<int> first(static_cast<size_t>(T) + 1, 0);
  for (int stage = 0; stage < T; ++stage) {
    long long nodes = combos[stage];
    double real = s.branching[stage];
    if (t.scenario_count > 0) {
      const auto explicit_nodes = static_cast<long long>(t.stage_scenario_nodes[stage].size());
      real *= static_cast<double>(explicit_nodes);
      // The maximum with 1 avoids a division by zero for a stage without explicit nodes, whose
      // node count then becomes 0.
      if (nodes > INT_MAX / std::max(explicit_nodes, 1LL)) too_many = true;
      nodes *= explicit_nodes;
    }
    // Both first-node arrays hold running sums with one extra entry, so the nodes of a stage are
    // the difference of two neighbours. The real one is not cut at INT_MAX and still gives the
    // size of a tree too large for int.
    t.first_node_real[stage + 1] = t.first_node_real[stage] + real;
    total += std::min<long long>(nodes, INT_MAX);
    if (total > INT_MAX) too_many = true;
    first[stage + 1] = static_cast<int>(std::min<long long>(total, INT_MAX));
  }
  // This return comes before first_node is set, so a tree with parametric events has no integer
  // node numbers, only the real counts.
  if (t.cont_count > 0) {
    sd->flags |= kStocTreeInitialized | kStocTreeContinuous;
    spex_log(sd, 2, "\n***Warning: Continuous stochastic parameters exist. Sampling required.\n");
    return 0;
  }
  // A tree beyond the int range has no node arrays but is set up: its counts stay queryable and
  // spex_event_tree_ready answers 2360, after which a sample of it can be drawn.
  sd->flags |= kStocTreeInitialized;
  // first_node stays empty on this path, and initialize takes the empty array as the sign not to
  // build nodes.
  if (too_many) return 0;
  t.first_node = first;
  const int limit = param_of(sd, ZK_IPARAM_STOC_MAX_NUMSCENS);
  // The nodes of the last stage are the scenarios. Going over the limit is only reported here;
  // within_limit repeats the test on the integer counts and decides whether the node arrays are
  // made. A negative limit means none.
  const double scenarios = t.first_node_real[T] - t.first_node_real[T - 1];
  if (limit >= 0 && scenarios > limit)
    spex_log(sd, 2, "\n***Warning: Total scenarios (%g) exceeds the default maximum of %g.\n",
             scenarios, static_cast<double>(limit));
  return 0;
}

// Product of the outcome counts of the events of `stage`.
int branching_factor(StocData *sd, int stage) {
  // The product fits an int because link_nodes runs only after count_nodes found every stage's
  // cumulative count within range, and one stage's factor cannot exceed that count.
  int factor = 1;
  for (const StocEvent &event : sd->event_tree.events) {
    if (event.stage != stage) continue;
    if (has_outcomes(event))
      factor *= outcomes_of(event);
    else
      spex_log(sd, 2, "Warning: unexpected distribution type (%d).\n", event.kind);
  }
  return factor;
}

void link_nodes(StocData *sd) {
  EventTree &t = sd->event_tree;
  const int T = sd->structure.stage_count;
  const int nodes = t.first_node[T];
  // Each array has one entry past the last node. Leaves and that extra entry keep first_child
  // equal to the node count, so the children of k are always first_child[k] up to, but not
  // including, first_child[k + 1], even for the last node before the leaves.
  t.first_child.assign(static_cast<size_t>(nodes) + 1, nodes);
  t.parent_node.assign(static_cast<size_t>(nodes) + 1, -1);
  for (int s = 0; s + 1 < T; ++s) {
    const int factor = branching_factor(sd, s + 1);
    int child = t.first_node[s + 1];
    for (int k = t.first_node[s]; k < t.first_node[s + 1]; ++k) {
      t.first_child[k] = child;
      int explicit_children = 1;
      if (t.scenario_count > 0) {
        // Within a stage the explicit node is the slow digit and the event combination the fast
        // one. With two combinations, offsets 0 and 1 belong to explicit node 0 and offsets 2 and
        // 3 to node 1, whose child count then applies.
        const int position = (k - t.first_node[s]) / t.combinations[s];
        explicit_children = static_cast<int>(t.stage_scenario_nodes[s][position]->children.size());
      }
      child += factor * explicit_children;
    }
  }
  // The parents need a pass of their own: the end of a node's children is read from the next node,
  // which for the last node of a stage is filled only in the following round above.
  for (int s = 0; s + 1 < T; ++s)
    for (int k = t.first_node[s]; k < t.first_node[s + 1]; ++k)
      for (int c = t.first_child[k]; c < t.first_child[k + 1]; ++c) t.parent_node[c] = k;
  t.parent_node[nodes] = -99;
}

int build_nodes(StocData *sd) {
  EventTree &t = sd->event_tree;
  const int T = sd->structure.stage_count;
  int S = 0;
  ZK_CALL(spex_get_info(sd, 2220, -1, &S));
  spex_log(sd, 2, "\nBuilding event tree ...\n");
  // Must precede the successor loop, because spex_scenario_successor climbs parent_node and
  // reports an error while that array is empty.
  link_nodes(sd);
  sd->scenario_total = S;
  t.successor.assign(static_cast<size_t>(T), std::vector<int>(static_cast<size_t>(S)));
  t.predecessor = t.successor;
  // In each stage the successors form closed rings of scenarios that share a node, so each
  // scenario is the successor of exactly one other or of itself, and storing the reverse link
  // fills every predecessor.
  for (int s = 0; s < T; ++s)
    for (int k = 0; k < S; ++k) {
      int next = 0;
      ZK_CALL(spex_scenario_successor(sd, k, s, &next));
      t.successor[s][k] = next;
      t.predecessor[s][next] = k;
    }
  t.scenario_prob.assign(static_cast<size_t>(S), -1.0);
  for (int k = 0; k < S; ++k) {
    double p = 0;
    ZK_CALL(spex_scenario_probability(&t, k, &p));
  }
  // Set last, so that an error in any step above leaves the tree without the mark that
  // spex_event_tree_ready asks for.
  sd->flags |= kStocTreeBuilt;
  return 0;
}

// Reads first_node at the last two stages, so the caller must know that the array is filled;
// initialize tests for empty before it calls this.
bool within_limit(const StocData *sd) {
  const int limit = param_of(sd, ZK_IPARAM_STOC_MAX_NUMSCENS);
  const EventTree &t = sd->event_tree;
  const int T = sd->structure.stage_count;
  return limit < 0 || t.first_node[T] - t.first_node[T - 1] <= limit;
}

// The two size codes are left out of the log because they tell the caller to sample the tree and
// not that its data is wrong.
int report(StocData *sd, int rc) {
  if (rc != 0 && rc != ZKERR_STOC_TOO_MANY_SCENARIOS && rc != ZKERR_STOC_TREE_TOO_LARGE)
    spex_log(sd, 1, "\nError %d occured.\n", rc);
  return rc;
}

int initialize(StocData *sd) {
  StocStructure &s = sd->structure;
  EventTree &t = sd->event_tree;
  if (!(s.flags & kStocDecomposed) || s.stage_count <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  ZK_CALL(prepare_scenarios(&t, s.stage_count));
  // Stable, so that events of one stage keep the order they were added in: the later one is
  // the faster digit of the node numbering.
  std::stable_sort(t.events.begin(), t.events.end(),
                   [](const StocEvent &a, const StocEvent &b) { return a.stage < b.stage; });
  // The order of the steps matters: outcomes become absolute before they enter the value table,
  // positions are collected before the stages are checked against them, and count_nodes needs the
  // explicit nodes listed by prepare_scenarios.
  apply_modify_rules(&s, &t);
  ZK_CALL(register_parameter_outcomes(&s, &t));
  ZK_CALL(map_positions(&s, &t));
  ZK_CALL(check_stages(sd));
  ZK_CALL(count_nodes(sd));
  alloc_stage_arrays(&s, &t);
  // A tree that is continuous, beyond the int range or over the scenario limit ends here with
  // success and without node arrays.
  if ((sd->flags & kStocTreeContinuous) || t.first_node.empty() || !within_limit(sd)) return 0;
  return build_nodes(sd);
}

int ancestor_at(const EventTree &t, int leaf, int steps) {
  for (int i = 0; i < steps; ++i) leaf = t.parent_node[leaf];
  return leaf;
}

}  // namespace

int spex_initialize_event_tree(StocData *sd) {
  if (!sd) return ZKERR_NULL_POINTER;
  if (sd->flags & kStocTreeInitialized) return ZKERR_STOC_TREE_ALREADY_INIT;
  return report(sd, initialize(sd));
}

int spex_event_tree_ready(StocData *sd) {
  if (!sd) return ZKERR_NULL_POINTER;
  // Sets the tree up on first use. The flags then tell the two reasons for sampling apart:
  // parametric events give ZKERR_STOC_TOO_MANY_SCENARIOS, and a tree whose node arrays were not
  // made gives ZKERR_STOC_TREE_TOO_LARGE.
  if (!(sd->flags & kStocTreeInitialized)) ZK_CALL(spex_initialize_event_tree(sd));
  if (sd->flags & kStocTreeContinuous) return ZKERR_STOC_TOO_MANY_SCENARIOS;
  if (!(sd->flags & kStocTreeBuilt)) return ZKERR_STOC_TREE_TOO_LARGE;
  return 0;
}

int spex_scenario_successor(StocData *sd, int scenario, int stage, int *next) {
  const EventTree &t = sd->event_tree;
  const int T = sd->structure.stage_count;
  if (t.parent_node.empty()) return ZKERR_INFO_NOT_AVAILABLE;
  const int S = t.first_node[T] - t.first_node[T - 1];
  if (scenario < 0 || scenario >= S) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (stage < 0 || stage >= T) return ZKERR_INDEX_OUT_OF_RANGE;
  // No two scenarios share a leaf, so in the last stage each one is its own successor.
  if (stage == T - 1) {
    *next = scenario;
    return 0;
  }
  const int leaf0 = t.first_node[T - 1];
  const int steps = T - 1 - stage;
  // With two branches in each of stages 1 and 2, scenarios 0 and 1 share a node in stage 1, as do
  // 2 and 3. The successor of 0 is 1; for 1 the candidate 2 lies under another node, so the walk
  // back returns 0. In stage 0 the ring runs through all scenarios, from 3 back to 0.
  const int candidate = (scenario + 1) % S;
  const int node = ancestor_at(t, leaf0 + scenario, steps);
  if (stage == 0 || ancestor_at(t, leaf0 + candidate, steps) == node) {
    *next = candidate;
    return 0;
  }
  // The scenarios of one node are neighbours, so stepping back until the ancestor changes finds
  // the first of them and closes the ring.
  int first = scenario;
  while (first > 0 && ancestor_at(t, leaf0 + first - 1, steps) == node) --first;
  *next = first;
  return 0;
}

int spex_alloc_tree_stage_arrays(StocStructure *s, EventTree *t) {
  if (!s || !t) return ZKERR_NULL_POINTER;
  alloc_stage_arrays(s, t);
  return s->owner ? spexio_dump_model(s->owner) : 0;
}

int spex_report_sizes(StocData *sd) {
  // Without a log function nothing could be shown, so the counts are not even computed.
  if (!sd || !sd->log_fn) return 0;
  int S = 0, N = 0;
  ZK_CALL(spex_get_info(sd, 2220, -1, &S));
  ZK_CALL(spex_get_info(sd, 2223, -1, &N));
  spex_log(sd, 2, "\nEvent tree has %d scenarios over %d nodes.", S, N);
  const StocStructure &s = sd->structure;
  const long long m = s.row_count, n = s.col_count;
  if (sd->chance_sets.empty()) {
    int rows = 0, cols = 0, nonant = 0;
    ZK_CALL(spex_get_info(sd, 2232, -1, &rows));
    ZK_CALL(spex_get_info(sd, 2230, -1, &cols));
    ZK_CALL(spex_count_nonant_rows(sd, &nonant));
    spex_log(sd, 2, "\nimplicit deteq would have %d cons, %d vars.", rows, cols);
    // m and n are long long, so these products are formed in 64 bits although S is an int.
    spex_log(sd, 2, "\nwait&see model would have %lld cons, %lld vars.", S * m, S * n);
    spex_log(sd, 2, "\nexplicit deteq would have %lld cons, %lld vars.", S * m + nonant, S * n);
    return 0;
  }
  const long long chance_rows = sd->chance_row_count;
  // Only the chance rows are repeated for each scenario; the rest of the model appears once. With
  // 10 rows, 8 columns, 5 scenarios, 2 chance rows and one chance set this gives 10 + 4 * 2 + 1 =
  // 19 constraints and 8 + 5 * 2 = 18 variables.
  spex_log(sd, 2, "\nchance deteq would have %lld cons, %lld vars.",
           m + (S - 1) * chance_rows + static_cast<long long>(sd->chance_sets.size()),
           n + S * chance_rows);
  spex_log(sd, 2, "\nwait&see model would have %lld cons, %lld vars.", S * m, S * n);
  return 0;
}
