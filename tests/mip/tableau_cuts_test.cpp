// The tableau cut driver: its candidates and their order, the gate on quadratic rows, the basis
// it reads (factorized after every relaxation solve of a cut round, solved again only when out
// of date), and whole calls on random tiny MIPs (every cut and bound checked by the enumeration
// oracle, at the root and below it) and on p0033 (every Gomory cut holds for the MIP and cuts
// off the relaxation's vertex; a solve that must stop ends the call before a candidate).
#include "mip/cuts/tableau_cuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/tableau_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"

namespace {

DenseLp candidate_mip() {
  // Columns: integer, integer, integer with minimum level 5, continuous, integer.
  return DenseLp{{{1, 1, 1, 1, 1}}, "L", {40},   {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0},
                 {9, 9, 9, 9, 9},   1,   "IIICI"};
}

TEST(TableauCuts, CandidatesAreFractionalBasicColumnsByScore) {
  const struct {
    std::vector<double> x;
    std::vector<int> basic;
    std::vector<std::pair<int, double>> expected;
  } cases[] = {
      // 2.0005 is within u = 0.001 of 2; 2.3 scores 0.3; the continuous column is none.
      {{2.0005, 2.3, 0, 1.5, 0}, {0, 1, 3}, {{1, 0.3}}},
      // Level 5: 0.5 scores 0.1, 4.99 scores 0.002; a nonbasic column is none.
      {{0, 0, 0.5, 0, 0.7}, {2, 4}, {{4, 0.3}, {2, 0.1}}},
      {{0, 0, 4.99, 0, 0}, {2}, {{2, 0.002}}},
      // Equal scores in ascending column order.
      {{1.25, 0, 0, 0, 3.75}, {4, 0}, {{0, 0.25}, {4, 0.25}}},
  };
  for (const auto &c : cases) {
    TableauFixture f;
    f.build(candidate_mip(), false);
    MipBnbContext &ctx = f.mip.ctx;
    const int level_index = bnb_int_index(&ctx, 2);
    ctx.ipdata.int_min_level.assign(ctx.ipdata.int_col_count, 0);
    ctx.ipdata.int_min_level[level_index] = 5;
    std::vector<int> status(5, -1);
    for (int j : c.basic) status[j] = 0;
    const std::vector<TableauCandidate> list =
        divbandb_tableau_candidates(&ctx, &f.ws, status.data(), c.x.data());
    ASSERT_EQ(list.size(), c.expected.size()) << c.x[0] << " " << c.x[2];
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(list[k].column, c.expected[k].first);
      EXPECT_NEAR(list[k].score, c.expected[k].second, 1e-9);
    }
  }
}

DenseLp random_mip(uint32_t seed, int n_cont) {
  DenseLp lp = oracle_random_mip(seed, 5, n_cont, 4);
  for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = -1.0 - double((seed + 2 * j) % 4);
  return lp;
}

TEST(TableauCuts, QuadraticRowsGetNoTableauCuts) {
  TableauFixture f;
  f.build(random_mip(2, 0));
  f.mip.ctx.lpdata.quad_terms = 1;
  TableauCutsCall call = f.call();
  EXPECT_EQ(divbandb_tableau_cuts(&f.mip.ctx, &call), 0);
  EXPECT_EQ(f.pool_size(), 0);
  EXPECT_EQ(f.cut_count, 0);
}

// A pool whose counted cuts average more than 100 entries is cleaned before any tableau row is
// read: the strengthening removes the cut the bounds make redundant. When the pool also holds
// more than (2/3) N0 F entries, a round of mode 0 or more gets no tableau cuts at all.
TEST(TableauCuts, DensePoolIsCleanedFirstOrSkipped) {
  for (int round_mode : {-1, 0}) {
    SCOPED_TRACE(round_mode);
    TableauFixture f;
    f.build(random_mip(4, 0), false);
    const char sense = 'L';
    const int begin[] = {0, 2}, columns[] = {0, 1};
    const double values[] = {1, 1}, rhs = 100;
    ASSERT_EQ(cutpool_add_cuts(f.mip.model, 1, nullptr, &sense, begin, values, columns, &rhs, 0),
              0);
    f.solve_again();
    f.mip.ctx.cuts.counted_cuts = 1;
    f.mip.ctx.cuts.counted_cut_nnz = 500;
    f.mip.ctx.structure.row_matrix_nnz = 20;
    f.mip.ctx.settings.add_cut_per = 0.75;
    TableauCutsCall call = f.call();
    call.round_mode = round_mode;
    ASSERT_EQ(divbandb_tableau_cuts(&f.mip.ctx, &call), 0);
    if (round_mode < 0) {
      EXPECT_EQ(f.pool_size(), f.cut_count) << "the redundant cut went";
      EXPECT_EQ(advanced_basis_is_factored(f.mip.model), 1);
    } else {
      EXPECT_EQ(f.pool_size(), 1);
      EXPECT_EQ(f.cut_count, 0);
    }
    EXPECT_EQ(f.pool_verdict(), "");
  }
}

