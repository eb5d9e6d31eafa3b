// The output routines of the calculation sections' data statements (calc_links.h): objects and
// output lists to caller memory (@POINTER), text files (@TEXT), workbooks (@OLE) and database
// tables (@ODBC).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/attribute_table.h"
#include "engine/datalinks/block_transpose.h"
#include "engine/datalinks/calc_link_support.h"
#include "engine/datalinks/calc_links.h"
#include "engine/datalinks/db_export.h"
#include "engine/datalinks/link_support.h"
#include "engine/datalinks/sheet_export.h"
#include "engine/datalinks/text_report.h"
#include "engine/display/report_format.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/io/value_export.h"
#include "engine/language/db_connection.h"
#include "engine/language/link_arguments.h"
#include "engine/language/link_basics.h"
#include "engine/language/literal_list.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// The largest pointer number.
constexpr double kMaxPointer = 2147483640.0;
// A pointer number of an output statement must be this close to a whole number.
constexpr double kPointerTolerance = 1e-6;
// The longest file name.
constexpr size_t kFileNameMax = 800;
// The name code of a text literal among the objects.
constexpr int32_t kCodeLiteral = 13;

std::vector<std::string> argumentTexts(const WORKAREA *work, const TPOTYPE *tpo,
                                       const int32_t *arguments, int32_t n) {
  std::vector<std::string> texts;
  for (int32_t k = 0; k < n; ++k) texts.push_back(argumentText(work, tpo, arguments[k]));
  return texts;
}

// The name of an object by its output kind: scalars 0 to 3, attributes 4 to 7, rows 8 to 11,
// sets 12, an index variable 26 by its number, a text literal 13 by its text (object: its first
// position in the text-literal store).
std::string objectName(const WORKAREA *work, const TPOTYPE *tpo, int32_t object, int32_t kind) {
  if (kind == kCodeLiteral) {
    const std::string literal =
        blockText(work, tpo, tpo->TXTLITBLK, object, int64_t{tpo->TXTLITCNT} - object + 1);
    return literal.substr(0, literal.find('\0'));
  }
  if (kind >= kLinkAttribute && kind < kLinkRow) {
    return nameTableEntry(work, tpo, tpo->ATTRNAMES, object);
  }
  if (kind >= kLinkRow && kind < kLinkSet) return nameTableEntry(work, tpo, tpo->ROWNAMES, object);
  if (kind == kLinkSet) return setName(work, tpo, object);
  if (kind == kLinkIndex) return std::to_string(object);
  return nameTableEntry(work, tpo, tpo->SCLNAMES, object);
}

// The object pairs (object, kind) of a statement; a first object below 1 is a special value.
struct Objects {
  std::vector<int32_t> numbers;
  std::vector<int32_t> kinds;
  int32_t special = 0;  // -1 to -4 for @STATUS() ... @OBJBND(), else 0
};

Objects readObjects(const int32_t *pairs, int32_t m) {
  Objects objects;
  for (int32_t k = 0; k < m; ++k) {
    if (pairs[2 * k] < 1) {
      objects.special = std::max(pairs[2 * k], -4);
      return objects;
    }
    objects.numbers.push_back(pairs[2 * k]);
    objects.kinds.push_back(pairs[2 * k + 1]);
  }
  return objects;
}

// ---- @POINTER ----

constexpr int32_t kPtrPutBadList = 1;
constexpr int32_t kPtrPutTextAmong = 2;
constexpr int32_t kPtrPutNoMemory = 3;
constexpr int32_t kPtrPutBadPointer = 4;
constexpr int32_t kPtrPutInternal = 5;
constexpr int32_t kPtrPutNoDuals = 6;
constexpr int32_t kPtrPutSubstituted = 7;
constexpr int32_t kPtrPutLengths = 8;
constexpr int32_t kPtrPutNoRanges = 9;

// The pointer number of an output: at least 1 and within 1e-6 of a whole number, to which it
// is rounded (truncating 2.9999999 would write into another pointer's memory).
int32_t outputPointer(TPOTYPE *tpo, double p, int32_t *number) {
  const double whole = std::round(p);
  if (!(p >= 1.0) || p > kMaxPointer || std::fabs(p - whole) > kPointerTolerance) {
    tpo->MSGINT[1] =
        std::isfinite(p) && std::fabs(p) <= kMaxPointer ? static_cast<int32_t>(std::trunc(p)) : 0;
    return kPtrPutBadPointer;
  }
  *number = static_cast<int32_t>(whole);
  return 0;
}

