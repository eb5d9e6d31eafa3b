// Adding and deleting quadratic terms: blocks appended after the existing ones, rows that have
// terms refused, merged repeats, lookups of single rows whatever the block order, deletion
// leaving gaps that the next addition closes, and the exclusion of cones lifted by deleting
// every term.
#include <gtest/gtest.h>

#include <vector>

#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Six rows and four columns without coefficients, so row 6 and column 4 are the first indices out
// of range. In the terms, row -1 stands for the objective.
struct ModifyQcTest : ModelFixture {
  // Rows E, L, L, G, L, L over 4 columns.
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("ELLGLL", 4).load(model), 0);
  }
};

// The terms for columns (1, 0) with 1.0 and (0, 1) with 5.0 are two halves of one symmetric pair.
// They are stored once, as (0, 1) with their mean 3.0. Loading the same terms into a second model
// must give the same result.
TEST_F(ModifyQcTest, WithoutTermsAddingIsLoading) {
  QcTerms terms = QcTerms().add(2, 1, 0, 1.0).add(-1, 3, 3, 2.0).add(2, 0, 1, 5.0);
  ASSERT_EQ(terms.add_to(model), 0);
  std::vector<QcTerm> added = stored_terms(model);
  int error = -1;
  SolverModel *other = ZKcreateModel(env, &error);
  ASSERT_EQ(bare_lp("ELLGLL", 4).load(other), 0);
  ASSERT_EQ(terms.load(other), 0);
  EXPECT_EQ(added, stored_terms(other));
  EXPECT_EQ(added, (std::vector<QcTerm>{{-1, 3, 3, 2.0}, {2, 0, 1, 3.0}}));
}

// Row 0 keeps its leading block, and the new blocks come after it sorted as -1, 2, 5 although they
// were given as 5, -1, 2. In row 2 the values 2.0 and 4.0 of the mirrored pair merge to 3.0.
TEST_F(ModifyQcTest, NewBlocksFollowTheExistingOnesInRowOrder) {
  ASSERT_EQ(QcTerms().add(0, 1, 1, 1.0).load(model), 0);
  ASSERT_EQ(QcTerms()
                .add(5, 0, 0, 5.0)
                .add(-1, 2, 3, -1.0)
                .add(2, 0, 1, 2.0)
                .add(2, 1, 0, 4.0)
                .add_to(model),
            0);
  EXPECT_EQ(block_rows(model), (std::vector<int>{0, -1, 2, 5}));
  EXPECT_EQ(
      stored_terms(model),
      (std::vector<QcTerm>{{0, 1, 1, 1.0}, {-1, 2, 3, -1.0}, {2, 0, 1, 3.0}, {5, 0, 0, 5.0}}));
  // Single rows are found although the block list is not in row order.
  EXPECT_EQ(stored_row_terms(model, -1), (std::vector<QcTerm>{{-1, 2, 3, -1.0}}));
  EXPECT_EQ(stored_row_terms(model, 5), (std::vector<QcTerm>{{5, 0, 0, 5.0}}));
  EXPECT_EQ(stored_row_terms(model, 0), (std::vector<QcTerm>{{0, 1, 1, 1.0}}));
  // A row without terms gives an empty list, not a neighbour's block.
  EXPECT_EQ(stored_row_terms(model, 1), (std::vector<QcTerm>{}));
  EXPECT_EQ(model->num_nlp_vars, 4);
  EXPECT_EQ(model->lp_params->nlp_convex, 0);  // row 0 is an equality
}

