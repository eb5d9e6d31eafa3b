// RPTCELLS and TXTRPT, the text report writer (text_report.h).
#include "engine/datalinks/text_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/file_table.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/link_support.h"
#include "engine/display/report_format.h"
#include "engine/io/element_texts.h"
#include "engine/io/solution_values.h"
#include "engine/io/value_export.h"

namespace {

// Blanks before every cell.
constexpr int32_t kGap = 1;
// Characters of one heading cell.
constexpr size_t kHeadingCell = 32;
// First capacity of the text block.
constexpr int64_t kFirstTextCapacity = 8000;

// What a name of the list turned out to be.
enum class Source {
  kLiteral,    // kind 13
  kNumber,     // kind 26
  kScalar,     // a scalar variable
  kAttribute,  // an attribute of a set
  kRowFamily,  // a named row object
  kRowNumber,  // a row without a name, given by its number
  kSet,
};

// One object of the list.
struct Object {
  // The name as the caller spelled it. Lookups use an upper-cased copy, while messages, literal
  // cells and rows given by number show this text.
  std::string name;
  int32_t kind = 0;
  Source source = Source::kLiteral;
  int32_t index = 0;  // the attribute, scalar, row family, row or set; the number's index
  int32_t rows = 0;   // its elements (model objects only)
  // Cell positions the object takes in each row: more than one only for a set with several
  // components or for the index tuple of a row family.
  int32_t cells = 1;
  std::vector<int32_t> row_numbers;  // the rows of a row object
};

// Literals and numbers have no length of their own. They stay out of the common row count and are
// repeated in each row of the table.
bool isModelObject(const Object &o) {
  return o.source != Source::kLiteral && o.source != Source::kNumber;
}

// The kind tests compare against ranges of codes, so a kind inserted between two of these
// constants silently joins the group.
bool isScalarKind(int32_t kind) {
  return (kind >= kReportPrimal && kind <= kReportVarRangeDown) ||
         (kind >= kReportVarLower && kind <= kReportVarClass);
}
bool isAttributeKind(int32_t kind) {
  return (kind >= kReportAttribute && kind <= kReportAttribute + 3) ||
         (kind >= kReportAttrLower && kind <= kReportAttrClass);
}
// The index, type and class kinds lie outside the range from slack to lower row range and are
// therefore tested one by one.
bool isRowKind(int32_t kind) {
  return (kind >= kReportSlack && kind <= kReportRowRangeDown) || kind == kReportRowIndex ||
         kind == kReportRowType || kind == kReportRowClass;
}
// Decides in gatherCells whether an object's cells come from texts() or from values(). A kind with
// text cells must be listed here and also have a case in texts().
bool isTextKind(int32_t kind) {
  return kind == kReportSet || kind == kReportLiteral || kind == kReportRowIndex ||
         kind == kReportAttrType || kind == kReportAttrClass || kind == kReportVarType ||
         kind == kReportVarClass || kind == kReportRowType || kind == kReportRowClass ||
         kind == kReportElementName;
}

// The whole text as a positive decimal number, or 0.
int32_t wholeNumber(const TPOTYPE *tpo, const std::string &text) {
  // Refuses signs, blanks and decimal points before the scan: "12" gives 12, while "-12", "1.5"
  // and "12A" give 0. The text "0" gives 0 too, which the callers take as no number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  int32_t position = 0, status = 0, number = 0;
  const auto end = static_cast<int32_t>(text.size());
  SCANINT(tpo, text.c_str(), &position, &end, &status, &number);
  return status == 0 && position == end ? number : 0;
}

// The index tuple of model row h: its length, and (set, member) of index c.
int32_t rowTupleLength(const WORKAREA *work, const TPOTYPE *tpo, int32_t h) {
  // A tuple position of 0 means a row without indices. Otherwise the word at t holds the length n,
  // followed by n set numbers and then n member numbers.
  const int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], h);
  return t > 0 ? blockIntAt(work, tpo, tpo->ROWTUPBLK, t) : 0;
}
std::string rowIndexName(const WORKAREA *work, const TPOTYPE *tpo, int32_t h, int32_t c) {
  const int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], h);
  const int32_t n = rowTupleLength(work, tpo, h);
  // A row with fewer indices than the object has cells gets empty texts for the rest. With t = 10
  // and n = 2, the sets are at 11 and 12 and the members at 13 and 14, so c = 2 reads 12 and 14.
  if (c > n) return {};
  return primitiveMemberName(work, tpo, blockIntAt(work, tpo, tpo->ROWTUPBLK, int64_t{t} + c),
                             blockIntAt(work, tpo, tpo->ROWTUPBLK, int64_t{t} + n + c));
}

int32_t statusOf(ValueFault fault) {
  switch (fault) {
    case ValueFault::kNone:
      return kReportDone;
    case ValueFault::kNoMemory:
      return kReportNoMemory;
    case ValueFault::kNoDuals:
      return kReportNoDuals;
    case ValueFault::kNoRanges:
      return kReportNoRanges;
    case ValueFault::kSubstituted:
      return kReportSubstituted;
    case ValueFault::kTooManyIndices:
      return kReportRowsRefused;
    default:
      // Any other fault, a value added to ValueFault later included, is reported as an unknown
      // name.
      return kReportUnknownName;
  }
}

