// RUNOUTPUT, the output operations after a solve (output_operations.h).
#include "engine/datalinks/output_operations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/file_table.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/numtext.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/attribute_table.h"
#include "engine/datalinks/db_export.h"
#include "engine/datalinks/link_support.h"
#include "engine/datalinks/sheet_export.h"
#include "engine/datalinks/text_report.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/io/value_export.h"
#include "engine/language/db_connection.h"
#include "engine/language/link_basics.h"
#include "ext/dblink/dblink.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// The largest pointer number.
constexpr double kMaxPointer = 2147483640.0;

// Link kinds of the operation list.
constexpr int32_t kLinkText = 1;
constexpr int32_t kLinkSheet = 2;
constexpr int32_t kLinkDatabase = 3;
constexpr int32_t kLinkSheetVariant = 4;
constexpr int32_t kLinkPointer = 5;
// Forms, told by the third word.
constexpr int32_t kFormList = -2;
constexpr int32_t kFormTable = -3;
// The name code of a set's member names, and of a text literal (text reports only).
constexpr int32_t kCodeSet = 12;
constexpr int32_t kCodeLiteral = 13;

// The message that shows each status.
int32_t messageOf(int32_t status) {
  switch (status) {
    case kOutputNoMemory:
      return 0;
    case kOutputFileTableFull:
      return 47;
    case kOutputArithmetic:
      return 211;
    case kOutputNoElement:
      return 70;
    case kOutputNotText:
      return 216;
    case kOutputBadName:
      return 212;
    case kOutputWrongKind:
      return 217;
    case kOutputNoRow:
      return 219;
    case kOutputNoDuals:
      return 140;
    case kOutputNoRanges:
      return 184;
    case kOutputTextMix:
      return 220;
    case kOutputTooManyTexts:
      return 221;
    case kOutputNotReference:
      return 222;
    case kOutputLinkFailure:
      return 30;
    case kOutputNoFile:
      return 48;
    case kOutputNoRange:
      return 53;
    case kOutputDynamicRange:
      return 223;
    case kOutputRangeTooSmall:
      return 224;
    case kOutputDbFailure:
      return 38;
    case kOutputBadFormat:
      return 236;
    case kOutputRangeMissing:
      return 13;
    case kOutputWorkbookNotReady:
      return 133;
    case kOutputDiscontinuous:
      return 27;
    case kOutputRangeCount:
      return 167;
    case kOutputTextReport:
      return 136;
    case kOutputBadPointer:
      return 144;
    case kOutputPointerValues:
      return 145;
    case kOutputPointerRefused:
      return 107;
    case kOutputTableDims:
      return 238;
    case kOutputTableWide:
      return 239;
    default:
      return -1;  // reported already, or by the interpreter itself
  }
}

// The run's status for a status of the instruction interpreter.
int32_t statusOfEvaluation(int32_t status) {
  switch (status) {
    case kEvalIllegalCode:
    case kEvalDomain:
      return kOutputArithmetic;
    case kEvalNoElement:
      return kOutputNoElement;
    case kEvalNotText:
      return kOutputNotText;
    case kEvalWrongKind:
      return kOutputWrongKind;
    case kEvalTooManyTexts:
      return kOutputTooManyTexts;
    case kEvalNoMemory:
      return kOutputNoMemory;
    case kEvalTooComplex:
      return kOutputTooComplex;
    case kEvalBadName:
      return kOutputBadName;
    case kEvalNoRow:
      return kOutputNoRow;
    case kEvalNotReference:
      return kOutputNotReference;
    case kEvalNoDuals:
      return kOutputNoDuals;
    case kEvalNoRanges:
      return kOutputNoRanges;
    case kEvalTextMix:
      return kOutputTextMix;
    case kEvalBadFormat:
      return kOutputBadFormat;
    default:
      return kOutputReported;
  }
}

// One output item: a text or a number.
struct Item {
  bool is_text = false;
  std::string text;
  double number = 0.0;
};

