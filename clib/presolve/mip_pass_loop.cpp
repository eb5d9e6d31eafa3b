// The rounds of the MIP presolve over the slots of the pass table.
#include "presolve/mip_pass_loop.h"

#include <cstdio>

#include "model/callback_dispatch.h"
#include "model/solver_model.h"
#include "presolve/bbipdata.h"
#include "presolve/lp_presolve.h"

namespace {

bool final_result(int r) {
  return r < 0 || r > 2;
}

// The state of one call of the loop.
struct LoopState {
  const MipPassLoopArgs &args;
  const MipPassTable &table;
  MipPassLoopStats stats;
  int again = 0;          // a main stage of this round reduced
  int round_reduced = 0;  // the secondary loop of this round reduced
  int any_change = 0;
};

int log_stage(LoopState *s, MipPassStage stage) {
  ++s->stats.logged;
  const MipPassLoopArgs &a = s->args;
  return mippre_log_pass(a.ctx, a.counters, s->table.slots[stage].tag, a.time_limit, a.t0, a.print);
}

// The pass of `stage`, or 0 for an empty slot or a group the level switches off.
int run_stage(const LoopState &s, MipPassStage stage) {
  const MipPassSlot &slot = s.table.slots[stage];
  if (!slot.run || (s.args.level & slot.code) == 0) return kPassNoChange;
  return slot.run(s.table.data);
}

// The row and column passes until neither asks to go on; *reduced tells whether either reduced.
int rows_and_columns(const LoopState &s, bool *reduced) {
  for (;;) {
    const int rows = run_stage(s, kStageRows);
    if (final_result(rows)) return rows;
    const int cols = run_stage(s, kStageColumns);
    if (final_result(cols)) return cols;
    *reduced = *reduced || rows > 0 || cols > 0;
    if (rows != kPassRepeat && cols != kPassRepeat) return kPassNoChange;
  }
}

// The bound pass and, when it found nothing, the knapsack pass; logs the one that reduced.
// Returns 0 when neither reduced, 1 when one did, or a final result.
int bounds_or_knapsack(LoopState *s) {
  MipPassStage stage = kStageBounds;
  int r = run_stage(*s, stage);
  if (r == kPassNoChange) {
    stage = kStageKnapsack;
    r = run_stage(*s, stage);
  }
  if (final_result(r)) return r;
  if (r == kPassNoChange) return kPassNoChange;
  const int logged = log_stage(s, stage);
  return logged != 0 ? logged : kPassChanged;
}

// The cheap reductions, in cycles until a cycle ends with the bound and knapsack passes quiet.
int secondary_passes(LoopState *s) {
  if ((s->args.level & kMipLevelBasic) == 0) return kPassNoChange;
  for (;;) {
    bool reduced = false;
    int r = rows_and_columns(*s, &reduced);
    if (final_result(r)) return r;
    if (reduced) {
      s->round_reduced = 1;
      r = log_stage(s, kStageRows);
      if (r != 0) return r;
    }
    r = bounds_or_knapsack(s);
    if (final_result(r)) return r;
    if (r == kPassNoChange) return kPassNoChange;
    s->round_reduced = 1;
  }
}

// The main stages in schedule order, each while nothing of the round's stages has reduced.
int main_stages(LoopState *s) {
  for (int k = kStageCliques; k <= kStageVariableBounds && !s->again; ++k) {
    const auto stage = static_cast<MipPassStage>(k);
    const int r = run_stage(*s, stage);
    if (final_result(r)) return r;
    if (r == kPassNoChange) continue;
    s->again = 1;
    const int logged = log_stage(s, stage);
    if (logged != 0) return logged;
  }
  return kPassNoChange;
}

// The progress call every round makes, reducing or not.
int progress(const MipPassLoopArgs &a) {
  const int answer = callback_dispatch(a.counters->model, a.t0, a.time_limit, kLocMip, 0);
  if (answer < 0) return kPassStopped;
  return answer > 0 ? kPassTimeLimit : 0;
}

// One round; returns 0 or a final result.
int run_round(LoopState *s) {
  s->again = s->round_reduced = 0;
  int r = secondary_passes(s);
  if (final_result(r)) return r;
  r = progress(s->args);
  if (r != 0) return r;
  r = main_stages(s);
  if (final_result(r)) return r;
  if (s->again || s->round_reduced) {
    s->any_change = 1;
    s->again = 1;
    return kPassNoChange;
  }
  r = run_stage(*s, kStageImpliedIntegers);
  if (final_result(r)) return r;
  if (r == kPassNoChange) return kPassNoChange;
  s->again = s->any_change = 1;
  return log_stage(s, kStageImpliedIntegers);
}

}  // namespace

