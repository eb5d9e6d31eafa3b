// Spreadsheet export (see sheet_export.h).
//
// Every object's values or member names are gathered before the first range is written, so an
// unknown name or a value that cannot be given (dual values or ranges while their computation is
// off) stops the export with the workbook untouched. A failure of the link itself can still come
// after earlier ranges were written; each range is saved by the link as it is written.
#include "engine/datalinks/sheet_export.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/names.h"
#include "engine/datalinks/link_support.h"
#include "engine/io/value_export.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// The export turns lists packed by end offsets into upper-case object and range names, then works
// in two phases around one queue of range payloads. Gathering pairs objects with ranges and stores
// numbers or set member names in range order; writing opens the workbook through the session kept
// in the TPOTYPE block and sends the queue front to back. Statuses travel back up to the entry
// point, which alone turns them into messages. Details for a message, such as counts or a range
// name, are stored in that same block where the failure is found, before the status is returned.
constexpr int32_t kFileNameCap = 800;
constexpr int32_t kNameWidth = 64;  // width of a member name cell of the link
constexpr int32_t kTraceFileChars = 32;

// Maps an export status to its message number. Running out of memory here (0) and inside the link
// (175) have different messages, and a status without a case of its own falls to the general link
// message 30.
int32_t messageOf(int32_t status) {
  switch (status) {
    case kSheetExportNoFile:
      return 48;
    case kSheetExportUnknownName:
      return 102;
    case kSheetExportNoMemory:
      return 0;
    case kSheetExportNoLink:
      return 133;
    case kSheetExportNoDuals:
      return 140;
    case kSheetExportSubstituted:
      return 141;
    case kSheetExportTooManyIdx:
      return 142;
    case kSheetExportRangeCount:
      return 167;
    case kSheetExportNoRanges:
      return 184;
    case kSheetExportTooSmall:
      return 224;
    case kSheetExportNoRange:
      return 13;
    case kSheetExportDiscontinuous:
      return 27;
    case kSheetExportLinkMemory:
      return 175;
    default:
      return 30;
  }
}

// Called only after the fault was found to differ from kNone, since the default branch would turn
// kNone into an unknown name.
int32_t statusOf(ValueFault fault) {
  switch (fault) {
    case ValueFault::kNoMemory:
      return kSheetExportNoMemory;
    case ValueFault::kNoDuals:
      return kSheetExportNoDuals;
    case ValueFault::kNoRanges:
      return kSheetExportNoRanges;
    case ValueFault::kSubstituted:
      return kSheetExportSubstituted;
    case ValueFault::kTooManyIndices:
      return kSheetExportTooManyIdx;
    default:
      return kSheetExportUnknownName;
  }
}

// Cuts name k, counted from 1, out of a packed list in which ends[k-1] is the offset just past it.
// With "COSTDEMAND" and ends {4, 10}, k = 2 starts at 4, ends at 10 and gives "DEMAND".
std::string nthName(const char *names, const int32_t *ends, int32_t k) {
  const int32_t start = k == 1 ? 0 : ends[k - 2];
  // An end offset below its start gives an empty name instead of a negative length.
  const int32_t end = std::max(ends[k - 1], start);
  return upperCased(std::string_view(names + start, static_cast<size_t>(end - start)));
}