// The words of one operation, read from the front.
class Words {
 public:
  explicit Words(std::vector<int32_t> words) : words_(std::move(words)) {}
  // Word i (one-based); 0 past the end.
  int32_t at(size_t i) const { return i >= 1 && i <= words_.size() ? words_[i - 1] : 0; }
  int32_t next() { return at(++read_); }
  void skip(size_t n) { read_ += n; }
  // The text from the next word up to its terminating word 0.
  std::string text() {
    std::string t;
    for (int32_t w; (w = next()) != 0;) t.push_back(static_cast<char>(w));
    return t;
  }
  // Texts up to the word 0 that ends the list (or the operation's end).
  std::vector<std::string> textList() {
    std::vector<std::string> texts;
    while (read_ < words_.size() && at(read_ + 1) != 0) texts.push_back(text());
    ++read_;
    return texts;
  }
  void seek(size_t i) { read_ = i; }

 private:
  std::vector<int32_t> words_;
  size_t read_ = 0;
};

// The objects an export names: their count (below 0 a special value, which names none), then
// their numbers and their name codes.
struct ObjectList {
  int32_t n = 0;
  std::vector<int32_t> numbers, codes;
};

ObjectList readObjects(Words *w) {
  ObjectList list;
  list.n = w->next();
  const int32_t objects = std::max(list.n, 0);
  for (int32_t i = 0; i < objects; ++i) list.numbers.push_back(w->next());
  for (int32_t i = 0; i < objects; ++i) list.codes.push_back(w->next());
  return list;
}

// The texts one after another, with the end of each in *ends: the form the reports and exports
// take lists of names in.
std::string joinTexts(const std::vector<std::string> &texts, std::vector<int32_t> *ends) {
  std::string joined;
  for (const std::string &t : texts) {
    joined += t;
    ends->push_back(static_cast<int32_t>(joined.size()));
  }
  return joined;
}