TEST_F(ModifyQcTest, RefusalsLeaveTheTermsAsTheyWere) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).add(3, 1, 2, 2.0).load(model), 0);
  // The flag is set to 1 by hand because a successful addition may reset it; a refused one must
  // leave it at 1.
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CONVEX, 1), 0);
  const std::vector<QcTerm> before = stored_terms(model);
  struct Case {
    QcTerms terms;
    int code;
  };
  // Where a case has two terms, the first is acceptable and the second is not, so a term stored
  // before the whole list was checked would show up in stored_terms.
  const Case cases[] = {
      {QcTerms().add(0, 1, 1, 1.0).add(3, 0, 0, 1.0), ZKERR_ROW_HAS_QC_TERMS},
      {QcTerms().add(-1, 2, 2, 1.0), ZKERR_ROW_HAS_QC_TERMS},
      {QcTerms().add(0, 1, 1, 1.0).add(6, 0, 0, 1.0), ZKERR_ROW_INDEX_OUT_OF_RANGE},
      {QcTerms().add(0, 1, 4, 1.0), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.terms.add_to(model), c.code);
    EXPECT_EQ(stored_terms(model), before);
    EXPECT_EQ(model->lp_params->nlp_convex, 1);
  }
  int row = 1, col = 0;
  double value = 1.0;
  EXPECT_EQ(ZKaddQCterms(model, 1, &row, &col, nullptr, &value), ZKERR_NULL_POINTER);
  // With no terms to add, success is returned even for a null model.
  EXPECT_EQ(ZKaddQCterms(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

// One call per row makes the storage grow many times over. The 300 rows and the objective make 301
// blocks.
TEST_F(ModifyQcTest, ManyAdditionsGrowTheStorage) {
  LpData wide = bare_lp(std::string(300, 'L'), 4);
  int error = -1;
  SolverModel *big = ZKcreateModel(env, &error);
  ASSERT_EQ(wide.load(big), 0);
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(big), 0);
  for (int row = 0; row < 300; ++row) {
    QcTerms t;
    // Five terms over four columns make k = 4 repeat the column pair of k = 0, so merging happens
    // in each row. Rows such as 2 also hold mirrored pairs, (0, 2) and (2, 0), which is why the
    // total is compared with qc_nz and not with a fixed number.
    for (int k = 0; k < 5; ++k) t.add(row, k % 4, (k + row) % 4, 1.0 + k);
    ASSERT_EQ(ZKaddQCterms(big, t.count(), t.rows.data(), t.cols1.data(), t.cols2.data(),
                           t.values.data()),
              0);
  }
  EXPECT_EQ(big->qc_num_blocks, 301);
  EXPECT_GE(big->qc_block_capacity, 301);
  std::vector<QcTerm> all = stored_terms(big);
  EXPECT_EQ(static_cast<int>(all.size()), big->qc_nz);
  EXPECT_EQ(std::get<0>(all.back()), 299);
}

TEST_F(ModifyQcTest, DeletedRowsLeaveGapsThatTheNextAdditionCloses) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).add(1, 1, 2, 2.0).add(4, 3, 3, 3.0).load(model), 0);
  // Row 1 is listed twice, row 2 has no terms and row 9 does not exist; the call still succeeds
  // and deletes the terms of row 1.
  int rows[] = {1, 2, 1, 9};
  ASSERT_EQ(ZKdeleteQCterms(model, 4, rows), 0);
  EXPECT_EQ(model->qc_has_gaps, 1);
  EXPECT_EQ(model->qc_nz, 2);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 0, 0, 1.0}, {4, 3, 3, 3.0}}));
  EXPECT_EQ(stored_row_terms(model, 1), (std::vector<QcTerm>{}));
  // Columns 1 and 2 occurred in the deleted term alone, which leaves columns 0 and 3.
  EXPECT_EQ(model->num_nlp_vars, 2);
  ASSERT_EQ(QcTerms().add(1, 2, 2, 7.0).add_to(model), 0);
  EXPECT_EQ(model->qc_has_gaps, 0);
  // Row 1 may take terms again once its old ones are gone, but its new block goes to the end
  // rather than back between -1 and 4.
  EXPECT_EQ(block_rows(model), (std::vector<int>{-1, 4, 1}));
  EXPECT_EQ(stored_row_terms(model, 1), (std::vector<QcTerm>{{1, 2, 2, 7.0}}));
}

