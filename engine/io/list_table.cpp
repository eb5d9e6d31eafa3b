// BUILDLISTTABLE: the host's grid of a set, an attribute, a row family, an individually named
// variable, all rows or all individually named variables, built as six work-memory blocks
// (see list_exports.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/io/element_texts.h"
#include "engine/io/list_exports.h"
#include "engine/io/solution_values.h"

namespace {

// Builds a grid as one stream of cells, row by row, so that cell c of row i is number (i - 1) *
// columns + c. Each cell has a kind and a reference, which is a 1-based position in the text block
// or a 1-based index into the number block. buildTable picks the builder for the kind; the builder
// resolves the name, sizes the blocks, writes the headers and then appends cells through ListTable
// in header order. A false result travels up to BUILDLISTTABLE, which releases the blocks; by then
// a message has been shown.
constexpr int32_t kMsgNoMemory = 0;
constexpr int32_t kMsgNoSuchSet = 24;
constexpr int32_t kMsgUnknownObject = 102;
constexpr int32_t kMsgRowsNotListed = 142;
constexpr int32_t kCellText = 0;
constexpr int32_t kCellNumber = 1;
// The result for success; 0 is the result after a failure.
constexpr int32_t kSuccess = -1;

const std::vector<std::string> kVariablePrimal = {"VARIABLE", "PRIMAL"};
// The order of these headers is a contract with writeVariableRow, which appends its cells in the
// same order. Changing one without the other would put values under the wrong header.
const std::vector<std::string> kVariableAll = {"VARIABLE", "PRIMAL", "DUAL", "LOWER",
                                               "UPPER",    "TYPE",   "CLASS"};
const std::vector<std::string> kRowSlack = {"ROW", "SLACK"};
// writeRowRows appends its cells in this order.
const std::vector<std::string> kRowAll = {"ROW", "SLACK", "DUAL", "TYPE", "CLASS"};

bool isAllForm(int32_t kind) {
  return kind == kTableAttributeAll || kind == kTableRowFamilyAll || kind == kTableScalarAll ||
         kind == kTableAllRowsAll || kind == kTableAllScalarsAll;
}

// The six blocks of one table with their fill counts. Cells, numbers and headers go in through
// the member functions, which grow the blocks as the rules of each block say; a failed growth
// shows message 0 and makes every later call fail.
class ListTable {
 public:
  // Keeps the addresses of the caller's six block variables, in the order of enum Block, so that
  // sizing a block updates the variable the host will read.
  ListTable(WORKAREA *work, TPOTYPE *tpo, int32_t kind, int32_t *const blocks[6])
      : work_(work), tpo_(tpo), kind_(kind) {
    std::copy(blocks, blocks + 6, blocks_);
  }

  int32_t textLength() const { return text_length_; }
  int32_t numberCount() const { return number_count_; }

  // Sizes the cell kinds and references for `cells` cells and the numbers for `numbers`.
  bool reserveCells(int64_t cells, int64_t numbers) {
    // Must come before the first text() or number() call, because addCell and number() write
    // without checking the size. The row tables call it again with larger totals as families are
    // added.
    return setSize(kTypeInt, cells, blocks_[kKinds]) && setSize(kTypeInt, cells, blocks_[kRefs]) &&
           setSize(kTypeDouble, numbers, blocks_[kNumbers]);
  }

  // Writes the column headers into a block of at least `minimum` characters.
  bool writeHeaders(const std::vector<std::string> &headers, int64_t minimum) {
    // The extra 1 per header is its closing NUL. The seven variable headers need 44 characters,
    // for instance, and their minimum is 7 + 38 = 45.
    int64_t needed = 0;
    for (const std::string &h : headers) needed += static_cast<int64_t>(h.size()) + 1;
    if (!setSize(kTypeChar, std::max(minimum, needed), blocks_[kHeaders]) ||
        !setSize(kTypeInt, static_cast<int64_t>(headers.size()), blocks_[kStarts])) {
      return false;
    }
    int64_t position = 0;
    for (size_t c = 0; c < headers.size(); ++c) {
      // Starts count from 1 while position counts from 0: "VARIABLE" starts at 1 and, being 8
      // characters and a NUL long, puts "PRIMAL" at 10.
      putBlkInt(work_, tpo_, *blocks_[kStarts], static_cast<int64_t>(c) + 1,
                static_cast<int32_t>(position + 1));
      std::memcpy(blkBytes(work_, tpo_, *blocks_[kHeaders]) + position, headers[c].c_str(),
                  headers[c].size() + 1);
      position += static_cast<int64_t>(headers[c].size()) + 1;
    }
    return true;
  }