class OutputRun {
 public:
  OutputRun(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  // Runs operation k; a status.
  int32_t operation(int32_t k);

 private:
  int32_t listForm(Words *w, int32_t kind);
  int32_t table(Words *w);
  int32_t evaluate(int32_t expression, bool line_feeds, std::vector<Item> *items);
  int32_t openFile(const std::string &name, const char *mode, TPOUNIT *unit);
  int32_t writeText(Words *w, const std::string &target, const std::vector<Item> &items);
  int32_t writeSheet(const std::string &book, const std::vector<std::string> &ranges,
                     const std::vector<Item> &items, int32_t per_row);
  int32_t writeTable(const std::string &dsn, const std::string &table,
                     const std::vector<std::string> &columns, const std::vector<Item> &items);
  std::string objectName(int32_t number, int32_t code) const;
  std::vector<std::string> objectNames(const ObjectList &list) const;
  int32_t textReport(Words *w);
  int32_t exportSheet(Words *w, int32_t kind);
  int32_t exportTable(Words *w);
  int32_t pointer(Words *w);
  int32_t pointerNumber(const std::string &text, int32_t *number);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t operation_ = 0;
};

int32_t OutputRun::operation(int32_t k) {
  operation_ = k;
  const int32_t first = k == 1 ? 1 : getBlkInt(work_, tpo_, tpo_->OUTOPIDX, k - 1) + 1;
  const int32_t last = getBlkInt(work_, tpo_, tpo_->OUTOPIDX, k);
  std::vector<int32_t> words;
  for (int32_t p = first; p <= last; ++p)
    words.push_back(getBlkInt(work_, tpo_, tpo_->OUTOPSBLK, p));
  Words w(std::move(words));
  const int32_t kind = w.at(1);
  if (kind < kLinkText || kind > kLinkPointer) return kOutputDone;
  if (w.at(3) == kFormList) {
    w.seek(1);
    return listForm(&w, kind);
  }
  if (w.at(3) == kFormTable) return kind == kLinkText ? table(&w) : kOutputDone;
  w.seek(1);
  switch (kind) {
    case kLinkSheet:
    case kLinkSheetVariant:
      return exportSheet(&w, kind);
    case kLinkDatabase:
      return exportTable(&w);
    case kLinkText:
      return textReport(&w);
    default:
      return pointer(&w);
  }
}

// The list is evaluated, then written by link kind: kind 1 to a file or the screen, 2 to
// workbook ranges, 3 to table columns.
int32_t OutputRun::listForm(Words *w, int32_t kind) {
  const int32_t per_row = w->next();
  w->skip(1);
  const int32_t expression = w->next();
  const std::string target = w->text();
  std::vector<Item> items;
  if (const int32_t status = evaluate(expression, !target.empty(), &items); status != 0) {
    return status;
  }
  if (kind > kLinkDatabase) return kOutputDone;
  switch (kind) {
    case kLinkText:
      return writeText(w, target, items);
    case kLinkSheet:
      return writeSheet(target, w->textList(), items, per_row);
    default: {
      const std::string table = w->text();
      std::vector<std::string> columns;
      for (int32_t c = 0; c < per_row; ++c) columns.push_back(w->text());
      return writeTable(target, table, columns, items);
    }
  }
}

// Runs @WRITE list `expression` into the output items and copies them out.
int32_t OutputRun::evaluate(int32_t expression, bool line_feeds, std::vector<Item> *items) {
  if (expression < 1 || expression > tpo_->NUMWRT) {
    showMessage(tpo_, 142);
    return kOutputReported;
  }
  const int32_t from = getBlkInt(work_, tpo_, tpo_->WRTPTR, expression);
  const int32_t to = getBlkInt(work_, tpo_, tpo_->WRTPTR, expression + 1);
  // The list runs from a copy: its jumps are relative, and the interpreter may move blocks.
  std::vector<int32_t> code;
  for (int32_t p = from; p < to; ++p) code.push_back(getBlkInt(work_, tpo_, tpo_->WRTBLK, p));
  if (code.empty()) return kOutputDone;
  COMPACT(work_, tpo_);
  const int32_t start = 1, none = 0;
  const auto end = static_cast<int32_t>(code.size());
  const int32_t options = line_feeds ? 1 : 0;
  int32_t stop = 0, status = 0;
  double accumulator = 0.0, result = 0.0;
  EVALIL(work_, tpo_, code.data(), &start, &end, nullptr, &none, nullptr, &stop, &options, &status,
         &accumulator, &result);
  if (status != kEvalOk) {
    tpo_->MSGINT[3] = stop;
    if (status == kEvalBadFormat) tpo_->MSGINT[1] = operation_;
    return statusOfEvaluation(status);
  }
  const char *pairs = blkBytes(work_, tpo_, tpo_->OUTITEMBLK);
  for (int32_t i = 0; i < tpo_->OUTITEMCNT; ++i) {
    int64_t pair[2] = {0, 0};
    std::memcpy(pair, pairs + 16 * int64_t{i}, sizeof pair);
    Item item;
    item.is_text = pair[0] == 1;
    if (item.is_text) {
      item.text = blkBytes(work_, tpo_, tpo_->OUTTEXTBLK) + pair[1] - 1;
    } else {
      item.number = getBlkDbl(work_, tpo_, tpo_->OUTNUMBLK, pair[1]);
    }
    items->push_back(std::move(item));
  }
  return kOutputDone;
}

// The open file of that name, or the file opened now and entered in the file table.
int32_t OutputRun::openFile(const std::string &name, const char *mode, TPOUNIT *unit) {
  const int32_t to_nul = 0;
  if (const int32_t k = FINDFILE(tpo_, name.c_str(), &to_nul); k > 0) {
    *unit = static_cast<TPOUNIT>(tpo_->FILES.ENTRY[k].HANDLE);
    return kOutputDone;
  }
  std::FILE *file = CFOPEN(name.c_str(), mode);
  setMessageText(tpo_, name);
  if (file == nullptr) return kOutputNoFile;
  auto handle = reinterpret_cast<int64_t>(file);
  if (ADDFILE(tpo_, name.c_str(), &to_nul, &handle) != 0) return kOutputFileTableFull;
  *unit = fileUnit(file);
  return kOutputDone;
}

// Items go out one after another with nothing between them: texts as they stand, numbers in
// their shortest exact form (writeTextItems cuts the stream into lines and pieces).
int32_t OutputRun::writeText(Words *w, const std::string &target, const std::vector<Item> &items) {
  const int32_t mode = w->next();
  TPOUNIT unit = tpo_->OUTUNIT;
  if (!target.empty()) {
    const bool append = mode == 'A' || mode == 'a';
    if (const int32_t status = openFile(target, append ? "a+" : "w+", &unit); status != 0) {
      return status;
    }
  }
  writeTextItems(tpo_, unit, items.size(), [&items](size_t i, std::string *buffer) {
    const Item &item = items[i];
    if (item.is_text) {
      *buffer += item.text;
      return;
    }
    if (item.number < 0.0 || std::isnan(item.number)) *buffer += '-';
    const double magnitude = std::fabs(item.number);
    char field[32];
    int32_t length = 0;
    FMTREAL(&magnitude, field, &length);
    buffer->append(field + 24 - length, static_cast<size_t>(length));
  });
  return kOutputDone;
}

// @TABLE: one attribute or set as a table, to a file or the output unit. The words: set,
// attribute, layout (1 as declared, 2 with the count of dimensions across, 3 in the order given,
// 4 both), the order, the count, the file name and its mode.
int32_t OutputRun::table(Words *w) {
  w->seek(3);
  const TableLayout layout = readTableLayout(work_, tpo_, [w] { return w->next(); });
  if (layout.order.size() > static_cast<size_t>(kTableMaxDims)) {
    tpo_->MSGINT[1] = kTableMaxDims;
    return kOutputTableDims;
  }
  const std::string file = w->text();
  const int32_t mode = w->next();
  TPOUNIT unit = tpo_->OUTUNIT;
  if (!file.empty()) {
    const bool append = mode == 'A' || mode == 'a';
    if (const int32_t status = openFile(file, append ? "at" : "wt", &unit); status != 0) {
      return status;
    }
  }
  const int32_t status = printTable(work_, tpo_, layout, &unit);
  if (status == kTableTooManyDims) return kOutputTableDims;
  if (status == kTableTooWide) return kOutputTableWide;
  return kOutputDone;
}

// Range j of r receives items j, j + r, j + 2r, ...; a range naming one cell is the corner of a
// range built to hold its items.
int32_t OutputRun::writeSheet(const std::string &book, const std::vector<std::string> &ranges,
                              const std::vector<Item> &items, int32_t per_row) {
  if (items.empty()) return kOutputDone;
  if (ranges.empty()) {
    // The compiler always names a range; a list without one is a corrupt operation.
    showMessage(tpo_, 142);
    return kOutputReported;
  }
  if (XLXINIT(&tpo_->XLSESSION) == 0) return kOutputLinkFailure;
  if (XLXOPENFILE(&tpo_->XLSESSION, book.c_str()) == 0) {
    setMessageText(tpo_, book);
    return kOutputNoFile;
  }
  const size_t r = ranges.size();
  if (items.size() % r != 0) {
    // Dealing by whole rows only: a last, partial turn would be lost without a word.
    tpo_->MSGINT[1] = tpo_->MSGINT[2] = 0;
    return kOutputRangeCount;
  }
  const size_t p = items.size() / r;
  const auto total = static_cast<int32_t>(items.size());
  const int32_t columns_per_row = std::max(per_row, 1);
  int32_t found = 0, mismatches = 0;
  int64_t transferred = 0;
  for (size_t j = 0; j < r; ++j) {
    std::string range = ranges[j];
    setMessageText2(tpo_, range);
    int cells = 0;
    XLXGETCELLCOUNT(&tpo_->XLSESSION, range.c_str(), &cells);
    if (cells == 0) return kOutputNoRange;
    if (cells == 1) {
      char sheet[512] = {};
      int row = 0, column = 0, rows_in = 0, columns_in = 0;
      const int info = XLXGETRANGEINFO(&tpo_->XLSESSION, range.c_str(), sheet, &row, &column,
                                       &rows_in, &columns_in);
      if (info == 1) return kOutputNoRange;
      if (info == 2) return kOutputLinkFailure;
      const int rows = std::max(total / columns_per_row, 1);
      const int width = r == 1 ? columns_per_row : 1;
      char address[512] = {};
      if (XLXBUILDRANGE(&tpo_->XLSESSION, sheet, &row, &column, &rows, &width, address) == 0) {
        return kOutputDynamicRange;
      }
      range = address;
    }
    std::vector<int> kinds;
    std::vector<const void *> addresses;
    for (size_t i = j; kinds.size() < p; i += r) {
      kinds.push_back(items[i].is_text ? XLX_ITEM_TEXT : XLX_ITEM_NUMBER);
      addresses.push_back(items[i].is_text ? static_cast<const void *>(items[i].text.c_str())
                                           : &items[i].number);
    }
    const auto count = static_cast<int>(p);
    const int fill_out = tpo_->FILOUT;
    int written = 0;
    cells = 0;
    switch (XLXMIXEDRANGEWRITE(&tpo_->XLSESSION, range.c_str(), &count, kinds.data(),
                               addresses.data(), &fill_out, &cells, &written)) {
      case XLX_OK:
        break;
      case XLX_RANGE_NOT_FOUND:
        return kOutputRangeMissing;
      case XLX_WORKBOOK_NOT_READY:
        return kOutputWorkbookNotReady;
      case XLX_RANGE_NOT_CONTIGUOUS:
        return kOutputDiscontinuous;
      default:
        return kOutputLinkFailure;
    }
    if (cells > 0) ++found;
    if (cells != written) ++mismatches;
    transferred += written;
    if (static_cast<size_t>(cells) < p) {
      tpo_->MSGINT[1] = cells;
      tpo_->MSGINT[2] = static_cast<int32_t>(p);
      return kOutputRangeTooSmall;
    }
  }
  OLESUMRY(tpo_, book, ranges, found, mismatches, transferred);
  return kOutputDone;
}

// The items fill the table's columns row by row, one transaction.
int32_t OutputRun::writeTable(const std::string &dsn, const std::string &table,
                              const std::vector<std::string> &columns,
                              const std::vector<Item> &items) {
  if (items.empty()) return kOutputDone;
  if (columns.empty()) {
    // The compiler always names the columns; a list without them is a corrupt operation.
    showMessage(tpo_, 142);
    return kOutputReported;
  }
  const auto dsn_length = static_cast<int32_t>(dsn.size());
  int32_t connected = 0;
  OPENODBC(work_, tpo_, dsn.c_str(), &dsn_length, &connected);
  if (connected != kOdbcConnected) return kOutputDbFailure;
  if (items.size() % columns.size() != 0) {
    setMessageText2(tpo_, "The output list gives " + std::to_string(items.size()) + " values for " +
                              std::to_string(columns.size()) + " columns.");
    return kOutputDbFailure;
  }
  std::string column_list;
  for (const std::string &c : columns) column_list += c + '\0';
  column_list += '\0';
  std::vector<int> kinds;
  std::vector<const void *> addresses;
  for (const Item &item : items) {
    kinds.push_back(item.is_text ? ODBC_ITEM_TEXT : ODBC_ITEM_NUMBER);
    addresses.push_back(item.is_text ? static_cast<const void *>(item.text.c_str()) : &item.number);
  }
  const int to_nul = 1;
  const auto num_columns = static_cast<int>(columns.size());
  const auto count = static_cast<int>(items.size());
  const int fill_out = tpo_->FILOUT;
  const int error_length = kMsgTextLen;
  char error[kMsgTextLen] = {};
  int rows = 0, written = 0;
  if (ODBCPUT(&tpo_->DBLINK, table.c_str(), &to_nul, &num_columns, column_list.c_str(), &to_nul,
              &count, kinds.data(), addresses.data(), &fill_out, &rows, &written, error,
              &error_length) == 0) {
    setMessageText2(tpo_, std::string_view(error, strnlen(error, sizeof error)));
    return kOutputDbFailure;
  }
  if (tpo_->TERSEO == 0) {
    ODBCSUMRY(tpo_, dsn, table, columns, items.size() / columns.size(), written / num_columns);
  }
  return kOutputDone;
}

// Name codes 0 to 3 name scalar variables, 4 to 7 attributes, 8 to 11 rows and 12 sets; the
// exports take any other code from the scalar-variable names.
std::string OutputRun::objectName(int32_t number, int32_t code) const {
  if (code >= 4 && code <= 7) return nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, number);
  if (code >= 8 && code <= 11) return nameTableEntry(work_, tpo_, tpo_->ROWNAMES, number);
  if (code == kCodeSet) return setName(work_, tpo_, number);
  return nameTableEntry(work_, tpo_, tpo_->SCLNAMES, number);
}

