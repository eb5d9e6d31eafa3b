// Element addressing: subscripts into element and tuple positions for primitive sets, full
// products, member lists and sorted member indices; the row search with its cursor; doubles in
// instruction words.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/interpreter/element_addressing.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Objects 1 S3 = {1..3} and 2 S4 = {1..4}, primitive; 3 P(S3, S4), the full product (12
// members, two attributes, variables from 10); 4 L(S3, S4) = {(1,2), (3,1), (2,4)}, a member
// list (one attribute, variables from 40); 5 SRT(S3, S4) = {(3,1), (1,2), (2,4), (2,1)} with a
// sorted member index (one attribute, variables from 50).
// Rows: 1..3 of row attribute 1 over S3 (members 1, 2, 3), row 4 the scalar row attribute 2,
// row 5 of attribute 3 over (S3, S4) with members (2, 4).
class ElementAddressing : public ::testing::Test {
 protected:
  TestEngine e{100000};

  void SetUp() override {
    int32_t status = 0;
    SETSPC(e.work, e.tpo, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NSETS = 5;
    e.tpo->NATTR = 4;
    setColumn(kLXSTUB, {1, 1, 1, 3, 5});
    setColumn(kLASTUB, {1, 1, 1, 3, 4});
    setColumn(kINXNTR, {1, 4, 0, 1, 7});
    setColumn(kNNTRYS, {3, 4, 12, 3, 4});
    setColumn(kINANTR, {0, 0, 10, 40, 50});
    setColumn(kSETDNS, {-1, -1, -1, 0, intBlock({2, 4, 3, 1})});
    e.tpo->NDXSTB = intBlock({1, 2, 1, 2, 1, 2});
    e.tpo->NDXSTBCNT = 6;
    e.tpo->NDRVEL = intBlock({1, 2, 3, 1, 2, 4, 3, 1, 1, 2, 2, 4, 2, 1});
    int32_t rows = 5;
    e.tpo->NROWS = rows;
    ROWSPC(e.work, e.tpo, &rows, &status);
    ASSERT_EQ(status, 0);
    e.tpo->ROWTUPBLK = intBlock({1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 2, 2, 4});
    rowColumn(kRowNameNo, {1, 1, 1, 2, 3});
    rowColumn(kRowTuple, {1, 4, 7, 0, 10});
  }

  void setColumn(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[which], g++, v);
  }
  void rowColumn(int32_t which, std::initializer_list<int32_t> values) {
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[which], i++, v);
  }
  int32_t intBlock(std::initializer_list<int32_t> values) {
    const int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }

  // ATTPOS with the subscripts on top of a stack that holds one unrelated entry below them.
  int32_t attpos(int32_t k, int32_t q, std::vector<double> subscripts, int32_t strict = 0,
                 std::vector<int32_t> marks = {}) {
    marks.resize(subscripts.size(), -1);
    subscripts.insert(subscripts.begin(), 99.0);
    marks.insert(marks.begin(), 5);  // the entry below: its marker never matters
    const auto top = static_cast<int32_t>(subscripts.size());
    int32_t position = 12345;
    ATTPOS(e.work, e.tpo, &q, &k, &strict, subscripts.data(), marks.data(), &top, &position);
    return position;
  }

  int32_t rowpos(int32_t r, std::vector<int32_t> sets, std::vector<double> subscripts) {
    const auto d = static_cast<int32_t>(sets.size());
    const auto top = static_cast<int32_t>(subscripts.size());
    int32_t row = -7;
    ROWPOS(e.work, e.tpo, &r, &d, sets.data(), subscripts.data(), &top, &row);
    return row;
  }
};

TEST_F(ElementAddressing, SubscriptsGivePositions) {
  struct Case {
    int32_t k, q;
    std::vector<double> subscripts;
    int32_t position;
  };
  const Case cases[] = {
      {2, 0, {3.0}, 6},     // primitive: the member's entry in the member names
      {2, 0, {2.4999}, 5},  // rounded to the nearest member
      {2, 0, {2.5}, 6},
      {3, 1, {2.0, 3.0}, 22},  // full product: member 7 = (2 - 1) * 4 + 3, column 1
      {3, 2, {2.0, 3.0}, 23},  // column 2
      {3, 1, {2.4999, 3.0}, 22},
      {3, 1, {2.5, 3.0}, 30},  // member (3, 3) = 11
      {4, 1, {3.0, 1.0}, 41},  // member list: the second member
      {4, 0, {3.0, 1.0}, 3},   // its tuple's position
      {4, 1, {2.0, 4.0}, 42},
      {5, 1, {3.0, 1.0}, 50},  // sorted index: the last listed tuple
      {5, 1, {1.0, 2.0}, 51},  // the first listed
      {5, 1, {2.0, 4.0}, 52},  // found by bisection
      {5, 1, {2.0, 1.0}, 53},
      {5, 0, {2.0, 1.0}, 13},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(attpos(c.k, c.q, c.subscripts), c.position)
        << "object " << c.k << " column " << c.q << " first subscript " << c.subscripts[0];
  }
}

