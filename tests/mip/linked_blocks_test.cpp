// The integer solve of blocks joined by linking columns: the named block models (linking
// columns first), the joint model they are appended into, the rows that tie the copies of each
// linking column together, the solve of the joint model as the given model's, and the copy of
// listed rows between models.
#include "mip/blocks/linked_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/blocks/block_decomposition.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/random_block_mip.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

MipModelEdits library_edits() {
  return MipModelEdits{ZKaddVariables, ZKaddConstraints, ZKdeleteVariables, ZKdeleteConstraints,
                       ZKsolveMIP};
}

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

bool logged(const std::string &line) {
  for (const std::string &l : g_lines)
    if (l == line) return true;
  return false;
}

// Rows named R0, R1, ... and columns C0, C1, ...
void name_rows_and_columns(SolverModel *model) {
  std::vector<std::string> rows, cols;
  for (int i = 0; i < model->num_rows; ++i) rows.push_back("R" + std::to_string(i));
  for (int j = 0; j < model->num_cols; ++j) cols.push_back("C" + std::to_string(j));
  std::vector<char *> row_ptrs, col_ptrs;
  for (std::string &s : rows) row_ptrs.push_back(s.data());
  for (std::string &s : cols) col_ptrs.push_back(s.data());
  ASSERT_EQ(ZKloadNameData(model, "linked", nullptr, nullptr, nullptr, nullptr, row_ptrs.data(),
                           col_ptrs.data(), nullptr),
            0);
}

std::string column_name(SolverModel *model, int j) {
  char name[64] = {};
  EXPECT_EQ(ZKgetVariableNamej(model, j, name), 0);
  return name;
}

std::string row_name(SolverModel *model, int i) {
  char name[64] = {};
  EXPECT_EQ(ZKgetConstraintNamei(model, i, name), 0);
  return name;
}

//   max sum of 2 x_b0 + 3 x_b1 over three blocks b, + z0 + z1 (columns 6 and 7), all binary,
//   block b: x_b0 + x_b1 + z0 <= 1 + b % 2,  x_b0 + 2 x_b1 + z1 <= 2:
//   z0 and z1 meet every row, so without them the model falls into the three blocks.
DenseLp three_linked_blocks() {
  DenseLp lp;
  lp.sense = -1;
  for (int b = 0; b < 3; ++b) {
    std::vector<double> first(8, 0), second(8, 0);
    first[2 * b] = 1, first[2 * b + 1] = 1, first[6] = 1;
    second[2 * b] = 1, second[2 * b + 1] = 2, second[7] = 1;
    lp.a.push_back(first);
    lp.a.push_back(second);
    lp.types += "LL";
    lp.rhs.push_back(1 + b % 2);
    lp.rhs.push_back(2);
  }
  for (int b = 0; b < 3; ++b) lp.costs.insert(lp.costs.end(), {2, 3});
  lp.costs.insert(lp.costs.end(), {1, 1});
  lp.lower.assign(8, 0);
  lp.upper.assign(8, 1);
  lp.var_types = std::string(8, 'B');
  return lp;
}

struct LinkedBlocksTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
  }
  SolverModel *made(int *error) { return ZKcreateModel(env, error); }
};

