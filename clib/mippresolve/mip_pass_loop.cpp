// The rounds of the MIP presolve over the slots of the pass table.
#include "mippresolve/mip_pass_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "mipdata/bbipdata.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"
#include "presolve/lp_presolve.h"

namespace {

bool final_result(int r) {
  return r < 0 || r > 2;
}

// The last stage that reduced, as far as the duplicate passes ask: they do not run right after
// themselves.
enum LastStage {
  kLastNone,
  kLastRowsColumns,
  kLastBounds,
  kLastDuplicateColumns,
  kLastDuplicateRows,
  kLastMainStage
};

// Runs and limits of the duplicate passes over one call.
struct DuplicateRuns {
  int col_runs = 0, col_limit = kDuplicateRunLimit;
  int row_runs = 0, row_limit = kDuplicateRunLimit;
  int cols_pending = 1, rows_pending = 1;  // the first round runs each once
  int done = 0;                            // the duplicate-column pass has run
};

// The state of one call of the loop.
struct LoopState {
  const MipPassLoopArgs &args;
  const MipPassTable &table;
  MipPassLoopStats stats;
  int again = 0;          // a main stage of this round reduced
  int round_reduced = 0;  // the secondary loop of this round reduced
  int any_change = 0;
  LastStage last = kLastNone;
  DuplicateRuns dup;
  bool duplicates_ran = false;  // in this round
  // An elimination or probing success asks the duplicate passes to run in the next round, before
  // the integer rows.
  bool duplicate_trigger = false;
  // The late rounds, which open after the first round that reduced nothing: the clique block
  // runs in them, before the two-row integers.
  bool late_window = false;
  // The model changed since the clique block last found nothing; calls of the block since.
  bool clique_pending = true;
  int clique_calls = 0;
  int merging_successes = 0;
};

int log_stage(LoopState *s, MipPassStage stage) {
  ++s->stats.logged;
  s->clique_pending = true;
  const MipPassLoopArgs &a = s->args;
  return mippre_log_pass(a.ctx, a.counters, s->table.slots[stage].tag, a.time_limit, a.t0, a.print);
}

// Whether a reduction of `stage` may change rows in place rather than take anything out.
bool changes_rows_in_place(MipPassStage stage) {
  switch (stage) {
    case kStageScaling:
    case kStageCliques:
    case kStageCoefficients:
    case kStagePairReductions:
    case kStageCliqueMerging:
    case kStageCoverRows:
      return true;
    default:
      return false;
  }
}

void note_rows_changed(const LoopState &s) {
  if (s.args.rows_changed) *s.args.rows_changed = 1;
}

// One run of the pass of `stage`: its level pass at `level` when `level` is not negative, else
// its plain pass; with counts, the run, its reduction, the rows and columns it took out and its
// wall time are added to the stage's row.
int counted_run(const LoopState &s, MipPassStage stage, int level) {
  const MipPassSlot &slot = s.table.slots[stage];
  const auto run = [&] {
    return level < 0 ? slot.run(s.table.data) : slot.run_at_level(s.table.data, level);
  };
  const auto noted_run = [&] {
    const int r = run();
    if ((r == kPassChanged || r == kPassRepeat) && changes_rows_in_place(stage))
      note_rows_changed(s);
    return r;
  };
  MipPassCounts *counts = s.args.counts;
  if (!counts) return noted_run();
  const PresolveCounters &c = *s.args.counters;
  const long long before = static_cast<long long>(c.rows) + c.cols;
  const auto start = std::chrono::steady_clock::now();
  const int r = noted_run();
  MipPassCounts &row = counts[stage];
  row.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++row.runs;
  if (r == kPassChanged || r == kPassRepeat) ++row.reduced;
  row.removed += before - c.rows - c.cols;
  return r;
}

// The pass of `stage`, or 0 for an empty slot or a group the level switches off.
int run_stage(const LoopState &s, MipPassStage stage) {
  const MipPassSlot &slot = s.table.slots[stage];
  if (!slot.run || (s.args.level & slot.code) == 0) return kPassNoChange;
  const int r = counted_run(s, stage, -1);
  const MipPassWatch &watch = s.args.ctx->watch;
  if (r == kPassInfeasible && watch.declared_infeasible)
    watch.declared_infeasible(watch.data, slot.tag);
  return r;
}

// The row divisor pass at one of the loop's points: 0 or a final result; *changed tells whether
// it changed a row.
int divide_rows(const LoopState &s, int integral_only, int rescale, bool *changed) {
  *changed = false;
  if (!s.table.divide_rows) return kPassNoChange;
  const int r = s.table.divide_rows(s.table.data, integral_only, rescale);
  if (final_result(r)) return r;
  *changed = r != kPassNoChange;
  if (*changed) note_rows_changed(s);
  return kPassNoChange;
}

// The shift of unit-range integers to binaries at the end of a reducing round: 0 or a final
// result.
int shift_unit_ranges(const LoopState &s) {
  if (!s.table.shift_unit_ranges || (s.args.level & kMipLevelBasic) == 0) return kPassNoChange;
  const int r = s.table.shift_unit_ranges(s.table.data);
  return final_result(r) ? r : kPassNoChange;
}

// The rescale option of the points that follow the coefficient bit: 8 with it, 0 without.
int coefficient_rescale(const LoopState &s) {
  return s.args.level & kMipLevelCoefficients;
}

// The row, column and nonzero counts, which every removal lowers.
struct Counts {
  int rows, cols, nnz;
  bool operator==(const Counts &) const = default;
};

Counts counts_of(const PresolveCounters &c) {
  return {c.rows, c.cols, c.nnz};
}

// The row and column passes until neither asks to go on (a request that took nothing out of the
// model does not repeat them); *reduced tells whether either reduced.
int rows_and_columns(const LoopState &s, bool *reduced) {
  for (;;) {
    const Counts before = counts_of(*s.args.counters);
    const int rows = run_stage(s, kStageRows);
    if (final_result(rows)) return rows;
    const int cols = run_stage(s, kStageColumns);
    if (final_result(cols)) return cols;
    *reduced = *reduced || rows > 0 || cols > 0;
    if (rows != kPassRepeat && cols != kPassRepeat) return kPassNoChange;
    if (counts_of(*s.args.counters) == before) return kPassNoChange;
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
  bool divided = false;
  r = divide_rows(*s, 1, -1, &divided);
  if (r != 0) return r;
  const int logged = log_stage(s, stage);
  return logged != 0 ? logged : kPassChanged;
}

// With the clique bit, once the bound and knapsack passes are quiet: the two-entry set
// partitioning equations and the set packing pass, logged together. 0 when neither reduced, 1
// when one did, or a final result.
int pairs_and_set_packing(LoopState *s) {
  if ((s->args.level & kMipLevelCliques) == 0) return kPassNoChange;
  const int pairs = run_stage(*s, kStagePairEquations);
  if (final_result(pairs)) return pairs;
  const int packing = run_stage(*s, kStageSetPacking);
  if (final_result(packing)) return packing;
  if (pairs == kPassNoChange && packing == kPassNoChange) return kPassNoChange;
  const int logged = log_stage(s, kStageSetPacking);
  return logged != 0 ? logged : kPassChanged;
}

// Rows and columns until neither asks to go on, logged as one pass when they reduced.
int rows_and_columns_logged(LoopState *s) {
  bool reduced = false;
  int r = rows_and_columns(*s, &reduced);
  if (final_result(r) || !reduced) return r;
  s->round_reduced = 1;
  s->last = kLastRowsColumns;
  bool divided = false;
  r = divide_rows(*s, 1, -1, &divided);
  if (r != 0) return r;
  r = log_stage(s, kStageRows);
  return r != 0 ? r : kPassNoChange;
}

// The cheap reductions, in cycles until a cycle ends with the bound and knapsack passes (and,
// with the clique bit, the pair and set packing step) quiet, or kMipBoundCycleLimit cycles in a
// row only moved bounds: integer columns of an equation that no integer point meets may push
// each other's bounds one step a cycle towards infinity.
int secondary_passes(LoopState *s) {
  if ((s->args.level & kMipLevelBasic) == 0) return kPassNoChange;
  for (int bound_cycles = 0;; ++bound_cycles) {
    const Counts start = counts_of(*s->args.counters);
    if (bound_cycles >= kMipBoundCycleLimit) return kPassNoChange;
    int r = rows_and_columns_logged(s);
    if (r != 0) return r;
    r = bounds_or_knapsack(s);
    if (final_result(r)) return r;
    bool from_pairs = false;
    const Counts before = counts_of(*s->args.counters);
    if (r == kPassNoChange) {
      r = pairs_and_set_packing(s);
      from_pairs = true;
    }
    if (final_result(r)) return r;
    if (r == kPassNoChange) return kPassNoChange;
    s->round_reduced = 1;
    s->last = kLastBounds;
    // A pair or set packing step that took nothing out of the model ends the cycles.
    if (from_pairs && counts_of(*s->args.counters) == before) return kPassNoChange;
    if (counts_of(*s->args.counters) != start) bound_cycles = -1;
  }
}

// One duplicate pass: `runs` below `limit` (or the level lifts the limits); a success raises the
// limit while it is below 4 or when the count fell by more than `for_more`. Returns 0, 1 when it
// reduced, or a final result.
int duplicate_pass(LoopState *s, MipPassStage stage, int *runs, int *limit, const int *count,
                   int for_more) {
  if (*runs >= *limit && (s->args.level & kMipLevelNoRepeatLimits) == 0) return kPassNoChange;
  const int before = *count;
  const int r = run_stage(*s, stage);
  ++*runs;
  if (final_result(r)) return r;
  if (r == kPassNoChange) return kPassNoChange;
  s->again = 1;
  if (*limit < 4 || before - *count > for_more) ++*limit;
  const int logged = log_stage(s, stage);
  return logged != 0 ? logged : kPassChanged;
}

// The duplicate-column pass, then, when it did not reduce, the duplicate-row pass; `pending`:
// only the passes the first round still owes. Neither runs right after its own success.
int duplicate_passes(LoopState *s, bool pending) {
  if ((s->args.level & kMipLevelDuplicates) == 0) return kPassNoChange;
  s->duplicates_ran = true;
  DuplicateRuns &d = s->dup;
  PresolveCounters *c = s->args.counters;
  if ((!pending || d.cols_pending) && s->last != kLastDuplicateColumns &&
      s->last != kLastDuplicateRows) {
    d.cols_pending = 0;
    d.done = 1;
    const int r = duplicate_pass(s, kStageDuplicateColumns, &d.col_runs, &d.col_limit, &c->cols,
                                 kDuplicateColumnsForMore);
    if (final_result(r)) return r;
    if (r != kPassNoChange) s->last = kLastDuplicateColumns;
  }
  if (s->again || (pending && !d.rows_pending) || !d.done || s->last == kLastDuplicateRows)
    return kPassNoChange;
  d.rows_pending = 0;
  const int r = duplicate_pass(s, kStageDuplicateRows, &d.row_runs, &d.row_limit, &c->rows,
                               kDuplicateRowsForMore);
  if (final_result(r)) return r;
  if (r != kPassNoChange) s->last = kLastDuplicateRows;
  return kPassNoChange;
}

// An elimination or clique success grants one more run to a duplicate pass at its limit.
void grant_duplicate_run(DuplicateRuns *d) {
  if (d->col_runs >= d->col_limit) d->col_runs = d->col_limit - 1;
  if (d->row_runs >= d->row_limit) d->row_runs = d->row_limit - 1;
}

// A pass of the clique block: its result, with a reduction ending the round's stages like a main
// stage's and logged.
int clique_stage(LoopState *s, MipPassStage stage, int level) {
  const MipPassSlot &slot = s->table.slots[stage];
  int r = kPassNoChange;
  if (slot.run_at_level && (s->args.level & slot.code) != 0)
    r = counted_run(*s, stage, level);
  else
    r = run_stage(*s, stage);
  if (final_result(r) || r == kPassNoChange) return r;
  s->again = 1;
  s->last = kLastMainStage;
  const int logged = log_stage(s, stage);
  return logged != 0 ? logged : kPassChanged;
}

// The clique block: the pass over the pairs of the conflict graph, when there is a graph; when it
// finds nothing the clique merging (while it has succeeded fewer than kCliqueMergingRuns times),
// and when that finds nothing the cover rows, whose finding nothing makes the model the one the
// block found nothing in. 0 or a final result.
int clique_block(LoopState *s) {
  int r = s->args.ctx->graph ? clique_stage(s, kStagePairReductions, 0) : kPassNoChange;
  if (r != kPassNoChange) return final_result(r) ? r : kPassNoChange;
  const int level = s->clique_pending ? (s->clique_calls++ == 0 ? 1 : 2) : 0;
  if (s->merging_successes < kCliqueMergingRuns) {
    r = clique_stage(s, kStageCliqueMerging, level);
    if (r != kPassNoChange) {
      ++s->merging_successes;
      return final_result(r) ? r : kPassNoChange;
    }
  }
  r = clique_stage(s, kStageCoverRows, level);
  if (r != kPassNoChange) return final_result(r) ? r : kPassNoChange;
  s->clique_pending = false;
  return kPassNoChange;
}

bool stage_can_run(const LoopState &s, MipPassStage stage) {
  const MipPassSlot &slot = s.table.slots[stage];
  return (slot.run || slot.run_at_level) && (s.args.level & slot.code) != 0;
}

// The late rounds open once, after the first round that reduced nothing, when a pass of the
// clique block can run in them; true when they did, which starts one more round.
bool open_late_window(LoopState *s) {
  const bool pairs = s->args.ctx->graph && stage_can_run(*s, kStagePairReductions);
  if (s->late_window ||
      !(pairs || stage_can_run(*s, kStageCliqueMerging) || stage_can_run(*s, kStageCoverRows)))
    return false;
  s->late_window = true;
  return true;
}

// The main stages in schedule order, each while nothing of the round's stages has reduced; the
// duplicate passes a trigger asks for run before the integer rows.
int main_stages(LoopState *s) {
  for (int k = kStageCliques; k <= kStageDualFixing && !s->again; ++k) {
    if (k == kStageTwoRowIntegers && s->late_window) {
      const int r = clique_block(s);
      if (r != 0 || s->again) return r;
    }
    if (k == kStageTwoRowIntegers &&
        (s->args.level & (kMipLevelCoefficients | kMipLevelElimination)) != 0) {
      bool divided = false;
      const int r = divide_rows(*s, 0, coefficient_rescale(*s), &divided);
      if (r != 0) return r;
      if (divided) {
        s->again = 1;
        s->last = kLastMainStage;
        return kPassNoChange;
      }
    }
    const auto stage = static_cast<MipPassStage>(k);
    if (stage == kStageIntegerRows && s->duplicate_trigger && !s->duplicates_ran) {
      s->duplicate_trigger = false;
      const int r = duplicate_passes(s, false);
      if (final_result(r)) return r;
      if (s->again) break;
    }
    const int r = run_stage(*s, stage);
    if (final_result(r)) return r;
    if (r == kPassNoChange) continue;
    s->again = 1;
    s->last = kLastMainStage;
    if (stage == kStageElimination || stage == kStageCliques) grant_duplicate_run(&s->dup);
    if (stage == kStageElimination || stage == kStageProbing) s->duplicate_trigger = true;
    const int logged = log_stage(s, stage);
    if (logged != 0) return logged;
  }
  return kPassNoChange;
}

// The first call's steps before the rounds: the clean-up of fixed columns and free rows and the
// rescaling, then, with the basic bit, the row and column passes with slack elimination allowed,
// the bound pass and the row and column passes once more. 0 or a final result.
int first_round_steps(LoopState *s) {
  for (MipPassStage stage : {kStageFirstRound, kStageScaling}) {
    int r = run_stage(*s, stage);
    if (final_result(r)) return r;
    if (r == kPassNoChange) continue;
    s->any_change = 1;
    r = log_stage(s, stage);
    if (r != 0) return r;
  }
  int r = kPassNoChange;
  if ((s->args.level & kMipLevelBasic) == 0) return kPassNoChange;
  MipSlackSwitch *slack = s->args.slack;
  const int allow = slack ? slack->allow : 0;
  if (slack) slack->allow = 1;
  r = rows_and_columns_logged(s);
  if (r == 0) {
    r = run_stage(*s, kStageBounds);
    if (r != kPassNoChange && !final_result(r)) {
      s->round_reduced = 1;
      r = log_stage(s, kStageBounds);
    }
  }
  if (r == 0) {
    r = clique_block(s);
    if (s->again) s->round_reduced = 1;
    s->again = 0;
  }
  if (r == 0) r = rows_and_columns_logged(s);
  if (slack) slack->allow = allow;
  if (s->round_reduced) s->any_change = 1;
  if (r != 0) return r;
  bool divided = false;
  r = divide_rows(*s, 1, -1, &divided);
  if (divided) s->any_change = 1;
  return r;
}

// The progress call every round makes, reducing or not.
int progress(const MipPassLoopArgs &a) {
  return mippre_stop_check(a.counters->model, a.t0, a.time_limit);
}

// The secondary loop's slack elimination, turned on once in the main call when the column pass
// met a candidate: true when it was, which starts one more round.
bool switch_slacks_on(const LoopState &s) {
  MipSlackSwitch *slack = s.args.slack;
  if (!slack || slack->allow || !slack->candidate || !s.args.main_call ||
      (s.args.level & kMipLevelBasic) == 0)
    return false;
  slack->allow = 1;
  return true;
}

// One round; returns 0 or a final result.
int run_round(LoopState *s, bool first) {
  s->again = s->round_reduced = 0;
  s->duplicates_ran = false;
  int r = secondary_passes(s);
  if (final_result(r)) return r;
  if (first && s->args.first_call) {
    r = duplicate_passes(s, true);
    if (final_result(r)) return r;
  }
  r = progress(s->args);
  if (r != 0) return r;
  r = main_stages(s);
  if (final_result(r)) return r;
  if (!s->again && !s->round_reduced && !s->duplicates_ran) {
    r = duplicate_passes(s, false);
    if (final_result(r)) return r;
  }
  if (s->again || s->round_reduced) {
    r = shift_unit_ranges(*s);
    if (r != 0) return r;
    bool divided = false;
    if (s->again) r = divide_rows(*s, 1, 0, &divided);
    if (r != 0) return r;
    s->any_change = 1;
    s->again = 1;
    return kPassNoChange;
  }
  if (switch_slacks_on(*s) || open_late_window(s)) {
    s->again = 1;
    return kPassNoChange;
  }
  r = run_stage(*s, kStageImpliedIntegers);
  if (final_result(r)) return r;
  if ((s->args.level & kMipLevelBasic) != 0) {
    bool divided = false;
    const int d = divide_rows(*s, 1, coefficient_rescale(*s), &divided);
    if (d != 0) return d;
  }
  if (r == kPassNoChange) return kPassNoChange;
  s->again = s->any_change = 1;
  return log_stage(s, kStageImpliedIntegers);
}

// The rounds in a row that may leave the row and column counts unchanged: the level bit that
// lifts the limit raises it to one round per row and column of the model at the start, so that a
// pass that keeps reporting changes which take nothing out cannot hold the presolve forever.
int stall_rounds(const MipPassLoopArgs &args) {
  if ((args.level & kMipLevelNoRepeatLimits) == 0) return kMipStallRounds;
  return std::max(kMipStallRounds, args.counters->rows + args.counters->cols);
}

}  // namespace

int mippre_stop_check(SolverModel *model, PackedTimeStamp t0, double time_limit) {
  if (!model) return 0;
  const int answer = callback_dispatch(model, t0, time_limit, kLocMip, 0);
  if (answer < 0) return kPassStopped;
  return answer > 0 ? kPassTimeLimit : 0;
}

MipPassTable mippre_pass_table() {
  MipPassTable t{};
  const MipPassSlot slots[kStageCount] = {
      {"sp1", kMipLevelBasic, nullptr},       {"sp1", kMipLevelBasic, nullptr},
      {"spb", kMipLevelBasic, nullptr},       {"spk", kMipLevelBasic, nullptr},
      {"spg", kMipLevelCliques, nullptr},     {"spe", kMipLevelBasic, nullptr},
      {"sp4", kMipLevelBasic, nullptr},       {"eli", kMipLevelElimination, nullptr},
      {"pro", kMipLevelProbing, nullptr},     {"coe", kMipLevelCoefficients, nullptr},
      {"sp5", kMipLevelElimination, nullptr}, {"sp3", kMipLevelVariableBounds, nullptr},
      {"sob", kMipLevelBasic, nullptr},       {"spd", kMipLevelDuplicates, nullptr},
      {"spi", kMipLevelBasic, nullptr},       {"sp0", kMipLevelBasic, nullptr},
      {"sgs", kMipLevelCliques, nullptr},     {"sgs", kMipLevelCliques, nullptr},
      {"dcp", kMipLevelDuplicates, nullptr},  {"drp", kMipLevelDuplicates, nullptr},
      {"sca", kMipLevelBasic, nullptr},       {"sgc", kMipLevelCliques, nullptr},
      {"sg2", kMipLevelCliques, nullptr},     {"sg3", kMipLevelCliques, nullptr},
  };
  for (int k = 0; k < kStageCount; ++k) t.slots[k] = slots[k];
  return t;
}

const char *mippre_stage_name(MipPassStage stage) {
  static const char *const kNames[kStageCount] = {
      "sp1 rows",
      "sp1 columns",
      "spb bounds",
      "spk knapsack",
      "spg cliques",
      "spe integer equations",
      "sp4 integer rows",
      "eli elimination",
      "pro probing",
      "coe coefficients",
      "sp5 two-row integers",
      "sp3 variable bounds",
      "sob one-binary rows",
      "spd dual fixing",
      "spi implied integers",
      "sp0 first round",
      "sgs pair equations",
      "sgs set packing",
      "dcp duplicate columns",
      "drp duplicate rows",
      "sca scaling",
      "sgc graph pairs",
      "sg2 clique merging",
      "sg3 cover rows",
  };
  return stage >= 0 && stage < kStageCount ? kNames[stage] : "";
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
  if (ctx->watch.after_pass) ctx->watch.after_pass(ctx->watch.data, ctx, tag);
  MipPassLoopArgs a;
  a.counters = counters;
  a.time_limit = time_limit;
  a.t0 = t0;
  return progress(a);
}

int mippre_pass_loop(const MipPassLoopArgs &args, const MipPassTable &table,
                     MipPassLoopStats *stats) {
  LoopState s{args, table, {}, 0, 0, 0, kLastNone, {}, false, false};
  const int stall_limit = stall_rounds(args);
  int stall = 0, r = kPassNoChange;
  if (args.first_call) r = first_round_steps(&s);
  bool first = true;
  while (!final_result(r)) {
    const int rows = args.counters->rows, cols = args.counters->cols;
    r = run_round(&s, first);
    first = false;
    ++s.stats.rounds;
    if (final_result(r)) break;
    const bool same = rows == args.counters->rows && cols == args.counters->cols;
    stall = same ? stall + 1 : 0;
    if (stall > stall_limit) break;
    if (!s.again) break;
  }
  if (stats) *stats = s.stats;
  if (final_result(r)) return r;
  return s.any_change ? kPassChanged : kPassNoChange;
}