// The cell table under construction: its blocks belong to the caller from the start.
class CellTable {
 public:
  CellTable(WORKAREA *work, TPOTYPE *tpo, int32_t *kind_blk, int32_t *ref_blk, int32_t *text_blk,
            int32_t *value_blk)
      : work_(work),
        tpo_(tpo),
        kind_blk_(kind_blk),
        ref_blk_(ref_blk),
        text_blk_(text_blk),
        value_blk_(value_blk) {}

  // Kinds, references and values get one entry per cell, so only the text block ever has to grow.
  // After a failure the blocks already granted stay in the caller's variables for release.
  bool allocate(int64_t cells) {
    if (!make(kTypeInt, cells, kind_blk_) || !make(kTypeInt, cells, ref_blk_) ||
        !make(kTypeDouble, cells, value_blk_) || !make(kTypeChar, kFirstTextCapacity, text_blk_)) {
      return false;
    }
    text_capacity_ = kFirstTextCapacity;
    return true;
  }

  // Values are stored in the order of the calls, and the cell keeps the one-based slot. With two
  // rows of two numeric objects, the first object puts slots 1 and 2 into cells 1 and 3, the
  // second slots 3 and 4 into cells 2 and 4.
  void number(int64_t cell, double value) {
    putBlkDbl(work_, tpo_, *value_blk_, ++values_, value);
    putBlkInt(work_, tpo_, *kind_blk_, cell, kCellNumber);
    putBlkInt(work_, tpo_, *ref_blk_, cell, static_cast<int32_t>(values_));
  }

  // Appends the text and its NUL; its first position, or 0 when the block cannot grow.
  int32_t text(std::string_view s) {
    const int64_t need = text_length_ + static_cast<int64_t>(s.size()) + 1;
    if (need > text_capacity_) {
      // Doubles until the text fits: a need of 17000 characters takes 8000 to 16000 and then to
      // 32000. Cells refer to texts by position, not by address, so their references do not depend
      // on where the block lies.
      int64_t grown = text_capacity_;
      while (grown < need) grown *= 2;
      if (!make(kTypeChar, grown, text_blk_)) return 0;
      text_capacity_ = grown;
    }
    // The address is taken anew for each text, after any growth, because a pointer from before the
    // growth could be stale.
    char *at = blkBytes(work_, tpo_, *text_blk_) + text_length_;
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = '\0';
    // Positions are one-based, which leaves 0 free as the sign of failure. The cast cannot
    // overflow, because make() refuses a block of more than MAXINT characters.
    const auto first = static_cast<int32_t>(text_length_ + 1);
    text_length_ = need;
    return first;
  }

  // Several cells may refer to the same stored text; a repeated literal relies on this.
  void textCell(int64_t cell, int32_t first) {
    putBlkInt(work_, tpo_, *kind_blk_, cell, kCellText);
    putBlkInt(work_, tpo_, *ref_blk_, cell, first);
  }

 private:
  bool make(int32_t type, int64_t count, int32_t *blk) {
    // The limit is tested on the 64-bit count before it is narrowed, and a count of zero still
    // asks for a block of one element.
    return count <= MAXINT &&
           setBlock(work_, tpo_, type, static_cast<int32_t>(std::max<int64_t>(count, 1)), blk) ==
               kBlkGranted;
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t *kind_blk_, *ref_blk_, *text_blk_, *value_blk_;
  int64_t values_ = 0;
  // Characters in use, the NUL after each text included, so the next text starts right behind the
  // last NUL.
  int64_t text_length_ = 0;
  int64_t text_capacity_ = 0;
};

// Turns one object of the list into its cells. classify() must come first: it sets the source,
// index, rows and cells that texts() and values() rely on without testing them again.
class CellGatherer {
 public:
  CellGatherer(WORKAREA *work, TPOTYPE *tpo, const double *numbers)
      : work_(work), tpo_(tpo), numbers_(numbers) {}

  // Resolves the object's name for its kind; a status.
  int32_t classify(Object *o);
  // The texts (one vector per cell position of the object) or numbers of every row.
  void texts(const Object &o, int32_t rows, std::vector<std::vector<std::string>> *texts);
  // On success there is one value per row. Unlike texts(), this can fail, since duals and ranges
  // may not be available.
  int32_t values(const Object &o, int32_t rows, std::vector<double> *values);

 private:
  int32_t classifyRowNumber(Object *o);
  int32_t gatherRows(Object *o, int32_t family);
  // The variables of a scalar or attribute object, element by element.
  std::vector<int32_t> variables(const Object &o) const;
  int32_t rowNumberValue(const Object &o, double *value) const;

