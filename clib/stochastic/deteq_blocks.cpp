// The block structure of the implicit deterministic equivalent for a block decomposition: the
// stages fall into two groups (each stage its own group in a two-stage model, else by the stage
// aggregation scheme); the nodes of the first group form block 0 and each node that begins the
// second group forms a block with every node below it, so that no column is shared between two
// blocks of the second group. In a two-stage model these are the L scenario nodes, blocks 1 to L.
#include <vector>

#include "core/error_path.h"
#include "model/load_parts.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "stochastic/deteq.h"
#include "zunka.h"

namespace {

// The group of every stage; 2009 without a scheme in a model of three stages or more, 2025 for
// a scheme whose sizes do not add up to the stages or that makes other than two groups.
int stage_groups(StocData *sd, int T, std::vector<int> *group) {
  group->clear();
  if (T < 3) {
    for (int t = 0; t < T; ++t) group->push_back(t);
  } else {
    int length = 0;
    if (spex_get_stage_agg_scheme(sd, nullptr, &length) != 0) {
      spex_log(sd, 1, "\nError: Aggregation into two-stages is required to set block structure.\n");
      return ZKERR_INFO_NOT_AVAILABLE;
    }
    std::vector<int> scheme(static_cast<size_t>(length));
    ZK_CALL(spex_get_stage_agg_scheme(sd, scheme.data(), &length));
    for (int g = 0; g < length; ++g)
      for (int k = 0; k < scheme[g]; ++k) group->push_back(g);
    if (static_cast<int>(group->size()) != T) {
      spex_log(sd, 1, "\nError: Invalid aggregation scheme in setting block structure.\n");
      return ZKERR_ERROR_IN_INPUT;
    }
  }
  if (group->empty() || group->back() != 1) {
    spex_log(sd, 1, "\nError: Aggregation into two-stages is required to set block structure.\n");
    return ZKERR_ERROR_IN_INPUT;
  }
  return 0;
}

}  // namespace

int spex_set_deteq_block_structure(StocData *sd, SolverModel *deteq) {
  const int T = sd->structure.stage_count;
  std::vector<int> group;
  ZK_CALL(stage_groups(sd, T, &group));
  const EventTree &t = sd->event_tree;
  const int nodes = t.first_node[T];
  int second = 0;  // the first stage of the second group
  while (group[second] == 0) ++second;
  std::vector<int> block(static_cast<size_t>(nodes), 0);
  for (int v = t.first_node[second]; v < nodes; ++v) {
    int u = v;
    while (u >= t.first_node[second + 1]) u = t.parent_node[u];
    block[v] = 1 + u - t.first_node[second];
  }
  std::vector<int> row_block(static_cast<size_t>(deteq->num_rows)),
      col_block(static_cast<size_t>(deteq->num_cols));
  for (int v = 0; v < nodes; ++v) {
    int col = 0, row = 0, next_col = deteq->num_cols, next_row = deteq->num_rows;
    ZK_CALL(spex_node_col_offset(sd, v, &col));
    ZK_CALL(spex_node_first_row(sd, v, &row));
    if (v + 1 < nodes) {
      ZK_CALL(spex_node_col_offset(sd, v + 1, &next_col));
      ZK_CALL(spex_node_first_row(sd, v + 1, &next_row));
    }
    for (int j = col; j < next_col; ++j) col_block[j] = block[v];
    for (int i = row; i < next_row; ++i) row_block[i] = block[v];
  }
  const int blocks = 1 + t.first_node[second + 1] - t.first_node[second];
  return load_block_structure(deteq, blocks, row_block.data(), col_block.data(), 3);
}