// After the deletion one term remains, lying behind the two places the objective's terms held.
// Cutting the storage to the count of 1 without first moving that term forward would lose it.
TEST_F(ModifyQcTest, ShrinkingTheRoomKeepsTheTermsBehindTheGaps) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).add(-1, 0, 1, 2.0).add(4, 3, 3, 3.0).load(model), 0);
  int objective = -1;
  ASSERT_EQ(ZKdeleteQCterms(model, 1, &objective), 0);
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, 0, -1, 0, -1), 0);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{4, 3, 3, 3.0}}));
}

TEST_F(ModifyQcTest, DeletingNothingChangesNothing) {
  ASSERT_EQ(QcTerms().add(2, 0, 0, 1.0).load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  load_lp_statuses(model, {.model = kSolStatusBasicOptimal});
  // None of these rows has terms, so no gap may appear and the planted optimal status must
  // survive.
  int rows[] = {0, -1, 5};
  EXPECT_EQ(ZKdeleteQCterms(model, 3, rows), 0);
  EXPECT_EQ(ZKdeleteQCterms(model, 0, nullptr), 0);
  EXPECT_EQ(model->qc_has_gaps, 0);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusBasicOptimal);
  EXPECT_EQ(ZKdeleteQCterms(model, 1, nullptr), ZKERR_NULL_POINTER);
  // A null model is refused here even with a count of 0, unlike in ZKaddQCterms.
  EXPECT_EQ(ZKdeleteQCterms(nullptr, 0, nullptr), ZKERR_NULL_POINTER);
}

// The exclusion works both ways: cones are refused while terms exist, and terms are refused once
// cones are loaded. It depends on the terms present now, so emptying the model by deletion is
// enough to lift it.
TEST_F(ModifyQcTest, DeletingEveryTermLiftsTheExclusionOfCones) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).add(1, 1, 2, 2.0).load(model), 0);
  EXPECT_EQ(Cones().add('Q', {0, 1}).load(model), ZKERR_MODEL_ALREADY_LOADED);
  int rows[] = {-1, 1};
  ASSERT_EQ(ZKdeleteQCterms(model, 2, rows), 0);
  EXPECT_EQ(model->qc_nz, 0);
  ASSERT_EQ(Cones().add('Q', {0, 1}).load(model), 0);
  EXPECT_EQ(QcTerms().add(0, 0, 0, 1.0).add_to(model), ZKERR_MODEL_ALREADY_LOADED);
}

// The objective had terms before, so a leftover block would either cause a refusal for row -1 or
// show up as a second entry in block_rows.
TEST_F(ModifyQcTest, AddingAfterEveryTermWasDeletedLoadsAfresh) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  int row = -1;
  ASSERT_EQ(ZKdeleteQCterms(model, 1, &row), 0);
  ASSERT_EQ(QcTerms().add(-1, 1, 1, 2.0).add_to(model), 0);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 1, 1, 2.0}}));
  EXPECT_EQ(block_rows(model), (std::vector<int>{-1}));
}

TEST_F(ModifyQcTest, AddingMarksTheSolutionButKeepsTheStatusWords) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  // The basis status and method get nonzero values so that the checks below can tell what is kept
  // from what is reset: the basis status stays, while the method goes back to 0.
  load_lp_statuses(model,
                   {.model = kSolStatusBasicOptimal, .basis = kSolStatusBasicOptimal, .method = 1});
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  ASSERT_EQ(QcTerms().add(1, 0, 1, 1.0).add_to(model), 0);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusDataChanged);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusBasicOptimal);
  EXPECT_EQ(model->lp_solution->method, 0);
  // An integer solution is dropped altogether, whereas the LP solution stays and is marked.
  EXPECT_EQ(model->mip_solution, nullptr);
  EXPECT_EQ(model->status, kModelStatusLoaded);
}

}  // namespace