// The file name as given: up to its NUL, at most 800 characters, trailing blanks cut.
std::string fileName(const char *file) {
  std::string name(file, strnlen(file, kFileNameCap));
  // For a name that is all blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole name is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// What one range receives: numbers, or member names.
struct RangeData {
  std::string range;
  // Selects which of the two vectors is used; count() and put() ignore the other one.
  bool names = false;
  std::vector<double> values;
  std::vector<std::string> texts;
  int32_t count() const { return static_cast<int32_t>(names ? texts.size() : values.size()); }
};

// Holds one export from gathering to summary. A gather method has to fill data_ before write()
// runs, and printSummary() is meaningful only after write() has succeeded, because put() builds up
// the three counters.
class SheetExport {
 public:
  SheetExport(WORKAREA *work, TPOTYPE *tpo, std::string file)
      : work_(work), tpo_(tpo), file_(file) {}

  // Gathers what the objects give into the ranges; a status.
  int32_t gather(int32_t count, const char *names, const int32_t *name_ends,
                 const std::vector<std::string> &ranges, const int32_t *kinds,
                 const int32_t *index_values);
  void gatherSpecial(int32_t code, const std::string &range);
  // Opens the workbook and writes every range; a status.
  int32_t write();
  void printSummary(const std::vector<std::string> &ranges) const;

 private:
  int32_t gatherSet(const std::string &name, const std::vector<std::string> &ranges,
                    bool per_column, size_t *next);
  int32_t put(const RangeData &data);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  std::string file_;
  std::vector<RangeData> data_;
  // Counts the ranges that were found and were large enough for their items.
  int32_t found_ = 0;
  int32_t mismatches_ = 0;
  int64_t transferred_ = 0;
};

int32_t SheetExport::gather(int32_t count, const char *names, const int32_t *name_ends,
                            const std::vector<std::string> &ranges, const int32_t *kinds,
                            const int32_t *index_values) {
  std::vector<std::string> objects;
  int64_t columns = 0;
  for (int32_t k = 1; k <= count; ++k) {
    objects.push_back(nthName(names, name_ends, k));
    int32_t symbol = 0;
    int32_t g = 0;
    // Only objects given as sets are looked up here, as only they can span several columns. A set
    // name that is not found counts as one column and is reported later by gatherSet.
    if (kinds[k - 1] == kLinkSet) FNDSYM(work_, tpo_, objects.back().c_str(), &symbol, &g);
    columns += symbol == kSymSet ? setColumnCount(work_, tpo_, g) : 1;
  }
  const auto num_ranges = static_cast<int64_t>(ranges.size());
  // Two layouts are accepted: one range per object, or one per column. A two-column set together
  // with one variable gives count = 2 and columns = 3, so 2 or 3 ranges pass and any other number
  // is refused.
  if (num_ranges != count && num_ranges != columns) {
    tpo_->MSGINT[1] = static_cast<int32_t>(num_ranges);
    tpo_->MSGINT[2] = static_cast<int32_t>(count);
    return kSheetExportRangeCount;
  }
  // If each set has a single column both layouts match, and either path in gatherSet then yields
  // the same list.
  const bool per_column = num_ranges == columns;
  // Cursor into the ranges, shared with gatherSet, which may move it by more than one for a single
  // set.
  size_t next = 0;
  for (int32_t k = 1; k <= count; ++k) {
    const std::string &name = objects[static_cast<size_t>(k - 1)];
    if (kinds[k - 1] == kLinkSet) {
      if (const int32_t status = gatherSet(name, ranges, per_column, &next); status != 0) {
        return status;
      }
      continue;
    }
    RangeData data{ranges[next++], false, {}, {}};
    const ValueFault fault =
        gatherObjectValues(work_, tpo_, name, kinds[k - 1], index_values, &data.values);
    if (fault != ValueFault::kNone) {
      // Leaves the object's name in the command word, so that the failure can be tied to the
      // object that caused it.
      setCommandWord(tpo_, name);
      return statusOf(fault);
    }
    data_.push_back(std::move(data));
  }
  return kSheetExportDone;
}

int32_t SheetExport::gatherSet(const std::string &name, const std::vector<std::string> &ranges,
                               bool per_column, size_t *next) {
  int32_t symbol = 0;
  int32_t g = 0;
  FNDSYM(work_, tpo_, name.c_str(), &symbol, &g);
  if (symbol != kSymSet) {
    setCommandWord(tpo_, name);
    return kSheetExportUnknownName;
  }
  const std::vector<std::vector<std::string>> columns = setMemberColumns(work_, tpo_, g);
  if (per_column) {
    for (const std::vector<std::string> &column : columns) {
      data_.push_back({ranges[(*next)++], true, {}, column});
    }
    return kSheetExportDone;
  }
  // One range for all columns: tuple by tuple, so that the range's rows are the members.
  RangeData data{ranges[(*next)++], true, {}, {}};
  // Columns {A, B} and {X, Y} become A, X, B, Y. The loop takes the row count from the first
  // column, so the columns must be equally long.
  for (size_t m = 0; m < columns.front().size(); ++m) {
    for (const std::vector<std::string> &column : columns) data.texts.push_back(column[m]);
  }
  data_.push_back(std::move(data));
  return kSheetExportDone;
}

// Queues a single number for one range, so write() handles it like any other payload.
void SheetExport::gatherSpecial(int32_t code, const std::string &range) {
  data_.push_back({range, false, {specialValue(tpo_, code)}, {}});
}

int32_t SheetExport::write() {
  if (XLXINIT(&tpo_->XLSESSION) == 0) return kSheetExportNoLink;
  if (XLXOPENFILE(&tpo_->XLSESSION, file_.c_str()) == 0) {
    setMessageText(tpo_, file_);
    return kSheetExportNoFile;
  }
  for (const RangeData &data : data_) {
    // The first range that fails ends the loop, and the ranges after it are not attempted.
    if (const int32_t status = put(data); status != kSheetExportDone) return status;
  }
  return kSheetExportDone;
}

int32_t SheetExport::put(const RangeData &data) {
  const int32_t count = data.count();
  const int32_t fill_out = tpo_->FILOUT;
  int32_t cells = 0;
  int32_t result = XLX_OK;
  if (data.names) {
    // The link takes names as fixed cells of 64 characters in one block. The buffer keeps at least
    // one cell so that its pointer stays usable for an empty list, while the count passed on is
    // still 0.
    std::vector<char> cells_text(static_cast<size_t>(std::max(count, 1)) * kNameWidth, '\0');
    for (size_t i = 0; i < data.texts.size(); ++i) {
      // Longer names are cut at 64 characters. One of exactly 64 fills its cell and has no closing
      // NUL, so the width passed along marks its end.
      std::memcpy(&cells_text[i * kNameWidth], data.texts[i].data(),
                  std::min<size_t>(data.texts[i].size(), kNameWidth));
    }
    XLXPUTSETMEMBERS(&tpo_->XLSESSION, data.range.c_str(), cells_text.data(), &count, &kNameWidth,
                     &cells, &fill_out, &result);
  } else {
    result = XLXPUTNUMERICVALUES(&tpo_->XLSESSION, data.range.c_str(), data.values.data(), &count,
                                 &fill_out, &cells);
  }
  // Set before the result is examined, so that every failure below leaves with the range name in
  // place.
  setMessageText2(tpo_, data.range);
  switch (result) {
    case XLX_OK:
      break;
    case XLX_RANGE_NOT_FOUND:
      return kSheetExportNoRange;
    case XLX_WORKBOOK_NOT_READY:
      return kSheetExportNoLink;
    case XLX_RANGE_NOT_CONTIGUOUS:
      return kSheetExportDiscontinuous;
    case XLX_OUT_OF_MEMORY:
      return kSheetExportLinkMemory;
    default:
      return kSheetExportLinkFailure;
  }
  // A range with fewer cells than items is a failure, with both numbers kept for message 224.
  if (cells < count) {
    tpo_->MSGINT[1] = cells;
    tpo_->MSGINT[2] = count;
    return kSheetExportTooSmall;
  }
  ++found_;
  // A larger range is accepted and only counted: 10 values sent to 12 cells add one mismatch and
  // 10 transferred values.
  if (cells > count) ++mismatches_;
  transferred_ += count;
  return kSheetExportDone;
}

void SheetExport::printSummary(const std::vector<std::string> &ranges) const {
  OLESUMRY(tpo_, file_, ranges, found_, mismatches_, transferred_);
}

// Lists one block per object, so a negative count prints only the heading lines. Objects beyond
// the last range show an end offset of 0 and a blank range name, which keeps range_ends from being
// read past its entries.
void traceArguments(TPOTYPE *tpo, const std::string &file, int32_t count, const char *names,
                    const int32_t *name_ends, const std::vector<std::string> &ranges,
                    const int32_t *range_ends) {
  linkLine(tpo, " INPUT  FILE FOR EXPORT: " + file.substr(0, kTraceFileChars));
  linkLine(tpo, " NUMRAN: " + rightAligned(count, 12));
  for (int32_t i = 1; i <= count; ++i) {
    const bool has_range = static_cast<size_t>(i) <= ranges.size();
    linkLine(tpo, " I, IATEND( I), IRNEND( I):" + rightAligned(i, 12) +
                      rightAligned(name_ends[i - 1], 12) +
                      rightAligned(has_range ? range_ends[i - 1] : 0, 12));
    linkLine(tpo, "    KRNG( I):  " + (has_range ? ranges[static_cast<size_t>(i - 1)] : ""));
    linkLine(tpo, "    KATTR( I): " + nthName(names, name_ends, i));
  }
  PRINTB();
}

}  // namespace

