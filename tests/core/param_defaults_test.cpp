// Default values of the parameter blocks: every default passes the rule its parameter's set
// operation applies, and the blocks the initialisers make hold them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "api/param_index.h"
#include "barlink/barrier_params.h"
#include "core/param_defaults.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "tests/support/test_heap.h"

namespace {

// Checks the default parameter blocks in three ways: against the rules in the parameter index,
// against fixed values, and through the functions that allocate new blocks. For the rule check, an
// index row names a holder, defaults_of turns that into a default block, and stored_value reads
// the field at the row's offset. A holder without a block here gives null, and its rows are
// skipped.
const void *defaults_of(ParamHolder holder) {
  switch (holder) {
    case ParamHolder::kLp:
      return &kLpParamDefaults;
    case ParamHolder::kSimplex:
      return &kSimplexParamDefaults;
    case ParamHolder::kBarrier:
      return &kBarrierParamDefaults;
    case ParamHolder::kNlp:
      return &kNlpParamDefaults;
    case ParamHolder::kMip:
      return &kMipParamDefaults;
    case ParamHolder::kGop:
      return &kGopParamDefaults;
    case ParamHolder::kIis:
      return &kIisParamDefaults;
    case ParamHolder::kEnvBlock:
      return &kEnvParamDefaults;
    default:
      return nullptr;
  }
}

// Reads a field by byte offset, with holds_double choosing the width. Copying with memcpy avoids
// reading the bytes through a wrongly typed pointer, and an int32_t widens to double without loss,
// so one return type serves both.
double stored_value(const ParamEntry &row, const void *block) {
  const char *field = static_cast<const char *>(block) + row.slot.offset;
  if (row.slot.holds_double) {
    double value;
    std::memcpy(&value, field, sizeof value);
    return value;
  }
  int32_t value;
  std::memcpy(&value, field, sizeof value);
  return value;
}

// The interior-point settings are filled by environment creation. Two defaults lie outside what
// their setters accept: the global optimizer's optimality-check mode 2 and the environment
// value -1 of id 703 (which a caller can set to 0 or 1 only).
bool filled_elsewhere(int id) {
  // Id 168 is not part of the exclusion, although its neighbours on both sides are.
  return (id >= 150 && id <= 167) || id == 169 || id == 407 || id == 703;
}

TEST(ParamDefaults, EveryDefaultPassesItsSetRule) {
  int checked = 0;
  for (int id = 1; id < 5000; ++id) {
    const ParamEntry *row = param_find(id);
    if (!row || filled_elsewhere(id)) continue;
    const void *block = defaults_of(row->slot.holder);
    if (!block) continue;
    // Rows held in the environment block are judged by their environment rule, which can differ
    // from the row's own rule.
    const ValueRule &rule =
        row->slot.holder == ParamHolder::kEnvBlock ? row->RuleAtEnv() : row->rule;
    // Defaults are tested under these three rule kinds; rows with another kind are passed over and
    // not counted.
    if (rule.kind != RuleKind::kInterval && rule.kind != RuleKind::kMinusOneOrAtLeastOne &&
        rule.kind != RuleKind::kNegativeOrOpenUnit)
      continue;
    double value = stored_value(*row, block);
    EXPECT_TRUE(param_rule_accepts(rule, value)) << "parameter " << id << " default " << value;
    ++checked;
  }
  // Guards against a pass without substance: if the skips above left few rows, the loop would
  // report no failure at all.
  EXPECT_GT(checked, 200);
}

// Pins exact values, which the rule check cannot do, since it accepts any value in the permitted
// set. It also covers gop_optchkmd, whose default 2 lies outside what its setter accepts.
TEST(ParamDefaults, KnownDefaultsOfTheSolvers) {
  EXPECT_EQ(kLpParamDefaults.callbackfreq, 0.5);
  EXPECT_EQ(kLpParamDefaults.allow_cntrlbreak, 1);
  EXPECT_EQ(kLpParamDefaults.solver_feastol, 1e-7);
  EXPECT_EQ(kLpParamDefaults.lp_aij_zerotol, 1e-16);
  EXPECT_EQ(kLpParamDefaults.lp_bigm, 1e6);
  EXPECT_EQ(kMipParamDefaults.mip_usecutoffobj, 0);
  EXPECT_EQ(kMipParamDefaults.mip_cutoffobj, 0.0);
  EXPECT_EQ(kMipParamDefaults.mip_obj_threshold, -1e30);
  EXPECT_EQ(kLpParamDefaults.nlp_convex, 1);
  EXPECT_EQ(kNlpParamDefaults.nlp_itrlmt, 20000.0);
  EXPECT_EQ(kNlpParamDefaults.nlp_feastol, 1e-6);
  EXPECT_EQ(kNlpParamDefaults.nlp_eval_errors_per_row, 5);
  EXPECT_EQ(kNlpParamDefaults.nlp_option_counter, 12);
  EXPECT_EQ(kNlpParamDefaults.nlp_option_count, 12);
  EXPECT_EQ(kNlpParamDefaults.nlp_attempts, 5.0);
  EXPECT_EQ(kNlpParamDefaults.nlp_elastic_penalty, 256.0);
  EXPECT_EQ(kNlpParamDefaults.nlp_infinite_bound, 1e20);
  EXPECT_EQ(kNlpParamDefaults.nlp_coef_zero_tol, 1e-10);
  EXPECT_EQ(kNlpParamDefaults.nlp_rel_obj_tol, 1e-8);
  EXPECT_EQ(kGopParamDefaults.gop_optchkmd, 2);
  EXPECT_EQ(kGopParamDefaults.gop_algreformmd, 18);
  EXPECT_EQ(kIisParamDefaults.ius_analyze_level, 2);
  EXPECT_EQ(kIisParamDefaults.iis_iter_limit, -1.0);
}

TEST(ParamDefaults, InitialisersMakeBlocksOrReport2001) {
  LpParamBlock *lp = nullptr;
  SimplexParamBlock *simplex = nullptr;
  BarrierParamBlock *barrier = nullptr;
  MipParamBlock *mip = nullptr;
  NlpParamBlock *nlp = nullptr;
  GopParamBlock *gop = nullptr;
  IisParamBlock *iis = nullptr;
  // Fatal assertions are needed here because the pointers are dereferenced below.
  ASSERT_EQ(lp_create_param_block(&lp), 0);
  ASSERT_EQ(simplex_create_param_block(&simplex), 0);
  ASSERT_EQ(barrier_create_param_block(&barrier), 0);
  ASSERT_EQ(bnbsolve_param_defaults(&mip), 0);
  ASSERT_EQ(nlpparam_init_defaults(nullptr, &nlp), 0);
  ASSERT_EQ(gopbbman_new_param_block(&gop), 0);
  ASSERT_EQ(iisius_create_param_block(&iis), 0);
  // Compares the whole block byte by byte, any padding included, so a field that differs from the
  // defaults table shows without being named.
  EXPECT_EQ(std::memcmp(mip, &kMipParamDefaults, sizeof *mip), 0);
  EXPECT_EQ(gop->gop_prelevel, 1022);
  EXPECT_EQ(iis->iis_print_level, 2);
  EXPECT_EQ(std::memcmp(lp, &kLpParamDefaults, sizeof *lp), 0);
  EXPECT_EQ(simplex->splex_refacfrq, 0);
  EXPECT_EQ(barrier->barrier_solver, 4);
  EXPECT_EQ(nlp->nlp_solver, 7);
  for (void *block : {static_cast<void *>(lp), static_cast<void *>(simplex),
                      static_cast<void *>(barrier), static_cast<void *>(mip),
                      static_cast<void *>(nlp), static_cast<void *>(gop), static_cast<void *>(iis)})
    std::free(block);
  // Starts after the successful creations, which need a working heap. The pointers gop and iis
  // still hold their old, freed addresses, so finding them null proves that the failing calls
  // cleared them. Both calls must fail, so the refusal has to last beyond the first allocation.
  RefusingHeap refuse(1, true);
  EXPECT_EQ(gopbbman_new_param_block(&gop), 2001);
  EXPECT_EQ(gop, nullptr);
  EXPECT_EQ(iisius_create_param_block(&iis), 2001);
  EXPECT_EQ(iis, nullptr);
}

}  // namespace