// The object names one after another, each ended by a NUL, with the position of each NUL;
// the index variables' values as the numbers that kind-26 objects name.
struct ObjectList {
  std::string names;
  std::vector<int32_t> ends;
  std::vector<int32_t> kinds;
  int32_t count = 0;  // the objects, or the special value
  std::vector<double> numbers;
};

ObjectList objectList(const WORKAREA *work, const TPOTYPE *tpo, const Objects &objects,
                      const int32_t *index_values) {
  ObjectList list;
  for (size_t k = 0; k < objects.numbers.size(); ++k) {
    list.names += objectName(work, tpo, objects.numbers[k], objects.kinds[k]) + '\0';
    list.ends.push_back(static_cast<int32_t>(list.names.size()));
  }
  list.kinds = objects.kinds;
  // The report routines read the first entry of each list even for a special value.
  list.names += '\0';
  list.ends.push_back(0);
  list.kinds.push_back(0);
  list.count =
      objects.special != 0 ? objects.special : static_cast<int32_t>(objects.numbers.size());
  if (index_values != nullptr) {
    list.numbers.assign(index_values, index_values + kEvalIndexMax);
  }
  list.numbers.push_back(0.0);
  return list;
}

// The report cells' statuses as the pointer output's.
int32_t cellStatus(int32_t status) {
  switch (status) {
    case kReportDone:
      return 0;
    case kReportUnknownName:
      return kPtrPutBadList;
    case kReportNoMemory:
      return kPtrPutNoMemory;
    case kReportNoDuals:
      return kPtrPutNoDuals;
    case kReportSubstituted:
      return kPtrPutSubstituted;
    case kReportLengths:
      return kPtrPutLengths;
    case kReportNoRanges:
      return kPtrPutNoRanges;
    default:
      return kPtrPutInternal;
  }
}

// The numbers of the objects' report table: values[(r - 1) * *cells + c] is cell c of row r.
int32_t gatherCells(WORKAREA *work, TPOTYPE *tpo, const Objects &objects,
                    const int32_t *index_values, std::vector<double> *values, int32_t *rows,
                    int32_t *cells) {
  const ObjectList list = objectList(work, tpo, objects, index_values);
  int32_t kind_blk = 0, ref_blk = 0, per_object_blk = 0, text_blk = 0, value_blk = 0;
  int32_t width_blk = 0, status = 0;
  RPTCELLS(work, tpo, &list.count, list.names.c_str(), list.ends.data(), list.kinds.data(),
           &kind_blk, &ref_blk, &per_object_blk, &text_blk, &value_blk, &width_blk, rows, cells,
           list.numbers.data(), &status);
  status = cellStatus(status);
  const int64_t total = status == 0 ? int64_t{*rows} * *cells : 0;
  for (int64_t k = 1; k <= total && status == 0; ++k) {
    if (getBlkInt(work, tpo, kind_blk, k) != kCellNumber) {
      // Only sets and literals give texts, and those were refused before.
      status = kPtrPutInternal;
    } else {
      values->push_back(getBlkDbl(work, tpo, value_blk, getBlkInt(work, tpo, ref_blk, k)));
    }
  }
  for (int32_t *blk : {&kind_blk, &ref_blk, &per_object_blk, &text_blk, &value_blk, &width_blk}) {
    RLSBLK(tpo, blk);
  }
  return status;
}

int32_t pointerSet(WORKAREA *work, TPOTYPE *tpo, double p, int32_t set) {
  int32_t text = 0, length = 0, names = 0;
  SETNAMES(work, tpo, &set, &text, &length, &names);
  int32_t status = names == kSetNamesDone       ? 0
                   : names == kSetNamesNoMemory ? kPtrPutNoMemory
                                                : kPtrPutInternal;
  int32_t number = 0;
  if (status == 0) status = outputPointer(tpo, p, &number);
  if (status == 0 && PUTPTRSET(&tpo->HOSTCTX, &number, &length, blkBytes(work, tpo, text)) > 0) {
    tpo->MSGINT[1] = number;
    status = kPtrPutBadPointer;
  }
  RLSBLK(tpo, &text);
  return status;
}

