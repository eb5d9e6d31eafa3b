// The input routines of the calculation sections' data statements (calc_links.h): @POINTER,
// @TEXT, @OLE and @ODBC into attributes and scalar variables.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/block_transpose.h"
#include "engine/datalinks/calc_link_support.h"
#include "engine/datalinks/calc_links.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/language/compiler_support.h"
#include "engine/language/data_file.h"
#include "engine/language/db_connection.h"
#include "engine/language/link_arguments.h"
#include "engine/language/link_basics.h"
#include "engine/language/literal_list.h"
#include "engine/language/set_store.h"
#include "engine/language/value_storage.h"
#include "ext/dblink/dblink.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// The largest pointer number.
constexpr double kMaxPointer = 2147483640.0;
// A pointer number of one pointer per target must be this close to a whole number.
constexpr double kPointerTolerance = 1e-8;
// The longest file name.
constexpr size_t kFileNameMax = 800;

// A target of an input statement: a scalar variable (kind 0, its variable) or an attribute
// (kind 4) with its set.
struct Target {
  int32_t object = 0;
  int32_t kind = 0;
  int32_t set = 0;
};

// The targets from the executor's operands: a tag of neither a scalar nor an attribute names a
// set (which only @OLE reads). False for a set where none is taken.
bool readTargets(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *indices,
                 const int32_t *tags, int32_t n, bool sets, std::vector<Target> *targets) {
  for (int32_t t = 0; t < n; ++t) {
    if (tags[t] == XK_VAR) {
      targets->push_back({indices[t], kLinkScalar, 0});
    } else if (tags[t] == XK_ATTREF) {
      targets->push_back({indices[t], kLinkAttribute, attributeSet(work, tpo, indices[t])});
    } else if (sets && indices[t] >= 1 && indices[t] <= tpo->NSETS) {
      targets->push_back({indices[t], kLinkSet, indices[t]});
    } else {
      return false;
    }
  }
  return true;
}

// Builds the targets' sets; false when one cannot be built (its number in MSGINT(2)).
bool buildSets(WORKAREA *work, TPOTYPE *tpo, const std::vector<Target> &targets) {
  for (const Target &t : targets) {
    if (t.kind != kLinkAttribute) continue;
    int32_t set = t.set, failed = 0;
    EVLATT(work, tpo, &set, &failed);
    if (failed != 0) {
      tpo->MSGINT[2] = t.set;
      return false;
    }
  }
  return true;
}

// Values a target takes: 1 for a scalar variable, its set's size for an attribute.
int32_t lengthOf(const WORKAREA *work, const TPOTYPE *tpo, const Target &t) {
  return t.kind == kLinkAttribute ? setMembers(work, tpo, t.set) : 1;
}

// The common parent set of the targets (0 for scalar variables), or -1 when they have none.
int32_t commonParent(const std::vector<Target> &targets) {
  const int32_t parent = targets.front().set;
  for (const Target &t : targets) {
    if (t.set != parent || t.kind != targets.front().kind) return -1;
  }
  return parent;
}

// Stores values, given target after target, as a calculation does.
void storeByTarget(WORKAREA *work, TPOTYPE *tpo, const std::vector<Target> &targets,
                   const double *values, const int32_t *mode) {
  std::vector<int32_t> objects, kinds;
  for (const Target &t : targets) {
    objects.push_back(t.object);
    kinds.push_back(t.kind);
  }
  const auto count = static_cast<int32_t>(targets.size());
  int32_t result = 0;
  PUTLSTV(work, tpo, values, objects.data(), kinds.data(), &count, mode, &result);
}

// Stores the values of block *blk, given row by row across the targets (rows of the targets'
// common length). Returns false when the work memory ran out.
bool storeByRow(WORKAREA *work, TPOTYPE *tpo, const std::vector<Target> &targets, int32_t *blk,
                int32_t rows, const int32_t *mode) {
  const auto columns = static_cast<int32_t>(targets.size());
  int32_t failed = 0;
  TRNSPD(work, tpo, blk, &rows, &columns, &failed);
  if (failed != 0) return false;
  if (int64_t{rows} * columns > 0) {
    storeByTarget(work, tpo, targets, reinterpret_cast<const double *>(blkBytes(work, tpo, *blk)),
                  mode);
  }
  return true;
}

