// Unbounded nonlinear models solved by GO through the command loop end with the unbounded
// verdict, and promptly: without second derivatives the nonlinear solver once crawled along the
// unbounded ray of such a model by a constant step per iteration, with no iteration limit to
// stop it (the engine passes none by default), and GO never returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/command_fixture.h"

namespace {

constexpr int32_t kUnboundedMessage = 82;
// A time limit far beyond what the solves need, so that a model that runs off again makes the
// test fail at the limit instead of hanging the suite.
constexpr const char *kGuard = "SET TIMLIM 60";

struct UnboundedModel {
  const char *name;
  std::vector<std::string> rows;
};

void PrintTo(const UnboundedModel &m, std::ostream *os) {
  *os << m.name;
}

const UnboundedModel kModels[] = {
    {"ProductWithOneBoundedFactor", {"MAX = X * Y;", "Y <= 60;"}},
    {"NegatedProductPlusLinearTerm", {"MIN = -X * Y + X;", "X + Y >= 1;", "Y <= 10;"}},
    {"IntegerBoundedFactor", {"MAX = X * Y;", "Y <= 60;", "@GIN( Y);"}},
    {"ProductBesideAnIntegerColumn", {"MAX = X * Y + Z;", "Y <= 60;", "Z <= 1;", "@GIN( Z);"}},
};

class UnboundedNonlinearModel : public CommandTest,
                                public ::testing::WithParamInterface<UnboundedModel> {};

TEST_P(UnboundedNonlinearModel, GoEndsWithTheUnboundedVerdict) {
  CREATEZUNKA(tpo);
  std::vector<std::string> lines = {kGuard, "MODEL:"};
  for (const std::string &row : GetParam().rows) lines.push_back(row);
  lines.insert(lines.end(), {"END", "GO"});
  run(lines);
  const std::vector<int32_t> shown = messages();
  EXPECT_NE(std::find(shown.begin(), shown.end(), kUnboundedMessage), shown.end());
}

INSTANTIATE_TEST_SUITE_P(Engine, UnboundedNonlinearModel, ::testing::ValuesIn(kModels),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
