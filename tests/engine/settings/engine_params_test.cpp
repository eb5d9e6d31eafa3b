// The parameter table and the store's routines over the working values: the rows and their
// defaults, PARMGATHER, PARMAPPLY, PARMRESET, PARMDEFAULTS and PARMFIND.
#include "engine/settings/engine_params.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/engine_fixture.h"

namespace {

TEST(EngineParameters, TableRowsAndDefaults) {
  EXPECT_STREQ(PARMTABLE[1].name, "ILFTOL");
  EXPECT_EQ(PARMTABLE[1].rdef, 3e-6);
  EXPECT_EQ(PARMTABLE[1].rlo, 1e-16);
  // A negative upper limit means the parameter has no upper bound, which is why a default of 3e-6
  // is valid above a limit of -1.
  EXPECT_EQ(PARMTABLE[1].rhi, -1.0);
  EXPECT_STREQ(PARMTABLE[22].name, "LINLEN");
  EXPECT_EQ(PARMTABLE[22].idef, 85);
  EXPECT_EQ(PARMTABLE[22].ilo, 64);
  EXPECT_EQ(PARMTABLE[22].ihi, 800);
  EXPECT_EQ(PARMTABLE[kHurdleParm].type, kParmSpecial);
  EXPECT_EQ(PARMTABLE[kHurdleParm].rlo, 1.0);
  EXPECT_EQ(PARMTABLE[kHurdleParm].ihi, 1);
  EXPECT_EQ(PARMTABLE[114].idef, 1031);
  EXPECT_EQ(PARMTABLE[117].ilo, -1);
  EXPECT_EQ(PARMTABLE[117].rhi, -1.0);
  EXPECT_EQ(PARMTABLE[110].rhi, -1.0);
  EXPECT_EQ(PARMTABLE[110].type, kParmReal);
  EXPECT_EQ(PARMTABLE[109].rhi, 0.0);
  EXPECT_STREQ(PARMTABLE[120].name, "HEUCUT");
  // Rows are numbered from 1, and a failing check prints its row number.
  for (int32_t k = 1; k <= kNumParms; ++k) {
    const PARMENTRY &p = PARMTABLE[k];
    EXPECT_EQ(std::strlen(p.name), 6u) << k;
    // A special row needs both pointers, since its setting is an integer flag plus a real value;
    // the other types have exactly one.
    EXPECT_EQ(p.iwork != nullptr, p.type != kParmReal) << k;
    EXPECT_EQ(p.dwork != nullptr, p.type != kParmInt) << k;
    // Only -1 lifts the integer upper limit, whereas any negative value lifts the real one.
    bool int_in_range = p.idef >= p.ilo && (p.ihi == -1 || p.idef <= p.ihi);
    bool real_in_range = p.rdef >= p.rlo && (p.rhi < 0 || p.rdef <= p.rhi);
    // Each check applies to its own type alone, so special rows are not range-checked here.
    EXPECT_TRUE(p.type != kParmInt || int_in_range) << k;
    EXPECT_TRUE(p.type != kParmReal || real_in_range) << k;
  }
}

TEST(EngineParameters, WorkingValuesFollowTheArrays) {
  TestEngine e(64);
  EXPECT_EQ(e.tpo->ILFTOL, 3e-6);
  EXPECT_EQ(e.tpo->TERSEO, 0);
  EXPECT_EQ(e.tpo->ERRDLG, 1);
  EXPECT_EQ(e.tpo->DUALCO, 1);
  EXPECT_EQ(e.tpo->SPMAXS, 40000);
  EXPECT_EQ(e.tpo->HURDLEFLAG, 0);
  e.tpo->LINLEN = 120;
  e.tpo->HURDLEFLAG = 1;
  e.tpo->HURDLEVAL = 42.5;
  // Gathering copies working fields into the arrays; the hurdle pair lands at one index, 1 in
  // PARMIVAL and 42.5 in PARMDVAL.
  PARMGATHER(e.tpo);
  EXPECT_EQ(e.tpo->PARMIVAL[22], 120);
  EXPECT_EQ(e.tpo->PARMIVAL[kHurdleParm], 1);
  EXPECT_EQ(e.tpo->PARMDVAL[kHurdleParm], 42.5);
  // Now the opposite direction: the array entry changes first, and FLFTOL follows only through
  // PARMAPPLY.
  e.tpo->PARMDVAL[2] = 1e-9;
  PARMAPPLY(e.tpo);
  EXPECT_EQ(e.tpo->FLFTOL, 1e-9);
  // Resetting one number takes LINLEN from 120 back to 85 and must leave FLFTOL at 1e-9.
  int32_t number = 22;
  PARMRESET(e.tpo, &number);
  EXPECT_EQ(e.tpo->LINLEN, 85);
  EXPECT_EQ(e.tpo->FLFTOL, 1e-9);
  number = 121;
  PARMRESET(e.tpo, &number);
  PARMDEFAULTS(e.tpo);
  EXPECT_EQ(e.tpo->FLFTOL, 1e-7);
  EXPECT_EQ(e.tpo->HURDLEFLAG, 0);
  PARMFIND(e.tpo, "TERSEO", &number);
  EXPECT_EQ(number, 23);
  // The lookup overwrites the earlier 23 with 0 when no name matches.
  PARMFIND(e.tpo, "TERSE ", &number);
  EXPECT_EQ(number, 0);
}

}  // namespace
