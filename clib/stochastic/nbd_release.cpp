// The decomposition node helpers: the release of the nested decomposition's node tree (a model
// record that the nodes of a shared stage hold together is freed once, by its owner) and of the
// workspace the record keeps, and the product of a stage block with a vector.
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/nbd.h"

namespace {

int block_index(int a, int b) {
  return (a + a * a) / 2 + b;
}

void free_model_record(NbdNodeModel **model) {
  if (!*model) return;
  spex_free_work_model(&(*model)->solver);
  delete *model;
  *model = nullptr;
}

}  // namespace

void spex_node_mark_owner(NbdNode *node) {
  if (!node) return;
  if (node->model && node->model->loaded_node == node->id)
    node->flags |= kNbdNodeOwnsModel;
  else
    node->flags &= ~kNbdNodeOwnsModel;
  for (NbdNode *child : node->children) spex_node_mark_owner(child);
}

void spex_node_free(NbdNode *node) {
  if (!node) return;
  if (node->flags & kNbdNodeOwnsModel) free_model_record(&node->model);
  node->model = nullptr;
  for (NbdNode *&child : node->children) {
    spex_node_free(child);
    delete child;
    child = nullptr;
  }
  node->children.clear();
  node->cuts = NbdCutStore{};
  node->flags &= ~(kNbdNodeOwnsModel | kNbdNodeCutsParked);
  node->group_start.clear();
  node->group_has_cut.clear();
  node->col_status.clear();
  node->row_status.clear();
  node->primal.clear();
  node->dual.clear();
}

void spex_free_decomp_workspace(NbdWork **work) {
  if (!work || !*work) return;
  if (NbdTree *tree = (*work)->tree) {
    spex_node_mark_owner(tree->root);
    spex_node_free(tree->root);
    delete tree->root;
    delete tree;
  }
  delete *work;
  *work = nullptr;
}

void spex_stage_block_axpy(const StocStructure *s, const double *v, double x, int a, int b,
                           double *y) {
  const StageBlock &block = s->blocks[static_cast<size_t>(block_index(a, b))];
  if (block.col_start.empty()) return;
  for (int k = 0; k < block.cols; ++k)
    for (int e = block.col_start[k]; e < block.col_start[k + 1]; ++e)
      y[block.nz_row[e]] += v[k] * x * block.values[e];
}
