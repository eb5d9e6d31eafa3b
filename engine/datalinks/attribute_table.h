// The attribute table printer: PRTATTRTAB prints one attribute of a set, or the set's own
// membership, as a text table whose row labels are the members of some of the set's dimensions
// and whose column headings are the members of the others. A table wider than the line width is
// printed in bands of columns, one band under the other. The @TABLE output operations use it.
#ifndef ENGINE_DATALINKS_ATTRIBUTE_TABLE_H
#define ENGINE_DATALINKS_ATTRIBUTE_TABLE_H

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/tpotype.h"

// Statuses of PRTATTRTAB.
enum AttributeTableStatus : int32_t {
  kTableDone = 0,         // printed, or nothing to print
  kTableTooManyDims = 1,  // more than 16 dimensions (MSGINT(1) = 16; the caller shows 238)
  kTableTooWide = 2,      // not one column fits the line width (the caller shows 239)
};

// The most dimensions a table shows.
inline constexpr int32_t kTableMaxDims = 16;

// Prints attribute *attribute (1 to the set's attribute count; 0 or less: an "X" for every
// member) of set *set to *unit. order[g - 1] is the set's dimension shown as display dimension
// g (1 to the set's dimension, 1 for a primitive set); the last *columns display dimensions run
// across, the others down. *lines gets the lines written, *status a status.
void PRTATTRTAB(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *attribute,
                const int32_t *order, const int32_t *columns, const TPOUNIT *unit, int32_t *lines,
                int32_t *status);

// What a @TABLE output asks for: the set, the attribute (as for PRTATTRTAB), the set's dimension
// shown in each display place and the count of display dimensions across.
struct TableLayout {
  int32_t set = 0;
  int32_t attribute = 0;
  std::vector<int32_t> order;
  int32_t columns = 0;
};

// Reads a @TABLE descriptor word by word from next(): the set, the attribute, the form (1 as
// declared, 2 with the count across, 3 in the order given, 4 both), then the order (forms 3 and
// 4: one word per dimension) and the count across (forms 2 and 4). A set of more than
// kTableMaxDims dimensions is read no further than its form.
TableLayout readTableLayout(const WORKAREA *work, const TPOTYPE *tpo,
                            const std::function<int32_t()> &next);
// Prints the table to *unit; a status of PRTATTRTAB.
int32_t printTable(WORKAREA *work, TPOTYPE *tpo, const TableLayout &layout, const TPOUNIT *unit);

// Adds 1 to the n-digit odometer of one-based counters, the last digit fastest: a digit that
// passes its limit goes back to 1 and carries into the one before it.
void ODOINC(int32_t *counters, const int32_t *limits, const int32_t *n);
// Adds *k to the same odometer.
void ODOADD(int32_t *counters, const int32_t *limits, const int32_t *n, const int64_t *k);

#endif