std::vector<std::string> OutputRun::objectNames(const ObjectList &list) const {
  std::vector<std::string> names;
  for (size_t i = 0; i < list.numbers.size(); ++i) {
    names.push_back(objectName(list.numbers[i], list.codes[i]));
  }
  return names;
}

// @TEXT of named objects: a table of their values, member names and texts, one line per element,
// to a file or the output unit. A file the run holds open is written through its handle; any other
// is written by the report (untouched when the report fails) and then held open for appending, so
// that every later operation of the run that names it continues it.
int32_t OutputRun::textReport(Words *w) {
  const ObjectList objects = readObjects(w);
  std::vector<std::string> texts;
  for (size_t i = 0; i < objects.codes.size(); ++i) {
    const int32_t code = objects.codes[i];
    const int32_t number = objects.numbers[i];
    if (code < 0 || code > kCodeLiteral) {
      // The compiler gives no other codes: a corrupt operation.
      showMessage(tpo_, 142);
      return kOutputReported;
    }
    if (code == kCodeLiteral) {
      const std::string literal =
          blockText(work_, tpo_, tpo_->TXTLITBLK, number, int64_t{tpo_->TXTLITCNT} - number + 1);
      texts.push_back(literal.substr(0, literal.find('\0')));
    } else {
      texts.push_back(objectName(number, code));
    }
  }
  std::vector<int32_t> name_ends;
  const std::string names = joinTexts(texts, &name_ends);
  const std::string file = w->text();
  const char mode = static_cast<char>(w->next());
  const int32_t to_nul = 0;
  const bool held_open = file.empty() || FINDFILE(tpo_, file.c_str(), &to_nul) > 0;
  const int32_t no_headings = -1, no_progress = 0, show_messages = 1;
  int32_t heading_blk = 0, heading_count = 0, line_count = 0, status = 0;
  TXTRPT(work_, tpo_, file.c_str(), &mode, &objects.n, names.c_str(), name_ends.data(),
         objects.codes.data(), &no_headings, nullptr, &no_progress, &heading_blk, &heading_count,
         &line_count, &show_messages, nullptr, &status);
  RLSBLK(tpo_, &heading_blk);
  if (status != kReportDone) {
    tpo_->MSGINT[1] = status;
    return kOutputTextReport;
  }
  if (held_open) return kOutputDone;
  // The later operations of the run that name the file continue it through the file table.
  TPOUNIT unit = 0;
  return openFile(file, "a+", &unit);
}

