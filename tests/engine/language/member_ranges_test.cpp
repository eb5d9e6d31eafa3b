// Member ranges (their rules, sizes and members), their expansion into a primitive set, and the
// stratified random matrix of @QRAND.
#include "engine/language/member_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

namespace {

// The members of first..last and the size RANGESIZE gave; size -1 and no members when invalid.
struct Expanded {
  int32_t size;
  std::vector<std::string> members;
};
Expanded expand(const std::string &first, const std::string &last) {
  std::vector<char> a(first.begin(), first.end()), b(last.begin(), last.end());
  a.push_back('\0');
  b.push_back('\0');
  Expanded e{RANGESIZE(a.data(), b.data()), {}};
  if (e.size < 0) return e;
  std::vector<char> out(static_cast<size_t>(e.size), '#');
  const int32_t n = RANGEFILL(a.data(), b.data(), out.data());
  size_t at = 0;
  for (int32_t k = 0; k < n; ++k) {
    e.members.emplace_back(out.data() + at);
    at += e.members.back().size() + 1;
    EXPECT_LE(at, out.size()) << first << ".." << last;
  }
  return e;
}

TEST(MemberRanges, RulesSizesAndMembers) {
  struct Case {
    std::string first, last;
    int32_t size;
    std::vector<std::string> members;
  };
  const std::vector<Case> cases = {
      {"mon", "fri", 20, {"MON", "TUE", "WED", "THU", "FRI"}},
      {"FRI", "MON", 16, {"FRI", "SAT", "SUN", "MON"}},
      {"NOV", "FEB", 16, {"NOV", "DEC", "JAN", "FEB"}},
      {"JAN", "MAR", 12, {"JAN", "FEB", "MAR"}},
      {"A", "C", 6, {"A", "B", "C"}},
      {"C", "A", -1, {}},
      {"DEC2010", "FEB2011", 24, {"DEC2010", "JAN2011", "FEB2011"}},
      // A descending month-and-year pair is a numbered range with the prefix JAN.
      {"JAN2011", "JAN2010", 16, {"JAN2011", "JAN2010"}},
      {"X9", "X10", 8, {"X9", "X10"}},
      {"X10", "X9", 8, {"X10", "X9"}},
      {"X01", "X03", 12, {"X1", "X2", "X3"}},
      {"X1", "Y3", -1, {}},
      {"1", "5", 10, {"1", "2", "3", "4", "5"}},
      {"ABC", "ABC", 4, {"ABC"}},
      {"ABC", "ABD", -1, {}},
      // Digit runs beyond any member count and sizes beyond MAXINT form no range.
      {"X1", "X99999999999", -1, {}},
      {"X1", "X999999999", -1, {}},
  };
  for (const Case &c : cases) {
    const Expanded e = expand(c.first, c.last);
    EXPECT_EQ(e.size, c.size) << c.first << ".." << c.last;
    EXPECT_EQ(e.members, c.members) << c.first << ".." << c.last;
  }
  char year[12];
  const int32_t y = 7;
  YEARTEXT(&y, year);
  EXPECT_STREQ(year, "0007");
}

TEST(QuasiRandom, UniformGeneratorIsTheTwoStageProduct) {
  int32_t seed = 1;
  const double u = QRANDUNIF(&seed);
  // 21309 * 1 = 21309, then 34865 * 21309 mod (2^31 - 1).
  const int64_t expected = (int64_t{34865} * 21309) % 2147483647;
  EXPECT_EQ(seed, expected);
  EXPECT_DOUBLE_EQ(u, expected * 4.656612875e-10);
  for (int32_t k = 0; k < 1000; ++k) {
    const double v = QRANDUNIF(&seed);
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

// The points of QRANDFILL with each coordinate's stratum over P intervals.
std::vector<double> fill(int32_t n, int32_t d, int32_t seed) {
  std::vector<double> m(static_cast<size_t>(n * d), -1.0), values(static_cast<size_t>(n));
  std::vector<int32_t> strata(static_cast<size_t>(d));
  EXPECT_EQ(QRANDFILL(&n, &d, m.data(), &seed, strata.data(), values.data()), 0);
  return m;
}

// The cells (value * parts) of dimension j of points first..first + count - 1.
std::multiset<int32_t> cells(const std::vector<double> &m, int32_t d, int32_t j, int32_t first,
                             int32_t count, int32_t parts) {
  std::multiset<int32_t> out;
  for (int32_t r = first; r < first + count; ++r) {
    out.insert(static_cast<int32_t>(m[static_cast<size_t>(r * d + j)] * parts));
  }
  return out;
}

std::multiset<int32_t> everyCell(int32_t parts) {
  std::multiset<int32_t> out;
  for (int32_t k = 0; k < parts; ++k) out.insert(k);
  return out;
}

TEST(QuasiRandom, EveryDimensionIsStratified) {
  // One batch per case: each coordinate hits each of the P intervals once.
  struct Case {
    int32_t n, d;
  };
  for (const Case &c : std::vector<Case>{{10, 1}, {10, 2}, {100, 3}, {12, 2}}) {
    const auto m = fill(c.n, c.d, 5);
    for (int32_t j = 0; j < c.d; ++j)
      EXPECT_EQ(cells(m, c.d, j, 0, c.n, c.n), everyCell(c.n)) << c.n << " " << c.d << " " << j;
  }
  // 10 points in 2 dimensions: strata 5 x 2, so the points fill distinct coarse cells.
  const auto m = fill(10, 2, 9);
  std::set<std::pair<int32_t, int32_t>> coarse;
  for (int32_t r = 0; r < 10; ++r)
    coarse.insert({static_cast<int32_t>(m[r * 2] * 5), static_cast<int32_t>(m[r * 2 + 1] * 2)});
  EXPECT_EQ(coarse.size(), 10u);
  // 11 points: a batch of 10 and a second batch of one.
  const auto eleven = fill(11, 2, 9);
  EXPECT_EQ(cells(eleven, 2, 0, 0, 10, 10), everyCell(10));
  EXPECT_TRUE(std::all_of(eleven.begin(), eleven.end(), [](double v) { return v >= 0 && v < 1; }));
  EXPECT_EQ(fill(12, 3, 77), fill(12, 3, 77));
  EXPECT_NE(fill(12, 3, 77), fill(12, 3, 78));
}

class Expansion : public ::testing::Test {
 protected:
  Expansion() : e_(200000), sets_(e_) {
    s_ = sets_.declare("S", {});
    sets_.hashSetNames();
  }
  int32_t expandInto(const std::string &first, const std::string &last, int32_t stored) {
    std::vector<char> b(last.begin(), last.end());
    b.resize(kNameLen, ' ');
    int32_t bl = static_cast<int32_t>(last.size());
    const int32_t al = static_cast<int32_t>(first.size());
    int32_t status = -1;
    XPNDRNG(e_.work, e_.tpo, &s_, &stored, first.c_str(), &al, b.data(), &bl, &status);
    return status;
  }
  std::vector<std::string> members() {
    std::vector<std::string> out;
    for (int32_t m = 1; m <= setMembers(e_.work, e_.tpo, s_); ++m)
      out.push_back(primitiveMemberName(e_.work, e_.tpo, s_, m));
    return out;
  }
  TestEngine e_;
  SetBuilder sets_;
  int32_t s_ = 0;
};

TEST_F(Expansion, NumericRangesStartAtOne) {
  EXPECT_EQ(expandInto("2", "9", 0), 1);
  EXPECT_EQ(expandInto("X2", "X1Y", 0), 1);
  EXPECT_EQ(expandInto("1", "3", 0), 0);
  EXPECT_EQ(members(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(sets_.word(kSETDNS, s_), -2);
}

TEST_F(Expansion, StoredFirstMemberAndScalarBound) {
  ASSERT_EQ(insertName(e_.work, e_.tpo, e_.tpo->MEMBNAMES, "JAN", 3), 0);
  sets_.put(kINXNTR, s_, e_.tpo->MEMBNAMES.COUNT);
  EXPECT_EQ(expandInto("", "MAR", 1), 0);
  EXPECT_EQ(members(), (std::vector<std::string>{"JAN", "FEB", "MAR"}));
  EXPECT_EQ(e_.tpo->MEMBNAMES.COUNT, 3);

  // N fixed by data at 4: 1..N gives 1 to 4.
  const int32_t t = sets_.declare("T", {});
  sets_.hashSetNames();
  ASSERT_EQ(insertName(e_.work, e_.tpo, e_.tpo->SCLNAMES, "N", 1), 0);
  const int32_t room = 16;
  int32_t status = 0;
  VARSPC(e_.work, e_.tpo, &room, &status);
  ASSERT_EQ(status, 0);
  putBlkInt(e_.work, e_.tpo, e_.tpo->VARIBLK[kVarStatus], 1, 6);
  putBlkDbl(e_.work, e_.tpo, e_.tpo->VARPRIMAL, 1, 4.0);
  s_ = t;
  EXPECT_EQ(expandInto("1", "N", 0), 0);
  EXPECT_EQ(members(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

}  // namespace
