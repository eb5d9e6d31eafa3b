// Message texts, report lines and object values of the data links (see link_support.h).
#include "engine/datalinks/link_support.h"

#include <algorithm>
#include <cstring>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/io/solution_values.h"
#include "engine/language/db_connection.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

constexpr int32_t kFixedClass = 4;  // class codes from here on: fixed variables

// The engine's widest line: text output goes out in pieces of at most this many characters.
constexpr size_t kPieceWidth = 800;
// Text output waits until more than this many characters are ready (or the items end).
constexpr size_t kFlushAt = 1024;

// Writes one piece without a line end, with the line width raised so that it is not cut.
void writePiece(TPOTYPE *tpo, TPOUNIT unit, const std::string &text) {
  const int32_t saved = tpo->LINLEN;
  tpo->LINLEN = static_cast<int32_t>(kPieceWidth);
  const auto length = static_cast<int32_t>(text.size());
  const int32_t no_line_end = 0;
  OUTTXT(tpo, &unit, text.c_str(), &length, &no_line_end);
  tpo->LINLEN = saved;
  PRINTB();
}

void setPadded(char *field, size_t capacity, std::string_view text) {
  const size_t n = std::min(text.size(), capacity);
  std::memset(field, ' ', capacity);
  std::memcpy(field, text.data(), n);
}

// Which of the four values of its group a kind selects: 0 value (slack), 1 dual value (dual
// price), 2 upper range, 3 lower range.
int32_t valueOf(int32_t kind) {
  return kind % 4;
}

// The checks every element of a selection shares: dual values need dual computations, ranges
// need range computations.
ValueFault checkComputations(const TPOTYPE *tpo, int32_t kind) {
  if (valueOf(kind) == 1 && tpo->DUALCO <= 0) return ValueFault::kNoDuals;
  if (valueOf(kind) >= 2 && tpo->DUALCO != 2) return ValueFault::kNoRanges;
  return ValueFault::kNone;
}

ValueFault variableValues(const WORKAREA *work, const TPOTYPE *tpo, int32_t kind, int64_t first,
                          int32_t step, int32_t count, std::vector<double> *values) {
  for (int32_t m = 0; m < count; ++m) {
    auto j = static_cast<int32_t>(first + int64_t{m} * step);
    double value = 0.0;
    double reduced_cost = 0.0;
    const int32_t raw = 0;
    const bool fixed = blockIntAt(work, tpo, tpo->GENCLSBLK, j) >= kFixedClass;
    if (valueOf(kind) >= 2 && fixed) {
      value = kRangeInfinity;
    } else if (const ValueFault fault = checkComputations(tpo, kind); fault != ValueFault::kNone) {
      return fault;
    } else if (valueOf(kind) < 2) {
      GETVSOL(work, tpo, &j, &value, &reduced_cost, &raw);
      if (valueOf(kind) == 1) value = reduced_cost;
    } else if (!GETRANGE(work, tpo, true, valueOf(kind) == 2, j, &value)) {
      value = 0.0;
    }
    ZEROTINY(tpo, &value);
    values->push_back(value);
  }
  return ValueFault::kNone;
}

ValueFault rowValues(WORKAREA *work, TPOTYPE *tpo, int32_t kind, int32_t family,
                     std::vector<double> *values) {
  RowList rows(tpo);
  bool substituted = false;
  switch (rows.gather(work, family)) {
    case kRowListNoFamily:
      return ValueFault::kUnknownName;
    case kRowListNoMemory:
      return ValueFault::kNoMemory;
    case kRowListTooManyIdx:
      return ValueFault::kTooManyIndices;
    case kRowListSubstituted:
      substituted = true;
      break;
    default:
      break;
  }
  if (valueOf(kind) >= 2 && substituted) return ValueFault::kSubstituted;
  if (const ValueFault fault = checkComputations(tpo, kind); fault != ValueFault::kNone) {
    return fault;
  }
  // The row list's lower block holds what the range store keeps first, the allowable increases
  // (@RANGEU), its upper block the decreases (@RANGED), as @POINTER and the range report read them.
  const int32_t blocks[4] = {rows.slacks, rows.duals, rows.lower, rows.upper};
  for (int32_t i = 1; i <= rows.count; ++i) {
    double value = blockDblAt(work, tpo, blocks[valueOf(kind)], i);
    ZEROTINY(tpo, &value);
    values->push_back(value);
  }
  return ValueFault::kNone;
}

}  // namespace

