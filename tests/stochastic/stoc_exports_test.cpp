// The exports that make a loaded core stochastic and the stochastic information query: stage
// counts and stage arrays, the checks of the stage assignment, refused calls that change
// nothing, the query before a solve, and app0110 built by hand through the exports.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "core/linalg_containers.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "stochastic/spex.h"
#include "tests/stochastic/smps_fixture.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// SetUp loads only the core, and model->stoc_data stays null until a test loads stages, sets their
// count or makes a query. The helpers that add data return the export's code instead of asserting,
// so a test can also expect a refusal.
class StocExports : public ModelFixture {
 protected:
  // Rows 0-2 and columns 0-1 in stage 0, rows 3-4 and columns 2-3 in stage 1.
  void SetUp() override {
    ModelFixture::SetUp();
    const std::vector<double> cost(4, 1), rhs{1, 2, 3, 4, 5}, lower(4, 0), upper(4, 10);
    // The matrix is stored by columns: column 0 holds rows 0, 1 and 3, column 1 rows 0 and 2,
    // column 2 row 3 and column 3 row 4. Row 3 is the one row that links the two stages, through
    // its entry in column 0.
    const std::vector<int> begin{0, 3, 5, 6, 7}, rows{0, 1, 3, 0, 2, 3, 4};
    const std::vector<double> values{1, 3, 5, 2, 4, 6, 8};
    ASSERT_EQ(ZKloadLPData(model, 5, 4, 1, 0, cost.data(), rhs.data(), "LLLLL", 7, begin.data(),
                           nullptr, values.data(), rows.data(), lower.data(), upper.data()),
              0);
  }
  // The stochastic data with its log lines kept.
  void keep_log() {
    // The stochastic record must exist already, since it is used without a check. Call this after
    // a stage count, a stage load or a query has made it.
    StocData *data = model->stoc_data;
    data->log_user = &log;
    // The lambda captures nothing, so it converts to a plain function pointer; the vector to fill
    // reaches it through log_user.
    data->log_fn = [](StocData *, const char *text, void *user) {
      static_cast<std::vector<std::string> *>(user)->push_back(text);
    };
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 1), 0);
  }
  // These are the stages that the fixture's comment describes. The call works again until an event
  // is loaded, and then answers ZKERR_STOC_ALREADY_LOADED.
  int load_two_stages() {
    const int rows[] = {0, 0, 0, 1, 1}, cols[] = {0, 0, 1, 1};
    return ZKloadStageData(model, 2, rows, cols);
  }
  // Makes the right-hand side (column code -5) of a row random with n equally likely outcomes, for
  // example three of probability 1/3. All outcomes have the value 2, because the tests that use
  // this depend on the number of outcomes and not on their values.
  int add_rhs_event(int row, int n) {
    std::vector<double> probs(static_cast<size_t>(n), 1.0 / n), values(static_cast<size_t>(n), 2);
    return ZKaddDiscreteIndep(model, row, -5, 0, n, probs.data(), values.data(), 0);
  }
  // A query that fails is reported with its item and index but does not end the test. The start
  // value -7 then makes an answer that was never written easy to recognise.
  int info_int(int item, int index = -1) {
    int value = -7;
    EXPECT_EQ(ZKgetStocInfo(model, item, index, &value), 0) << item << " " << index;
    return value;
  }
  // What the stochastic data holds of the stage structure and the random data.
  std::string fingerprint() const {
    // Two equal strings mean the same stage count, flags, event, scenario and chance set counts,
    // and the same stage lists. The contents of the events are not part of it, so a changed
    // probability would go unnoticed here.
    const StocData *d = model->stoc_data;
    if (!d) return "none";
    std::ostringstream out;
    const StocStructure &s = d->structure;
    out << s.stage_count << ' ' << s.flags << ' ' << d->flags << ' ' << d->event_tree.event_count
        << ' ' << d->event_tree.scenario_count << ' ' << d->chance_sets.size() << ':';
    for (int t : s.row_stage) out << ' ' << t;
    // The colon keeps the row stages apart from the column stages, so a value that moved from one
    // list to the other still changes the string.
    out << ':';
    for (int t : s.col_stage) out << ' ' << t;
    return out.str();
  }
  // The whole line must match, including its leading and trailing line breaks.
  bool logged(const std::string &line) const {
    for (const std::string &l : log)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> log;
};

