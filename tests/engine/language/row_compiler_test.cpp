// The row-syntax compiler on whole texts: the exact words of rows and declarations, row labels,
// the title, and the statuses of its errors.
#include "engine/language/row_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/workmem.h"
#include "engine/language/ilist.h"
#include "tests/engine/engine_fixture.h"

namespace {

class Rows {
 public:
  explicit Rows(const std::vector<std::string> &lines) {
    EXPECT_EQ(startModelText(e_.work, e_.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      EXPECT_EQ(appendModelLine(e_.work, e_.tpo, l), TextStatus::kDone);
    }
    e_.tpo->ROWSYNTAX = 1;
    e_.tpo->CMPLEN = 0;
    e_.tpo->CMPREADPOS = 0;
    e_.tpo->CMPLINE = 1;
    e_.tpo->CMPTXTPOS = 0;
    e_.tpo->CMPMARKLN = 0;
    EXPECT_EQ(startIlist(e_.work, e_.tpo), 0);
  }
  // One call: its status, with the words it emitted.
  int32_t call(std::vector<int32_t> *emitted = nullptr) {
    const int32_t before = e_.tpo->NUMINS;
    int32_t status = 0, errpos = 0;
    ROWCOMP(e_.work, e_.tpo, &state_, &errpos, &status);
    if (emitted != nullptr) {
      emitted->clear();
      for (int32_t p = before + 1; p <= e_.tpo->NUMINS; ++p) {
        emitted->push_back(ilistWord(e_.work, e_.tpo, p));
      }
    }
    return status;
  }
  // The words of the next call without its BEGROW and its line marks (one for each line the
  // row reaches; no number operand of these tests has a word equal to the line-mark code).
  std::vector<int32_t> row() {
    std::vector<int32_t> w;
    EXPECT_EQ(call(&w), 0);
    EXPECT_GE(w.size(), 3u);
    EXPECT_EQ(w[0], kOpBegRow);
    EXPECT_EQ(w[1], kOpLineMark);
    std::vector<int32_t> out;
    for (size_t k = 1; k < w.size(); ++k) {
      if (w[k] == kOpLineMark) {
        ++k;
      } else {
        out.push_back(w[k]);
      }
    }
    return out;
  }
  std::string title() const {
    return std::string(blkBytes(e_.work, e_.tpo, e_.tpo->TITLEBLK),
                       static_cast<size_t>(e_.tpo->TITLELEN));
  }
  TPOTYPE *tpo() { return e_.tpo; }
  WORKAREA *work() { return e_.work; }

 private:
  TestEngine e_{400000};
  int32_t state_ = kRowCompilerFirstState;
};

std::vector<int32_t> pushN(double v) {
  int32_t w[2];
  std::memcpy(w, &v, sizeof w);
  return {kOpPushN, w[0], w[1]};
}

std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(RowCompiler, ObjectiveAndRowWordForWord) {
  Rows r({"MAX 3 X + 2 Y ST X + Y <= 4 END"});
  std::vector<int32_t> w;
  ASSERT_EQ(r.call(&w), 0);
  EXPECT_EQ(w, cat({{kOpBegRow, kOpLineMark, 1},
                    pushN(3),
                    {kOpPushV, 1, kOpMul},
                    pushN(2),
                    {kOpPushV, 2, kOpMul, kOpAdd, kOpEndRow, kRowMaximize}}));
  ASSERT_EQ(r.call(&w), 0);
  EXPECT_EQ(w, cat({{kOpBegRow, kOpLineMark, 1, kOpPushV, 1, kOpPushV, 2, kOpAdd},
                    pushN(4),
                    {kOpSub, kOpEndRow, kRowLess}}));
  EXPECT_EQ(r.call(), kRowCompilerAtEnd);
  EXPECT_EQ(nameTableEntry(r.work(), r.tpo(), r.tpo()->SCLNAMES, 1), "X");
  EXPECT_EQ(nameTableEntry(r.work(), r.tpo(), r.tpo()->SCLNAMES, 2), "Y");
}

TEST(RowCompiler, TermsAndRightHandSides) {
  struct Case {
    const char *row;
    std::vector<int32_t> words;
  };
  const Case cases[] = {
      // A leading minus without a coefficient negates the first term.
      {"-X + Y >= 2", cat({{kOpPushV, 1, kOpNegate, kOpPushV, 2, kOpAdd},
                           pushN(2),
                           {kOpSub, kOpEndRow, kRowGreater}})},
      // A zero coefficient drops its term; the next term is then the first.
      {"0 X - 2 Y = -1", cat({pushN(2),
                              {kOpPushV, 2, kOpMul, kOpNegate},
                              pushN(1),
                              {kOpNegate, kOpSub, kOpEndRow, kRowEqual}})},
      {"X - Y > 0",
       cat({{kOpPushV, 1, kOpPushV, 2, kOpSub}, pushN(0), {kOpSub, kOpEndRow, kRowGreater}})},
      {"X + - 5 Y < 1", cat({{kOpPushV, 1},
                             pushN(5),
                             {kOpPushV, 2, kOpMul, kOpSub},
                             pushN(1),
                             {kOpSub, kOpEndRow, kRowLess}})},
  };
  for (const Case &c : cases) {
    Rows r({"MIN X ST", c.row, "END"});
    std::vector<int32_t> w;
    ASSERT_EQ(r.call(&w), 0) << c.row;
    EXPECT_EQ(w.back(), kRowMinimize);
    EXPECT_EQ(r.row(), c.words) << c.row;
  }
}

TEST(RowCompiler, LabelsTitleAndWordsOfTheKeywords) {
  Rows r({"TITLE  Small plan", "MAXIMIZE X", "SUBJECT TO", "CAP) X <= 4", "7) X >= 1", "END"});
  EXPECT_EQ(r.row(), (std::vector<int32_t>{kOpPushV, 1, kOpEndRow, kRowMaximize}));
  EXPECT_EQ(r.title(), "Small plan");
  const auto cap = r.row();
  EXPECT_EQ(std::vector<int32_t>(cap.begin(), cap.begin() + 2),
            (std::vector<int32_t>{kOpRowName, 1}));
  EXPECT_EQ(nameTableEntry(r.work(), r.tpo(), r.tpo()->ROWNAMES, 1), "CAP");
  const auto numbered = r.row();
  EXPECT_EQ(numbered[0], kOpPushV) << "a numbered label emits nothing";
  EXPECT_EQ(r.call(), kRowCompilerAtEnd);
}

TEST(RowCompiler, Declarations) {
  Rows r({"MAX X + Y + Z ST X + Y + Z <= 9 END", "INTEGER X", "GIN 2", "FREE Z", "SUB Y 5",
          "SLB Z -3"});
  r.row();
  r.row();
  EXPECT_EQ(r.row(), (std::vector<int32_t>{kOpPushV, 1, kOpBin, kOpEndRow, kRowDeclare}));
  EXPECT_EQ(r.row(), (std::vector<int32_t>{kOpPushV, 1, kOpGin, kOpEndRow, kRowDeclare, kOpPushV, 2,
                                           kOpGin, kOpEndRow, kRowDeclare}));
  EXPECT_EQ(r.row(), (std::vector<int32_t>{kOpPushV, 3, kOpFree, kOpEndRow, kRowDeclare}));
  EXPECT_EQ(r.row(), cat({{kOpPushV, 2}, pushN(5), {kOpSubnd, kOpEndRow, kRowDeclare}}));
  EXPECT_EQ(r.row(), cat({{kOpPushV, 3}, pushN(-3), {kOpSlbnd, kOpEndRow, kRowDeclare}}));
  EXPECT_EQ(r.call(), kRowCompilerAtEnd);
}

TEST(RowCompiler, Statuses) {
  struct Case {
    std::vector<std::string> lines;
    int32_t calls;  // calls that succeed before the failing one
    int32_t status;
  };
  const Case cases[] = {
      {{"MAX X ST X <= 1 >= 0 END"}, 2, 1},
      {{"MAX X ST X + 1 <= 2 <= 3 END"}, 1, 1},
      {{"MAX X ST X <= Y END"}, 1, 1},
      {{"MAX X ST X X <= 1 END"}, 1, 1},
      {{"MAX X ST X <= 1 = 2 END"}, 2, 1},
      {{"MAX X ST R) X <= 1", "R) X >= 0 END"}, 2, 27},
      {{"MAX X ST X) X <= 1 END"}, 1, 27},
      {{"MAX X ST R) X <= 1", "R + X >= 0 END"}, 2, 1},
      {{"MAX X ST X <= 1 END", "INT W"}, 2, 1},
      {{"MAX X ST X <= 1 END", "INT 2"}, 2, 1},
      {{"MAX X ST X <= 1 END", "INT 0.5"}, 2, 1},
      {{"MAX X ST X <= 1 END", "GIN 0"}, 2, 1},
      {{"MAX X ST X <= 1 END", "SUB W 5"}, 2, 1},
  };
  for (const Case &c : cases) {
    Rows r(c.lines);
    for (int32_t k = 0; k < c.calls; ++k) ASSERT_EQ(r.call(), 0) << c.lines[0] << " call " << k;
    EXPECT_EQ(r.call(), c.status) << c.lines[0] << " / " << c.lines.back();
  }
}

}  // namespace