// CPTRGET statuses.
constexpr int32_t kPtrGetBadList = 1;
constexpr int32_t kPtrGetNoMemory = 2;
constexpr int32_t kPtrGetLengths = 3;
constexpr int32_t kPtrGetNotWhole = 4;
constexpr int32_t kPtrGetInternal = 5;

// A pointer number: at least 1, at most the largest, and within `tolerance` of a whole number
// (MSGINT(1) the number when it is not). It is rounded to that number: truncating 2.9999999
// would hand over another pointer's memory.
int32_t pointerNumber(TPOTYPE *tpo, double p, double tolerance, int32_t *number) {
  if (!(p >= 1.0) || p > kMaxPointer) return kPtrGetBadList;
  const double whole = std::round(p);
  if (std::fabs(p - whole) > tolerance) {
    tpo->MSGINT[1] = static_cast<int32_t>(std::trunc(p));
    return kPtrGetNotWhole;
  }
  *number = static_cast<int32_t>(whole);
  return 0;
}

int32_t pointerInput(WORKAREA *work, TPOTYPE *tpo, const double *numbers, const int32_t *tags,
                     const std::vector<Target> &targets, int32_t m, const int32_t *mode,
                     int32_t *blk) {
  const auto n = static_cast<int32_t>(targets.size());
  if (m == n) {
    std::vector<double> values;
    for (int32_t k = 0; k < n; ++k) {
      if (tags[n + k] != XK_NUM) return kPtrGetBadList;
      int32_t pointer = 0;
      if (const int32_t st = pointerNumber(tpo, numbers[n + k], kPointerTolerance, &pointer)) {
        return st;
      }
      const int32_t count = lengthOf(work, tpo, targets[static_cast<size_t>(k)]);
      const size_t at = values.size();
      values.resize(at + static_cast<size_t>(count));
      if (count > 0 && GETPTRVALS(&tpo->HOSTCTX, &pointer, &count, values.data() + at) > 0) {
        tpo->MSGINT[1] = pointer;
        return kPtrGetBadList;
      }
    }
    storeByTarget(work, tpo, targets, values.data(), mode);
    return 0;
  }
  if (tags[n] != XK_NUM) return kPtrGetBadList;
  int32_t pointer = 0;
  if (const int32_t st = pointerNumber(tpo, numbers[n], tpo->FLFTOL, &pointer)) return st;
  if (commonParent(targets) < 0) {
    setMessageText2(tpo, "");
    return kPtrGetLengths;
  }
  const int32_t length = lengthOf(work, tpo, targets.front());
  const int64_t total = int64_t{n} * length;
  if (total > MAXINT) return kPtrGetNoMemory;
  const auto count = static_cast<int32_t>(total);
  if (setBlock(work, tpo, kTypeDouble, std::max(count, 1), blk) != kBlkGranted) {
    return kPtrGetNoMemory;
  }
  if (count > 0 && GETPTRVALS(&tpo->HOSTCTX, &pointer, &count,
                              reinterpret_cast<double *>(blkBytes(work, tpo, *blk))) > 0) {
    tpo->MSGINT[1] = pointer;
    return kPtrGetBadList;
  }
  return storeByRow(work, tpo, targets, blk, length, mode) ? 0 : kPtrGetNoMemory;
}

// CTXTGET statuses.
constexpr int32_t kTxtGetNoMemory = 1;
constexpr int32_t kTxtGetNoFile = 2;
constexpr int32_t kTxtGetReadError = 3;
constexpr int32_t kTxtGetParents = 5;
constexpr int32_t kTxtGetNoneExpected = 8;
constexpr int32_t kTxtGetBadItem = 9;
constexpr int32_t kTxtGetCount = 10;
constexpr int32_t kTxtGetTooMany = 12;
constexpr int32_t kTxtGetInternal = 13;