void OLESUMRY(TPOTYPE *tpo, const std::string &file, const std::vector<std::string> &ranges,
              int32_t found, int32_t mismatches, int64_t transferred) {
  linkLine(tpo, "    Export Summary Report");
  linkLine(tpo, "    ---------------------");
  linkLine(tpo, "    Transfer Method:       OLE BASED");
  linkLine(tpo, "    Workbook:              " + file);
  linkLine(tpo,
           "    Ranges Specified:         " + rightAligned(static_cast<int64_t>(ranges.size()), 7));
  for (const std::string &range : ranges) linkLine(tpo, "       " + range);
  linkLine(tpo, "    Ranges Found:             " + rightAligned(found, 7));
  linkLine(tpo, "    Range Size Mismatches:    " + rightAligned(mismatches, 7));
  linkLine(tpo, "    Values Transferred:       " + rightAligned(transferred, 7));
}

// Copies name k into the caller's buffer. Capacity includes the closing NUL while length does not:
// "DEMAND" with capacity 5 gives "DEMA" and length 4. The buffer needs room for at least one
// character, as the NUL is written in every case.
void GETNTHNAM(const int32_t *k, const char *names, const int32_t *ends, char *name,
               const int32_t *capacity, int32_t *length) {
  const std::string text = nthName(names, ends, *k);
  const auto n = static_cast<int32_t>(std::min<size_t>(text.size(), std::max(*capacity - 1, 0)));
  std::memcpy(name, text.data(), static_cast<size_t>(n));
  name[n] = '\0';
  *length = n;
}

