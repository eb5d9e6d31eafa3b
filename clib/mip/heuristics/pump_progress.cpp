// The pumps' progress marks and their wait on the MIP time limit (see pump_progress.h).
#include "mip/heuristics/pump_progress.h"

#include "mip/context/bnb_context.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// The record's location while a pump waits on the time limit.
constexpr int kLocationPumpWait = 12;

// Runs `write` on the record of the working model and of the original model, skipping a null model
// or a model without a record. Should both pointers name one model the write runs twice, which is
// harmless for the plain assignments passed here.
template <typename Write>
void write_records(MipBnbContext *ctx, Write write) {
  for (SolverModel *m : {ctx->model, ctx->orig_model})
    if (m && m->mip_solution) write(m->mip_solution);
}

void mark_records(MipBnbContext *ctx, int active, int iteration, double distance) {
  write_records(ctx, [&](MipSolution *mip) {
    mip->extra_ints[0] = active;
    mip->extra_ints[1] = iteration;
    mip->extra_value = distance;
  });
}

}  // namespace

void bnbheu_pump_progress_begin(MipBnbContext *ctx) {
  ctx->progress.in_pump = 1;
  ctx->progress.pump_sum = 0;
  mark_records(ctx, 1, 0, 0);
}

void bnbheu_pump_progress_step(MipBnbContext *ctx, int iteration, double distance) {
  ctx->progress.pump_sum = distance;
  mark_records(ctx, 1, iteration, distance);
}

// Clears just the running flags; the last iteration and distance stay readable in the records
// until the next begin resets them.
void bnbheu_pump_progress_end(MipBnbContext *ctx) {
  ctx->progress.in_pump = 0;
  write_records(ctx, [](MipSolution *mip) { mip->extra_ints[0] = 0; });
}

void bnbheu_pump_publish_heuristic_time(MipBnbContext *ctx, PackedTimeStamp heuristic_time) {
  write_records(ctx, [&](MipSolution *mip) { mip->heu_time = heuristic_time; });
}

int bnbheu_pump_time_check(MipBnbContext *ctx) {
  SolverModel *model = ctx->model;
  MipSolution *mip = model->mip_solution;
  // Set before the dispatch so the callback can read it, and put to 0 afterwards, whatever it held
  // before.
  if (mip) mip->new_ip_sol = kLocationPumpWait;
  const double limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  const int answer = callback_dispatch(model, ctx->stats.start_time, limit, kLocMip, 0);
  if (mip) mip->new_ip_sol = 0;
  // A negative answer is a stop request and a positive one an expired limit.
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  return answer > 0 ? ZKERR_TIME_LIMIT : 0;
}
