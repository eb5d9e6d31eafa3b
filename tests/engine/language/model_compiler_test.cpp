// The model compiler's driver on whole statements: the exact instruction words of rows and the
// objective, operator precedence, @function argument counts, the statuses with their model line,
// the operator-stack limit, the title, the model header and @IN(.
#include "engine/language/model_compiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/message_routine.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/language/compiler_support.h"
#include "engine/language/ilist.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

namespace {

class Compile {
 public:
  explicit Compile(const std::vector<std::string> &lines, int32_t unarym = 0, int32_t outline = 0,
                   const std::function<void(SetBuilder &)> &declare = nullptr)
      : e_(400000), outline_(outline) {
    if (declare) {
      SetBuilder sets{e_};
      declare(sets);
    }
    EXPECT_EQ(startModelText(e_.work, e_.tpo), TextStatus::kDone);
    for (const std::string &l : lines)
      EXPECT_EQ(appendModelLine(e_.work, e_.tpo, l), TextStatus::kDone);
    e_.tpo->CMPLEN = 0;
    e_.tpo->CMPREADPOS = 0;
    e_.tpo->CMPLINE = 1;
    e_.tpo->CMPTXTPOS = 0;
    e_.tpo->CMPMARKLN = 0;
    e_.tpo->UNARYM = unarym;
    EXPECT_EQ(startIlist(e_.work, e_.tpo), 0);
  }
  // One unit; the status.
  int32_t unit() {
    int32_t calc = 0, submodel = 0;
    COMPILER(e_.work, e_.tpo, &state_, &errpos_, &calc, &submodel, &outline_, &nerr_);
    return nerr_;
  }
  // The character of the scanner's buffer at the error position.
  char atError() const { return errpos_ >= 1 ? e_.tpo->CMPBUF[errpos_ - 1] : '\0'; }
  std::vector<int32_t> words() const {
    std::vector<int32_t> w;
    for (int32_t p = 1; p <= e_.tpo->NUMINS; ++p) w.push_back(ilistWord(e_.work, e_.tpo, p));
    return w;
  }
  int32_t word(int32_t p) const { return ilistWord(e_.work, e_.tpo, p); }
  TPOTYPE *tpo() { return e_.tpo; }
  WORKAREA *work() { return e_.work; }
  int32_t state() const { return state_; }

 private:
  TestEngine e_;
  int32_t state_ = kCompilerFirstState;
  int32_t outline_;
  int32_t nerr_ = 0;
  int32_t errpos_ = 0;
};

std::vector<int32_t> numberWords(double v) {
  int32_t w[2];
  std::memcpy(w, &v, sizeof w);
  return {w[0], w[1]};
}

std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ModelCompiler, ObjectiveWordForWord) {
  Compile c({"MAX = 2 * X;"});
  ASSERT_EQ(c.unit(), 0);
  const auto two = numberWords(2.0);
  EXPECT_EQ(c.words(), cat({{kOpBegRow, kOpLineMark, 1, kOpPushN},
                            two,
                            {kOpPushV, 1, kOpMul, kOpEndRow, kRowMaximize}}));
  Compile m({"MIN = X;"});
  ASSERT_EQ(m.unit(), 0);
  EXPECT_EQ(m.words().back(), kRowMinimize);
}

TEST(ModelCompiler, RowWordForWord) {
  Compile c({"X + Y >= 4;"});
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(c.words(), cat({{kOpBegRow, kOpLineMark, 1, kOpPushV, 1, kOpPushV, 2, kOpAdd, kOpPushN},
                            numberWords(4.0),
                            {kOpSub, kOpEndRow, kRowGreater}}));
  // ">" compiles as ">=", and a later statement reuses the variables.
  Compile g({"X + Y > 4;", "Y <= X;"});
  ASSERT_EQ(g.unit(), 0);
  EXPECT_EQ(g.words(), c.words());
  ASSERT_EQ(g.unit(), 0);
  const auto w = g.words();
  EXPECT_EQ(std::vector<int32_t>(w.end() - 7, w.end()),
            (std::vector<int32_t>{kOpPushV, 2, kOpPushV, 1, kOpSub, kOpEndRow, kRowLess}));
}

// The codes of an expression row "E = 0;" between the line mark and PUSHN 0.
std::vector<int32_t> expressionCodes(const std::string &expression, int32_t unarym = 0) {
  Compile c({expression + " = 0;"}, unarym);
  EXPECT_EQ(c.unit(), 0) << expression;
  const auto w = c.words();
  std::vector<int32_t> out;
  for (size_t p = 3; p + 6 < w.size(); ++p) out.push_back(w[p]);
  return out;
}

