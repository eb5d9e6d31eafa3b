// The random data of a stochastic core: independent discrete and parametric parameters and
// discrete blocks located as positions of the stage blocks, their getters, and adds that are
// refused without leaving anything behind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/stochastic/staged_core.h"

namespace {

// Tests start with a loaded core and no events. A derived fixture changes the matrix by overriding
// load_core() and keeps all the add helpers.
class Events : public StagedCore {
 protected:
  // load_core() is called here and not in a constructor, where the call would not reach a derived
  // override.
  void SetUp() override {
    StagedCore::SetUp();
    load_core();
  }
  virtual void load_core() { two_stages(); }
  int add_indep(int row, int col, std::vector<double> probs, std::vector<double> values,
                int rule = 0) {
    return spex_add_discrete_indep(s, tree, row, col, 0, static_cast<int>(probs.size()),
                                   probs.data(), values.data(), rule);
  }
  int add_normal(int row, int col, std::vector<double> params, int rule = 0) {
    return spex_add_param_dist_indep(s, tree, row, col, 0, 811, static_cast<int>(params.size()),
                                     params.data(), rule);
  }
  // A block of stage 1 whose realizations each set the listed entries.
  int add_block(const std::vector<double> &probs, const std::vector<std::vector<Entry>> &real,
                int rule = 0, int stage = 1) {
    std::vector<int> begin{0}, rows, cols;
    std::vector<double> values;
    for (const auto &r : real) {
      for (const Entry &e : r) {
        rows.push_back(e.row);
        cols.push_back(e.col);
        values.push_back(e.value);
      }
      begin.push_back(static_cast<int>(rows.size()));
    }
    return spex_add_discrete_blocks(s, tree, stage, static_cast<int>(probs.size()), probs.data(),
                                    begin.data(), rows.data(), cols.data(), rows.data(),
                                    values.data(), rule);
  }
  // What the event data holds, to show that a refused add changes none of it.
  std::string fingerprint() const {
    // Only counts are compared, not stored outcomes. That is enough to notice an event that was
    // appended or a continuous counter that was raised before the add failed.
    std::ostringstream out;
    out << tree->event_count << ' ' << tree->events.size() << ' ' << tree->indep_count << ' '
        << tree->block_event_count << ' ' << tree->cont_count;
    for (int c : tree->cont_per_stage) out << ' ' << c;
    return out.str();
  }
};

TEST_F(Events, ProbabilitiesMustSumToOneWithinATolerance) {
  // A sum of 1.0005 passes and 1.002 does not, so the tolerance lies between those two deviations.
  // An empty list sums to 0 and is refused by both kinds of add, but the block add returns 2024
  // and its probability message is not expected.
  struct Case {
    std::vector<double> probs;
    int expected;
    const char *sum;
  } cases[] = {
      {{0.3, 0.3, 0.4}, 0, nullptr},
      {{0.3, 0.3, 0.3}, 2340, "0.9"},
      {{0.5, 0.5, 0.002}, 2340, "1.002"},
      {{0.5, 0.5005}, 0, nullptr},
      {{}, 2340, "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.probs.size());
    std::vector<double> values(c.probs.size(), 2.0);
    std::vector<std::vector<Entry>> real(c.probs.size(), {{3, -5, 2.0}});
    // Without this, the message of an earlier case could satisfy the check for a later one.
    log.clear();
    const std::string before = fingerprint();
    EXPECT_EQ(add_indep(3, -5, c.probs, values), c.expected);
    EXPECT_EQ(add_block(c.probs, real), c.probs.empty() ? 2024 : c.expected);
    // Accepted cases do leave events behind, which is why the fingerprint is taken anew on each
    // pass.
    if (c.expected == 0) continue;
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(logged(std::string("\nINDEP probability (") + c.sum + ") is invalid...\n"));
    if (!c.probs.empty()) {
      EXPECT_TRUE(logged(std::string("\nBLOCK probability (") + c.sum + ") is invalid...\n"));
    }
  }
}

TEST_F(Events, EntriesAreStoredAsBlockPositionsAndReadBack) {
  // A negative row or column is a code for what the entry modifies, and the other index then names
  // the column or row. Blocks are numbered (0, 0) = 0, (1, 0) = 1, (1, 1) = 2. Positions count
  // from the start of the stage: column 3 is the second column of stage 1, so its position is 1. A
  // coefficient takes the stage of its row, so (3, 0) belongs to stage 1 although column 0 is in
  // stage 0.
  struct Case {
    int row, col;
    int stage, block, position, kind;
  } cases[] = {
      {3, -5, 1, 2, 0, -5},  // right-hand side of the first row of stage 1
      {1, -5, 0, 0, 1, -5},  // of a stage-0 row
      {-4, 3, 1, 2, 1, -4},  // objective of a stage-1 column
      {-3, 1, 0, 0, 1, -3},  // upper bound
      {-2, 2, 1, 2, 0, -2},  // lower bound
      {-1, 0, 0, 0, 0, -1},  // fixed value
      {3, 0, 1, 1, -1, 0},   // coefficient of the off-diagonal block (1, 0)
      {4, 3, 1, 2, -1, 0},   // coefficient of the diagonal block of stage 1
      {0, 1, 0, 0, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
    // The getter counts independent discrete events from 0, so the count before the add is the
    // index of the new event.
    const int index = tree->indep_count;
    ASSERT_EQ(add_indep(c.row, c.col, {0.5, 0.5}, {1.5, 2.5}), 0);
    const StocEvent &event = tree->events.back();
    EXPECT_EQ(event.kind, 702);
    EXPECT_EQ(event.stage, c.stage);
    EXPECT_EQ(event.discrete->where.block, c.block);
    EXPECT_EQ(event.discrete->where.kind, c.kind);
    // -1 in the table marks coefficients, whose position is not checked.
    if (c.position >= 0) {
      EXPECT_EQ(event.discrete->where.position, c.position);
    }
    // The start values differ from the expected results where it matters, so an output the getter
    // fails to write shows up, such as par staying -1.
    int kind = 0, stage = -1, row = 0, col = 0, par = -1, n = 0, rule = -1;
    double probs[2] = {}, values[2] = {};
    ASSERT_EQ(spex_get_discrete_indep(s, tree, index, &kind, &stage, &row, &col, &par, &n, probs,
                                      values, &rule),
              0);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(stage, c.stage);
    EXPECT_EQ(par, 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(values[1], 2.5);
    EXPECT_EQ(probs[0], 0.5);
  }
}

// The core of the fixture with its rows shuffled: rows 0 and 3 are the stage-1 rows.
class ShuffledEvents : public Events {
 protected:
  void load_core() override {
    // Rows 1, 2 and 4 form stage 0 and rows 0 and 3 stage 1; the columns are already in stage
    // order. In stage order the rows are therefore 1, 2, 4, 0, 3.
    load({{1, 0, 1}, {1, 1, 2}, {2, 0, 3}, {4, 1, 4}, {0, 0, 5}, {0, 2, 6}, {3, 1, 7}, {3, 3, 8}},
         {1, 0, 0, 1, 0}, {0, 0, 1, 1}, 2);
  }
};

TEST_F(ShuffledEvents, EntriesAreMappedToStageOrderAndBack) {
  // Positions follow the stage order: row 4 is the third row of stage 0 and gets position 2, row 3
  // is the second of stage 1 and gets position 1. Row 4 has an entry only in column 1, so (4, 0)
  // is refused.
  struct Case {
    int row, col, expected;
    int stage, block, position;
  } cases[] = {
      {0, -5, 0, 1, 2, 0}, {3, -5, 0, 1, 2, 1}, {4, -5, 0, 0, 0, 2},
      {0, 2, 0, 1, 2, -1}, {3, 1, 0, 1, 1, -1}, {4, 0, 2310, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
    const int index = tree->indep_count;
    ASSERT_EQ(add_indep(c.row, c.col, {1.0}, {2.0}), c.expected);
    if (c.expected != 0) continue;
    const StocEvent &event = tree->events.back();
    EXPECT_EQ(event.stage, c.stage);
    EXPECT_EQ(event.discrete->where.block, c.block);
    if (c.position >= 0) {
      EXPECT_EQ(event.discrete->where.position, c.position);
    }
    // 0 is a valid index and small negatives are valid codes, so -9 is used to show an output that
    // was not written. The getter must hand back the caller's row numbers, not the stage-order
    // ones.
    int row = -9, col = -9;
    ASSERT_EQ(spex_get_discrete_indep(s, tree, index, nullptr, nullptr, &row, &col, nullptr,
                                      nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
  }
}

TEST_F(Events, EntriesThatNameNothingAreRefusedAndChangeNothing) {
  // 2310 means that row and column both exist but the matrix has no entry there; 2012 means that
  // the pair itself names nothing.
  struct Case {
    int row, col, expected;
  } cases[] = {
      {2, 0, 2310},                   // row 2 has no entry in column 0
      {1, 1, 2310},   {0, 2, 2310},   // a stage-0 row never uses a later column
      {-4, -5, 2012},                 // two codes
      {0, -3, 2012},                  // a row code given as column
      {-6, 0, 2012},                  // a column code given as row
      {-9, 0, 2012},  {5, -5, 2012},  // row m
      {-4, 4, 2012},                  // column n
      {-1, -1, 2012},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
    const std::string before = fingerprint();
    EXPECT_EQ(add_indep(c.row, c.col, {1.0}, {1.0}), c.expected);
    EXPECT_EQ(add_normal(c.row, c.col, {0, 1}), c.expected);
    // The block goes to stage 0 and still has to return the same code as the two independent adds.
    EXPECT_EQ(add_block({1.0}, {{{c.row, c.col, 1.0}}}, 0, 0), c.expected);
    EXPECT_EQ(fingerprint(), before);
  }
  // A block locates its entries in its own stage, which must hold them.
  const std::string before = fingerprint();
  // Row 1 and column 0 belong to stage 0 and so cannot be in a block of stage 1; row 3 cannot be
  // in one of stage 0. Stages 2 and -1 lie outside this two-stage core.
  EXPECT_EQ(add_block({1.0}, {{{1, -5, 1.0}}}, 0, 1), 2012);
  EXPECT_EQ(add_block({1.0}, {{{-4, 0, 1.0}}}, 0, 1), 2012);
  EXPECT_EQ(add_block({1.0}, {{{3, 0, 1.0}}}, 0, 0), 2012);
  EXPECT_EQ(add_block({1.0}, {{{3, -5, 1.0}}}, 0, 2), 2012);
  EXPECT_EQ(add_block({1.0}, {{{3, -5, 1.0}}}, 0, -1), 2012);
  EXPECT_EQ(fingerprint(), before);
}

TEST_F(Events, ModifyRulesReplaceAddAndMultiplyAreTheOnlyOnes) {
  for (int rule : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE(rule);
    const int expected = rule >= 0 && rule <= 2 ? 0 : 2024;
    const std::string before = fingerprint();
    EXPECT_EQ(add_indep(3, -5, {1.0}, {4.0}, rule), expected);
    EXPECT_EQ(add_normal(3, -5, {0, 1}, rule), expected);
    EXPECT_EQ(add_block({1.0}, {{{3, -5, 1.0}}}, rule), expected);
    if (expected != 0) {
      EXPECT_EQ(fingerprint(), before);
      continue;
    }
    // The block was added last, so this reads its rule. The rule is kept as given at this point
    // and is only turned into 0 when the event tree is set up.
    EXPECT_EQ(tree->events.back().modify_rule, rule);
  }
}

TEST_F(Events, GettersCountOnlyEventsOfTheirKind) {
  int n = 0;
  // With no events at all the code is 2009. Once some event exists, an index past the last one of
  // its kind gives 2012, even if there are none of that kind, as for the blocks below.
  EXPECT_EQ(spex_get_discrete_indep(s, tree, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &n,
                                    nullptr, nullptr, nullptr),
            2009);
  ASSERT_EQ(add_normal(-4, 2, {5, 2}), 0);
  ASSERT_EQ(add_indep(3, -5, {0.5, 0.5}, {1, 2}), 0);
  ASSERT_EQ(add_indep(4, -5, {1.0}, {7}), 0);
  double values[2] = {};
  int row = 0, col = 0;
  // Index 1 is the second discrete event, although it is the third entry of tree->events: the
  // parametric event in front is skipped.
  ASSERT_EQ(spex_get_discrete_indep(s, tree, 1, nullptr, nullptr, &row, &col, nullptr, &n, nullptr,
                                    values, nullptr),
            0);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, -5);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(spex_get_discrete_indep(s, tree, 2, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr),
            2012);
  int kind = 0, stage = -1, count = 0;
  double params[3] = {};
  ASSERT_EQ(spex_get_param_dist_indep(s, tree, 0, &kind, &stage, &row, &col, nullptr, &count,
                                      params, nullptr),
            0);
  EXPECT_EQ(kind, 811);
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(row, -4);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(params[0], 5);
  EXPECT_EQ(params[1], 2);
  EXPECT_EQ(spex_get_param_dist_indep(s, tree, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
            2012);
  EXPECT_EQ(spex_get_discrete_blocks(s, tree, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
            2012);
  // Column 2 belongs to stage 1, so the parametric event is counted there. The discrete events
  // leave this counter alone.
  EXPECT_EQ(tree->cont_per_stage, (std::vector<int>{0, 1}));
  EXPECT_NE(tree->events.front().param->sampler, nullptr);
}

TEST_F(Events, ParametricEventsTakeOnlyParametersTheirDistributionAccepts) {
  // Code 811 takes two parameters and refuses a negative second one with its own error. 703 is the
  // kind that blocks read back with, not a distribution. The three-value limit of an event applies
  // on top of what the distribution accepts.
  struct Case {
    int code;
    std::vector<double> params;
    int expected;
  } cases[] = {
      {811, {0, 1}, 0},    {811, {0, 1, 2, 3}, 2355}, {811, {0, -1}, 2348}, {703, {}, 2341},
      {815, {0, 2, 1}, 0}, {813, {1, 1, 1, 1}, 2025},  // takes any parameters, the event holds
                                                       // three
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    const std::string before = fingerprint();
    EXPECT_EQ(spex_add_param_dist_indep(s, tree, 3, -5, 0, c.code,
                                        static_cast<int>(c.params.size()), c.params.data(), 0),
              c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(fingerprint(), before);
    }
  }
}

TEST_F(Events, BlockRealizationsKeepTheirEntries) {
  // Realizations may differ in length and touch different entries: the first sets two, the second
  // one.
  ASSERT_EQ(add_block({0.25, 0.75}, {{{3, -5, 1}, {4, 3, 2}}, {{-4, 2, 3}}}, 1), 0);
  int kind = 0, stage = -1, n = 0, rule = -1;
  double probs[2] = {};
  ASSERT_EQ(spex_get_discrete_blocks(s, tree, 0, &kind, &stage, &n, probs, &rule), 0);
  EXPECT_EQ(kind, 703);
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(probs[1], 0.75);
  EXPECT_EQ(rule, 1);
  int count = 0, rows[2] = {}, cols[2] = {}, pars[2] = {};
  double values[2] = {};
  ASSERT_EQ(spex_get_block_outcomes(s, tree, 0, 0, &count, rows, cols, pars, values), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rows[0], 3);
  EXPECT_EQ(cols[0], -5);
  EXPECT_EQ(rows[1], 4);
  EXPECT_EQ(cols[1], 3);
  EXPECT_EQ(pars[1], -99);
  EXPECT_EQ(values[1], 2);
  // Only the first count elements are written, so after this call rows[1] still holds the 4 of the
  // previous one. Outputs that are not wanted may be null.
  ASSERT_EQ(spex_get_block_outcomes(s, tree, 0, 1, &count, rows, cols, nullptr, values), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rows[0], -4);
  EXPECT_EQ(cols[0], 2);
  EXPECT_EQ(spex_get_block_outcomes(s, tree, 0, 2, &count, rows, cols, pars, values), 2012);
  // A refused realization leaves no block behind.
  const std::string before = fingerprint();
  // The first realization is valid and the second names a coefficient that does not exist. The
  // whole block has to go, including the part already accepted.
  EXPECT_EQ(add_block({0.5, 0.5}, {{{3, -5, 1}}, {{3, 3, 1}}}), 2310);
  EXPECT_EQ(fingerprint(), before);
}

TEST_F(Events, GatheredBlockRecordIsAddedAsABlock) {
  PendingBlock pending;
  pending.stage = 1;
  pending.probs = {0.5, 0.5};
  // rows, cols and values hold one list per realization, and lists with the same index must match
  // in length: realization 0 has one entry, realization 1 has two.
  pending.rows = {{3}, {3, 4}};
  pending.cols = {{-5}, {-5, -5}};
  pending.values = {{1}, {2, 3}};
  // Missing data and a missing record are told apart by their codes, and neither call may use up
  // the record, which is added right after.
  EXPECT_EQ(spexio_add_block_record(nullptr, &pending), 2309);
  EXPECT_EQ(spexio_add_block_record(data, nullptr), 2010);
  ASSERT_EQ(spexio_add_block_record(data, &pending), 0);
  int count = 0;
  double values[2] = {};
  ASSERT_EQ(spex_get_block_outcomes(s, tree, 0, 1, &count, nullptr, nullptr, nullptr, values), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(values[1], 3);
  EXPECT_EQ(pending.probs.size(), 2u);  // the record stays the caller's
}

}  // namespace