  WORKAREA *work_;
  TPOTYPE *tpo_;
  // The values that objects of kind 26 refer to. It may be null, and classify() then refuses such
  // objects, so values() can index it directly.
  const double *numbers_;
};

int32_t CellGatherer::classify(Object *o) {
  if (o->kind == kReportLiteral) {
    o->source = Source::kLiteral;
    return kReportDone;
  }
  if (o->kind == kReportNumber) {
    o->source = Source::kNumber;
    // The name is a one-based position: "3" means numbers[2]. The caller must supply at least that
    // many numbers, since their count is not passed in.
    o->index = wholeNumber(tpo_, o->name);
    return o->index > 0 && numbers_ != nullptr ? kReportDone : kReportUnknownName;
  }
  if (o->kind < kReportPrimal || o->kind > kReportNumber) return kReportUnknownName;
  int32_t symbol = 0, index = 0;
  FNDSYM(work_, tpo_, upperCased(o->name).c_str(), &symbol, &index);
  o->index = index;
  // The element name kind suits scalars, attributes and rows alike, so it is accepted beside each
  // of their own kind tests.
  const bool any_element = o->kind == kReportElementName;
  if (symbol == kSymScalar && (isScalarKind(o->kind) || any_element)) {
    o->source = Source::kScalar;
    o->rows = 1;
    return kReportDone;
  }
  if (symbol == kSymAttribute && (isAttributeKind(o->kind) || any_element)) {
    o->source = Source::kAttribute;
    // One row per member of the attribute's set, the same count that variables() walks through.
    o->rows = setMembers(work_, tpo_, attributeSet(work_, tpo_, index));
    return kReportDone;
  }
  if (symbol == kSymSet && o->kind == kReportSet) {
    o->source = Source::kSet;
    o->rows = setMembers(work_, tpo_, index);
    // Each component of a member name gets its own cell, so a set built from two others takes two
    // positions per row. The minimum of 1 keeps a place for the set in any case.
    o->cells = std::max(setDimension(work_, tpo_, index), 1);
    return kReportDone;
  }
  if (symbol == kSymRowName && (isRowKind(o->kind) || any_element)) return gatherRows(o, index);
  // A name that is no object may be the number of a row without a name; a row kind asked of
  // some other object finds no rows.
  if (!isRowKind(o->kind) && !any_element) return kReportUnknownName;
  // Only a name unknown to the symbol table is tried as a row number.
  if (symbol == kSymNone) return classifyRowNumber(o);
  // A slack asked of a set, for example, is refused as rows, while an element name asked of a set
  // counts as an unknown name.
  return isRowKind(o->kind) ? kReportRowsRefused : kReportUnknownName;
}

int32_t CellGatherer::gatherRows(Object *o, int32_t family) {
  RowList rows(tpo_);
  switch (rows.gather(work_, family)) {
    case kRowListNoFamily:
    case kRowListTooManyIdx:
      return kReportRowsRefused;
    case kRowListNoMemory:
      return kReportNoMemory;
    default:
      break;
  }
  o->source = Source::kRowFamily;
  o->rows = rows.count;
  // The row numbers are copied out of the list, which is local to this call, because texts() needs
  // them later.
  for (int32_t n = 1; n <= rows.count; ++n) {
    o->row_numbers.push_back(getBlkInt(work_, tpo_, rows.rows, n));
  }
  // The first row's tuple fixes the number of cells for the whole family. A family without indices
  // still takes one cell, which rowIndexName leaves empty.
  if (o->kind == kReportRowIndex && !o->row_numbers.empty()) {
    o->cells = std::max(rowTupleLength(work_, tpo_, o->row_numbers.front()), 1);
  }
  return kReportDone;
}

int32_t CellGatherer::classifyRowNumber(Object *o) {
  const int32_t h = wholeNumber(tpo_, o->name);
  // The range is tested before the block is read, so the number 0 from a text that is no number
  // stops here. A row that has a name is refused as well: it must be asked for by that name.
  if (h < 1 || h > tpo_->NROWS || blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowNameNo], h) != 0) {
    return kReportUnknownName;
  }
  o->source = Source::kRowNumber;
  o->index = h;
  o->rows = 1;
  o->row_numbers.push_back(h);
  return kReportDone;
}

std::vector<int32_t> CellGatherer::variables(const Object &o) const {
  // For a scalar the symbol's index is used directly as its variable number; an attribute needs
  // one lookup per member.
  if (o.source == Source::kScalar) return {o.index};
  std::vector<int32_t> js;
  const int32_t g = attributeSet(work_, tpo_, o.index);
  for (int32_t m = 1; m <= setMembers(work_, tpo_, g); ++m) {
    js.push_back(static_cast<int32_t>(attributeVariable(work_, tpo_, g, o.index, m)));
  }
  return js;
}

