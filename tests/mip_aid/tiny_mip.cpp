// The tiny-MIP fixture: model, branch-and-bound data and the context of the cut code.
#include "tests/mip_aid/tiny_mip.h"

#include <gtest/gtest.h>

#include "mip/context/node_pool.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/support/structure_fixture.h"

TinyMip::~TinyMip() {
  release();
}

void TinyMip::release() {
  // Components keep their working data in their seams (the quick node cuts' scratch, the node
  // preprocessing's propagation data): each goes back through its own release.
  const auto release_seam = [](void *data, void (*release_data)(void *)) {
    if (data && release_data) release_data(data);
  };
  release_seam(ctx.cuts.separation.data, ctx.cuts.separation.release);
  release_seam(ctx.propagation.data, ctx.propagation.release);
  release_seam(ctx.heuristics.data, ctx.heuristics.release);
  bblpdata_free(&ctx.lpdata);
  bbipdata_free(&ctx.ipdata);
  ctx = SearchContext{};
  if (env_) ZKdeleteEnv(&env_);
  model = nullptr;
}

int TinyMip::build(const DenseLp &lp, const QcTerms *terms) {
  release();
  lp_ = lp;
  int error = 0;
  env_ = ZKcreateEnv(&error, nullptr);
  if (!env_) return error ? error : -1;
  model = ZKcreateModel(env_, &error);
  if (!model) return error ? error : -1;
  // load_dense_lp reports a failed load through the test framework.
  load_dense_lp(model, lp);
  if (::testing::Test::HasFatalFailure()) return -1;
  if (terms)
    if (int rc = terms->load(model)) return rc;
  ctx.model = model;
  ctx.settings.zero_tol = 1e-10;
  if (int rc = bblpdata_create(model, 1, 1, &ctx.lpdata, 0, 0, 0, 1e-9, 0, 0)) return rc;
  if (bblpdata_ensure_rowwise(&ctx.lpdata) != 1) return -1;
  int not_integral = 0;
  if (int rc =
          bbipdata_create(model, &ctx.lpdata, 1, 0, 0, 1e-9, 1e-9, &ctx.ipdata, 1, &not_integral))
    return rc;
  ctx.node.col_lower = lp.lower;
  ctx.node.col_upper = lp.upper;
  ctx.node.row_rhs = lp.rhs;
  ctx.node.pend_flags.assign(ctx.ipdata.int_col_count, 0);
  ctx.tree.pool.int_index = ctx.ipdata.int_map.data();
  std::vector<double> work(lp.rhs.size() + 1);
  if (bblpdata_reset_rows(&ctx.lpdata, model, work.data(), 0, lp.lower.data(), lp.upper.data(),
                          ctx.ipdata.int_map.data(), ctx.ipdata.int_lower.data(),
                          ctx.ipdata.int_upper.data()) != 1)
    return -1;
  return 0;
}

void TinyMip::at_node(int depth, int node) {
  ctx.cuts.cut_node_depth = depth;
  ctx.tree.cur_node = depth > 0 ? node : -1;
  // A local cut goes onto the fixing list of its node, so the node must exist.
  BnbNodePool &pool = ctx.tree.pool;
  if (depth <= 0 || node < static_cast<int>(pool.nodes.size())) return;
  ASSERT_EQ(node_pool_init(&pool, node + 1, 0, 0, ctx.ipdata.bin_count, model), 0);
  for (BnbNode &n : pool.nodes) n.fix_head = n.parent = -1;
  pool.used = node + 1;
}

std::vector<double> TinyMip::residual_rhs() const {
  std::vector<double> r = lp_.rhs;
  for (int j = 0; j < cols(); ++j) {
    const double l = model->lower[j];
    if (l != model->upper[j] || l == 0) continue;
    for (int i = 0; i < rows(); ++i) r[i] -= lp_.a[i][j] * l;
  }
  return r;
}

std::vector<double> TinyMip::lower() const {
  return std::vector<double>(model->lower, model->lower + cols());
}

std::vector<double> TinyMip::upper() const {
  return std::vector<double>(model->upper, model->upper + cols());
}
