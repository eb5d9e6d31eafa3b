// What the data links share beside what they share with the compiler's link routines
// (language/link_basics.h: link kind codes, message texts, trace lines): the name shown by
// message 102, and the values of one model object as the exports write them (selected by the link
// kind codes).
#ifndef ENGINE_DATALINKS_LINK_SUPPORT_H
#define ENGINE_DATALINKS_LINK_SUPPORT_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/tpotype.h"
#include "engine/language/link_basics.h"

// The name into the blank command line, where message 102 finds the name it shows.
void setCommandWord(TPOTYPE *tpo, std::string_view name);
// The text with a to z turned into A to Z.
std::string upperCased(std::string_view text);

// Why the values of an object could not be gathered.
enum class ValueFault {
  kNone,
  kUnknownName,     // no scalar, attribute or row attribute of that name (for that kind)
  kNoMemory,        // work memory ran out
  kNoDuals,         // dual values asked while dual computations are off
  kNoRanges,        // ranges asked while range computations are off
  kSubstituted,     // ranges asked of a row attribute with rows substituted out of the model
  kTooManyIndices,  // a row attribute with more than 32 indices
};

// The values that `kind` (0 to 11, or 26) selects of the object named `name` (upper case),
// element by element, each with tiny values zeroed. An index variable's name is its number, its
// value the entry of index_values. Kinds 2, 3, 6 and 7 give 1e30 for a fixed variable.
ValueFault gatherObjectValues(WORKAREA *work, TPOTYPE *tpo, const std::string &name, int32_t kind,
                              const int32_t *index_values, std::vector<double> *values);

// The member names of set g, one list per column: a primitive set has one column of its member
// names, a derived set one column per parent set holding the names of that parent's members in
// the set's tuples.
std::vector<std::vector<std::string>> setMemberColumns(const WORKAREA *work, const TPOTYPE *tpo,
                                                       int32_t g);

// Writes `count` output items to `unit` as one stream, `append(i, &buffer)` adding item i's text
// to what waits. Line ends come only from the texts: whenever more than 1024 characters wait, and
// after the last item, what waits goes out up to and including each line feed within the engine's
// widest line (800 characters); after the last item the rest goes out in pieces of 798.
void writeTextItems(TPOTYPE *tpo, TPOUNIT unit, size_t count,
                    const std::function<void(size_t, std::string *)> &append);

// Ends the database connection and the spreadsheet link with its workbooks (every write was
// saved when it was made); what the end of a run does.
void closeDataLinks(TPOTYPE *tpo);

#endif
