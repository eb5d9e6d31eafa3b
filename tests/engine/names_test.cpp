// Identifiers, legal names, symbol look-up and the printable names of variables and rows, on a
// small compiled model built by hand:
//   scalar variable Z0 (variable 1);
//   set I = {A, B} with attributes X and Y: variables 2..5 are X(A), Y(A), X(B), Y(B);
//   set J = {P, Q} without attributes;
//   set IJ(I, J) = {(A, Q), (B, P)} with attribute FLOW: variables 6 and 7;
//   rows: 1 DEM( B), 2 TOTAL, 3..12 unnamed.
#include "engine/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/model_blocks.h"
#include "engine/name_hash.h"
#include "engine_fixture.h"

namespace {

// Checks the printed names of variables and rows, symbol look-up, identifier reading and the small
// name helpers. SmallModel fills the engine's tables anew before each test that uses it: insert
// adds names, setColumn and intBlock write the number blocks, and varName and rowName wrap the
// calls under test. Numbers start at 1, so the order of the inserts fixes the indexes that the
// tests expect. The Identifiers tests use no model, and make a small engine of their own where a
// call takes one.
class SmallModel : public ::testing::Test {
 protected:
  TestEngine e{200000};

  void SetUp() override {
    int32_t status = 0;
    SETSPC(e.work, e.tpo, &status);
    ASSERT_EQ(status, 0);
    // insert works on this local table, so the slot block and slot count it ends up with have to
    // be written back to the model; the other name tables are fields of the model and are filled
    // in place.
    NAMETAB sets{e.tpo->SETNAMBLK, 0, e.tpo->SETCAP, 0, 0};
    for (const char *s : {"I", "J", "IJ"}) insert(sets, s);
    e.tpo->SETSLOTBLK = sets.SLOTBLK;
    e.tpo->SETNSLOT = sets.NSLOT;
    e.tpo->NSETS = 3;
    for (const char *m : {"A", "B", "P", "Q"}) insert(e.tpo->MEMBNAMES, m);
    for (const char *a : {"X", "Y", "FLOW"}) insert(e.tpo->ATTRNAMES, a);
    e.tpo->NATTR = 3;
    insert(e.tpo->SCLNAMES, "Z0");
    insert(e.tpo->ROWNAMES, "DEM");
    insert(e.tpo->ROWNAMES, "TOTAL");
    setColumn(kSetIdxStart, {1, 1, 1});
    // Attributes are numbered through the sets in order. J and IJ both start at 3, so J owns none
    // and attribute 3, FLOW, belongs to IJ.
    setColumn(kSetAttrStart, {1, 3, 3});
    setColumn(kSetMemStart, {1, 3, 1});
    setColumn(kSetMembers, {2, 2, 2});
    setColumn(kSetFirstVar, {2, 0, 6});
    e.tpo->IDXPARBLK = intBlock({1, 2});
    e.tpo->NIDXPOS = 2;
    // Two positions per tuple, each counted within its parent set: 1, 2 is (A, Q) and 2, 1 is (B,
    // P).
    e.tpo->TUPLEBLK = intBlock({1, 2, 2, 1});
    e.tpo->NVARS = 7;
    int32_t rows = 12;
    e.tpo->NROWS = rows;
    ROWSPC(e.work, e.tpo, &rows, &status);
    ASSERT_EQ(status, 0);
    e.tpo->ROWTUPBLK = intBlock({1, 1, 2});
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], 1, 1);
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowTuple], 1, 1);
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], 2, 2);
  }

  // ASSERT_EQ returns from the function it stands in, so the helper has to be void, and a failed
  // insert ends this helper but not SetUp.
  void insert(NAMETAB &t, const char *name) {
    ASSERT_EQ(insertName(e.work, e.tpo, t, name, static_cast<int32_t>(std::strlen(name))), 0);
  }
  // The values go to sets 1, 2, 3 in turn, so a list needs one value per set, in the order the
  // sets were inserted.
  void setColumn(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[which], g++, v);
  }
  // Returns the number of the new block, which the caller stores in the model field that refers to
  // it.
  int32_t intBlock(std::initializer_list<int32_t> values) {
    int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }
  // The length goes in as the capacity and comes back as the length of the name. The '#' filling
  // makes a character that was counted but not written show up in the comparison.
  std::string varName(int32_t j, int32_t capacity = 80) {
    std::string buffer(static_cast<size_t>(capacity), '#');
    int32_t length = capacity;
    VARNAME(e.work, e.tpo, &j, buffer.data(), &length);
    return buffer.substr(0, static_cast<size_t>(length));
  }
  std::string rowName(int32_t i, int32_t capacity = 80) {
    std::string buffer(static_cast<size_t>(capacity), '#');
    int32_t length = capacity;
    ROWNAME(e.work, e.tpo, &i, buffer.data(), &length);
    return buffer.substr(0, static_cast<size_t>(length));
  }
};