void CellGatherer::texts(const Object &o, int32_t rows,
                         std::vector<std::vector<std::string>> *texts) {
  // Outer index: cell position within the object; inner index: row. gatherCells reads the result
  // column by column in this shape.
  texts->assign(static_cast<size_t>(o.cells), {});
  auto &first = texts->front();
  switch (o.kind) {
    case kReportLiteral:
      // A single text whatever the number of rows; gatherCells repeats it down the column.
      first.push_back(o.name);
      return;
    case kReportSet:
      for (int32_t c = 1; c <= o.cells; ++c) {
        for (int32_t m = 1; m <= rows; ++m) {
          (*texts)[static_cast<size_t>(c - 1)].push_back(
              memberComponentName(work_, tpo_, o.index, m, c));
        }
      }
      return;
    case kReportRowIndex:
      // A row given by its number always has one cell here and shows the number as typed instead
      // of index names.
      for (const int32_t h : o.row_numbers) {
        for (int32_t c = 1; c <= o.cells; ++c) {
          (*texts)[static_cast<size_t>(c - 1)].push_back(
              o.source == Source::kRowNumber ? o.name : rowIndexName(work_, tpo_, h, c));
        }
      }
      return;
    case kReportRowType:
    case kReportRowClass:
      for (const int32_t h : o.row_numbers) {
        first.emplace_back(o.kind == kReportRowType
                               ? rowTypeText(blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowSense], h))
                               : rowClassText(work_, tpo_, h));
      }
      return;
    case kReportElementName:
      if (o.source == Source::kRowNumber) {
        first.push_back(o.name);
      } else if (o.source == Source::kRowFamily) {
        for (const int32_t h : o.row_numbers) first.push_back(printableRowName(work_, tpo_, h));
      } else {
        for (const int32_t j : variables(o)) first.push_back(printableVariableName(work_, tpo_, j));
      }
      return;
    case kReportAttrType:
    case kReportVarType:
      for (const int32_t j : variables(o)) {
        // A general integer mark of exactly 1 gives "I"; anything else counts as continuous.
        first.emplace_back(blockIntAt(work_, tpo_, tpo_->GENINTBLK, j) == 1 ? "I" : "C");
      }
      return;
    default:  // the classes
      for (const int32_t j : variables(o)) first.emplace_back(variableClassText(work_, tpo_, j));
  }
}

// The value of kinds 8 to 11 of a row given by its number.
int32_t CellGatherer::rowNumberValue(const Object &o, double *value) const {
  const int32_t h = o.index;
  const int32_t zero_tiny = 1;
  double slack = 0.0, dual = 0.0;
  switch (o.kind) {
    case kReportSlack:
      // GETRSOL delivers slack and dual together, so both cases call it and keep one of the two
      // results.
      GETRSOL(work_, tpo_, &h, &slack, &dual, &zero_tiny);
      *value = slack;
      return kReportDone;
    case kReportRowDual:
      // DUALCO is the level of dual computation: duals need at least 1, ranges exactly 2.
      if (tpo_->DUALCO < 1) return kReportNoDuals;
      GETRSOL(work_, tpo_, &h, &slack, &dual, &zero_tiny);
      *value = dual;
      return kReportDone;
    default:
      if (tpo_->DUALCO != 2) return kReportNoRanges;
      // Must come before GETRANGE: a row whose generated number does not exceed the threshold gets
      // a status of its own instead of a range.
      if (blockIntAt(work_, tpo_, tpo_->GENROWNOBLK, h) <= tpo_->RNGTHRESH) {
        return kReportSubstituted;
      }
      // The objective row gets kRangeInfinity in both directions without a call. For another row,
      // a false result of GETRANGE becomes 0.
      if (h == tpo_->OBJROW) {
        *value = kRangeInfinity;
      } else if (!GETRANGE(work_, tpo_, false, o.kind == kReportRowRangeUp, h, value)) {
        *value = 0.0;
      }
      return kReportDone;
  }
}

int32_t CellGatherer::values(const Object &o, int32_t rows, std::vector<double> *values) {
  values->clear();
  if (o.kind == kReportNumber) {
    // The same number fills all rows, so a kind 26 object can stand beside an attribute of any
    // length.
    values->assign(static_cast<size_t>(rows), numbers_[o.index - 1]);
  } else if (o.kind <= kReportRowRangeDown) {
    // Kinds below the row kinds run in groups of four whose last two are the ranges, hence the
    // remainder of 2 or 3. The test depends on the numbering of the codes.
    const bool variable_range = o.kind < kReportSlack && o.kind % 4 >= 2;
    // With general integer variables in the model, ranges of variables are refused before any
    // value is gathered.
    if (variable_range && tpo_->NGENINT > 0) return kReportNoRanges;
    // gatherObjectValues finds its object by name, so a row without a name takes the separate path
    // through rowNumberValue.
    if (o.source == Source::kRowNumber) {
      double value = 0.0;
      if (const int32_t status = rowNumberValue(o, &value); status != kReportDone) return status;
      values->push_back(value);
    } else {
      const ValueFault fault =
          gatherObjectValues(work_, tpo_, upperCased(o.name), o.kind, nullptr, values);
      if (fault != ValueFault::kNone) return statusOf(fault);
    }
  } else {
    // Bounds: a free variable is stored with the upper bound at minus infinity and the lower 0.
    const bool lower = o.kind == kReportAttrLower || o.kind == kReportVarLower;
    for (const int32_t j : variables(o)) {
      double lo = blockDblAt(work_, tpo_, tpo_->GENLOBLK, j);
      double up = blockDblAt(work_, tpo_, tpo_->GENUPBLK, j);
      if (up <= -tpo_->BIGNUM && lo == 0.0) {
        // Both bounds are replaced before one is picked, so either kind shows a free variable as
        // infinite: TXTRPT prints a magnitude of BIGNUM or more as -INFINITY or +INFINITY.
        lo = -tpo_->BIGNUM;
        up = tpo_->BIGNUM;
      }
      values->push_back(lower ? lo : up);
    }
  }
  // Applied to the values of all branches alike, so tiny amounts are treated the same whether they
  // come from the solution, the bounds or the caller's numbers.
  for (double &v : *values) ZEROTINY(tpo_, &v);
  return kReportDone;
}