TEST(ModelCompiler, PrecedenceAndUnaryMinus) {
  const auto n2 = numberWords(2.0), n3 = numberWords(3.0);
  struct Case {
    std::string text;
    int32_t unarym;
    std::vector<int32_t> codes;
  };
  const std::vector<Case> cases = {
      {"2 ^ 3 ^ 2", 0, cat({{kOpPushN}, n2, {kOpPushN}, n3, {kOpPow, kOpPushN}, n2, {kOpPow}})},
      {"A - B * C", 0, {kOpPushV, 1, kOpPushV, 2, kOpPushV, 3, kOpMul, kOpSub}},
      {"A * B - C", 0, {kOpPushV, 1, kOpPushV, 2, kOpMul, kOpPushV, 3, kOpSub}},
      {"- X ^ 2", 0, cat({{kOpPushV, 1, kOpPushN}, n2, {kOpPow, kOpNegate}})},
      {"- X ^ 2", 1, cat({{kOpPushV, 1, kOpNegate, kOpPushN}, n2, {kOpPow}})},
      {"- X * Y", 0, {kOpPushV, 1, kOpPushV, 2, kOpMul, kOpNegate}},
      {"#NOT# A #AND# B", 0, {kOpPushV, 1, kOpNot, kOpPushV, 2, kOpAnd}},
      {"(A + B) * C", 0, {kOpPushV, 1, kOpPushV, 2, kOpAdd, kOpNopParen, 41, kOpPushV, 3, kOpMul}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(expressionCodes(c.text, c.unarym), c.codes) << c.text << " " << c.unarym;
}

TEST(ModelCompiler, FunctionArgumentCounts) {
  struct Case {
    std::string text;
    int32_t nerr;
  };
  // Every fixed count is checked at ")": a call without its arguments, or with arguments for a
  // function that takes none, would leave the run's stack short or overfull. An empty "()" holds
  // no expression at all.
  const std::vector<Case> cases = {
      {"@ABS(A, B) = 0;", 13}, {"@POW(A) = 0;", 13},       {"@ABS() = 0;", 13},
      {"@EXP() = 0;", 13},     {"@IF(A, B) = 0;", 13},     {"@PI(A) = 0;", 13},
      {"@PI(A, B) = 0;", 13},  {"@PI() = 0;", 0},          {"() = 0;", 1},
      {"@SMAX() = 0;", 1},     {"@SMAX(A, B, C) = 0;", 0}, {"@POW(A, B) = 0;", 0},
      {") = 0;", 197},
  };
  for (const Case &c : cases) {
    Compile k({c.text});
    EXPECT_EQ(k.unit(), c.nerr) << c.text;
  }
  Compile k({"@SMAX(A, B, C) = 0;"});
  ASSERT_EQ(k.unit(), 0);
  const auto w = k.words();
  const auto at = std::find(w.begin(), w.end(), kOpSMax);
  ASSERT_NE(at, w.end());
  EXPECT_EQ(*(at + 1), 3);
}

std::vector<int32_t> textWords(const std::string &text) {
  std::vector<int32_t> w = {kOpPushStr, static_cast<int32_t>(text.size())};
  for (size_t k = 0; k < text.size(); k += 4) {
    int32_t packed = 0;
    std::memcpy(&packed, text.data() + k, std::min<size_t>(4, text.size() - k));
    w.push_back(packed);
  }
  return w;
}

TEST(ModelCompiler, DeclarationsAndTextsWordForWord) {
  // A declaration's code is followed by NOP ) and its token, then ENDROW and 3; its text comes
  // first for @WARN. A quoted text is pushed as PUSH STR, its length and the packed characters.
  struct Case {
    std::string text;
    std::vector<int32_t> words;
  };
  const std::vector<Case> cases = {
      {"@GIN(X);", {kOpBegRow, kOpLineMark, 1, kOpPushV, 1, -6, kOpNopParen, 124, kOpEndRow, 3}},
      {"@FREE(X);", {kOpBegRow, kOpLineMark, 1, kOpPushV, 1, -10, kOpNopParen, 128, kOpEndRow, 3}},
      {"@WARN('Too big', X #GT# 1);", cat({{kOpBegRow, kOpLineMark, 1},
                                           textWords("Too big"),
                                           {kOpPushV, 1, kOpPushN},
                                           numberWords(1.0),
                                           {kOpCmpGt, -12, kOpNopParen, 170, kOpEndRow, 3}})},
      {"@USER('F', X) = 1;", cat({{kOpBegRow, kOpLineMark, 1},
                                  textWords("F"),
                                  {kOpPushV, 1, kOpUser, 2, kOpNopParen, 69, kOpPushN},
                                  numberWords(1.0),
                                  {kOpSub, kOpEndRow, kRowEqual}})},
  };
  for (const Case &c : cases) {
    Compile k({c.text});
    ASSERT_EQ(k.unit(), 0) << c.text;
    EXPECT_EQ(k.words(), c.words) << c.text;
  }
  for (const std::string &bad : {std::string("@GIN(X) >= 1;"), std::string("@WARN(, X);")}) {
    Compile k({bad});
    EXPECT_NE(k.unit(), 0) << bad;
  }
}

TEST(ModelCompiler, StatusesWithTheirLine) {
  struct Case {
    std::vector<std::string> lines;
    int32_t nerr;
    int32_t line;
  };
  const std::vector<Case> cases = {
      {{"X = 1"}, 1, 1},
      {{"X = (1"}, 2, 1},
      {{";"}, 5, 1},
      {{"X + 1;"}, 5, 1},
      {{"X = 1 = 2;"}, 12, 1},
      {{"X = 1;", "Y = @WRITE(1);"}, 1, 2},
      {{"X = 1;", "Y = 2 [R] ;"}, 1, 2},
      {{"X = 1;", "[R] Y = 2;", "[R] Y = 3;"}, 27, 3},
      {{"MODEL: X = 1;", "MODEL: Y = 1;"}, 1, 2},
      {{"@IN(X, 1) = 1;"}, 42, 1},
  };
  for (const Case &c : cases) {
    Compile k(c.lines);
    int32_t nerr = 0;
    for (int32_t u = 0; u < 5 && nerr == 0 && k.state() != kCompilerEndState; ++u) nerr = k.unit();
    EXPECT_EQ(nerr, c.nerr) << c.lines.back();
    EXPECT_EQ(k.tpo()->CMPLINE, c.line) << c.lines.back();
  }
  Compile k({"[R] X = 1;", "[R] Y = 3;"});
  ASSERT_EQ(k.unit(), 0);
  EXPECT_EQ(k.unit(), 27);
  EXPECT_STREQ(k.tpo()->MSGTEXT2, "R");
}

TEST(ModelCompiler, OperatorStackLimit) {
  // Each "(" takes two entries, each pending "+" one.
  auto nested = [](int32_t opens) {
    std::string s = "X = ";
    for (int32_t k = 0; k < opens; ++k) s += "1 + (";
    s += "1";
    for (int32_t k = 0; k < opens; ++k) s += ")";
    return s + ";";
  };
  Compile ok({nested(132)});  // 396 entries at the deepest
  EXPECT_EQ(ok.unit(), 0);
  Compile over({nested(133)});  // 398
  EXPECT_EQ(over.unit(), 4);
}

TEST(ModelCompiler, TitleAndHeader) {
  Compile t({"TITLE Production plan;", "X = 1;", "TITLE Later;"});
  ASSERT_EQ(t.unit(), 0);
  EXPECT_EQ(blockText(t.work(), t.tpo(), t.tpo()->TITLEBLK, 1, t.tpo()->TITLELEN),
            "Production plan");
  ASSERT_EQ(t.unit(), 0);
  ASSERT_EQ(t.unit(), 0);
  EXPECT_EQ(blockText(t.work(), t.tpo(), t.tpo()->TITLEBLK, 1, t.tpo()->TITLELEN), "Later");

  Compile h({"MODEL TRANSPORT:", "X = 1;"}, 0, 2);
  ASSERT_EQ(h.unit(), 0);
  EXPECT_EQ(blockText(h.work(), h.tpo(), h.tpo()->TITLEBLK, 1, h.tpo()->TITLELEN), "TRANSPORT");
  int32_t k = 1, kind = 0, level = 0, line = 0;
  char text[256];
  GETOUTLOBJ(h.work(), h.tpo(), &k, &kind, &level, &line, text);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(level, 0);
  EXPECT_STREQ(text, "MODEL TRANSPORT:");

  Compile plain({"MODEL:", "X = 1;"}, 0, 2);
  ASSERT_EQ(plain.unit(), 0);
  EXPECT_EQ(plain.tpo()->TITLELEN, 0);
  GETOUTLOBJ(plain.work(), plain.tpo(), &k, &kind, &level, &line, text);
  EXPECT_STREQ(text, "MODEL:");
}

TEST(ModelCompiler, EndStopsTheModel) {
  Compile c({"X = 1;", "END"});
  ASSERT_EQ(c.unit(), 0);
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(c.state(), kCompilerEndState);
  Compile open({"X = (1;"});
  EXPECT_EQ(open.unit(), 2);
}

// S: a primitive set with the attribute Y; LINKS: a derived set over S and S with the attribute F.
void declareSets(SetBuilder &b) {
  const int32_t s = b.declare("S", {}, 1);
  b.nameAttributes(s, {"Y"});
  const int32_t links = b.declare("LINKS", {s, s}, 1);
  b.nameAttributes(links, {"F"});
  const int32_t triples = b.declare("CUBE", {s, s, s}, 1);
  b.nameAttributes(triples, {"G"});
  b.hashSetNames();
}

Compile withSets(const std::vector<std::string> &lines) {
  return Compile(lines, 0, 0, declareSets);
}

TEST(ModelCompiler, ForRowWordForWord) {
  // No row has marked the first line yet, so the token after "@FOR(" marks it.
  Compile c = withSets({"@FOR(S(I): [R1] X + 2 * Y(I) <= 10;);"});
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(
      c.words(),
      cat({{kOpBegFor, kOpLineMark, 1, kOpSetup, 1, kOpGetNext, 30, kOpLineMark, 1},
           {kOpBegRow, kOpRowName, 1, kOpLineMark, 1, kOpPushV, 1, kOpPushN},
           numberWords(2.0),
           {kOpBegSubscr, kOpPushX, 1, kOpEndSubscr, kOpPushS, 1, 1, kOpMul, kOpAdd, kOpPushN},
           numberWords(10.0),
           {kOpSub, kOpEndRow, kRowLess, kOpGoto, -30, kOpPopSet, kOpEndFor}}));
  // The ";" that ends the body's last row right before ")" changes nothing.
  Compile bare = withSets({"@FOR(S(I): [R1] X + 2 * Y(I) <= 10);"});
  ASSERT_EQ(bare.unit(), 0);
  EXPECT_EQ(bare.words(), c.words());
}

TEST(ModelCompiler, SumInAnExpression) {
  Compile c = withSets({"@SUM(S(I): Y(I)) >= 4;"});
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(c.words(), cat({{kOpBegRow,   kOpLineMark, 1,
                             kOpPushZ,    1,           kOpSetup,
                             1,           kOpGetNext,  13,
                             kOpLineMark, 1,           kOpBegSubscr,
                             kOpPushX,    1,           kOpEndSubscr,
                             kOpPushS,    1,           1,
                             kOpAdd,      kOpGoto,     -13,
                             kOpPopSet,   kOpNopParen, 41,
                             kOpPushN},
                            numberWords(4.0),
                            {kOpSub, kOpEndRow, kRowGreater}}));

  // A condition skips the member: a false value jumps back to the GETNEXT.
  Compile cond = withSets({"@SUM(S(I) | I #GT# 1: Y(I)) >= 4;"});
  ASSERT_EQ(cond.unit(), 0);
  const auto w = cond.words();
  const std::vector<int32_t> head =
      cat({{kOpBegCnd, kOpPushX, 1, kOpPushN}, numberWords(1.0), {kOpCmpGt, kOpEndCnd, kOpIfGoto}});
  ASSERT_GE(w.size(), 12 + head.size());
  EXPECT_EQ(std::vector<int32_t>(w.begin() + 11, w.begin() + 11 + static_cast<long>(head.size())),
            head);
  const int32_t g = 9, q = 11 + static_cast<int32_t>(head.size()) + 1;
  EXPECT_EQ(cond.word(q), g - q - 1);

  // Without an index list the body's attribute takes the loop's implicit index; a loop inside a
  // @FOR over the same set uses the innermost one.
  Compile implicit = withSets({"@SUM(S: Y) >= 4;"});
  ASSERT_EQ(implicit.unit(), 0);
  EXPECT_EQ(implicit.words(), c.words());
  Compile inner = withSets({"@FOR(S(I): @SUM(S: Y) >= Y(I));"});
  ASSERT_EQ(inner.unit(), 0);
  const auto iw = inner.words();
  const std::vector<int32_t> innermost = {kOpBegSubscr, kOpPushX, 2, kOpEndSubscr, kOpPushS, 1, 1};
  EXPECT_NE(std::search(iw.begin(), iw.end(), innermost.begin(), innermost.end()), iw.end());
}

TEST(ModelCompiler, RepeatedIndexNamesKeepTheOuterMember) {
  // The inner loop's I repeats the outer I: the inner loop keeps only its member equal to it.
  Compile c = withSets({"@FOR(S(I): @SUM(LINKS(I, J): F(I, J)) >= 1);"});
  ASSERT_EQ(c.unit(), 0);
  const auto w = c.words();
  // Slot 1: the outer I; slots 2 and 3: the inner I and J.
  const std::vector<int32_t> test = {kOpLineMark, 1, kOpBegCnd, kOpPushX,  1,
                                     kOpPushX,    2, kOpCmpEq,  kOpEndCnd, kOpIfGoto};
  const auto at = std::search(w.begin(), w.end(), test.begin(), test.end());
  ASSERT_NE(at, w.end());
  const int32_t q = static_cast<int32_t>(at - w.begin()) + static_cast<int32_t>(test.size()) + 1;
  const int32_t g = q - 11;  // the inner GETNEXT operand, just before its line mark
  EXPECT_EQ(c.word(g - 1), kOpGetNext);
  EXPECT_EQ(c.word(q), g - q - 1);
  EXPECT_EQ(c.word(q + 1), kOpBegSubscr);
  EXPECT_EQ(c.word(q + 3), 2);  // F(I, J) reads the inner I

  // With a condition of its own: the comparison, DUPE TOS and a jump over the user's test,
  // which AND joins at ":".
  Compile cond = withSets({"@FOR(S(I): @SUM(LINKS(I, J) | J #GT# 1: F(I, J)) >= 1);"});
  ASSERT_EQ(cond.unit(), 0);
  const auto cw = cond.words();
  const std::vector<int32_t> head = {kOpBegCnd, kOpPushX, 1,          kOpPushX,
                                     2,         kOpCmpEq, kOpDupeTos, kOpIfGoto};
  const auto h = std::search(cw.begin(), cw.end(), head.begin(), head.end());
  ASSERT_NE(h, cw.end());
  const int32_t r = static_cast<int32_t>(h - cw.begin()) + static_cast<int32_t>(head.size()) + 1;
  const int32_t and_at = r + 1 + 6;  // PUSHX 3, PUSHN and its two words, CMPGT, then AND
  EXPECT_EQ(cond.word(and_at - 1), kOpCmpGt);
  EXPECT_EQ(cond.word(and_at), kOpAnd);
  EXPECT_EQ(cond.word(r), and_at - r + 1);
  EXPECT_EQ(cond.word(and_at + 1), kOpEndCnd);
  EXPECT_EQ(cond.word(and_at + 2), kOpIfGoto);

  // Two names repeating in one list are joined by AND.
  Compile both = withSets({"@FOR(LINKS(I, J): @SUM(LINKS(I, J): F(I, J)) >= 1);"});
  ASSERT_EQ(both.unit(), 0);
  const auto bw = both.words();
  const std::vector<int32_t> two = {kOpBegCnd, kOpPushX, 1, kOpPushX, 3,      kOpCmpEq, kOpPushX,
                                    2,         kOpPushX, 4, kOpCmpEq, kOpAnd, kOpEndCnd};
  EXPECT_NE(std::search(bw.begin(), bw.end(), two.begin(), two.end()), bw.end());
}

TEST(ModelCompiler, LoopOverParentsWhenSomeNamesRepeat) {
  // LOOPOP 1: CUBE(J, I, K) inside a loop over I runs over the parents of J and K only (S, S), the
  // first level reusing the header's SETUP, and keeps the tuples that are members of T.
  Compile c = withSets({"@FOR(S(I): @SUM(CUBE(J, I, K): G(J, I, K)) >= 1);"});
  c.tpo()->LOOPOP = 1;
  ASSERT_EQ(c.unit(), 0);
  const auto w = c.words();
  // The outer @FOR takes positions 1-9 and the row's head 10-12; the @SUM starts at 13.
  // GETNEXT operands lead to their POPSET, the IFGOTO back to the inner GETNEXT (position 23).
  const std::vector<int32_t> head = {
      kOpPushZ, 1,        kOpSetup,  1,          kOpGetNext, 38,        kOpLineMark,
      1,        kOpSetup, 1,         kOpGetNext, 29,         kOpBegCnd, kOpBegSubscr,
      kOpPushX, 2,        kOpPushX,  1,          kOpPushX,   3,         kOpEndSubscr,
      kOpIn,    3,        kOpEndCnd, kOpIfGoto,  -15};
  ASSERT_GE(w.size(), 12 + head.size());
  EXPECT_EQ(std::vector<int32_t>(w.begin() + 12, w.begin() + 12 + static_cast<long>(head.size())),
            head);
  // The body reads the slots of J, I and K; the inner level closes before the outer one.
  const std::vector<int32_t> tail = {
      kOpBegSubscr, kOpPushX, 2,   kOpPushX,  1,           kOpPushX, 3,
      kOpEndSubscr, kOpPushS, 1,   3,         kOpAdd,      kOpGoto,  -29,
      kOpPopSet,    kOpGoto,  -38, kOpPopSet, kOpNopParen, 41};
  EXPECT_NE(std::search(w.begin(), w.end(), tail.begin(), tail.end()), w.end());

  // A decomposed @FOR opens and closes each level with BEGFOR and ENDFOR; a condition of its
  // own is joined to the membership test as for repeated names.
  Compile f = withSets({"@FOR(S(I): @FOR(CUBE(J, I, K) | K #GT# 1: G(J, I, K) >= 1));"});
  f.tpo()->LOOPOP = 1;
  ASSERT_EQ(f.unit(), 0);
  const auto fw = f.words();
  EXPECT_EQ(std::count(fw.begin(), fw.end(), kOpBegFor), 3);
  EXPECT_EQ(std::count(fw.begin(), fw.end(), kOpEndFor), 3);
  const std::vector<int32_t> test = {
      kOpBegCnd, kOpBegSubscr, kOpPushX, 2, kOpPushX,   1,        kOpPushX,
      3,         kOpEndSubscr, kOpIn,    3, kOpDupeTos, kOpIfGoto};
  EXPECT_NE(std::search(fw.begin(), fw.end(), test.begin(), test.end()), fw.end());

  // LOOPOP 0, or every name repeating, or none: the loop runs over T itself.
  for (const std::string &text :
       {std::string("@FOR(S(I): @SUM(CUBE(J, I, K): G(J, I, K)) >= 1);"),
        std::string("@FOR(CUBE(I, J, K): @SUM(CUBE(I, J, K): G(I, J, K)) >= 1);"),
        std::string("@FOR(S(I): @SUM(CUBE(J, K, L): G(J, K, L)) >= 1);")}) {
    Compile plain = withSets({text});
    plain.tpo()->LOOPOP = text.find("(J, I, K)") == std::string::npos ? 1 : 0;
    ASSERT_EQ(plain.unit(), 0) << text;
    const auto pw = plain.words();
    const std::vector<int32_t> over_cube = {kOpSetup, 3, kOpGetNext};
    EXPECT_NE(std::search(pw.begin(), pw.end(), over_cube.begin(), over_cube.end()), pw.end())
        << text;
    EXPECT_EQ(std::count(pw.begin(), pw.end(), kOpIn), 0) << text;
  }
}

TEST(ModelCompiler, RowNamesKeepTheirIndexDomain) {
  // R over LINKS (S x S) has dimension 2; Q outside loops none; P inside loops over S and LINKS
  // has three, in loop order. A decomposed loop indexes its rows by the parents it runs over.
  Compile c = withSets({"@FOR(LINKS(I, J): [R] F(I, J) >= 1);", "[Q] X >= 1;",
                        "@FOR(S(I): @FOR(LINKS(J, K): [P] F(J, K) >= Y(I)));",
                        "@FOR(S(I): @FOR(LINKS(I, K): [D] F(I, K) >= 1));"});
  c.tpo()->LOOPOP = 1;
  for (int32_t u = 0; u < 4; ++u) ASSERT_EQ(c.unit(), 0) << u;
  TPOTYPE *t = c.tpo();
  ASSERT_EQ(t->ROWNAMES.COUNT, 4);
  const std::vector<int32_t> dimensions = {2, 0, 3, 2};
  const std::vector<int32_t> starts = {1, 3, 3, 6};
  for (int32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(rowNameDimension(c.work(), t, r), dimensions[static_cast<size_t>(r - 1)]) << r;
    EXPECT_EQ(rowNameDomainStart(c.work(), t, r), starts[static_cast<size_t>(r - 1)]) << r;
  }
  EXPECT_EQ(t->ROWDOMCNT, 7);
  for (int32_t k = 1; k <= t->ROWDOMCNT; ++k) EXPECT_EQ(getBlkInt(c.work(), t, t->ROWDOMBLK, k), 1);
  // Dropping the model drops the domains with the row names.
  RECOVR(c.work(), t);
  EXPECT_EQ(t->ROWNSTART, 0);
  EXPECT_EQ(t->ROWNDIM, 0);
  EXPECT_EQ(t->ROWDOMBLK, 0);
  EXPECT_EQ(t->ROWNCAP + t->ROWDOMCNT + t->ROWDOMCAP, 0);
  EXPECT_EQ(rowNameDimension(c.work(), t, 1), 0);
}

TEST(ModelCompiler, RowNameOperands) {
  // An indexed row name takes subscripts, or the last index names in scope; a row name declared
  // outside loops takes none.
  struct Case {
    std::string text;
    int32_t nerr;
    std::vector<int32_t> reference;
  };
  const std::vector<Case> cases = {
      {"@FOR(LINKS(I, J): R(J, I) >= 2);",
       0,
       {kOpBegSubscr, kOpPushX, 2, kOpPushX, 1, kOpEndSubscr, kOpPushSr, 1}},
      {"@FOR(LINKS(I, J): R >= 2);",
       0,
       {kOpBegSubscr, kOpPushX, 1, kOpPushX, 2, kOpEndSubscr, kOpPushSr, 1}},
      {"Q >= 2;", 0, {kOpLineMark, 3, kOpPushSr, 2}},
      {"R >= 2;", 16, {}},
      {"@FOR(S(I): R(I) >= 2);", 13, {}},
      {"Q(1) >= 2;", 16, {}},
  };
  for (const Case &k : cases) {
    Compile c = withSets({"@FOR(LINKS(I, J): [R] F(I, J) >= 1);", "[Q] X >= 1;", k.text});
    ASSERT_EQ(c.unit(), 0);
    ASSERT_EQ(c.unit(), 0);
    const int32_t before = c.tpo()->NUMINS;
    EXPECT_EQ(c.unit(), k.nerr) << k.text;
    if (k.nerr != 0) continue;
    const auto w = c.words();
    const auto at =
        std::search(w.begin() + before, w.end(), k.reference.begin(), k.reference.end());
    EXPECT_NE(at, w.end()) << k.text;
  }
}

// The outline objects after the first k: kind, level and text each.
std::vector<std::string> outlineFrom(Compile &c, int32_t first) {
  std::vector<std::string> out;
  for (int32_t k = first; k <= c.tpo()->NOUTLINE; ++k) {
    int32_t kind = 0, level = 0, line = 0;
    char text[256];
    GETOUTLOBJ(c.work(), c.tpo(), &k, &kind, &level, &line, text);
    out.push_back(std::to_string(kind) + " " + std::to_string(level) + " " + text);
  }
  return out;
}

TEST(ModelCompiler, OperandsInTheOutline) {
  Compile c({"MODEL:", "[R] MAX = 2 * X + @SUM(S(I): Y(I));", "X <= R;"}, 0, 2, declareSets);
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(outlineFrom(c, 1), (std::vector<std::string>{"0 0 MODEL:", "4 1 MODEL BLOCK:", "12 2 R",
                                                         "10 3 X", "6 3 S", "7 3 Y"}));
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(outlineFrom(c, 7),
            (std::vector<std::string>{"12 2 <UNNAMED ROW>", "10 3 X", "12 3 R"}));
}

TEST(ModelCompiler, MemberNamesAsNumbers) {
  // With USEPNM a name that is no symbol but a member of a primitive set stands for its
  // position there; without, it is a new variable.
  auto declare = [](SetBuilder &b) {
    const int32_t city = b.declare("CITY", {});
    const int32_t port = b.declare("PORT", {});
    b.hashSetNames();
    ASSERT_EQ(b.define(city, {"ROME", "OSLO"}), kSetMembDone);
    ASSERT_EQ(b.define(port, {"GENOA"}), kSetMembDone);
  };
  for (const int32_t usepnm : {0, 1}) {
    Compile c({"X = OSLO + GENOA;"}, 0, 2, declare);
    c.tpo()->USEPNM = usepnm;
    ASSERT_EQ(c.unit(), 0);
    // Only variables show in the outline as such.
    const std::vector<std::string> variables =
        usepnm == 1 ? std::vector<std::string>{"10 3 X"}
                    : std::vector<std::string>{"10 3 X", "10 3 OSLO", "10 3 GENOA"};
    EXPECT_EQ(outlineFrom(c, 3), variables);
    const std::vector<int32_t> expected =
        usepnm == 1 ? cat({{kOpPushV, 1, kOpPushN}, numberWords(2.0), {kOpPushN}, numberWords(1.0)})
                    : std::vector<int32_t>{kOpPushV, 1, kOpPushV, 2, kOpPushV, 3};
    const auto w = c.words();
    EXPECT_NE(std::search(w.begin(), w.end(), expected.begin(), expected.end()), w.end()) << usepnm;
    EXPECT_EQ(c.tpo()->SCLNAMES.COUNT, usepnm == 1 ? 1 : 3);
  }
}

TEST(ModelCompiler, NewVariablesGrowTheVariableArrays) {
  // The attribute variables of S sit at the top of the arrays; as many new scalars as the arrays
  // hold grow them (by twice their capacity) and never reach into that block.
  const auto declare = [](SetBuilder &b) {
    const int32_t s = b.declare("S", {}, 1);
    b.nameAttributes(s, {"Y"});
    b.hashSetNames();
    ASSERT_EQ(b.define(s, {"A", "B", "C"}), kSetMembDone);
  };
  const int32_t cap = Compile({}, 0, 0, declare).tpo()->VARCAP;
  std::string row;
  for (int32_t k = 1; k <= cap; ++k) row += (k > 1 ? " + V" : "V") + std::to_string(k);
  Compile c({row + " >= 1;"}, 0, 0, declare);
  TPOTYPE *t = c.tpo();
  ASSERT_EQ(t->NVARTOP, 3);
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(t->SCLNAMES.COUNT, cap);
  EXPECT_EQ(t->VARCAP, 3 * cap);
  EXPECT_EQ(setFirstVariable(c.work(), t, 1), t->VARCAP - 2);
}

TEST(ModelCompiler, TraceOfTheDriver) {
  // Level 2: every state change; level 4 also the tokens read and their new state.
  Compile two({"X >= 12.5;"});
  two.tpo()->TRACELVL = 2;
  {
    OutputCapture out(two.tpo());
    ASSERT_EQ(two.unit(), 0);
    EXPECT_EQ(out.lines(),
              (std::vector<std::string>{"NEXT COMPILER STATE= 3", "NEXT COMPILER STATE= 6",
                                        "NEXT COMPILER STATE= 3", "NEXT COMPILER STATE= 1"}));
  }
  Compile four({"X >= 12.5;"});
  four.tpo()->TRACELVL = 4;
  OutputCapture out(four.tpo());
  ASSERT_EQ(four.unit(), 0);
  const auto lines = out.lines();
  for (const std::string &expected :
       {std::string(" NEW STATE: 6"), std::string("NEXT COMPILER STATE= 6")}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
  // One line per token: the candidate's position, the number, the name's first 8 characters
  // and the reader's status.
  const std::string back = " BACK FROM GETSYM: SYM INDEX, VAL8, KWRK200B, NERR= ";
  std::vector<std::string> tokens;
  for (const std::string &l : lines) {
    if (l.rfind(back, 0) == 0) tokens.push_back(l.substr(l.find(' ', back.size())));
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{" 0 X        0", " 0 X        0", " 12.5 X        0",
                                              " 12.5 X        0"}));
}

TEST(ModelCompiler, EachStatusShowsItsMessage) {
  // The message of status s is s + 10: its error code, its text and the model line where
  // compilation stopped (line 2 here, the first statement being sound).
  std::string deep, wide;
  for (int32_t k = 0; k < 32; ++k) deep += "@SUM(S: ";
  deep += "Y";
  for (int32_t k = 0; k < 32; ++k) deep += ")";
  for (int32_t k = 0; k < 25; ++k) wide += "@SUM(LINKS: ";
  wide += "F";
  for (int32_t k = 0; k < 25; ++k) wide += ")";
  struct Case {
    std::string statement;
    int32_t nerr;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"X = 1", 1, "  Invalid input.  A syntax error has occurred."},
      {"X = (1", 2, "  Missing right parenthesis."},
      {"X + 1;", 5, "  No relational operator found."},
      {wide + " >= 1;", 7, "  Not enough index stack space."},
      {deep + " >= 1;", 8, "  Out of set stack space."},
      {"Y >= 1;", 11, "  Improper use of attribute name."},
      {"X = 1 >= 2;", 12, "  Too many inequality or equality relations."},
      {"@ABS(X, 1) = 1;", 13, "  Improper number of arguments."},
      {"@SUM(NOSET: 1) >= 1;", 14, "  Invalid set name."},
      {"@SUM(S(I, J): 1) >= 1;", 16, "  Improper number of index variables."},
      {"X = 1 [R];", 1, "  Invalid input.  A syntax error has occurred."},
      {"[S] X = 1;", 27, "  Name already in use: S"},
      {"@SUM(S(I) | I #GT# 1) >= 1;", 34, "  Unterminated condition."},
      {"@SUM(S: @FOR(S: Y >= 1)) >= 1;", 40, "  Improper use of @FOR() function."},
      {"@IN(Y, 1) = 1;", 42, "  Improper use of @IN() function."},
      {"@SUM(S(F): 1) >= 1;", 151, " Index variables may not share names with other variables."},
      {"X = 1);", 197, "  Missing left parenthesis."},
      {"@SUM(S: @WRITEFOR(S: Y)) >= 1;", 198,
       "  @WRITEFOR() may only appear in DATA and CALC sections."},
  };
  for (const Case &c : cases) {
    Compile k = Compile({"X >= 2;", c.statement}, 0, 0, declareSets);
    int32_t nerr = 0;
    for (int32_t u = 0; u < 3 && nerr == 0; ++u) nerr = k.unit();
    ASSERT_EQ(nerr, c.nerr) << c.statement;
    OutputCapture out(k.tpo());
    showMessage(k.tpo(), nerr + 10);
    const auto lines = out.lines();
    auto has = [&](const std::string &prefix) {
      return std::any_of(lines.begin(), lines.end(),
                         [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
    };
    const std::string code = std::to_string(nerr + 10);
    EXPECT_TRUE(has(" [Error Code: " + std::string(4 - code.size(), ' ') + code + "]"))
        << c.statement;
    EXPECT_TRUE(has(c.text)) << c.statement;
    EXPECT_TRUE(has("      2]")) << c.statement;
  }
}

TEST(ModelCompiler, LoopStatuses) {
  struct Case {
    std::string text;
    int32_t nerr;
  };
  const std::vector<Case> cases = {
      {"@SUM(T(I): Y(I)) >= 1;", 14},
      {"@SUM(S(I, J): Y(I)) >= 1;", 16},
      // The grammar takes only a name after the "(" of an index list and no @FOR( after "(":
      // both are syntax errors before the index count or the nesting are checked.
      {"@SUM(S(): Y) >= 1;", 1},
      {"@SUM(LINKS(I): F(I, I)) >= 1;", 16},
      {"@SUM(LINKS(I, J): F(I, J)) >= 1;", 0},
      {"@SUM(S(Y): 1) >= 1;", 151},
      {"@SUM(S(I) | I #GT# 1) >= 1;", 34},
      {"@SUM(S: @FOR(S: Y >= 1)) >= 1;", 40},
      {"(@FOR(S: Y >= 1));", 1},
      {"@FOR(S(I): @FOR(S(J): Y(J) >= Y(I)));", 0},
      {"@FOR(S: Y >= 1) X >= 1;", 1},
      {"@SUM(S: @WRITEFOR(S: Y)) >= 1;", 198},
  };
  for (const Case &k : cases) {
    Compile c = withSets({k.text});
    EXPECT_EQ(c.unit(), k.nerr) << k.text;
  }
  // Text after the ")" of @FOR is pointed at.
  Compile c = withSets({"@FOR(S: Y >= 1) X >= 1;"});
  ASSERT_EQ(c.unit(), 1);
  EXPECT_EQ(c.atError(), 'X');
}

TEST(ModelCompiler, LoopNestingLimits) {
  // Each @SUM over S adds one implicit index name; the 32nd open loop is refused.
  auto nested = [](int32_t loops, const std::string &set, const std::string &body) {
    std::string s;
    for (int32_t k = 0; k < loops; ++k) s += "@SUM(" + set + ": ";
    s += body;
    for (int32_t k = 0; k < loops; ++k) s += ")";
    return s + " >= 1;";
  };
  Compile ok = withSets({nested(31, "S", "Y")});
  EXPECT_EQ(ok.unit(), 0);
  Compile over = withSets({nested(32, "S", "Y")});
  EXPECT_EQ(over.unit(), 8);
  // LINKS adds two names a loop: the 25th would hold 50 of the 48.
  Compile names_ok = withSets({nested(24, "LINKS", "F")});
  EXPECT_EQ(names_ok.unit(), 0);
  Compile names_over = withSets({nested(25, "LINKS", "F")});
  EXPECT_EQ(names_over.unit(), 7);
}

TEST(ModelCompiler, InChecksItsArguments) {
  struct Case {
    std::string text;
    int32_t nerr;
  };
  const std::vector<Case> cases = {
      {"@IN(LINKS, 1, 2) >= 1;", 0}, {"@IN(S, 1) >= 1;", 0},  {"@IN(LINKS, 1) >= 1;", 13},
      {"@IN(S, 1, 2) >= 1;", 13},    {"@IN(Y, 1) >= 1;", 42}, {"@IN(NOSET, 1) >= 1;", 42},
  };
  for (const Case &k : cases) {
    Compile c = withSets({k.text});
    EXPECT_EQ(c.unit(), k.nerr) << k.text;
  }
  Compile c = withSets({"@IN(LINKS, 1, 2) >= 1;"});
  ASSERT_EQ(c.unit(), 0);
  EXPECT_EQ(c.words(), cat({{kOpBegRow, kOpLineMark, 1, kOpBegSubscr, kOpPushN},
                            numberWords(1.0),
                            {kOpPushN},
                            numberWords(2.0),
                            {kOpEndSubscr, kOpIn, 2, kOpPushN},
                            numberWords(1.0),
                            {kOpSub, kOpEndRow, kRowGreater}}));
}

}  // namespace
