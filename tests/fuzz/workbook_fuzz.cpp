// Any bytes as an .xlsx workbook through the spreadsheet link: the bytes are written to a
// workbook file, opened, and the defined names and sheet ranges the seeds use are asked for, read
// as numbers and read as names. Every call must return, and the link must close.
#include <cstdint>

#include "ext/sheetlink/sheetlink.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kCapacity = 64;
constexpr int kWidth = 16;

void read_range(void **link, const char *range) {
  char sheet[XLX_TEXT_CAPACITY];
  int row = 0, column = 0, rows = 0, columns = 0, count = 0;
  XLXGETRANGEINFO(link, range, sheet, &row, &column, &rows, &columns);
  XLXGETCELLCOUNT(link, range, &count);
  double values[kCapacity];
  const int capacity = kCapacity, width = kWidth;
  int num_read = 0, num_cells = 0, more = 0, status = 0;
  XLXRANGEREAD(link, range, values, &capacity, &num_read, &num_cells, &more);
  if (num_read < 0 || num_read > capacity) fuzz::finding("more numbers read than room given");
  char names[kCapacity * kWidth];
  XLXGETSETMEMBERS(link, range, names, &capacity, &width, &num_read, &status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const kRanges[] = {"Costs", "Members",      "Grid",  "Split",
                                        "Rate",  "Sheet1!A1:C4", "A1:B2", "'Data'!$A$1:$D$3"};
  fuzz::ScratchFile book(data, size, ".xlsx");
  void *link = nullptr;
  if (!XLXINIT(&link)) fuzz::finding("the link is not ready");
  if (XLXOPENFILE(&link, book.path()))
    for (const char *range : kRanges) read_range(&link, range);
  XLXEXIT(&link);
  if (link) fuzz::finding("the link stayed after XLXEXIT");
  return 0;
}