int32_t textStatus(TPOTYPE *tpo, int32_t read_status, int32_t expected, const std::string &file) {
  switch (read_status) {
    case kDataFileCannotOpen:
      setMessageText(tpo, file);
      return kTxtGetNoFile;
    case kDataFileReadError:
      setMessageText(tpo, file);
      return kTxtGetReadError;
    case kDataFileBadItem:
      setMessageText(tpo, file);
      return kTxtGetBadItem;
    case kDataFileTooMany:
      setMessageText(tpo, file);
      tpo->MSGINT[2] = expected;
      return expected == 0 ? kTxtGetNoneExpected : kTxtGetTooMany;
    case kDataFileBadCount:
      tpo->MSGINT[2] = expected;
      return expected == 0 ? kTxtGetNoneExpected : kTxtGetCount;
    default:
      return kTxtGetNoMemory;
  }
}

// CODBCGET statuses.
constexpr int32_t kDbGetNoMemory = 1;
constexpr int32_t kDbGetBadList = 2;
constexpr int32_t kDbGetSource = 3;
constexpr int32_t kDbGetCount = 4;
constexpr int32_t kDbGetParents = 5;
constexpr int32_t kDbGetNoneExpected = 8;
constexpr int32_t kDbGetInternal = 9;

// The numbers of the listed columns of a table, row by row; the buffer grows to what the table
// holds.
int32_t databaseNumbers(TPOTYPE *tpo, std::string table, std::string columns,
                        std::vector<double> *values) {
  char *table_ptr = table.data();
  char *columns_ptr = columns.data();
  const int error_length = kMsgTextLen, none = 0;
  char error[kMsgTextLen] = {};
  int capacity = std::max(static_cast<int>(values->size()), 1), read = 0, available = 0;
  int num_columns = 0, status = 0;
  for (;;) {
    values->assign(static_cast<size_t>(capacity), 0.0);
    ODBCGETD(&tpo->DBLINK, values->data(), &capacity, &table_ptr, &columns_ptr, &read, &available,
             &num_columns, "", &none, "", &none, &status, error, &error_length);
    if (status != 0 || available <= capacity) break;
    capacity = available;
  }
  if (status != 0 || read < available) {
    setMessageText2(tpo, std::string_view(error, strnlen(error, sizeof error)));
    return kDbGetSource;
  }
  values->resize(static_cast<size_t>(read));
  return 0;
}

