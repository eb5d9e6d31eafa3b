// The argument parsers of the link calls (see link_arguments.h). Each reads the caller's
// literals, works out the completed list in plain strings, and only then replaces the caller's
// blocks, so a failure leaves them as they were.
#include "engine/language/link_arguments.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/language/link_basics.h"
#include "engine/language/literal_list.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// The name of an object of the list from its name table; none for an index variable.
std::optional<std::string> objectName(const WORKAREA *work, const TPOTYPE *tpo, int32_t object,
                                      int32_t kind) {
  // Each kind class spans four codes, so the tests are half-open ranges: kind 6 lies in 4 to 7 and
  // is looked up among the attribute names. The set kind is a single code and is matched exactly.
  if (kind >= kLinkScalar && kind < kLinkAttribute) {
    return nameTableEntry(work, tpo, tpo->SCLNAMES, object);
  }
  if (kind >= kLinkAttribute && kind < kLinkRow) {
    return nameTableEntry(work, tpo, tpo->ATTRNAMES, object);
  }
  if (kind >= kLinkRow && kind < kLinkSet) return nameTableEntry(work, tpo, tpo->ROWNAMES, object);
  if (kind == kLinkSet) return setName(work, tpo, object);
  // The loop index kind 26 ends up here, as does any kind outside the ranges above. Callers turn
  // the empty result into their index-name status.
  return std::nullopt;
}

// The name of column c (1-based) of set g: the parent set of that index position, or the set
// itself when it is primitive.
std::string columnSetName(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t c) {
  // A primitive set has dimension 0 but still takes one column in a link, so it must not be asked
  // for a parent. A set over two parents yields parent 1 for c = 1 and parent 2 for c = 2.
  return setName(work, tpo, setDimension(work, tpo, g) > 0 ? setParent(work, tpo, g, c) : g);
}

// Index i is 0-based and may lie past the end of the list. A position beyond the end, a missing
// literal and an empty one all count as left out, so callers can probe any position without
// checking the size first.
bool isGiven(const std::vector<Literal> &literals, size_t i) {
  return i < literals.size() && literals[i].has_value() && !literals[i]->empty();
}

void traceLiterals(TPOTYPE *tpo, const std::string &header, const std::vector<Literal> &literals) {
  linkLine(tpo, header + rightAligned(static_cast<int64_t>(literals.size()), 1));
  for (const Literal &literal : literals) linkLine(tpo, "    STRING( I)=" + literal.value_or(""));
}

void traceEntry(TPOTYPE *tpo, const std::vector<Literal> &literals) {
  for (const Literal &literal : literals) linkLine(tpo, " ON ENTRY-> " + literal.value_or(""));
}

// The caller's list in its four arguments.
struct CallerList {
  // These point at the caller's own variables and are not copies, so a read after replace returns
  // the completed list.
  int32_t *end_blk;
  int32_t *text_blk;
  int32_t *num_literals;
  int32_t *end_capacity;
  int32_t *text_capacity;

  std::vector<Literal> read(const WORKAREA *work, const TPOTYPE *tpo) const {
    return readLiterals(work, tpo, *end_blk, *text_blk, *num_literals);
  }
  // Replaces the caller's blocks by the completed list; false when memory ran out.
  bool replace(WORKAREA *work, TPOTYPE *tpo, const std::vector<std::string> &literals) const {
    // The new blocks are built before the old ones are touched. If writeLiterals fails, the
    // function returns with the caller's five arguments unchanged.
    LiteralBlocks built;
    if (!writeLiterals(work, tpo, literals, &built)) return false;
    // The old blocks are released only now, when the replacement exists. The completed strings are
    // held outside work memory, so releasing the blocks they came from does not affect them.
    RLSBLK(tpo, end_blk);
    RLSBLK(tpo, text_blk);
    *end_blk = built.end_blk;
    *text_blk = built.text_blk;
    *end_capacity = built.end_capacity;
    *text_capacity = built.text_capacity;
    *num_literals = static_cast<int32_t>(literals.size());
    return true;
  }
};

// ---- @OLE ----

// One object of an @OLE call once the columns of a derived set are joined again.
struct JoinedObject {
  // For a joined set this is the set itself, not the parent set that the single column entry
  // names.
  int32_t object;
  int32_t kind;
  // Columns the object takes in a range: the set's column count for a joined set, 1 for everything
  // else.
  int32_t width;
  // 1-based, counted in the unjoined entries. A value above 1 means that something stands before
  // the object.
  int32_t entry;  // its first entry in the list
};