int32_t OutputRun::exportSheet(Words *w, int32_t kind) {
  ObjectList objects = readObjects(w);
  const int32_t n = objects.n;
  std::vector<int32_t> name_ends;
  const std::string names = joinTexts(objectNames(objects), &name_ends);
  const std::string book = w->text();
  if (kind == kLinkSheetVariant) w->text();
  const std::vector<std::string> range_list =
      n < 0 ? std::vector<std::string>{w->text()} : w->textList();
  std::vector<int32_t> range_ends;
  const std::string ranges = joinTexts(range_list, &range_ends);
  // The export reads the first entry of each list even for a special value.
  name_ends.push_back(0);
  range_ends.push_back(0);
  objects.codes.push_back(0);
  const auto num_ranges = static_cast<int32_t>(range_list.size());
  const int32_t show = 1;
  int32_t status = 0;
  COMPACT(work_, tpo_);
  EXPORTX(work_, tpo_, book.c_str(), &n, names.c_str(), &num_ranges, ranges.c_str(),
          name_ends.data(), range_ends.data(), objects.codes.data(), &show, nullptr, &status);
  return status > 0 ? kOutputExportFailed : kOutputDone;
}

int32_t OutputRun::exportTable(Words *w) {
  const ObjectList list = readObjects(w);
  const int32_t n = list.n;
  const auto objects = static_cast<int32_t>(list.codes.size());
  const std::vector<int32_t> &codes = list.codes;
  std::string names;
  for (const std::string &name : objectNames(list)) names += name + '\0';
  names += '\0';
  const std::string dsn = w->text();
  const std::string table = w->text();
  std::string columns;
  for (const std::string &c : w->textList()) columns += c + '\0';
  columns += '\0';
  setMessageText(tpo_, "");
  const auto dsn_length = static_cast<int32_t>(dsn.size());
  int32_t connected = 0;
  OPENODBC(work_, tpo_, dsn.c_str(), &dsn_length, &connected);
  if (connected != kOdbcConnected) return kOutputDbFailure;
  int32_t kind_blk = 0;
  if (objects > 0) {
    if (setBlock(work_, tpo_, kTypeInt, objects, &kind_blk) != kBlkGranted) return kOutputNoMemory;
    for (int32_t i = 0; i < objects; ++i) {
      putBlkInt(work_, tpo_, kind_blk, i + 1, codes[static_cast<size_t>(i)]);
    }
  }
  COMPACT(work_, tpo_);
  const auto table_length = static_cast<int32_t>(table.size());
  const int32_t show = 1;
  int32_t status = 0;
  ODBCEXP(work_, tpo_, &n, dsn.c_str(), &dsn_length, table.c_str(), &table_length, names.c_str(),
          columns.c_str(), &kind_blk, &show, nullptr, &status);
  RLSBLK(tpo_, &kind_blk);
  return status > 0 ? kOutputExportFailed : kOutputDone;
}