// Resolves the objects and gathers their cells; the status.
int32_t gatherCells(WORKAREA *work, TPOTYPE *tpo, int32_t count, const char *names,
                    const int32_t *name_ends, const int32_t *kinds, int32_t *cell_kind_blk,
                    int32_t *cell_ref_blk, int32_t *cells_per_object_blk, int32_t *text_blk,
                    int32_t *value_blk, int32_t *width_blk, int32_t *rows, int32_t *cells,
                    const double *numbers) {
  *rows = 0;
  *cells = 0;
  // An empty list is no failure: it gives a table without rows or cells and makes no blocks.
  if (count < -4 || count == 0) return kReportDone;
  CellGatherer gatherer(work, tpo, numbers);
  std::vector<Object> objects;
  // -1 means that no model object has been seen yet. It must differ from 0, which is a real
  // length, such as that of an attribute over an empty set.
  int32_t common_rows = -1;
  std::string previous;  // the name of the last model object
  for (int32_t k = 1; k <= count; ++k) {
    Object o;
    // A one-based end position is also the zero-based start of the next name. With ends 4 and 9,
    // name 2 is the five characters at offsets 4 to 8.
    const int32_t from = k == 1 ? 0 : name_ends[k - 2];
    const int32_t to = name_ends[k - 1];
    o.name.assign(names + from, static_cast<size_t>(std::max(to - from, 0)));
    // Cuts the name at its first NUL. Without one, find() gives npos and the minimum keeps the
    // full size.
    o.name.resize(std::min(o.name.size(), o.name.find('\0')));
    o.kind = kinds[k - 1];
    if (const int32_t status = gatherer.classify(&o); status != kReportDone) {
      // Message 102 finds the name in the command line.
      setCommandWord(tpo, o.name);
      return status;
    }
    if (isModelObject(o)) {
      // All model objects must have equally many rows, since row r of the table shows element r of
      // each. An attribute of 5 elements beside a family of 4 rows ends here, with both names in
      // the message text.
      if (common_rows >= 0 && o.rows != common_rows) {
        setMessageText2(tpo, o.name + "   " + previous);
        return kReportLengths;
      }
      common_rows = o.rows;
      previous = o.name;
    }
    objects.push_back(std::move(o));
  }
  const bool special = count < 0;
  // A special value becomes one nameless object with one cell. Its value comes from
  // specialValue(), so the index 0 is not used.
  if (special) objects.push_back(Object{"", kReportNumber, Source::kNumber, 0, 0, 1, {}});
  // A list of literals and numbers alone makes one row. A model object without elements makes
  // none, even with literals beside it.
  const int32_t table_rows = common_rows < 0 ? 1 : common_rows;
  int64_t table_cells = 0;
  for (const Object &o : objects) table_cells += o.cells;
  // Both sizes are tested in 64 bits before the casts below and before any cell index is formed.
  if (table_cells > MAXINT || int64_t{table_rows} * table_cells > MAXINT ||
      setBlock(work, tpo, kTypeInt, static_cast<int32_t>(objects.size()), cells_per_object_blk) !=
          kBlkGranted ||
      setBlock(work, tpo, kTypeInt, static_cast<int32_t>(table_cells), width_blk) != kBlkGranted) {
    return kReportNoMemory;
  }
  for (size_t k = 0; k < objects.size(); ++k) {
    putBlkInt(work, tpo, *cells_per_object_blk, static_cast<int64_t>(k) + 1, objects[k].cells);
  }
  // Zero marks a position without a text width; text columns overwrite it further down. TXTRPT
  // gives every position still at zero its own numeric width.
  for (int64_t p = 1; p <= table_cells; ++p) putBlkInt(work, tpo, *width_blk, p, 0);
  *cells = static_cast<int32_t>(table_cells);
  // The cell count and cells per object are already set, so the caller can still write headings
  // above an empty table.
  if (table_rows == 0) return kReportDone;

  CellTable table(work, tpo, cell_kind_blk, cell_ref_blk, text_blk, value_blk);
  if (!table.allocate(int64_t{table_rows} * table_cells)) return kReportNoMemory;
  // Objects are laid out side by side, cells row by row: cell = (row - 1) * table_cells +
  // position. With 3 cells per row, position 2 of row 2 is cell 5.
  int64_t position = 1;  // the object's first cell position
  for (const Object &o : objects) {
    if (special || !isTextKind(o.kind)) {
      std::vector<double> values;
      if (special) {
        values.push_back(specialValue(tpo, count));
      } else if (const int32_t status = gatherer.values(o, table_rows, &values);
                 status != kReportDone) {
        // *rows is still 0 here, as after every other failure. It is set only when the table is
        // complete.
        return status;
      }
      for (int32_t r = 1; r <= table_rows; ++r) {
        table.number((r - 1) * table_cells + position, values[static_cast<size_t>(r - 1)]);
      }
    } else {
      std::vector<std::vector<std::string>> texts;
      gatherer.texts(o, table_rows, &texts);
      for (int32_t c = 0; c < o.cells; ++c) {
        const std::vector<std::string> &column = texts[static_cast<size_t>(c)];
        int32_t width = 0, shared = 0;
        for (int32_t r = 1; r <= table_rows; ++r) {
          // A literal is stored once for all its rows.
          const std::string &text = column[column.size() == 1 ? 0 : static_cast<size_t>(r - 1)];
          int32_t first = shared;
          // The text is stored only if no shared copy exists yet. Position 0 from the table means
          // that the text block could not grow.
          if (first == 0 && (first = table.text(text)) == 0) return kReportNoMemory;
          // Only a column with a single text shares it; other columns store one text per row, even
          // when texts are equal.
          if (column.size() == 1) shared = first;
          table.textCell((r - 1) * table_cells + position + c, first);
          // The widest text sets the column width, so that the rows line up when the cells are
          // padded.
          width = std::max(width, static_cast<int32_t>(text.size()));
        }
        putBlkInt(work, tpo, *width_blk, position + c, width);
      }
    }
    position += o.cells;
  }
  *rows = table_rows;
  return kReportDone;
}

