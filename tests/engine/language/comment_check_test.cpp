#include "engine/language/comment_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Failures show the comments as line pairs.
void PrintTo(const SwallowingComment &comment, std::ostream *out) {
  *out << "lines " << comment.first_line << " to " << comment.last_line;
}

namespace {

struct CommentCase {
  const char *what;
  std::vector<std::string> lines;
  std::vector<SwallowingComment> found;
};

// A comment runs from "!" to the next ";": the cases where it takes in the next line's
// statement, and those where it goes on across lines as meant or holds only words.
TEST(CommentCheck, FindsCommentsThatTakeInAStatement) {
  const std::vector<CommentCase> cases = {
      {"objective taken in", {"! the profit", "MAX = 20 * X + 30 * Y;", "X <= 4;"}, {{1, 2}}},
      {"row taken in", {"MAX = X;", "! the limit", "X + Y <= 4;"}, {{2, 3}}},
      {"a row after the comment's own line ends it", {"X <= 4; ! the limit", "Y >= 1;"}, {{1, 2}}},
      {"unclosed to the end", {"MAX = X;", "! no end", "X <= 4"}, {{2, 3}}},
      {"two in one model", {"! a", "MIN = X;", "! b", "X >= 1;"}, {{1, 2}, {3, 4}}},
      {"closed on its line", {"! the profit;", "MAX = X;"}, {}},
      {"every line marked", {"! x = tables", "! y = chairs;", "MAX = X;"}, {}},
      {"only words on later lines", {"! two products share", "the hours of three shops;"}, {}},
      {"operator on the first line only", {"! x <= 4 would be", "too tight;", "MAX = X;"}, {}},
      {"an ! inside a text", {"@WRITE('Done!');", "MAX = X;"}, {}},
      {"an ! inside a double-quoted text", {"TITLE \"Go!\";", "MAX = X;"}, {}},
      {"a new comment after a closed one, on its first line", {"! a; ! b <= c;", "MAX = X;"}, {}},
  };
  for (const CommentCase &c : cases) {
    EXPECT_EQ(findSwallowingComments(c.lines), c.found) << c.what;
  }
}

}  // namespace