int32_t putValues(TPOTYPE *tpo, double p, int32_t count, const double *values) {
  int32_t number = 0;
  if (const int32_t st = outputPointer(tpo, p, &number); st != 0) return st;
  if (PUTPTRVALS(&tpo->HOSTCTX, &number, &count, values) > 0) {
    tpo->MSGINT[1] = number;
    return kPtrPutBadPointer;
  }
  return 0;
}

int32_t pointerOutput(WORKAREA *work, TPOTYPE *tpo, const double *pointers, const int32_t *pairs,
                      int32_t n, int32_t m, const int32_t *index_values) {
  if (n < 1 || m < 1) return kPtrPutBadList;
  if (n == 1 && m == 1 && pairs[1] == kLinkSet && pairs[0] >= 1 && pairs[0] <= tpo->NSETS) {
    return pointerSet(work, tpo, pointers[0], pairs[0]);
  }
  if (n > 1 && n != m) return kPtrPutBadList;
  for (int32_t k = 0; k < m; ++k) {
    if (pairs[2 * k] >= 1 && (pairs[2 * k + 1] == kLinkSet || pairs[2 * k + 1] == kCodeLiteral)) {
      return k == 0 ? kPtrPutBadList : kPtrPutTextAmong;
    }
  }
  const Objects objects = readObjects(pairs, m);
  std::vector<double> values;
  int32_t rows = 0, cells = 0;
  if (const int32_t st = gatherCells(work, tpo, objects, index_values, &values, &rows, &cells)) {
    return st;
  }
  if (rows == 0) return 0;
  if (n > 1) {
    std::vector<double> own(static_cast<size_t>(rows));
    for (int32_t k = 0; k < n; ++k) {
      for (int32_t r = 0; r < rows; ++r) {
        own[static_cast<size_t>(r)] =
            values[static_cast<size_t>(r) * static_cast<size_t>(cells) + static_cast<size_t>(k)];
      }
      if (const int32_t st = putValues(tpo, pointers[k], rows, own.data()); st != 0) return st;
    }
    return 0;
  }
  // One pointer takes the table row by row: every object's first value, then every second.
  return putValues(tpo, pointers[0], static_cast<int32_t>(values.size()), values.data());
}

// ---- @TEXT ----

constexpr int32_t kTxtPutNoFile = 1;
constexpr int32_t kTxtPutTableDims = 9;
constexpr int32_t kTxtPutTableWide = 10;

// The output list's items as text (writeTextItems cuts the stream into lines and pieces),
// numbers in the report format.
void writeList(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit) {
  const auto items = static_cast<size_t>(std::max(tpo->OUTITEMCNT, 0));
  writeTextItems(tpo, unit, items, [work, tpo](size_t i, std::string *buffer) {
    int64_t pair[2] = {0, 0};
    std::memcpy(pair, blkBytes(work, tpo, tpo->OUTITEMBLK) + 16 * static_cast<int64_t>(i),
                sizeof pair);
    if (pair[0] == 1) {
      *buffer += blkBytes(work, tpo, tpo->OUTTEXTBLK) + pair[1] - 1;
      return;
    }
    const double value = getBlkDbl(work, tpo, tpo->OUTNUMBLK, pair[1]);
    char field[32];
    const int32_t width = sizeof field, no_align = 0;
    std::memset(field, ' ', sizeof field);
    FMTNUM(tpo, &value, field, &width, &no_align);
    const std::string text(field, sizeof field);
    *buffer += text.substr(std::min(text.find_first_not_of(' '), text.size()));
  });
}

// ---- @OLE ----

constexpr int32_t kOlePutNoFile = 1;
constexpr int32_t kOlePutNoMemory = 3;
constexpr int32_t kOlePutNoWorkbook = 4;
constexpr int32_t kOlePutNoLink = 6;
constexpr int32_t kOlePutParser = 10;
constexpr int32_t kOlePutRangeCount = 11;
constexpr int32_t kOlePutLinkFailure = 16;
constexpr int32_t kOlePutTooSmall = 17;
constexpr int32_t kOlePutNoRange = 18;
constexpr int32_t kOlePutDiscontinuous = 19;

