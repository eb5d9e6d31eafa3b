// The check for comments that take in a statement (comment_check.h).
#include "engine/language/comment_check.h"

#include <string_view>

#include "engine/core/message_catalogue.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_text.h"
#include "engine/language/link_basics.h"

namespace {

constexpr char kCommentStart = '!';
constexpr char kCommentEnd = ';';

bool isRowOperator(char c) {
  return c == '<' || c == '>' || c == '=';
}

// A line that starts with the comment character is meant as comment, whatever it holds.
bool startsWithComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == kCommentStart;
}

// Walks the lines with the state of a comment carried from line to line.
class CommentWalk {
 public:
  void line(std::string_view text, int32_t number) {
    // This is judged once and exempts the whole line from the operator test, though a ";" on it
    // still closes the comment.
    const bool goes_on_as_code = !startsWithComment(text);
    // Being local, the quote state ends with the line, while the comment state lives in members
    // and carries over.
    char quote = 0;
    for (const char c : text) {
      // Quotes mean nothing while a comment is open, so an apostrophe in it cannot hide the
      // closing ";".
      if (open_) {
        if (c == kCommentEnd) {
          close(number);
        } else if (number > first_line_ && goes_on_as_code && isRowOperator(c)) {
          statement_ = true;
        }
      } else if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == kCommentStart) {
        open_ = true;
        first_line_ = number;
        statement_ = false;
      }
    }
  }

  std::vector<SwallowingComment> end(int32_t last_line) {
    if (open_) close(last_line);
    // The list is moved out, so a walk is good for one call of end.
    return std::move(found_);
  }

 private:
  void close(int32_t number) {
    if (statement_) found_.push_back({first_line_, number});
    open_ = false;
    statement_ = false;
  }

  bool open_ = false;
  bool statement_ = false;
  int32_t first_line_ = 0;
  std::vector<SwallowingComment> found_;
};

}  // namespace

std::vector<SwallowingComment> findSwallowingComments(const std::vector<std::string> &lines) {
  CommentWalk walk;
  for (size_t k = 0; k < lines.size(); ++k) walk.line(lines[k], static_cast<int32_t>(k) + 1);
  return walk.end(static_cast<int32_t>(lines.size()));
}

void warnSwallowingComments(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->HIDDEN > 0 || !hasModelText(tpo)) return;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(tpo->NLINES));
  for (int32_t k = 1; k <= tpo->NLINES; ++k) lines.push_back(modelLine(work, tpo, k));
  for (const SwallowingComment &comment : findSwallowingComments(lines)) {
    setMessageText(tpo, std::to_string(comment.first_line));
    setMessageText2(tpo, std::to_string(comment.last_line));
    showMessage(tpo, kCommentTakesStatementMessage);
  }
}
