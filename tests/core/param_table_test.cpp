// The parameter list, its descriptions, the id kinds and the reported ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/handle_magic.h"
#include "api/param_index.h"
#include "zunka.h"

namespace {

// The range and description queries only test that their handle starts with a live magic word.
uint64_t handle_stand_in = kEnvMagic;
// The queries take an untyped handle, so a static word is enough and no environment has to be
// created.
void *const kHandle = &handle_stand_in;

// Linear search that gives the place of the first record with this id, or -1. The order checks of
// the form position_of(a) == position_of(b) + 1 also fail when an id is absent: a missing a gives
// -1, which no place plus one can equal, and a missing b asks for place 0, which
// ZK_IPARAM_OBJSENSE holds.
int position_of(int id) {
  for (int i = 0; i < kParamTableCount; ++i)
    if (ParamTable[i].id == id) return i;
  return -1;
}

TEST(ParamList, HoldsThePublicParametersInFileOrder) {
  int ints = 0, doubles = 0, described = 0;
  for (int i = 0; i < kParamTableCount; ++i) {
    const ParamDescriptor &d = ParamTable[i];
    // This has to stop the test, because the lines below pass the name to strlen and strncmp,
    // which must not receive null.
    ASSERT_NE(d.name, nullptr) << i;
    EXPECT_LE(std::strlen(d.name), 36u) << d.name;
    // The prefix, 10 characters long, decides the kind, and the size field has to agree with it: 4
    // bytes for an int parameter, 8 for a double.
    const bool is_int = std::strncmp(d.name, "ZK_IPARAM_", 10) == 0;
    EXPECT_TRUE(is_int || std::strncmp(d.name, "ZK_DPARAM_", 10) == 0) << d.name;
    EXPECT_EQ(d.size, is_int ? 4 : 8) << d.name;
    (is_int ? ints : doubles)++;
    if (d.description != nullptr) {
      ++described;
      // 74 characters and the terminator just fill the 75-byte buffers that the description tests
      // hand to ZKgetParamDescription. A longer text would need larger buffers there.
      EXPECT_LE(std::strlen(d.description), 74u) << d.id;
    }
  }
  // 180 + 88 = 268, the record count that param_table_measure has to return, so a new parameter
  // changes both places.
  EXPECT_EQ(ints, 180);
  EXPECT_EQ(doubles, 88);
  EXPECT_EQ(described, 177);
  // The array holds one record more than kParamTableCount: a closing one with id 0, null texts and
  // size 0.
  const ParamDescriptor &end = ParamTable[kParamTableCount];
  EXPECT_EQ(end.id, 0);
  EXPECT_EQ(end.name, nullptr);
  EXPECT_EQ(end.description, nullptr);
  EXPECT_EQ(end.size, 0);

  EXPECT_EQ(ParamTable[0].id, ZK_IPARAM_OBJSENSE);
  // The table is not sorted by id. These pairs pin the places where neighbours break the numeric
  // order, such as 323 before 322, or 328, 385, 386, 329 in a row.
  EXPECT_EQ(position_of(322), position_of(323) + 1);
  EXPECT_EQ(position_of(385), position_of(328) + 1);
  EXPECT_EQ(position_of(386), position_of(385) + 1);
  EXPECT_EQ(position_of(329), position_of(386) + 1);
  EXPECT_EQ(position_of(638), position_of(622) + 1);
  EXPECT_EQ(position_of(623), position_of(639) + 1);
  EXPECT_EQ(position_of(4060), position_of(61) + 1);
  EXPECT_EQ(position_of(150), position_of(4907) + 1);
}

// Absence from the table does not make an id unknown: 45, for example, still counts as a double id
// and has a range in the tests below.
TEST(ParamList, LeavesOutTheIdsFilesNeverCarry) {
  for (int id : {45,  169, 228, 229, 558, 590, 701,  702,  703,  704, 705,
                 706, 707, 990, 991, 992, 993, 4064, 4065, 4073, 4075})
    EXPECT_EQ(position_of(id), -1) << id;
}

// A name adds its length to the width, but at least 12: one of 11 characters adds 12, one of 18
// adds 18.
TEST(ParamList, MeasureCountsRecordsAndNameWidths) {
  int width = 0;
  EXPECT_EQ(param_table_measure(&width), 268);
  int expected = 0;
  for (int i = 0; i < kParamTableCount; ++i)
    expected += std::max<int>(12, static_cast<int>(std::strlen(ParamTable[i].name)));
  EXPECT_EQ(width, expected);
  // The width output is optional; with null only the count is returned.
  EXPECT_EQ(param_table_measure(nullptr), 268);
}

// An id without a description and an unknown id look the same to the caller: the return code is 0
// and the buffer receives the four letters NULL as text, not a null pointer.
TEST(ParamDescription, GivesTheTextOrNull) {
  struct Case {
    int id;
    const char *text;
  };
  const Case cases[] = {
      {26, "CTRL-C enabled"},
      {27, "Decomposition type"},
      {34, "Using LP model orientation (primal vs dual) "},
      {41, "LP presolve level"},
      {300, "Using MIP time limit (secs)"},
      {347, "Using MIP absolute optimality tolerance:"},
      {350, "Using MIP enumeration heuristic level  "},
      {556, "Using infeasibility norm :"},
      {627, "Using ALD dual step length (rho)"},
      {4800, "Option number of pivot candidates in LU"},
      {344, "Using MIP limit for constraint aggregatation to obtain a cut at leaf nodes"},
      {22, "NULL"},    // no description
      {4060, "NULL"},  // no description
      {45, "NULL"},    // accepted by get and set, but no public parameter
      {9999, "NULL"},
      {0, "NULL"},
      {-1, "NULL"},
  };
  for (const Case &c : cases) {
    char text[75];
    // The fill leaves no terminator in the buffer, so a match depends on both the text and the
    // terminator written by the call.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(ZKgetParamDescription(kHandle, c.id, text), 0) << c.id;
    EXPECT_STREQ(text, c.text) << c.id;
  }
}

TEST(ParamDescription, RefusesMissingHandleOrBuffer) {
  char text[75] = "unchanged";
  // The refused call must leave the caller's text as it was.
  EXPECT_EQ(ZKgetParamDescription(nullptr, 26, text), ZKERR_NULL_POINTER);
  EXPECT_STREQ(text, "unchanged");
  EXPECT_EQ(ZKgetParamDescription(kHandle, 26, nullptr), ZKERR_NULL_POINTER);
}

// The two predicates are asked separately because an id may belong to neither kind: 600, 9999 and
// negative ids answer false to both.
TEST(ParamKinds, FollowTheTypedLists) {
  struct Case {
    int id;
    bool is_int;
    bool is_double;
  };
  const Case cases[] = {
      {22, true, false},   {23, false, true},   {619, true, false},  {43, true, false},
      {600, false, false}, {616, false, false}, {641, false, false}, {45, false, true},
      {169, true, false},  {228, false, true},  {229, true, false},  {558, false, true},
      {590, true, false},  {701, true, false},  {702, false, true},  {707, false, true},
      {990, true, false},  {993, true, false},  {4064, false, true}, {4065, false, true},
      {4073, true, false}, {4075, true, false}, {4066, false, true}, {9999, false, false},
      {28, false, false},  {630, false, false}, {-5, false, false},  {100000, false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(param_is_int_id(c.id), c.is_int) << c.id;
    EXPECT_EQ(param_is_double_id(c.id), c.is_double) << c.id;
  }
}

TEST(ParamRange, IntRangesAsReported) {
  struct Case {
    int id;
    int rc;
    int lo;
    int hi;
  };
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so its
  // negation would have a wider type.
  const Case cases[] = {
      {37, 0, -1, 5},
      {217, 0, -2147483647 - 1, 2147483647},
      {30, 0, -1, 2147483647},
      {22, 0, -1, 1},
      {42, 0, 1, 256},
      {428, 0, 0, 1},  // the set operation accepts -1 and above
      {327, 0, 0, 3},  // the set operation accepts up to 4
      {4076, 0, 1, 2147483647},
      {4800, ZKERR_INTERNAL_ERROR, 0, 0},
      {44, ZKERR_INTERNAL_ERROR, 0, 0},
      {990, ZKERR_INTERNAL_ERROR, 0, 0},
      {4073, ZKERR_INTERNAL_ERROR, 0, 0},
      {54, 0, 0, 0},   // a double id
      {600, 0, 0, 0},  // a stochastic id
      {9999, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Starting at 77 shows that both outputs are written in all these cases: an id with an error
    // code, one of another kind and an unknown one give 0 and 0.
    int lo = 77, hi = 77;
    EXPECT_EQ(ZKgetIntParameterRange(kHandle, c.id, &lo, &hi), c.rc) << c.id;
    EXPECT_EQ(lo, c.lo) << c.id;
    EXPECT_EQ(hi, c.hi) << c.id;
  }
}

TEST(ParamRange, IntRangeChecksKindBeforeHandle) {
  int lo = 77, hi = 77;
  // Id 37 is an int id, so the null handle is noticed, yet the outputs have already been set to 0.
  // Id 54 is a double id and returns 0 before the handle matters.
  EXPECT_EQ(ZKgetIntParameterRange(nullptr, 37, &lo, &hi), ZKERR_NULL_POINTER);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(ZKgetIntParameterRange(nullptr, 54, &lo, &hi), 0);
  // Reset so that the 5 below can only come from the next call, which also shows that either
  // output may be null.
  hi = 77;
  EXPECT_EQ(ZKgetIntParameterRange(kHandle, 37, nullptr, &hi), 0);
  EXPECT_EQ(hi, 5);
}

// Unlike the int query, this one leaves the outputs alone when it has no range to report, both for
// an error code and for an id of another kind.
TEST(ParamRange, DoubleRangesAsReported) {
  struct Case {
    int id;
    int rc;
    double lo;
    double hi;
  };
  const double untouched = 77.0;
  const Case cases[] = {
      {151, 0, 1e-32, 0.499999999999999},
      {305, 0, 1e-32, 0.49999999999999},
      {306, 0, 1e-32, 0.4999999999},
      {54, 0, 1e-16, 0.0001},
      {45, 0, -1, 1e30},
      {24, 0, -1e30, 1e30},
      {4070, 0, 1e10, 1e30},
      {308, 0, 1e-32, 1},
      {311, 0, 0, 100},
      {4900, ZKERR_INTERNAL_ERROR, untouched, untouched},
      {558, ZKERR_INTERNAL_ERROR, untouched, untouched},
      {4064, ZKERR_INTERNAL_ERROR, untouched, untouched},
      {30, 0, untouched, untouched},   // an int id
      {641, 0, untouched, untouched},  // a stochastic id
  };
  for (const Case &c : cases) {
    double lo = untouched, hi = untouched;
    EXPECT_EQ(ZKgetDouParameterRange(kHandle, c.id, &lo, &hi), c.rc) << c.id;
    // Exact comparison is intended: the upper limits of 151 and 305 differ only in the fifteenth
    // decimal, which a tolerance could hide.
    EXPECT_EQ(lo, c.lo) << c.id;
    EXPECT_EQ(hi, c.hi) << c.id;
  }
}

TEST(ParamRange, DoubleRangeWritesOnlyGivenOutputs) {
  double lo = 0.0;
  EXPECT_EQ(ZKgetDouParameterRange(kHandle, 151, &lo, nullptr), 0);
  EXPECT_EQ(lo, 1e-32);
  EXPECT_EQ(ZKgetDouParameterRange(nullptr, 151, &lo, nullptr), ZKERR_NULL_POINTER);
  // Id 30 is an int id, so here too the kind is settled before the null handle is looked at.
  EXPECT_EQ(ZKgetDouParameterRange(nullptr, 30, &lo, nullptr), 0);
}

}  // namespace