class SheetArgs {
 public:
  SheetArgs(WORKAREA *work, TPOTYPE *tpo, bool import, int32_t r, const int32_t *objects,
            const int32_t *kinds, const int32_t *sets, const int32_t *modes)
      : work_(work), tpo_(tpo), import_(import), r_(r), objects_(objects), kinds_(kinds) {
    // Column entries of a derived set must stand next to each other, because the first one is
    // taken as the start of the whole group. With an attribute followed by a set of three columns,
    // r is 4: entry 1 is stored with width 1, entry 2 with width 3, and k then moves past entry 4.
    // Two objects remain.
    for (int32_t k = 1; k <= r; ++k) {
      if (kinds[k - 1] == kLinkSet && modes[k - 1] == kSetColumnMode) {
        const int32_t g = sets[k - 1];
        const int32_t w = setColumnCount(work, tpo, g);
        joined_.push_back({g, kLinkSet, w, k});
        // The loop's own increment supplies the last step, hence w - 1. The width is at least 1,
        // so k never moves backwards.
        k += w - 1;
      } else {
        joined_.push_back({objects[k - 1], kinds[k - 1], 1, k});
      }
    }
  }
  int32_t objectCount() const { return static_cast<int32_t>(joined_.size()); }
  int32_t complete(std::vector<Literal> literals, std::vector<std::string> *out);

 private:
  int32_t splitRange(const std::string &workbook, const std::string &range,
                     std::vector<std::string> *out);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  bool import_;
  int32_t r_;
  // Both arrays are borrowed from the caller and must outlive this object.
  const int32_t *objects_;
  const int32_t *kinds_;
  std::vector<JoinedObject> joined_;
};

int32_t SheetArgs::complete(std::vector<Literal> literals, std::vector<std::string> *out) {
  // An empty list gets one blank literal, so that position 0 exists and can receive the active
  // workbook's name. The count checks below therefore see at least one literal.
  if (literals.empty()) literals.emplace_back("");
  if (!isGiven(literals, 0)) {
    char name[XLX_TEXT_CAPACITY] = {};
    if (!ACTWBK(tpo_, name) || name[0] == '\0') return kSheetArgsNoWorkbook;
    literals[0] = name;
    if (tpo_->TRACELVL >= 4) traceEntry(tpo_, literals);
  }
  const auto n = static_cast<int32_t>(literals.size());
  const int32_t d = objectCount();
  // Allowed are the workbook alone, the workbook with one range, one range per joined object, or
  // one range per entry. With r = 4 and two objects, 1, 2, 3 and 5 literals pass and 4 are
  // refused.
  if (n != 1 && n != 2 && n != d + 1 && n != r_ + 1) return kSheetArgsBadList;
  out->assign(1, *literals[0]);
  // A single range for several objects has to be divided among them. With one object, two literals
  // are simply the workbook and that object's range, which the loop below handles.
  if (n == 2 && d >= 2) return splitRange(*literals[0], literals[1].value_or(""), out);
  // This picks the unit of the ranges. For r = 4 and two objects, 3 literals give m = 2, a range
  // per object, while 5 give m = 4, a range per entry. A lone workbook is completed per object.
  const int32_t m = (n == 1 || n == d + 1) ? d : r_;
  for (int32_t k = 1; k <= m; ++k) {
    if (isGiven(literals, static_cast<size_t>(k))) {
      out->push_back(*literals[static_cast<size_t>(k)]);
      continue;
    }
    // One range per object, or per entry: an entry of a derived set's column is its parent set.
    const JoinedObject &object = joined_[static_cast<size_t>(k - 1)];
    const std::optional<std::string> name =
        m == d ? objectName(work_, tpo_, object.object, object.kind)
               : objectName(work_, tpo_, objects_[k - 1], kinds_[k - 1]);
    if (!name) return kSheetArgsIndexName;
    out->push_back(*name);
  }
  return kSheetArgsDone;
}