  // Appends one text cell. If "X1" is the first text, its reference is 1 and text_length_ becomes
  // 3, so the next text gets reference 4.
  bool text(std::string_view s) {
    const int64_t n = static_cast<int64_t>(s.size());
    if (!ok_ || !roomForText(n)) return false;
    // The address is taken only after roomForText, which may have resized the block.
    char *at = blkBytes(work_, tpo_, *blocks_[kTexts]) + text_length_;
    std::memcpy(at, s.data(), s.size());
    at[n] = '\0';
    addCell(kCellText, text_length_ + 1);
    text_length_ += static_cast<int32_t>(n) + 1;
    return true;
  }

  // Appends one number cell. Its reference is the count of numbers so far, not the cell number,
  // because text cells take no place in the number block.
  bool number(double value) {
    if (!ok_) return false;
    ZEROTINY(tpo_, &value);
    ++number_count_;
    putBlkDbl(work_, tpo_, *blocks_[kNumbers], number_count_, value);
    addCell(kCellNumber, number_count_);
    return true;
  }

  // A bound: "+INFINITY" or "-INFINITY" when its magnitude reaches BIGNUM, else a number.
  bool bound(double value) {
    // Tiny values are cleared first. A magnitude equal to BIGNUM already becomes text, so a bound
    // column can mix text and number cells.
    ZEROTINY(tpo_, &value);
    if (std::fabs(value) < tpo_->BIGNUM) return number(value);
    return text(value >= 0.0 ? "+INFINITY" : "-INFINITY");
  }

  // Called after a failure, so that the host is not left with a half-built table.
  void releaseAll() {
    for (int32_t *blk : blocks_) RLSBLK(tpo_, blk);
  }

 private:
  enum Block { kKinds = 0, kRefs = 1, kTexts = 2, kNumbers = 3, kHeaders = 4, kStarts = 5 };

  // The count is compared in 64 bits before it is narrowed, so a table too large for 32-bit sizes
  // fails like one that finds no memory.
  bool setSize(int32_t type, int64_t count, int32_t *blk) {
    if (count > MAXINT || setBlock(work_, tpo_, type, static_cast<int32_t>(count), blk) != 0) {
      return fail();
    }
    return true;
  }

  bool fail() {
    // Only the first failure shows the message; ok_ then stays false for the life of the table.
    if (ok_) showMessage(tpo_, kMsgNoMemory);
    ok_ = false;
    return false;
  }

  // Set tables grow the text block to the larger of twice the need and 2,048 characters, the
  // other tables to twice the need plus 2,048; the NUL after the text always fits.
  bool roomForText(int64_t n) {
    // With 2,040 characters used and a text of 10, need is 2,050. A capacity of 2,048 is too
    // small, so a set table grows to 4,100 and another table to 6,148. The strict comparison below
    // keeps one place free for the NUL.
    const int64_t need = text_length_ + n;
    if (need < text_capacity_) return true;
    const bool set_table = kind_ == kTableSet || kind_ == kTableSetAttributes;
    const int64_t grown = set_table ? std::max<int64_t>(2 * need, 2048) : 2 * need + 2048;
    if (!setSize(kTypeChar, grown, blocks_[kTexts])) return false;
    text_capacity_ = grown;
    return true;
  }

