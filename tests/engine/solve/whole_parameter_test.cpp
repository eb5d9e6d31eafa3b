// The conversion of parameter values to the library's 32-bit integers in the hand-over before a
// solve: values past the range, infinities and NaN reach it (the translation's real rows, custom
// integer settings a model computes), and a plain conversion of them is undefined.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "engine/commands/api_settings.h"
#include "engine/settings/api_setting_list.h"
#include "engine/solve/solver_params.h"
#include "tests/engine/solve/solver_model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WholeParameterValue, TruncatesInRangeAndSaturatesOutside) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {0.0, 0},
      {7.9, 7},
      {-7.9, -7},  // toward zero
      {2147483647.0, kHighest},
      {-2147483648.0, kLowest},
      {2147483647.5, kHighest},
      {1e10, kHighest},
      {-1e10, kLowest},
      {kInf, kHighest},
      {-kInf, kLowest},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto &c : cases) EXPECT_EQ(wholeParameterValue(c.value), c.expected) << c.value;
}

// Custom integer settings past the range reach the library as the nearest int: the largest is
// "no limit" for an iteration limit; the smallest is refused by the setter and reported with it.
class OutOfRangeSettingTest : public SolverModelTest {
 protected:
  OutOfRangeSettingTest() : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());  // no stray ZUNKA.PAR
  }
  ~OutOfRangeSettingTest() override { std::filesystem::current_path(saved_); }

  void store(int32_t id, double value) {
    const int32_t type = kApiInteger;
    int32_t status = 0;
    APISTORE(engine.work, tpo, &id, &type, &value, &status);
    ASSERT_EQ(status, 0);
  }

  zktest::TempFolder folder_;
  std::filesystem::path saved_;
};

TEST_F(OutOfRangeSettingTest, ReachesTheLibrarySaturated) {
  store(ZK_IPARAM_NLP_ITRLMT, 1e10);
  READAPIPAR(engine.work, tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_NLP_ITRLMT), kHighest);
  EXPECT_TRUE(messages().empty());

  store(ZK_IPARAM_NLP_ITRLMT, -1e10);
  READAPIPAR(engine.work, tpo);
  EXPECT_EQ(modelInt(ZK_IPARAM_NLP_ITRLMT), kHighest);  // refused: the value stays
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(tpo->MSGINT[3], kLowest);
}

}  // namespace
