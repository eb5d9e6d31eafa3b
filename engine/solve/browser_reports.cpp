// The model browser's text reports (browser_reports.h). The set and attribute tables are written
// by the attribute table printer (PRTATTRTAB), the list tables by the text report writer
// (TXTRPT), which records the line numbers of their heading lines; only the two reports over all
// scalar variables lay out their columns here.
#include "engine/solve/browser_reports.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/attribute_table.h"
#include "engine/datalinks/text_report.h"
#include "engine/io/element_texts.h"

namespace {

constexpr int32_t kUnexpectedMessage = 142;
constexpr int32_t kTooManyDimsMessage = 238;
constexpr int32_t kTooWideMessage = 239;

// The longest title text: the command line's 800 characters less 24.
constexpr size_t kTitleMax = 776;
// The cells of the text report writer's headings.
constexpr size_t kHeadingCell = 32;

bool isListedText(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::string titleText(const std::string &name) {
  return name.substr(0, kTitleMax) + ":";
}

// Message 238 (with the dimension limit) or 239 for a failed table; false when it failed.
bool tableWritten(TPOTYPE *tpo, int32_t status) {
  if (status == kTableDone) return true;
  tpo->MSGINT[1] = kTableMaxDims;
  showMessage(tpo, status == kTableTooManyDims ? kTooManyDimsMessage : kTooWideMessage);
  return false;
}

// The dimensions of set g's tables: a primitive set has one.
int32_t tableDimension(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  return std::max(setDimension(work, tpo, g), 1);
}

// Message 238 for a set of more dimensions than a table shows; false then.
bool fitsTable(WORKAREA *work, TPOTYPE *tpo, int32_t g) {
  return tableDimension(work, tpo, g) <= kTableMaxDims || tableWritten(tpo, kTableTooManyDims);
}

// The table of attribute `attribute` of set g (0: the set's own membership) on the terminal unit,
// its dimensions in their own order, all but the last down; *lines gets its line count.
bool writeSetTable(WORKAREA *work, TPOTYPE *tpo, int32_t g, int32_t attribute, int32_t *lines) {
  const int32_t d = tableDimension(work, tpo, g);
  std::vector<int32_t> order(static_cast<size_t>(d));
  for (int32_t k = 0; k < d; ++k) order[static_cast<size_t>(k)] = k + 1;
  const int32_t columns = d > 1 ? 1 : 0;
  const TPOUNIT unit = tpo->TERMUNIT;
  int32_t status = kTableDone;
  *lines = 0;
  PRTATTRTAB(work, tpo, &g, &attribute, order.data(), &columns, &unit, lines, &status);
  return tableWritten(tpo, status);
}

// The line numbers handed back to the host: at most the capacity the host gave.
class LineNumbers {
 public:
  LineNumbers(int32_t *lines, int32_t capacity) : lines_(lines), capacity_(capacity) {}
  void add(int32_t line) {
    if (written_ < capacity_) lines_[written_++] = line;
  }
  int32_t written() const { return written_; }

 private:
  int32_t *lines_;
  int32_t capacity_;
  int32_t written_ = 0;
};

// One table of the text report writer: per column the object it shows and its output kind.
struct ListTable {
  std::vector<std::string> names;
  std::vector<int32_t> kinds;
};

// The columns of each list kind and, for the kinds that are not titled by their object names,
// the title of each column.
struct ListColumns {
  std::vector<int32_t> kinds;
  std::vector<const char *> titles;
};

ListColumns columnsOf(int32_t kind) {
  switch (kind) {
    case kListAttributePrimal:
      return {{kReportElementName, kReportAttribute}, {"VARIABLE", "PRIMAL"}};
    case kListAttributeAll:
      return {{kReportElementName, kReportAttribute, kReportAttribute + 1, kReportAttrLower,
               kReportAttrUpper, kReportAttrType, kReportAttrClass},
              {"VARIABLE", "PRIMAL", "DUAL", "LOWER", "UPPER", "TYPE", "CLASS"}};
    case kListScalarPrimal:
      return {{kReportLiteral, kReportPrimal}, {"VARIABLE", "PRIMAL"}};
    case kListScalarAll:
      return {{kReportLiteral, kReportPrimal, kReportReducedCost, kReportVarLower, kReportVarUpper,
               kReportVarType, kReportVarClass},
              {"VARIABLE", "PRIMAL", "DUAL", "LOWER", "UPPER", "TYPE", "CLASS"}};
    case kListRowSlack:
    case kListAllRowsSlack:
      return {{kReportElementName, kReportSlack}, {"ROW", "SLACK"}};
    case kListRowAll:
    case kListAllRowsAll:
      return {{kReportElementName, kReportSlack, kReportRowDual, kReportRowType, kReportRowClass},
              {"ROW", "SLACK", "DUAL", "TYPE", "CLASS"}};
    default:
      return {};
  }
}

bool isSetKind(int32_t kind) {
  return kind == kListSet || kind == kListSetAttributes || kind == kListAllSets ||
         kind == kListAllSetsAttributes;
}

bool isRowKind(int32_t kind) {
  return kind == kListRowSlack || kind == kListRowAll || kind == kListAllRowsSlack ||
         kind == kListAllRowsAll;
}

class ListReport {
 public:
  ListReport(WORKAREA *work, TPOTYPE *tpo, int32_t kind, int32_t *lines, int32_t capacity)
      : work_(work), tpo_(tpo), kind_(kind), numbers_(lines, capacity) {}
  ~ListReport() { RLSBLK(tpo_, &heading_blk_); }
  ListReport(const ListReport &) = delete;
  ListReport &operator=(const ListReport &) = delete;

  bool run(const std::string &object);
  int32_t written() const { return numbers_.written(); }

 private:
  std::vector<ListTable> tables(const std::string &object) const;
  std::vector<ListTable> setTables(const std::string &object) const;
  std::vector<ListTable> rowTables(const std::string &object) const;
  ListTable setTable(int32_t g) const;
  ListTable objectTable(const std::string &name) const;
  bool write(const ListTable &table);
  int32_t symbolKind(const std::string &name) const;

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t kind_;
  LineNumbers numbers_;
  int32_t heading_blk_ = 0;
  int32_t heading_count_ = 0;
  int32_t line_count_ = 0;
};

int32_t ListReport::symbolKind(const std::string &name) const {
  int32_t kind = kSymNone, index = 0;
  FNDSYM(work_, tpo_, name.c_str(), &kind, &index);
  return kind;
}

// A set's table: its members, and for "with attributes" one column per attribute of the set.
ListTable ListReport::setTable(int32_t g) const {
  ListTable table{{setName(work_, tpo_, g)}, {kReportSet}};
  if (kind_ == kListSetAttributes || kind_ == kListAllSetsAttributes) {
    const int32_t first = setFirstAttribute(work_, tpo_, g);
    for (int32_t a = first; a < first + setAttributes(work_, tpo_, g); ++a) {
      table.names.push_back(nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, a));
      table.kinds.push_back(kReportAttribute);
    }
  }
  return table;
}

// The object once per column of the kind.
ListTable ListReport::objectTable(const std::string &name) const {
  const std::vector<int32_t> kinds = columnsOf(kind_).kinds;
  return {std::vector<std::string>(kinds.size(), name), kinds};
}

std::vector<ListTable> ListReport::setTables(const std::string &object) const {
  std::vector<ListTable> result;
  if (kind_ == kListAllSets || kind_ == kListAllSetsAttributes) {
    for (int32_t g = 1; g <= tpo_->NSETS; ++g) result.push_back(setTable(g));
    return result;
  }
  char identifier[kNameLen + 1];
  int32_t length = 0;
  if (const int32_t g = SETBYNAME(work_, tpo_, object.c_str(), identifier, &length); g > 0)
    result.push_back(setTable(g));
  return result;
}

// A row object: a row name, or the number of a row without a name.
std::vector<ListTable> ListReport::rowTables(const std::string &object) const {
  std::vector<ListTable> result;
  if (kind_ == kListAllRowsSlack || kind_ == kListAllRowsAll) {
    for (int32_t k = 1; k <= tpo_->ROWNAMES.COUNT; ++k)
      result.push_back(objectTable(nameTableEntry(work_, tpo_, tpo_->ROWNAMES, k)));
    return result;
  }
  if (!object.empty() && object[0] >= '0' && object[0] <= '9') {
    int32_t row = 0;
    const auto [end, error] = std::from_chars(object.data(), object.data() + object.size(), row);
    const bool whole = error == std::errc() && end == object.data() + object.size();
    if (whole && row >= 1 && row <= tpo_->NROWS &&
        blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowNameNo], row) == 0)
      result.push_back(objectTable(object));
    return result;
  }
  if (symbolKind(object) == kSymRowName) result.push_back(objectTable(object));
  return result;
}

