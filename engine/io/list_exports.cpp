// Length, values and names of the elements of one attribute or one row family, for the host's
// graphs (see list_exports.h).
#include "engine/io/list_exports.h"

#include <algorithm>
#include <cmath>

#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/io/solution_values.h"

namespace {

// Serves graphs in two steps: a length routine resolves a name to an attribute or row family
// number and its element count, then the values and names routines take that number. Nothing is
// kept between calls; the elements are walked again each time, in the same order and through the
// same isTaken test, and that keeps names and values paired. The filter looks at the primal value
// of a variable and at the slack of a row.
constexpr int32_t kAttrNameCapacity = 512;
constexpr int32_t kRowNameCapacity = 800;

// These codes differ from those of GETATTRNAMES, where 1 means that the list was cut.
enum RowNamesStatus : int32_t { kNamesDone = 0, kNamesNoRows = 1, kNamesCut = 2 };

// Whether an element with this value is taken under the flags.
bool isTaken(const TPOTYPE *tpo, int32_t flags, double value) {
  // With bit 0 clear everything is taken. The comparison includes a magnitude equal to CUTOFF, and
  // the sign of the value plays no part.
  return (flags & 1) == 0 || std::fabs(value) >= tpo->CUTOFF;
}

// Writes names one after the other into the host's buffer, each ended by a NUL, no further
// than the capacity, counting the positions the whole list needs.
struct HostNameList {
  // With capacity 5, the names "X1" and "X2" need 3 + 3 = 6 positions: the last NUL is dropped,
  // fits() is false and length() returns 6 for the next call.
  char *buffer;
  int32_t capacity;
  int64_t position = 0;
  void add(const char *name, int32_t n) {
    for (int32_t i = 0; i < n; ++i) put(name[i]);
    put('\0');
  }
  void put(char c) {
    // Counting goes on past the capacity, since the final position is the length to report; 64
    // bits keep the count from overflowing before length() limits it to MAXINT.
    ++position;
    if (position <= capacity) buffer[position - 1] = c;
  }
  bool fits() const { return position <= capacity; }
  int32_t length() const { return static_cast<int32_t>(std::min<int64_t>(position, MAXINT)); }
};

// Visits the variables of attribute a in member order: visit(j).
template <typename Visit>
void forEachAttributeElement(const WORKAREA *work, const TPOTYPE *tpo, int32_t a, Visit visit) {
  // The attribute's set decides how many elements there are; an empty set leads to no visit.
  const int32_t g = attributeSet(work, tpo, a);
  for (int32_t m = 1; m <= setMembers(work, tpo, g); ++m) {
    visit(static_cast<int32_t>(attributeVariable(work, tpo, g, a, m)));
  }
}

double variableValue(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  return blockDblAt(work, tpo, tpo->VARPRIMAL, j);
}

bool isListed(int32_t rowlist_status) {
  return rowlist_status == kRowListDone || rowlist_status == kRowListSubstituted;
}

}  // namespace

int32_t GETATTRLENGTH(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t, int32_t *attribute) {
  int32_t kind = 0;
  int32_t index = 0;
  FNDSYM(work, tpo, name, &kind, &index);
  if (kind != kSymAttribute) {
    *attribute = 0;
    return 0;
  }
  *attribute = index;
  // Counts the members without regard to flags, so it is an upper limit for what GETATTRVALUES
  // stores.
  return setMembers(work, tpo, attributeSet(work, tpo, index));
}

void GETATTRVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *attribute, const int32_t *flags,
                   int32_t *count, double *values) {
  *count = 0;
  forEachAttributeElement(work, tpo, *attribute, [&](int32_t j) {
    const double value = variableValue(work, tpo, j);
    if (isTaken(tpo, *flags, value)) values[(*count)++] = value;
  });
}

void GETATTRNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *attribute, char **buffer,
                  int32_t *length, const int32_t *flags, int32_t *count, int32_t *status) {
  *count = 0;
  // *length is read here as the capacity, before the end of the routine overwrites it with the
  // needed length.
  HostNameList out{*buffer, *length};
  forEachAttributeElement(work, tpo, *attribute, [&](int32_t j) {
    if (!isTaken(tpo, *flags, variableValue(work, tpo, j))) return;
    char name[kAttrNameCapacity];
    int32_t n = kAttrNameCapacity;
    VARNAME(work, tpo, &j, name, &n);
    out.add(name, n);
    ++*count;
  });
  *status = out.fits() ? 0 : 1;
  *length = out.length();
}

int32_t GETROWLENGTH(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t, int32_t *family) {
  int32_t kind = 0;
  int32_t index = 0;
  FNDSYM(work, tpo, name, &kind, &index);
  *family = 0;
  if (kind != kSymRowName) return 0;
  // The rows are gathered just to be counted; the later calls gather them again from the family
  // number.
  RowList rows(tpo);
  if (!isListed(rows.gather(work, index))) return 0;
  *family = index;
  return rows.count;
}

void GETROWVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *family, const int32_t *flags,
                  int32_t *count, double *values, int32_t *status) {
  *count = 0;
  RowList rows(tpo);
  const int32_t listed = rows.gather(work, *family);
  if (!isListed(listed)) {
    *status = listed;
    return;
  }
  for (int32_t n = 1; n <= rows.count; ++n) {
    // Slacks are indexed by the place n in the gathered list, not by the row number, which
    // GETROWNAMES reads from rows.rows.
    const double slack = getBlkDbl(work, tpo, rows.slacks, n);
    if (isTaken(tpo, *flags, slack)) values[(*count)++] = slack;
  }
  *status = 0;
}

void GETROWNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *family, char **buffer,
                 int32_t *length, const int32_t *flags, int32_t *count, int32_t *status) {
  *count = 0;
  RowList rows(tpo);
  if (!isListed(rows.gather(work, *family))) {
    *status = kNamesNoRows;
    *length = 0;
    return;
  }
  HostNameList out{*buffer, *length};
  for (int32_t n = 1; n <= rows.count; ++n) {
    if (!isTaken(tpo, *flags, getBlkDbl(work, tpo, rows.slacks, n))) continue;
    int32_t r = getBlkInt(work, tpo, rows.rows, n);
    char name[kRowNameCapacity];
    int32_t name_length = kRowNameCapacity;
    ROWNAME(work, tpo, &r, name, &name_length);
    out.add(name, name_length);
    ++*count;
  }
  *status = out.fits() ? kNamesDone : kNamesCut;
  *length = out.length();
}