  // Kind and reference go to the same index in their two blocks. The caller must not append more
  // cells than reserveCells was given.
  void addCell(int32_t cell_kind, int32_t reference) {
    ++cells_;
    putBlkInt(work_, tpo_, *blocks_[kKinds], cells_, cell_kind);
    putBlkInt(work_, tpo_, *blocks_[kRefs], cells_, reference);
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t kind_;
  int32_t *blocks_[6];
  int32_t text_length_ = 0;
  int64_t text_capacity_ = 0;
  int32_t number_count_ = 0;
  // Cells written so far, both kinds together; it is also the index of the last one.
  int64_t cells_ = 0;
  bool ok_ = true;
};

// ---- Variable tables ----

bool writeVariableRow(const WORKAREA *work, const TPOTYPE *tpo, bool all_form, int32_t j,
                      ListTable &table) {
  // The && chains append from left to right and stop at the first failure, so the order of the
  // calls is the order of the columns.
  if (!table.text(printableVariableName(work, tpo, j)) ||
      !table.number(blockDblAt(work, tpo, tpo->VARPRIMAL, j))) {
    return false;
  }
  if (!all_form) return true;
  double lower = blockDblAt(work, tpo, tpo->GENLOBLK, j);
  double upper = blockDblAt(work, tpo, tpo->GENUPBLK, j);
  // A free variable is stored with bounds 0 and -BIGNUM.
  if (upper <= -tpo->BIGNUM && lower == 0.0) {
    lower = -tpo->BIGNUM;
    upper = tpo->BIGNUM;
  }
  const bool integer = blockIntAt(work, tpo, tpo->GENINTBLK, j) == 1;
  return table.number(blockDblAt(work, tpo, tpo->VARREDCOST, j)) && table.bound(lower) &&
         table.bound(upper) && table.text(integer ? "I" : "C") &&
         table.text(variableClassText(work, tpo, j));
}

// The variables of kinds 3, 4, 7, 8, 16 and 17; false with message 102 when the name is not
// of the kind's object.
bool listVariables(WORKAREA *work, TPOTYPE *tpo, int32_t kind, const char *name,
                   std::vector<int32_t> &variables) {
  if (kind == kTableAllScalarsPrimal || kind == kTableAllScalarsAll) {
    // The individually named variables are the variables numbered 1 to SCLNAMES.COUNT, so no name
    // is looked up and the name argument is not used.
    for (int32_t j = 1; j <= tpo->SCLNAMES.COUNT; ++j) variables.push_back(j);
    return true;
  }
  int32_t found = 0;
  int32_t index = 0;
  FNDSYM(work, tpo, name, &found, &index);
  const bool attribute = kind == kTableAttributePrimal || kind == kTableAttributeAll;
  // The name must denote exactly the object the kind asks for: an attribute's name is refused for
  // the scalar kinds, and a scalar's name for the attribute kinds.
  if (found != (attribute ? kSymAttribute : kSymScalar)) return false;
  if (!attribute) {
    variables.push_back(index);
    return true;
  }
  const int32_t g = attributeSet(work, tpo, index);
  // Member order decides the order of the table's rows. An attribute over an empty set gives a
  // table with headers and no rows.
  for (int32_t m = 1; m <= setMembers(work, tpo, g); ++m) {
    variables.push_back(static_cast<int32_t>(attributeVariable(work, tpo, g, index, m)));
  }
  return true;
}

bool buildVariableTable(WORKAREA *work, TPOTYPE *tpo, int32_t kind,
                        const std::vector<int32_t> &variables, ListTable &table, int32_t *columns) {
  const bool all_form = isAllForm(kind);
  const std::vector<std::string> &headers = all_form ? kVariableAll : kVariablePrimal;
  const int64_t ncols = static_cast<int64_t>(headers.size());
  const int64_t cells = static_cast<int64_t>(variables.size()) * ncols;
  // The cell count is also used as the limit for numbers, although names, types and classes are
  // texts: ten variables in the full form reserve 70 places for at most 40 numbers.
  if (!table.reserveCells(cells, cells) || !table.writeHeaders(headers, ncols + 38)) return false;
  for (int32_t j : variables) {
    if (!writeVariableRow(work, tpo, all_form, j, table)) return false;
  }
  *columns = static_cast<int32_t>(ncols);
  return true;
}

// ---- Row tables ----

bool writeRowRows(const WORKAREA *work, const TPOTYPE *tpo, bool all_form, const RowList &rows,
                  ListTable &table) {
  for (int32_t n = 1; n <= rows.count; ++n) {
    // n is the place in the gathered list, which also indexes slacks and duals; r is the row's
    // number in the model, needed for its name, sense and class.
    const int32_t r = getBlkInt(work, tpo, rows.rows, n);
    if (!table.text(printableRowName(work, tpo, r)) ||
        !table.number(getBlkDbl(work, tpo, rows.slacks, n))) {
      return false;
    }
    if (!all_form) continue;
    const int32_t sense = blockIntAt(work, tpo, tpo->ROWIBLK[kRowSense], r);
    if (!table.number(getBlkDbl(work, tpo, rows.duals, n)) || !table.text(rowTypeText(sense)) ||
        !table.text(rowClassText(work, tpo, r))) {
      return false;
    }
  }
  return true;
}

// Gathers the rows of family k; false after message 142 or 0 when they cannot be listed.
bool gatherFamily(WORKAREA *work, TPOTYPE *tpo, int32_t k, RowList &rows) {
  // Substituted rows fall under default and are listed like the others.
  switch (rows.gather(work, k)) {
    case kRowListNoFamily:
    case kRowListTooManyIdx:
      showMessage(tpo, kMsgRowsNotListed);
      return false;
    case kRowListNoMemory:
      showMessage(tpo, kMsgNoMemory);
      return false;
    default:
      return true;
  }
}

bool buildRowTable(WORKAREA *work, TPOTYPE *tpo, int32_t kind, int32_t first_family,
                   int32_t last_family, ListTable &table, int32_t *nrows, int32_t *columns) {
  const bool all_form = isAllForm(kind);
  const std::vector<std::string> &headers = all_form ? kRowAll : kRowSlack;
  const int64_t ncols = static_cast<int64_t>(headers.size());
  // The headers are written once, before the loop, so a model without row families still yields a
  // table with columns and no rows.
  if (!table.writeHeaders(headers, ncols + 22)) return false;
  // One RowList serves the families in turn; rows.count is that of the family gathered last, so it
  // is added to total before the next gather.
  RowList rows(tpo);
  int64_t total = 0;
  for (int32_t k = first_family; k <= last_family; ++k) {
    if (!gatherFamily(work, tpo, k, rows)) return false;
    total += rows.count;
    // The sizes cover the rows so far: with two columns, families of 3 and 2 rows ask for 6 and
    // then 10 cells. This relies on a resized block keeping the cells already written.
    if (!table.reserveCells(total * ncols, total * ncols) ||
        !writeRowRows(work, tpo, all_form, rows, table)) {
      return false;
    }
  }
  *nrows = static_cast<int32_t>(total);
  *columns = static_cast<int32_t>(ncols);
  return true;
}

// ---- Set tables ----

std::vector<std::string> setHeaders(const WORKAREA *work, const TPOTYPE *tpo, int32_t g,
                                    const char *identifier, bool with_attributes) {
  std::vector<std::string> headers;
  // A set of dimension 0 has one index column, headed by its own name; otherwise the name of each
  // parent set heads a column. The count must agree with index_columns in buildSetTable.
  const int32_t d = setDimension(work, tpo, g);
  if (d == 0) headers.emplace_back(identifier);
  for (int32_t c = 1; c <= d; ++c)
    headers.push_back(setName(work, tpo, setParent(work, tpo, g, c)));
  if (with_attributes) {
    const int32_t first = setFirstAttribute(work, tpo, g);
    for (int32_t a = first; a < first + setAttributes(work, tpo, g); ++a) {
      headers.push_back(nameTableEntry(work, tpo, tpo->ATTRNAMES, a));
    }
  }
  return headers;
}

bool buildSetTable(WORKAREA *work, TPOTYPE *tpo, int32_t kind, const char *name, ListTable &table,
                   int32_t *nrows, int32_t *columns) {
  char identifier[kNameLen + 1];
  int32_t length = 0;
  // Besides the set number, this fills identifier, the name setHeaders uses for a set of dimension
  // 0.
  const int32_t g = SETBYNAME(work, tpo, name, identifier, &length);
  if (g == 0) {
    showMessage(tpo, kMsgNoSuchSet);
    return false;
  }
  const bool with_attributes = kind == kTableSetAttributes;
  const std::vector<std::string> headers = setHeaders(work, tpo, g, identifier, with_attributes);
  const int32_t members = setMembers(work, tpo, g);
  const int32_t index_columns = std::max(setDimension(work, tpo, g), 1);
  // Zero without attributes, which reserves no numbers and makes the attribute loop below run no
  // times.
  const int32_t attributes = with_attributes ? setAttributes(work, tpo, g) : 0;
  const int64_t ncols = static_cast<int64_t>(headers.size());
  // Four members with two index columns and three attributes make 4 * 5 = 20 cells, of which 4 * 3
  // = 12 are numbers.
  if (!table.reserveCells(members * ncols, int64_t{members} * attributes) ||
      !table.writeHeaders(headers, kNameLen * (ncols + 1))) {
    return false;
  }
  const int32_t first_attribute = setFirstAttribute(work, tpo, g);
  for (int32_t m = 1; m <= members; ++m) {
    for (int32_t c = 1; c <= index_columns; ++c) {
      if (!table.text(memberComponentName(work, tpo, g, m, c))) return false;
    }
    // The attributes run in the order in which setHeaders listed them, after the index columns.
    for (int32_t a = first_attribute; a < first_attribute + attributes; ++a) {
      const int64_t j = attributeVariable(work, tpo, g, a, m);
      if (!table.number(blockDblAt(work, tpo, tpo->VARPRIMAL, j))) return false;
    }
  }
  *nrows = members;
  *columns = static_cast<int32_t>(ncols);
  return true;
}

// Message 102 for a name that is not the object the kind asks for: the name (up to its NUL)
// and a blank in the command line, where the message finds it.
void unknownObject(TPOTYPE *tpo, const char *name) {
  // The whole line is blanked first, so that nothing of an earlier command follows the name in the
  // message.
  std::memset(tpo->CMDLINE, ' ', sizeof tpo->CMDLINE);
  // Stopping at kCmdWidth - 1 characters leaves a blank after even the longest name.
  for (int32_t i = 0; i < kCmdWidth - 1 && name[i] != '\0'; ++i) tpo->CMDLINE[i] = name[i];
  showMessage(tpo, kMsgUnknownObject);
}

bool buildTable(WORKAREA *work, TPOTYPE *tpo, int32_t kind, const char *name, ListTable &table,
                int32_t *nrows, int32_t *columns) {
  switch (kind) {
    case kTableSet:
    case kTableSetAttributes:
      return buildSetTable(work, tpo, kind, name, table, nrows, columns);
    case kTableRowFamilySlack:
    case kTableRowFamilyAll: {
      int32_t found = 0;
      int32_t family = 0;
      FNDSYM(work, tpo, name, &found, &family);
      if (found != kSymRowName) {
        unknownObject(tpo, name);
        return false;
      }
      // A single family is the range from family to family, so one builder serves both this case
      // and the tables of all rows.
      return buildRowTable(work, tpo, kind, family, family, table, nrows, columns);
    }
    case kTableAllRowsSlack:
    case kTableAllRowsAll:
      return buildRowTable(work, tpo, kind, 1, tpo->ROWNAMES.COUNT, table, nrows, columns);
    // The variable kinds end here: attributes, single scalars and all scalars. Other numbers do
    // not arrive, because isTableKind has turned them away.
    default: {
      std::vector<int32_t> variables;
      if (!listVariables(work, tpo, kind, name, variables)) {
        unknownObject(tpo, name);
        return false;
      }
      *nrows = static_cast<int32_t>(variables.size());
      return buildVariableTable(work, tpo, kind, variables, table, columns);
    }
  }
}

// The kinds form two ranges, 1 to 8 and 14 to 17; a number between them, such as 10, is no table.
bool isTableKind(int32_t kind) {
  return (kind >= kTableSet && kind <= kTableScalarAll) ||
         (kind >= kTableAllRowsSlack && kind <= kTableAllScalarsAll);
}

}  // namespace

int32_t BUILDLISTTABLE(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, const char *name, int32_t,
                       int32_t *cell_kinds, int32_t *cell_refs, int32_t *texts, int32_t *numbers,
                       int32_t *header_texts, int32_t *header_starts, int32_t *rows,
                       int32_t *columns, int32_t *text_length, int32_t *number_count) {
  *text_length = 0;
  *number_count = 0;
  // An unknown kind shows no message and counts as success with zero text length and number count;
  // the blocks, *rows and *columns stay as the caller passed them.
  if (!isTableKind(*kind)) return kSuccess;
  // The order must match enum Block, by which ListTable finds its blocks.
  int32_t *const blocks[6] = {cell_kinds, cell_refs, texts, numbers, header_texts, header_starts};
  ListTable table(work, tpo, *kind, blocks);
  int32_t nrows = 0;
  int32_t ncols = 0;
  // The sizes are collected in local variables, so a failed build leaves *rows and *columns
  // unchanged and both counts at 0.
  if (!buildTable(work, tpo, *kind, name, table, &nrows, &ncols)) {
    table.releaseAll();
    return 0;
  }
  *rows = nrows;
  *columns = ncols;
  *text_length = table.textLength();
  *number_count = table.numberCount();
  return kSuccess;
}
