// The consistency checks of a stochastic program's declarations: each problem stops the checks
// with its own status and message, in the order the checks run.
#include "engine/generator/stochastic_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/generator/stochastic_model.h"
#include "tests/engine/recording_host.h"

namespace {

using Model = StochasticModel;

// Runs CHKSTOC on a valid stochastic model after one change per case and compares the status, the
// message number and, where given, the message's arguments and screen text. Each case supplies the
// change as a function and may supply a further check, which is run after the call. Host and model
// are made anew for every case, so no change carries over to the next one.
struct Case {
  const char *what;
  std::function<void(Model &)> change;
  int32_t status;
  int32_t message;  // -1: none shown
  std::function<void(const Model &, const std::string &screen)> expect;
};

// The outcome table from attribute data: outcomes OUTC, probabilities PROB (0 = none), for r2.
void useAttributeTable(Model &m, double probabilities) {
  // The new table's number is needed for the distribution, which is then pointed at it in place of
  // the table it had; table contents are passed as reals, hence the cast below.
  const int32_t t = m.addTable("@SPDISTTABLE1", {0, Model::kOutcomeAttribute, probabilities});
  m.replaceDistribution(2, {0, static_cast<double>(t), 0, 1, Model::kR2});
}

TEST(StochasticChecks, EachProblemHasItsStatusAndMessage) {
  const Case cases[] = {
      {"the declarations as made", [](Model &) {}, kStocChecked, -1, nullptr},
      {"a model that is not stochastic",
       [](Model &m) {
         // With no stages nothing is checked: even a table without outcomes passes.
         m.e.tpo->SPSTAGES = 0;
         m.replaceTable(1, {1, 1, 2, 0});
       },
       kStocChecked, -1, nullptr},
      {"one stage, before any other check",
       [](Model &m) {
         // The empty table would give its own status, so getting the stage status shows that the
         // stages are looked at first.
         m.e.tpo->SPSTAGES = 1;
         m.replaceTable(1, {1, 1, 2, 0});
       },
       kStocOneStage, 307, nullptr},
      {"probabilities 0.5, 0.3 and 0.199995 sum to 1 within the tolerance",
       [](Model &m) {
         // In such a list the second number is the count of values per outcome and the fourth the
         // number of outcomes; then each outcome gives its probability and its values. The sum
         // here is 0.999995, off by 0.000005.
         m.replaceTable(1, {1, 1, 3, 3, 0.5, 5, 0.3, 6, 0.199995, 7});
       },
       kStocChecked, -1, nullptr},
      {"probabilities 0.5 and 0.49998 do not",
       [](Model &m) {
         // The sum is 0.99998, off by 0.00002, and is refused: the tolerance lies between these
         // two cases.
         m.replaceTable(1, {1, 1, 2, 2, 0.5, 5, 0.49998, 7});
       },
       kStocProbabilitySum, 303,
       [](const Model &m, const std::string &screen) {
         // The sum found is passed on as an argument of the message.
         EXPECT_DOUBLE_EQ(m.e.tpo->MSGDBL[1], 0.99998);
         EXPECT_NE(screen.find("Probabilities do not sum to 1 for outcome table:\n    DEMAND"),
                   std::string::npos);
         EXPECT_NE(screen.find("Sum of probabilities:"), std::string::npos);
       }},
      {"an outcome table without outcomes",
       [](Model &m) {
         // The fourth number, the count of outcomes, is 0.
         m.replaceTable(1, {1, 1, 2, 0});
       },
       kStocNoOutcomes, 304,
       [](const Model &, const std::string &screen) {
         EXPECT_NE(screen.find("No outcomes declared for outcome table:\n    DEMAND"),
                   std::string::npos);
       }},
      {"outcomes and probabilities from attribute data",
       [](Model &m) { useAttributeTable(m, Model::kProbabilityAttribute); }, kStocChecked, -1,
       nullptr},
      {"an outcome element without value",
       [](Model &m) {
         useAttributeTable(m, Model::kProbabilityAttribute);
         // Clears the status of one element only; that is enough to refuse the whole attribute.
         putBlkInt(m.e.work, m.e.tpo, m.e.tpo->VARIBLK[kVarStatus], Model::kOutcB, 0);
       },
       kStocNonConstantAttribute, 325,
       [](const Model &m, const std::string &screen) {
         // The message names the attribute, not the element at fault.
         EXPECT_EQ(m.e.tpo->MSGINT[1], Model::kOutcomeAttribute);
         EXPECT_NE(screen.find("contains non-constant elements:\n    OUTC"), std::string::npos);
       }},
      {"a probability element without value",
       [](Model &m) {
         useAttributeTable(m, Model::kProbabilityAttribute);
         putBlkInt(m.e.work, m.e.tpo, m.e.tpo->VARIBLK[kVarStatus], Model::kProbA, 0);
       },
       kStocNonConstantAttribute, 325,
       [](const Model &m, const std::string &) {
         EXPECT_EQ(m.e.tpo->MSGINT[1], Model::kProbabilityAttribute);
       }},
      {"attribute probabilities that do not sum to 1, the table's at-sign shown as a blank",
       [](Model &m) {
         useAttributeTable(m, Model::kProbabilityAttribute);
         // The element keeps its value status, so the check for constant data passes and the sum
         // is reached.
         putBlkDbl(m.e.work, m.e.tpo, m.e.tpo->VARPRIMAL, Model::kProbB, 0.7);
       },
       kStocProbabilitySum, 303,
       [](const Model &, const std::string &screen) {
         // Five blanks: four of indentation and one in place of the at-sign.
         EXPECT_NE(screen.find("outcome table:\n     SPDISTTABLE1"), std::string::npos);
       }},
      {"a stage without random parameter", [](Model &m) { m.setStage(Model::kR2, 2); },
       kStocStageWithoutRandom, 305,
       [](const Model &m, const std::string &screen) {
         EXPECT_EQ(m.e.tpo->MSGINT[1], 2);
         EXPECT_NE(screen.find("No random variables assigned to stage:"), std::string::npos);
       }},
      {"a correlation with a variable that is not random",
       [](Model &m) {
         // One correlation is two parameters and a coefficient; the count below is in numbers, so
         // a single entry makes 3.
         m.e.tpo->SPCORBLK = m.doubles({Model::kR1, Model::kX, 0.5});
         m.e.tpo->SPCORCNT = 3;
       },
       kStocCorrelatedNonRandom, 311,
       [](const Model &m, const std::string &) { EXPECT_EQ(m.e.tpo->MSGINT[1], Model::kX); }},
      {"a random parameter without distribution", [](Model &m) { m.e.tpo->SPDSTCNT = 1; },
       kStocUnassignedRandom, 323,
       [](const Model &m, const std::string &) { EXPECT_EQ(m.e.tpo->MSGINT[1], Model::kR2); }},
      {"random parameters of one attribute in different stages",
       [](Model &m) {
         // Two elements of the same attribute go to different stages, and the distribution is then
         // made to refer to that attribute.
         m.setStage(Model::kOutcA, -1);
         m.setStage(Model::kOutcB, -2);
         m.replaceDistribution(2, {1, 1, Model::kOutcomeAttribute, 1, Model::kR2});
       },
       kStocAttributeStages, 324,
       [](const Model &m, const std::string &) {
         EXPECT_EQ(m.e.tpo->MSGINT[1], Model::kOutcomeAttribute);
       }},
      {"an outcome table of two values per outcome for one random parameter",
       [](Model &m) {
         // Each outcome is a probability followed by two values: 0.5 with 5 and 1, then 0.5 with 7
         // and 1. The distribution still has only r2 to receive them.
         m.replaceTable(1, {1, 2, 2, 2, 0.5, 5, 1, 0.5, 7, 1});
       },
       kStocRandomCount, 298,
       [](const Model &m, const std::string &screen) {
         // The first argument is the number of values per outcome, the second the number of random
         // parameters assigned.
         EXPECT_EQ(m.e.tpo->MSGINT[1], 2);
         EXPECT_EQ(m.e.tpo->MSGINT[2], 1);
         EXPECT_NE(screen.find("assigned to distribution:\n    DEMAND"), std::string::npos);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host;
    Model m;
    c.change(m);
    // Set beforehand so that a case in which no message is shown can be told from one that shows a
    // message.
    m.e.tpo->MSGLAST = -1;
    // Starts at a value of its own, so that a call which leaves the status unwritten does not pass
    // for a result.
    int32_t status = -1;
    CHKSTOC(m.e.work, m.e.tpo, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(m.e.tpo->MSGLAST, c.message);
    // Cases that need no more than status and message leave this function empty, and calling an
    // empty one would throw.
    if (c.expect) c.expect(m, host.screenText());
  }
}

}  // namespace
