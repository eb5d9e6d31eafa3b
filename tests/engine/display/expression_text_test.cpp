// The expression text stack: pushes, appends, prepends, joins (with the " 0 +" and " 1 *"
// elision), the wrap in parentheses, the trace dump, and the two text helpers CLEANNAME and
// NEXTWORD.
#include "engine/display/expression_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/heap_alloc.h"
#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"

namespace {

// The stack is 1-based: text k lives in hand[k] with its length in len[k], for k from 1 to nobjs.
// Slot 0 stays unused, so the arrays of 8 hold at most 7 texts.
class TextStack : public ::testing::Test {
 protected:
  // Releases exactly the slots that nobjs counts, so a test that releases a text by hand must
  // lower nobjs as well.
  ~TextStack() override {
    for (int32_t k = 1; k <= nobjs; ++k) RLSHEAP(&hand[k]);
  }

  void push(const std::string &text) {
    const auto n = static_cast<int32_t>(text.size());
    // Starting from -1 makes a call that never writes its status fail the check, since success is
    // 0.
    int32_t status = -1;
    PUSHSTRING(e.tpo, text.data(), &n, hand, len, &nobjs, &status);
    ASSERT_EQ(status, 0);
  }
  void append(int32_t k, const std::string &text) {
    const auto n = static_cast<int32_t>(text.size());
    int32_t status = -1;
    APPENDSTRINGTOOBJ(e.tpo, &k, text.data(), &n, hand, len, &nobjs, &status);
    ASSERT_EQ(status, 0);
  }
  void prepend(int32_t k, const std::string &text) {
    const auto n = static_cast<int32_t>(text.size());
    int32_t status = -1;
    PREPENDSTRINGTOOBJ(e.tpo, &k, text.data(), &n, hand, len, &nobjs, &status);
    ASSERT_EQ(status, 0);
  }
  void join() {
    int32_t status = -1;
    APPENDTOPTWOOBJS(e.tpo, &nobjs, hand, len, &status);
    ASSERT_EQ(status, 0);
  }
  void wrap() {
    int32_t status = -1;
    WRAPTOPWITHPARENS(e.tpo, hand, len, &nobjs, &status);
    ASSERT_EQ(status, 0);
  }
  // Copies the stack bottom first, taking each text's size from len rather than from a terminator,
  // so a stale length shows up as a wrong text.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (int32_t k = 1; k <= nobjs; ++k) {
      out.emplace_back(heapChars(hand[k]), static_cast<size_t>(len[k]));
    }
    return out;
  }

  TestEngine e{20000};
  void *hand[8] = {};
  int32_t len[8] = {};
  int32_t nobjs = 0;
};

TEST_F(TextStack, OperandsAndOperatorsJoinIntoOneText) {
  push(" x");
  push(" y");
  // No step inserts blanks; each piece brings its own leading one. " x" becomes " x +", and
  // joining " y" gives " x + y".
  append(1, " +");
  join();
  EXPECT_EQ(texts(), std::vector<std::string>{" x + y"});
  prepend(1, " @F(");
  append(1, ")");
  EXPECT_EQ(texts(), std::vector<std::string>{" @F( x + y)"});
}

// A left side of exactly " 0 +" or " 1 *" leaves the right operand alone; any other left side
// is joined.
TEST_F(TextStack, ANeutralLeftSideIsDroppedWhenJoined) {
  // The last case has a blank after the plus, so it is not exactly " 0 +". It is joined as it
  // stands, which leaves two blanks before y.
  const struct {
    const char *left;
    const char *joined;
  } cases[] = {{" 0 +", " y"}, {" 1 *", " y"}, {" 0 -", " 0 - y"}, {" 0 + ", " 0 +  y"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.left);
    push(c.left);
    push(" y");
    join();
    EXPECT_EQ(texts(), std::vector<std::string>{c.joined});
    RLSHEAP(&hand[1]);
    // Resetting the count lets the next case push into slots 1 and 2 again and keeps the
    // destructor away from the released slot.
    nobjs = 0;
  }
}

TEST_F(TextStack, AJoinOfASingleTextChangesNothing) {
  push(" x");
  join();
  EXPECT_EQ(texts(), std::vector<std::string>{" x"});
}

// ")" given to a top "( " removes that object; given to " (" (blank first) it is appended.
TEST_F(TextStack, AClosingParenthesisRemovesAnOpenTop) {
  push(" a");
  push("( ");
  // The removal takes nobjs from 2 back to 1, so the next push lands in slot 2 again and the
  // second append also names object 2.
  append(2, ")");
  EXPECT_EQ(texts(), std::vector<std::string>{" a"});
  push(" (");
  append(2, ")");
  EXPECT_EQ(texts(), (std::vector<std::string>{" a", " ()"}));
}

TEST_F(TextStack, WrappingAddsABlankAndParentheses) {
  push(" x");
  wrap();
  EXPECT_EQ(texts(), std::vector<std::string>{" ( x)"});
  // The two characters of " x" plus a blank and the two parentheses make 5.
  EXPECT_EQ(len[1], 5);
}

