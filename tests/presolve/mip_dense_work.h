// A MIP presolve context over a small MIP written as dense rows: the integer columns ('I' and
// 'B' in var_types) get integer bounds, the binaries their marks, and the activity sums are
// those of the loaded bounds. The tests of the removal, row-test, singleton-column and
// space-request routines work on it.
#ifndef TESTS_PRESOLVE_MIP_DENSE_WORK_H
#define TESTS_PRESOLVE_MIP_DENSE_WORK_H

#include <gtest/gtest.h>

#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_context.h"

struct DenseMipWork : ModelFixture {
  // Loads `lp` and builds the context over it.
  void load(const DenseLp &lp) {
    release();
    lp_ = lp;
    load_dense_lp(model, lp);
    std::vector<int> integers;
    for (int j = 0; j < static_cast<int>(lp.var_types.size()); ++j)
      if (lp.var_types[j] != 'C') integers.push_back(j);
    mip.build(model, integers);
    for (int j : integers) {
      if (lp.lower[j] == 0 && lp.upper[j] == 1) {
        mip.binary[j] = 1;
        ++mip.work.counters.bin_cols;
      }
    }
    mip.work.counters.int_cols = static_cast<int>(integers.size());
  }
  // Room for `room` appended columns (at most the copy's two spare ones), as the MIP presolve's
  // driver gives it.
  void give_column_room(int room) {
    const int n = lp().col_count;
    const size_t cols = static_cast<size_t>(n + room);
    for (auto *v : {&mip.work.lower, &mip.work.upper, &mip.work.costs}) v->resize(cols, 0.0);
    mip.work.status.resize(cols, 0);
    mip.binary.resize(cols, 0);
    mip.marks.resize(cols, 0);
    mip.ip.int_map.resize(cols, -1);
    mip.work.stack.col_marks = mip.marks.data();
    mip.work.stack.orig_ncols = n;
    ctx().lower = mip.work.lower.data();
    ctx().upper = mip.work.upper.data();
    ctx().costs = mip.work.costs.data();
    ctx().col_status = mip.work.status.data();
    ctx().binary_marks = mip.binary.data();
    lp().extra_col_capacity = room;
  }
  MipPresolveContext &ctx() { return mip.ctx; }
  BbLpData &lp() { return mip.work.ctx.lp; }
  PresolveStack &stack() { return mip.work.stack; }
  PresolveCounters &counters() { return mip.work.counters; }
  const DenseLp &dense() const { return lp_; }

  MipWork mip;

 private:
  // A test that loads again after fresh() starts from an empty context.
  void release() {
    bblpdata_free(&mip.work.ctx.lp);
    mippresl_free_stack(&mip.work.stack);
    mip.ip = BbIpData{};
    mip.work.counters = PresolveCounters{};
  }
  DenseLp lp_;
};

#endif