// A query on a model without stochastic data creates an empty record and answers from it: no
// stages and status 12. Results that need a solve are refused.
TEST_F(StocExports, TheQueryBeforeAnyStochasticDataMakesTheRecord) {
  int stages = -1;
  ASSERT_EQ(ZKgetStocInfo(model, ZK_IINFO_STOC_NUM_STAGES, -1, &stages), 0);
  EXPECT_EQ(stages, 0);
  EXPECT_NE(model->stoc_data, nullptr);
  double value = 0;
  // A refused result still writes its output: the value becomes 1e30, not the 0 it started with.
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(value, 1e30);
  for (int item : {ZK_DINFO_STOC_EVPI, ZK_DINFO_STOC_EVMU, ZK_IINFO_STOC_NUM_NBF_CUTS,
                   ZK_IINFO_STOC_NUM_NBO_CUTS, 2220, 2223, 9999})
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &value), ZKERR_INFO_NOT_AVAILABLE) << item;
  // Sums over no stages are 0.
  EXPECT_EQ(info_int(2230), 0);
  EXPECT_EQ(info_int(2232), 0);
  EXPECT_EQ(info_int(ZK_IINFO_STOC_STATUS), 12);
  EXPECT_EQ(ZKgetStocInfo(nullptr, ZK_IINFO_STOC_NUM_STAGES, -1, &stages), ZKERR_NULL_POINTER);
}

// The status and results are written straight into the record, so no solver runs. Statuses 1 and 4
// release the objective value, while 3 and 12 hold it back even though 42 is stored.
TEST_F(StocExports, ResultsAnswerAfterASolveOfTheirStatus) {
  int stages = 0;
  // This query is needed for its side effect: it creates the record that the next line reads.
  ASSERT_EQ(ZKgetStocInfo(model, ZK_IINFO_STOC_NUM_STAGES, -1, &stages), 0);
  StocData *data = model->stoc_data;
  data->obj_value = 42;
  data->evmu = 1e30;
  struct Case {
    int status, evobj, evmu;
  } cases[] = {{1, 0, ZKERR_INFO_NOT_AVAILABLE},
               {4, 0, ZKERR_INFO_NOT_AVAILABLE},
               {3, ZKERR_INFO_NOT_AVAILABLE, ZKERR_INFO_NOT_AVAILABLE},
               {12, ZKERR_INFO_NOT_AVAILABLE, ZKERR_INFO_NOT_AVAILABLE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    data->solve_status = c.status;
    double value = 0;
    EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &value), c.evobj);
    EXPECT_EQ(value, c.evobj == 0 ? 42 : 1e30);
    // An EVMU of 1e30 was never computed, whatever the status.
    EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVMU, -1, &value), c.evmu);
  }
  // With a computed value and status 1 the same query succeeds, so the refusals for statuses 1 and
  // 4 above came from the 1e30.
  data->evmu = 3.5;
  data->solve_status = 1;
  double evmu = 0;
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVMU, -1, &evmu), 0);
  EXPECT_EQ(evmu, 3.5);
}

// The model's own record has stages but no events, so a scenario count of 5 can only come from the
// derived record.
TEST_F(StocExports, TheQueryAnswersFromASampledTree) {
  ASSERT_EQ(load_two_stages(), 0);
  int error = 0;
  StocData *derived = spex_new_stoc_data(model, &error);
  ASSERT_NE(derived, nullptr);
  derived->structure.stage_count = 2;
  // The entries are the first node of each stage, closed by the node total: stage 0 has node 0 and
  // stage 1 has nodes 1 to 5, which makes 6 - 1 = 5 scenarios.
  derived->event_tree.first_node = {0, 1, 6};
  derived->event_tree.first_node_real = {0, 1, 6};
  // The flag marks the hand-made tree as set up.
  derived->flags |= kStocTreeInitialized;
  // The record is handed to the model and is not released by the test.
  model->stoc_derived = derived;
  double scenarios = 0;
  ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_NUM_SCENARIOS, -1, &scenarios), 0);
  EXPECT_EQ(scenarios, 5.0);
}