// The pointer number: a whole number up to 2147483640.
int32_t OutputRun::pointerNumber(const std::string &text, int32_t *number) {
  const std::string line = text + " ";
  int32_t position = 0, status = 0;
  const auto end = static_cast<int32_t>(line.size());
  double value = 0.0;
  SCANREAL(tpo_, line.c_str(), &position, &end, &status, &value);
  const bool rest_blank =
      line.find_first_not_of(' ', static_cast<size_t>(position)) == std::string::npos;
  if (status != 0 || !rest_blank || value > kMaxPointer || value != std::floor(value)) {
    return kOutputBadPointer;
  }
  *number = static_cast<int32_t>(value);
  return kOutputDone;
}

// @POINTER: the values of the named objects, element by element (the first element of every
// object, then the second, ...), a set's member names, or one value of the last solve, to the
// host's memory.
int32_t OutputRun::pointer(Words *w) {
  const ObjectList objects = readObjects(w);
  const int32_t n = objects.n;
  int32_t number = 0;
  if (n < 0) {
    if (const int32_t status = pointerNumber(w->text(), &number); status != 0) return status;
    const double value = specialValue(tpo_, n);
    const int32_t one = 1;
    if (PUTPTRVALS(&tpo_->HOSTCTX, &number, &one, &value) != 0) {
      tpo_->MSGINT[1] = number;
      return kOutputPointerRefused;
    }
    return kOutputDone;
  }
  const std::vector<int32_t> &numbers = objects.numbers, &codes = objects.codes;
  int32_t values_blk = 0, capacity = 0, count = 0, text_blk = 0, text_length = 0;
  bool set_last = false;
  int32_t status = kOutputDone;
  for (int32_t i = 1; i <= n && status == kOutputDone; ++i) {
    const int32_t code = codes[static_cast<size_t>(i - 1)];
    const int32_t object = numbers[static_cast<size_t>(i - 1)];
    set_last = code == kCodeSet;
    if (code == kCodeSet) {
      int32_t names_status = 0;
      SETNAMES(work_, tpo_, &object, &text_blk, &text_length, &names_status);
      if (names_status == kSetNamesNoMemory) status = kOutputNoMemory;
      if (names_status != kSetNamesDone && status == kOutputDone) {
        showMessage(tpo_, 142);
        status = kOutputReported;
      }
    } else if (code >= 0 && code < kCodeSet) {
      std::string name = objectName(object, code);
      name.resize(kExportNameWidth, '\0');
      int32_t last = 0, gathered = 0;
      BLKOUT(work_, tpo_, &values_blk, &capacity, name.c_str(), &code, &i, &n, &last, &gathered);
      if (gathered != kExportDone) {
        tpo_->MSGINT[1] = gathered;
        status = kOutputPointerValues;
      }
      count = std::max(count, last);
    } else {
      showMessage(tpo_, 142);
      status = kOutputReported;
    }
  }
  if (status == kOutputDone) status = pointerNumber(w->text(), &number);
  if (status == kOutputDone) {
    int32_t refused = 0;
    if (set_last) {
      const int32_t bytes = text_length;
      refused = PUTPTRSET(&tpo_->HOSTCTX, &number, &bytes, blkBytes(work_, tpo_, text_blk));
    } else {
      std::vector<double> values;
      for (int32_t k = 1; k <= count; ++k) values.push_back(getBlkDbl(work_, tpo_, values_blk, k));
      refused = PUTPTRVALS(&tpo_->HOSTCTX, &number, &count, values.data());
    }
    if (refused != 0) {
      tpo_->MSGINT[1] = number;
      status = kOutputPointerRefused;
    }
  }
  RLSBLK(tpo_, &values_blk);
  RLSBLK(tpo_, &text_blk);
  return status;
}

}  // namespace