int32_t databaseInput(WORKAREA *work, TPOTYPE *tpo, const std::vector<Target> &targets,
                      const std::vector<std::string> &arguments, const int32_t *mode,
                      int32_t *blk) {
  const int32_t parent = commonParent(targets);
  if (parent < 0) return kDbGetParents;
  if (!buildSets(work, tpo, targets)) return kDbGetNoMemory;
  std::vector<int32_t> objects, kinds;
  for (const Target &t : targets) {
    objects.push_back(t.object);
    kinds.push_back(t.kind);
  }
  LiteralBlocks list;
  if (!writeLiterals(work, tpo, arguments, &list)) return kDbGetNoMemory;
  auto literals = static_cast<int32_t>(arguments.size());
  auto count = static_cast<int32_t>(targets.size());
  const int32_t values_mode = 0;
  int32_t kept = 0, parsed = 0;
  char *dsn = nullptr, *table = nullptr, *columns = nullptr;
  ODBCARGS(work, tpo, &parent, &values_mode, &count, &kept, &list.end_blk, &list.text_blk,
           &literals, &list.end_capacity, &list.text_capacity, objects.data(), kinds.data(), &dsn,
           &table, &columns, &parsed);
  std::vector<std::string> texts;
  for (const Literal &l : readLiterals(work, tpo, list.end_blk, list.text_blk, literals)) {
    texts.push_back(l.value_or(""));
  }
  RLSBLK(tpo, &list.end_blk);
  RLSBLK(tpo, &list.text_blk);
  if (parsed != kDbArgsDone) return parsed == kDbArgsNoMemory ? kDbGetNoMemory : kDbGetBadList;
  if (texts.size() < 3) return kDbGetBadList;
  const auto dsn_length = static_cast<int32_t>(texts[0].size());
  int32_t connected = 0;
  OPENODBC(work, tpo, texts[0].c_str(), &dsn_length, &connected);
  // A link that cannot start is a failure of the data source, shown with its reason, not a
  // lack of memory.
  if (connected != kOdbcConnected) return kDbGetSource;
  std::string column_list;
  for (size_t k = 2; k < texts.size(); ++k) column_list += texts[k] + '\0';
  column_list += '\0';
  const int32_t length = lengthOf(work, tpo, targets.front());
  const int64_t expected = int64_t{length} * count;
  std::vector<double> values(static_cast<size_t>(std::max<int64_t>(expected, 1)));
  if (const int32_t st = databaseNumbers(tpo, texts[1], column_list, &values); st != 0) return st;
  if (static_cast<int64_t>(values.size()) != expected) {
    if (expected == 0) return kDbGetNoneExpected;
    setMessageText2(tpo, "");
    tpo->MSGINT[2] = static_cast<int32_t>(values.size());
    tpo->MSGINT[3] = static_cast<int32_t>(expected);
    return kDbGetCount;
  }
  if (expected == 0) return 0;
  if (setBlock(work, tpo, kTypeDouble, static_cast<int32_t>(expected), blk) != kBlkGranted) {
    return kDbGetNoMemory;
  }
  std::memcpy(blkBytes(work, tpo, *blk), values.data(), values.size() * sizeof(double));
  return storeByRow(work, tpo, targets, blk, length, mode) ? 0 : kDbGetNoMemory;
}

// COLEGET statuses (beside the argument parser's, which pass through).
constexpr int32_t kOleGetNoMemory = 1;
constexpr int32_t kOleGetBadList = 2;
constexpr int32_t kOleGetNoLink = 6;
constexpr int32_t kOleGetNoFile = 7;
constexpr int32_t kOleGetNoRange = 8;
constexpr int32_t kOleGetReadError = 10;
constexpr int32_t kOleGetLengths = 12;
constexpr int32_t kOleGetEmptyName = 13;
constexpr int32_t kOleGetDiscontinuous = 14;
constexpr int32_t kOleGetCount = 15;
constexpr int32_t kOleGetNoSet = 16;
constexpr int32_t kOleGetHasMembers = 17;
constexpr int32_t kOleGetTuples = 18;
constexpr int32_t kOleGetNotInParent = 19;
constexpr int32_t kOleGetInternal = 20;

// The numbers of a range: 100 first; a range that holds more is read again whole.
int32_t rangeNumbers(TPOTYPE *tpo, const std::string &range, std::vector<double> *values) {
  setMessageText2(tpo, range);
  int capacity = 100, count = 0, cells = 0, more = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    values->assign(static_cast<size_t>(capacity), 0.0);
    if (XLXRANGEREAD(&tpo->XLSESSION, range.c_str(), values->data(), &capacity, &count, &cells,
                     &more) == 0) {
      tpo->MSGINT[2] = 3;
      return kOleGetReadError;
    }
    if (cells == 0) return kOleGetNoRange;
    if (more == 0) break;
    capacity = std::max(1024, cells + 1);
  }
  values->resize(static_cast<size_t>(count));
  return 0;
}

