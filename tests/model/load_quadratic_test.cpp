// Loading quadratic terms: the stored order of blocks and terms, merged repeats, the convexity
// mark, the refusals (each leaving the terms loaded before), replacement, and what a load tells
// the solution records and the solver work.
#include <gtest/gtest.h>

#include <cmath>

#include <limits>
#include <vector>

#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "simplex/simplex_patch.h"
#include "simplex/simplex_work.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/test_heap.h"

namespace {

// Loads lists of quadratic terms, each a row, two columns and a value, and checks the form the
// model keeps. The terms end up in blocks per row, with row -1 first. SetUp supplies a bare LP
// whose rows and columns give the valid index ranges, and its row 0 is the equality row that the
// convexity test relies on. The tests read the result back through stored_terms() and block_rows()
// or look at the model's fields directly.
struct LoadQcTest : ModelFixture {
  // Rows E, L, G, N over 6 columns.
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("ELGN", 6).load(model), 0);
  }
};

TEST_F(LoadQcTest, NoTermsIsSuccessEvenWithoutModel) {
  // A count of 0 is answered before the model pointer is looked at. With a count of 1 the same
  // null model is refused.
  EXPECT_EQ(ZKloadQCData(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZKloadQCData(model, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(model->qc_nz, 0);
}

TEST_F(LoadQcTest, TermGivenInBothColumnOrdersBecomesOneWithTheMean) {
  ASSERT_EQ(QcTerms().add(-1, 0, 1, 2.0).add(-1, 1, 0, 4.0).load(model), 0);
  // The pairs (0, 1) and (1, 0) are one term, kept with the smaller column first and the value (2
  // + 4) / 2 = 3.
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 0, 1, 3.0}}));
  EXPECT_EQ(model->qc_num_blocks, 1);
  // The capacity follows the number of terms after merging, 1, and not the 2 that were passed in.
  EXPECT_EQ(model->qc_nz_capacity, 1);
}

TEST_F(LoadQcTest, BlocksFollowRowOrderAndTermsGroupByFirstColumn) {
  QcTerms terms;
  // The pair (5, 2) is turned into (2, 5), so the first column of this term is 2. That makes
  // column 2 the first group of row 2, ahead of column 0.
  terms.add(2, 5, 2, 1.0).add(1, 0, 0, 7.0).add(2, 0, 1, 2.0).add(2, 2, 4, 3.0);
  terms.add(-1, 3, 3, 9.0).add(2, 1, 0, 4.0).add(2, 0, 3, 5.0);
  ASSERT_EQ(terms.load(model), 0);
  EXPECT_EQ(block_rows(model), (std::vector<int>{-1, 1, 2}));
  // Row 2: the column-2 group first (its first column occurs first), then the column-0 group,
  // whose repeated pair (0, 1) keeps its place with the mean of 2 and 4.
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 3, 3, 9.0},
                                                      {1, 0, 0, 7.0},
                                                      {2, 2, 5, 1.0},
                                                      {2, 2, 4, 3.0},
                                                      {2, 0, 1, 3.0},
                                                      {2, 0, 3, 5.0}}));
  // The index is the row plus 1, which leaves slot 0 for row -1, and the value is the block number
  // counted from 1. Row 2 is found in slot 3 and has block 3. Row 0, in slot 1, has no terms and
  // therefore 0.
  EXPECT_EQ(model->qc_row_block[0], 1);
  EXPECT_EQ(model->qc_row_block[2], 2);
  EXPECT_EQ(model->qc_row_block[3], 3);
  EXPECT_EQ(model->qc_row_block[1], 0);
  // Distinct columns over all blocks: 0 to 5 each occur at least once.
  EXPECT_EQ(model->num_nlp_vars, 6);
}

