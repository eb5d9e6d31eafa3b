// The stochastic parameters in the model's stochastic data: defaults, the values each id
// accepts, the name formats, and which records the setters change.
#include "model/stoc_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "tests/support/model_fixture.h"

namespace {

// Every ordered comparison with NaN is false, so a range check that only asks whether a value is
// too small or too large would let it pass. The table therefore holds a NaN case that has to be
// refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One attempt to set a parameter. The table tries values on both sides of a limit: the method
// takes -1 and 3 but refuses -2 and 4. It also covers holes inside a range, as with the topology
// option, which takes 4, 6 and 7 but not 5.
struct ValueCase {
  int id;
  double value;
  bool accepted;
};

// Integer ids get the value as an int.
const ValueCase kValueCases[] = {
    {ZK_IPARAM_STOC_NSAMPLE_SPAR, -1, true},
    {ZK_IPARAM_STOC_NSAMPLE_SPAR, 0, false},
    {ZK_IPARAM_STOC_NSAMPLE_SPAR, 5, true},
    {ZK_IPARAM_STOC_NSAMPLE_STAGE, -2, false},
    {ZK_IPARAM_STOC_RG_SEED, 0, false},
    {ZK_IPARAM_STOC_RG_SEED, 7, true},
    {ZK_IPARAM_STOC_METHOD, -1, true},
    {ZK_IPARAM_STOC_METHOD, 3, true},
    {ZK_IPARAM_STOC_METHOD, 4, false},
    {ZK_IPARAM_STOC_METHOD, -2, false},
    {ZK_IPARAM_STOC_REOPT, 4, true},
    {ZK_IPARAM_STOC_REOPT, 5, false},
    {ZK_IPARAM_STOC_TOPOPT, 4, true},
    {ZK_IPARAM_STOC_TOPOPT, 5, false},
    {ZK_IPARAM_STOC_TOPOPT, 6, true},
    {ZK_IPARAM_STOC_TOPOPT, 7, true},
    {ZK_IPARAM_STOC_TOPOPT, 8, false},
    {ZK_IPARAM_STOC_ITER_LIM, -1, true},
    {ZK_IPARAM_STOC_ITER_LIM, -2, false},
    {ZK_IPARAM_STOC_PRINT_LEVEL, -1, false},
    {ZK_IPARAM_STOC_DETEQ_TYPE, 0, true},
    {ZK_IPARAM_STOC_DETEQ_TYPE, 1, true},
    // The chance-constrained equivalent can be asked for; the default -1 cannot be set again.
    {ZK_IPARAM_STOC_DETEQ_TYPE, 2, true},
    {ZK_IPARAM_STOC_DETEQ_TYPE, -1, false},
    {ZK_IPARAM_STOC_DETEQ_TYPE, 3, false},
    {ZK_IPARAM_STOC_SAMP_CONT_ONLY, 2, false},
    {ZK_IPARAM_STOC_MAX_NUMSCENS, -1, true},
    {ZK_IPARAM_STOC_MAX_NUMSCENS, -2, false},
    {ZK_IPARAM_STOC_SHARE_BEGSTAGE, -1, true},
    {ZK_IPARAM_STOC_SHARE_BEGSTAGE, 0, false},
    {ZK_DPARAM_STOC_TIME_LIM, -1, true},
    {ZK_DPARAM_STOC_TIME_LIM, -0.5, false},
    {ZK_DPARAM_STOC_TIME_LIM, 0, true},
    {ZK_DPARAM_STOC_TIME_LIM, kNaN, false},
    {ZK_DPARAM_STOC_RELOPTTOL, 0, false},
    {ZK_DPARAM_STOC_RELOPTTOL, 1, false},
    {ZK_DPARAM_STOC_RELOPTTOL, 0.5, true},
    {ZK_DPARAM_STOC_ABSOPTTOL, -1e-9, false},
    {ZK_IPARAM_STOC_VARCONTROL_METHOD, -1, true},
    {ZK_IPARAM_STOC_VARCONTROL_METHOD, 4, false},
    {ZK_IPARAM_STOC_CORRELATION_TYPE, 2, true},
    {ZK_IPARAM_STOC_CORRELATION_TYPE, 3, false},
    {ZK_IPARAM_STOC_WSBAS, -2, false},
    {ZK_IPARAM_STOC_ALD_OUTER_ITER_LIM, 0, false},
    {ZK_DPARAM_STOC_ALD_DUAL_STEPLEN, 0, true},
    {ZK_IPARAM_CORE_ORDER_BY_STAGE, 2, false},
    {ZK_IPARAM_STOC_BENCHMARK_SCEN, 0, false},
    {ZK_IPARAM_STOC_BENCHMARK_SCEN, -5, true},
    {ZK_IPARAM_STOC_BENCHMARK_SCEN, -6, false},
    {ZK_DPARAM_STOC_INFBND, -1, false},
    {ZK_DPARAM_STOC_SBD_OBJCUTVAL, -1e30, false},
    {ZK_DPARAM_STOC_SBD_OBJCUTVAL, 9.9e29, true},
    {ZK_IPARAM_STOC_SBD_NUMCANDID, -1, true},
    {ZK_IPARAM_STOC_SBD_NUMCANDID, -2, false},
    {ZK_DPARAM_STOC_BIGM, 0.5, false},
    {ZK_DPARAM_STOC_BIGM, 1.0, true},
    {ZK_DPARAM_STOC_BIGM, 1e30, false},
    {ZK_IPARAM_STOC_NAMEDATA_LEVEL, -1, false},
    {ZK_IPARAM_USE_NAMEDATA, -3, true},
    {ZK_IPARAM_STOC_DEBUG_MASK, 1, false},
    {610, -1, false},
    {610, 4, true},
    {612, 0, true},
    {699, 0, false},
};

class StocParams : public ModelFixture {
 protected:
  // Picks the typed setter from the id, so one table can hold both kinds. For an integer id the
  // cast drops any fraction and is undefined for NaN, so such ids need whole values in the table.
  int set(int id, double value) {
    if (spex_is_stoc_dou_param(id)) return ZKsetModelStocDouParameter(model, id, value);
    return ZKsetModelStocIntParameter(model, id, static_cast<int>(value));
  }
  // The value stored for the id (an int id as a double).
  double get(int id) {
    // Asks the same question as set(), so a value is read back through the getter of the kind that
    // stored it.
    if (spex_is_stoc_dou_param(id)) {
      double d = 0;
      EXPECT_EQ(ZKgetModelStocDouParameter(model, id, &d), 0) << id;
      return d;
    }
    // Stays 0 if the getter fails; the expectation then reports the id.
    int i = 0;
    EXPECT_EQ(ZKgetModelStocIntParameter(model, id, &i), 0) << id;
    return i;
  }
  std::string text(int id) {
    // Has room for the longest format the setter takes, 254 characters, and its terminator.
    char buffer[256] = {};
    EXPECT_EQ(ZKgetModelStocParameter(model, id, buffer), 0);
    return buffer;
  }
};

TEST_F(StocParams, NewRecordAnswersTheDefaults) {
  EXPECT_EQ(get(ZK_IPARAM_STOC_MAX_NUMSCENS), 40000);
  EXPECT_EQ(get(ZK_IPARAM_STOC_BENCHMARK_SCEN), -2);
  EXPECT_EQ(get(ZK_DPARAM_STOC_BIGM), 1e7);
  // This default lies outside what the setter takes: the table refuses -1e30, so it cannot be
  // restored through the setter once another value is stored.
  EXPECT_EQ(get(ZK_DPARAM_STOC_SBD_OBJCUTVAL), -1e30);
  EXPECT_EQ(get(ZK_IPARAM_STOC_DETEQ_TYPE), -1);
  EXPECT_EQ(get(ZK_IPARAM_STOC_PRINT_LEVEL), 2);
  // The formats pad the index with zeros to six digits: index 12 gives _SC000012.
  EXPECT_EQ(text(631), "_SC%06d");
  EXPECT_EQ(text(630), "_ND%06d");
  EXPECT_EQ(model->stoc_data->structure.path_scenario, -1);
  EXPECT_EQ(model->stoc_data->structure.cur_scenario, -1);
  EXPECT_EQ(model->stoc_data->solve_status, 12);
}

TEST_F(StocParams, EachIdAcceptsItsValuesOnly) {
  for (const ValueCase &c : kValueCases) {
    SCOPED_TRACE(::testing::Message() << "id " << c.id << " value " << c.value);
    // Each case starts afresh, so a value accepted in one case cannot become the starting value of
    // the next.
    fresh();
    // 619 and 699 have no field here.
    const bool has_field = c.id != ZK_IPARAM_STOC_DEBUG_MASK && c.id != 699;
    // Read before the attempt, because a refused value has to leave the stored one as it was.
    const double before = has_field ? get(c.id) : 0;
    EXPECT_EQ(set(c.id, c.value), c.accepted ? 0 : ZKERR_PARAMETER_OUT_OF_RANGE);
    if (has_field) {
      // The comparison is exact, without a tolerance. The NaN case compares the earlier value
      // only, as NaN would not equal itself. Where the refused value is the default itself, as
      // with -1e30, only the return code can tell the outcome.
      EXPECT_EQ(get(c.id), c.accepted ? c.value : before);
    }
  }
}

TEST_F(StocParams, FirstSharedStageLiesBetweenTheFirstAndTheLastStage) {
  EXPECT_EQ(set(ZK_IPARAM_STOC_SHARE_BEGSTAGE, 1), ZKERR_PARAMETER_OUT_OF_RANGE);  // no stages
  // With three stages the accepted values are 1 and 2. The upper limit depends on the stage count,
  // so before this call even 1 is refused, while the table shows that -1 needs no stages.
  ASSERT_EQ(spex_set_num_stages(&model->stoc_data->structure, 3), 0);
  EXPECT_EQ(set(ZK_IPARAM_STOC_SHARE_BEGSTAGE, 0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(set(ZK_IPARAM_STOC_SHARE_BEGSTAGE, 1), 0);
  EXPECT_EQ(set(ZK_IPARAM_STOC_SHARE_BEGSTAGE, 2), 0);
  EXPECT_EQ(set(ZK_IPARAM_STOC_SHARE_BEGSTAGE, 3), ZKERR_PARAMETER_OUT_OF_RANGE);
  // The refused 3 left the last accepted value in place.
  EXPECT_EQ(get(ZK_IPARAM_STOC_SHARE_BEGSTAGE), 2);
}

TEST_F(StocParams, TypedSettersRefuseIdsOfTheOtherKind) {
  EXPECT_EQ(ZKsetModelStocDouParameter(model, ZK_IPARAM_STOC_ITER_LIM, 5),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelStocIntParameter(model, ZK_DPARAM_STOC_BIGM, 5),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  // 630 holds a name format, so neither number setter may touch it.
  EXPECT_EQ(ZKsetModelStocIntParameter(model, 630, 5), ZKERR_PARAMETER_OUT_OF_RANGE);
  double d = 0;
  int i = 0;
  EXPECT_EQ(ZKgetModelStocDouParameter(model, ZK_IPARAM_STOC_ITER_LIM, &d),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetModelStocIntParameter(model, ZK_DPARAM_STOC_BIGM, &i),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  // The debug mask has no field in the stochastic record, and the untyped getter answers with a
  // code of its own instead of the range error.
  EXPECT_EQ(ZKgetModelStocParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, &i),
            ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetModelStocParameter(nullptr, 600, &i), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetModelStocParameter(model, 600, nullptr), ZKERR_NULL_POINTER);
  // The general model exports reach the same fields.
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_STOC_BIGM, 0.5), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_STOC_BIGM, 2.0), 0);
  EXPECT_EQ(get(ZK_DPARAM_STOC_BIGM), 2.0);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_ITER_LIM, 9), 0);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 0), 0);
  EXPECT_EQ(get(ZK_IPARAM_STOC_ITER_LIM), 9);
}