// One range of as many columns as the entries, split into one sub-range per object.
int32_t SheetArgs::splitRange(const std::string &workbook, const std::string &range,
                              std::vector<std::string> *out) {
  // Width above 1 marks a joined set, and entry above 1 that it is not first in the call. An
  // import refuses such a call before the link is started; an export goes on.
  const bool set_after_first = std::any_of(
      joined_.begin(), joined_.end(), [](const auto &o) { return o.width > 1 && o.entry > 1; });
  if (import_ && set_after_first) return kSheetArgsBadList;
  if (XLXINIT(&tpo_->XLSESSION) == 0) return kSheetArgsLinkFailure;
  if (XLXOPENFILE(&tpo_->XLSESSION, workbook.c_str()) == 0) {
    setMessageText(tpo_, workbook);
    return kSheetArgsNoFile;
  }
  char sheet[XLX_TEXT_CAPACITY] = {};
  int32_t row = 0;
  int32_t column = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  // The range name is stored before the lookup so that it is already in place for the message if
  // the range is not found. It stays there after a successful lookup too.
  setMessageText2(tpo_, range);
  const int result =
      XLXGETRANGEINFO(&tpo_->XLSESSION, range.c_str(), sheet, &row, &column, &rows, &columns);
  if (result == 1) return kSheetArgsNoRange;
  if (result != 0) return kSheetArgsLinkFailure;
  // The range must have one column per unjoined entry, not per object, since a derived set fills
  // several columns.
  if (columns != r_) {
    tpo_->MSGINT[1] = r_;
    tpo_->MSGINT[2] = r_;
    return kSheetArgsColumns;
  }
  // Sub-ranges keep the sheet, first row and row count of the whole range and differ only in their
  // columns. For a range that starts at column 2 with widths 1 and 3, the first object gets column
  // 2 and the second columns 3 to 5.
  for (const JoinedObject &object : joined_) {
    char address[XLX_TEXT_CAPACITY] = {};
    if (XLXBUILDRANGE(&tpo_->XLSESSION, sheet, &row, &column, &rows, &object.width, address) == 0) {
      return kSheetArgsLinkFailure;
    }
    column += object.width;
    out->push_back(address);
  }
  return kSheetArgsDone;
}

int32_t completeSetArgs(WORKAREA *work, TPOTYPE *tpo, int32_t g, std::vector<Literal> literals,
                        std::vector<std::string> *out) {
  if (literals.empty()) literals.emplace_back();
  if (!isGiven(literals, 0)) {
    char name[XLX_TEXT_CAPACITY] = {};
    // A failed call and an empty name get different statuses here: the first is a link failure,
    // the second a bad list because no workbook can be filled in.
    if (!ACTWBK(tpo, name)) return kSheetArgsLinkFailure;
    if (name[0] == '\0') return kSheetArgsBadList;
    literals[0] = name;
  }
  const auto n = static_cast<int32_t>(literals.size());
  const int32_t f = setColumnCount(work, tpo, g);
  if (n != 1 && n != 2 && n != f + 1) return kSheetArgsBadList;
  out->assign(1, *literals[0]);
  // Up to two literals mean one range for the whole set. Otherwise there is one per parent column,
  // so a set with f = 3 needs 4 literals. A range left blank takes the name of the set itself in
  // either case.
  const int32_t m = n <= 2 ? 1 : f;
  for (int32_t k = 1; k <= m; ++k) {
    out->push_back(isGiven(literals, static_cast<size_t>(k)) ? *literals[static_cast<size_t>(k)]
                                                             : setName(work, tpo, g));
  }
  return kSheetArgsDone;
}

// ---- @ODBC ----

// The data source: a missing one is the model title, an empty one stays empty. False when it is
// missing and the model has no title.
bool dataSource(const WORKAREA *work, const TPOTYPE *tpo, const std::vector<Literal> &literals,
                std::string *dsn) {
  // This tests only for presence and not with isGiven, because an empty data source is a valid
  // entry that must not be replaced by the title.
  if (!literals.empty() && literals[0].has_value()) {
    *dsn = *literals[0];
    return true;
  }
  if (tpo->TITLELEN <= 0) return false;
  *dsn = blockText(work, tpo, tpo->TITLEBLK, 1, tpo->TITLELEN);
  return true;
}