// The names in the cells of a range, made valid names, empty cells left out; the buffer grows to
// what the range holds.
int32_t rangeNames(TPOTYPE *tpo, const std::string &range, std::vector<std::string> *names) {
  setMessageText2(tpo, range);
  const int width = kNameLen;
  int capacity = 100, count = 0, status = 0;
  std::vector<char> cells;
  for (;;) {
    cells.assign(static_cast<size_t>(capacity) * kNameLen, '\0');
    XLXGETSETMEMBERS(&tpo->XLSESSION, range.c_str(), cells.data(), &capacity, &width, &count,
                     &status);
    if (status != 2 || count <= capacity) break;
    capacity = count;
  }
  if (status == 1) return kOleGetNoRange;
  if (status == 6) return kOleGetDiscontinuous;
  if (status != 0) return kOleGetNoLink;
  for (int k = 0; k < count; ++k) {
    char name[kNameLen];
    const char *cell = cells.data() + static_cast<size_t>(k) * kNameLen;
    const auto length_in = static_cast<int32_t>(std::find(cell, cell + kNameLen, '\0') - cell);
    std::string text(cell, static_cast<size_t>(length_in));
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, text.data(), text.size());
    int32_t length = length_in, unchanged = 0;
    const int32_t no_prefix = 0;
    FIXNAME(name, &length, &width, &no_prefix, &unchanged);
    if (length < 1) return kOleGetEmptyName;
    names->emplace_back(name, static_cast<size_t>(length));
  }
  return 0;
}

// The members of a set target from the names read: whole tuples, then defined as a calculation
// section defines nothing else.
int32_t defineSet(WORKAREA *work, TPOTYPE *tpo, const Target &t,
                  const std::vector<std::string> &names) {
  const int32_t d = setColumnCount(work, tpo, t.set);
  const auto count = static_cast<int32_t>(names.size());
  if (count % d != 0) {
    setMessageText2(tpo, setName(work, tpo, t.set));
    tpo->MSGINT[2] = count;
    tpo->MSGINT[3] = (count / d + 1) * d;
    return kOleGetCount;
  }
  int32_t blk = 0;
  if (setBlock(work, tpo, kTypeName, (kNameLen / 8) * std::max(count, 1), &blk) != kBlkGranted) {
    RLSBLK(tpo, &blk);
    return kOleGetNoMemory;
  }
  std::memset(blkBytes(work, tpo, blk), ' ', static_cast<size_t>(kNameLen) * std::max(count, 1));
  for (size_t k = 0; k < names.size(); ++k) {
    std::memcpy(blkBytes(work, tpo, blk) + k * kNameLen, names[k].data(), names[k].size());
  }
  const int32_t first = 1;
  int32_t defined = 0;
  SETMEMB(work, tpo, &t.set, &blk, &first, &count, &defined);
  RLSBLK(tpo, &blk);
  switch (defined) {
    case kSetMembDone:
      return 0;
    case kSetMembHasMembers:
      return kOleGetHasMembers;
    case kSetMembBadCount:
      return kOleGetTuples;
    case kSetMembNotInParent:
      return kOleGetNotInParent;
    case kSetMembEvalFailed:
      tpo->MSGINT[2] = t.set;
      return kOleGetNoSet;
    default:
      return kOleGetNoMemory;
  }
}

// The values that target t takes: a parent set still without members becomes the set 1 to the
// number of values read.
int32_t checkLength(WORKAREA *work, TPOTYPE *tpo, const Target &t, size_t found) {
  if (t.kind == kLinkAttribute) {
    int32_t failed = 0;
    EVLATT(work, tpo, &t.set, &failed);
    if (failed != 0) {
      tpo->MSGINT[2] = t.set;
      return kOleGetNoSet;
    }
  }
  if (t.kind == kLinkAttribute && setMembers(work, tpo, t.set) == 0 && found > 0) {
    const auto count = static_cast<int32_t>(found);
    int32_t failed = 0;
    // The empty set was evaluated without members; it is evaluated again with its new ones.
    putBlkInt(work, tpo, tpo->SETIBLK[kSETEVL], t.set, 0);
    MKNUMSET(work, tpo, &t.set, &count, &failed);
    if (failed != 0) {
      tpo->MSGINT[2] = t.set;
      return kOleGetNoSet;
    }
  }
  const int32_t needed = lengthOf(work, tpo, t);
  if (static_cast<int64_t>(found) == needed) return 0;
  setMessageText2(tpo, t.kind == kLinkAttribute
                           ? nameTableEntry(work, tpo, tpo->ATTRNAMES, t.object)
                           : nameTableEntry(work, tpo, tpo->SCLNAMES, t.object));
  tpo->MSGINT[2] = static_cast<int32_t>(found);
  tpo->MSGINT[3] = needed;
  return kOleGetCount;
}