// A negative count is a code for one special value instead of a number of objects; names, kinds
// and index values are then left unread.
void EXPORTX(WORKAREA *work, TPOTYPE *tpo, const char *file, const int32_t *count,
             const char *names, const int32_t *num_ranges, const char *ranges,
             const int32_t *name_ends, const int32_t *range_ends, const int32_t *kinds,
             const int32_t *show_messages, const int32_t *index_values, int32_t *status) {
  const std::string workbook = fileName(file);
  std::vector<std::string> range_names;
  for (int32_t k = 1; k <= *num_ranges; ++k) range_names.push_back(nthName(ranges, range_ends, k));
  if (tpo->TRACELVL >= 2) {
    traceArguments(tpo, workbook, *count, names, name_ends, range_names, range_ends);
  }
  SheetExport exporter(work, tpo, workbook);
  if (*count < 0) {
    // A special value needs a range to go to; without one the range count failure reports 0 ranges
    // for 1 item.
    if (range_names.empty()) {
      tpo->MSGINT[1] = 0;
      tpo->MSGINT[2] = 1;
      *status = kSheetExportRangeCount;
    } else {
      // Only the first range receives the value, even if more were given.
      exporter.gatherSpecial(*count, range_names.front());
      *status = kSheetExportDone;
    }
  } else {
    *status = exporter.gather(*count, names, name_ends, range_names, kinds, index_values);
  }
  // The link is not touched unless gathering succeeded; from here the status is that of the
  // writing.
  if (*status == kSheetExportDone) *status = exporter.write();
  if (*status != kSheetExportDone) {
    // With messages switched off the caller still gets the status, and the message details stay
    // set in the TPOTYPE block.
    if (*show_messages != 0) showMessage(tpo, messageOf(*status));
    return;
  }
  // Reached only after every queued range was written, so the summary never describes a partial
  // export.
  if (tpo->TERSEO == 0) exporter.printSummary(range_names);
}
