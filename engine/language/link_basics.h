// What the link routines of the compiler (the argument parsers, the data sources read while a
// model compiles) and the data links above it share: the link kind codes of the objects of a link
// call, the message texts filled before a status becomes a message, the lines of their traces, and
// the columns a set takes in a link.
#ifndef ENGINE_LANGUAGE_LINK_BASICS_H
#define ENGINE_LANGUAGE_LINK_BASICS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/tpotype.h"

// Link kind codes of the objects of a link call.
enum LinkKind : int32_t {
  kLinkScalar = 0,     // 0 to 3: scalar variable: value, dual value, upper range, lower range
  kLinkAttribute = 4,  // 4 to 7: attribute of a set, the same four
  kLinkRow = 8,        // 8 to 11: row attribute: slack, dual price, upper range, lower range
  kLinkSet = 12,       // a set: its member names
  kLinkIndex = 26,     // the index variable of an enclosing loop: its current value
};

// The first object word of a calculation section's text-file output that prints a table
// (@TABLE): the pair is the mark and the count of descriptor words that follow it, two to a pair
// (the last pair filled with 0): the set, the attribute (0 its membership), the form and the form's
// further words.
inline constexpr int32_t kLinkTableMark = -5;

// The text (cut to fit) into MSGTEXT, the file-name text, or MSGTEXT2, the message text and
// link error text; both blank padded.
void setMessageText(TPOTYPE *tpo, std::string_view text);
void setMessageText2(TPOTYPE *tpo, std::string_view text);

// One line on the screen (the output unit); and `value` right-aligned in `width` columns.
void linkLine(TPOTYPE *tpo, std::string_view text);
std::string rightAligned(int64_t value, int width);

// Index positions of set g, at least 1: the columns it takes in a link.
int32_t setColumnCount(const WORKAREA *work, const TPOTYPE *tpo, int32_t g);

#endif