void setCommandWord(TPOTYPE *tpo, std::string_view name) {
  setPadded(tpo->CMDLINE, sizeof tpo->CMDLINE, name);
}

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char &c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

ValueFault gatherObjectValues(WORKAREA *work, TPOTYPE *tpo, const std::string &name, int32_t kind,
                              const int32_t *index_values, std::vector<double> *values) {
  values->clear();
  if (kind == kLinkIndex) {
    int32_t position = 0;
    const auto end = static_cast<int32_t>(name.size());
    int32_t status = 0;
    int32_t number = 0;
    SCANINT(tpo, name.c_str(), &position, &end, &status, &number);
    if (status != 0 || number < 1 || index_values == nullptr) return ValueFault::kUnknownName;
    values->push_back(index_values[number - 1]);
    return ValueFault::kNone;
  }
  if (kind < kLinkScalar || kind >= kLinkSet) return ValueFault::kUnknownName;
  int32_t symbol = 0;
  int32_t index = 0;
  FNDSYM(work, tpo, name.c_str(), &symbol, &index);
  if (kind >= kLinkRow) {
    return symbol == kSymRowName ? rowValues(work, tpo, kind, index, values)
                                 : ValueFault::kUnknownName;
  }
  if (symbol == kSymScalar) return variableValues(work, tpo, kind, index, 1, 1, values);
  if (symbol != kSymAttribute) return ValueFault::kUnknownName;
  const int32_t g = attributeSet(work, tpo, index);
  return variableValues(work, tpo, kind, attributeVariable(work, tpo, g, index, 1),
                        setAttributes(work, tpo, g), setMembers(work, tpo, g), values);
}

void closeDataLinks(TPOTYPE *tpo) {
  CLOSEODBC(tpo);
  XLXEXIT(&tpo->XLSESSION);
}

std::vector<std::vector<std::string>> setMemberColumns(const WORKAREA *work, const TPOTYPE *tpo,
                                                       int32_t g) {
  const int32_t columns = setColumnCount(work, tpo, g);
  std::vector<std::vector<std::string>> names(static_cast<size_t>(columns));
  for (int32_t c = 1; c <= columns; ++c) {
    for (int32_t m = 1; m <= setMembers(work, tpo, g); ++m) {
      names[static_cast<size_t>(c - 1)].push_back(memberComponentName(work, tpo, g, m, c));
    }
  }
  return names;
}

void writeTextItems(TPOTYPE *tpo, TPOUNIT unit, size_t count,
                    const std::function<void(size_t, std::string *)> &append) {
  std::string buffer;
  for (size_t i = 0; i < count; ++i) {
    append(i, &buffer);
    const bool last = i + 1 == count;
    if (buffer.size() <= kFlushAt && !last) continue;
    size_t p = 0;
    while (p < buffer.size()) {
      const size_t window = std::min(buffer.size(), p + kPieceWidth);
      const size_t feed = buffer.find('\n', p);
      if (feed != std::string::npos && feed < window) {
        writePiece(tpo, unit, buffer.substr(p, feed - p + 1));
        p = feed + 1;
      } else if (!last) {
        break;
      } else {
        const size_t n = std::min(buffer.size() - p, kPieceWidth - 2);
        writePiece(tpo, unit, buffer.substr(p, n));
        p += n;
      }
    }
    buffer.erase(0, p);
  }
}