// Rounds of cuts: after each round's relaxation solve the basis is factorized, so the driver reads
// the tableau without solving; marked out of date, it solves once (primal simplex) and leaves a
// factorized basis.
TEST(TableauCuts, EachRoundsSolveLeavesTheBasisFactorized) {
  TableauFixture f;
  f.build(random_mip(5, 1));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    f.mip.ctx.relax.last_relax_method = -7;
    TableauCutsCall call = f.call();
    ASSERT_EQ(divbandb_tableau_cuts(&f.mip.ctx, &call), 0);
    EXPECT_EQ(f.mip.ctx.relax.last_relax_method, -7) << "no solve of its own";
    f.solve_again();  // the round's re-solve with the new cuts
    EXPECT_EQ(advanced_basis_is_factored(f.mip.model), 1);
  }
  TableauCutsCall call = f.call();
  call.basis_out_of_date = 1;
  ASSERT_EQ(divbandb_tableau_cuts(&f.mip.ctx, &call), 0);
  EXPECT_EQ(f.mip.ctx.relax.last_relax_method, 1);
  EXPECT_EQ(call.basis_out_of_date, 0);
  EXPECT_EQ(advanced_basis_is_factored(f.mip.model), 1);
  EXPECT_EQ(f.pool_verdict(), "");
}

// Whole calls on random MIPs, pure integer and mixed, at the root and at a node of depth 2 (whose
// cuts are local): nothing stored or listed cuts off an integer point.
TEST(TableauCuts, DriverCutsOfRandomMipsHold) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    for (int n_cont : {0, 2}) {
      for (int depth : {0, 2}) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " continuous " << n_cont << " depth " << depth);
        TableauFixture f;
        f.build(random_mip(seed, n_cont));
        if (depth > 0) f.mip.at_node(depth, 0);
        TableauCutsCall call = f.call();
        ASSERT_EQ(divbandb_tableau_cuts(&f.mip.ctx, &call), 0);
        EXPECT_GE(call.result, -1);
        EXPECT_LE(call.result, 3);
        EXPECT_EQ(f.cut_count, f.pool_size());
        cuts += f.pool_size();
        EXPECT_EQ(f.pool_verdict(), "");
        EXPECT_EQ(f.bound_verdict(), "");
        for (const OracleCut &cut : oracle_pool_cuts(f.mip.model))
          EXPECT_EQ((cut.flags & kCutFlagLocal) != 0, depth > 0) << "a node's cuts are local";
        for (int j = 0; j < f.mip.cols(); ++j) ASSERT_EQ(f.buf.ints[j], 0) << "marks cleared";
      }
    }
  }
  EXPECT_GT(cuts, 20);
}

// p0033 read into the fixture: the dense rows of the file's model.
DenseLp read_p0033() {
  zktest::TempFolder folder;
  const std::string path = folder.write("p0033.mps", mpstest::fixture_text("miplib3/p0033.mps.gz"));
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  EXPECT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  int m = 0, n = 0, nnz = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m);
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
  ZKgetInfo(model, ZK_IINFO_NUM_NONZ, &nnz);
  DenseLp lp;
  lp.costs.resize(n);
  lp.rhs.resize(m);
  lp.lower.resize(n);
  lp.upper.resize(n);
  lp.types.resize(m);
  lp.var_types.resize(n);
  std::vector<int> begin(n + 1), length(n), rows(nnz);
  std::vector<double> values(nnz);
  double constant = 0;
  EXPECT_EQ(ZKgetLPData(model, &lp.sense, &constant, lp.costs.data(), lp.rhs.data(),
                        lp.types.data(), begin.data(), length.data(), values.data(), rows.data(),
                        lp.lower.data(), lp.upper.data()),
            0);
  EXPECT_EQ(ZKgetVarType(model, lp.var_types.data()), 0);
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j)
    for (int k = begin[j]; k < begin[j] + length[j]; ++k) lp.a[rows[k]][j] = values[k];
  ZKdeleteEnv(&env);
  return lp;
}

