// The hand-over of a stochastic program to the solver model, against a recording fake of the
// solver library's stochastic functions: what each call receives, how the library's completed
// stages come back, and how each failure is reported.
#include "engine/generator/stochastic_handover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/generator/stochastic_model.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

using Model = StochasticModel;

// The calls the fake received, arrays up to (without) their end marks, and its answers.
struct Recorder {
  std::vector<std::string> calls;
  int32_t stages = 0;
  std::vector<int32_t> variable_stages, constraint_stages, parameter_stages, sample_sizes;
  std::vector<double> parameter_values;
  struct Continuous {
    int32_t parameter, code;
    std::vector<double> values;
  };
  std::vector<Continuous> continuous;
  struct Blocks {
    int32_t stage, blocks;
    std::vector<double> probabilities;
    std::vector<int32_t> starts, parameters;
    std::vector<double> values;
  };
  std::vector<Blocks> blocks;
  int32_t correlated = 0, correlation_type = 0;
  std::vector<int32_t> first, second;
  std::vector<double> coefficients;
  // Answers: the stages the library completes, and a code per routine name.
  std::vector<int32_t> completed_variable_stages{0, 1, 1, 2};
  std::vector<int32_t> completed_constraint_stages{0, 1, 2};
  std::string failing;
  int32_t code = 0;

  // Logs the call, then picks its result: code comes back only from the routine whose name equals
  // failing, and the others answer 0. A test can thus refuse one step while the steps before it
  // succeed.
  int32_t answer(const char *name) {
    calls.push_back(name);
    return failing == name ? code : 0;
  }
};
// The fakes are lambdas without captures and cannot see the fixture, so they reach the current
// test's Recorder through this pointer. It is set in SetUp and null again after TearDown.
Recorder *g_rec = nullptr;

// Copies entries until one equals end, which is left out: {0, 1, -MAXINT} read with end -MAXINT
// gives {0, 1}. Nothing else bounds the loop, so the array must carry its mark, and test data must
// not use the mark as an ordinary value.
template <typename T>
std::vector<T> upTo(const T *array, T end) {
  std::vector<T> out;
  for (size_t i = 0; array[i] != end; ++i) out.push_back(array[i]);
  return out;
}

// Entries match the members of StochasticCalls by position. Several share one signature, such as
// the loaders of variable and of constraint stages, so swapping two of them would still compile
// but record under the wrong name.
const StochasticCalls kFake = {
    [](void *const *, const int32_t *stages) {
      g_rec->stages = *stages;
      return g_rec->answer("setNumStages");
    },
    [](void *const *, const int32_t *stages) {
      g_rec->variable_stages = upTo(stages, -MAXINT);
      return g_rec->answer("loadVariableStages");
    },
    [](void *const *, const int32_t *stages) {
      g_rec->constraint_stages = upTo(stages, -MAXINT);
      return g_rec->answer("loadConstraintStages");
    },
    [](void *const *, const int32_t *stages, const double *values) {
      g_rec->parameter_stages = upTo(stages, -1);
      g_rec->parameter_values = upTo(values, -1.0);
      return g_rec->answer("loadStocParData");
    },
    [](void *const *, int32_t *stages) {
      // Writes one entry per explicit variable, by default x 0, y 1, r1 1 and r2 2. No length is
      // passed, so the caller's array must have room for as many entries as the Recorder holds.
      std::copy(g_rec->completed_variable_stages.begin(), g_rec->completed_variable_stages.end(),
                stages);
      return g_rec->answer("getVariableStages");
    },
    [](void *const *, int32_t *stages) {
      std::copy(g_rec->completed_constraint_stages.begin(),
                g_rec->completed_constraint_stages.end(), stages);
      return g_rec->answer("getConstraintStages");
    },
    [](void *const *, const int32_t *row, const int32_t *column, const int32_t *parameter,
       const int32_t *code, const int32_t *count, const double *values,
       const int32_t *modification) {
      // A distribution has to be addressed by its parameter index alone, with -1 for row and
      // column. The checks are EXPECT because a fatal ASSERT returns void and cannot stand in a
      // function that returns a code.
      EXPECT_EQ(*row, -1);
      EXPECT_EQ(*column, -1);
      EXPECT_EQ(*modification, 0);
      g_rec->continuous.push_back(
          {*parameter, *code, std::vector<double>(values, values + *count)});
      return g_rec->answer("addParamDistIndep");
    },
    [](void *const *, const int32_t *stage, const int32_t *blocks, const double *probabilities,
       const int32_t *starts, const int32_t *parameters, const double *values,
       const int32_t *modification) {
      EXPECT_EQ(*modification, 0);
      g_rec->blocks.push_back({*stage, *blocks, upTo(probabilities, -1.0), upTo(starts, -1),
                               upTo(parameters, -1), upTo(values, -1.0)});
      return g_rec->answer("addDiscreteBlocks");
    },
    [](void *const *, const int32_t *parameters, const int32_t *type, const int32_t *count,
       const int32_t *first, const int32_t *second, const double *coefficients) {
      g_rec->correlated = *parameters;
      g_rec->correlation_type = *type;
      g_rec->first.assign(first, first + *count);
      g_rec->second.assign(second, second + *count);
      g_rec->coefficients.assign(coefficients, coefficients + *count);
      return g_rec->answer("loadCorrelationMatrix");
    },
    [](void *const *, const int32_t *sizes) {
      g_rec->sample_sizes = upTo(sizes, -1);
      return g_rec->answer("loadSampleSizes");
    },
    [](WORKAREA *, TPOTYPE *, const int32_t *generic, int32_t *code) {
      EXPECT_EQ(*generic, 0);
      *code = g_rec->code;
      // This fake answers through two channels: the library's code through the out parameter, and
      // a status as its result, 2 for failure and 0 for success. The comma expression logs the
      // call and then yields 0; a failing call is not logged.
      return g_rec->failing == "loadNames" ? 2 : (g_rec->answer("loadNames"), 0);
    },
};