// Numbers of the messages TXTRPT shows for a failed report. The default, 184, serves the status
// for missing ranges.
int32_t messageOf(int32_t status) {
  switch (status) {
    case kReportNoFile:
      return 48;
    case kReportUnknownName:
      return 102;
    case kReportNoMemory:
      return 0;
    case kReportNoDuals:
      return 140;
    case kReportSubstituted:
      return 141;
    case kReportRowsRefused:
      return 142;
    case kReportLengths:
      return 143;
    default:
      return 184;
  }
}

// The lines of one report to its unit, counted.
class ReportWriter {
 public:
  ReportWriter(TPOTYPE *tpo, TPOUNIT unit, int32_t *line_count)
      : tpo_(tpo), unit_(unit), line_count_(line_count) {}

  void line(const std::string &text) {
    const auto length = static_cast<int32_t>(text.size());
    OUTLIN(tpo_, &unit_, text.c_str(), &length);
    // The count goes on from the caller's value, and writeHeadings reads it to learn the number of
    // the line just written.
    ++*line_count_;
  }

  // Adds the cell (blank gap first) to the line, writing the line first when the cell would make
  // it longer than the line width. A cell too wide for any line goes out in pieces that fill
  // lines of their own, so that none of it is cut.
  void cell(std::string *line, const std::string &text) {
    // At least one character beside the gap, whatever the line length. Each piece below then takes
    // something off the rest, so the loop ends.
    const size_t width = static_cast<size_t>(std::max(tpo_->LINLEN, kGap + 1));
    // An unfinished line must go out before any pieces do, or the cells would appear out of order.
    if (!line->empty() && line->size() + kGap + text.size() > width) {
      this->line(*line);
      line->clear();
    }
    std::string rest = text;
    // With a line length of 10, a text of 25 characters gives two lines of 9 characters after the
    // gap, and the last 7 start the next line.
    while (kGap + rest.size() > width) {
      this->line(std::string(kGap, ' ') + rest.substr(0, width - kGap));
      rest.erase(0, width - kGap);
    }
    line->append(kGap, ' ');
    line->append(rest);
  }

 private:
  TPOTYPE *tpo_;
  TPOUNIT unit_;
  int32_t *line_count_;
};

