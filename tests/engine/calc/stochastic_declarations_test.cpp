// The stochastic declarations as the structural analysis records them: the stage words, the
// outcome tables and their instances, the distributions, the correlations and the sample sizes
// of engine/state/generator_state.h, read back through the generator's record readers; the farmer
// generated from them solves in the library to its known expected value; and each refused
// declaration ends the generation with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/generator/stochastic_records.h"
#include "tests/engine/farmer_model.h"
#include "tests/engine/generating_engine.h"
#include "zunka.h"

namespace {

// Tests generate a model from lines of text, and the helpers then read back what the generation
// left in the work memory and its state block: a name leads to a symbol entry, an entry to its
// stage, and a table position to a run of doubles. They depend on a finished generation, so a test
// generates before it calls them.
class StochasticDeclarations : public GeneratingEngine {
 protected:
  // The kind is checked with an EXPECT, so a name that is missing or is no scalar marks the test
  // as failed while the caller goes on with whatever entry came back.
  int32_t variable(const std::string &name) const {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name.c_str(), &kind, &entry);
    EXPECT_EQ(kind, kSymScalar) << name;
    return entry;
  }
  int32_t stage(const std::string &name) const {
    return variableStage(e.work, e.tpo, variable(name));
  }
  // Copies n consecutive doubles starting at position at, so that a whole record can be compared
  // as one vector.
  std::vector<double> data(int64_t at, int64_t n) const {
    std::vector<double> values;
    for (int64_t i = 0; i < n; ++i) values.push_back(spData(e.work, e.tpo, at + i));
    return values;
  }
  // The lines passed take the place of the model's random parameter declarations, so callers
  // declare T1 to T3 themselves. The stages of the variables stay in the model, which is why a
  // second stage for X1 is refused below.
  bool generateFarmerWith(const std::vector<std::string> &declarations) {
    return generate(farmerModel(declarations));
  }
};

TEST_F(StochasticDeclarations, TheFarmerFillsTheStochasticTablesAndSolves) {
  ASSERT_TRUE(generate(farmerModel())) << screen();
  const TPOTYPE *t = e.tpo;
  // Stages count from 0, so stage 0 of X1 and stage 1 of W4 make two.
  EXPECT_EQ(t->SPSTAGES, 2);
  EXPECT_EQ(t->NRANDOM, 3);
  EXPECT_EQ(stage("X1"), 0);
  EXPECT_EQ(stage("W4"), 1);
  EXPECT_EQ(stage("T2"), -1);  // a random parameter of stage 1
  // The outcome table: form, values per outcome, outcomes, outcomes declared, the outcomes.
  ASSERT_EQ(t->SPTABCNT, 1);
  EXPECT_EQ(spTableName(e.work, e.tpo, 1), "YIELDS");
  // Sixteen doubles are a header of four and three outcomes of four, 4 + 3 * (1 + 3): each outcome
  // has its probability and then one value for each of three random parameters.
  const std::vector<double> table = data(spTableStart(e.work, e.tpo, 1), 16);
  const std::vector<double> expected = {1,       3,   3, 3,  1.0 / 3, 3, 3.6, 24,
                                        1.0 / 3, 2.5, 3, 20, 1.0 / 3, 2, 2.4, 16};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(table[k], expected[k]) << k;
  ASSERT_EQ(t->SPDSTCNT, 1);
  const SpDistributionRecord d = spDistribution(e.work, e.tpo, 1);
  EXPECT_EQ(d.number, kSpDistOutcomeTable);
  EXPECT_EQ(d.table, 1);
  EXPECT_EQ(d.instance, 1);
  // The instance number is also the position of the instance's name in the name table.
  EXPECT_EQ(nameTableEntry(e.work, e.tpo, e.tpo->BNDNAMES, 1), "WEATHER");
  // The order matters, because the values of an outcome belong to the random parameters by
  // position: in the first outcome 3 goes to T1, 3.6 to T2 and 24 to T3.
  EXPECT_EQ(d.randoms, (std::vector<int32_t>{variable("T1"), variable("T2"), variable("T3")}));

  SolverModel *model = static_cast<SolverModel *>(t->SOLVMODEL);
  // The calculation is switched on before the solve because its result is read back afterwards.
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_CALC_EVPI, 1), 0);
  int status = 0;
  ASSERT_EQ(ZKsolveSP(model, &status), 0);
  double evobj = 0.0, evpi = 0.0;
  ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &evobj), 0);
  ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVPI, -1, &evpi), 0);
  // The well-known farmer problem has an expected profit of 108390; the model minimises, so the
  // profit comes back negative.
  EXPECT_NEAR(evobj, -108390.0, 1e-4);
  // With perfect information the expected profit is 115405.5556, and 115405.5556 - 108390 =
  // 7015.5556. The absolute value makes the check independent of the sign the library reports.
  EXPECT_NEAR(std::abs(evpi), 7015.5556, 1e-3);
}

