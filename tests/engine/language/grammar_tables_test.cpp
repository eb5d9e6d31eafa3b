// The grammar's constant tables: built cleanly from their data, candidate order per state,
// tokens of ordinary statements, @function argument counts and operator precedences.
#include "engine/language/grammar_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The candidates of state s are the entries STBEG[s] + 1 to STBEG[s + 1], both included. The end
// iterator therefore needs its own + 1.
std::vector<int32_t> candidates(int32_t s) {
  const GrammarTables &g = grammarTables();
  return std::vector<int32_t>(g.STTOK.begin() + g.STBEG[s] + 1,
                              g.STTOK.begin() + g.STBEG[s + 1] + 1);
}

// Gives the state that follows, or -1 when the token is not a candidate. A result of 0 is a real
// table entry, not a failure.
int32_t next(int32_t s, const char *token) {
  const GrammarTables &g = grammarTables();
  const int32_t t = compilerTokenNumber(token);
  for (int32_t k = g.STBEG[s] + 1; k <= g.STBEG[s + 1]; ++k) {
    if (g.STTOK[k] == t) return g.STNXT[k];
  }
  return -1;
}

int32_t tok(const char *text) {
  return compilerTokenNumber(text);
}

TEST(GrammarTables, BuildCleanlyWithEveryState) {
  const GrammarTables &g = grammarTables();
  EXPECT_EQ(g.fault, "");
  EXPECT_EQ(g.STBEG[1], 1);
  // One entry for each state, the unused index 0, and one past the last state that closes its
  // range.
  EXPECT_EQ(g.STBEG.size(), static_cast<size_t>(kGrammarStates + 2));
  EXPECT_EQ(g.STBEG[kGrammarStates + 1] + 1, static_cast<int32_t>(g.STTOK.size()));
  // Equal neighbours are allowed and mean a state without candidates, such as state 15.
  for (int32_t s = 1; s <= kGrammarStates; ++s) EXPECT_LE(g.STBEG[s], g.STBEG[s + 1]) << s;
}

TEST(GrammarTables, BadDataIsReportedNotGuessed) {
  // Bad data does not stop the build; it comes back as a text in fault, which is empty for good
  // tables.
  EXPECT_NE(buildGrammarTables("1 | x | \"NOSUCH\" -> 2\n").fault, "");
  EXPECT_NE(buildGrammarTables("1 | x | ZZZ -> 2\n").fault, "");
  EXPECT_NE(buildGrammarTables("1 | x | \";\" -> 1\n").fault, "");  // states 2..140 missing
}

TEST(GrammarTables, CandidateOrderPerState) {
  struct Case {
    int32_t state;
    std::vector<std::string> first;  // the first candidates, in order
    std::vector<std::string> last;   // the last candidates, in order
  };
  const std::vector<Case> cases = {
      {3, {"+", "-", "*", "/", "^"}, {")", ",", ";", ":"}},
      {6, {"(", "@ABS("}, {"!1", "!2"}},
      {1, {"MAX=", "MIN=", "END", "DATA:", "DATA ", "INIT:", "INIT "}, {"!1", "!2", "!4"}},
      {126, {"MODEL", "MAX=", "MIN=", "END"}, {"!1", "!2", "!4"}},
      {9, {"(", ":", "|"}, {"|"}},
      {33, {";", "!3"}, {"!3"}},
      {127, {":", "!2"}, {"!2"}},
  };
  for (const Case &c : cases) {
    const std::vector<int32_t> list = candidates(c.state);
    // Must stop the test here, because the loop below indexes the list up to this size.
    ASSERT_GE(list.size(), c.first.size()) << c.state;
    for (size_t i = 0; i < c.first.size(); ++i)
      EXPECT_EQ(list[i], tok(c.first[i].c_str())) << c.state << " " << i;
    // The last candidates are compared from the end, so the middle of a long list can change
    // without touching this table.
    const size_t base = list.size() - c.last.size();
    for (size_t i = 0; i < c.last.size(); ++i)
      EXPECT_EQ(list[base + i], tok(c.last[i].c_str())) << c.state;
  }
  // Relations: the two-character forms are tried before their prefixes.
  const std::vector<int32_t> s6 = candidates(3);
  const auto at = [&s6](const char *t) {
    return std::find(s6.begin(), s6.end(), tok(t)) - s6.begin();
  };
  // With "<" in front, it would match the start of "<=" and leave the "=" behind.
  EXPECT_LT(at("<="), at("<"));
  EXPECT_LT(at(">="), at(">"));
}

