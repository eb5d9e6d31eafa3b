// The SETS, DATA and INIT sections compiled from model text: set declarations with member lists,
// parents, attributes, ranges and conditions; data statements with their values, questions,
// repeated values and set definitions; @QRAND; @INDEX(; and the statuses with their model line.
#include "engine/language/section_compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine_init.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/link_support.h"
#include "engine/language/grammar_tables.h"
#include "engine/language/ilist.h"
#include "engine/language/model_compiler.h"
#include "engine/language/value_storage.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// One engine with one model text in it. The constructor loads the lines, compile() runs the
// compiler over them, and the remaining methods look results up by name in the engine's tables.
// Tests call compile() first, since symbols, members and values exist only once the statements
// have been read.
class Model {
 public:
  // Loads the lines in the order the text store needs: a new model, the start of its text, then
  // line after line. The outline argument is handed on to COMPILER; the tests that read outline
  // objects pass 2, the others leave it 0.
  explicit Model(const std::vector<std::string> &lines, int32_t outline = 0)
      : e_(400000), outline_(outline) {
    int32_t status = 0;
    NEWMOD(e_.work, e_.tpo, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(startModelText(e_.work, e_.tpo), TextStatus::kDone);
    for (const std::string &l : lines)
      EXPECT_EQ(appendModelLine(e_.work, e_.tpo, l), TextStatus::kDone);
    // END is added here, so test models leave it out. It also takes a line number: a DATA section
    // that is never closed is reported on the END line, one past the last line given.
    EXPECT_EQ(appendModelLine(e_.work, e_.tpo, "END"), TextStatus::kDone);
    // Puts the compiler's reading position back to the start of the text just appended. CMPLINE
    // starts at 1, so the line numbers the tests expect count from 1 over the lines they passed.
    e_.tpo->CMPLEN = 0;
    e_.tpo->CMPREADPOS = 0;
    e_.tpo->CMPLINE = 1;
    e_.tpo->CMPTXTPOS = 0;
    e_.tpo->CMPMARKLN = 0;
    // The instruction list has to be started before the first COMPILER call; words() later reads
    // it back through NUMINS.
    EXPECT_EQ(startIlist(e_.work, e_.tpo), 0);
  }
  // As the end of a run: the links a workbook or database source started.
  ~Model() { closeDataLinks(e_.tpo); }
  // The destructor closes the links of this engine, so one object has to own it; tests build a new
  // Model instead of copying one.
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;
  // Compiles unit after unit up to END or the first failure; that status.
  int32_t compile() {
    // The cap of 100 units keeps a test from hanging if the end state is not reached. A loop that
    // stops at the cap returns 0 as well, so test models should stay well below that many units.
    int32_t nerr = 0;
    for (int32_t u = 0; u < 100 && nerr == 0 && state_ != kCompilerEndState; ++u) {
      // These three are fresh for each unit and dropped afterwards. What carries over from unit to
      // unit is state_ and outline_, passed by address so that COMPILER can move them on.
      int32_t errpos = 0, calc = 0, submodel = 0;
      COMPILER(e_.work, e_.tpo, &state_, &errpos, &calc, &submodel, &outline_, &nerr);
    }
    return nerr;
  }
  // Looks a name up in the symbol table and returns its number, with its kind in *kind. What the
  // number counts depends on the kind: a set, an attribute, a row or a scalar variable, so callers
  // check the kind before using it.
  int32_t symbol(const std::string &name, int32_t *kind) const {
    std::string padded = name;
    // FNDSYM takes a name of fixed width, so the name is filled with blanks up to kNameLen; a
    // longer one would be cut to that length.
    padded.resize(kNameLen, ' ');
    int32_t k = 0;
    FNDSYM(e_.work, e_.tpo, padded.c_str(), kind, &k);
    return k;
  }
  // A name of another kind is recorded as a failure but does not stop the test: the number is
  // still returned, and checks that follow may then fail as a consequence.
  int32_t set(const std::string &name) const {
    int32_t kind = 0;
    const int32_t k = symbol(name, &kind);
    EXPECT_EQ(kind, kSymSet) << name;
    return k;
  }
  // The members of a set, a derived member's components joined by ".".
  std::vector<std::string> members(const std::string &name) const {
    const int32_t g = set(name);
    std::vector<std::string> out;
    // A dimension below 1 is read as one component, so a set without parents gives plain names
    // such as "A", while a pair set gives "A.B".
    const int32_t d = std::max(setDimension(e_.work, e_.tpo, g), 1);
    for (int32_t m = 1; m <= setMembers(e_.work, e_.tpo, g); ++m) {
      std::string member;
      for (int32_t c = 1; c <= d; ++c)
        member += (c > 1 ? "." : "") + memberComponentName(e_.work, e_.tpo, g, m, c);
      out.push_back(member);
    }
    return out;
  }
  // The variable of an attribute's element m, or of a scalar.
  int32_t variable(const std::string &name, int32_t m = 1) const {
    int32_t kind = 0;
    const int32_t k = symbol(name, &kind);
    // A scalar has a single variable, which is its symbol number, so m is ignored. For an
    // attribute the number is only that of the attribute, and the variable of element m is found
    // through the attribute's set.
    if (kind == kSymScalar) return k;
    EXPECT_EQ(kind, kSymAttribute) << name;
    return static_cast<int32_t>(
        attributeVariable(e_.work, e_.tpo, attributeSet(e_.work, e_.tpo, k), k, m));
  }
  double value(const std::string &name, int32_t m = 1) const {
    // The compiler leaves data and starting values alike in the primal block, so a value alone
    // does not tell which of the two it is; status() does.
    return getBlkDbl(e_.work, e_.tpo, e_.tpo->VARPRIMAL, variable(name, m));
  }
  std::vector<double> values(const std::string &name, int32_t n) const {
    std::vector<double> out;
    for (int32_t m = 1; m <= n; ++m) out.push_back(value(name, m));
    return out;
  }
  // Tells data (kStatusData), a value to be asked for (kStatusAsked) and an ordinary variable (0)
  // apart. Elements that only have a starting value read 0.
  int32_t status(const std::string &name, int32_t m = 1) const {
    return getBlkInt(e_.work, e_.tpo, e_.tpo->VARIBLK[kVarStatus], variable(name, m));
  }
  // Reads words 1 to n of an integer block. Block positions count from 1 but the returned vector
  // from 0, so word p is at index p - 1.
  std::vector<int32_t> list(int32_t blk, int32_t n) const {
    std::vector<int32_t> out;
    for (int32_t k = 1; k <= n; ++k) out.push_back(getBlkInt(e_.work, e_.tpo, blk, k));
    return out;
  }
  // The main instruction list as raw words, operation codes and operands mixed.
  std::vector<int32_t> words() const {
    std::vector<int32_t> w;
    for (int32_t p = 1; p <= e_.tpo->NUMINS; ++p) w.push_back(ilistWord(e_.work, e_.tpo, p));
    return w;
  }
  TPOTYPE *tpo() const { return e_.tpo; }
  WORKAREA *work() const { return e_.work; }

 private:
  TestEngine e_;
  int32_t outline_;
  // Kept between COMPILER calls, as each unit is read according to the section the one before left
  // open. After a full compile it holds the end state, so a second compile() does nothing and
  // returns 0.
  int32_t state_ = kCompilerFirstState;
};

const std::vector<std::string> kFourMembers = {"SETS:", "S / A B C D /: X, Y;", "ENDSETS"};

// Takes the head by value, so a shared list of set lines can be extended for case after case
// without changing.
std::vector<std::string> withData(std::vector<std::string> head,
                                  const std::vector<std::string> &tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// ---- set declarations ----

TEST(SetSections, MemberListsAndParents) {
  // S and C2 differ only in the commas between the names and must give the same members. M takes L
  // and S as parents, a derived set among them, and R carries a condition in place of a member
  // list.
  Model m({"SETS:", "S / A B C /;", "C2 / A, B, C /;", "T / 1 2 3 /;", "L(S, S) / A B, B C /: F;",
           "M(L, S);", "R(S) | &1 #NE# 2;", "ENDSETS"});
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.members("S"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(m.members("C2"), m.members("S"));
  EXPECT_EQ(m.members("T"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(m.members("L"), (std::vector<std::string>{"A.B", "B.C"}));
  const int32_t l = m.set("L");
  EXPECT_EQ(m.list(m.tpo()->NDRVEL, 4),
            (std::vector<int32_t>{1, 2, 2, 3}));  // L's tuples, member indices in S
  EXPECT_EQ(setTableInt(m.work(), m.tpo(), l, kSETDNS) > 0, true);  // sparse, and indexed
  const int32_t set_m = m.set("M");
  // L brings two components and S one, so M has three. setParent() answers for each component and
  // gives S all three times, because L is resolved into the sets it is built on.
  EXPECT_EQ(setDimension(m.work(), m.tpo(), set_m), 3);
  const int32_t s = m.set("S");
  for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(setParent(m.work(), m.tpo(), set_m, c), s);
  // The parent list, unlike setParent(), keeps the parents as declared. kSETPAR is the position of
  // M's first one: the word there is L, and the word after it is S.
  const int32_t first = setTableInt(m.work(), m.tpo(), set_m, kSETPAR);
  EXPECT_EQ(m.list(m.tpo()->PARLST, first + 1).back(), s);
  EXPECT_EQ(getBlkInt(m.work(), m.tpo(), m.tpo()->PARLST, first), l);
  // M has no member list: it is evaluated only when first needed.
  EXPECT_EQ(setTableInt(m.work(), m.tpo(), set_m, kSETEVL), 0);
  EXPECT_EQ(setMembers(m.work(), m.tpo(), set_m), 0);
  int32_t kind = 0;
  // F is the first attribute declared in the model, hence number 1, and it belongs to L, the set
  // whose declaration names it.
  EXPECT_EQ(m.symbol("F", &kind), 1);
  EXPECT_EQ(kind, kSymAttribute);
  EXPECT_EQ(attributeSet(m.work(), m.tpo(), 1), l);
}

// The condition code of set g without its line marks.
std::vector<int32_t> conditionWords(const Model &m, int32_t g) {
  // Condition code of all sets lies in one block, and kSETCND gives the position where a set's
  // part begins. The next set's entry marks the end: with 6 for g and 11 for g + 1, the words are
  // 6 to 10. The entry at g + 1 is read for the last set too.
  const int32_t from = setTableInt(m.work(), m.tpo(), g, kSETCND);
  const int32_t to = setTableInt(m.work(), m.tpo(), g + 1, kSETCND);
  const auto code = m.list(m.tpo()->CNDCOD, to - 1);
  std::vector<int32_t> plain;
  for (size_t k = static_cast<size_t>(from - 1); k < code.size(); ++k) {
    // A line mark is two words, the code and its operand. Both are skipped together, or the
    // operand would be taken for an instruction.
    if (code[k] == kOpLineMark) {
      ++k;
      continue;
    }
    plain.push_back(code[k]);
  }
  return plain;
}

// The condition comes out in postfix order: push the first index, push the second, compare. It has
// to leave the main list, where these index pushes would otherwise stand among the model's own
// instructions.
TEST(SetSections, ConditionCodeMovesOutOfTheInstructionList) {
  Model m({"SETS:", "S / A B /;", "L(S, S) | &1 #NE# &2;", "ENDSETS"});
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(conditionWords(m, m.set("L")),
            (std::vector<int32_t>{kOpPushAtx, 1, kOpPushAtx, 2, kOpCmpNe}));
  const auto w = m.words();
  EXPECT_EQ(std::count(w.begin(), w.end(), kOpPushAtx), 0);
}

// A condition may stand before the attribute list: its ":" ends the condition (the ":" of a loop
// inside the condition stays the loop's), the attributes belong to the set, and the next
// declaration is read as a declaration again.
TEST(SetSections, ConditionBeforeTheAttributes) {
  Model m({"SETS:", "S / A B C /;", "L(S, S) | &1 #NE# &2: W, Z;",
           "M(S) | @SUM(S(K): 1) #GT# &1: U;", "N(L);", "ENDSETS"});
  ASSERT_EQ(m.compile(), 0);
  const int32_t l = m.set("L");
  EXPECT_EQ(conditionWords(m, l), (std::vector<int32_t>{kOpPushAtx, 1, kOpPushAtx, 2, kOpCmpNe}));
  const auto loop = conditionWords(m, m.set("M"));
  // Guards the three-word step back from the end below, which needs at least that many words.
  // Those last words are the right side &1 and the comparison, so the code of the sum must come
  // before them.
  ASSERT_GT(loop.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>(loop.end() - 3, loop.end()),
            (std::vector<int32_t>{kOpPushAtx, 1, kOpCmpGt}))
      << "the whole loop stands before the comparison";
  int32_t kind = 0;
  for (const char *name : {"W", "Z"}) {
    const int32_t a = m.symbol(name, &kind);
    EXPECT_EQ(kind, kSymAttribute) << name;
    EXPECT_EQ(attributeSet(m.work(), m.tpo(), a), l) << name;
  }
  EXPECT_EQ(attributeSet(m.work(), m.tpo(), m.symbol("U", &kind)), m.set("M"));
  EXPECT_EQ(setDimension(m.work(), m.tpo(), m.set("N")), 2) << "N over L";
  const auto w = m.words();
  EXPECT_EQ(std::count(w.begin(), w.end(), kOpPushAtx), 0);
}

// One failing model with what it must leave behind: the status compile() returns and the value of
// CMPLINE at that moment.
struct StatusCase {
  std::vector<std::string> lines;
  int32_t nerr;
  int32_t line;
  std::string text2;  // the name the message shows, when it names one
};

// Compiles each case in an engine of its own, so a failure cannot influence the next case.
void expectStatuses(const std::vector<StatusCase> &cases) {
  for (const StatusCase &c : cases) {
    Model m(c.lines);
    EXPECT_EQ(m.compile(), c.nerr) << c.lines.back();
    EXPECT_EQ(m.tpo()->CMPLINE, c.line) << c.lines.back();
    if (!c.text2.empty()) {
      // Compares just as many characters as the case gives, because the message field has a fixed
      // width. A trailing blank in the expected text, as in "XX ", also checks that the name ends
      // there.
      const std::string shown(m.tpo()->MSGTEXT2, c.text2.size());
      EXPECT_EQ(shown, c.text2) << c.lines.back();
    }
  }
}

TEST(SetSections, Statuses) {
  // Builds "P(S, S, ..., S);" with 49 parents, a comma before each but the first; that many must
  // be refused with 31.
  std::string many = "P(";
  for (int32_t k = 0; k < 49; ++k) many += std::string(k > 0 ? ", " : "") + "S";
  many += ");";
  // Some of these are easy to misread. "A B A" leaves a pair half given (30), while "A X" names
  // something that is no member of S (29). Status 27 covers a name already used, whether by a set,
  // by the attribute's own set or by a variable, as all share one symbol table. "B A" for K(L)
  // names two members of S whose pair is not in L (149). A numeric range must begin at 1, and a
  // range cannot follow another member (180).
  expectStatuses({
      {{"SETS:", "S / A B /;", "L(S, S) / A B A /;", "ENDSETS"}, 30, 3, ""},
      {{"SETS:", "S / A B /;", "L(S, S) / A X /;", "ENDSETS"}, 29, 3, "X"},
      {{"SETS:", "S / A B /;", "L(S, S) | &3 #EQ# 1;", "ENDSETS"}, 1, 3, ""},
      {{"SETS:", "S / A B /;", many, "ENDSETS"}, 31, 3, ""},
      {{"SETS:", "S / A B /;", "S / C /;", "ENDSETS"}, 27, 3, "S"},
      {{"SETS:", "S / A B /: S;", "ENDSETS"}, 27, 2, "S"},
      {{"SETS:", "S / A B /: X;", "T(X);", "ENDSETS"}, 14, 3, ""},
      {{"X = 1;", "SETS:", "X / A /;", "ENDSETS"}, 27, 3, "X"},
      {{"SETS:", "S / A B /;", "L(S, S) / A B /;", "K(L) / B A /;", "ENDSETS"}, 149, 4, "A"},
      {{"SETS:", "S / 1..5 /;", "T / 2..5 /;", "ENDSETS"}, 180, 3, ""},
      {{"SETS:", "S / A B..D /;", "ENDSETS"}, 180, 2, ""},
      {{"X = 1 + &1;"}, 1, 1, ""},
      // The graphical program serves no pointers.
      {{"SETS:", "S / @POINTER(1) /;", "ENDSETS"}, 274, 2, ""},
      {{"SETS:", "S / @POINTER(1.5) /;", "ENDSETS"}, 134, 2, ""},
  });
}

// Three forms of range: plain numbers, month names and a prefix with a number. X1..X12 counts by
// the number and not by spelling, so it has twelve members and ends with X12.
TEST(SetSections, MemberRanges) {
  Model m({"SETS:", "N / 1..5 /;", "Q / JAN..MAR /: Z;", "X / X1..X12 /;", "ENDSETS"});
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.members("N"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(m.members("Q"), (std::vector<std::string>{"JAN", "FEB", "MAR"}));
  EXPECT_EQ(m.members("X").size(), 12u);
  EXPECT_EQ(m.members("X").back(), "X12");
  // A set with its members given in the declaration is evaluated at once, unlike one declared by
  // parents alone, and its attributes have their variables: Z can be looked up for its third
  // element.
  EXPECT_EQ(setTableInt(m.work(), m.tpo(), m.set("Q"), kSETEVL), 1);
  EXPECT_GE(m.variable("Z", 3), 1);
}

// ---- data statements ----

TEST(DataSections, ValuesRunAcrossTargetsThenDownElements) {
  // Each statement shows one rule. X and Y take values in turn, so 1 2 3 4 5 6 gives X 1, 3, 5 and
  // Y 2, 4, 6. Signs may stand apart from their number and repeat: "- - 4" is 4. An empty entry
  // between or after commas still uses up its element, so Z's 3 goes to the third one.
  Model m(withData({"SETS:", "S / A B C /: X, Y, Z, W, V;", "ENDSETS"},
                   {"DATA:", "X, Y = 1 2 3 4 5 6;", "Z = 1, , 3;", "W = - - 4, - 4, + 2;",
                    "V = 1, 2, ;", "ENDDATA"}));
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.values("X", 3), (std::vector<double>{1, 3, 5}));
  EXPECT_EQ(m.values("Y", 3), (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(m.value("Z", 1), 1);
  EXPECT_EQ(m.status("Z", 2), 0);  // the empty entry leaves an ordinary variable
  EXPECT_EQ(m.status("Z", 3), kStatusData);
  EXPECT_EQ(m.values("W", 3), (std::vector<double>{4, -4, 2}));
  EXPECT_EQ(m.status("V", 2), kStatusData);
  EXPECT_EQ(m.status("V", 3), 0);  // the entry after the last comma is empty
}

// A single value is spread over all four elements, and each of them gets the data status, not just
// the first. The later INIT value 7 for X then finds data everywhere and changes nothing.
TEST(DataSections, OneValueFillsTheAttribute) {
  Model m(withData(kFourMembers,
                   {"DATA:", "X = 5;", "ENDDATA", "INIT:", "X = 7;", "Y = 2;", "ENDINIT"}));
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.values("X", 4), (std::vector<double>{5, 5, 5, 5}));
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(m.status("X", k), kStatusData);
  // INIT values give starting values only: data stays, other elements take them.
  EXPECT_EQ(m.values("Y", 4), (std::vector<double>{2, 2, 2, 2}));
  EXPECT_EQ(m.status("Y", 2), 0);
}

// Questions in DATA and in INIT go to separate lists, each in the order of statement and element.
// The single "?" of V stands for all three elements, just as a single number would, so the data
// list holds X's three variables and then V's three.
TEST(DataSections, QuestionsGoToTheirAskLists) {
  Model m(
      withData({"SETS:", "S / A B C /: X, Y, V;", "ENDSETS"},
               {"DATA:", "X = ? ? ?;", "V = ?;", "ENDDATA", "INIT:", "Y = ?, 1, ?;", "ENDINIT"}));
  ASSERT_EQ(m.compile(), 0);
  const std::vector<int32_t> asked = {m.variable("X", 1), m.variable("X", 2), m.variable("X", 3),
                                      m.variable("V", 1), m.variable("V", 2), m.variable("V", 3)};
  EXPECT_EQ(m.list(m.tpo()->RTDATABLK, m.tpo()->NRTDATA), asked);
  EXPECT_EQ(m.status("X", 2), kStatusAsked);
  // An asked element holds BIGNUM at the end of the compile, not a usable number.
  EXPECT_EQ(m.value("V", 3), m.tpo()->BIGNUM);
  // Only the first and third elements of Y are asked; the second has its starting value 1. A
  // question in INIT leaves the variable ordinary, with status 0.
  EXPECT_EQ(m.list(m.tpo()->RTSTARTBLK, m.tpo()->NRTSTART),
            (std::vector<int32_t>{m.variable("Y", 1), m.variable("Y", 3)}));
  EXPECT_EQ(m.status("Y", 1), 0);
  EXPECT_EQ(m.value("Y", 2), 1);
  EXPECT_EQ(m.tpo()->NEXTINPUT, 6);
}

// Names used here without any declaration become scalars. N and R share one statement and take one
// value each; the later INIT value for N does not replace its 3, while Q, which has only a
// starting value, stays an ordinary variable.
TEST(DataSections, ScalarsAndDataStatus) {
  Model m({"DATA:", "N, R = 3 2.5;", "ENDDATA", "INIT:", "N = 9;", "Q = 1;", "ENDINIT"});
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.value("N"), 3);
  EXPECT_EQ(m.status("N"), kStatusData);
  EXPECT_EQ(m.value("R"), 2.5);
  EXPECT_EQ(m.value("Q"), 1);
  EXPECT_EQ(m.status("Q"), 0);
}

// Sets declared without members get them from DATA. In "S, X = A 1 B 2 C 3" names and numbers
// alternate, one pair per new element. The order of the statements matters: D's pairs name members
// of S, so S has to be filled before D.
TEST(DataSections, SetsFilledThroughData) {
  Model m(withData({"SETS:", "S: X;", "P: Y;", "T;", "U;", "D(S, S);", "ENDSETS"},
                   {"DATA:", "S, X = A 1 B 2 C 3;", "Y = 4 5 6;", "T = 1 2 3;", "U = X1..X3;",
                    "D = A B, C A;", "ENDDATA"}));
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.members("S"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(m.values("X", 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(m.status("X", 3), kStatusData);
  // Y's set had no members: its three values make P the numeric set 1..3.
  EXPECT_EQ(m.members("P"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(m.values("Y", 3), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(m.members("T"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(m.members("U"), (std::vector<std::string>{"X1", "X2", "X3"}));
  EXPECT_EQ(m.members("D"), (std::vector<std::string>{"A.B", "C.A"}));
  // The set named after its attribute still takes the names given.
  Model later({"SETS:", "S: X;", "ENDSETS", "DATA:", "X, S = 1 A 2 B;", "ENDDATA"});
  ASSERT_EQ(later.compile(), 0);
  EXPECT_EQ(later.members("S"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(later.values("X", 2), (std::vector<double>{1, 2}));
}

// The members of a derived set given in DATA once moved on through the set numbers, marking the
// sets declared after it as started: M took C as its first member, and a long member list wrote
// past the set table into the blocks beside it.
TEST(DataSections, DerivedMembersLeaveTheOtherSetsAlone) {
  // M is declared after L and filled after it, so anything L's members did to the sets behind it
  // would show in M.
  Model m({"SETS:", "S / A B C /;", "L(S, S);", "M;", "ENDSETS", "DATA:", "L = A B, B C, C A;",
           "M = X Y;", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.members("L"), (std::vector<std::string>{"A.B", "B.C", "C.A"}));
  EXPECT_EQ(m.members("M"), (std::vector<std::string>{"X", "Y"}));
  // Every arc of 17 cities, the tuple list of a travelling salesman model.
  std::string arcs = "L =";
  std::vector<std::string> expected;
  for (int i = 1; i <= 17; ++i) {
    for (int j = 1; j <= 17; ++j) {
      // Leaves out the arc from a city to itself: 17 * 17 - 17 = 272 arcs, the last being 17.16.
      // The text of the statement and the expected names are built in the same loop, so they stay
      // in step.
      if (i == j) continue;
      arcs += " " + std::to_string(i) + " " + std::to_string(j);
      expected.push_back(std::to_string(i) + "." + std::to_string(j));
    }
  }
  Model tour({"SETS:", "C / 1..17 /;", "L(C, C): X;", "ENDSETS", "DATA:", arcs + ";", "X = 1;",
              "ENDDATA"});
  ASSERT_EQ(tour.compile(), 0);
  EXPECT_EQ(tour.members("L"), expected);
  // The single value 1 must reach the last of the 272 elements, which shows that the attribute was
  // sized from the members given in DATA.
  EXPECT_EQ(tour.value("X", 272), 1);
}

TEST(DataSections, ImplicitDerivedSetTakesItsSizeFromTheOtherParent) {
  // P has no members when X is read. S has two, so six values need 6 / 2 = 3 members in P, which
  // become the numbers 1 to 3, and L then holds all six pairs.
  Model m({"SETS:", "S / A B /;", "P;", "L(S, P): X;", "ENDSETS", "DATA:", "X = 1 2 3 4 5 6;",
           "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.members("P"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(m.members("L").size(), 6u);
  EXPECT_EQ(m.values("X", 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(DataSections, Statuses) {
  // S and T have members of different counts, four and two; E and F have none yet, so they can be
  // filled by DATA or fail while being filled.
  const std::vector<std::string> sets = {
      "SETS:", "S / A B C D /: X, Y;", "T / A B /: Z;", "E: W;", "F(T, T);", "ENDSETS"};
  const int32_t d = static_cast<int32_t>(sets.size()) + 1;  // the DATA: line
  auto in = [&](std::vector<std::string> body) { return withData(sets, body); };
  // For four elements both two and five values are wrong (19). A target given twice fails with
  // 204, even when the first value was only a question. Targets of one statement must run over one
  // set (6), and "A 1 B" stops in the middle of an element (146). A set filled here takes names
  // only, no 1.5 (148), no question or gap (159). It cannot be filled in INIT (143) or when it has
  // its members already (144). A row name is no target (18).
  expectStatuses({
      {in({"DATA:", "X = 5 6;", "ENDDATA"}), 19, d + 1, ""},
      {in({"DATA:", "X = 1 2 3 4 5;", "ENDDATA"}), 19, d + 1, ""},
      // A misspelt attribute is a new scalar: the message names it.
      {in({"DATA:", "XX = 1 2 3 4;", "ENDDATA"}), 326, d + 1, "XX "},
      {in({"DATA:", "N = 3;", "M = 1 2;", "ENDDATA"}), 326, d + 2, "M "},
      {in({"DATA:", "N = 3;", "N = 4;", "ENDDATA"}), 204, d + 2, ""},
      {in({"DATA:", "X = 1;", "X = 2;", "ENDDATA"}), 204, d + 2, ""},
      {in({"DATA:", "X = ?;", "X = 2 2 2 2;", "ENDDATA"}), 204, d + 2, ""},
      {in({"DATA:", "X, Z = 1 2;", "ENDDATA"}), 6, d + 1, ""},
      {in({"DATA:", "E, W = A 1 B;", "ENDDATA"}), 146, d + 1, ""},
      {in({"DATA:", "E = 1.5;", "ENDDATA"}), 148, d + 1, ""},
      {in({"DATA:", "E = ?;", "ENDDATA"}), 159, d + 1, ""},
      {in({"DATA:", "E = A, , B;", "ENDDATA"}), 159, d + 1, ""},
      {in({"INIT:", "E = A;", "ENDINIT"}), 143, d + 1, ""},
      {in({"DATA:", "S = A;", "ENDDATA"}), 144, d + 1, ""},
      {in({"DATA:", "F = A Q;", "ENDDATA"}), 29, d + 1, "Q"},
      {in({"DATA:", "E = A B..C;", "ENDDATA"}), 180, d + 1, ""},
      {in({"DATA:", "E = B..A1;", "ENDDATA"}), 180, d + 1, ""},
      {in({"DATA:", "Y = A;", "ENDDATA"}), 1, d + 1, ""},
      {in({"DATA:", "DATA:"}), 1, d + 1, ""},
      {in({"DATA:", "X = 1;"}), 1, d + 2, ""},
      {{"[R] X >= 1;", "DATA:", "R = 1;", "ENDDATA"}, 18, 3, ""},
  });
  // Repeats the first case to check the number kept for the message: 4, the count of elements X
  // has, against the two values given.
  Model m(withData(sets, {"DATA:", "X = 5 6;", "ENDDATA"}));
  EXPECT_EQ(m.compile(), 19);
  EXPECT_EQ(m.tpo()->MSGINT[2], 4);
}

TEST(DataSections, InitNeverOverwritesData) {
  // "1, , , ;" is four entries of which the last three are empty, so only the first element of Y
  // is data when INIT is read. X is tried with a full list and with a single value, and both must
  // leave its data as it was.
  Model m(withData(kFourMembers, {"DATA:", "X = 1 2 3 4;", "Y = 1, , , ;", "ENDDATA",
                                  "INIT:", "X = 9 9 9 9;", "X = 8;", "Y = 8;", "ENDINIT"}));
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.values("X", 4), (std::vector<double>{1, 2, 3, 4}));
  // The first element keeps its data; the others take the repeated starting value.
  EXPECT_EQ(m.values("Y", 4), (std::vector<double>{1, 8, 8, 8}));
}

TEST(DataSections, OutlineShowsSectionsSetsAndStatements) {
  Model m({"SETS:", "S / A B /: X;", "L(S, S);", "ENDSETS", "DATA:", "X = 1 2;", "ENDDATA"}, 2);
  ASSERT_EQ(m.compile(), 0);
  struct Object {
    int32_t kind, level, line;
    std::string text;
    bool operator==(const Object &o) const {
      return kind == o.kind && level == o.level && line == o.line && text == o.text;
    }
  };
  std::vector<Object> objects;
  for (int32_t k = 1; k <= GETOUTLOBJCOUNT(m.tpo()); ++k) {
    Object o{};
    char text[256] = {};
    GETOUTLOBJ(m.work(), m.tpo(), &k, &o.kind, &o.level, &o.line, text);
    o.text = text;
    objects.push_back(o);
  }
  // The texts are the outline's own and not copies of the source: the parents are written "L( S,
  // S)", and a data statement appears as its number and where its values come from, <INLINE> when
  // they stand in the model.
  const std::vector<Object> expected = {
      {1, 1, 1, "SETS:"}, {6, 2, 2, "S"},           {7, 3, 2, "X"}, {6, 2, 3, "L( S, S)"},
      {2, 1, 5, "DATA:"}, {8, 2, 6, "1. <INLINE>"}, {7, 3, 6, "X"}};
  // The loop below indexes both lists by k, so a difference in length has to end the test here.
  ASSERT_EQ(objects.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_TRUE(objects[k] == expected[k])
        << k << ": " << objects[k].kind << " " << objects[k].level << " " << objects[k].line << " "
        << objects[k].text;
  }
}

// ---- @QRAND and @INDEX( ----

TEST(QuasiRandomData, FillsADenseAttribute) {
  Model m({"SETS:", "A / 1..4 /;", "B / 1..3 /;", "L(A, B): X;", "ENDSETS",
           "DATA:", "X = @QRAND(5);", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  // Four points of three coordinates: each column hits each quarter of [0, 1) once.
  for (int32_t column = 1; column <= 3; ++column) {
    // Multiplying by 4 and cutting off the fraction turns a value in [0, 1) into the quarter 0 to
    // 3; 0.6 gives 2. Four rows and four different quarters mean that no quarter is hit twice.
    std::set<int32_t> quarters;
    for (int32_t row = 0; row < 4; ++row) {
      // Elements of L run through B fastest, so the point is given by the member of A and the
      // coordinate by the member of B: row 2, column 3 is element 2 * 3 + 3 = 9.
      const double v = m.value("X", row * 3 + column);
      EXPECT_GE(v, 0.0);
      EXPECT_LT(v, 1.0);
      EXPECT_EQ(m.status("X", row * 3 + column), kStatusData);
      quarters.insert(static_cast<int32_t>(v * 4));
    }
    EXPECT_EQ(quarters.size(), 4u) << column;
  }
}

TEST(QuasiRandomData, Statuses) {
  // L has a member list of two pairs out of twelve, which makes it sparse, and E has no members,
  // so neither X nor W offers the full grid that the function needs.
  const std::vector<std::string> sets = {"SETS:", "A / 1..4 /: Y;",           "B / 1..3 /;",
                                         "E: W;", "L(A, B) / 1 1, 2 2 /: X;", "ENDSETS"};
  const int32_t d = static_cast<int32_t>(sets.size()) + 1;
  auto in = [&](std::vector<std::string> body) { return withData(sets, body); };
  // The argument may be a name, but one without a value gives 179. The function fills one
  // attribute per statement (177), not a set and not an attribute whose set is still empty (176).
  expectStatuses({
      {in({"DATA:", "X = @QRAND(5);", "ENDDATA"}), 178, d + 1, ""},
      {in({"DATA:", "Y = @QRAND(N);", "ENDDATA"}), 179, d + 1, ""},
      {in({"DATA:", "Y, Y = @QRAND(1);", "ENDDATA"}), 177, d + 1, ""},
      {in({"DATA:", "E = @QRAND(1);", "ENDDATA"}), 176, d + 1, ""},
      {in({"DATA:", "W = @QRAND(1);", "ENDDATA"}), 176, d + 1, ""},
  });
  // A seed read from earlier data must work like the same number written out. The two models run
  // in separate engines, so equal values also show that the sequence depends on the seed and not
  // on anything kept between runs.
  Model seeded(withData(sets, {"DATA:", "N = 7;", "Y = @QRAND(N);", "ENDDATA"}));
  EXPECT_EQ(seeded.compile(), 0);
  Model direct(withData(sets, {"DATA:", "Y = @QRAND(7);", "ENDDATA"}));
  EXPECT_EQ(direct.compile(), 0);
  EXPECT_EQ(seeded.values("Y", 4), direct.values("Y", 4));
}

// A text file's items take the way values written in the statement take: across the targets,
// then down the elements, defining a set's members with its attributes' values.
TEST(DataSources, TextFileValuesAndMembers) {
  // Declared before the model, so it is destroyed after it: the files are there for as long as the
  // model and its links exist.
  zktest::TempFolder folder;
  // Blanks, line ends, a comma, an empty line and a tab all merely separate items here. The eight
  // numbers run on regardless of the lines, so X gets 1, 3, 5, 7 and Y gets 2, 4, 6, 8.
  const std::string values = folder.write("v.txt", "1 2\n3,4\n\n5\t6 7 8\n");
  // Each line defines a member of E and its value of W. The names are in lower case in the file
  // and must arrive as A, B and C.
  const std::string members = folder.write("m.txt", "a 1.5\nb 2.5\nc 3.5\n");
  Model m(withData({"SETS:", "S / A B C D /: X, Y;", "E: W;", "ENDSETS"},
                   {"DATA:", "X, Y = @TEXT( '" + values + "');", "E, W = @TEXT('" + members + "');",
                    "ENDDATA"}),
          2);
  ASSERT_EQ(m.compile(), 0);
  EXPECT_EQ(m.values("X", 4), (std::vector<double>{1, 3, 5, 7}));
  EXPECT_EQ(m.values("Y", 4), (std::vector<double>{2, 4, 6, 8}));
  EXPECT_EQ(m.status("Y", 4), kStatusData);
  EXPECT_EQ(m.members("E"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(m.values("W", 3), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(m.tpo()->NEXTINPUT, 2) << "each source is outside input";
  // The outline names the source of each statement.
  std::vector<std::string> statements;
  for (int32_t k = 1; k <= GETOUTLOBJCOUNT(m.tpo()); ++k) {
    int32_t kind = 0, level = 0, line = 0;
    char outline[256] = {};
    GETOUTLOBJ(m.work(), m.tpo(), &k, &kind, &level, &line, outline);
    // Kind 8 is a data statement. Its text leaves out the file name, so the expected strings do
    // not depend on where the temporary folder lies.
    if (kind == 8) statements.emplace_back(outline);
  }
  EXPECT_EQ(statements, (std::vector<std::string>{"1. @TEXT()", "2. @TEXT()"}));
}

TEST(DataSources, Statuses) {
  zktest::TempFolder folder;
  // One file for each way the content can be wrong: three values for four elements, an item that
  // is no number where numbers are needed, and a second member without its value.
  const std::string three = folder.write("three.txt", "1 2 3");
  const std::string bad = folder.write("bad.txt", "1 2 x 4");
  const std::string odd = folder.write("odd.txt", "A 1 B");
  const std::vector<std::string> sets = {
      "SETS:", "S / A B C D /: X, Y;", "T / A B /: Z;", "E: W;", "G;", "ENDSETS"};
  const int32_t d = static_cast<int32_t>(sets.size()) + 1;
  auto in = [&](std::vector<std::string> body) { return withData(sets, body); };
  const auto text = [](const std::string &file) { return "@TEXT( '" + file + "')"; };
  // The files 'a.txt' and 'a.wk1' are not written by the test. "X, Z" still gives 6 and "E, G"
  // 150, not the 45 of a file that cannot be opened, so the targets are checked before the source
  // is touched. The same holds for the @ODBC cases with these targets. The last three cases use a
  // source inside a set declaration.
  expectStatuses({
      {in({"DATA:", "X = " + text(three) + ";", "ENDDATA"}), 19, d + 1, ""},
      {in({"DATA:", "X = " + text(bad) + ";", "ENDDATA"}), 47, d + 1, ""},
      {in({"DATA:", "E, W = " + text(odd) + ";", "ENDDATA"}), 146, d + 1, ""},
      {in({"DATA:", "X = " + text(folder.file("none.txt")) + ";", "ENDDATA"}), 45, d + 1, ""},
      {in({"DATA:", "X = @TEXT( 'a.txt', 'b.txt');", "ENDDATA"}), 50, d + 1, ""},
      {in({"DATA:", "X = @TEXT( , 'a.txt');", "ENDDATA"}), 1, d + 1, ""},
      {in({"DATA:", "X, Z = @TEXT( 'a.txt');", "ENDDATA"}), 6, d + 1, ""},
      {in({"DATA:", "E, G = @TEXT( 'a.txt');", "ENDDATA"}), 150, d + 1, ""},
      {in({"DATA:", "X = @WKX( 'a.wk1');", "ENDDATA"}), 182, d + 1, ""},
      {in({"DATA:", "X = @IMPORT( 'anything');", "ENDDATA"}), 19, d + 1, ""},
      {in({"DATA:", "X = @POINTER( 1, 2, 3);", "ENDDATA"}), 134, d + 1, ""},
      {in({"DATA:", "E, W = @POINTER( 1);", "ENDDATA"}), 274, d + 1, ""},
      {in({"DATA:", "W = @POINTER( 1);", "ENDDATA"}), 114, d + 1, ""},  // E has no members yet
      {in({"DATA:", "X = @OLE( , 'R');", "ENDDATA"}), 216, d + 1, ""},  // no workbook open
      {in({"DATA:", "X = @OLE( '" + folder.file("none.xlsx") + "');", "ENDDATA"}), 38, d + 1, ""},
      {in({"DATA:", "X = @OLE( 'b', 'R1', 'R2');", "ENDDATA"}), 23, d + 1, ""},
      {in({"DATA:", "E, G = @ODBC( 'a');", "ENDDATA"}), 150, d + 1, ""},
      {in({"DATA:", "X, Z = @ODBC( 'a');", "ENDDATA"}), 6, d + 1, ""},
      {in({"DATA:", "W = @ODBC( 'a');", "ENDDATA"}), 114, d + 1, ""},  // E has no members yet
      {in({"DATA:", "X = @ODBC( 'a', 'b', 'c', 'd');", "ENDDATA"}), 35, d + 1, ""},
      {in({"DATA:", "X = @ODBC( 'no such source', 'T', 'C');", "ENDDATA"}), 28, d + 1, ""},
      {{"SETS:", "S / @OLE( 'b', 'R1', 'R2') /;", "ENDSETS"}, 23, 2, ""},
      {{"SETS:", "I / A /;", "L(I, I) / @ODBC( 'a', 'T', 'C') /;", "ENDSETS"}, 35, 3, ""},
      {{"SETS:", "S / @OLE( '" + folder.file("none.xlsx") + "') /;", "ENDSETS"}, 38, 2, ""},
  });
  // Compiled again outside the table because the file name is in MSGTEXT, while the table checks
  // MSGTEXT2.
  Model shown(in({"DATA:", "X = " + text(bad) + ";", "ENDDATA"}));
  EXPECT_EQ(shown.compile(), 47);
  EXPECT_EQ(std::string(shown.tpo()->MSGTEXT, bad.size()), bad) << "the file the message names";
}

// An output statement becomes an output operation: kind, object count, object numbers and
// codes, the link's arguments; each section's end is an operation of one word 0.
TEST(DataOutputs, OperationsWordForWord) {
  // Y and ROW1 come from the constraint, which therefore has to stand before the DATA section that
  // writes them.
  Model m({"SETS:", "S / A B /: X;", "ENDSETS", "[ROW1] Y >= 1;", "DATA:", "@TEXT() = X;",
           "@TEXT( 'r.txt') = @RANGEU( ROW1) Y;", "@POINTER( 7) = X, @DUAL( Y);", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  int32_t kind = 0;
  const int32_t x = m.symbol("X", &kind), y = m.symbol("Y", &kind), row = m.symbol("ROW1", &kind);
  std::vector<int32_t> words;
  for (int32_t k = 1; k <= m.tpo()->OUTOPSCNT; ++k) {
    words.push_back(getBlkInt(m.work(), m.tpo(), m.tpo()->OUTOPSBLK, k));
  }
  // Text is kept one character a word with a 0 after it, so "@TEXT()" without a file leaves just
  // the 0. The object numbers come first and their codes after them: ROW1 and Y, then 10 for the
  // range and 0 for the row.
  std::vector<int32_t> expected = {1, 1, x, 4, 0, 87, 1, 2, row, y, 10, 0};
  for (const char c : std::string("r.txt")) expected.push_back(c);
  // The pointer's argument is stored as the character 7 and not as the number. The int32_t{}
  // around it is needed, since a braced list in a range-for must have elements of one type.
  for (const int32_t w : {0, 87, 5, 2, x, y, 4, 1, int32_t{'7'}, 0, 0}) expected.push_back(w);
  EXPECT_EQ(words, expected);
  ASSERT_EQ(m.tpo()->NOUTOPS, 4);
  std::vector<int32_t> ends;
  for (int32_t k = 1; k <= 4; ++k)
    ends.push_back(getBlkInt(m.work(), m.tpo(), m.tpo()->OUTOPIDX, k));
  // OUTOPIDX holds the last word of each operation, not the first. The lengths are 6, 13, 8 and 1,
  // which add up to 6, 19, 27 and 28; the last is the end of the section.
  EXPECT_EQ(ends, (std::vector<int32_t>{6, 19, 27, 28}));

  // A status of the last solve as the whole value.
  Model status({"DATA:", "@TEXT() = @STATUS();", "@POINTER( 3) = @TIME();", "ENDDATA"});
  ASSERT_EQ(status.compile(), 0);
  words.clear();
  for (int32_t k = 1; k <= status.tpo()->OUTOPSCNT; ++k) {
    words.push_back(getBlkInt(status.work(), status.tpo(), status.tpo()->OUTOPSBLK, k));
  }
  EXPECT_EQ(words, (std::vector<int32_t>{1, -1, 0, 87, 5, -3, '3', 0, 0}));
}

// An output function as the value: its words go to a write list of their own, which the
// operation names.
TEST(DataOutputs, WriteListsWordForWord) {
  Model m({"SETS:", "S / A B /: X;", "ENDSETS", "DATA:", "@TEXT( 'o') = @WRITE( 'a', Y);",
           "@TEXT() = @WRITEFOR( S(I): X(I));", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  std::vector<int32_t> words;
  for (int32_t k = 1; k <= m.tpo()->OUTOPSCNT; ++k) {
    words.push_back(getBlkInt(m.work(), m.tpo(), m.tpo()->OUTOPSBLK, k));
  }
  // In both operations -2 stands for a write list and the word after it is the list's number, 1
  // for the first statement and 2 for the second.
  EXPECT_EQ(words, (std::vector<int32_t>{1, 2, -2, 1, 'o', 0, 0, 87, 1, 1, -2, 2, 0, 87, 0}));
  ASSERT_EQ(m.tpo()->NUMWRT, 2);
  // The first list: the text, the variable and WRITE with its count.
  const int32_t end = getBlkInt(m.work(), m.tpo(), m.tpo()->WRTPTR, 2) - 1;
  std::vector<int32_t> list;
  for (int32_t k = getBlkInt(m.work(), m.tpo(), m.tpo()->WRTPTR, 1); k <= end; ++k) {
    list.push_back(getBlkInt(m.work(), m.tpo(), m.tpo()->WRTBLK, k));
  }
  int32_t kind = 0, a = 0;
  // Text in an instruction list is packed into the bytes of a word, unlike the one character a
  // word of the output operations. Copying into a zeroed word gives the same packing on any byte
  // order.
  std::memcpy(&a, "a", 1);
  const int32_t y = m.symbol("Y", &kind);
  // Needed for stepping seven words back from the end. Only those are compared; what may stand
  // before them in the list is not checked.
  ASSERT_GE(list.size(), 7u);
  EXPECT_EQ(std::vector<int32_t>(list.end() - 7, list.end()),
            (std::vector<int32_t>{kOpPushStr, 1, a, kOpPushV, y, kOpWrite, 2}));
  for (const int32_t w : m.words()) EXPECT_NE(w, kOpWrite) << "nothing stays in the main list";
}

// @TABLE(: the object, then its dimensions in the order wanted, by set or position, and the
// count shown across; the form follows from the arguments.
TEST(DataOutputs, TablesWordForWord) {
  Model m({"SETS:", "I / A B /;", "J / C D E /;", "L(I, J): X;", "ENDSETS",
           "DATA:", "@TEXT() = @TABLE( X, J, I);", "@TEXT() = @TABLE( X, 2, 1, 1);",
           "@TEXT() = @TABLE( X);", "@TEXT( 'f') = @TABLE( I, 0);", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  std::vector<int32_t> words;
  for (int32_t k = 1; k <= m.tpo()->OUTOPSCNT; ++k) {
    words.push_back(getBlkInt(m.work(), m.tpo(), m.tpo()->OUTOPSBLK, k));
  }
  EXPECT_EQ(words, (std::vector<int32_t>{1, 0, -3, 3, 1, 3, 2, 1,   0, 87,      //
                                         1, 0, -3, 3, 1, 4, 2, 1,   1, 0,  87,  //
                                         1, 0, -3, 3, 1, 1, 0, 87,              //
                                         1, 0, -3, 1, 0, 2, 0, 'f', 0, 87,      //
                                         0}));
  // Four statements and the end of the section.
  EXPECT_EQ(m.tpo()->NOUTOPS, 5);
}

// The output operations' words, one after another.
std::vector<int32_t> operationWords(const Model &m) {
  return m.list(m.tpo()->OUTOPSBLK, m.tpo()->OUTOPSCNT);
}

// The texts one character a word, each with its terminator.
std::vector<int32_t> textWords(const std::vector<std::string> &texts) {
  std::vector<int32_t> words;
  for (const std::string &t : texts) {
    words.insert(words.end(), t.begin(), t.end());
    words.push_back(0);
  }
  return words;
}

// Lets an expected sequence be written as numbers and texts in turn.
std::vector<int32_t> joined(const std::vector<std::vector<int32_t>> &parts) {
  std::vector<int32_t> words;
  for (const auto &part : parts) words.insert(words.end(), part.begin(), part.end());
  return words;
}

// Workbooks and databases: the argument checks fill in what the statement leaves out (a range
// per object named after it, the table after the objects' set, the data source after the model
// title, the status range TARPO_STATUS), and a 0 word closes an object list's arguments.
TEST(DataOutputs, WorkbookAndDatabaseOperationsWordForWord) {
  // The constraint gives Y before it is written. The model title is needed by the bare @ODBC(),
  // which takes PLANT as its data source, S as the table and X and V as the columns.
  Model m({"TITLE PLANT;", "SETS:", "S / A B /: X, V;", "ENDSETS", "Y >= 1;",
           "DATA:", "@OLE( 'out.xlsx', 'R1', 'R2') = X, @DUAL( Y);", "@OLE( 'b.xlsx') = X S;",
           "@ODBC() = X, @RANGEU( V);", "@ODBC( 'src', 'TAB', 'C1') = S;",
           "@OLE( 'b.xlsx') = @STATUS();", "@ODBC( 'd', 't', 'c') = @ITERS();",
           "@OLE( 'b.xlsx', 'R') = @WRITE( 'a', Y);", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  int32_t kind = 0;
  const int32_t x = m.symbol("X", &kind), v = m.symbol("V", &kind), y = m.symbol("Y", &kind);
  const int32_t s = m.set("S");
  // Kind 2 is @OLE and 3 is @ODBC. "X S" without ranges gets the ranges X and S. A 0 follows the
  // arguments of object lists and of the write list, but the two solver values, -1 and -2, end
  // with the terminator of their last text. The very last 0 is the end of the section.
  EXPECT_EQ(operationWords(m), joined({{2, 2, x, y, 4, 1},
                                       textWords({"out.xlsx", "R1", "R2"}),
                                       {0, 2, 2, x, s, 4, 12},
                                       textWords({"b.xlsx", "X", "S"}),
                                       {0, 3, 2, x, v, 4, 6},
                                       textWords({"PLANT", "S", "X", "V"}),
                                       {0, 3, 1, s, 12},
                                       textWords({"src", "TAB", "C1"}),
                                       {0, 2, -1},
                                       textWords({"b.xlsx", "TARPO_STATUS"}),
                                       {3, -2},
                                       textWords({"d", "t", "c"}),
                                       {0, 2, 2, -2, 1},
                                       textWords({"b.xlsx", "R"}),
                                       {0, 0}}));
  // Seven statements and the section's end.
  EXPECT_EQ(m.tpo()->NOUTOPS, 8);
}

// A quoted text among a text file's objects joins the text-literal store, which keeps it with the
// compiled model; the object names it by its first position, code 13.
TEST(DataOutputs, TextLiteralsJoinTheLiteralStore) {
  Model m({"SETS:", "S / A B /: X;", "ENDSETS", "DATA:", "@TEXT( 'o') = 'Total:' X;",
           "@TEXT() = X, 'end';", "ENDDATA"});
  ASSERT_EQ(m.compile(), 0);
  int32_t kind = 0;
  const int32_t x = m.symbol("X", &kind);
  // 'Total:' starts at position 1 of the store and takes seven characters with its terminator, so
  // 'end' starts at 8. In the object list these positions stand where an object number would, and
  // the code 13 in the matching place tells them from X with its code 4.
  EXPECT_EQ(operationWords(m),
            joined({{1, 2, 1, x, 13, 4}, textWords({"o"}), {87, 1, 2, x, 8, 4, 13, 0, 87, 0}}));
  // Seven characters for the first text and four for the second, terminators included. The
  // expected string needs its length given, or it would end at the first zero.
  ASSERT_EQ(m.tpo()->TXTLITCNT, 11);
  EXPECT_EQ(std::string(blkBytes(m.work(), m.tpo(), m.tpo()->TXTLITBLK), 11),
            std::string("Total:\0end\0", 11));
}

TEST(DataOutputs, Statuses) {
  const std::vector<std::string> sets = {"SETS:", "S / A B /: X;", "ENDSETS"};
  const int32_t d = static_cast<int32_t>(sets.size()) + 1;
  auto in = [&](std::vector<std::string> body) { return withData(sets, body); };
  // The argument count is checked per link: 134 for @POINTER, 21 for @TEXT, 23 for @OLE and 35 for
  // @ODBC, with lower limits when a function or solver value is written. @TEXT takes one character
  // at most as its second argument, so 'bc' fails. A quoted text as an object is for text files
  // only (93). X has one dimension, so 5 is no position for @TABLE (230). Output statements belong
  // to DATA and fail in INIT.
  expectStatuses({
      {in({"DATA:", "@POINTER( 1, 2) = X;", "ENDDATA"}), 134, d + 1, ""},
      {in({"DATA:", "@TEXT( 'b') = @DUAL( S);", "ENDDATA"}), 158, d + 1, ""},
      {in({"DATA:", "@WKX( 'a.wk1') = X;", "ENDDATA"}), 182, d + 1, ""},
      {in({"INIT:", "@TEXT() = X;", "ENDINIT"}), 1, d + 1, ""},
      {in({"DATA:", "@TEXT( 'a', 'b', 'c') = X;", "ENDDATA"}), 21, d + 1, ""},
      {in({"DATA:", "@TEXT( 'a', 'bc') = X;", "ENDDATA"}), 21, d + 1, ""},
      {in({"DATA:", "@TEXT( 'a') = Z;", "ENDDATA"}), 25, d + 1, ""},
      {in({"DATA:", "@TEXT( 'a') = @DUAL( X;", "ENDDATA"}), 2, d + 1, ""},
      {in({"DATA:", "@TEXT( , 'a') = X;", "ENDDATA"}), 1, d + 1, ""},
      {in({"DATA:", "@TEXT( 'a') = X);", "ENDDATA"}), 2, d + 1, ""},
      {in({"DATA:", "@POINTER( 1, 2) = @WRITE( X);", "ENDDATA"}), 134, d + 1, ""},
      {in({"DATA:", "@TEXT() = @WRITE( Y = 1);", "ENDDATA"}), 199, d + 1, ""},
      {in({"DATA:", "@TEXT() = @STATUS() X;", "ENDDATA"}), 1, d + 1, ""},
      {in({"DATA:", "@TEXT() = @TABLE( X, 5);", "ENDDATA"}), 230, d + 1, ""},
      {in({"DATA:", "@TEXT() = @TABLE( X, S, S);", "ENDDATA"}), 1, d + 1, ""},
      {in({"DATA:", "@TEXT() = @TABLE( X, 1, 1, 1);", "ENDDATA"}), 230, d + 1, ""},
      {in({"DATA:", "@POINTER( 1) = @TABLE( X);", "ENDDATA"}), 230, d + 1, ""},
      {in({"DATA:", "@TEXT() = @TABLE( Q);", "ENDDATA"}), 1, d + 1, ""},
      {in({"DATA:", "@OLE( 'b', 'R1', 'R2', 'R3') = X;", "ENDDATA"}), 23, d + 1, ""},
      {in({"DATA:", "@OLE( 'b') = @WRITE( 'a', 'b');", "ENDDATA"}), 23, d + 1, ""},
      {in({"DATA:", "@OLE( 'b', 'R', 'S') = @WRITE( 'a');", "ENDDATA"}), 23, d + 1, ""},
      {in({"DATA:", "@OLE( 'b', 'R', 'S', 'T') = @STATUS();", "ENDDATA"}), 23, d + 1, ""},
      {in({"DATA:", "@OLE( , 'R') = X;", "ENDDATA"}), 216, d + 1, ""},
      {in({"DATA:", "@OLE( 'b') = 'text' X;", "ENDDATA"}), 93, d + 1, ""},
      {in({"DATA:", "@POINTER( 1) = 'text';", "ENDDATA"}), 93, d + 1, ""},
      {in({"DATA:", "@ODBC( 'a', 'b', 'c', 'd') = X;", "ENDDATA"}), 35, d + 1, ""},
      {in({"DATA:", "@ODBC( 'a', 'b') = @STATUS();", "ENDDATA"}), 35, d + 1, ""},
      {in({"DATA:", "@ODBC( 'a', 'b') = @WRITE( 'a');", "ENDDATA"}), 35, d + 1, ""},
      {in({"DATA:", "@ODBC() = X;", "ENDDATA"}), 35, d + 1, ""},  // no title, no data source
      {{"SETS:", "S / A B /: X;", "T / C /: Z;", "ENDSETS", "DATA:", "@ODBC( 'a') = X, Z;",
        "ENDDATA"},
       133,
       6,
       ""},  // columns of other lengths
  });
}

// The words of "@INDEX(...) = 0;" between the row's line mark and the right side.
std::vector<int32_t> indexWords(Model &m) {
  // Cuts out the words from the start of the subscript up to the operation and its operand, the
  // set number; that is why the end is two past kOpIndex. An empty result when either code is
  // absent makes the comparison fail in place of reading past the list.
  const auto w = m.words();
  const auto begin = std::find(w.begin(), w.end(), kOpBegSubscr);
  const auto end = std::find(w.begin(), w.end(), kOpIndex);
  if (begin == w.end() || end == w.end()) return {};
  return std::vector<int32_t>(begin, end + 2);
}

// A number in the instruction list is the code and then the eight bytes of the double, spread over
// two words.
std::vector<int32_t> pushN(double v) {
  int32_t w[2];
  std::memcpy(w, &v, sizeof w);
  return {kOpPushN, w[0], w[1]};
}

TEST(IndexFunction, WordsAndStatuses) {
  EXPECT_EQ(compilerTokenNumber("@INDEX("), kTokenIndex);
  const std::vector<std::string> sets = {"SETS:", "S / A B /;", "T / B C /;", "L(S, T);",
                                         "ENDSETS"};
  // A is the first member of S and is pushed as 1; the 2 is a position already and is pushed as it
  // is. Both are pushed as doubles, followed by the number of L.
  Model pair(withData(sets, {"@INDEX(L, A, 2) = 0;"}));
  ASSERT_EQ(pair.compile(), 0);
  const int32_t l = pair.set("L");
  std::vector<int32_t> expected = {kOpBegSubscr};
  for (double v : {1.0, 2.0}) {
    const auto p = pushN(v);
    expected.insert(expected.end(), p.begin(), p.end());
  }
  expected.insert(expected.end(), {kOpEndSubscr, kOpIndex, l});
  EXPECT_EQ(indexWords(pair), expected);

  // With no set named, the member decides: C is only in T, at position 2, so the operation must
  // carry T's number.
  Model member(withData(sets, {"@INDEX(C) = 0;"}));
  ASSERT_EQ(member.compile(), 0);
  expected = {kOpBegSubscr};
  const auto p = pushN(2.0);
  expected.insert(expected.end(), p.begin(), p.end());
  expected.insert(expected.end(), {kOpEndSubscr, kOpIndex, member.set("T")});
  EXPECT_EQ(indexWords(member), expected);

  const int32_t line = static_cast<int32_t>(sets.size()) + 1;
  // All of these give 9: a set without a member, more members than L has dimensions, a name that
  // is neither set nor member, and a number too many after L.
  expectStatuses({
      {withData(sets, {"@INDEX(S) = 0;"}), 9, line, ""},
      {withData(sets, {"@INDEX(L, A, B, C) = 0;"}), 9, line, ""},
      {withData(sets, {"@INDEX(Q) = 0;"}), 9, line, ""},
      {withData(sets, {"@INDEX(L, A, 3, 1) = 0;"}), 9, line, ""},
  });
}

}  // namespace