TEST_F(LoadQcTest, ZeroValuesAreNotStoredButTheirIndicesAreChecked) {
  ASSERT_EQ(QcTerms().add(1, 0, 1, 0.0).add(1, 2, 2, 1.5).load(model), 0);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{1, 2, 2, 1.5}}));
  EXPECT_EQ(QcTerms().add(4, 0, 1, 0.0).load(model), ZKERR_ROW_INDEX_OUT_OF_RANGE);
}

TEST_F(LoadQcTest, TermsThatCancelLeaveNoBlock) {
  // The two terms of row 0 are one pair with the mean (2 - 2) / 2 = 0. A zero result is dropped
  // like a zero input, so row 0 gets no block and row 1 becomes block 1.
  ASSERT_EQ(QcTerms().add(0, 0, 1, 2.0).add(0, 1, 0, -2.0).add(1, 3, 3, 1.0).load(model), 0);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{1, 3, 3, 1.0}}));
  EXPECT_EQ(block_rows(model), (std::vector<int>{1}));
  EXPECT_EQ(model->qc_row_block[1], 0);
  EXPECT_EQ(model->qc_row_block[2], 1);
}

TEST_F(LoadQcTest, TermInEqualityRowMarksTheModelNonConvex) {
  struct Case {
    int row;
    double value;
    int convex;
  };
  // The only case that gives 0 is a nonzero term in row 0, the equality row. A zero term there is
  // not stored and so does not count.
  for (Case c :
       {Case{-1, 1.0, 1}, Case{1, 1.0, 1}, Case{2, 1.0, 1}, Case{0, 0.0, 1}, Case{0, 1.0, 0}}) {
    // A value the load never produces here, so a 0 or 1 found afterwards was written by this load.
    model->lp_params->nlp_convex = 7;
    // The second term makes sure that something is stored even when the first one is zero.
    ASSERT_EQ(QcTerms().add(c.row, 0, 1, c.value).add(-1, 2, 2, 1.0).load(model), 0);
    EXPECT_EQ(model->lp_params->nlp_convex, c.convex) << "row " << c.row;
  }
}

TEST_F(LoadQcTest, RefusalsLeaveTheTermsLoadedBefore) {
  ASSERT_EQ(QcTerms().add(-1, 0, 1, 2.0).load(model), 0);
  // Several cases below put a term into equality row 0, which would turn the mark to 0. That it
  // stays 1 shows the mark is not touched before all terms are checked.
  model->lp_params->nlp_convex = 1;
  struct Case {
    QcTerms terms;
    int code;
  };
  // The bounds are tested just outside the valid ranges: rows run from -1 to 3 and columns from 0
  // to 5.
  const Case cases[] = {
      {QcTerms().add(0, 0, 1, 1.0).add(4, 0, 1, 1.0), ZKERR_ROW_INDEX_OUT_OF_RANGE},
      {QcTerms().add(-2, 0, 1, 1.0), ZKERR_ROW_INDEX_OUT_OF_RANGE},
      {QcTerms().add(0, 0, 6, 1.0), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {QcTerms().add(0, -1, 2, 1.0), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {QcTerms().add(0, 0, 1, 1.0).add(1, 1, 2, std::nan("")), ZKERR_INPUT_OUT_OF_RANGE},
      // Opposite infinities on one pair would have stored their mean, a NaN.
      {QcTerms()
           .add(0, 1, 2, std::numeric_limits<double>::infinity())
           .add(0, 2, 1, -std::numeric_limits<double>::infinity()),
       ZKERR_INPUT_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.terms.load(model), c.code);
    EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 0, 1, 2.0}}));
    EXPECT_EQ(model->lp_params->nlp_convex, 1);
  }
  int row = 0, col = 0;
  double value = 1.0;
  EXPECT_EQ(ZKloadQCData(model, 1, &row, &col, nullptr, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKloadQCData(model, -1, &row, &col, &col, &value), ZKERR_BAD_COLUMN_LENGTHS);
  EXPECT_EQ(ZKloadQCData(nullptr, 1, &row, &col, &col, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(model->qc_nz, 1);
}

TEST_F(LoadQcTest, SecondLoadReplacesTheTerms) {
  ASSERT_EQ(QcTerms().add(-1, 0, 1, 2.0).add(2, 3, 3, 1.0).load(model), 0);
  ASSERT_EQ(QcTerms().add(1, 4, 5, -1.0).load(model), 0);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{1, 4, 5, -1.0}}));
  // Slots 0 and 3 belonged to rows -1 and 2 of the first load and must be cleared, or lookups
  // would lead to blocks that are gone.
  EXPECT_EQ(model->qc_row_block[0], 0);
  EXPECT_EQ(model->qc_row_block[3], 0);
  EXPECT_EQ(model->num_nlp_vars, 2);
  // Only zero values: the old terms are replaced by none.
  ASSERT_EQ(QcTerms().add(1, 4, 5, 0.0).load(model), 0);
  EXPECT_EQ(model->qc_nz, 0);
  EXPECT_EQ(model->qc_num_blocks, 0);
  // With no terms left there is no row table at all, so code that reads it has to check for null
  // first.
  EXPECT_EQ(model->qc_row_block, nullptr);
}

