// The XLX... calls over the workbooks of a link (see sheetlink.h). A link handle is checked
// against the set of live links before use, so a stale or foreign slot gets a failure, not a
// crash; no exception leaves a call.
#include "ext/sheetlink/sheetlink.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ext/sheetlink/workbook.h"

namespace {

using sheetlink::CellValue;
using sheetlink::Lookup;
using sheetlink::Range;
using sheetlink::Workbook;

// canonical_path tells whether two spellings mean the same file; name is only what
// XLXGETNAMEOFACTIVEWORKBOOK hands back.
struct OpenWorkbook {
  std::string canonical_path;
  std::string name;  // the file name as the caller gave it
  std::unique_ptr<Workbook> book;
};

// `active` points into `books`, so growing the vector can leave it dangling; whoever adds a book
// must set it again.
struct Link {
  std::vector<OpenWorkbook> books;
  OpenWorkbook *active = nullptr;
};

// Guards live_links. It is not recursive and liveLink locks it, so a caller must not hold it when
// calling liveLink.
std::mutex live_mutex;
std::set<Link *> live_links;

// The pointer is only compared with the set's entries, not followed, so a slot holding a stale
// value can be looked up.
Link *liveLink(void **slot) {
  if (!slot || !*slot) return nullptr;
  std::lock_guard<std::mutex> lock(live_mutex);
  Link *link = static_cast<Link *>(*slot);
  return live_links.count(link) ? link : nullptr;
}

// Names come blank-padded to a fixed width from some callers.
std::string trimmed(const char *text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text needs room for its NUL, so 511 characters is the longest that fits. On failure the
// buffer is left as it was.
bool copyOut(const std::string &text, char *out) {
  if (!out || text.size() >= XLX_TEXT_CAPACITY) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// Null stands for an empty slot, a link that is not live and a link with no workbook opened yet;
// callers don't tell these apart.
Workbook *activeBook(void **slot) {
  Link *link = liveLink(slot);
  return link && link->active ? link->active->book.get() : nullptr;
}

// Runs `body`, turning an exception into `on_memory` (out of memory) or `on_other`.
template <typename Body>
int guarded(Body body, int on_memory, int on_other) {
  // An exception must not cross the C interface, so the calls run their work in here. bad_alloc
  // has to be caught before the catch-all, or on_memory would not be returned.
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return on_memory;
  } catch (...) {
    return on_other;
  }
}

int lookupCode(Lookup lookup) {
  switch (lookup) {
    case Lookup::kFound:
      return XLX_OK;
    case Lookup::kNotFound:
      return XLX_RANGE_NOT_FOUND;
    case Lookup::kNotContiguous:
      return XLX_RANGE_NOT_CONTIGUOUS;
    default:
      return XLX_GENERAL_FAILURE;
  }
}

// The one write path of the three write calls. `values` holds the items in order.
int writeRange(void **slot, const char *range_name, const std::vector<CellValue> &values,
               const int *fill_out, int *num_cells, int *num_written) {
  // The counts are cleared before the first check, so each failure below leaves them at 0. Either
  // pointer may be null.
  if (num_cells) *num_cells = 0;
  if (num_written) *num_written = 0;
  Workbook *book = activeBook(slot);
  if (!book) return XLX_WORKBOOK_NOT_READY;
  Range range;
  int code = lookupCode(book->find(trimmed(range_name), &range));
  if (code != XLX_OK) return code;
  // The cell count is handed back as an int, so a larger range is refused before anything is
  // written.
  if (range.cells() > INT_MAX) return XLX_GENERAL_FAILURE;
  std::string why;
  if (!book->writeCells(range, values, fill_out && *fill_out, &why)) return XLX_GENERAL_FAILURE;
  if (num_cells) *num_cells = static_cast<int>(range.cells());
  // Three items into two cells give 2 written; two items into five cells also give 2, since
  // blanked cells are not counted.
  if (num_written) *num_written = static_cast<int>(std::min<long>(range.cells(), values.size()));
  return XLX_OK;
}

// A name that fills its cell has no NUL, so the search for one stops at width. With width 8, name
// 2 starts at byte 16. The index is widened before the multiplication so that the offset is not
// computed in int.
std::string nameAt(const char *names, int width, int i) {
  const char *cell = names + static_cast<size_t>(i) * width;
  return std::string(cell, strnlen(cell, static_cast<size_t>(width)));
}

}  // namespace

extern "C" {

int XLXINIT(void **link) {
  if (!link) return 0;
  // A slot whose value is not a live link is treated like an empty one and overwritten.
  if (liveLink(link)) return 1;
  return guarded(
      [&] {
        // The unique_ptr keeps ownership until the insert has succeeded; if the insert throws, the
        // link is freed and the slot stays unchanged.
        auto fresh = std::make_unique<Link>();
        std::lock_guard<std::mutex> lock(live_mutex);
        live_links.insert(fresh.get());
        *link = fresh.release();
        return 1;
      },
      0, 0);
}

int XLXOPENFILE(void **slot, const char *file) {
  Link *link = liveLink(slot);
  std::string name = trimmed(file);
  if (!link || name.empty()) return 0;
  return guarded(
      [&] {
        // With a null buffer realpath allocates its result with malloc, so it must be released
        // with free. It gives null for a path that does not resolve.
        std::unique_ptr<char, decltype(&std::free)> real(realpath(name.c_str(), nullptr),
                                                         &std::free);
        if (!real) return 0;
        for (OpenWorkbook &open : link->books) {
          // "a.xlsx" and "./a.xlsx" resolve to one path, so both reach the same Workbook object;
          // the name becomes the latest spelling.
          if (open.canonical_path == real.get()) {
            open.name = name;
            link->active = &open;
            return 1;
          }
        }
        std::string why;
        std::unique_ptr<Workbook> book = Workbook::open(real.get(), &why);
        // A failed open leaves the previously active workbook active.
        if (!book) return 0;
        link->books.push_back({real.get(), name, std::move(book)});
        // push_back may have moved the elements, so the pointer is taken only after it.
        link->active = &link->books.back();
        return 1;
      },
      0, 0);
}

int XLXGETNAMEOFACTIVEWORKBOOK(void **slot, char *name) {
  Link *link = liveLink(slot);
  return link && link->active && copyOut(link->active->name, name) ? 1 : 0;
}

int XLXGETRANGEINFO(void **slot, const char *range_name, char *sheet, int *row, int *column,
                    int *num_rows, int *num_columns) {
  return guarded(
      [&] {
        Workbook *book = activeBook(slot);
        if (!book) return 2;
        Range range;
        Lookup lookup = book->find(trimmed(range_name), &range);
        if (lookup == Lookup::kNotFound) return 1;
        // The sheet name is copied before the numbers are stored, so a name too long for the
        // buffer leaves the four integers untouched.
        if (lookup != Lookup::kFound || !copyOut(book->sheetName(range.sheet), sheet)) return 2;
        *row = range.row;
        *column = range.column;
        *num_rows = range.num_rows;
        *num_columns = range.num_columns;
        return 0;
      },
      2, 2);
}

int XLXBUILDRANGE(void **, const char *sheet, const int *row, const int *column,
                  const int *num_rows, const int *num_columns, char *address) {
  if (!sheet || !row || !column || !num_rows || !num_columns) return 0;
  sheetlink::AreaRef area{trimmed(sheet), *row, *column, *num_rows, *num_columns};
  // The sizes are compared with the room left from the first cell, since adding start and size
  // could overflow. Row 1048575 leaves room for 2 rows. The tests for at least 1 come first and
  // keep the subtractions in range.
  bool inside = !area.sheet.empty() && area.row >= 1 && area.column >= 1 && area.num_rows >= 1 &&
                area.num_columns >= 1 && area.num_rows <= sheetlink::kMaxRows - area.row + 1 &&
                area.num_columns <= sheetlink::kMaxColumns - area.column + 1;
  return guarded([&] { return inside && copyOut(sheetlink::formatAreaRef(area), address); }, 0, 0);
}

int XLXGETCELLCOUNT(void **slot, const char *range_name, int *count) {
  if (!count) return 0;
  *count = 0;
  return guarded(
      [&] {
        Workbook *book = activeBook(slot);
        Range range;
        // A missing workbook or range still counts as an answer: the result is 1 with *count at 0.
        if (!book || book->find(trimmed(range_name), &range) != Lookup::kFound) return 1;
        *count = range.cells() > INT_MAX ? 0 : static_cast<int>(range.cells());
        return 1;
      },
      0, 0);
}

int XLXRANGEREAD(void **slot, const char *range_name, double *values, const int *capacity,
                 int *num_read, int *num_cells, int *more) {
  *num_read = 0;
  *num_cells = 0;
  *more = 0;
  return guarded(
      [&] {
        Workbook *book = activeBook(slot);
        Range range;
        std::vector<CellValue> cells;
        std::string why;
        if (!book || book->find(trimmed(range_name), &range) != Lookup::kFound ||
            range.cells() > INT_MAX || !book->readCells(range, &cells, &why))
          return 0;
        // The scan runs before the first store, so one text or error cell refuses the whole range
        // and leaves `values` untouched.
        for (const CellValue &cell : cells) {
          if (cell.kind == CellValue::Kind::kText || cell.kind == CellValue::Kind::kError) return 0;
        }
        // A negative capacity counts as 0. Ten cells with a capacity of 4 give *num_read 4,
        // *num_cells 10 and *more 1.
        int fit = std::min(std::max(*capacity, 0), static_cast<int>(cells.size()));
        for (int i = 0; i < fit; ++i) values[i] = cells[i].number;
        *num_read = fit;
        *num_cells = static_cast<int>(cells.size());
        *more = fit < *num_cells ? 1 : 0;
        return 1;
      },
      0, 0);
}

int XLXGETSETMEMBERS(void **slot, const char *range_name, char *names, const int *capacity,
                     const int *width, int *num_read, int *status) {
  *num_read = 0;
  *status = guarded(
      [&] {
        Workbook *book = activeBook(slot);
        if (!book) return 4;
        Range range;
        int code = lookupCode(book->find(trimmed(range_name), &range));
        // XLX_GENERAL_FAILURE is 7, which is not among this call's statuses, so it becomes 3;
        // codes 1 and 6 mean the same in both and pass through.
        if (code == XLX_GENERAL_FAILURE) return 3;
        if (code != XLX_OK) return code;
        std::vector<CellValue> cells;
        std::string why;
        if (range.cells() > INT_MAX || *width < 1 || !book->readCells(range, &cells, &why))
          return 3;
        // Nothing is put into `names` here; the caller gets the count needed and can call again
        // with a larger buffer.
        if (static_cast<long>(cells.size()) > *capacity) {
          *num_read = static_cast<int>(cells.size());
          return 2;
        }
        // The texts are gathered and measured first, so an error cell or a text that is too long
        // leaves `names` unchanged.
        std::vector<std::string> texts;
        for (const CellValue &cell : cells) {
          if (cell.kind == CellValue::Kind::kError) return 3;
          if (cell.kind == CellValue::Kind::kBoolean)
            texts.push_back(cell.number != 0 ? "TRUE" : "FALSE");
          else if (cell.kind == CellValue::Kind::kNumber)
            texts.push_back(sheetlink::formatNumber(cell.number));
          else
            texts.push_back(cell.text);
          if (texts.back().size() > static_cast<size_t>(*width)) return 3;
        }
        // Clearing the cells first supplies the padding: with width 8, "Oslo" is followed by four
        // NULs. Only the cells read are cleared, not the whole capacity.
        std::memset(names, 0, static_cast<size_t>(cells.size()) * *width);
        for (size_t i = 0; i < texts.size(); ++i)
          std::memcpy(names + i * *width, texts[i].data(), texts[i].size());
        *num_read = static_cast<int>(texts.size());
        return 0;
      },
      XLX_OUT_OF_MEMORY, 3);
  return *status == 0;
}

int XLXMIXEDRANGEWRITE(void **slot, const char *range_name, const int *count, const int *kinds,
                       const void *const *items, const int *fill_out, int *num_cells,
                       int *num_written) {
  return guarded(
      [&] {
        // A negative count is taken as no items; cast directly to size_t it would ask for a huge
        // vector.
        std::vector<CellValue> values(static_cast<size_t>(std::max(*count, 0)));
        for (size_t i = 0; i < values.size(); ++i) {
          // The kind decides how the untyped item pointer is read, so an unknown kind ends the
          // call before the workbook is touched.
          if (kinds[i] == XLX_ITEM_TEXT)
            values[i] = {CellValue::Kind::kText, 0.0, static_cast<const char *>(items[i])};
          else if (kinds[i] == XLX_ITEM_NUMBER)
            values[i] = {CellValue::Kind::kNumber, *static_cast<const double *>(items[i]), {}};
          else
            return XLX_GENERAL_FAILURE;
        }
        return writeRange(slot, range_name, values, fill_out, num_cells, num_written);
      },
      XLX_GENERAL_FAILURE, XLX_GENERAL_FAILURE);
}

int XLXPUTNUMERICVALUES(void **slot, const char *range_name, const double *values, const int *count,
                        const int *fill_out, int *num_cells) {
  return guarded(
      [&] {
        std::vector<CellValue> cells(static_cast<size_t>(std::max(*count, 0)));
        for (size_t i = 0; i < cells.size(); ++i)
          cells[i] = {CellValue::Kind::kNumber, values[i], {}};
        // This call has no output for the items written, so writeRange gets null and skips that
        // count.
        return writeRange(slot, range_name, cells, fill_out, num_cells, nullptr);
      },
      XLX_OUT_OF_MEMORY, XLX_GENERAL_FAILURE);
}

int XLXPUTSETMEMBERS(void **slot, const char *range_name, const char *names, const int *count,
                     const int *width, int *num_cells, const int *fill_out, int *result) {
  *result = guarded(
      [&] {
        // nameAt converts the width to size_t, where a negative one would become a huge length.
        if (*width < 1) return XLX_GENERAL_FAILURE;
        std::vector<CellValue> cells(static_cast<size_t>(std::max(*count, 0)));
        for (size_t i = 0; i < cells.size(); ++i) {
          std::string name = nameAt(names, *width, static_cast<int>(i));
          // An empty name leaves the default CellValue in place instead of storing an empty text.
          if (!name.empty()) cells[i] = {CellValue::Kind::kText, 0.0, name};
        }
        return writeRange(slot, range_name, cells, fill_out, num_cells, nullptr);
      },
      XLX_OUT_OF_MEMORY, XLX_GENERAL_FAILURE);
  return *result;
}

void XLXEXIT(void **slot) {
  // After a first exit the slot is null, so a second call does nothing.
  Link *link = liveLink(slot);
  if (!link) return;
  {
    // The link leaves the set before it is deleted, so a lookup cannot find a pointer to freed
    // memory. The inner block drops the lock before the workbooks are destroyed.
    std::lock_guard<std::mutex> lock(live_mutex);
    live_links.erase(link);
  }
  delete link;
  *slot = nullptr;
}

}  // extern "C"
