// The search's stop test: the solve's time limit and the progress callback (a callback stop wins
// over the time limit), and a step's own deadline held to the time limit.
#include "mip/context/search_stop.h"

#include <gtest/gtest.h>

#include "core/timestamp.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

int ask_to_stop(SolverModel *, int, void *) {
  return 1;
}

DenseLp one_binary() {
  return DenseLp{{{1}}, "L", {1}, {-1}, {0}, {1}, 1, "B"};
}

TEST(SearchStop, TimeLimitAndCallback) {
  const struct Case {
    const char *what;
    int has_time_limit;
    double time_limit;
    bool callback_stops;
    int answer;
  } cases[] = {
      {"neither", 0, -1, false, 0},
      {"limit ahead", 1, 1e6, false, 0},
      {"limit passed", 1, 0, false, ZKERR_TIME_LIMIT},
      {"a passed value without the limit", 0, 0, false, 0},
      {"callback", 1, 1e6, true, ZKERR_USER_INTERRUPT},
      {"callback and limit passed", 1, 0, true, ZKERR_USER_INTERRUPT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TinyMip mip;
    ASSERT_EQ(mip.build(one_binary()), 0);
    mip.ctx.stats.start_time = tstamp_now();
    mip.ctx.settings.has_time_limit = c.has_time_limit;
    mip.ctx.settings.timlim = c.time_limit;
    mip.model->progress_cb = c.callback_stops ? ask_to_stop : nullptr;
    mip.model->lp_params->callbackfreq = 0;
    EXPECT_EQ(bandb_check_stop(&mip.ctx), c.answer);
  }
}

TEST(SearchStop, StepDeadlineWithinTheTimeLimit) {
  const struct Case {
    int has_time_limit;
    double time_limit, deadline, held;
  } cases[] = {
      {0, -1, -1, -1}, {0, -1, 7, 7},  // no limit: the step's own
      {1, 5, -1, 5},   {1, 5, 7, 5},   // a step without a deadline, or past the limit
      {1, 5, 3, 3},
  };
  SearchContext ctx;
  for (const Case &c : cases) {
    ctx.settings.has_time_limit = c.has_time_limit;
    ctx.settings.timlim = c.time_limit;
    EXPECT_EQ(bandb_deadline_within_limit(&ctx, c.deadline), c.held) << c.deadline;
  }
}

}  // namespace