class StochasticHandOver : public ::testing::Test {
 protected:
  RecordingHost host;
  Model m;
  Recorder rec;

  void SetUp() override {
    g_rec = &rec;
    m.e.tpo->SPSMSZ = 2;
    // One sample size for each stage after 0. The 0 for stage 1 makes the hand-over fall back on
    // SPSMSZ, so {0, 4} with SPSMSZ 2 is expected to arrive as {1, 2, 4}.
    m.e.tpo->SPSAMPBLK = m.ints({0, 4});
    m.e.tpo->MSGLAST = -1;
  }
  void TearDown() override { g_rec = nullptr; }
  static bool handOver(Model &model) {
    return (handOverStochasticProgram(model.e.work, model.e.tpo, kFake) & 1) != 0;
  }
  bool handOver() { return handOver(m); }
};

TEST_F(StochasticHandOver, EverythingReachesTheSolverModelInOrder) {
  ASSERT_TRUE(handOver());
  EXPECT_EQ(m.e.tpo->MSGLAST, -1);
  // No loadCorrelationMatrix appears because the model declares no correlations. The completed
  // stages are fetched before the distributions go over, so a stage without constraints can end
  // the hand-over first.
  EXPECT_EQ(rec.calls,
            (std::vector<std::string>{"setNumStages", "loadVariableStages", "loadConstraintStages",
                                      "loadNames", "loadStocParData", "getVariableStages",
                                      "getConstraintStages", "addParamDistIndep",
                                      "addDiscreteBlocks", "loadSampleSizes"}));
  EXPECT_EQ(rec.stages, 3);
  // The explicit variables that are not random (x, y); the constraints but the objective.
  EXPECT_EQ(rec.variable_stages, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(rec.constraint_stages, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(rec.parameter_stages, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(rec.parameter_values, (std::vector<double>{10, 6}));
  ASSERT_EQ(rec.continuous.size(), 1u);
  // Random parameters are numbered from 0 among themselves, so r1 (variable 3) is 0 and r2
  // (variable 4) is 1.
  EXPECT_EQ(rec.continuous[0].parameter, 0);
  EXPECT_EQ(rec.continuous[0].code, 811);
  EXPECT_EQ(rec.continuous[0].values, (std::vector<double>{10, 2}));
  ASSERT_EQ(rec.blocks.size(), 1u);
  EXPECT_EQ(rec.blocks[0].stage, 2);
  EXPECT_EQ(rec.blocks[0].blocks, 2);
  EXPECT_EQ(rec.blocks[0].probabilities, (std::vector<double>{0.5, 0.5}));
  // Outcome k covers the entries from starts[k] up to, but not including, starts[k + 1], and the
  // last start closes the last outcome. Outcome 0 is entry 0 (parameter 1, value 5), outcome 1 is
  // entry 1 (parameter 1, value 7).
  EXPECT_EQ(rec.blocks[0].starts, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(rec.blocks[0].parameters, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(rec.blocks[0].values, (std::vector<double>{5, 7}));
  // Stage 0 always samples once; stage 1 takes SPSMSZ, stage 2 its own size.
  EXPECT_EQ(rec.sample_sizes, (std::vector<int32_t>{1, 2, 4}));

  // The fixed variable and the parameters (data) are fixed at stage 0, and so is the solved row;
  // the solver library's completed stages come back; the objective is in the last stage.
  for (int32_t j : {Model::kZ, Model::kP, Model::kOutcA}) {
    EXPECT_EQ(m.stage(j), 0) << j;
    EXPECT_EQ(m.stageMark(j), 1) << j;
  }
  EXPECT_EQ(m.rowStage(5), 0);
  EXPECT_EQ(m.rowStageMark(5), 1);
  EXPECT_EQ(m.stage(Model::kX), 0);
  EXPECT_EQ(m.stage(Model::kY), 1);
  // The model keeps a random parameter's stage negated, so the completed stage 2 of r2 comes back
  // as -2.
  EXPECT_EQ(m.stage(Model::kR2), -2);
  EXPECT_EQ(m.stageMark(Model::kX), 1);
  // Rows 2, 3 and 4 take the completed stages 0, 1 and 2 in turn. The objective, row 1, is not
  // among the constraints sent and gets the last stage, 2.
  EXPECT_EQ((std::vector<int32_t>{m.rowStage(1), m.rowStage(2), m.rowStage(3), m.rowStage(4)}),
            (std::vector<int32_t>{2, 0, 1, 2}));
}

TEST_F(StochasticHandOver, ModelThatIsNotStochasticNeedsNothing) {
  m.e.tpo->SPSTAGES = 0;
  EXPECT_TRUE(handOver());
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(StochasticHandOver, ALaterStageWithoutConstraintsNamesTheLowest) {
  // No constraint is in stage 1, so message 322 has to carry 1. The hand-over ends there, before a
  // distribution is added.
  rec.completed_constraint_stages = {0, 2, 2};
  EXPECT_FALSE(handOver());
  EXPECT_EQ(m.e.tpo->MSGLAST, 322);
  EXPECT_EQ(m.e.tpo->MSGINT[1], 1);
  EXPECT_TRUE(rec.continuous.empty());
}

TEST_F(StochasticHandOver, DiscreteOutcomesFromAttributesWithoutProbabilitiesAreEquallyLikely) {
  const int32_t t = m.addTable("@SPDISTTABLE1", {0, Model::kOutcomeAttribute, 0});
  // Puts r2 on the new table instead of DEMAND. Its outcomes are OUTC(A) = 3 and OUTC(B) = 4 at
  // 1/2 each; the 0.25 and 0.75 in PROB play no part because the table does not name that
  // attribute.
  m.replaceDistribution(2, {0, static_cast<double>(t), 0, 1, Model::kR2});
  ASSERT_TRUE(handOver());
  ASSERT_EQ(rec.blocks.size(), 1u);
  EXPECT_EQ(rec.blocks[0].probabilities, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(rec.blocks[0].values, (std::vector<double>{3, 4}));
}

TEST_F(StochasticHandOver, CorrelationsGoByIndexAmongTheRandomParameters) {
  m.e.tpo->SPCORBLK = m.doubles({Model::kR2, Model::kR1, -0.5});
  m.e.tpo->SPCORCNT = 3;
  m.e.tpo->SPCORTYPE = 2;
  ASSERT_TRUE(handOver());
  EXPECT_EQ(rec.correlated, 2);
  EXPECT_EQ(rec.correlation_type, 2);
  // The declared triple names r2 first, so first receives its index 1 and second receives 0 for
  // r1: the order within the pair is kept.
  EXPECT_EQ(rec.first, (std::vector<int32_t>{1}));
  EXPECT_EQ(rec.second, (std::vector<int32_t>{0}));
  EXPECT_EQ(rec.coefficients, (std::vector<double>{-0.5}));
}

// How each refusal of the solver library is reported: the message, and for message 191 the
// code and the routine named in it.
TEST_F(StochasticHandOver, FailuresOfTheSolverLibrary) {
  struct Case {
    const char *routine;
    int32_t code;
    bool ok;
    int32_t message;
    const char *named;
  };
  const Case cases[] = {
      {"loadSampleSizes", 2381, true, -1, ""},  // no continuously distributed parameters
      {"loadSampleSizes", 2371, false, 326, ""},
      {"loadSampleSizes", 2029, false, 191, "ZKloadSampleSizes"},
      {"setNumStages", 2010, false, 191, "ZKsetNumStages"},
      {"getConstraintStages", 2009, false, 191, "ZKgetConstraintStages"},
      {"addParamDistIndep", 2348, false, 191, "ZKaddContinuousIndep"},
      {"addDiscreteBlocks", 2047, false, 191, "ZKaddDiscreteBlocks"},
      {"loadNames", 2001, false, 191, "ZKloadNames"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.routine + std::string(" ") + std::to_string(c.code));
    Model local;
    // Assigning into rec drops the previous case's log while g_rec still points at the same
    // object. The model is new for each case too, because a hand-over writes stages and marks into
    // it.
    rec = Recorder{};
    rec.failing = c.routine;
    rec.code = c.code;
    local.e.tpo->MSGLAST = -1;
    EXPECT_EQ(handOver(local), c.ok);
    EXPECT_EQ(local.e.tpo->MSGLAST, c.message);
    if (c.message == 191) {
      EXPECT_EQ(local.e.tpo->MSGINT[1], c.code);
      EXPECT_EQ(std::string(local.e.tpo->MSGTEXT, std::strlen(c.named)), c.named);
    }
  }
}

TEST_F(StochasticHandOver, AnInvalidCorrelationMatrixIsMessage310) {
  m.e.tpo->SPCORBLK = m.doubles({Model::kR1, Model::kR2, 2.0});
  m.e.tpo->SPCORCNT = 3;
  // The fake refuses because of failing, not because 2.0 is out of range for a correlation. Code
  // 2047 from addDiscreteBlocks gives message 191, so the message depends on the routine as well
  // as on the code.
  rec.failing = "loadCorrelationMatrix";
  rec.code = 2047;
  EXPECT_FALSE(handOver());
  EXPECT_EQ(m.e.tpo->MSGLAST, 310);
}

TEST_F(StochasticHandOver, AFailedDeclarationCheckEndsTheHandOver) {
  m.e.tpo->SPDSTCNT = 1;  // r2 without distribution
  EXPECT_FALSE(handOver());
  EXPECT_EQ(m.e.tpo->MSGLAST, 323);
  EXPECT_TRUE(rec.continuous.empty());
}

TEST_F(StochasticHandOver, AnUnknownDistributionNumberIsAnInternalError) {
  m.replaceDistribution(1, {30, 0, 0, 1, Model::kR1});
  EXPECT_FALSE(handOver());
  EXPECT_EQ(host.callsNamed({"SIGBOXF"}),
            (std::vector<std::string>{"SIGBOXF(UNKNOWN DISTRIBUTION)"}));
}

// The engine's own calls reach the library, which refuses the first of them for a missing
// solver model.
TEST_F(StochasticHandOver, TheEnginesCallsReachTheLibrary) {
  EXPECT_FALSE((STOCHANDOVER(m.e.work, m.e.tpo) & 1) != 0);
  EXPECT_EQ(m.e.tpo->MSGLAST, 191);
  EXPECT_EQ(m.e.tpo->MSGINT[1], ZKERR_NULL_POINTER);
  EXPECT_EQ(std::string(m.e.tpo->MSGTEXT, 14), "ZKsetNumStages");
}

}  // namespace