TEST_F(LoadQcTest, ConesOrNonlinearStructureExcludeTerms) {
  ASSERT_EQ(Cones().add('Q', {0, 1}).load(model), 0);
  // Cones and terms exclude each other, and the refusal leaves the cone in place. This differs
  // from a second list of terms, which replaces the first.
  EXPECT_EQ(QcTerms().add(-1, 0, 1, 2.0).load(model), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(model->qc_nz, 0);
  EXPECT_EQ(model->num_cones, 1);
}

TEST_F(LoadQcTest, LoadInvalidatesSolutionsAndSolverWork) {
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  // Sets the record up as if a solve had finished, so that the resets below can be seen.
  model->lp_solution->model_status = kSolStatusBasicOptimal;
  model->lp_solution->primal_status = kSolStatusBasicOptimal;
  model->lp_solution->method = 2;
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  // The test keeps no pointer to this work. It is handed over together with its hooks, and the
  // load has to detach it.
  model_attach_simplex_work(model, new SimplexWork{}, &kSimplexWorkHooks);
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  // The LP record itself survives with its statuses reset, while the MIP record and the simplex
  // work are removed altogether.
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusDataChanged);
  EXPECT_EQ(model->lp_solution->primal_status, kSolStatusUnknown);
  EXPECT_EQ(model->lp_solution->method, 0);
  EXPECT_EQ(model->mip_solution, nullptr);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_EQ(model->status, kModelStatusLoaded);
  EXPECT_EQ(model->model_stats->qc_nonzeros, 1);
}

TEST_F(LoadQcTest, MipSearchKeepsItsSolution) {
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  // While this is set, a load must leave the MIP record alone, unlike in the test before. It is
  // set back to 0 so that the fixture tears down a model outside a search.
  model->mip_active = 1;
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  EXPECT_NE(model->mip_solution, nullptr);
  model->mip_active = 0;
}

TEST_F(LoadQcTest, FailedAllocationLeavesTheTermsLoadedBefore) {
  ASSERT_EQ(QcTerms().add(-1, 0, 1, 2.0).load(model), 0);
  // Needs merging and reordering: row 2 gets one term with the mean (1 + 3) / 2 = 2, and row 0,
  // given last, is stored first.
  QcTerms terms = QcTerms().add(2, 0, 1, 1.0).add(2, 1, 0, 3.0).add(0, 4, 4, 1.0);
  int rc = ZKERR_OUT_OF_MEMORY;
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 100; ++nth) {
    {
      // Lives for this one load, so the allocations of the comparison below are not affected.
      RefusingHeap heap(nth);
      rc = terms.load(model);
    }
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 0, 1, 2.0}})) << nth;
    }
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{0, 4, 4, 1.0}, {2, 0, 1, 2.0}}));
}

}  // namespace
