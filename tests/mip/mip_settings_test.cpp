// The MIP settings as the model's parameter functions read and write them: ranges, the integer
// twins of the time limits and the cutoff pair.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

using MipSettingsTest = ModelFixture;

TEST_F(MipSettingsTest, DoubleRangesRefuseOutsideValues) {
  struct Case {
    int id;
    double value;
    int rc;
  };
  // Both sides of a limit are probed: 0.5 and 0.0 are refused for the integer tolerance while 0.49
  // is accepted, so its range excludes those two ends.
  const std::vector<Case> cases = {
      {ZK_DPARAM_MIP_INTTOL, 0.5, ZKERR_PARAMETER_OUT_OF_RANGE},
      {ZK_DPARAM_MIP_INTTOL, 0.0, ZKERR_PARAMETER_OUT_OF_RANGE},
      {ZK_DPARAM_MIP_INTTOL, 0.49, 0},
      {ZK_DPARAM_MIP_RELINTTOL, 0.5, ZKERR_PARAMETER_OUT_OF_RANGE},
      {ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF, 0.995, ZKERR_PARAMETER_OUT_OF_RANGE},
      {ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF, 0.99, 0},
      {ZK_DPARAM_MIP_PSEUDOCOST_WEIGT, 0.0, ZKERR_PARAMETER_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    double before = 0, after = 0;
    // Read afresh for every case because the cases share one model, and an accepted value stays in
    // place for the cases after it.
    ASSERT_EQ(ZKgetModelDouParameter(model, c.id, &before), 0);
    EXPECT_EQ(ZKsetModelDouParameter(model, c.id, c.value), c.rc) << c.id << " " << c.value;
    ASSERT_EQ(ZKgetModelDouParameter(model, c.id, &after), 0);
    // A refused write must leave the earlier value untouched. The comparison is exact, since an
    // accepted value is stored without rounding.
    EXPECT_EQ(after, c.rc == 0 ? c.value : before) << c.id << " " << c.value;
  }
}

// Both parameters reach one setting: -5 written as an integer reads back as -1.0, and 12.7 written
// as a double reads back as 12, cut off and not rounded to 13.
TEST_F(MipSettingsTest, IntegerTwinOfTimeLimitStoresMinusOneForNegatives) {
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_TIMLIM, -5), 0);
  double seconds = 0;
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, &seconds), 0);
  EXPECT_EQ(seconds, -1.0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, 12.7), 0);
  int whole = 0;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_TIMLIM, &whole), 0);
  EXPECT_EQ(whole, 12);
}

TEST_F(MipSettingsTest, CutoffValueSwitchesTheCutoffOn) {
  double cutoff = 0;
  EXPECT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, &cutoff),
            ZKERR_INFO_NOT_AVAILABLE);
  // Starts at -1 so that the 0 expected below must come from the getter.
  int use = -1;
  // With no cutoff value stored yet, switching on returns success but the switch still reads 0.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 1), 0);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, &use), 0);
  EXPECT_EQ(use, 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, 42.5), 0);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, &use), 0);
  EXPECT_EQ(use, 1);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, &cutoff), 0);
  EXPECT_EQ(cutoff, 42.5);
  // Switching off makes the value unreadable again, although 42.5 was set before.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 0), 0);
  EXPECT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, &cutoff),
            ZKERR_INFO_NOT_AVAILABLE);
}

}  // namespace