// Parametric distributions keep their parameters in the order the library takes them (the
// triangular distribution's mode last); correlations and sample sizes are kept as given.
TEST_F(StochasticDeclarations, ParametricDistributionsCorrelationsAndSampleSizes) {
  ASSERT_TRUE(generateFarmerWith({"@SPSTGRNDV(1, T1); @SPSTGRNDV(1, T2); @SPSTGRNDV(1, T3);",
                                  "@SPDISTNORM(3, 0.5, T1);", "@SPDISTTRIA(2, 3, 4, T2);",
                                  "@SPDISTUNIF(16, 24, T3);", "@SPCORRKENDALL(T1, T2, 0.25);",
                                  "@SPSAMPSIZE(1, 5);"}))
      << screen();
  const TPOTYPE *t = e.tpo;
  // Distribution records are numbered in the order of their declarations, so records 1, 2 and 3
  // are those of T1, T2 and T3.
  ASSERT_EQ(t->SPDSTCNT, 3);
  const SpDistributionRecord normal = spDistribution(e.work, e.tpo, 1);
  EXPECT_EQ(normal.number, 2);
  EXPECT_EQ(normal.randoms, std::vector<int32_t>{variable("T1")});
  EXPECT_EQ(data(normal.parameters_at, 2), (std::vector<double>{3, 0.5}));
  const SpDistributionRecord triangular = spDistribution(e.work, e.tpo, 2);
  EXPECT_EQ(triangular.number, 4);
  // Declared as 2, 3, 4 (low, mode, high) and stored as 2, 4, 3.
  EXPECT_EQ(data(triangular.parameters_at, 3), (std::vector<double>{2, 4, 3}));
  // The number names the kind of distribution and not its position: the uniform declared third has
  // 3, the triangular declared second has 4.
  EXPECT_EQ(spDistribution(e.work, e.tpo, 3).number, 3);
  // One correlation takes three doubles, the two symbol entries and the coefficient, and the count
  // is of doubles, not of correlations.
  ASSERT_EQ(t->SPCORCNT, 3);
  // The type is kept once for the whole model, beside the triples, so two types cannot be held
  // together.
  EXPECT_EQ(t->SPCORTYPE, 1);
  // Symbol entries share a block of doubles with the coefficients, hence the comparison of an
  // entry as a double.
  EXPECT_DOUBLE_EQ(getBlkDbl(e.work, t, t->SPCORBLK, 2), variable("T2"));
  EXPECT_DOUBLE_EQ(getBlkDbl(e.work, t, t->SPCORBLK, 3), 0.25);
  EXPECT_EQ(getBlkInt(e.work, t, t->SPSAMPBLK, 1), 5);
}

// Outcomes from attribute data: a table of the outcomes' attribute and probability attribute,
// each use an instance of it that drives the random parameters.
TEST_F(StochasticDeclarations, AnAttributeTableDrivesItsRandomParameter) {
  ASSERT_TRUE(generate({"SETS: S /1..2/: D, P; ENDSETS", "DATA: D = 100 200; P = 0.3 0.7; ENDDATA",
                        "MIN = X + 2 * Y;", "X + Y >= R;", "@SPSTGVAR(0, X); @SPSTGVAR(1, Y);",
                        "@SPSTGRNDV(1, R);", "@SPDISTTABLE(D, R, P);", "END"}))
      << screen();
  ASSERT_EQ(e.tpo->SPTABCNT, 1);
  // The declaration gives no table name; it is built from the outcomes' attribute D and the
  // probability attribute P.
  EXPECT_EQ(spTableName(e.work, e.tpo, 1), "D_P");
  const std::vector<double> table = data(spTableStart(e.work, e.tpo, 1), 4);
  EXPECT_EQ(table[0], kSpTableFromAttributes);
  // In the farmer's table the same header position counted the outcomes declared.
  EXPECT_EQ(table[3], 1);  // instances made
  const SpDistributionRecord d = spDistribution(e.work, e.tpo, 1);
  EXPECT_EQ(d.number, kSpDistFromAttributes);
  EXPECT_EQ(d.randoms, std::vector<int32_t>{variable("R")});
  EXPECT_EQ(d.instance, 1);
  // The instance takes the table's name with its number in the series added, so the first use of
  // D_P is D_P_1.
  EXPECT_EQ(nameTableEntry(e.work, e.tpo, e.tpo->BNDNAMES, 1), "D_P_1");
}