std::vector<ListTable> ListReport::tables(const std::string &object) const {
  if (isSetKind(kind_)) return setTables(object);
  if (isRowKind(kind_)) return rowTables(object);
  const bool attribute = kind_ == kListAttributePrimal || kind_ == kListAttributeAll;
  const bool scalar = kind_ == kListScalarPrimal || kind_ == kListScalarAll;
  const int32_t wanted = attribute ? kSymAttribute : scalar ? kSymScalar : kSymNone;
  if (wanted == kSymNone || symbolKind(object) != wanted) return {};
  return {objectTable(object)};
}

// Writes one table through the text report writer; the heading lines it records are numbered
// from the report's first line, as every line the report writes is counted.
bool ListReport::write(const ListTable &table) {
  std::string names;
  std::vector<int32_t> ends;
  for (const std::string &name : table.names) {
    names += name;
    ends.push_back(static_cast<int32_t>(names.size()));
  }
  const bool sets = isSetKind(kind_);
  std::string headings;
  for (const char *title : columnsOf(kind_).titles) {
    std::string cell(title);
    cell.resize(kHeadingCell, ' ');
    headings += cell;
  }
  const auto count = static_cast<int32_t>(table.kinds.size());
  const int32_t heading_mode = sets ? 1 : 0, progress = 0, messages = 1;
  const int32_t first_heading = heading_count_ + 1;
  int32_t status = kReportDone;
  TXTRPT(work_, tpo_, "", "", &count, names.c_str(), ends.data(), table.kinds.data(), &heading_mode,
         headings.c_str(), &progress, &heading_blk_, &heading_count_, &line_count_, &messages,
         nullptr, &status);
  for (int32_t k = first_heading; k <= heading_count_; ++k)
    numbers_.add(getBlkInt(work_, tpo_, heading_blk_, k));
  return status == kReportDone;
}