// The valid stages are 0 and 1, so -1 and 2 lie just outside on either side. Unlike the refused
// results before a solve, these refusals leave the output as it was.
TEST_F(StocExports, PerStageItemsRefuseAStageOutsideTheModel) {
  ASSERT_EQ(load_two_stages(), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  ASSERT_EQ(add_rhs_event(3, 3), 0);
  for (int index : {-1, 2}) {
    int value = -7;
    EXPECT_EQ(ZKgetStocInfo(model, 2225, index, &value), ZKERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(value, -7);
  }
  int value = -7;
  // Item 2210 reports a bad stage with another code than item 2225 does, so callers cannot test
  // for a single one.
  EXPECT_EQ(ZKgetStocInfo(model, 2210, 2, &value), ZKERR_PARAMETER_OUT_OF_RANGE);
  // The one event sits on row 3, which belongs to stage 1. That gives 1 for stage 1 and 0 for
  // stage 0, and its three outcomes give the 3 of item 2225.
  EXPECT_EQ(info_int(2210, 1), 1);
  EXPECT_EQ(info_int(2210, 0), 0);
  EXPECT_EQ(info_int(ZK_IINFO_NUM_SPARS), 1);
  EXPECT_EQ(info_int(2225, 1), 3);
  EXPECT_EQ(info_int(2242, 0), 2);
  EXPECT_EQ(info_int(2243, 0), 3);
}

// A refused count must not overwrite the earlier one: after 0 and -3 the model still reports 2.
TEST_F(StocExports, AStageCountOfZeroIsRefusedAndTheCountStays) {
  ASSERT_EQ(ZKsetNumStages(model, 2), 0);
  EXPECT_EQ(ZKsetNumStages(model, 0), ZKERR_STOC_BAD_CORE_STAGES);
  EXPECT_EQ(ZKsetNumStages(model, -3), ZKERR_STOC_BAD_CORE_STAGES);
  EXPECT_EQ(info_int(ZK_IINFO_STOC_NUM_STAGES), 2);
  EXPECT_EQ(ZKsetNumStages(nullptr, 2), ZKERR_NULL_POINTER);
}

// Row 2 is alone in stage 1 and no column has that stage. The separate stage loads accept this,
// and the check comes with ZKloadStocParData.
TEST_F(StocExports, AStageWithRowsButNoColumnIsRefused) {
  ASSERT_EQ(ZKsetNumStages(model, 3), 0);
  // This has to follow ZKsetNumStages, which makes the record that the log is attached to.
  keep_log();
  const int rows[] = {0, 0, 1, 2, 2}, cols[] = {0, 0, 2, 2};
  ASSERT_EQ(ZKloadConstraintStages(model, rows), 0);
  ASSERT_EQ(ZKloadVariableStages(model, cols), 0);
  EXPECT_EQ(ZKloadStocParData(model, nullptr, nullptr), ZKERR_STOC_STAGE_NO_COLUMNS);
  EXPECT_TRUE(logged("\n***Warning: No columns were assigned to stage 1.\n"));
  // The refusal comes before the core is decomposed, so the flag must still be clear.
  EXPECT_FALSE(model->stoc_data->structure.flags & kStocDecomposed);

  // A stage without rows only warns.
  const int fewer_rows[] = {0, 0, 0, 2, 2}, all_cols[] = {0, 1, 2, 2};
  // The lines of the first attempt are dropped, so the warning found below belongs to the second.
  log.clear();
  ASSERT_EQ(ZKloadConstraintStages(model, fewer_rows), 0);
  ASSERT_EQ(ZKloadVariableStages(model, all_cols), 0);
  // Only the code for missing columns is ruled out, and the call is not required to return 0. Rows
  // 0 and 2 are in stage 0 here but use column 1 of stage 1.
  EXPECT_NE(ZKloadStocParData(model, nullptr, nullptr), ZKERR_STOC_STAGE_NO_COLUMNS);
  EXPECT_TRUE(logged("\n***Warning: No rows were assigned to stage 1.\n"));
}

// Rows 0-2 use stage-0 columns only, row 3 a column of stage 1, row 4 only column 3: the
// stages the fixture gives by hand come out of the deduction, at once when the stages are loaded
// together, by ZKloadStocParData when they were loaded one list at a time.
TEST_F(StocExports, StagesToDeduceComeFromTheColumnsOfTheRows) {
  // A stage of -1 is to be deduced. Row 3, for example, uses column 0 of stage 0 and column 2 of
  // stage 1 and gets the later stage, 1.
  const std::vector<int> rows{0, 0, 0, 1, 1}, cols{0, 0, 1, 1};
  const int some_rows[] = {0, -1, -1, -1, -1}, some_cols[] = {0, -1, 1, 1};
  ASSERT_EQ(ZKloadStageData(model, 2, some_rows, some_cols), 0);
  EXPECT_EQ(model->stoc_data->structure.row_stage, rows);
  EXPECT_EQ(model->stoc_data->structure.col_stage, cols);
  // The flag is cleared once no stage is left to deduce.
  EXPECT_EQ(model->stoc_data->structure.flags & kStocStageToDeduce, 0u);

  // The fixture is rebuilt by hand so that the second half starts from a model without stages. The
  // framework's own TearDown then cleans up this second model.
  TearDown();
  SetUp();
  // No row stages are given at all, and column 3 is open too. It shares row 4 with no other
  // column, yet both must come out in stage 1.
  const int col_stages[] = {0, -1, 1, -1};
  ASSERT_EQ(ZKsetNumStages(model, 2), 0);
  ASSERT_EQ(ZKloadVariableStages(model, col_stages), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  EXPECT_EQ(model->stoc_data->structure.row_stage, rows);
  EXPECT_EQ(model->stoc_data->structure.col_stage, cols);
}

// The test goes through three states: no record, stages loaded, and events loaded with the tree
// set up. After each group of refused calls it checks that nothing has changed.
TEST_F(StocExports, RefusedCallsChangeNothing) {
  // Stage 2 does not exist in a model of two stages, where 0 and 1 are valid.
  const int bad_rows[] = {0, 0, 2, 1, 1};
  const int cols[] = {0, 0, 1, 1};
  const double probs[] = {0.5, 0.5}, values[] = {1, 2};
  const int rows[] = {3};
  // Before any stochastic data: the adds need it, the loads refuse before making it.
  struct Call {
    const char *what;
    int expected;
    // The calls are kept as functions and made one by one in the loop, so the missing record is
    // checked after each of them. The lambdas capture nothing and therefore take their data as
    // arguments.
    int (*call)(SolverModel *, const int *, const int *, const double *, const double *,
                const int *);
  } without_data[] = {
      {"indep", ZKERR_STOC_NOT_LOADED,
       [](SolverModel *m, const int *, const int *, const double *p, const double *v, const int *) {
         return ZKaddDiscreteIndep(m, 3, -5, 0, 2, p, v, 0);
       }},
      {"chance", ZKERR_STOC_NOT_LOADED,
       [](SolverModel *m, const int *, const int *, const double *, const double *, const int *r) {
         return ZKaddChanceConstraint(m, 'L', 1, r, 0.5);
       }},
      {"scenario", ZKERR_STOC_NOT_LOADED,
       [](SolverModel *m, const int *, const int *, const double *, const double *v, const int *r) {
         const int c[] = {-5};
         return ZKaddScenario(m, 0, -1, 0, 1.0, 1, r, c, r, v, 0);
       }},
      {"aggregate", ZKERR_STOC_NOT_LOADED,
       [](SolverModel *m, const int *, const int *, const double *, const double *, const int *r) {
         return ZKaggregateStages(m, r, 1);
       }},
  };
  for (const Call &c : without_data) {
    EXPECT_EQ(c.call(model, bad_rows, cols, probs, values, rows), c.expected) << c.what;
    EXPECT_EQ(model->stoc_data, nullptr) << c.what;
  }
  ASSERT_EQ(load_two_stages(), 0);
  const std::string loaded = fingerprint();
  // The results are computed while the table is being filled, so all the calls have run before the
  // first comparison. A changed fingerprint therefore points to the group and not to the entry
  // named in the message.
  struct Load {
    const char *what;
    int expected;
    int result;
  } loads[] = {
      {"stages beyond T", ZKERR_STOC_BAD_STAGE_INDEX, ZKloadConstraintStages(model, bad_rows)},
      {"stage data beyond T", ZKERR_STOC_BAD_STAGE_INDEX,
       ZKloadStageData(model, 2, bad_rows, cols)},
      {"no stages", ZKERR_STOC_BAD_CORE_STAGES, ZKloadStageData(model, 0, bad_rows, cols)},
      {"null column stages", ZKERR_NULL_POINTER, ZKloadVariableStages(model, nullptr)},
      {"bad rule", ZKERR_PARAMETER_OUT_OF_RANGE,
       ZKaddDiscreteIndep(model, 3, -5, 0, 2, probs, values, 3)},
      {"negative scheme", ZKERR_ERROR_IN_INPUT, ZKaggregateStages(model, rows, -1)},
  };
  for (const Load &l : loads) {
    EXPECT_EQ(l.result, l.expected) << l.what;
    EXPECT_EQ(fingerprint(), loaded) << l.what;
  }
  // Once events are loaded the stages stay, and once the tree is set up no event is added.
  ASSERT_EQ(add_rhs_event(3, 2), 0);
  const std::string with_event = fingerprint();
  EXPECT_EQ(load_two_stages(), ZKERR_STOC_ALREADY_LOADED);
  EXPECT_EQ(fingerprint(), with_event);
  // This query does more than read: it sets up the event tree, which closes the model to further
  // events.
  EXPECT_EQ(info_int(2220), 2);
  // The fingerprint is taken again because it contains the record's flags and scenario count,
  // which setting up the tree can change.
  const std::string set_up = fingerprint();
  EXPECT_EQ(add_rhs_event(4, 2), ZKERR_STOC_TREE_ALREADY_INIT);
  EXPECT_EQ(fingerprint(), set_up);
}

// A single block event holds the right-hand sides of rows 3 and 4, so the two parameters share
// their outcomes.
TEST_F(StocExports, TheCorrelationNeedsEveryParameterToBeAnEventOfItsOwn) {
  ASSERT_EQ(load_two_stages(), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  const double prob[] = {1.0}, values[] = {7, 8};
  // The block's one outcome covers entries 0 and 1, from begin[0] = 0 up to but not including
  // begin[1] = 2.
  const int begin[] = {0, 2}, rows[] = {3, 4}, cols[] = {-5, -5};
  ASSERT_EQ(ZKaddDiscreteBlocks(model, 1, 1, prob, begin, rows, cols, rows, values, 0), 0);
  const int one[] = {0}, other[] = {1};
  const double half[] = {0.5};
  EXPECT_EQ(ZKloadCorrelationMatrix(model, 2, 0, 1, one, other, half), ZKERR_STOC_SAMPLING_JOINT);
  // The refusal must not leave a partly loaded matrix behind.
  EXPECT_EQ(model->stoc_data->target_correlation, nullptr);
  // Parameters are counted, not events: one block with two entries gives 2.
  EXPECT_EQ(info_int(ZK_IINFO_NUM_SPARS), 2);
}

// The counterpart of the test above: the same two right-hand sides, now each in its own event,
// accept the same matrix.
TEST_F(StocExports, TwoIndependentParametersTakeACorrelation) {
  ASSERT_EQ(load_two_stages(), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  ASSERT_EQ(add_rhs_event(3, 2), 0);
  ASSERT_EQ(add_rhs_event(4, 2), 0);
  const int one[] = {0}, other[] = {1};
  const double half[] = {0.5};
  ASSERT_EQ(ZKloadCorrelationMatrix(model, 2, 0, 1, one, other, half), 0);
  EXPECT_EQ(model->stoc_data->target_correlation->dimension, 2);
}

// The event is found by the row and column of its parameter. Events 0 and 1 hold the right-hand
// sides of rows 3 and 4, and the third is a block event.
TEST_F(StocExports, AGeneratorGoesToTheEventOfItsParameter) {
  ASSERT_EQ(load_two_stages(), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  RandomGenerator *rg = ZKcreateRG(env, 0);
  ASSERT_NE(rg, nullptr);
  // Without any event the call is refused, which differs from the case at the end where events
  // exist but none holds the parameter.
  EXPECT_EQ(ZKsetStocParRG(model, 0, 3, -5, rg), ZKERR_STOC_EVENTS_NOT_LOADED);
  ASSERT_EQ(add_rhs_event(3, 2), 0);
  ASSERT_EQ(add_rhs_event(4, 2), 0);
  const double prob[] = {1.0}, value[] = {3};
  const int begin[] = {0, 1}, rows[] = {-4}, cols[] = {2};
  ASSERT_EQ(ZKaddDiscreteBlocks(model, 1, 1, prob, begin, rows, cols, rows, value, 0), 0);
  const std::vector<StocEvent> &events = model->stoc_data->event_tree.events;
  EXPECT_EQ(ZKsetStocParRG(model, 0, 4, -5, rg), 0);
  EXPECT_EQ(events[0].own_generator, nullptr);
  EXPECT_EQ(events[1].own_generator, rg);
  // A second generator is refused even if it is the same one. Passing null takes the old one away
  // first.
  EXPECT_EQ(ZKsetStocParRG(model, 0, 4, -5, rg), ZKERR_RANDOM_GENERATOR_ALREADY_SET);
  EXPECT_EQ(ZKsetStocParRG(model, 0, 4, -5, nullptr), 0);
  EXPECT_EQ(events[1].own_generator, nullptr);
  // A parameter in a block event is refused a generator, even if it is the only entry of its block
  // as here.
  EXPECT_EQ(ZKsetStocParRG(model, 0, -4, 2, rg), ZKERR_STOC_SAMPLING_JOINT);
  // No event holds the right-hand side of row 0.
  EXPECT_EQ(ZKsetStocParRG(model, 0, 0, -5, rg), 0);
  // The call above returned 0 although it found no event, so a caller cannot tell from the code
  // whether a generator was placed.
  for (const StocEvent &event : events) EXPECT_EQ(event.own_generator, nullptr);
  // The test created the generator and disposes of it. The loop above has just checked that no
  // event still points to it.
  ZKdisposeRG(&rg);
}

// The tree has root 0 and the leaves 1 and 2 for the outcomes of probability 0.25 and 0.75. The
// nodes of a scenario are listed from the leaf back to the root, so scenario 1 gives 2, 0.
TEST_F(StocExports, NodeAndScenarioExportsReadTheTree) {
  ASSERT_EQ(load_two_stages(), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  const double probs[] = {0.25, 0.75}, values[] = {1, 2};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 3, -5, 0, 2, probs, values, 0), 0);
  int nodes[2] = {}, count = 0;
  ASSERT_EQ(ZKgetNodeListByScenario(model, 1, nodes, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(nodes[0], 2);
  EXPECT_EQ(nodes[1], 0);
  double p = 0;
  ASSERT_EQ(ZKgetProbabilityByScenario(model, 1, &p), 0);
  EXPECT_EQ(p, 0.75);
  ASSERT_EQ(ZKgetProbabilityByNode(model, 1, &p), 0);
  EXPECT_EQ(p, 0.25);
  // The nodes are 0 to 2, and a node beyond them gets an internal error, while a scenario beyond
  // the last gets an index error.
  EXPECT_EQ(ZKgetProbabilityByNode(model, 3, &p), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(ZKgetProbabilityByScenario(model, 2, &p), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetProbabilityByScenario(model, 0, nullptr), ZKERR_NULL_POINTER);
}

// The two readings of the same clock enclose the tested one. Equal values must pass, since all
// three may fall into one tick.
TEST(StocClock, CountsSecondsOfProcessorTime) {
  const double before = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  const double seconds = spex_clock_seconds();
  const double after = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  EXPECT_LE(before, seconds);
  EXPECT_LE(seconds, after);
}

// app0110: 25 rows and 60 columns in three stages (9, 4 and 12 rows; 28, 8 and 24 columns) and
// nine explicit scenarios, three at stage 1 each with three at stage 2.
TEST_F(StocExports, App0110BuiltByHandHasItsTreeAndSizes) {
  int error = 0;
  model = ZKcreateModel(env, &error);  // an empty model for the file
  ASSERT_NE(model, nullptr);
  load_app0110(model);
  // A fatal assertion inside load_app0110 only leaves that helper, so the test has to stop itself
  // before it reads a half-built model.
  if (HasFatalFailure()) return;
  // The sizes follow from 1, 3 and 9 nodes per stage. Rows: 9 + 3 * 4 + 9 * 12 = 129, columns: 28
  // + 3 * 8 + 9 * 24 = 268. Nine separate scenarios need 9 * 25 = 225 rows and 9 * 60 = 540
  // columns. Tying them takes 28 * 8 = 224 rows for stage 0 and 3 * 8 * 2 = 48 for stage 1,
  // together 272, so 225 + 272 = 497.
  struct Item {
    int item, index, value;
  } items[] = {{ZK_IINFO_STOC_NUM_STAGES, -1, 3},
               {2223, -1, 13},
               {2220, -1, 9},
               {2225, 0, 1},
               {2225, 1, 3},
               {2225, 2, 9},
               {2281, -1, 9},
               {2228, 0, 0},
               {2228, 1, 28},
               {2228, 2, 36},
               {2228, 3, 44},
               {2232, -1, 129},
               {2230, -1, 268},
               {2236, -1, 497},
               {2234, -1, 540},
               {2239, -1, 272},
               {2240, -1, 60},
               {2241, -1, 25},
               {2210, 1, 4},
               {2210, 2, 12},
               // 96 nonzeros and 4 integer columns per scenario, two nonzeros per tying row.
               {2259, -1, 9 * 96 + 2 * 272},
               {2261, -1, 9 * 4},
               {2262, -1, 9 * 56}};
  for (const Item &i : items) EXPECT_EQ(info_int(i.item, i.index), i.value) << i.item;
  // The first four nodes take 28 + 3 * 8 = 52 columns, and each later node takes 24. Node 12
  // starts at 244 and ends at the total of 268.
  for (int k = 4; k < 13; ++k) EXPECT_EQ(info_int(2228, k), 52 + 24 * (k - 4)) << k;
  keep_log();
  // keep_log sets the print level to 1, and this raises it to 2 for the size report.
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 2), 0);
  ASSERT_EQ(spex_report_sizes(model->stoc_data), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"\nEvent tree has 9 scenarios over 13 nodes.",
                                           "\nimplicit deteq would have 129 cons, 268 vars.",
                                           "\nwait&see model would have 225 cons, 540 vars.",
                                           "\nexplicit deteq would have 497 cons, 540 vars."}));
  // The same counts can also be read as doubles and must agree with the integer items above.
  double reals = 0;
  ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_NUM_COLS_DETEQI, -1, &reals), 0);
  EXPECT_EQ(reals, 268.0);
  ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_NUM_SCENARIOS, -1, &reals), 0);
  EXPECT_EQ(reals, 9.0);
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &reals), ZKERR_INFO_NOT_AVAILABLE);
  double sum = 0;
  for (int k = 0; k < 9; ++k) {
    double p = 0;
    ASSERT_EQ(ZKgetProbabilityByScenario(model, k, &p), 0);
    EXPECT_NEAR(p, 1.0 / 9, 1e-12);
    sum += p;
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // Scenario 4 (SCEN05) lies below the second stage-1 node.
  int nodes[3] = {}, count = 0;
  // The last stage starts at node 4, so scenario 4 ends in node 4 + 4 = 8. With three children per
  // node its parent is 1 + 4 / 3 = 2, and the root is 0.
  ASSERT_EQ(ZKgetNodeListByScenario(model, 4, nodes, &count), 0);
  EXPECT_EQ(std::vector<int>(nodes, nodes + count), (std::vector<int>{8, 2, 0}));
}

}  // namespace