// A text grows far beyond the first heap capacity piece by piece and keeps every character.
TEST_F(TextStack, ATextGrowsBeyondItsFirstCapacity) {
  // An empty text still counts as an object, which gives the appends below an object 1 to extend.
  push("");
  std::string expected;
  // The pieces add up to 10 * 3 + 90 * 4 + 100 * 5 = 890 characters.
  for (int32_t i = 0; i < 200; ++i) {
    append(1, " t" + std::to_string(i));
    expected += " t" + std::to_string(i);
  }
  EXPECT_EQ(texts(), std::vector<std::string>{expected});
}

TEST_F(TextStack, TheTraceShowsEveryStepWithTheStack) {
  OutputCapture out(e.tpo);
  // Raised only after the capture is in place. The push then dumps the stack twice: on entry with
  // 0 objects and on exit with 1.
  e.tpo->TRACELVL = 2;
  push(" x");
  const std::vector<std::string> expected = {"",
                                             " ENTER PUSHSTRING:",
                                             "    STRING: x",
                                             "",
                                             " SHOW STACK, NOBJS= 0",
                                             " SHOW STACK, nobjhand(2)= 0",
                                             "",
                                             " EXIT PUSHSTRING:",
                                             "",
                                             " SHOW STACK, NOBJS= 1",
                                             " SHOW STACK, nobjhand(2)= 0",
                                             "   OBJECT #:1",
                                             "   OBJ TEXT: x"};
  EXPECT_EQ(out.lines(), expected);
}

// Stands in for a realloc that fails: it returns null and leaves the old block untouched.
void *refuse(void *, size_t) {
  return nullptr;
}

// Without heap memory every operation answers 1 and leaves the stack as it was.
TEST_F(TextStack, AHeapFailureLeavesTheStackAsItWas) {
  push(" x");
  push(" y");
  // Only allocation fails; releasing still works through std::free. The two texts above are pushed
  // first because they need real memory.
  const EngineAllocator failing{refuse, std::free};
  setEngineAllocator(&failing);
  const std::string text = " z";
  const int32_t n = 2, top = 2;
  // Zero is the success value, so each 1 checked below must have been written by its call.
  int32_t statuses[5] = {};
  PUSHSTRING(e.tpo, text.data(), &n, hand, len, &nobjs, &statuses[0]);
  APPENDSTRINGTOOBJ(e.tpo, &top, text.data(), &n, hand, len, &nobjs, &statuses[1]);
  PREPENDSTRINGTOOBJ(e.tpo, &top, text.data(), &n, hand, len, &nobjs, &statuses[2]);
  APPENDTOPTWOOBJS(e.tpo, &nobjs, hand, len, &statuses[3]);
  WRAPTOPWITHPARENS(e.tpo, hand, len, &nobjs, &statuses[4]);
  // Taken out before the checks, because failing is a local object that was passed by address.
  setEngineAllocator(nullptr);
  for (int32_t status : statuses) EXPECT_EQ(status, 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{" x", " y"}));
}

TEST(CleanName, PrintableNamesBecomeIdentifiers) {
  // In these cases "(", "," and "." become underscores, blanks vanish, a closing parenthesis at
  // the end is dropped and a leading digit gets an underscore in front. The lowercase a also turns
  // into one, hence the double underscore in "PROFIT_1__".
  const struct {
    std::string source;
    std::string target;
  } cases[] = {{"2ND", "_2ND"},
               {"PROFIT(1, a)", "PROFIT_1__"},
               {"X( I, J)", "X_I_J"},
               {"R(1)", "R_1"},
               {"A.B", "A_B"}};
  for (const auto &c : cases) {
    char target[64];
    // Holds the source length going in and the result length coming out. The result can be longer:
    // "2ND" goes from 3 to 4 characters.
    auto length = static_cast<int32_t>(c.source.size());
    CLEANNAME(c.source.c_str(), target, &length);
    EXPECT_EQ(std::string(target, static_cast<size_t>(length)), c.target) << c.source;
  }
  char untouched[4] = "abc";
  int32_t zero = 0;
  CLEANNAME("X", untouched, &zero);
  EXPECT_EQ(zero, 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST(NextWord, WordsComeWithTheirLeadingBlanksAndOneBlankAfter) {
  const std::string text = "  AB CD";
  void *handle = const_cast<char *>(text.data());
  const auto m = static_cast<int32_t>(text.size());
  // p counts the characters consumed so far: 5 after "  AB ", then 7, the whole text. A further
  // call gives count 0 and leaves p at 7.
  int32_t p = 0, count = -1;
  char word[16];
  NEXTWORD(&handle, &m, &p, word, &count);
  EXPECT_EQ(std::string(word, static_cast<size_t>(count)), "  AB ");
  EXPECT_EQ(p, 5);
  NEXTWORD(&handle, &m, &p, word, &count);
  EXPECT_EQ(std::string(word, static_cast<size_t>(count)), "CD");
  NEXTWORD(&handle, &m, &p, word, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(p, 7);
}

}  // namespace