bool ListReport::run(const std::string &object) {
  const bool blank_after = isSetKind(kind_) || isRowKind(kind_);
  for (const ListTable &table : tables(object)) {
    if (!write(table)) return false;
    if (blank_after) {
      outputBlankLine(tpo_, tpo_->TERMUNIT);
      ++line_count_;
    }
  }
  return true;
}

// ---- The reports over all scalar variables ----

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string padLeft(const std::string &text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string g16Text(double value) {
  char text[16];
  int32_t length = 0;
  FMTG16(text, &value, &length);
  return std::string(text, static_cast<size_t>(length));
}

// A bound as the report shows it: beyond the engine's infinity as a signed INFINITY.
std::string boundText(const TPOTYPE *tpo, double value, bool lower) {
  if (std::fabs(value) >= tpo->BIGNUM) return lower ? "-INFINITY" : "+INFINITY";
  return g16Text(value);
}

void writeScalarList(WORKAREA *work, TPOTYPE *tpo, bool all, bool titled, LineNumbers *numbers) {
  const NAMETAB &scalars = tpo->SCLNAMES;
  size_t longest = 8;
  for (int32_t k = 1; k <= scalars.COUNT; ++k)
    longest = std::max(longest, nameTableEntry(work, tpo, scalars, k).size());
  const size_t width = longest + 1;
  std::string title = padRight("VARIABLE", width) + padLeft("PRIMAL ", 17);
  if (all) {
    title += padLeft("DUAL ", 17) + padLeft("LOWER ", 17) + padLeft("UPPER ", 17) +
             padLeft("TYPE ", 5) + padLeft("CLASS ", 6);
  }
  const TPOUNIT unit = tpo->TERMUNIT;
  outputListText(tpo, unit, title);
  if (titled) numbers->add(1);
  for (int32_t j = 1; j <= scalars.COUNT; ++j) {
    std::string line = padRight(nameTableEntry(work, tpo, scalars, j), width) +
                       padLeft(g16Text(blockDblAt(work, tpo, tpo->VARPRIMAL, j)), 16);
    if (all) {
      double lower = blockDblAt(work, tpo, tpo->GENLOBLK, j);
      double upper = blockDblAt(work, tpo, tpo->GENUPBLK, j);
      // A free variable is stored with the upper bound at minus infinity and the lower at 0.
      if (upper <= -tpo->BIGNUM && lower == 0.0) {
        lower = -tpo->BIGNUM;
        upper = tpo->BIGNUM;
      }
      const bool integer = blockIntAt(work, tpo, tpo->GENINTBLK, j) == 1;
      line += " " + padLeft(g16Text(blockDblAt(work, tpo, tpo->VARREDCOST, j)), 16) + " " +
              padLeft(boundText(tpo, lower, true), 16) + " " +
              padLeft(boundText(tpo, upper, false), 16) + " " + (integer ? "I" : "C") + "    " +
              variableClassText(work, tpo, j);
    }
    outputListText(tpo, unit, line);
  }
}

// The digits of |value| to 8 significant places and the decimal exponent e of the first one
// (value = 0.d1d2...d8 x 10^e), after rounding.
void significantDigits(double value, std::string *digits, int32_t *exponent) {
  char text[32];
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 7);
  const std::string shown(text, result.ptr);  // d.ddddddde+XX
  *digits = shown.substr(0, 1) + shown.substr(2, 7);
  int32_t e = 0;
  const size_t mark = shown.find('e');
  std::from_chars(shown.data() + mark + (shown[mark + 1] == '+' ? 2 : 1),
                  shown.data() + shown.size(), e);
  *exponent = e + 1;
}

}  // namespace