int32_t sheetInput(WORKAREA *work, TPOTYPE *tpo, const std::vector<Target> &targets,
                   std::vector<std::string> arguments, const int32_t *mode) {
  std::vector<int32_t> objects, kinds, sets, classes;
  // Each target's entries: a derived set takes one per parent set.
  std::vector<size_t> entries;
  for (size_t k = 0; k < targets.size(); ++k) {
    const Target &t = targets[k];
    const bool set = t.kind == kLinkSet;
    const bool derived = set && setDimension(work, tpo, t.set) > 0;
    objects.push_back(t.object);
    kinds.push_back(t.kind);
    sets.push_back(set ? t.set : 0);
    classes.push_back(!set ? 0 : derived ? 5 : 4);
    entries.insert(entries.end(),
                   static_cast<size_t>(derived ? setColumnCount(work, tpo, t.set) : 1), k);
  }
  int32_t r = 0, joined = 0;
  const int32_t parsed =
      sheetArguments(work, tpo, true, objects, kinds, sets, classes, &arguments, &r, &joined);
  if (parsed == kSheetDescriptorsNoMemory) return kOleGetNoMemory;
  if (parsed != kSheetArgsDone) return parsed;
  if (static_cast<size_t>(r) != entries.size()) return kOleGetInternal;
  const auto ranges = arguments.size() - 1;
  // One range per target (a derived set's range holds its tuples row by row), or one range per
  // entry (a derived set's parent sets each in a range of their own).
  const bool per_entry = ranges == entries.size();
  if (!per_entry && ranges != static_cast<size_t>(joined)) return kOleGetBadList;
  if (XLXINIT(&tpo->XLSESSION) == 0) return kOleGetNoLink;
  setMessageText(tpo, arguments[0]);
  if (XLXOPENFILE(&tpo->XLSESSION, arguments[0].c_str()) == 0) return kOleGetNoFile;
  // Per target its names (by column for a set read one range per parent set) or its numbers.
  std::vector<std::vector<std::vector<std::string>>> names(targets.size());
  std::vector<std::vector<double>> numbers(targets.size());
  for (size_t j = 0, entry = 0; j < ranges; ++j) {
    const size_t k = entries[entry];
    const std::string &range = arguments[j + 1];
    entry = per_entry ? entry + 1
                      : static_cast<size_t>(std::find_if(entries.begin() + entry, entries.end(),
                                                         [k](size_t e) { return e != k; }) -
                                            entries.begin());
    if (targets[k].kind != kLinkSet) {
      if (const int32_t st = rangeNumbers(tpo, range, &numbers[k]); st != 0) return st;
      continue;
    }
    names[k].emplace_back();
    if (const int32_t st = rangeNames(tpo, range, &names[k].back()); st != 0) return st;
    if (names[k].size() > 1 && names[k].back().size() != names[k].front().size()) {
      return kOleGetLengths;
    }
  }
  for (size_t k = 0; k < targets.size(); ++k) {
    if (targets[k].kind != kLinkSet) continue;
    // Columns read apart are joined so that the components of one tuple lie together.
    std::vector<std::string> tuples;
    const std::vector<std::vector<std::string>> &columns = names[k];
    for (size_t i = 0; !columns.empty() && i < columns.front().size(); ++i) {
      for (const std::vector<std::string> &column : columns) tuples.push_back(column[i]);
    }
    if (const int32_t st = defineSet(work, tpo, targets[k], tuples); st != 0) return st;
  }
  std::vector<Target> valued;
  std::vector<double> values;
  for (size_t k = 0; k < targets.size(); ++k) {
    if (targets[k].kind == kLinkSet) continue;
    if (const int32_t st = checkLength(work, tpo, targets[k], numbers[k].size()); st != 0) {
      return st;
    }
    valued.push_back(targets[k]);
    values.insert(values.end(), numbers[k].begin(), numbers[k].end());
  }
  if (!valued.empty()) storeByTarget(work, tpo, valued, values.data(), mode);
  return 0;
}

}  // namespace

