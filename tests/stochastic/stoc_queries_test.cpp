// Reading a stochastic model back: stages in the caller's numbering, sample sizes, the
// aggregation scheme, stored events, the names of stages, parameters and scenarios with their
// lookups (names loaded later are found, a name given twice is bad input, long names are cut to
// the documented size).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "model/solver_model.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// The stages are interleaved in the caller's numbering, so a query that answered in the sorted
// order would give visibly wrong rows and columns. SetUp loads no stages, which lets the tests
// check the refusals before load_stages first.
class StocQueries : public ModelFixture {
 protected:
  // Five rows and four columns; rows 1 and 3 and columns 0 and 3 belong to stage 1, so the
  // stage sort moves them.
  void SetUp() override {
    ModelFixture::SetUp();
    const std::vector<double> cost(4, 1), rhs{1, 2, 3, 4, 5}, lower(4, 0), upper(4, 10);
    // Columns 0 and 3 have entries in rows 1 and 3 only, and columns 1 and 2 in rows 0, 2 and 4.
    // The given stages therefore split the matrix into two blocks with no coefficient between
    // them.
    const std::vector<int> begin{0, 2, 4, 5, 7}, rows{1, 3, 0, 2, 4, 1, 3};
    const std::vector<double> values{1, 3, 5, 2, 4, 6, 8};
    ASSERT_EQ(ZKloadLPData(model, 5, 4, 1, 0, cost.data(), rhs.data(), "LLLLL", 7, begin.data(),
                           nullptr, values.data(), rows.data(), lower.data(), upper.data()),
              0);
  }
  int load_stages() { return ZKloadStageData(model, 2, row_stages, col_stages); }
  // Gives the model the stage names `names` as a file reader stores them.
  void set_stage_names(const std::vector<std::string> &names) {
    // The old buffers are released first, so a test can replace the names within one model.
    mem_free_and_null(&model->stagename_text);
    mem_free_and_null(&model->stagename_offsets);
    std::string text;
    std::vector<int32_t> offsets;
    for (const std::string &n : names) {
      // Each offset is the byte where a name starts, and each name ends with a zero byte. FIRST
      // and SECOND give the offsets 0 and 6 in a text of 13 bytes.
      offsets.push_back(static_cast<int32_t>(text.size()));
      text += n;
      text.push_back('\0');
    }
    // The buffers stay with the model after this, so they come from the allocator whose release
    // function is used on them above.
    ASSERT_EQ(mem_alloc_bytes(&model->stagename_text, text.size(), __FILE__, __LINE__), 0);
    ASSERT_EQ(mem_alloc_ints(&model->stagename_offsets, offsets.size() + 1, __FILE__, __LINE__), 0);
    std::memcpy(model->stagename_text, text.data(), text.size());
    std::memcpy(model->stagename_offsets, offsets.data(), offsets.size() * sizeof(int32_t));
    model->num_stage_names = static_cast<int32_t>(names.size());
  }
  const int row_stages[5] = {0, 1, 0, 1, 0};
  const int col_stages[4] = {1, 0, 0, 1};
};

// The stages must read back exactly as they were given, although the sort has moved rows 1 and 3
// and columns 0 and 3.
TEST_F(StocQueries, StagesComeBackInTheCallersNumberingAfterTheStageSort) {
  int stages[5] = {};
  EXPECT_EQ(ZKgetConstraintStages(model, stages), ZKERR_STOC_NOT_LOADED);
  ASSERT_EQ(load_stages(), 0);
  ASSERT_EQ(ZKgetConstraintStages(model, stages), 0);
  EXPECT_EQ(std::vector<int>(stages, stages + 5), std::vector<int>(row_stages, row_stages + 5));
  ASSERT_EQ(ZKgetVariableStages(model, stages), 0);
  EXPECT_EQ(std::vector<int>(stages, stages + 4), std::vector<int>(col_stages, col_stages + 4));
  EXPECT_EQ(ZKgetVariableStages(model, nullptr), ZKERR_NULL_POINTER);
  // Both entries start at 7, so the -1 of a stage without a sample size must have been written by
  // the call.
  int sizes[2] = {7, 7};
  ASSERT_EQ(ZKgetSampleSizes(model, sizes), 0);
  EXPECT_EQ(sizes[0], -1);
  EXPECT_EQ(sizes[1], -1);
}

