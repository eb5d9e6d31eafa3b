// The tree of the nested decomposition: the periods grouped into aggregate stages, a node for
// every tree node that starts an aggregate stage (covering its descendants to the stage's end),
// its children in theta groups, the nodes of a stage linked in a list, and a model record per
// node, or per stage when the stage shares one.
#include <algorithm>
#include <new>
#include <vector>

#include "model/stoc_data.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "stochastic/nbd.h"
#include "zunka.h"

namespace {

constexpr int kGroupSizeParam = 612;

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

double dparam(const StocData *sd, int id) {
  return sd->dou_params[id - kStocFirstParamId];
}

// Stage aggregation and flags; 2015 when the scheme's spans pass the last period.
int aggregate(StocData *sd, NbdTree *t) {
  const int T = sd->structure.stage_count;
  std::vector<int> scheme(static_cast<size_t>(T), 0);
  for (int k = 0; k < T && k < static_cast<int>(sd->agg_scheme.size()); ++k)
    scheme[k] = sd->agg_scheme[k];
  auto span = [&](int k) { return scheme[k] > 0 ? scheme[k] : 1; };
  t->stage_start[0] = 0;
  int s = span(0), k = 1;
  while (s < T) {
    t->stage_start[k] = s;
    s += span(k);
    ++k;
  }
  t->stage_start[k] = T;
  t->num_stages = k;
  if (s > T) return ZKERR_INTERNAL_ERROR;
  for (int i = 0; i < t->num_stages; ++i)
    t->group_size[i] = std::max(param(sd, kGroupSizeParam), 1);
  for (int i = t->num_stages; i < T; ++i)
    if (scheme[i] != 0) {
      spex_log(sd, 1, "\nWarning: ignoring existing data beyond aggregate stage %d", i);
      break;
    }
  const int share = param(sd, ZK_IPARAM_STOC_SHARE_BEGSTAGE);
  const int K = t->num_stages;
  if (share >= 0) {
    int first = 1;
    while (first < K - 1 && share >= t->stage_start[first + 1]) ++first;
    for (int i = first; i <= K - 2; ++i) t->stage_flags[i] |= kNbdStageShared | kNbdStageParksCuts;
  }
  t->stage_flags[K - 1] |= kNbdStageShared;
  for (int i = 0; i < K; ++i)
    spex_log(sd, 1,
             (t->stage_flags[i] & kNbdStageShared) ? "Stage %d spans time periods %d-%d (s)\n"
                                                   : "Stage %d spans time periods %d-%d\n",
             i, t->stage_start[i], t->stage_start[i + 1] - 1);
  return 0;
}

// Rows of a period that reach the columns of a period two or more aggregate stages earlier
// would make a node's value depend on decisions its parent's model does not hold: the cuts it
// sends would stand only for the ancestors' decisions of the round that made them, and the
// rounds would stop at a wrong bound. Such a grouping is refused with 2332.
int check_links(const StocData *sd, const NbdTree *t) {
  const StocStructure &s = sd->structure;
  if (s.block_pattern.empty()) return 0;
  std::vector<int> group(static_cast<size_t>(s.stage_count), 0);
  for (int k = 0; k < t->num_stages; ++k)
    for (int p = t->stage_start[k]; p < t->stage_start[k + 1]; ++p) group[p] = k;
  for (int p = 0; p < s.stage_count; ++p)
    for (int q = 0; q < p; ++q)
      if (s.block_pattern[p][q] && group[q] < group[p] - 1) return ZKERR_STOC_BAD_AGGREGATION;
  return 0;
}

// The tree nodes of period p0 + 1 .. below the range [a, b) of period p0.
void next_period(const EventTree &e, int *a, int *b) {
  const int first = e.first_child[static_cast<size_t>(*a)];
  const int end = e.first_child[static_cast<size_t>(*b)];
  *a = first;
  *b = end;
}

NbdNode *create_node(StocData *sd, int t0, NbdTree *t, int stage, int *child_first, int *child_end,
                     int *error) {
  *child_first = *child_end = -1;
  NbdNode *n = new (std::nothrow) NbdNode;
  if (!n) {
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  n->id = t0;
  n->stage = stage;
  n->num_periods = t->stage_start[stage + 1] - t->stage_start[stage];
  EventTree &e = sd->event_tree;
  int period = -1;
  *error = spex_node_probability(&e, t0, &n->prob);
  if (*error == 0) *error = spex_stage_of_node(&e, t0, &period);
  if (*error != 0) {
    delete n;
    return nullptr;
  }
  int a = t0, b = t0 + 1, block = 0;
  for (int p = 0; p < n->num_periods; ++p) {
    if (p > 0) next_period(e, &a, &b);
    for (int v = a; v < b; ++v) t->block_of[static_cast<size_t>(v)] = block++;
  }
  n->flags |= t->stage_flags[stage];
  if (stage == t->num_stages - 1) return n;
  next_period(e, &a, &b);
  const int c = b - a, g = t->group_size[stage];
  *child_first = a;
  *child_end = b;
  n->num_groups = c > 0 ? (c - 1) / g + 1 : 0;
  n->group_start.resize(static_cast<size_t>(n->num_groups) + 1);
  for (int i = 0; i < n->num_groups; ++i) n->group_start[i] = i * g;
  n->group_start[n->num_groups] = c;
  n->group_has_cut.assign(static_cast<size_t>(n->num_groups), 0);
  n->children.assign(static_cast<size_t>(c), nullptr);
  return n;
}

NbdNode *create_subtree(StocData *sd, int t0, NbdTree *t, int stage, int *error) {
  int first = -1, end = -1;
  NbdNode *n = create_node(sd, t0, t, stage, &first, &end, error);
  if (!n || stage == t->num_stages - 1) return n;
  for (int c = first; c < end && *error == 0; ++c) {
    NbdNode *child = create_subtree(sd, c, t, stage + 1, error);
    n->children[static_cast<size_t>(c - first)] = child;
    if (child) child->parent = n;
  }
  return n;
}

// A model record for node n, laid out by n's blocks.
NbdNodeModel *make_model_record(StocData *sd, const NbdNode *n, int *error) {
  NbdNodeModel *m = new (std::nothrow) NbdNodeModel;
  if (!m) {
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  const StocStructure &s = sd->structure;
  std::vector<int> tree_nodes, periods;
  spex_nbd_blocks(sd, n, &tree_nodes, &periods);
  m->num_blocks = static_cast<int>(tree_nodes.size());
  m->col_start.assign(static_cast<size_t>(m->num_blocks) + 1, 0);
  m->row_start.assign(static_cast<size_t>(m->num_blocks) + 1, 0);
  for (int b = 0; b < m->num_blocks; ++b) {
    m->col_start[b + 1] = m->col_start[b] + s.cols_in_stage[periods[b]];
    m->row_start[b + 1] = m->row_start[b] + s.rows_in_stage[periods[b]];
  }
  m->flags |= kNbdModelDeterministic;
  const int p0 = periods.empty() ? 0 : periods.front();
  for (int p = p0; p < p0 + n->num_periods; ++p) {
    const auto &kinds = s.pos_per_stage.empty() ? std::array<int, 5>{} : s.pos_per_stage[p];
    if (kinds[kStocKindLower] || kinds[kStocKindUpper] || kinds[kStocKindObjective] ||
        kinds[kStocKindCoefficient])
      m->flags &= ~kNbdModelDeterministic;
  }
  if (sd->event_tree.scenario_count > 0 && n->num_periods > 1) m->flags |= kNbdModelObjPerNode;
  if (p0 + n->num_periods < s.stage_count) m->flags |= kNbdModelHasSuccessors;
  m->loaded_node = n->id;
  return m;
}

bool same_layout(const NbdNodeModel &m, const NbdNodeModel &o) {
  return m.col_start == o.col_start && m.row_start == o.row_start;
}

// Gives the nodes of shared stage k one record. Nodes whose layout differs from the first
// node's (an unbalanced tree under an aggregate stage of several periods) keep records of their
// own: the shared layout would not fit them.
int share_stage(StocData *sd, NbdNode *head, int *error) {
  NbdNodeModel *shared = make_model_record(sd, head, error);
  if (!shared) return *error;
  shared->flags |= kNbdModelShared;
  for (NbdNode *n = head; n; n = n->next) {
    if (n == head) {
      n->model = shared;
      continue;
    }
    NbdNodeModel *own = make_model_record(sd, n, error);
    if (!own) return *error;
    if (same_layout(*own, *shared)) {
      delete own;
      n->model = shared;
    } else {
      n->model = own;
      n->flags &= ~(kNbdNodeParksCuts);
    }
  }
  return 0;
}

}  // namespace

void spex_nbd_blocks(const StocData *sd, const NbdNode *node, std::vector<int> *tree_nodes,
                     std::vector<int> *periods) {
  const EventTree &e = sd->event_tree;
  tree_nodes->clear();
  periods->clear();
  int p0 = 0;
  spex_nbd_first_period(sd, node, &p0);
  int a = node->id, b = node->id + 1;
  for (int p = 0; p < node->num_periods; ++p) {
    if (p > 0) next_period(e, &a, &b);
    for (int t = a; t < b; ++t) {
      tree_nodes->push_back(t);
      periods->push_back(p0 + p);
    }
  }
}

int spex_nbd_first_period(const StocData *sd, const NbdNode *node, int *period) {
  return spex_stage_of_node(&sd->event_tree, node->id, period);
}

NbdTree *spex_nbd_create_tree_record(StocData *sd, int *error) {
  *error = 0;
  const int T = sd->structure.stage_count;
  NbdTree *t = new (std::nothrow) NbdTree;
  if (!t) {
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  t->stage_flags.assign(static_cast<size_t>(T) + 1, 0);
  t->group_size.assign(static_cast<size_t>(T), 1);
  t->stage_start.assign(static_cast<size_t>(T) + 1, 0);
  t->stage_first_node.assign(static_cast<size_t>(T), nullptr);
  const std::vector<int> &first = sd->event_tree.first_node;
  t->block_of.assign(first.empty() ? 0 : static_cast<size_t>(first.back()), 0);
  t->rel_tol = dparam(sd, ZK_DPARAM_STOC_RELOPTTOL);
  t->abs_tol = dparam(sd, ZK_DPARAM_STOC_ABSOPTTOL);
  *error = aggregate(sd, t);
  if (*error == 0) *error = check_links(sd, t);
  return t;
}

NbdTree *spex_nbd_build_tree(StocData *sd, int *error) {
  NbdTree *t = spex_nbd_create_tree_record(sd, error);
  if (!t || *error != 0) return t;
  t->root = create_subtree(sd, 0, t, 0, error);
  if (*error != 0 || !t->root) return t;
  // Link each level's nodes, all parents' children in order.
  std::vector<NbdNode *> level = {t->root};
  for (int k = 0; k < t->num_stages && !level.empty(); ++k) {
    t->stage_first_node[k] = level.front();
    std::vector<NbdNode *> below;
    for (size_t i = 0; i < level.size(); ++i) {
      level[i]->next = i + 1 < level.size() ? level[i + 1] : nullptr;
      below.insert(below.end(), level[i]->children.begin(), level[i]->children.end());
    }
    if (t->stage_flags[k] & kNbdStageShared) {
      if (share_stage(sd, level.front(), error) != 0) return t;
    } else {
      for (NbdNode *n : level)
        if (!(n->model = make_model_record(sd, n, error))) return t;
    }
    level.swap(below);
  }
  return t;
}