// Replaces the caller's list and sets the three addresses into the new text block.
int32_t finishDbArgs(WORKAREA *work, TPOTYPE *tpo, const CallerList &list,
                     const std::vector<std::string> &literals, char **dsn, char **table,
                     char **columns) {
  if (!list.replace(work, tpo, literals)) return kDbArgsNoMemory;
  // The addresses are taken after the replacement, which allocates work memory. The end offsets 1
  // and 2 are where the table and the first column begin: ends of 6 and 10 put them at text + 6
  // and text + 10. A completed list has at least two literals, so both ends exist.
  char *text = blkBytes(work, tpo, *list.text_blk);
  *dsn = text;
  *table = text + getBlkInt(work, tpo, *list.end_blk, 1);
  *columns = text + getBlkInt(work, tpo, *list.end_blk, 2);
  return kDbArgsDone;
}

// The database parsers call this before any check, so every failing path leaves null addresses.
void clearAddresses(char **dsn, char **table, char **columns) {
  *dsn = nullptr;
  *table = nullptr;
  *columns = nullptr;
}

// The columns of one exported object with the length of a defaulted one (none for a row
// attribute), or status kDbArgsIndexName.
struct ExportColumns {
  std::vector<std::string> names;
  // Rows that a defaulted column would supply. Columns without a length take no part in the
  // comparison of lengths.
  std::optional<int32_t> length;
};

std::optional<ExportColumns> exportColumns(const WORKAREA *work, const TPOTYPE *tpo, int32_t object,
                                           int32_t kind) {
  ExportColumns columns;
  if (kind == kLinkSet) {
    // A derived set is exported as one column per parent, and all of them share the set's member
    // count as their length.
    for (int32_t c = 1; c <= setColumnCount(work, tpo, object); ++c) {
      columns.names.push_back(columnSetName(work, tpo, object, c));
    }
    columns.length = setMembers(work, tpo, object);
    return columns;
  }
  const std::optional<std::string> name = objectName(work, tpo, object, kind);
  if (!name) return std::nullopt;
  columns.names.push_back(*name);
  if (kind < kLinkAttribute) columns.length = 1;
  if (kind >= kLinkAttribute && kind < kLinkRow) {
    columns.length = setMembers(work, tpo, attributeSet(work, tpo, object));
  }
  return columns;
}

int32_t completeExportArgs(const WORKAREA *work, const TPOTYPE *tpo, int32_t r,
                           const std::vector<Literal> &literals, const int32_t *objects,
                           const int32_t *kinds, std::vector<std::string> *out) {
  std::vector<ExportColumns> columns;
  int32_t table_set = 0;
  for (int32_t k = 0; k < r; ++k) {
    const std::optional<ExportColumns> object = exportColumns(work, tpo, objects[k], kinds[k]);
    if (!object) return kDbArgsIndexName;
    columns.push_back(*object);
    // The first set or attribute in call order decides the default table; 0 means none found yet.
    // For a scalar, an attribute of set 4 and then set 7, the table is named after set 4.
    if (table_set == 0 && kinds[k] == kLinkSet) table_set = objects[k];
    if (table_set == 0 && kinds[k] >= kLinkAttribute && kinds[k] < kLinkRow) {
      table_set = attributeSet(work, tpo, objects[k]);
    }
  }
  size_t c = 0;
  // Literals are counted against columns, not objects. A set with three parents and one attribute
  // make c = 4, so a list longer than data source and table must have exactly 6 literals.
  for (const ExportColumns &object : columns) c += object.names.size();
  if (literals.size() > 2 && literals.size() != c + 2) return kDbArgsBadList;
  std::string dsn;
  if (!dataSource(work, tpo, literals, &dsn)) return kDbArgsBadList;
  out->assign(1, dsn);
  if (isGiven(literals, 1)) {
    out->push_back(*literals[1]);
  } else if (table_set > 0) {
    out->push_back(setName(work, tpo, table_set));
  } else {
    return kDbArgsBadList;
  }
  std::optional<int32_t> length;
  for (const ExportColumns &object : columns) {
    for (const std::string &name : object.names) {
      // The output grows in step with the literal positions: data source at 0, table at 1, first
      // column at 2. Its current size is therefore the index of the literal for this column, and
      // each pass must push exactly one string.
      const size_t i = out->size();
      if (isGiven(literals, i)) {
        out->push_back(*literals[i]);
        continue;
      }
      out->push_back(name);
      if (!object.length) continue;
      // The first defaulted column with a length sets the reference. A scalar (1) beside an
      // attribute over five members fails when both are defaulted, but passes when either column
      // is named, since named columns skip this check.
      if (length && *length != *object.length) return kDbArgsLengths;
      length = object.length;
    }
  }
  return kDbArgsDone;
}