TEST_F(SmallModel, VariableNames) {
  EXPECT_EQ(varName(1), "Z0");
  EXPECT_EQ(varName(2), "X( A)");
  EXPECT_EQ(varName(3), "Y( A)");
  EXPECT_EQ(varName(5), "Y( B)");
  EXPECT_EQ(varName(6), "FLOW( A, Q)");
  EXPECT_EQ(varName(7), "FLOW( B, P)");
  // A capacity of 3 cuts the name instead of rejecting it, and the blank after the bracket counts
  // as a character.
  EXPECT_EQ(varName(2, 3), "X( ");
  EXPECT_EQ(varName(0), "");
  e.tpo->VARNAMEW = 5;
  // Variable 8 lies one past the 7 of the model, so it is numbered 1 in a name 5 wide: "_C" and
  // three digits.
  EXPECT_EQ(varName(8), "_C001");
  EXPECT_EQ(varName(8, 4), "_C00");
}

TEST_F(SmallModel, VariableNameLeavesBlanksAfterIt) {
  std::string buffer(10, '#');
  int32_t length = 10;
  // The name takes 5 of the 10 characters, and the other 5 must come back as blanks, not as '#'.
  int32_t j = 2;
  VARNAME(e.work, e.tpo, &j, buffer.data(), &length);
  EXPECT_EQ(buffer, "X( A)     ");
}

