// PRTATTRTAB, the attribute table printer (attribute_table.h).
#include "engine/datalinks/attribute_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/list_form.h"
#include "engine/core/model_tables.h"
#include "engine/display/report_format.h"
#include "engine/interpreter/element_addressing.h"
#include "engine/io/solution_values.h"

namespace {

// The longest member name of primitive set s; 0 when it has no members.
int32_t memberWidth(const WORKAREA *work, const TPOTYPE *tpo, int32_t s) {
  size_t width = 0;
  for (int32_t m = 1; m <= setMembers(work, tpo, s); ++m) {
    width = std::max(width, primitiveMemberName(work, tpo, s, m).size());
  }
  return static_cast<int32_t>(width);
}

// The report field a value is formatted in before its leading blanks are dropped.
constexpr int32_t kValueField = 32;

// Value of attribute `attribute` (global number) of member m of set g as the table shows it.
std::string valueText(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t attribute,
                      int32_t m) {
  const auto j = static_cast<int32_t>(attributeVariable(work, tpo, g, attribute, m));
  double value = 0.0, reduced_cost = 0.0;
  const int32_t raw = 0;
  GETVSOL(work, tpo, &j, &value, &reduced_cost, &raw);
  ZEROTINY(tpo, &value);
  char field[kValueField];
  const int32_t width = kValueField, no_alignment = 0;
  if (!FMTNUM(tpo, &value, field, &width, &no_alignment)) return formatGeneral(value, tpo->PRECIS);
  const std::string text(field, kValueField);
  // The min turns npos into the text's length, so an all-blank field gives an empty text where
  // substr(npos) would throw.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The widest value of the attribute over the set's members.
int32_t valueWidth(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t attribute) {
  // Formats every member's value just to measure it; the cells later use the same valueText call,
  // so the measured width fits what is printed.
  size_t width = 0;
  for (int32_t m = 1; m <= setMembers(work, tpo, g); ++m) {
    width = std::max(width, valueText(work, tpo, g, attribute, m).size());
  }
  return static_cast<int32_t>(width);
}

void writeLine(TPOTYPE *tpo, const TPOUNIT *unit, const std::string &line, int32_t *lines) {
  const auto length = static_cast<int32_t>(line.size());
  OUTLIN(tpo, unit, line.c_str(), &length);
  ++*lines;
}

// A text longer than width is appended whole without padding; the test also keeps the unsigned
// subtraction from wrapping around.
void rightAlign(std::string *line, const std::string &text, size_t width) {
  line->append(width > text.size() ? width - text.size() : 0, ' ');
  line->append(text);
}

}  // namespace

// Mixed-radix addition from the last digit back. With limits {2, 3}, counters {1, 2} and k = 2,
// the last digit has total 3, becomes 1 and carries 1, giving {2, 1}. A carry out of the first
// digit is dropped, so the odometer wraps around. A limit below 1 counts as 1, which avoids
// dividing by zero.
void ODOADD(int32_t *counters, const int32_t *limits, const int32_t *n, const int64_t *k) {
  int64_t carry = *k;
  for (int32_t i = *n - 1; i >= 0 && carry > 0; --i) {
    const int64_t limit = std::max(limits[i], 1);
    const int64_t total = counters[i] - 1 + carry;
    counters[i] = static_cast<int32_t>(total % limit + 1);
    carry = total / limit;
  }
}

void ODOINC(int32_t *counters, const int32_t *limits, const int32_t *n) {
  const int64_t one = 1;
  ODOADD(counters, limits, n, &one);
}

void PRTATTRTAB(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *attribute,
                const int32_t *order, const int32_t *columns, const TPOUNIT *unit, int32_t *lines,
                int32_t *status) {
  *lines = 0;
  *status = kTableDone;
  const int32_t g = *set;
  const int32_t set_dims = setDimension(work, tpo, g);
  // A primitive set has dimension 0 but is shown as one dimension, itself; order is then not read.
  const int32_t d = std::max(set_dims, 1);
  if (d > kTableMaxDims) {
    tpo->MSGINT[1] = kTableMaxDims;
    *status = kTableTooManyDims;
    return;
  }
  // The first r display dimensions label the rows and the last s head the columns; a count out of
  // range is clamped, so either may be 0.
  const int32_t s = std::clamp(*columns, 0, d);
  const int32_t r = d - s;
  std::vector<int32_t> primitive(static_cast<size_t>(d)), limits(static_cast<size_t>(d));
  for (int32_t k = 0; k < d; ++k) {
    primitive[static_cast<size_t>(k)] = set_dims == 0 ? g : setParent(work, tpo, g, order[k]);
    limits[static_cast<size_t>(k)] = setMembers(work, tpo, primitive[static_cast<size_t>(k)]);
  }
  const int32_t global_attribute =
      *attribute > 0 ? setFirstAttribute(work, tpo, g) + *attribute - 1 : 0;
  // l is the width of a column's text and o that of a row label. Each is the maximum over its
  // dimensions, so all columns share one width, as do all label fields.
  int32_t l = 0, o = 0;
  for (int32_t k = 0; k < d; ++k) {
    const int32_t w = memberWidth(work, tpo, primitive[static_cast<size_t>(k)]);
    (k < r ? o : l) = std::max(k < r ? o : l, w);
  }
  if (*attribute > 0) l = std::max(l, valueWidth(work, tpo, g, global_attribute));
  // Two blanks between neighbouring row labels, and none when r is 0 or 1. With r = 2, o = 8, l =
  // 8 and LINLEN 80, t is 2, the labels take 21 characters with the margin of 3, and 59 / 10 gives
  // 5 columns per band.
  const int32_t t = 2 * std::max(r, 1) - 2;
  const int32_t label_width = r * o + t + 3;
  const int32_t per_band = (tpo->LINLEN - t - r * o - 3) / (l + 2);
  if (per_band < 1) {
    *status = kTableTooWide;
    return;
  }
  // An empty product stays 1, so a table with no row dimensions still has one row and one with no
  // column dimensions one column.
  int64_t across = 1, down = 1;
  for (int32_t k = 0; k < d; ++k) (k < r ? down : across) *= limits[static_cast<size_t>(k)];
  if ((r > 0 && down == 0) || across == 0) return;

  const bool dense = setTableInt(work, tpo, g, kSETDNS) == -1;
  const int32_t first = setTableInt(work, tpo, g, kINXNTR);
  std::vector<int32_t> counter(static_cast<size_t>(d), 1);
  std::vector<double> index(static_cast<size_t>(d));
  std::vector<int32_t> marks(static_cast<size_t>(d), -1);
  // Appends the cell at the current counter, which is captured by reference. Each path adds l + 2
  // characters, a blank cell for a missing member included, so the columns stay aligned.
  const auto cell = [&](std::string *line) {
    if (dense && *attribute <= 0) {
      rightAlign(line, "X", static_cast<size_t>(l + 2));
      return;
    }
    // The counter runs in display order, but the lookup index goes in the set's own order;
    // order[k] maps one to the other.
    for (int32_t k = 0; k < d; ++k) {
      index[static_cast<size_t>(set_dims == 0 ? 0 : order[k] - 1)] =
          counter[static_cast<size_t>(k)];
    }
    const int32_t tuple_form = 0, strict = 0;
    int32_t p = 0;
    ATTPOS(work, tpo, &tuple_form, &g, &strict, index.data(), marks.data(), &d, &p);
    if (p < 1) {
      line->append(static_cast<size_t>(l + 2), ' ');
      return;
    }
    // Positions advance by d per member from first: with first = 101 and d = 2, p = 105 gives
    // member 3.
    const int32_t m = (p - first) / d + 1;
    rightAlign(line,
               *attribute > 0 ? valueText(work, tpo, g, global_attribute, m) : std::string("X"),
               static_cast<size_t>(l + 2));
  };

  int64_t left = across;
  bool first_band = true;
  while (left > 0) {
    if (!first_band) writeLine(tpo, unit, "", lines);
    first_band = false;
    const int64_t band = std::min<int64_t>(per_band, left);
    // Every heading line and the row loop must start from the band's first column, so this counter
    // is kept and restored after each heading line.
    const std::vector<int32_t> band_start = counter;
    for (int32_t dim = r; dim < d; ++dim) {
      std::string line(static_cast<size_t>(label_width), ' ');
      for (int64_t c = 0; c < band; ++c) {
        rightAlign(&line,
                   primitiveMemberName(work, tpo, primitive[static_cast<size_t>(dim)],
                                       counter[static_cast<size_t>(dim)]),
                   static_cast<size_t>(l + 2));
        ODOINC(counter.data(), limits.data(), &d);
      }
      writeLine(tpo, unit, line, lines);
      counter = band_start;
    }
    // The cells of a row advance the counter by band; adding the rest completes a full cycle of
    // the column digits, which carries into the row digits and returns to the band's first column.
    // With across = 12 and band = 5, rest is 7.
    const int64_t rest = across - band;
    for (int64_t row = 0; row < down; ++row) {
      std::string line = "   ";
      for (int32_t k = 0; k < r; ++k) {
        if (k > 0) line += "  ";
        std::string name = primitiveMemberName(work, tpo, primitive[static_cast<size_t>(k)],
                                               counter[static_cast<size_t>(k)]);
        // Only pads, since o is at least the length of any row label.
        name.resize(static_cast<size_t>(o), ' ');
        line += name;
      }
      for (int64_t c = 0; c < band; ++c) {
        cell(&line);
        ODOINC(counter.data(), limits.data(), &d);
      }
      writeLine(tpo, unit, line, lines);
      ODOADD(counter.data(), limits.data(), &d, &rest);
    }
    counter = band_start;
    // Moves on to the first column of the next band; after the last band the result is not used.
    ODOADD(counter.data(), limits.data(), &d, &band);
    left -= band;
  }
}

TableLayout readTableLayout(const WORKAREA *work, const TPOTYPE *tpo,
                            const std::function<int32_t()> &next) {
  TableLayout layout;
  layout.set = next();
  layout.attribute = next();
  const int32_t form = next();
  const int32_t n = std::max(setDimension(work, tpo, layout.set), 1);
  layout.order.resize(static_cast<size_t>(n));
  for (int32_t g = 0; g < n; ++g) layout.order[static_cast<size_t>(g)] = g + 1;
  // The order words stay unread here; PRTATTRTAB rejects such a set before it uses the order.
  if (n > kTableMaxDims) return layout;
  if (form == 3 || form == 4) {
    for (int32_t &g : layout.order) g = next();
  }
  // By default the last display dimension runs across, while a one-dimensional set is listed
  // downwards. The order words come before this count in the descriptor, so the two reads can't be
  // swapped.
  layout.columns = n > 1 ? 1 : 0;
  if (form == 2 || form == 4) layout.columns = next();
  return layout;
}

int32_t printTable(WORKAREA *work, TPOTYPE *tpo, const TableLayout &layout, const TPOUNIT *unit) {
  int32_t lines = 0, status = 0;
  PRTATTRTAB(work, tpo, &layout.set, &layout.attribute, layout.order.data(), &layout.columns, unit,
             &lines, &status);
  return status;
}