int32_t runOutputOperations(WORKAREA *work, TPOTYPE *tpo) {
  releaseOutputItems(tpo);
  tpo->STMTLINE = 0;
  const int32_t mark = tpo->FILES.USEDHEAD;
  const int32_t count = tpo->NOUTOPS;
  int32_t status = kOutputDone;
  if (count > 0) {
    TSBREMV();
    const char title[] = " Running output operations ...";
    const auto title_length = static_cast<int32_t>(sizeof title - 1);
    TSBPOST(tpo, &count, title, &title_length);
    if (tpo->TERSEO == 0) {
      const int32_t empty = 0;
      OUTLIN(tpo, &tpo->OUTUNIT, "", &empty);
    }
  }
  OutputRun run(work, tpo);
  for (int32_t k = 1; k <= count && status == kOutputDone; ++k) {
    TSBUPDT(&k);
    status = run.operation(k);
  }
  if (status != kOutputDone) {
    if (const int32_t message = messageOf(status); message >= 0) showMessage(tpo, message);
    showMessage(tpo, 134);
  }
  releaseOutputItems(tpo);
  if (count > 0) TSBREMV();
  CLSFILES(tpo, &mark);
  return status;
}

void RUNOUTPUT(WORKAREA *work, TPOTYPE *tpo) {
  runOutputOperations(work, tpo);
}