// The output list dealt to the ranges in turn: range j of r takes items j, j + r, ...
// With two ranges or more there must be one range per item of an output row.
int32_t sheetList(WORKAREA *work, TPOTYPE *tpo, const std::vector<std::string> &arguments,
                  int32_t per_row) {
  const auto r = static_cast<int32_t>(arguments.size()) - 1;
  const int32_t count = tpo->OUTITEMCNT;
  if (r < 1 || per_row < 1 || (r > 1 && r != per_row)) {
    tpo->MSGINT[1] = r;
    tpo->MSGINT[2] = per_row;
    return kOlePutRangeCount;
  }
  if (count < 1) return 0;
  if (count % r != 0) {
    // Dealing by whole turns only: a last, partial turn would be lost without a word.
    tpo->MSGINT[1] = r;
    tpo->MSGINT[2] = count;
    return kOlePutRangeCount;
  }
  // The items' values, copied out of the work memory so that their addresses stay put.
  std::vector<std::string> texts(static_cast<size_t>(count));
  std::vector<double> numbers(static_cast<size_t>(count));
  int32_t kinds_blk = 0, addresses_blk = 0;
  const auto release = [&] {
    RLSBLK(tpo, &kinds_blk);
    RLSBLK(tpo, &addresses_blk);
  };
  if (setBlock(work, tpo, kTypeInt, count, &kinds_blk) != kBlkGranted ||
      setBlock(work, tpo, kTypeWord8, count, &addresses_blk) != kBlkGranted) {
    release();
    return kOlePutNoMemory;
  }
  for (int32_t i = 0; i < count; ++i) {
    int64_t pair[2] = {0, 0};
    std::memcpy(pair, blkBytes(work, tpo, tpo->OUTITEMBLK) + 16 * int64_t{i}, sizeof pair);
    const auto k = static_cast<size_t>(i);
    const void *address = nullptr;
    if (pair[0] == 1) {
      texts[k] = blkBytes(work, tpo, tpo->OUTTEXTBLK) + pair[1] - 1;
      address = texts[k].c_str();
    } else {
      numbers[k] = getBlkDbl(work, tpo, tpo->OUTNUMBLK, pair[1]);
      address = &numbers[k];
    }
    putBlkInt(work, tpo, kinds_blk, i + 1, pair[0] == 1 ? XLX_ITEM_TEXT : XLX_ITEM_NUMBER);
    std::memcpy(blkBytes(work, tpo, addresses_blk) + 8 * int64_t{i}, &address, sizeof address);
  }
  const int32_t p = count / r;
  int32_t failed = 0;
  TRNSPA(work, tpo, &addresses_blk, &p, &r, &failed);
  if (failed == 0) TRNSPI(work, tpo, &kinds_blk, &p, &r, &failed);
  if (failed != 0) {
    release();
    return kOlePutNoMemory;
  }
  std::vector<int> kinds(static_cast<size_t>(count));
  std::vector<const void *> addresses(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    kinds[static_cast<size_t>(i)] = getBlkInt(work, tpo, kinds_blk, i + 1);
    std::memcpy(&addresses[static_cast<size_t>(i)],
                blkBytes(work, tpo, addresses_blk) + 8 * int64_t{i}, sizeof(void *));
  }
  release();
  if (XLXINIT(&tpo->XLSESSION) == 0) return kOlePutNoLink;
  std::string book = arguments[0];
  if (book.empty()) {
    char active[XLX_TEXT_CAPACITY] = {};
    if (!ACTWBK(tpo, active) || active[0] == '\0') return kOlePutNoWorkbook;
    book = active;
  }
  if (XLXOPENFILE(&tpo->XLSESSION, book.c_str()) == 0) {
    setMessageText(tpo, book);
    return kOlePutNoFile;
  }
  const std::vector<std::string> ranges(arguments.begin() + 1, arguments.end());
  int32_t found = 0, mismatches = 0;
  int64_t transferred = 0;
  for (int32_t j = 0; j < r; ++j) {
    const std::string &range = ranges[static_cast<size_t>(j)];
    const size_t first = static_cast<size_t>(j) * static_cast<size_t>(p);
    const int fill_out = tpo->FILOUT;
    int cells = 0, written = 0;
    switch (XLXMIXEDRANGEWRITE(&tpo->XLSESSION, range.c_str(), &p, kinds.data() + first,
                               addresses.data() + first, &fill_out, &cells, &written)) {
      case XLX_OK:
        break;
      case XLX_RANGE_NOT_FOUND:
        setMessageText2(tpo, range);
        return kOlePutNoRange;
      case XLX_WORKBOOK_NOT_READY:
        return kOlePutNoLink;
      case XLX_RANGE_NOT_CONTIGUOUS:
        setMessageText2(tpo, range);
        return kOlePutDiscontinuous;
      default:
        return kOlePutLinkFailure;
    }
    if (cells > 0) ++found;
    if (cells != written) ++mismatches;
    transferred += written;
    if (cells < p) {
      // The count of this range, not of the whole list, is what did not fit.
      tpo->MSGINT[1] = cells;
      tpo->MSGINT[2] = p;
      setMessageText2(tpo, range);
      return kOlePutTooSmall;
    }
  }
  if (tpo->TERSEO == 0) OLESUMRY(tpo, book, ranges, found, mismatches, transferred);
  return 0;
}