TEST_F(LinkedBlocksTest, ThreeBlocksWithTwoLinkingColumnsAreTiedByFourNamedRows) {
  load_dense_lp(model, three_linked_blocks());
  name_rows_and_columns(model);
  ASSERT_EQ(ZKfindBlockStructure(model, 3, 3), 0);
  int error = 0;
  SolverModel *joint = made(&error);
  std::vector<SolverModel *> blocks;
  for (int b = 1; b <= 3; ++b) {
    blocks.push_back(made(&error));
    ASSERT_EQ(bnbdec_load_block_named(model, blocks.back(), b, 1), 0);
    ASSERT_EQ(bnbdec_append_model(joint, blocks.back(), library_edits()), 0);
  }
  // The first block model: z0 and z1 first, then its own columns, with the model's names.
  SolverModel *first = blocks[0];
  ASSERT_EQ(first->num_cols, 4);
  EXPECT_EQ(first->num_rows, 2);
  const int32_t *map = first->block_structure->col_block;
  EXPECT_EQ(std::vector<int>(map, map + 4), (std::vector<int>{~6, ~7, 0, 1}));
  EXPECT_EQ(column_name(first, 0), "C6");
  EXPECT_EQ(column_name(first, 3), "C1");
  EXPECT_EQ(row_name(first, 1), "R1");
  EXPECT_EQ(first->block_structure->source_block, 1);
  EXPECT_EQ(blocks[2]->block_structure->source_block, 3);

  ASSERT_EQ(bnbdec_add_linking_rows(joint, blocks.data(), 3, library_edits()), 0);
  ASSERT_EQ(joint->num_cols, 12);
  ASSERT_EQ(joint->num_rows, 10);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(row_name(joint, 6 + k), "L000000" + std::to_string(k));
  // L0000001 ties the second linking column of blocks 1 and 2 (joint columns 1 and 5).
  char type = 0;
  double rhs = -1;
  int count = 0, cols[12];
  double values[12];
  ASSERT_EQ(ZKgetLPConstraintDatai(joint, 7, &type, &rhs, &count, cols, values), 0);
  EXPECT_EQ(type, 'E');
  EXPECT_EQ(rhs, 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(cols[0] + cols[1], 6);
  EXPECT_EQ(values[0] + values[1], 0);
  // The linking columns cost once: in the first block only.
  double costs[12];
  ASSERT_EQ(ZKgetLPData(joint, nullptr, nullptr, costs, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(std::vector<double>(costs, costs + 12),
            (std::vector<double>{1, 1, 2, 3, 0, 0, 2, 3, 0, 0, 2, 3}));
  for (SolverModel *&b : blocks) ZKdeleteModel(&b);
  ZKdeleteModel(&joint);
}

TEST_F(LinkedBlocksTest, TheJointModelsSolutionIsTheGivenModels) {
  load_dense_lp(model, three_linked_blocks());
  name_rows_and_columns(model);
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 3), 0);
  int status = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the route's lines go to the log only";
  EXPECT_TRUE(logged("\nsolving with linking rows\n"));
  ASSERT_EQ(status, 1);
  double objective = 0, x[8];
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, x), 0);
  // z0 = 0, z1 = 0: every block takes x_b1 (3 each) = 9; z0 = 1 or z1 = 1 costs a block's 3.
  EXPECT_DOUBLE_EQ(objective, 9);
  EXPECT_EQ(std::vector<double>(x, x + 8), (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 0}));
}

// The joint solve stopped by its time limit with a point: that point and status 5 are the given
// model's, and the route reports no error, so the ordinary search does not run again.
int stopped_solve(SolverModel *model, int *status) {
  const int rc = ZKsolveMIP(model, status);
  if (rc != 0 || !model->mip_solution || model->mip_solution->status != 1) return rc;
  model->mip_solution->status = 5;
  model->mip_solution->best_bound = model->mip_solution->obj + 1;
  return ZKERR_TIME_LIMIT;
}

TEST_F(LinkedBlocksTest, AJointSolveStoppedByItsLimitStillGivesItsPoint) {
  load_dense_lp(model, three_linked_blocks());
  name_rows_and_columns(model);
  MipModelEdits edits = library_edits();
  edits.solve_mip = stopped_solve;
  ASSERT_EQ(bnbdec_solve_linked(model, edits), 0);
  const MipSolution *mip = model->mip_solution;
  ASSERT_NE(mip, nullptr);
  EXPECT_EQ(mip->status, 5);
  EXPECT_DOUBLE_EQ(mip->obj, 9);
  EXPECT_DOUBLE_EQ(mip->best_bound, 10);
}

// Random blocks joined by two linking binaries, either sense, through the integer solve with
// the linked route: the optimum of the enumeration, or infeasible when it finds no point.
TEST_F(LinkedBlocksTest, RandomLinkedModelsEndAtTheEnumeratedOptimum) {
  std::mt19937 gen(20261229);
  RandomMipShape shape;
  shape.max_width = 1;
  int routed = 0, solved = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const RandomBlockMip r = random_block_mip(gen, shape, 3, 2);
    fresh();
    g_lines.clear();
    load_dense_lp(model, r.whole);
    name_rows_and_columns(model);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 3), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    routed += logged("\nsolving with linking rows\n");
    const double best = random_block_mip_optimum(r);
    if (best >= 1e30) {
      EXPECT_EQ(status, 3);
      continue;
    }
    ASSERT_EQ(status, 1);
    ++solved;
    double objective = 0;
    std::vector<double> x(r.whole.costs.size());
    ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
    EXPECT_NEAR(objective * r.whole.sense, best, 1e-6);
    double value = 0;
    for (size_t j = 0; j < x.size(); ++j) value += r.whole.costs[j] * x[j];
    EXPECT_NEAR(value, objective, 1e-6) << "the point is the joint model's, mapped back";
  }
  EXPECT_GE(routed, 10);
  EXPECT_GE(solved, 5);
}

TEST_F(LinkedBlocksTest, ModelsWithoutNamesAreLeftToTheOrdinarySearch) {
  load_dense_lp(model, three_linked_blocks());
  ASSERT_EQ(ZKfindBlockStructure(model, 3, 3), 0);
  int error = 0;
  SolverModel *block = made(&error);
  EXPECT_EQ(bnbdec_load_block_named(model, block, 1, 1), ZKERR_INFO_NOT_AVAILABLE);
  ZKdeleteModel(&block);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 3), 0);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  double objective = 0;
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, nullptr), 0);
  EXPECT_DOUBLE_EQ(objective, 9);
}

}  // namespace