MipPassTable mippre_pass_table() {
  MipPassTable t{};
  const MipPassSlot slots[kStageCount] = {
      {"sp1", kMipLevelBasic, nullptr},       {"sp1", kMipLevelBasic, nullptr},
      {"spb", kMipLevelBasic, nullptr},       {"spk", kMipLevelBasic, nullptr},
      {"spg", kMipLevelCliques, nullptr},     {"spe", kMipLevelBasic, nullptr},
      {"sp4", kMipLevelBasic, nullptr},       {"eli", kMipLevelElimination, nullptr},
      {"pro", kMipLevelProbing, nullptr},     {"coe", kMipLevelCoefficients, nullptr},
      {"sp5", kMipLevelElimination, nullptr}, {"sp3", kMipLevelVariableBounds, nullptr},
      {"spi", kMipLevelBasic, nullptr},
  };
  for (int k = 0; k < kStageCount; ++k) t.slots[k] = slots[k];
  return t;
}

void mippre_write_pass_line(const PresolveCounters &counters, const char *tag) {
  SolverModel *model = counters.model;
  if (!model->log_cb) return;
  char text[160];
  std::snprintf(text, sizeof text, "\n %s      %6u     %6u     %8u    %6u   %6u ", tag,
                static_cast<unsigned>(counters.rows), static_cast<unsigned>(counters.cols),
                static_cast<unsigned>(counters.nnz), static_cast<unsigned>(counters.int_cols),
                static_cast<unsigned>(counters.bin_cols));
  model->log_cb(model, text, model->log_cb_data);
}

int mippre_log_pass(MipPresolveContext *ctx, PresolveCounters *counters, const char *tag,
                    double time_limit, PackedTimeStamp t0, int print) {
  const BbIpData &ip = *ctx->ip;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    if (ctx->col_status[j] < 0 || ctx->binary_marks[j] != 0) continue;
    if (ip.int_lower[q] == 0 && ip.int_upper[q] == 1) {
      ctx->binary_marks[j] = 1;
      ++counters->bin_cols;
    }
  }
  if (print) mippre_write_pass_line(*counters, tag);
  MipPassLoopArgs a;
  a.counters = counters;
  a.time_limit = time_limit;
  a.t0 = t0;
  return progress(a);
}

int mippre_pass_loop(const MipPassLoopArgs &args, const MipPassTable &table,
                     MipPassLoopStats *stats) {
  LoopState s{args, table, {}};
  int stall = 0, r = kPassNoChange;
  do {
    const int rows = args.counters->rows, cols = args.counters->cols;
    r = run_round(&s);
    ++s.stats.rounds;
    if (final_result(r)) break;
    const bool same = rows == args.counters->rows && cols == args.counters->cols;
    stall = same ? stall + 1 : 0;
    if (stall > kMipStallRounds && (args.level & kMipLevelNoRepeatLimits) == 0) break;
  } while (s.again);
  if (stats) *stats = s.stats;
  if (final_result(r)) return r;
  return s.any_change ? kPassChanged : kPassNoChange;
}