int32_t sheetStatus(int32_t parsed) {
  switch (parsed) {
    case 1:
      return kOlePutNoMemory;
    case 2:
      return kOlePutRangeCount;
    case 3:
      return 14;
    case 4:
      return kOlePutNoWorkbook;
    case 5:
      return 5;
    case 6:
      return kOlePutLinkFailure;
    case 7:
      return kOlePutNoFile;
    case 8:
      return kOlePutNoRange;
    default:
      return kOlePutParser;
  }
}

// Objects into ranges: the argument list completed, then the workbook export.
int32_t sheetObjects(WORKAREA *work, TPOTYPE *tpo, std::vector<std::string> arguments,
                     const Objects &objects, const int32_t *index_values) {
  const bool special = objects.special != 0;
  std::vector<int32_t> numbers = objects.numbers, kinds = objects.kinds, sets, classes;
  if (special) {
    numbers.assign(1, objects.special);
    kinds.assign(1, 0);
  }
  for (size_t k = 0; k < numbers.size(); ++k) {
    const bool set = kinds[k] == kLinkSet;
    sets.push_back(set ? numbers[k] : 0);
    classes.push_back(!set ? 0 : setDimension(work, tpo, numbers[k]) == 0 ? 4 : 5);
  }
  int32_t entries = 0, d = 0;
  const int32_t parsed =
      sheetArguments(work, tpo, false, numbers, kinds, sets, classes, &arguments, &entries, &d);
  if (parsed == kSheetDescriptorsNoMemory) return kOlePutNoMemory;
  if (parsed != kSheetArgsDone) return sheetStatus(parsed);
  if (arguments.size() < 2) return kOlePutRangeCount;
  std::string names;
  std::vector<int32_t> name_ends;
  for (size_t k = 0; k < objects.numbers.size(); ++k) {
    names += objectName(work, tpo, objects.numbers[k], objects.kinds[k]);
    name_ends.push_back(static_cast<int32_t>(names.size()));
  }
  std::string ranges;
  std::vector<int32_t> range_ends;
  for (size_t k = 1; k < arguments.size(); ++k) {
    ranges += arguments[k];
    range_ends.push_back(static_cast<int32_t>(ranges.size()));
  }
  std::vector<int32_t> codes = objects.kinds;
  // The export reads the first entry of each list even for a special value.
  name_ends.push_back(0);
  range_ends.push_back(0);
  codes.push_back(0);
  const int32_t n = special ? objects.special : static_cast<int32_t>(objects.numbers.size());
  const auto num_ranges = static_cast<int32_t>(arguments.size()) - 1;
  const int32_t show = 0;
  int32_t status = 0;
  COMPACT(work, tpo);
  EXPORTX(work, tpo, arguments[0].c_str(), &n, names.c_str(), &num_ranges, ranges.c_str(),
          name_ends.data(), range_ends.data(), codes.data(), &show, index_values, &status);
  return status;
}

// ---- @ODBC ----

constexpr int32_t kDbPutNoMemory = 3;
constexpr int32_t kDbPutSource = 4;
constexpr int32_t kDbPutBadList = 11;

