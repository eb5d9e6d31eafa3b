// The component counters: rows follow the registration table, a member outside it has no row,
// and times are exclusive, so nested calls add up to the outer call's wall time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "mip/context/mip_components.h"

namespace {

struct Entry {
  const char *name;
};
constexpr Entry kMembers[] = {{"first"}, {"second"}};

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(MipComponentStatsTest, RowsFollowTheTableAndOutsidersHaveNone) {
  MipComponentStats stats;
  stats.declare(MipFamily::kSeparator, kMembers);
  {
    MipComponentCall call(stats, MipFamily::kSeparator, 1);
    call.found(4);
    call.used(3);
  }
  { MipComponentCall outsider(stats, MipFamily::kSeparator, 7); }
  { MipComponentCall undeclared(stats, MipFamily::kHeuristic, 0); }
  const auto rows = stats.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::string(rows[0].name), "first");
  EXPECT_EQ(rows[0].counts.calls, 0);
  EXPECT_EQ(std::string(rows[1].name), "second");
  EXPECT_EQ(rows[1].family, MipFamily::kSeparator);
  EXPECT_EQ(rows[1].counts.calls, 1);
  EXPECT_EQ(rows[1].counts.found, 4);
  EXPECT_EQ(rows[1].counts.used, 3);
}

TEST(MipComponentStatsTest, NestedCallsAreTakenOutOfTheOuterTime) {
  MipComponentStats stats;
  stats.declare(MipFamily::kHeuristic, kMembers);
  stats.declare(MipFamily::kSearch, kMembers);
  const auto start = std::chrono::steady_clock::now();
  {
    MipComponentCall outer(stats, MipFamily::kHeuristic, 0);
    sleep_ms(20);
    {
      MipComponentCall inner(stats, MipFamily::kSearch, 0);
      sleep_ms(30);
      { MipComponentCall innermost(stats, MipFamily::kSearch, 1); }
    }
    sleep_ms(10);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double outer = stats.of(MipFamily::kHeuristic, 0).seconds;
  const double inner = stats.of(MipFamily::kSearch, 0).seconds;
  EXPECT_GE(inner, 0.030);
  EXPECT_GE(outer, 0.030);
  EXPECT_LT(outer, wall - 0.030);  // the inner sleep is not the outer call's
  EXPECT_LE(stats.total_seconds(), wall);
  EXPECT_GE(stats.total_seconds(), 0.060);
}

// A batch times its member's runs as one stretch, each still one call; a run nested in another
// member's call is that call's to time, and after the batch the member's runs time themselves.
TEST(MipComponentStatsTest, BatchTimesItsMembersRunsAsOneStretch) {
  MipComponentStats stats;
  stats.declare(MipFamily::kPropagator, kMembers);
  const MipComponentCounters &batched = stats.of(MipFamily::kPropagator, 0);
  const MipComponentCounters &other = stats.of(MipFamily::kPropagator, 1);
  const auto start = std::chrono::steady_clock::now();
  {
    MipComponentBatch loop(stats, MipFamily::kPropagator, 0);
    for (int k = 0; k < 3; ++k) {
      MipComponentCall run(stats, MipFamily::kPropagator, 0);
      run.found(2);
      run.used(1);
      sleep_ms(10);
    }
    {
      MipComponentCall outer(stats, MipFamily::kPropagator, 0);
      MipComponentCall inner(stats, MipFamily::kPropagator, 1);
      sleep_ms(20);
      MipComponentCall nested(stats, MipFamily::kPropagator, 0);
      sleep_ms(30);
    }
    EXPECT_EQ(batched.calls, 5);
    // Only the nested run has timed itself: the batch's runs wait for the stretch's end.
    EXPECT_GE(batched.seconds, 0.030);
    EXPECT_LT(batched.seconds, 0.040);
  }
  const double after_batch = batched.seconds;
  EXPECT_GE(after_batch, 0.060);
  EXPECT_GE(other.seconds, 0.020);
  EXPECT_LT(other.seconds, 0.050);  // the nested run timed itself, out of the inner call
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(batched.found, 6);
  EXPECT_EQ(batched.used, 3);
  {
    MipComponentCall later(stats, MipFamily::kPropagator, 0);
    sleep_ms(10);
  }
  EXPECT_EQ(batched.calls, 6);
  EXPECT_GE(batched.seconds, after_batch + 0.010);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(stats.total_seconds(), wall);
}

}  // namespace