// A scheme that was never given and a scheme of length 0 are different: the first is not
// available, the second is returned with length 0.
TEST_F(StocQueries, TheAggregationSchemeComesBackAsKeptAlsoWhenEmpty) {
  ASSERT_EQ(load_stages(), 0);
  int scheme[3] = {}, length = -1;
  EXPECT_EQ(ZKgetStageAggScheme(model, scheme, &length), ZKERR_INFO_NOT_AVAILABLE);
  const int given[] = {0, 0, 1};
  ASSERT_EQ(ZKaggregateStages(model, given, 3), 0);
  ASSERT_EQ(ZKgetStageAggScheme(model, scheme, &length), 0);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(scheme[2], 1);
  ASSERT_EQ(ZKaggregateStages(model, given, 0), 0);
  // With nothing to copy, the array may be null and only the length is written.
  ASSERT_EQ(ZKgetStageAggScheme(model, nullptr, &length), 0);
  EXPECT_EQ(length, 0);
}

// The event is added and read back by the caller's row number 3. Its stage was never passed in:
// the 1 comes from the stage of that row.
TEST_F(StocQueries, StoredEventsAndScenariosComeBackAsAdded) {
  ASSERT_EQ(load_stages(), 0);
  int kind = 0, stage = -1, row = -1, col = -1, stv = -1, n = 0, rule = -1;
  // Without any event the answer is that nothing is available. Once one exists, an index past the
  // end is an index error instead.
  EXPECT_EQ(
      ZKgetDiscreteIndep(model, 0, &kind, &stage, &row, &col, &stv, &n, nullptr, nullptr, &rule),
      ZKERR_INFO_NOT_AVAILABLE);
  const double probs[] = {0.5, 0.5}, values[] = {7, 9};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 3, -5, 0, 2, probs, values, 1), 0);
  double got_probs[2] = {}, got_values[2] = {};
  ASSERT_EQ(ZKgetDiscreteIndep(model, 0, &kind, &stage, &row, &col, &stv, &n, got_probs, got_values,
                               &rule),
            0);
  // 702 is the code of a DISCRETE distribution, and the last two numbers are the two outcomes and
  // the rule 1 given with the event.
  EXPECT_EQ(std::vector<int>({kind, stage, row, col, n, rule}),
            std::vector<int>({702, 1, 3, -5, 2, 1}));
  EXPECT_EQ(got_values[1], 9);
  EXPECT_EQ(ZKgetDiscreteIndep(model, 1, &kind, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
            ZKERR_INDEX_OUT_OF_RANGE);
  // Block events are counted apart from independent ones, so index 0 is out of range here although
  // an event is stored.
  EXPECT_EQ(ZKgetDiscreteBlocks(model, 0, &kind, &stage, &n, nullptr, &rule),
            ZKERR_INDEX_OUT_OF_RANGE);
  double value = 0;
  // The model was loaded as a matrix and has no numbered parameters to read. The next call shows
  // that two null outputs are refused with a different code.
  EXPECT_EQ(ZKgetStocParData(model, nullptr, &value), ZKERR_STOC_NO_CORE_PARAMS);
  EXPECT_EQ(ZKgetStocParData(model, nullptr, nullptr), ZKERR_NULL_POINTER);
  // The event gives the tree its scenarios, but none was added explicitly, so there is no scenario
  // 0 to return.
  EXPECT_EQ(ZKgetScenario(model, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
            ZKERR_INDEX_OUT_OF_RANGE);
}

// The names are replaced while the model lives. The lookup must follow, so a table built for the
// first list may not answer for the second.
TEST_F(StocQueries, StageNamesAndTheirLookupSeeTheNamesLoadedLast) {
  int index = 7;
  char name[ZK_STOC_NAME_SIZE] = {};
  EXPECT_EQ(ZKgetStageIndex(model, "FIRST", &index), ZKERR_INFO_NOT_AVAILABLE);  // no record
  ASSERT_EQ(load_stages(), 0);
  EXPECT_EQ(ZKgetStageName(model, 0, name), ZKERR_INFO_NOT_AVAILABLE);  // no names
  EXPECT_EQ(ZKgetStageIndex(model, "FIRST", &index), ZKERR_INFO_NOT_AVAILABLE);
  // A failed lookup resets the index to -1, so the 7 it started with must be gone.
  EXPECT_EQ(index, -1);
  set_stage_names({"FIRST", "SECOND"});
  ASSERT_EQ(ZKgetStageName(model, 1, name), 0);
  EXPECT_STREQ(name, "SECOND");
  EXPECT_EQ(ZKgetStageName(model, 2, name), ZKERR_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(ZKgetStageIndex(model, "SECOND", &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ZKgetStageIndex(model, "THIRD", &index), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(index, -1);
  set_stage_names({"EARLY", "LATE"});
  ASSERT_EQ(ZKgetStageIndex(model, "LATE", &index), 0);
  EXPECT_EQ(index, 1);
  // SECOND was found a moment ago in the old list and must now be missing.
  EXPECT_EQ(ZKgetStageIndex(model, "SECOND", &index), ZKERR_INDEX_OUT_OF_RANGE);
  // A name longer than the documented size is cut to it.
  set_stage_names({std::string(400, 'x'), "LATE"});
  ASSERT_EQ(ZKgetStageName(model, 0, name), 0);
  // One character of the size is kept for the terminating zero.
  EXPECT_EQ(std::string(name), std::string(ZK_STOC_NAME_SIZE - 1, 'x'));
}

// As long as no names are loaded, a default is made from the index. Loaded names replace the
// default altogether, and then the index must lie within the list.
TEST_F(StocQueries, ScenarioNamesDefaultByTheFormatAndTwinNamesAreBadInput) {
  char name[ZK_STOC_NAME_SIZE] = {};
  int index = 7;
  EXPECT_EQ(ZKgetScenarioName(model, 0, name), ZKERR_STOC_NOT_LOADED);
  EXPECT_EQ(ZKgetScenarioName(nullptr, 0, name), ZKERR_NULL_POINTER);
  // A null model is reported differently by the two calls: the name query names the null pointer,
  // while the index lookup says the information is not available.
  EXPECT_EQ(ZKgetScenarioIndex(nullptr, "A", &index), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(load_stages(), 0);
  ASSERT_EQ(ZKgetScenarioName(model, 3, name), 0);
  EXPECT_STREQ(name, "_SC000003");
  ASSERT_EQ(ZKgetScenarioName(model, -1, name), 0);  // the default takes any index
  // The number is padded with zeros to six places and the sign takes one of them, so -1 becomes
  // -00001.
  EXPECT_STREQ(name, "_SC-00001");
  StocData *sd = model->stoc_data;
  // LOW appears twice, which spoils the whole list: even HIGH, which is unique, cannot be looked
  // up.
  spex_set_scenario_names(sd, {"LOW", "HIGH", "LOW"});
  EXPECT_EQ(ZKgetScenarioIndex(model, "HIGH", &index), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(index, -1);
  spex_set_scenario_names(sd, {"LOW", "HIGH", std::string(300, 'm')});
  ASSERT_EQ(ZKgetScenarioIndex(model, "HIGH", &index), 0);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(ZKgetScenarioName(model, 2, name), 0);
  EXPECT_EQ(std::string(name), std::string(ZK_STOC_NAME_SIZE - 1, 'm'));
  EXPECT_EQ(ZKgetScenarioName(model, 3, name), ZKERR_INDEX_OUT_OF_RANGE);
  // The index -1 got a default name above, but with names loaded it is refused.
  EXPECT_EQ(ZKgetScenarioName(model, -1, name), ZKERR_INDEX_OUT_OF_RANGE);
}

// Names can be loaded before any stochastic data exists. Lookup by name is refused because this
// model was loaded as a matrix and not as instruction lists.
TEST_F(StocQueries, ParameterNamesAreCutAndLookedUpOnlyForInstructionLists) {
  std::string longer(300, 'p');
  char *names[] = {longer.data()};
  ASSERT_EQ(ZKloadStocParNames(model, 1, names), 0);
  char name[ZK_STOC_NAME_SIZE] = {};
  ASSERT_EQ(ZKgetStocParName(model, 0, name), 0);
  EXPECT_EQ(std::string(name), std::string(ZK_STOC_NAME_SIZE - 1, 'p'));
  // Only one name was loaded, so index 1 gets a default name. Scenario names differ here: once
  // they are loaded, an index past the end is an error.
  ASSERT_EQ(ZKgetStocParName(model, 1, name), 0);
  EXPECT_STREQ(name, "SP000001");
  int index = 7;
  EXPECT_EQ(ZKgetStocParIndex(model, longer.c_str(), &index), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(index, -1);
}

}  // namespace

namespace {

// The refusals before the matrix is loaded come in steps: without a record the model counts as not
// loaded, and with a record but no matrix the information is not available.
TEST_F(StocQueries, TheStoredTargetCorrelationComesBackAndSamplesNeedTwoParameters) {
  int nonzeros = 0, rows[4] = {}, cols[4] = {};
  double values[4] = {};
  EXPECT_EQ(ZKgetCorrelationMatrix(model, 0, -1, &nonzeros, rows, cols, values),
            ZKERR_STOC_NOT_LOADED);
  ASSERT_EQ(load_stages(), 0);
  EXPECT_EQ(ZKgetCorrelationMatrix(model, 0, -1, &nonzeros, rows, cols, values),
            ZKERR_INFO_NOT_AVAILABLE);
  const double probs[] = {0.5, 0.5}, outcomes[] = {7, 9};
  // Both events lie in stage 1 and have their own parameter, which the correlation requires.
  ASSERT_EQ(ZKaddDiscreteIndep(model, 1, -5, 0, 2, probs, outcomes, 0), 0);
  ASSERT_EQ(ZKaddDiscreteIndep(model, 3, -5, 0, 2, probs, outcomes, 0), 0);
  const int one[] = {0}, other[] = {1};
  const double half[] = {0.5};
  ASSERT_EQ(ZKloadCorrelationMatrix(model, 2, ZK_CORR_PEARSON, 1, one, other, half), 0);
  // A kind of -1 asks for the target matrix as loaded. The query with ZK_CORR_PEARSON further down
  // asks for the correlation of the samples instead.
  ASSERT_EQ(ZKgetCorrelationMatrix(model, 0, -1, &nonzeros, rows, cols, values), 0);
  // One entry was given, 0.5 at (0, 1). The two diagonal entries are added to it, which makes 3,
  // and the given entry comes first.
  ASSERT_EQ(nonzeros, 3);  // the unit diagonal completed
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(cols[0], 1);
  EXPECT_EQ(values[0], 0.5);
  // Discrete events get their samplers from the sampling of the tree, which has not run.
  EXPECT_EQ(ZKgetCorrelationMatrix(model, 0, ZK_CORR_PEARSON, &nonzeros, rows, cols, values),
            ZKERR_INFO_NOT_AVAILABLE);
}

}  // namespace

namespace {

// x0 + x1 minimized, x0 + p1 >= 0 in stage 0 and x1 + p0 >= 0 in stage 1, as instruction lists:
// the parameters are numbered 0 and 1, in the other order than the lists use them.
class InstructionParameters : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // The lists are in postfix order, with each push followed by its operand. Each of the three
    // expressions takes five integers, so the objective starts at 0, the constraints at 5 and 10,
    // and the total is 15.
    const int code[] = {EP_PUSH_VAR, 0, EP_PUSH_VAR,  1, EP_PLUS,
                        EP_PUSH_VAR, 0, EP_PUSH_SVAR, 1, EP_PLUS,
                        EP_PUSH_VAR, 1, EP_PUSH_SVAR, 0, EP_PLUS};
    const int sense = 1, obj_begin = 0, obj_length = 5, con_begin[] = {5, 10},
              con_length[] = {5, 5};
    const double numbers[] = {1.0}, lower[] = {0, 0}, upper[] = {10, 10}, start[] = {0, 0};
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    ASSERT_EQ(ZKloadInstruct(model, 2, 1, 2, 1, &sense, "GG", "CC", code, 15, nullptr, numbers,
                             start, &obj_begin, &obj_length, con_begin, con_length, lower, upper),
              0);
    // One array serves rows and columns, since row 0 and x0 are in stage 0 and row 1 and x1 in
    // stage 1.
    const int stages[] = {0, 1};
    ASSERT_EQ(ZKloadStageData(model, 2, stages, stages), 0);
  }
};

// Parameter 0 appears in the second constraint and parameter 1 in the first, so the right stages
// are {1, 0}. Numbering the parameters by their first use would swap both stages and values.
TEST_F(InstructionParameters, StagesAndCoreValuesGoToTheParametersByTheirNumbers) {
  int stages[2] = {-7, -7};
  double values[2] = {-7, -7};
  const int given_stages[] = {1, 0};
  const double given_values[] = {4.5, 6};
  ASSERT_EQ(ZKloadStocParData(model, given_stages, given_values), 0);
  ASSERT_EQ(ZKgetStocParData(model, stages, values), 0);
  EXPECT_EQ(std::vector<int>(stages, stages + 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(std::vector<double>(values, values + 2), (std::vector<double>{4.5, 6}));
  // A stage beyond the model's: the parameters before it keep what they were given.
  const int beyond[] = {0, 2};
  const double other[] = {1, 2};
  EXPECT_EQ(ZKloadStocParData(model, beyond, other), ZKERR_STOC_BAD_STAGE_INDEX);
  ASSERT_EQ(ZKgetStocParData(model, nullptr, values), 0);
  // Parameter 0 was stored before the stage 2 of parameter 1 was found invalid, so the refused
  // call has replaced its 4.5 by 1.
  EXPECT_EQ(values[0], 1);
  // Without arrays the stages stay and the values are 0.
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  ASSERT_EQ(ZKgetStocParData(model, stages, values), 0);
  // This 0 was left by the refused call, as the successful load before it had given parameter 0
  // the stage 1.
  EXPECT_EQ(stages[0], 0);
  EXPECT_EQ(values[1], 0);
}

// Row stages to deduce wait for the parameters' stages: x0 + p1 takes p1's stage 0, x1 + p0
// p0's stage 1, and x1 rises with its row.
TEST_F(InstructionParameters, RowStagesToDeduceTakeTheStagesOfTheirParameters) {
  const int rows[] = {-1, -1}, cols[] = {0, -1};
  // The fixture has loaded stages already. They may be replaced here because no event has been
  // added yet.
  ASSERT_EQ(ZKloadStageData(model, 2, rows, cols), 0);
  // The load succeeds but leaves the work open, as the rows use parameters whose stages are not
  // known yet.
  EXPECT_NE(model->stoc_data->structure.flags & kStocStageToDeduce, 0u);
  const int parameter_stages[] = {1, 0};
  const double values[] = {1, 2};
  // With the stages of the parameters given, this call completes the row and column stages that
  // were left open.
  ASSERT_EQ(ZKloadStocParData(model, parameter_stages, values), 0);
  int row_stages[2] = {-7, -7}, col_stages[2] = {-7, -7};
  ASSERT_EQ(ZKgetConstraintStages(model, row_stages), 0);
  ASSERT_EQ(ZKgetVariableStages(model, col_stages), 0);
  EXPECT_EQ(std::vector<int>(row_stages, row_stages + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(std::vector<int>(col_stages, col_stages + 2), (std::vector<int>{0, 1}));
}

// The name demand moves from index 0 to index 1, so a lookup that still used the first list would
// return 0. The name price exists only in the first list and must be gone.
TEST_F(InstructionParameters, ParameterLookupsSeeTheNamesLoadedLast) {
  std::string first[] = {"demand", "price"}, second[] = {"cost", "demand"};
  char *names[] = {first[0].data(), first[1].data()};
  ASSERT_EQ(ZKloadStocParNames(model, 2, names), 0);
  int index = -7;
  ASSERT_EQ(ZKgetStocParIndex(model, "price", &index), 0);
  EXPECT_EQ(index, 1);
  names[0] = second[0].data();
  names[1] = second[1].data();
  ASSERT_EQ(ZKloadStocParNames(model, 2, names), 0);
  ASSERT_EQ(ZKgetStocParIndex(model, "demand", &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ZKgetStocParIndex(model, "price", &index), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(index, -1);
}

}  // namespace