int32_t databaseObjects(WORKAREA *work, TPOTYPE *tpo, const std::vector<std::string> &given,
                        const Objects &objects, const int32_t *index_values) {
  const bool special = objects.special != 0;
  std::vector<int32_t> numbers = objects.numbers, kinds = objects.kinds;
  if (special) {
    numbers.assign(1, objects.special);
    kinds.assign(1, 0);
  }
  const auto r = static_cast<int32_t>(numbers.size());
  LiteralBlocks list;
  if (!writeLiterals(work, tpo, given, &list)) return kDbPutNoMemory;
  auto count = static_cast<int32_t>(given.size());
  int32_t kept = 0, parsed = 0;
  char *dsn = nullptr, *table = nullptr, *columns = nullptr;
  ODBCARG3(work, tpo, &r, &list.end_blk, &list.text_blk, &count, &list.end_capacity,
           &list.text_capacity, numbers.data(), kinds.data(), &dsn, &table, &columns, &kept,
           &parsed);
  std::vector<std::string> texts;
  for (const Literal &l : readLiterals(work, tpo, list.end_blk, list.text_blk, count)) {
    texts.push_back(l.value_or(""));
  }
  RLSBLK(tpo, &list.end_blk);
  RLSBLK(tpo, &list.text_blk);
  switch (parsed) {
    case kDbArgsDone:
      break;
    case kDbArgsBadList:
      return kDbPutBadList;
    case kDbArgsNoMemory:
      return kDbPutNoMemory;
    case kDbArgsLengths:
      return 8;
    case kDbArgsIndexName:
      return 2;
    default:
      return 7;
  }
  if (texts.size() < 3) return kDbPutBadList;
  const auto dsn_length = static_cast<int32_t>(texts[0].size());
  int32_t connected = 0;
  OPENODBC(work, tpo, texts[0].c_str(), &dsn_length, &connected);
  // A link that cannot start is a failure of the data source, shown with its reason.
  if (connected != kOdbcConnected) return kDbPutSource;
  std::string names;
  for (size_t k = 0; k < objects.numbers.size(); ++k) {
    names += objectName(work, tpo, objects.numbers[k], objects.kinds[k]) + '\0';
  }
  names += '\0';
  std::string column_list;
  for (size_t k = 2; k < texts.size(); ++k) column_list += texts[k] + '\0';
  column_list += '\0';
  int32_t kind_blk = 0;
  if (!objects.kinds.empty()) {
    if (setBlock(work, tpo, kTypeInt, static_cast<int32_t>(objects.kinds.size()), &kind_blk) !=
        kBlkGranted) {
      RLSBLK(tpo, &kind_blk);
      return kDbPutNoMemory;
    }
    for (size_t k = 0; k < objects.kinds.size(); ++k) {
      putBlkInt(work, tpo, kind_blk, static_cast<int64_t>(k) + 1, objects.kinds[k]);
    }
  }
  COMPACT(work, tpo);
  const int32_t n = special ? objects.special : static_cast<int32_t>(objects.numbers.size());
  const auto table_length = static_cast<int32_t>(texts[1].size());
  const int32_t show = 0;
  int32_t status = 0;
  ODBCEXP(work, tpo, &n, texts[0].c_str(), &dsn_length, texts[1].c_str(), &table_length,
          names.c_str(), column_list.c_str(), &kind_blk, &show, index_values, &status);
  RLSBLK(tpo, &kind_blk);
  return status;
}

// The file a text output writes, opened for that output alone (the files open in the file table
// while a calculation section runs are files being read, the model's includes); no name: the
// output unit. False, the name in MSGTEXT, when it does not open.
bool openOutputFile(TPOTYPE *tpo, const char *name, char mode, TPOUNIT *unit, std::FILE **opened) {
  *unit = tpo->OUTUNIT;
  *opened = nullptr;
  if (name[0] == '\0') return true;
  *opened = CFOPEN(name, mode == 'A' || mode == 'a' ? "at" : "wt");
  if (*opened == nullptr) {
    setMessageText(tpo, name);
    return false;
  }
  *unit = fileUnit(*opened);
  return true;
}

// The last lines reach the file when it closes; a failure then keeps the old file.
void closeOutputFile(TPOTYPE *tpo, std::FILE **opened) {
  if (*opened != nullptr && CFCLOSE(opened) != 0) reportWriteFailure(tpo);
}