void CPTRGET(WORKAREA *work, TPOTYPE *tpo, const double *numbers, const int32_t *indices,
             const int32_t *tags, const int32_t *n, const int32_t *m, int32_t *status) {
  if (*n < 1 || *m < 1 || (*m != 1 && *m != *n)) {
    *status = kPtrGetBadList;
    return;
  }
  std::vector<Target> targets;
  if (!readTargets(work, tpo, indices, tags, *n, false, &targets)) {
    *status = kPtrGetInternal;
    return;
  }
  if (!buildSets(work, tpo, targets)) {
    *status = kPtrGetNoMemory;
    return;
  }
  const int32_t mode = kAssignCalc;
  int32_t blk = 0;
  *status = pointerInput(work, tpo, numbers, tags, targets, *m, &mode, &blk);
  RLSBLK(tpo, &blk);
}

void CTXTGET(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices, const int32_t *tags,
             const int32_t *n, const int32_t *m, const int32_t *mode, int32_t *status) {
  std::vector<Target> targets;
  if (*n < 1 || *m < 1 || !readTargets(work, tpo, indices, tags, *n, false, &targets)) {
    *status = kTxtGetInternal;
    return;
  }
  const std::string file = argumentText(work, tpo, indices[*n]);
  if (file.size() >= kFileNameMax) {
    // A longer name would be cut and another file read.
    setMessageText(tpo, file);
    *status = kTxtGetNoFile;
    return;
  }
  if (commonParent(targets) < 0) {
    *status = kTxtGetParents;
    return;
  }
  if (!buildSets(work, tpo, targets)) {
    *status = kTxtGetNoMemory;
    return;
  }
  const int32_t length = lengthOf(work, tpo, targets.front());
  const int64_t expected = int64_t{length} * *n;
  if (expected > kNoItemLimit - 1) {
    *status = kTxtGetNoMemory;
    return;
  }
  const auto limit = static_cast<int32_t>(expected);
  const std::vector<int32_t> kinds(static_cast<size_t>(*n), 0);
  int32_t values = 0, names = 0, count = 0, read = 0;
  RDDATF(work, tpo, file.c_str(), n, &limit, kinds.data(), &values, &names, &count, &read);
  RLSBLK(tpo, &names);
  if (read != kDataFileDone) {
    RLSBLK(tpo, &values);
    *status = textStatus(tpo, read, limit, file);
    return;
  }
  *status =
      count == 0 || storeByRow(work, tpo, targets, &values, length, mode) ? 0 : kTxtGetNoMemory;
  RLSBLK(tpo, &values);
}

void CODBCGET(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices, const int32_t *tags,
              const int32_t *n, const int32_t *m, const int32_t *mode, int32_t *status) {
  std::vector<Target> targets;
  if (*n < 1 || *m < 1 || !readTargets(work, tpo, indices, tags, *n, false, &targets)) {
    *status = kDbGetInternal;
    return;
  }
  std::vector<std::string> arguments;
  for (int32_t k = 0; k < *m; ++k) arguments.push_back(argumentText(work, tpo, indices[*n + k]));
  int32_t blk = 0;
  *status = databaseInput(work, tpo, targets, arguments, mode, &blk);
  RLSBLK(tpo, &blk);
}

void COLEGET(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices, const int32_t *tags,
             const int32_t *n, const int32_t *m, const int32_t *mode, int32_t *status) {
  std::vector<Target> targets;
  if (*n < 1 || *m < 1 || !readTargets(work, tpo, indices, tags, *n, true, &targets)) {
    *status = kOleGetInternal;
    return;
  }
  std::vector<std::string> arguments;
  for (int32_t k = 0; k < *m; ++k) arguments.push_back(argumentText(work, tpo, indices[*n + k]));
  *status = sheetInput(work, tpo, targets, arguments, mode);
}
