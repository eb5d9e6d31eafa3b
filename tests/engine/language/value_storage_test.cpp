// Values of data statements reaching the per-variable arrays: the three assignment modes, whole
// attributes with a conflict among them, lists of targets, statements that declare a set's members
// with their attribute values, and the repair of outside texts into names.
#include "engine/language/value_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

namespace {

// Trimming and changing to upper case do not count as a change: "  abc" gives ABC with -1.
// Replacing a character, cutting to the width or putting an underscore before a digit gives 0. For
// 1234 at width 4 the underscore pushes the last digit out, leaving _123. A blank text is returned
// as it came.
TEST(FixName, MakesValidNames) {
  struct Case {
    std::string text;
    int32_t width, digit_flag;
    std::string result;
    int32_t unchanged;
  };
  const std::vector<Case> cases = {
      {"1ST", 64, 1, "_1ST", 0},   {"A-B", 64, 0, "A_B", 0},  {"  abc", 64, 0, "ABC", -1},
      {"ABCDEF", 4, 0, "ABCD", 0}, {"1234", 4, 1, "_123", 0}, {"1ST", 64, 0, "1ST", -1},
      {"   ", 64, 1, "   ", -1},
  };
  for (const Case &c : cases) {
    char text[80] = {};
    std::memcpy(text, c.text.data(), c.text.size());
    // The length goes in as the size of the text and comes back as that of the name, which may be
    // shorter, as with 5 to 3 for "  abc". The result is read by this length, not up to a
    // terminator.
    int32_t length = static_cast<int32_t>(c.text.size());
    // 7 is neither of the two answers, -1 and 0, so a flag that is not set would fail the check.
    int32_t unchanged = 7;
    FIXNAME(text, &length, &c.width, &c.digit_flag, &unchanged);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.result) << c.text;
    EXPECT_EQ(unchanged, c.unchanged) << c.text;
  }
}

// S: a primitive set of three members with the attributes X and Y.
class ValueStorage : public ::testing::Test {
 protected:
  ValueStorage() : e_(200000), sets_(e_) {
    s_ = sets_.declare("S", {}, 2);
    sets_.nameAttributes(s_, {"X", "Y"});
    // The names are hashed after the set and its attributes are named and before members are
    // defined, so that they can be looked up by name from then on.
    sets_.hashSetNames();
    sets_.define(s_, {"A", "B", "C"});
  }
  int32_t var(int32_t a, int32_t m) const {
    // Turns attribute a and member m, both counted from 1, into the number of the variable. Its
    // position depends on the arrays' capacity, so the tests ask for it and do not assume a
    // number.
    return static_cast<int32_t>(attributeVariable(e_.work, e_.tpo, s_, a, m));
  }
  double value(int32_t v) const { return getBlkDbl(e_.work, e_.tpo, e_.tpo->VARPRIMAL, v); }
  int32_t status(int32_t v) const {
    return getBlkInt(e_.work, e_.tpo, e_.tpo->VARIBLK[kVarStatus], v);
  }
  int32_t put(int32_t v, double x, int32_t mode) {
    int32_t result = -1;
    PUTVARV(e_.work, e_.tpo, &v, &x, &mode, &result);
    return result;
  }
  TestEngine e_;
  SetBuilder sets_;
  int32_t s_ = 0;
};

// The steps build on one variable. A starting value leaves the status at 0, while data marks the
// variable with kStatusData. The later starting value returns 0 although it is not stored, as the
// 4.0 read further down shows.
TEST_F(ValueStorage, ModesOnOneVariable) {
  const int32_t v = var(1, 1);
  EXPECT_EQ(put(v, 3.0, kAssignStart), 0);
  EXPECT_EQ(value(v), 3.0);
  EXPECT_EQ(status(v), 0);
  EXPECT_EQ(put(v, 4.0, kAssignData), 0);
  EXPECT_EQ(status(v), kStatusData);
  EXPECT_EQ(put(v, 5.0, kAssignStart), 0);  // a starting value never replaces data
  EXPECT_EQ(put(v, 6.0, kAssignData), 1);   // data twice is a conflict
  // The conflict reports the variable's number, from which a message can name it.
  EXPECT_EQ(e_.tpo->MSGINT[1], v);
  EXPECT_EQ(value(v), 4.0);
  EXPECT_EQ(put(v, 7.0, kAssignCalc), 0);  // run time overrides
  EXPECT_EQ(value(v), 7.0);
}

TEST_F(ValueStorage, WholeAttributeAssignsAllButTheConflict) {
  // Gives the middle member data beforehand, so that the conflict has assignable members on both
  // sides.
  ASSERT_EQ(put(var(1, 2), 9.0, kAssignData), 0);
  const double values[] = {1.0, 2.0, 3.0};
  const int32_t x = 1, whole = 0, mode = kAssignData;
  int32_t result = 0;
  PUTATTV(e_.work, e_.tpo, &x, &whole, values, &mode, &result);
  // The conflict shows in the result, but the run over the members goes on: the first gets 1.0 and
  // the third 3.0, while the second keeps 9.0.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(e_.tpo->MSGINT[1], var(1, 2));
  EXPECT_EQ(value(var(1, 1)), 1.0);
  EXPECT_EQ(value(var(1, 2)), 9.0);
  EXPECT_EQ(value(var(1, 3)), 3.0);
}