// Neither pad function cuts: a text longer than the width comes back whole.
std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}
std::string padLeft(const std::string &text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A number in the report's numeric width, zero exponents blanked.
std::string numberField(const TPOTYPE *tpo, double value, int32_t width) {
  std::string field(static_cast<size_t>(width), ' ');
  const int32_t tidy = 1;
  FMTNUM(tpo, &value, field.data(), &width, &tidy);
  NOEXPZERO(field.data(), &width);
  return field;
}

// Writes the heading lines; false when the heading-line block cannot grow.
bool writeHeadings(WORKAREA *work, TPOTYPE *tpo, ReportWriter *writer,
                   const std::vector<std::string> &headings,
                   const std::vector<int32_t> &object_cells, std::vector<int32_t> *widths,
                   int32_t *heading_blk, int32_t *heading_count, const int32_t *line_count) {
  // All lines are put together first and written afterwards, so the widths are final before the
  // first heading goes out.
  std::vector<std::string> lines;
  std::string line;
  size_t p = 0;  // the object's first cell position (zero-based)
  for (size_t k = 0; k < object_cells.size(); ++k) {
    const auto n = static_cast<size_t>(object_cells[k]);
    int32_t field = 0;
    // The heading spans all cells of its object, each with its gap: two cells of width 8 give a
    // field of 18.
    for (size_t c = p; c < p + n; ++c) field += (*widths)[c] + kGap;
    const std::string &heading = headings[k];
    const auto length = static_cast<int32_t>(heading.size());
    // A heading needs a blank beside it, so one as long as the field also widens it. With one cell
    // of width 8 the field is 9; a heading of 12 raises the width to 12 and the field to 13. The
    // data rows use the changed widths.
    if (length >= field && n > 0) {
      (*widths)[p + n - 1] += length + kGap - field;
      field = length + kGap;
    }
    if (!line.empty() && static_cast<int32_t>(line.size()) + field > tpo->LINLEN) {
      lines.push_back(line);
      line.clear();
    }
    const auto f = static_cast<size_t>(field);
    // The first heading is left-aligned behind the gap, the others right-aligned in their fields.
    line += k == 0 ? padRight(std::string(kGap, ' ') + heading, f) : padLeft(heading, f);
    p += n;
  }
  lines.push_back(line);
  for (const std::string &l : lines) {
    writer->line(l);
    // Like the line count, this is not reset here, so the headings of successive reports can be
    // collected in one block.
    ++*heading_count;
    const int64_t capacity = isLiveBlock(tpo, *heading_blk) ? blkWords(tpo, *heading_blk) : 0;
    if (*heading_count > capacity) {
      // Grows by doubling plus a reserve: the first heading line gets 34 words, the 35th 102. The
      // line is already written by then, so a refusal loses only the record of its number.
      const int64_t grown = 2 * int64_t{*heading_count - 1} + 34;
      if (grown > MAXINT ||
          setBlock(work, tpo, kTypeInt, static_cast<int32_t>(grown), heading_blk) != kBlkGranted) {
        return false;
      }
    }
    // Records the line number of this heading line, which is the line count right after writing
    // it.
    putBlkInt(work, tpo, *heading_blk, *heading_count, *line_count);
  }
  return true;
}

}  // namespace

// The caller must release the six blocks after a failure too, because some may have been made
// before it.
void RPTCELLS(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const char *names,
              const int32_t *name_ends, const int32_t *kinds, int32_t *cell_kind_blk,
              int32_t *cell_ref_blk, int32_t *cells_per_object_blk, int32_t *text_blk,
              int32_t *value_blk, int32_t *width_blk, int32_t *rows, int32_t *cells,
              const double *numbers, int32_t *status) {
  *status = gatherCells(work, tpo, *count, names, name_ends, kinds, cell_kind_blk, cell_ref_blk,
                        cells_per_object_blk, text_blk, value_blk, width_blk, rows, cells, numbers);
}

