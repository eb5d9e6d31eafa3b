// The check for comments that take in a statement. In the modelling language a comment runs from
// "!" to the next ";", across line ends, so a comment line without its ";" takes in the statement
// on the next line, which then silently does not exist:
//     ! the profit
//     MAX = 20 * TABLES + 30 * CHAIRS;
// is one comment and a model without an objective. The rule stays; the compiler warns where the
// text shows the slip: a comment goes on past its first line, onto a line that does not start
// with "!" itself (a comment meant to go on would) and that holds a row operator ("<", ">" or
// "=", which an objective's "MAX =" or "MIN =" holds too).
#ifndef ENGINE_LANGUAGE_COMMENT_CHECK_H
#define ENGINE_LANGUAGE_COMMENT_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

// A comment that takes in what looks like a statement: the line it begins on and the line of its
// closing ";" (the last line when none closes it).
struct SwallowingComment {
  int32_t first_line;
  int32_t last_line;
  bool operator==(const SwallowingComment &) const = default;
};

// The comments of the model lines (line 1 first) that take in what looks like a statement.
// Outside comments, texts in single or double quotes are skipped up to their closing quote or
// the end of their line, so an "!" inside one starts nothing.
std::vector<SwallowingComment> findSwallowingComments(const std::vector<std::string> &lines);

// Shows message kCommentTakesStatementMessage for each such comment of the model text; nothing
// for a hidden model, whose text is not shown.
void warnSwallowingComments(WORKAREA *work, TPOTYPE *tpo);

#endif