TEST_F(SmallModel, RowNames) {
  EXPECT_EQ(rowName(1), "DEM( B)");
  EXPECT_EQ(rowName(2), "TOTAL");
  // Row 12 exists but has no name, so its number is printed, and a capacity of 1 cuts that to "1".
  EXPECT_EQ(rowName(12), "12");
  EXPECT_EQ(rowName(12, 1), "1");
  e.tpo->ROWNAMEW = 4;
  // Row 13 is one past the 12 rows and gets a made-up name 4 wide, "_R" and two digits.
  EXPECT_EQ(rowName(13), "_R01");
  // Row 0 reports length 0 and must not write to the buffer at all, not even blanks.
  std::string untouched(8, '#');
  int32_t length = 8;
  int32_t zero = 0;
  ROWNAME(e.work, e.tpo, &zero, untouched.data(), &length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(untouched, "########");
}

TEST_F(SmallModel, SymbolsAreFoundInTableOrder) {
  struct Case {
    const char *name;
    int32_t kind;
    int32_t index;
  };
  // "Z0 rest" shows that the name ends at the first blank. "A" is in the model only as a set
  // member, and members are not found here.
  const Case cases[] = {
      {"IJ", kSymSet, 3},        {"FLOW", kSymAttribute, 3}, {"Z0 rest", kSymScalar, 1},
      {"TOTAL", kSymRowName, 2}, {"NOPE", kSymNone, 0},      {"A", kSymNone, 0},
  };
  for (const Case &c : cases) {
    int32_t kind = -1;
    int32_t index = -1;
    FNDSYM(e.work, e.tpo, c.name, &kind, &index);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

TEST(Identifiers, ReadingIdentifiers) {
  TestEngine e(64);
  struct Case {
    std::string text;
    int32_t length;
    std::string name;
    int32_t position;
  };
  const std::string long70(70, 'k');
  // The position is where reading stopped: 2 blanks and 6 characters give 8. A comment is skipped
  // up to its semicolon. Where no identifier is found the position stays 0, even after blanks. The
  // long name stops at 64 and leaves 6 characters unread.
  const Case cases[] = {
      {"  cost_1 = 3", 6, "COST_1", 8},
      {"! note; x2", 2, "X2", 10},
      {"9abc", 0, "", 0},
      {"  ", 0, "", 0},
      {long70, 64, std::string(64, 'K'), 64},
      {"! unterminated x", 0, "", 0},
  };
  for (const Case &c : cases) {
    char name[64];
    int32_t position = 0;
    int32_t end = static_cast<int32_t>(c.text.size());
    int32_t length = -1;
    GETIDN(e.work, e.tpo, c.text.c_str(), &position, &end, name, &length);
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(std::string(name, static_cast<size_t>(std::max(length, 0))), c.name) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
    if (length > 0) {
      // The name field is padded with blanks to its full 64 characters, so its last one is a
      // letter only for a name of full length.
      EXPECT_EQ(name[63], (length == 64) ? 'K' : ' ');
    }
  }
  // With this mode on, a leading digit no longer stops the read. It is set after the loop because
  // the "9abc" case above expects length 0.
  e.tpo->SCANMODE = 1;
  char name[64];
  int32_t position = 0;
  int32_t end = 4;
  int32_t length = 0;
  GETIDN(e.work, e.tpo, "9abc", &position, &end, name, &length);
  EXPECT_EQ(length, 4);
}

TEST(Identifiers, MakingLegalNames) {
  struct Case {
    std::string text;
    int32_t flags;
    std::string result;
    int32_t unchanged;
  };
  const std::string digit64 = "1" + std::string(63, 'a');
  // A change of case alone reports -1, as "Cost" does, while "a_b" reports 0. Flag 1 puts an
  // underscore before a leading digit; for digit64 that makes 65 characters, so the last 'A' drops
  // out. A blank text keeps its length.
  const Case cases[] = {
      {"  net profit", 0, "NET_PROFIT", 0},
      {"Cost", 0, "COST", -1},
      {"   ", 0, "   ", -1},
      {"7up", 1, "_7UP", 0},
      {"7up", 0, "7UP", -1},
      {"a_b", 0, "A_B", 0},
      {digit64, 1, "_1" + std::string(62, 'A'), 0},
      {std::string(70, 'z'), 0, std::string(64, 'Z'), 0},
  };
  for (const Case &c : cases) {
    char text[80];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, c.text.data(), c.text.size());
    int32_t length = static_cast<int32_t>(c.text.size());
    // Neither 0 nor -1, so a call that leaves the result unset fails the check.
    int32_t unchanged = 5;
    MKNAME(text, &length, &c.flags, &unchanged);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.result) << c.text;
    EXPECT_EQ(unchanged, c.unchanged) << c.text;
  }
}

TEST(Identifiers, ListSearchFromTheEnd) {
  // Entries are 8 wide without separators. ALPHA stands at 1 and 3, and the search must give the
  // later one; FULLNAME fills its entry with no blank left.
  std::string list =
      std::string("ALPHA") + std::string(3, ' ') + "BETA    " + "ALPHA   " + "FULLNAME";
  int32_t count = 4;
  int32_t width = 8;
  int32_t entry = 0;
  LISTFIND("ALPHA   ", list.data(), &count, &width, &entry);
  EXPECT_EQ(entry, 3);
  LISTFIND("FULLNAME", list.data(), &count, &width, &entry);
  EXPECT_EQ(entry, 4);
  // A name that is not in the list gives the count plus one, here 5, not 0.
  LISTFIND("GAMMA   ", list.data(), &count, &width, &entry);
  EXPECT_EQ(entry, 5);
}

TEST(Identifiers, NumberedAndCopiedNames) {
  TestEngine e(64);
  char buffer[32];
  int32_t width = 6;
  int32_t number = 42;
  NUMNAME(e.tpo, "_C", &width, &number, buffer);
  EXPECT_STREQ(buffer, "_C0042");
  // The width of 6 includes the prefix and is only a minimum: seven digits are written in full,
  // making 9 characters.
  number = 1234567;
  NUMNAME(e.tpo, "_C", &width, &number, buffer);
  EXPECT_STREQ(buffer, "_C1234567");
  // Two entries of 64 characters: the first is blank and gives length 0, the second gives "NAME"
  // without its padding.
  std::string table = std::string(64, ' ') + "NAME" + std::string(60, ' ');
  char name[64];
  int32_t n = 2;
  int32_t length = -1;
  CPYNAME(table.data(), &n, name, &length);
  EXPECT_EQ(length, 4);
  n = 1;
  CPYNAME(table.data(), &n, name, &length);
  EXPECT_EQ(length, 0);
}

}  // namespace