// A name format is the printf format of a default name with the index as its one argument.
TEST_F(StocParams, NameFormatsHoldOneIntegerConversion) {
  struct FormatCase {
    std::string text;
    bool accepted;
  };
  // Flags and width are allowed, but there must be exactly one conversion and it must be %d or %i,
  // since the index is passed as a single int. %s, %n and %ld would expect another argument. Even
  // an escaped percent sign is refused, although printf would take it. The length limit is 254:
  // 252 letters plus the two characters of %d fit, 253 do not.
  const FormatCase cases[] = {
      {"_ND%06d", true},
      {"node%d", true},
      {"%-4i_x", true},
      {"%d", true},
      {"no index", false},
      {"%s", false},
      {"%n%d", false},
      {"%d_%d", false},
      {"%06x", false},
      {"50%%%d", false},
      {"%", false},
      {"%ld", false},
      {std::string(252, 'a') + "%d", true},
      {std::string(253, 'a') + "%d", false},
  };
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(c.text);
    // The node and scenario formats follow the same rules but hold different texts, so the earlier
    // text is read for each id.
    for (int id : {630, 631}) {
      const std::string before = text(id);
      const int rc = ZKsetModelStocParameter(model, id, const_cast<char *>(c.text.c_str()));
      EXPECT_EQ(rc, c.accepted ? 0 : ZKERR_PARAMETER_OUT_OF_RANGE);
      EXPECT_EQ(text(id), c.accepted ? c.text : before);
    }
  }
}