TEST_F(ValueStorage, ListsTakeValuesInTurn) {
  const int32_t scalar = var(2, 3);
  const double values[] = {1.0, 2.0, 3.0, 8.0};
  // Kind 4 names a whole attribute and takes as many values as the set has members, here three;
  // kind 0 names a single variable and takes one. The four values are used up in this order, so
  // 8.0 reaches the scalar.
  const int32_t targets[] = {1, scalar}, kinds[] = {4, 0}, count = 2;
  int32_t result = 0;
  for (int32_t mode : {kAssignStart, kAssignCalc}) {
    PUTLSTV(e_.work, e_.tpo, values, targets, kinds, &count, &mode, &result);
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(value(var(1, 3)), 3.0);
  EXPECT_EQ(value(scalar), 8.0);
  const int32_t data = kAssignData;
  PUTLSTV(e_.work, e_.tpo, values, targets, kinds, &count, &data, &result);
  EXPECT_EQ(result, 1);  // stops at the first element, which has data now
  // 3 is not one of the three modes and is answered with 2, which keeps it apart from a data
  // conflict, answered with 1.
  const int32_t unknown = 3;
  PUTLSTV(e_.work, e_.tpo, values, targets, kinds, &count, &unknown, &result);
  EXPECT_EQ(result, 2);
}

// A block of 64-character names and a block of doubles for ADDVARS.
int32_t nameBlock(TestEngine &e, const std::vector<std::string> &names) {
  // A name takes 8 elements of 8 bytes. The block is filled with blanks first, because the names
  // are copied without a terminator and the rest of the 64 characters counts as padding.
  const int32_t blk = e.alloc(kTypeName, 8 * static_cast<int32_t>(names.size()));
  std::memset(blkBytes(e.work, e.tpo, blk), ' ', 64 * names.size());
  for (size_t k = 0; k < names.size(); ++k)
    std::memcpy(blkBytes(e.work, e.tpo, blk) + 64 * k, names[k].data(), names[k].size());
  return blk;
}
int32_t valueBlock(TestEngine &e, const std::vector<double> &values) {
  const int32_t blk = e.alloc(kTypeDouble, static_cast<int32_t>(values.size()));
  for (size_t k = 0; k < values.size(); ++k) putBlkDbl(e.work, e.tpo, blk, k + 1, values[k]);
  return blk;
}

TEST(AddVars, DeclaresMembersWithTheirValues) {
  TestEngine e(200000);
  SetBuilder sets(e);
  const int32_t p = sets.declare("P", {}, 1);
  sets.nameAttributes(p, {"W"});
  sets.hashSetNames();
  // A row holds a member name for P and a value for its attribute W, so the two rows declare north
  // with 10.0 and 1st with 20.0. Positions and strides are not const, as the call may advance
  // them.
  int32_t positions[] = {p, 0}, strides[] = {0, 0};
  const int32_t kinds[] = {4, 0}, objects[] = {p, 1};
  const int32_t names = nameBlock(e, {"north", "1st"});
  const int32_t values = valueBlock(e, {10.0, 20.0});
  const int32_t rows = 2, targets = 2, mode = 1;
  int32_t status = -1;
  ADDVARS(e.work, e.tpo, positions, strides, kinds, objects, &names, &values, &rows, &targets,
          &mode, &status);
  ASSERT_EQ(status, kAddVarsDone);
  EXPECT_EQ(primitiveMemberName(e.work, e.tpo, p, 1), "NORTH");
  // Names are changed to upper case, but the leading digit stays: 1st becomes 1ST and not _1ST.
  EXPECT_EQ(primitiveMemberName(e.work, e.tpo, p, 2), "1ST");
  const int32_t v2 = static_cast<int32_t>(attributeVariable(e.work, e.tpo, p, 1, 2));
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, v2), 20.0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], v2), kStatusData);
}

TEST(AddVars, DerivedComponentMustBeAMemberOfItsParent) {
  TestEngine e(200000);
  SetBuilder sets(e);
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s, s});
  sets.hashSetNames();
  sets.define(s, {"A", "B"});
  int32_t positions[] = {l, l}, strides[] = {0, 0};
  const int32_t kinds[] = {5, 5}, objects[] = {s, s};
  // The two rows are the pairs (A, B) and (B, Z). The first is valid, so the failure comes in the
  // second row, from its second component.
  const int32_t names = nameBlock(e, {"A", "B", "B", "Z"});
  const int32_t values = valueBlock(e, {0.0});
  const int32_t rows = 2, targets = 2, mode = 1;
  int32_t status = -1;
  ADDVARS(e.work, e.tpo, positions, strides, kinds, objects, &names, &values, &rows, &targets,
          &mode, &status);
  EXPECT_EQ(status, kAddVarsNotInParent);
  // The text field is padded with blanks, so the blank after Z shows that the name alone was
  // stored.
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, 2), "Z ");
}

}  // namespace