void TXTRPT(WORKAREA *work, TPOTYPE *tpo, const char *file, const char *mode, const int32_t *count,
            const char *names, const int32_t *name_ends, const int32_t *kinds,
            const int32_t *heading_mode, const char *headings, const int32_t *progress,
            int32_t *heading_blk, int32_t *heading_count, int32_t *line_count,
            const int32_t *messages, const double *numbers, int32_t *status) {
  // The handles start at 0 because the release at the end runs on every path, also when the
  // gathering stopped before making some of the blocks.
  int32_t kind_blk = 0, ref_blk = 0, per_object_blk = 0, text_blk = 0, value_blk = 0;
  int32_t width_blk = 0, rows = 0, cells = 0;
  RPTCELLS(work, tpo, count, names, name_ends, kinds, &kind_blk, &ref_blk, &per_object_blk,
           &text_blk, &value_blk, &width_blk, &rows, &cells, numbers, status);
  std::FILE *opened = nullptr;
  const bool show_progress = (*progress & 1) != 0;
  // The cells are complete before the file is opened, so a wrong name or a missing dual leaves an
  // existing file untouched.
  if (*status == kReportDone) {
    TPOUNIT unit = tpo->OUTUNIT;
    const int32_t to_nul = 0;
    if (file[0] != '\0') {
      // An output file the run holds open is written through its handle, so that two writers
      // never truncate or interleave one file.
      if (const int32_t entry = FINDFILE(tpo, file, &to_nul); entry > 0) {
        // The mode plays no part here: the lines go on where the open file stands, and it is not
        // closed at the end because `opened` stays null.
        unit = static_cast<TPOUNIT>(tpo->FILES.ENTRY[entry].HANDLE);
      } else if ((opened = CFOPEN(file, *mode == 'A' || *mode == 'a' ? "at" : "wt")) != nullptr) {
        unit = fileUnit(opened);
      } else {
        setMessageText(tpo, file);
        *status = kReportNoFile;
      }
    }
    if (*status == kReportDone) {
      // Room for the PRECIS digits plus 8 more characters, used for every number and for the
      // columns without a text width.
      const int32_t numeric_width = tpo->PRECIS + 8;
      const int32_t objects = *count < 0 ? 1 : *count;
      std::vector<int32_t> widths, object_cells;
      for (int32_t p = 1; p <= cells; ++p) {
        const int32_t w = getBlkInt(work, tpo, width_blk, p);
        widths.push_back(w == 0 ? numeric_width : w);
      }
      for (int32_t k = 1; k <= objects; ++k) {
        object_cells.push_back(getBlkInt(work, tpo, per_object_blk, k));
      }
      ReportWriter writer(tpo, unit, line_count);
      // A negative mode writes no headings, 1 uses the object names, and any other takes the
      // caller's heading texts.
      if (*heading_mode >= 0 && objects > 0) {
        std::vector<std::string> texts;
        for (int32_t k = 1; k <= objects; ++k) {
          std::string text;
          if (*heading_mode == 1) {
            if (*count > 0) {
              const int32_t from = k == 1 ? 0 : name_ends[k - 2];
              text.assign(names + from, static_cast<size_t>(name_ends[k - 1] - from));
            }
          } else {
            // Headings lie in cells of fixed size, without end positions: heading 3 starts at
            // character 64.
            text.assign(headings + (k - 1) * kHeadingCell, kHeadingCell);
          }
          text.resize(std::min(text.size(), text.find('\0')));
          // Drops the trailing blanks of a fixed cell. For a text of blanks only, npos + 1 is 0
          // and the heading becomes empty.
          text.erase(text.find_last_not_of(' ') + 1);
          texts.push_back(text);
        }
        // Must come before the rows, since long headings widen the columns in `widths`.
        if (!writeHeadings(work, tpo, &writer, texts, object_cells, &widths, heading_blk,
                           heading_count, line_count)) {
          *status = kReportNoMemory;
        }
      }
      if (*status == kReportDone && show_progress) {
        const char title[] = " Building report ...";
        const auto title_length = static_cast<int32_t>(sizeof title - 1);
        TSBPOST(tpo, &rows, title, &title_length);
      }
      // With no rows only the headings are written. The status test keeps rows from following
      // headings that failed.
      for (int32_t r = 1; r <= rows && *status == kReportDone; ++r) {
        if (show_progress) TSBUPDT(&r);
        std::string line;
        for (int32_t p = 1; p <= cells; ++p) {
          const int64_t cell = int64_t{r - 1} * cells + p;
          const auto width = static_cast<size_t>(widths[static_cast<size_t>(p - 1)]);
          const int32_t ref = getBlkInt(work, tpo, ref_blk, cell);
          if (getBlkInt(work, tpo, kind_blk, cell) == kCellText) {
            // The reference is a one-based position, hence the minus one, and the text ends at its
            // NUL. Texts are left-aligned, while numbers are right-aligned below.
            writer.cell(&line, padRight(blkBytes(work, tpo, text_blk) + (ref - 1), width));
            continue;
          }
          const double value = getBlkDbl(work, tpo, value_blk, ref);
          std::string text;
          if (*count == -1 || *count == -2) {
            // The status code and the iteration count print as whole numbers. The clamp keeps the
            // cast within range and the sign away, so ten digits are enough.
            const auto whole = static_cast<int32_t>(std::clamp(value, 0.0, double{MAXINT}));
            char digits[10];
            int32_t length = 0;
            FMTINT(&whole, digits, &length);
            text.assign(digits, static_cast<size_t>(length));
          } else if (*count > 0 && std::fabs(value) >= tpo->BIGNUM) {
            // Only values of listed objects are spelled out as infinite; the special values -3 and
            // -4 print as plain numbers whatever their size.
            text = value > 0.0 ? "+INFINITY" : "-INFINITY";
          } else {
            text = numberField(tpo, value, numeric_width);
          }
          writer.cell(&line, padLeft(text, width));
        }
        // Writes what cell() left over: a row too long for one line has already sent its earlier
        // lines.
        writer.line(line);
      }
    }
  }
  if (*status != kReportDone && (*messages & 1) != 0) showMessage(tpo, messageOf(*status));
  // Only a display of its own: the caller's (the run of output operations) stays.
  if (show_progress) TSBREMV();
  // The last lines reach the file when it closes; a failure then keeps the old file.
  if (opened != nullptr && CFCLOSE(&opened) != 0) reportWriteFailure(tpo);
  // Runs after success and failure alike, since RPTCELLS hands its blocks over in either case.
  for (int32_t *blk : {&kind_blk, &ref_blk, &per_object_blk, &text_blk, &value_blk, &width_blk}) {
    RLSBLK(tpo, blk);
  }
}