int32_t completeImportArgs(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t mode,
                           int32_t *count, const std::vector<Literal> &literals, int32_t *objects,
                           int32_t *kinds, std::vector<std::string> *out) {
  // In modes 0 and 2 this is the count before filtering, because the user's list has a literal
  // position for each object, including those this call drops.
  const int32_t num_columns = mode == 1 ? setColumnCount(work, tpo, g) : *count;
  if (literals.size() > 2 && literals.size() != static_cast<size_t>(num_columns) + 2) {
    return kDbArgsBadList;
  }
  std::string dsn;
  if (!dataSource(work, tpo, literals, &dsn)) return kDbArgsBadList;
  out->assign(1, dsn);
  if (isGiven(literals, 1)) {
    // The set number is checked because it serves as the default table only if it denotes an
    // existing set. Without one, the table must be named.
    out->push_back(*literals[1]);
  } else if (g >= 1 && g <= tpo->NSETS) {
    out->push_back(setName(work, tpo, g));
  } else {
    return kDbArgsBadList;
  }
  if (mode == 1) {
    // Column c is 1-based and follows the data source and table, so its literal is at index c + 1.
    // The object arrays are not touched in this mode, which lets callers pass null for them.
    for (int32_t c = 1; c <= num_columns; ++c) {
      out->push_back(isGiven(literals, static_cast<size_t>(c) + 1)
                         ? *literals[static_cast<size_t>(c) + 1]
                         : columnSetName(work, tpo, g, c));
    }
    return kDbArgsDone;
  }
  // Each object keeps the column literal of its place in the list.
  const NAMETAB &names = *count > 0 && kinds[0] < kLinkAttribute ? tpo->SCLNAMES : tpo->ATTRNAMES;
  // Kept entries are moved to the front in place. The write index never passes k, so no unread
  // entry is overwritten. In mode 0 with kinds 4, 12, 4, entries 0 and 2 are kept; the last takes
  // literal 4 and moves to index 1.
  int32_t kept = 0;
  int32_t parent = 0;
  for (int32_t k = 0; k < *count; ++k) {
    // Mode 2 keeps the sets and mode 0 everything else, so the two modes split one object list
    // between them without overlap.
    if ((kinds[k] == kLinkSet) != (mode == 2)) continue;
    const auto literal = static_cast<size_t>(k) + 2;
    if (isGiven(literals, literal)) {
      out->push_back(*literals[literal]);
    } else {
      out->push_back(mode == 2 ? columnSetName(work, tpo, g, ++parent)
                               : nameTableEntry(work, tpo, names, objects[k]));
    }
    objects[kept] = objects[k];
    kinds[kept] = kinds[k];
    ++kept;
  }
  *count = kept;
  return kDbArgsDone;
}

}  // namespace

// The name is requested only after the link has started. True with an empty name is possible,
// which is why callers start with a zeroed buffer and test its first character.
bool ACTWBK(TPOTYPE *tpo, char *name) {
  return XLXINIT(&tpo->XLSESSION) != 0 && XLXGETNAMEOFACTIVEWORKBOOK(&tpo->XLSESSION, name) != 0;
}

void SSARGS(WORKAREA *work, TPOTYPE *tpo, const int32_t *import, const int32_t *r, int32_t *end_blk,
            int32_t *text_blk, int32_t *num_literals, int32_t *end_capacity, int32_t *text_capacity,
            const int32_t *objects, const int32_t *kinds, const int32_t *sets, const int32_t *modes,
            int32_t *d, int32_t *status) {
  const CallerList list{end_blk, text_blk, num_literals, end_capacity, text_capacity};
  const std::vector<Literal> literals = list.read(work, tpo);
  if (tpo->TRACELVL >= 4) traceEntry(tpo, literals);
  SheetArgs args(work, tpo, *import != 0, *r, objects, kinds, sets, modes);
  *d = args.objectCount();
  std::vector<std::string> completed;
  *status = args.complete(literals, &completed);
  // Only a fully completed list is written back; any other status leaves the caller's blocks
  // alone.
  if (*status == kSheetArgsDone && !list.replace(work, tpo, completed)) {
    *status = kSheetArgsNoMemory;
  }
  if (tpo->TRACELVL >= 2) {
    // The list is read again here, so the trace shows the completed literals after success and the
    // original ones after a failure.
    traceLiterals(tpo, " LEAVING SSARGS, NTXTLIT = ", list.read(work, tpo));
    PRINTB();
  }
}

