// The search's stop test (see search_stop.h).
#include "mip/context/search_stop.h"

#include <algorithm>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "model/callback_dispatch.h"
#include "zunka.h"

namespace {

double time_limit(const MipBnbContext *ctx) {
  // -1 stands for no limit; a limit of 0 is a real one and is passed on.
  return ctx->settings.has_time_limit && ctx->settings.timlim >= 0 ? ctx->settings.timlim : -1;
}

}  // namespace

int bandb_check_stop(MipBnbContext *ctx) {
  const int answer =
      callback_dispatch(ctx->model, ctx->stats.start_time, time_limit(ctx), kLocMip, 0);
  // The sign of the answer tells the cause: negative is an interrupt, positive the time limit.
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  return answer > 0 ? ZKERR_TIME_LIMIT : 0;
}

double bandb_deadline_within_limit(const MipBnbContext *ctx, double deadline) {
  const double limit = time_limit(ctx);
  if (limit < 0) return deadline;
  // A negative deadline means none, so the limit alone counts.
  return deadline < 0 ? limit : std::min(deadline, limit);
}

double bandb_time_budget(const MipBnbContext *ctx, double limit, double allowance) {
  const PackedTimeStamp now = tstamp_now();
  const double elapsed = tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
  if (limit <= -1) return elapsed + allowance;
  // The result is a point on the solve's clock, not a duration. With limit 60 and allowance 20 it
  // lies 20 seconds ahead; the floor of 0.1 leaves some time even for a limit of 0.
  return elapsed + std::max(0.1, std::min(limit / 2, allowance));
}
