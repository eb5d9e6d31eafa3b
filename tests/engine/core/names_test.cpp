// Identifiers, legal names, symbol look-up and the printable names of variables and rows, on the
// small compiled model of small_model.h.
#include "engine/core/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/engine/small_model.h"

namespace {

// Checks the names the engine prints and the ones it reads. The tests on SmallModel print
// variables and rows by number and look symbols up; the Identifiers tests feed plain text to the
// scanning, repairing and copying routines. Widths and modes such as VARNAMEW, ROWNAMEW and
// SCANMODE sit in tpo and affect later calls, so each is set only after the default behaviour has
// been checked.
TEST_F(SmallModel, VariableNames) {
  EXPECT_EQ(varName(1), "Z0");
  EXPECT_EQ(varName(2), "X( A)");
  EXPECT_EQ(varName(3), "Y( A)");
  EXPECT_EQ(varName(5), "Y( B)");
  EXPECT_EQ(varName(6), "FLOW( A, Q)");
  EXPECT_EQ(varName(7), "FLOW( B, P)");
  // A limit of 3 cuts the name "X( A)" after its third character, the blank.
  EXPECT_EQ(varName(2, 3), "X( ");
  EXPECT_EQ(varName(0), "");
  e.tpo->VARNAMEW = 5;
  // A width of 5 leaves three digits after "_C". Variable 8 prints as number 1, not 8.
  EXPECT_EQ(varName(8), "_C001");
  EXPECT_EQ(varName(8, 4), "_C00");
}

TEST_F(SmallModel, VariableNameLeavesBlanksAfterIt) {
  // The '#' filling shows that the routine itself blanks the five places after the five characters
  // of the name.
  std::string buffer(10, '#');
  int32_t length = 10;
  int32_t j = 2;
  VARNAME(e.work, e.tpo, &j, buffer.data(), &length);
  EXPECT_EQ(buffer, "X( A)     ");
}

TEST_F(SmallModel, RowNames) {
  EXPECT_EQ(rowName(1), "DEM( B)");
  EXPECT_EQ(rowName(2), "TOTAL");
  EXPECT_EQ(rowName(12), "12");
  EXPECT_EQ(rowName(12, 1), "1");
  e.tpo->ROWNAMEW = 4;
  // A width of 4 leaves two digits after "_R", and row 13 prints as 01; row 12 above printed its
  // plain number.
  EXPECT_EQ(rowName(13), "_R01");
  std::string untouched(8, '#');
  int32_t length = 8;
  // Row 0 has no name: the length comes back as 0 and the buffer is not touched.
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
  // The index counts within its kind, so IJ is set 3 and FLOW attribute 3. "Z0 rest" is matched up
  // to the blank. "A" names a set member, which is not a symbol.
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

TEST_F(SmallModel, SetsAreFoundByTheirLeadingIdentifier) {
  struct Case {
    const char *name;
    int32_t set;
    const char *identifier;
  };
  // Lower case matches, and reading stops at the first character that cannot belong to an
  // identifier. "X" is returned as an identifier although no set has that name, while "(I)" begins
  // with none and gives an empty text.
  const Case cases[] = {
      {"ij", 3, "IJ"}, {"I(", 1, "I"}, {"J rest", 2, "J"}, {"X", 0, "X"}, {"(I)", 0, ""},
  };
  for (const Case &c : cases) {
    // 64 characters and the terminator that EXPECT_STREQ relies on.
    char identifier[65];
    int32_t length = -1;
    EXPECT_EQ(SETBYNAME(e.work, e.tpo, c.name, identifier, &length), c.set) << c.name;
    EXPECT_STREQ(identifier, c.identifier) << c.name;
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.identifier))) << c.name;
  }
  const std::string long_name(70, 'q');
  char identifier[65];
  int32_t length = 0;
  EXPECT_EQ(SETBYNAME(e.work, e.tpo, long_name.c_str(), identifier, &length), 0);
  EXPECT_EQ(length, 64);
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
  // The position ends after the last character taken: two blanks and six letters give 8 for
  // "COST_1". A comment is passed over up to its semicolon. The 70 letters stop at 64, leaving six
  // unread, and a text without an identifier leaves the position at 0.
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
    // std::max keeps a length still at -1 from turning into a huge size_t.
    EXPECT_EQ(std::string(name, static_cast<size_t>(std::max(length, 0))), c.name) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
    if (length > 0) {
      // The field is padded with blanks and has no terminator, so its last byte is a letter only
      // for a name of full length.
      EXPECT_EQ(name[63], (length == 64) ? 'K' : ' ');
    }
  }
  // In this mode an identifier may start with a digit; the same "9abc" gave length 0 above.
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
  // 64 characters already, so the underscore put in front pushes the last 'a' out and 62 remain
  // after "_1".
  const std::string digit64 = "1" + std::string(63, 'a');
  // Flag 1 puts an underscore before a leading digit. A change of case alone reports -1, as for
  // "Cost", yet "a_b" reports 0 although only its case changes.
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
    int32_t unchanged = 5;
    MKNAME(text, &length, &c.flags, &unchanged);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.result) << c.text;
    EXPECT_EQ(unchanged, c.unchanged) << c.text;
  }
}

TEST(Identifiers, ListSearchFromTheEnd) {
  // Entries are 8 characters wide with no separator. ALPHA stands at 1 and 3 and the search
  // returns 3; a name not in the list returns the count plus one, here 5.
  std::string list =
      std::string("ALPHA") + std::string(3, ' ') + "BETA    " + "ALPHA   " + "FULLNAME";
  int32_t count = 4;
  int32_t width = 8;
  int32_t entry = 0;
  LISTFIND("ALPHA   ", list.data(), &count, &width, &entry);
  EXPECT_EQ(entry, 3);
  LISTFIND("FULLNAME", list.data(), &count, &width, &entry);
  EXPECT_EQ(entry, 4);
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
  // Seven digits do not fit the four places left by the width of 6; the name then grows to nine
  // characters and no digit is lost.
  number = 1234567;
  NUMNAME(e.tpo, "_C", &width, &number, buffer);
  EXPECT_STREQ(buffer, "_C1234567");
  // Two entries of 64 characters, the first all blank and the second "NAME", give the lengths 0
  // and 4.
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
