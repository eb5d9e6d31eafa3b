// Sort comparators of the branch and bound and the growth of its work arrays.
#include "mip/context/bnb_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/support/model_fixture.h"

namespace {

TEST(BnbComparators, OrderByTheirKeys) {
  const CountValueRecord c1{0, 3, 2.0f}, c2{1, 3, 1.0f}, c3{2, 5, 9.0f};
  EXPECT_EQ(bandb_cmp_count_desc_value_asc(&c3, &c1), -1);
  EXPECT_EQ(bandb_cmp_count_desc_value_asc(&c2, &c1), -1);
  EXPECT_EQ(bandb_cmp_count_desc_value_asc(&c1, &c2), 1);
  EXPECT_EQ(bandb_cmp_count_desc_value_asc(&c1, &c1), 0);

  const struct {
    ProbeCandidate a, b;
    int order;
  } probes[] = {
      {{0, 1.0f, 0.3f}, {1, 9.0f, 0.005f}, -1},   // one below 0.01: fractionality decides
      {{0, 1.0f, 0.3f}, {1, 9.0f, 0.02f}, 1},     // both above: score decides
      {{0, 1.0f, 0.001f}, {1, 9.0f, 0.002f}, 1},  // both below: score decides
      {{0, 4.0f, 0.2f}, {1, 4.0f, 0.3f}, 1},      // equal scores: fractionality
      {{0, 4.0f, 0.3f}, {1, 4.0f, 0.3f}, 0},
  };
  for (const auto &p : probes)
    EXPECT_EQ(bandb_cmp_probe_candidates(&p.a, &p.b), p.order) << p.a.score << " " << p.b.score;

  const int32_t key_a[6] = {9, 2, 0, 0, 0, 0}, key_b[6] = {1, 7, 0, 0, 0, 0};
  EXPECT_EQ(bandb_cmp_key_asc(key_a, key_b), -1);
  EXPECT_EQ(bandb_cmp_key_asc(key_b, key_b), 0);
  const ScoreRecord s1{0, 0.5f}, s2{1, 2.5f};
  EXPECT_EQ(bandb_cmp_score_desc(&s2, &s1), -1);
  EXPECT_EQ(bandb_cmp_score_desc(&s1, &s2), 1);
  double d_a[4] = {9, 9, 9, 1.5}, d_b[4] = {0, 0, 0, -2};
  EXPECT_EQ(bandb_cmp_double_key_asc(d_a, d_b), 1);
  EXPECT_EQ(bandb_cmp_double_key_asc(d_b, d_a), -1);
}

struct WorkArrayTest : ModelFixture {
  SearchContext ctx;
  void SetUp() override {
    ModelFixture::SetUp();
    ctx.model = model;
    ctx.lpdata.col_count = 10;
    ctx.lpdata.row_count = 4;
    ctx.ipdata.int_col_count = 3;
  }
};

TEST_F(WorkArrayTest, GrowOnlyWhenCutsArrive) {
  // Too small even for the model's own rows, but without cuts nothing changes.
  ASSERT_EQ(model->cut_pool->count, 0);
  EXPECT_EQ(bandb_grow_work_arrays(&ctx), 0);
  EXPECT_EQ(ctx.work.work_i_len, 0);
  EXPECT_EQ(bandb_work_arrays_fit(&ctx), 0);
  ASSERT_NE(model->cut_pool, nullptr);  // every model has a pool
  model->cut_pool->count = 8;        // m + c = 12 > n = 10
  ASSERT_EQ(bandb_grow_work_arrays(&ctx), 0);
  EXPECT_EQ(ctx.work.work_i_len, 12 + 9 + 8 + 2 * (12 + 10));
  EXPECT_EQ(ctx.work.work_d_len, 3 * 12 + 6 + 10 + 10);
  EXPECT_GE(ctx.work.work_i.size(), static_cast<size_t>(ctx.work.work_i_len));
  EXPECT_GE(ctx.work.work_d.size(), static_cast<size_t>(ctx.work.work_d_len));
  EXPECT_EQ(bandb_work_arrays_fit(&ctx), 0);  // one more row needs more
  model->cut_pool->count = 7;
  EXPECT_EQ(bandb_work_arrays_fit(&ctx), 1);
  ASSERT_EQ(bandb_grow_work_arrays(&ctx), 0);  // never shrinks
  EXPECT_EQ(ctx.work.work_i_len, 73);
}

}  // namespace