void FMTG16(char *text, const double *value, int32_t *length) {
  const double v = std::isfinite(*value) ? *value : 0.0;
  std::string digits;
  int32_t e = 0;
  significantDigits(v, &digits, &e);
  std::string shown = v < 0 ? "-" : "";
  if (v == 0.0) {
    shown = "0.0000000";
  } else if (e >= 0 && e <= 8) {
    // The fixed form of G16.8 for 0.1 <= |value| < 10^8: 8 significant digits.
    shown += (e == 0 ? "0" : digits.substr(0, static_cast<size_t>(e))) + "." +
             digits.substr(static_cast<size_t>(e));
  } else {
    // The exponent form E16.8; an exponent of three digits takes the place of the letter.
    const int32_t magnitude = std::abs(e);
    std::string power = std::to_string(magnitude);
    if (power.size() < 2) power = "0" + power;
    shown += "0." + digits + (magnitude > 99 ? "" : "E") + (e < 0 ? "-" : "+") + power;
  }
  std::memset(text, ' ', 16);
  const size_t n = std::min<size_t>(shown.size(), 16);
  std::memcpy(text, shown.data(), n);
  *length = static_cast<int32_t>(n);
}

int32_t FINDSET(WORKAREA *work, TPOTYPE *tpo, const char *text, char *name, int32_t *length) {
  return SETBYNAME(work, tpo, text, name, length);
}

void SETTABLEREPORT(WORKAREA *work, TPOTYPE *tpo, const char *object, int32_t *count,
                    int32_t *lines) {
  LineNumbers numbers(lines, *count);
  *count = 0;
  const bool all = isListedText(object, "SETS:");
  int32_t first = 1, last = tpo->NSETS;
  if (!all) {
    char identifier[kNameLen + 1];
    int32_t length = 0;
    first = last = SETBYNAME(work, tpo, object, identifier, &length);
    if (first == 0) {
      showMessage(tpo, kUnexpectedMessage);
      return;
    }
  }
  int32_t written = 0;
  for (int32_t g = first; g <= last && fitsTable(work, tpo, g); ++g) {
    outputBlankLine(tpo, tpo->TERMUNIT);
    outputListText(tpo, tpo->OUTUNIT, titleText(all ? setName(work, tpo, g) : object));
    numbers.add(written + 2);
    int32_t table_lines = 0;
    if (!writeSetTable(work, tpo, g, 0, &table_lines)) break;
    written += table_lines + 2;
  }
  *count = numbers.written();
}

void ATTRTABLEREPORT(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t *flag,
                     int32_t *lines) {
  const int32_t capacity = *flag;
  *flag = 0;
  int32_t kind = kSymNone, a = 0;
  FNDSYM(work, tpo, name, &kind, &a);
  if (kind != kSymAttribute) {
    showMessage(tpo, kUnexpectedMessage);
    return;
  }
  const int32_t g = attributeSet(work, tpo, a);
  if (!fitsTable(work, tpo, g)) return;
  outputListText(tpo, tpo->OUTUNIT, titleText(nameTableEntry(work, tpo, tpo->ATTRNAMES, a)));
  if (capacity >= 1) {
    lines[0] = 1;
    *flag = 1;
  }
  int32_t table_lines = 0;
  writeSetTable(work, tpo, g, a - setFirstAttribute(work, tpo, g) + 1, &table_lines);
}

int32_t SETLISTREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, const int32_t *title_flag,
                      int32_t *lines, int32_t *count, const char *object) {
  const int32_t capacity = *count;
  *count = 0;
  if (*kind == kListAllScalarsPrimal || *kind == kListAllScalarsAll) {
    LineNumbers numbers(lines, capacity);
    writeScalarList(work, tpo, *kind == kListAllScalarsAll, *title_flag >= 0, &numbers);
    *count = numbers.written();
    return -1;
  }
  ListReport report(work, tpo, *kind, lines, capacity);
  const bool done = report.run(object);
  *count = report.written();
  return done ? -1 : 0;
}