// @TABLE to a file: the descriptor words after the mark pair.
int32_t textTable(WORKAREA *work, TPOTYPE *tpo, const char *name, char mode, const int32_t *pairs) {
  const int32_t count = pairs[1];
  int32_t read = 0;
  const TableLayout layout =
      readTableLayout(work, tpo, [&] { return read < count ? pairs[2 + read++] : 0; });
  if (layout.order.size() > static_cast<size_t>(kTableMaxDims)) {
    tpo->MSGINT[1] = kTableMaxDims;
    return kTxtPutTableDims;
  }
  TPOUNIT unit = 0;
  std::FILE *opened = nullptr;
  if (!openOutputFile(tpo, name, mode, &unit, &opened)) return kTxtPutNoFile;
  const int32_t status = printTable(work, tpo, layout, &unit);
  closeOutputFile(tpo, &opened);
  if (status == kTableTooManyDims) return kTxtPutTableDims;
  return status == kTableTooWide ? kTxtPutTableWide : 0;
}

}  // namespace

void CPTRPUT(WORKAREA *work, TPOTYPE *tpo, const double *pointers, const int32_t *pairs,
             const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status) {
  *status = pointerOutput(work, tpo, pointers, pairs, *n, *m, index_values);
}

void CWRTLIST(WORKAREA *work, TPOTYPE *tpo, const char *name, const char *mode, int32_t *status) {
  *status = 0;
  TPOUNIT unit = 0;
  std::FILE *opened = nullptr;
  if (!openOutputFile(tpo, name, *mode, &unit, &opened)) {
    *status = kTxtPutNoFile;
    return;
  }
  writeList(work, tpo, unit);
  closeOutputFile(tpo, &opened);
}

void CTXTPUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments, const int32_t *pairs,
             const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status) {
  const std::vector<std::string> texts = argumentTexts(work, tpo, arguments, *n);
  const std::string file = texts.empty() ? std::string() : texts[0];
  if (file.size() >= kFileNameMax) {
    // A longer name would be cut and another file written.
    setMessageText(tpo, file);
    *status = kTxtPutNoFile;
    return;
  }
  // A second argument that starts with "A" or "a" ("a", "APPEND") appends; any other replaces
  // the file. Taking only the one-letter form made "APPEND" wipe the file it meant to extend.
  const bool append =
      texts.size() == 2 && !texts[1].empty() && (texts[1][0] == 'A' || texts[1][0] == 'a');
  const char mode = append ? 'A' : 'W';
  if (*m < 1) {
    CWRTLIST(work, tpo, file.c_str(), &mode, status);
    return;
  }
  if (pairs[0] == kLinkTableMark) {
    *status = textTable(work, tpo, file.c_str(), mode, pairs);
    return;
  }
  const ObjectList list = objectList(work, tpo, readObjects(pairs, *m), index_values);
  const int32_t no_headings = -1, no_progress = 0, no_messages = 0;
  int32_t heading_blk = 0, heading_count = 0, line_count = 0;
  TXTRPT(work, tpo, file.c_str(), &mode, &list.count, list.names.c_str(), list.ends.data(),
         list.kinds.data(), &no_headings, nullptr, &no_progress, &heading_blk, &heading_count,
         &line_count, &no_messages, list.numbers.data(), status);
  RLSBLK(tpo, &heading_blk);
}

void COLEPUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments, const int32_t *pairs,
             const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status) {
  const std::vector<std::string> texts = argumentTexts(work, tpo, arguments, *n);
  if (*m < 1) {
    *status = *n < 2 ? kOlePutRangeCount : sheetList(work, tpo, texts, pairs[0]);
    return;
  }
  *status = sheetObjects(work, tpo, texts, readObjects(pairs, *m), index_values);
}

void CODBCPUT(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments, const int32_t *pairs,
              const int32_t *n, const int32_t *m, const int32_t *index_values, int32_t *status) {
  if (*m < 1) {
    *status = kDbPutBadList;
    return;
  }
  *status = databaseObjects(work, tpo, argumentTexts(work, tpo, arguments, *n),
                            readObjects(pairs, *m), index_values);
}