// Each refused declaration stops the generation with its message.
TEST_F(StochasticDeclarations, RefusedDeclarationsShowTheirMessage) {
  // The message is a fragment looked for anywhere on the screen, so it can leave out the part that
  // varies.
  struct Case {
    std::vector<std::string> declarations;
    const char *message;
  };
  const std::string random = "@SPSTGRNDV(1, T1); @SPSTGRNDV(1, T2); @SPSTGRNDV(1, T3);";
  // One outcome with three values: an outcome line then needs a probability and exactly three
  // numbers.
  const std::string shape = "@SPTABLESHAPE('YIELDS', 1, 3);";
  // The refusal comes from the last statement of a case; those before it only set the scene. In
  // the triangular case the mode 4 lies above the high value 3. Two outcomes of probability 0.5
  // would add up to 1, but the shape has room for one, so the second is refused by count.
  const Case cases[] = {
      {{"@SPSTGRNDV(0, T1);"}, "Invalid stage value."},
      {{"@SPSTGVAR(1.5, T1);"}, "Invalid stage value."},
      {{"@SPSTGVAR(1, X1);"}, "Stochastic properties may only be assigned once."},
      {{"@SPSTGROW(1, LAND); @SPSTGROW(0, LAND);"},
       "Stochastic properties may only be assigned once."},
      {{random, "@SPDISTNORM(10, -1, T1);"}, "Invalid distribution parameter:"},
      {{random, "@SPDISTTRIA(1, 4, 3, T1);"}, "Invalid distribution parameter:"},
      {{random, "@SPDISTBINO(2.5, 0.5, T1);"}, "Invalid distribution parameter:"},
      {{random, "@SPDISTWLCX(3, T1);"}, "Invalid distribution parameter:"},
      {{"@SPDISTNORM(10, 2, Y1);"}, "as random variables using @SPSTGRNDV()."},
      {{random, "@SPDISTNORM(10, 2, T1);", "@SPDISTEXPO(2, T1);"},
       "Random variables can be assigned to only one distribution."},
      {{random, "@SPCORRPEARSON(T1, T2, 0.5);", "@SPCORRKENDALL(T1, T3, 0.5);"},
       "SP correlation types can't be mixed in the same model."},
      {{random, "@SPCORRPEARSON(T1, T2, 1.2);"}, "Invalid correlation coefficient:"},
      {{random, "@SPCORRPEARSON(T1, T1, 0.5);"}, "Invalid correlation coefficient:"},
      {{random, "@SPTABLESHAPE('YIELDS', 0, 3);"}, "Invalid distribution parameter:"},
      {{random, shape, "@SPTABLESHAPE('YIELDS', 2, 3);"}, "Name already in use: YIELDS"},
      {{random, "@SPTABLESHAPE('" + std::string(65, 'N') + "', 1, 3);"},
       "Name is too long.  Max allowed length is:"},
      {{random, "@SPTABLEOUTC('RAIN', 1, 3, 3.6, 24);"},
       "Outcome table name not previously defined: RAIN"},
      {{random, shape, "@SPTABLEOUTC('YIELDS', 1, 3, 3.6);"},
       "Incorrect number of outcomes for outcome table: YIELDS"},
      {{random, shape, "@SPTABLEOUTC('YIELDS', 0.5, 3, 3.6, 24);",
        "@SPTABLEOUTC('YIELDS', 0.5, 3, 3.6, 24);"},
       "Incorrect number of outcomes for outcome table: YIELDS"},
      {{random, shape, "@SPTABLERNDV('YIELDS', T1, T2);"},
       "Incorrect number of random variables assigned to distribution:"},
      {{random, shape, "@SPTABLEINST('YIELDS', 'YIELDS');"}, "Name already in use: YIELDS"},
      {{random, "@SPTABLEINST('RAIN', 'R1');"}, "Outcome table name not previously defined: RAIN"},
      {{random, "@SPSAMPSIZE(0, 5);"}, "Invalid stage value."},
      {{random, "@SPSAMPSIZE(1, 2.5);"}, "Invalid use of @SPSAMPSIZE( STAGE, SAMPSIZE)."},
  };
  for (const Case &c : cases) {
    // Without this, a message left by an earlier case could satisfy the search of a later one.
    host.screen.clear();
    // Input that a refused generation left unread must not run into the next case's model.
    host.pending.clear();
    // An EXPECT lets the remaining cases run, and the last declaration printed tells which case
    // failed.
    EXPECT_FALSE(generateFarmerWith(c.declarations)) << c.declarations.back();
    EXPECT_NE(screen().find(c.message), std::string::npos) << c.declarations.back() << "\n"
                                                           << screen();
  }
}

// A declaration is a statement of the model: a CALC section refuses it.
TEST_F(StochasticDeclarations, ACalcSectionRefusesThem) {
  EXPECT_FALSE(generate({"MIN = X;", "X >= 1;", "CALC:", "@SPSTGVAR(0, X);", "ENDCALC", "END"}));
  // The refused statement leaves no trace: the model still has no stages.
  EXPECT_EQ(e.tpo->SPSTAGES, 0);
}

}  // namespace