TEST_F(StocParams, IntegerSetterAlsoSetsTheDerivedRecord) {
  ASSERT_EQ(spex_create_stoc_data(model), 0);
  int error = -1;
  // Creating a record does not attach it; the test hangs it on the model itself, so that the
  // setters find a derived record.
  model->stoc_derived = spex_new_stoc_data(model, &error);
  ASSERT_EQ(error, 0);
  // Reads the derived record directly, since the model's getters answer from the main record.
  auto derived_int = [&](int id) {
    int v = 0;
    EXPECT_EQ(spex_get_int_param(model->stoc_derived, id, &v), 0);
    return v;
  };
  // This typed integer setter is the only one here that writes both records. The untyped setter,
  // the general integer setter and the double setter change the main record alone, so the derived
  // one keeps 50, the default print level 2 and the default 1e7.
  EXPECT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_ITER_LIM, 50), 0);
  EXPECT_EQ(derived_int(ZK_IPARAM_STOC_ITER_LIM), 50);
  int v = 60;
  EXPECT_EQ(ZKsetModelStocParameter(model, ZK_IPARAM_STOC_ITER_LIM, &v), 0);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 5), 0);
  EXPECT_EQ(ZKsetModelStocDouParameter(model, ZK_DPARAM_STOC_BIGM, 3.0), 0);
  EXPECT_EQ(get(ZK_IPARAM_STOC_ITER_LIM), 60);
  EXPECT_EQ(derived_int(ZK_IPARAM_STOC_ITER_LIM), 50);
  EXPECT_EQ(derived_int(ZK_IPARAM_STOC_PRINT_LEVEL), 2);
  double d = 0;
  EXPECT_EQ(spex_get_dou_param(model->stoc_derived, ZK_DPARAM_STOC_BIGM, &d), 0);
  EXPECT_EQ(d, 1e7);
}

TEST_F(StocParams, DebugMaskIsCopiedOnceAtCreation) {
  // Has to come before the first access to parameter 610, which takes over the mask when the
  // stochastic data is created.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 3), 0);
  EXPECT_EQ(get(610), 3);
  // The record already exists, so the new mask 7 does not reach it and 610 still answers 3.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, 7), 0);
  EXPECT_EQ(get(610), 3);
  // The other direction is separate too: 610 becomes 5 while the model's mask stays 7.
  EXPECT_EQ(set(610, 5), 0);
  EXPECT_EQ(get(610), 5);
  int mask = 0;
  EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_STOC_DEBUG_MASK, &mask), 0);
  EXPECT_EQ(mask, 7);
}

}  // namespace