TEST(GrammarTables, TransitionsFollowTheGrammar) {
  EXPECT_EQ(next(1, "@FOR("), 19);
  EXPECT_EQ(next(1, "@SUM("), 8);
  EXPECT_EQ(next(1, "@WRITEFOR("), 8);
  EXPECT_EQ(next(14, "@WRITEFOR("), 8);
  EXPECT_EQ(next(16, "@NEWLINE("), -1);  // the exception of state 16
  EXPECT_EQ(next(16, "@NAME("), 7);
  EXPECT_EQ(next(126, "@DEBUG("), -1);
  EXPECT_EQ(next(126, "@SOLVE("), 105);
  EXPECT_EQ(next(1, "MODEL"), -1);  // the header only at the start of the text
  EXPECT_EQ(next(14, "@SPDISTWLCX("), 7);
  EXPECT_EQ(next(109, "!1"), 0);  // the action chooses
  EXPECT_EQ(candidates(15).size(), 0u);
  // A token listed twice in one state counts once ("+" and "-" of UNARY in state 14 are not).
  const std::vector<int32_t> s106 = candidates(106);
  EXPECT_EQ(std::count(s106.begin(), s106.end(), tok("@WRITE(")), 1);
}

// TOKMOD gives 0 for the first group and 1 for the second. The "@" does not decide it: ENDDATA is
// in the first group and "@SUM(" in the second.
TEST(GrammarTables, OrdinaryStatementTokens) {
  for (const char *t : {"@WRITE(", "@SOLVE(", "ENDDATA", "@IFC(", "@STATS(", "@POINTER("})
    EXPECT_EQ(TOKMOD(tok(t)), 0) << t;
  for (const char *t : {";", "@SUM(", "@ABS(", "@GIN(", "@IN(", "@WARN("})
    EXPECT_EQ(TOKMOD(tok(t)), 1) << t;
}

TEST(GrammarTables, ArgumentCountsAndPrecedence) {
  // An open parenthesis counts as a function of one argument, and -1 stands for no fixed number,
  // as with "@SMAX(".
  const std::vector<std::pair<const char *, int32_t>> counts = {
      {"(", 1},     {"@ABS(", 1},   {"@POW(", 2}, {"@IF(", 3},
      {"@PHG(", 4}, {"@SMAX(", -1}, {"@PI(", 0},  {"@IN(", 2}};
  for (const auto &[t, n] : counts) EXPECT_EQ(functionArgumentCount(tok(t)), n) << t;
  // The second argument selects another precedence for the same token: token 3 has 7 with 0 and 12
  // with 1.
  EXPECT_EQ(OPPREC(3, 0), 7);
  EXPECT_EQ(OPPREC(3, 1), 12);
  // A higher number binds tighter. The chain runs strictly down from "^" through "*", "+" and
  // "#EQ#" to "#OR#".
  EXPECT_GT(OPPREC(tok("^"), 0), OPPREC(tok("*"), 0));
  EXPECT_GT(OPPREC(tok("*"), 0), OPPREC(tok("+"), 0));
  EXPECT_GT(OPPREC(tok("+"), 0), OPPREC(tok("#EQ#"), 0));
  EXPECT_GT(OPPREC(tok("#EQ#"), 0), OPPREC(tok("#OR#"), 0));
}

}  // namespace