TEST_F(ElementAddressing, SubscriptsThatPlaceNoElement) {
  struct Case {
    int32_t k;
    std::vector<double> subscripts;
    int32_t position;
  };
  const Case cases[] = {
      {6, {1.0}, kNoSuchObject},  // above the object count: 0, not -1
      {0, {1.0}, kNoSuchObject},       {2, {0.0}, kNoSuchElement},
      {2, {5.0}, kNoSuchElement},      {2, {-3.0}, kNoSuchElement},
      {2, {1e300}, kNoSuchElement},    {3, {0.0, 1.0}, kNoSuchElement},
      {3, {4.0, 1.0}, kNoSuchElement}, {3, {1.0, 5.0}, kNoSuchElement},
      {4, {1.0, 1.0}, kNoSuchElement},  // no such member
      {5, {1.0, 1.0}, kNoSuchElement},  // below the first sorted tuple
      {5, {3.0, 2.0}, kNoSuchElement},  // above the last
      {5, {2.0, 2.0}, kNoSuchElement},  // between listed tuples
      {5, {2.0, 3.0}, kNoSuchElement},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(attpos(c.k, 1, c.subscripts), c.position)
        << "object " << c.k << " first subscript " << c.subscripts[0];
  }
}

TEST_F(ElementAddressing, StrictModeRefusesSubscriptsNotYetFixed) {
  EXPECT_EQ(attpos(3, 1, {2.0, 3.0}, 1, {-1, -1}), 22);
  EXPECT_EQ(attpos(3, 1, {2.0, 3.0}, 1, {-1, 0}), kSubscriptNotFixed);
  EXPECT_EQ(attpos(2, 1, {2.0}, 1, {4}), kSubscriptNotFixed);
  EXPECT_EQ(attpos(4, 1, {3.0, 1.0}, 1, {0, -1}), kSubscriptNotFixed);
  EXPECT_EQ(attpos(3, 1, {2.0, 3.0}, 0, {0, 0}), 22);  // markers matter in strict mode only
}

TEST_F(ElementAddressing, RowSearchContinuesAfterTheRowFoundLastTime) {
  for (int32_t member = 1; member <= 3; ++member) {
    const int32_t before = e.tpo->ROWCURSOR;
    EXPECT_EQ(rowpos(1, {1}, {static_cast<double>(member)}), member);
    EXPECT_EQ(e.tpo->ROWCURSOR, before + 1);  // found at the first row tried
  }
  EXPECT_EQ(rowpos(1, {1}, {2.9999}), 2);  // truncated, and found after wrapping
  EXPECT_EQ(rowpos(2, {}, {}), 4);         // a scalar row attribute
  EXPECT_EQ(rowpos(3, {1, 2}, {2.0, 4.0}), 5);
  EXPECT_EQ(e.tpo->ROWCURSOR, 5);
  EXPECT_EQ(rowpos(3, {1, 1}, {2.0, 4.0}), 0);  // other index sets
  EXPECT_EQ(rowpos(3, {1, 2}, {2.0, 3.0}), 0);  // other members
  EXPECT_EQ(rowpos(1, {1}, {4.0}), 0);
  EXPECT_EQ(rowpos(9, {}, {}), 0);  // no row of that attribute
  EXPECT_EQ(e.tpo->ROWCURSOR, 5);   // a failed search ends where it began
}

TEST(InstructionWords, DoublesTravelAsTheirBits) {
  TestEngine e(64);
  for (double value : {1.0, -1.2345678806304932, 1e-310, -0.0}) {
    int32_t words[2] = {0, 0};
    UNPKD2I(e.tpo, &value, words);
    double back = 0.0;
    PACKI2D(e.tpo, words, &back);
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
  }
  const int32_t one[2] = {0, 0x3FF00000};
  double value = 0.0;
  PACKI2D(e.tpo, one, &value);
  EXPECT_EQ(value, 1.0);
}

}  // namespace