// The largest (sense 'L') or least ('G') value of the cut's left-hand side over the MIP's
// integer points, by a solve of the MIP with that objective.
double extreme_activity(const DenseLp &lp, const OracleCut &cut) {
  DenseLp p = lp;
  std::fill(p.costs.begin(), p.costs.end(), 0.0);
  for (size_t k = 0; k < cut.cols.size(); ++k) p.costs[cut.cols[k]] = cut.coefs[k];
  p.sense = cut.sense == 'L' ? -1 : 1;
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  load_dense_lp(model, p);
  int status = 0;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  double objective = 0;
  EXPECT_EQ(ZKgetMIPSolution(model, &objective, nullptr), 0);
  ZKdeleteEnv(&env);
  return objective;
}

int ask_to_stop(SolverModel *, int, void *) {
  return 1;
}

// The driver asks whether the solve must stop before each candidate (a wide model makes each
// candidate's row and rounding dear): once the solve's time limit has passed, or its callback
// asks to stop, the call ends before p0033's first candidate, with 2017 or 2023 and no cut.
TEST(TableauCuts, StopOfTheSolveEndsTheCallBeforeACandidate) {
  const DenseLp lp = read_p0033();
  const struct {
    const char *what;
    bool time_passed, callback_stops;
    int code;
  } cases[] = {{"time limit", true, false, ZKERR_TIME_LIMIT},
               {"callback", false, true, ZKERR_USER_INTERRUPT}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TableauFixture f;
    f.build(lp);
    MipBnbContext &ctx = f.mip.ctx;
    ctx.stats.start_time = tstamp_now();
    ctx.settings.has_time_limit = c.time_passed;
    ctx.settings.timlim = c.time_passed ? 0 : -1;
    f.mip.model->progress_cb = c.callback_stops ? ask_to_stop : nullptr;
    f.mip.model->lp_params->callbackfreq = 0;
    TableauCutsCall call = f.call();
    EXPECT_EQ(divbandb_tableau_cuts(&ctx, &call), c.code);
    EXPECT_EQ(f.pool_size(), 0);
  }
}

// With bit 0x4000 the rows' mixed-integer rounding cuts ("MIGC") compete with the Gomory cuts,
// and on p0033 they win; without it the Gomory cuts go to the pool as "GMRY RU" and "GMRY RD".
// Every rounding cut holds and cuts off the vertex.
TEST(TableauCuts, GomoryCutsOfP0033HoldAndCutOffTheVertex) {
  const DenseLp lp = read_p0033();
  ASSERT_EQ(lp.costs.size(), 33u);
  for (int bits : {0x100 | 0x200 | 0x400 | 0x4000, 0x100 | 0x200 | 0x400}) {
    SCOPED_TRACE(bits);
    TableauFixture f;
    f.build(lp);
    const std::vector<double> vertex = f.mip.ctx.relax.snapshot.x;
    TableauCutsCall call = f.call(bits);
    ASSERT_EQ(divbandb_tableau_cuts(&f.mip.ctx, &call), 0);
    const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
    int gomory = 0, rounding = 0;
    for (int k = 0; k < static_cast<int>(cuts.size()); ++k) {
      uint8_t type = 0;
      cutpool_get_cut(f.mip.model, k, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr);
      const OracleCut &cut = cuts[k];
      const double extreme = extreme_activity(lp, cut);
      if (cut.sense == 'L')
        EXPECT_LE(extreme, cut.rhs + 1e-6) << "cut " << k;
      else
        EXPECT_GE(extreme, cut.rhs - 1e-6) << "cut " << k;
      if (type != kCutTypeGomory && type != kCutTypeDisjunctive) continue;
      gomory += type == kCutTypeGomory;
      ++rounding;
      EXPECT_GT(oracle_violation(cut, vertex), 1e-6) << "cut " << k << " cuts off the vertex";
    }
    EXPECT_GT(rounding, (bits & 0x4000) ? 0 : 2);
    EXPECT_EQ(f.stats.gomory_cuts, static_cast<uint32_t>(gomory));
  }
}

}  // namespace
