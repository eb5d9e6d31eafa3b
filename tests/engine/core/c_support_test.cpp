// The engine's C support routines: the name hash, C-style formats without the C locale, the
// environment look-up, paths, addresses and the ranking behind @RANK.
#include "engine/core/c_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/name_hash.h"

namespace {

// Calls the support routines directly, without an engine object, and compares their results with
// fixed values. Numbers go in by address, and texts come back in a buffer of the caller's whose
// capacity includes the terminating zero. What happens to a text that doesn't fit depends on the
// routine: the formatting and appending ones cut it, while the environment and path look-ups
// refuse it. Tables of cases cover the number formats and the ranking, and the remaining tests
// check one call after another.
TEST(CSupport, NameHashHomeSlots) {
  // Slots count from 1, so an empty name lands in slot 1 whatever the table size.
  EXPECT_EQ(HASHNAME("", 0, 1000), 1);
  EXPECT_EQ(HASHNAME("", 0, 7), 1);
  EXPECT_EQ(HASHNAME("A", 1, 1000), 321);  // (65 * 128) mod 1000 + 1
  // A byte above 127 counts negative; the slot stays within 1..slots.
  const int32_t slot = HASHNAME("\xC4XYZ", 4, 67);
  // The byte C4 counts as -60, and a C remainder keeps the sign of its dividend. A plain remainder
  // plus 1 could therefore fall below 1.
  EXPECT_GE(slot, 1);
  EXPECT_LE(slot, 67);
}

// Minus zero and not-a-number both come out as "0", where printf would give "-0" and a nan text.
TEST(CSupport, SixteenDigitNumbers) {
  const struct {
    double value;
    const char *text;
  } cases[] = {{-0.0, "0"},
               {1.0 / 3.0, "0.3333333333333333"},
               {2.5, "2.5"},
               {std::numeric_limits<double>::quiet_NaN(), "0"}};
  for (const auto &c : cases) {
    char text[32];
    CFMTG16(&c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

TEST(CSupport, FormatsOfOneNumberOrText) {
  const struct {
    const char *format;
    double value;
    const char *text;
  } cases[] = {{"%g", 0.5, "0.5"},
               {"%10.3f", -2.0, "    -2.000"},
               {"%-8.2e", 1234.5, "1.23e+03"},
               {"%+.1E", 0.25, "+2.5E-01"},
               {"% g", 3.0, " 3"},
               {"%#.3g", 1.0, "1.00"},
               {"%#.0f", 2.0, "2."},
               {"%G", 1e-10, "1E-10"},
               {"%+f", -0.0, "+0.000000"},
               {"%g", std::nan(""), "0"}};
  for (const auto &c : cases) {
    char text[32];
    const int32_t capacity = sizeof text;
    // The result is the length of the stored text without its terminating zero.
    EXPECT_EQ(CSPRINTFD(text, &capacity, c.format, &c.value),
              static_cast<int32_t>(std::strlen(c.text)))
        << c.format;
    EXPECT_STREQ(text, c.text) << c.format;
  }
  // Eight bytes hold seven characters and the zero. The full text would be 123456789.000000, and
  // the result is the stored length 7, not the full length that snprintf reports.
  char text[8];
  int32_t capacity = sizeof text;
  const double big = 123456789.0;
  EXPECT_EQ(CSPRINTFD(text, &capacity, "%f", &big), 7);  // cut at the capacity
  EXPECT_STREQ(text, "1234567");
  // A conversion that doesn't take a double is refused with -1, and the buffer is emptied, so no
  // earlier text stays in it.
  EXPECT_EQ(CSPRINTFD(text, &capacity, "%d", &big), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(CSPRINTFS(text, &capacity, "%-5s", "ab"), 5);
  EXPECT_STREQ(text, "ab   ");
  // The precision acts first and cuts "abc" to "ab"; the width of 4 then pads it on the left.
  EXPECT_EQ(CSPRINTFS(text, &capacity, "%4.2s", "abc"), 4);
  EXPECT_STREQ(text, "  ab");
  EXPECT_EQ(CSPRINTFS(text, &capacity, "%s%s", "x"), -1);
}

TEST(CSupport, BannerAndTruncationTexts) {
  char text[64] = "TARPO";
  const int32_t capacity = sizeof text;
  const int32_t build = 42, major = 12, minor = 0, release = 3, number = 7;
  // The number goes after the text already in the buffer, with a blank between, so the buffer must
  // hold a terminated string beforehand.
  CAPPENDINT(text, &capacity, &build);
  EXPECT_STREQ(text, "TARPO 42");
  CAPPENDVERSION(text, &capacity, &major, &minor, &release, &number, "Jan  1 2024");
  EXPECT_STREQ(text, "TARPO 42 12.0.3.7 (Jan  1 2024)");
  char small[10] = "abcdefgh";
  const int32_t small_capacity = sizeof small;
  CAPPENDINT(small, &small_capacity, &build);
  // Ten bytes leave room for nine characters: the eight present and the blank. The digits of 42
  // are dropped.
  EXPECT_STREQ(small, "abcdefgh ");
  const int32_t count = 3;
  const double value = 1e30;
  // This routine replaces the text in the buffer, where the two before it append.
  CTRUNCMSG(&count, &value, text, &capacity);
  EXPECT_STREQ(text, "3 large number(s) were truncated to a value of: 1e+30");
}

TEST(CSupport, EnvironmentValueMustBeShorterThanTheCapacity) {
  char buffer[8] = "keep";
  setenv("TPO_CSUPPORT_FIVE", "abcde", 1);
  setenv("TPO_CSUPPORT_FOUR", "abcd", 1);
  // "abcde" needs six bytes with its terminating zero, so a capacity of 5 is refused with 1 and
  // the buffer keeps its text. "abcd" fits exactly and gives 0.
  EXPECT_EQ(CGETENV("TPO_CSUPPORT_FIVE", buffer, 5), 1);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(CGETENV("TPO_CSUPPORT_FOUR", buffer, 5), 0);
  EXPECT_STREQ(buffer, "abcd");
  unsetenv("TPO_CSUPPORT_FIVE");
  unsetenv("TPO_CSUPPORT_FOUR");
}

TEST(CSupport, ComparisonsAndPaths) {
  EXPECT_EQ(CSTRCMP("abc", "abd"), -1);
  EXPECT_EQ(CSTRCMP("abc", "abc"), 0);
  EXPECT_EQ(CSTRCMP("\xE4", "a"), 1);  // bytes compare unsigned
  char path[4096];
  int32_t capacity = sizeof path;
  ASSERT_NE(CFULLPATH(path, "", &capacity), nullptr);
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::current_path());
  // The path is made absolute and its ".." resolved although the file does not exist.
  ASSERT_NE(CFULLPATH(path, "sub/../no_such_file.txt", &capacity), nullptr);
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::current_path() / "no_such_file.txt");
  capacity = 3;
  EXPECT_EQ(CFULLPATH(path, "x", &capacity), nullptr);
}

// Offsets count bytes, not elements: from values[2], -16 goes back two doubles to values[0] and 8
// goes on one to values[3]. The second call starts from the same address, so the first must leave
// it unchanged.
TEST(CSupport, AddressesMoveBothWays) {
  double values[4] = {};
  int64_t address = 0, moved = 0;
  CLOC(&values[2], &address);
  const int32_t down = -16, up = 8;
  CPTRADD(&address, &down, &moved);
  EXPECT_EQ(reinterpret_cast<double *>(moved), &values[0]);
  CPTRADD(&address, &up, &moved);
  EXPECT_EQ(reinterpret_cast<double *>(moved), &values[3]);
}

// Each rank is the 1-based place of a value in ascending order, and not-a-number comes last. Keys
// break ties and lie value by value: with two keys each, {1, 9, 1, 3, 0, 0} means (1,9), (1,3) and
// (0,0), which gives the ranks 3, 2 and 1.
TEST(CSupport, RanksByValueThenKeys) {
  const struct {
    std::vector<double> values;
    int32_t k;
    std::vector<double> keys;
    std::vector<double> ranks;
  } cases[] = {
      {{3, 1, 2}, 0, {}, {3, 1, 2}},
      {{1, 1}, 1, {2, 1}, {2, 1}},
      {{5, 5, 5}, 2, {1, 9, 1, 3, 0, 0}, {3, 2, 1}},
      {{std::nan(""), 2, 1}, 0, {}, {3, 2, 1}},
  };
  for (const auto &c : cases) {
    std::vector<double> ranks(c.values.size());
    const int32_t n = static_cast<int32_t>(c.values.size());
    EXPECT_EQ(CRANK(&n, c.values.data(), &c.k, c.keys.data(), ranks.data()), 1);
    EXPECT_EQ(ranks, c.ranks);
  }
  // Many values already in order: no quadratic time, no deep recursion.
  std::vector<double> sorted(200000);
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<double>(i);
  std::vector<double> ranks(sorted.size());
  // With no keys per value the key pointer may be null.
  const int32_t n = static_cast<int32_t>(sorted.size()), k = 0;
  EXPECT_EQ(CRANK(&n, sorted.data(), &k, nullptr, ranks.data()), 1);
  EXPECT_EQ(ranks.back(), static_cast<double>(sorted.size()));
}

}  // namespace