void SSSETARGS(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, int32_t *end_blk,
               int32_t *text_blk, int32_t *num_literals, int32_t *end_capacity,
               int32_t *text_capacity, int32_t *status) {
  const CallerList list{end_blk, text_blk, num_literals, end_capacity, text_capacity};
  std::vector<std::string> completed;
  *status = completeSetArgs(work, tpo, *set, list.read(work, tpo), &completed);
  if (*status == kSheetArgsDone && !list.replace(work, tpo, completed)) {
    *status = kSheetArgsNoMemory;
  }
  if (tpo->TRACELVL >= 2) traceLiterals(tpo, " LEAVING SSARGS, NTXTLIT = ", list.read(work, tpo));
}

void ODBCARG3(WORKAREA *work, TPOTYPE *tpo, const int32_t *r, int32_t *end_blk, int32_t *text_blk,
              int32_t *num_literals, int32_t *end_capacity, int32_t *text_capacity,
              const int32_t *objects, const int32_t *kinds, char **dsn, char **table,
              char **columns, int32_t *num_out, int32_t *status) {
  const CallerList list{end_blk, text_blk, num_literals, end_capacity, text_capacity};
  clearAddresses(dsn, table, columns);
  std::vector<std::string> completed;
  *status = completeExportArgs(work, tpo, *r, list.read(work, tpo), objects, kinds, &completed);
  if (*status == kDbArgsDone) {
    *status = finishDbArgs(work, tpo, list, completed, dsn, table, columns);
  }
  *num_out = *status == kDbArgsDone ? static_cast<int32_t>(completed.size()) : 0;
  if (tpo->TRACELVL >= 4) {
    traceLiterals(tpo, " LEAVING ODBCARG3, NTXTLIT = ", list.read(work, tpo));
  }
}

void ODBCARGS(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *mode, int32_t *count,
              int32_t *kept, int32_t *end_blk, int32_t *text_blk, int32_t *num_literals,
              int32_t *end_capacity, int32_t *text_capacity, int32_t *objects, int32_t *kinds,
              char **dsn, char **table, char **columns, int32_t *status) {
  const CallerList list{end_blk, text_blk, num_literals, end_capacity, text_capacity};
  clearAddresses(dsn, table, columns);
  std::vector<std::string> completed;
  // Filtering works on a copy of the count, so the caller's value changes only once the new list
  // is in place.
  int32_t kept_count = *count;
  *status = completeImportArgs(work, tpo, *set, *mode, &kept_count, list.read(work, tpo), objects,
                               kinds, &completed);
  if (*status == kDbArgsDone) {
    *status = finishDbArgs(work, tpo, list, completed, dsn, table, columns);
  }
  // Mode 1 takes its columns from the set and filters no objects, so both counters are left as
  // they were.
  if (*status == kDbArgsDone && *mode != 1) {
    *count = kept_count;
    *kept = kept_count;
  }
  if (tpo->TRACELVL >= 4) {
    traceLiterals(tpo, " LEAVING ODBCARGS, NTXTLIT = ", list.read(work, tpo));
  }
}

void ODBCSETARGS(WORKAREA *work, TPOTYPE *tpo, int32_t *end_blk, int32_t *text_blk,
                 int32_t *num_literals, int32_t *end_capacity, int32_t *text_capacity, char **dsn,
                 char **table, char **columns, int32_t *status) {
  // ODBCARGS takes its inputs by address, hence the locals. In mode 1 it neither reads the object
  // arrays, which are null here, nor sets the two counters.
  const int32_t newest = tpo->NSETS;
  const int32_t mode = 1;
  int32_t count = 0;
  int32_t kept = 0;
  ODBCARGS(work, tpo, &newest, &mode, &count, &kept, end_blk, text_blk, num_literals, end_capacity,
           text_capacity, nullptr, nullptr, dsn, table, columns, status);
}
