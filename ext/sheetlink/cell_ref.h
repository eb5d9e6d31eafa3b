// Cell references in the workbook's A1 notation: "B2", "$B$2", "Data!$A$1:$C$3" and
// "'My Sheet'!B2" (a quote inside a quoted sheet name is doubled). Rows and columns are 1-based
// and bounded by the workbook format's limits.
#ifndef EXT_SHEETLINK_CELL_REF_H
#define EXT_SHEETLINK_CELL_REF_H

#include <string>
#include <string_view>

namespace sheetlink {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A rectangle of cells on one sheet; `sheet` is the sheet's name as written ("" = none given).
struct AreaRef {
  std::string sheet;
  int row = 0;
  int column = 0;
  int num_rows = 0;
  int num_columns = 0;
};

// Parses "A1", "$A$1:$C$3" or either with a sheet prefix. Returns false for anything else,
// including references outside the sheet limits and "#REF!".
bool parseAreaRef(std::string_view text, AreaRef *area);

// Parses one cell address ("B12", "$B$12") into its row and column.
bool parseCellAddress(std::string_view text, int *row, int *column);

// "A", ..., "Z", "AA", ... for column 1, 2, ...
std::string columnLetters(int column);

// "B12" for row 12, column 2.
std::string cellAddress(int row, int column);

// "'Data'!$A$1:$C$3"; a single cell gives "'Data'!$A$1". The sheet name is always quoted.
std::string formatAreaRef(const AreaRef &area);

// Splits a defined name's text at commas outside quotes (a multi-area name has several parts).
bool hasSeveralAreas(std::string_view text);

// Compares two names ignoring the case of ASCII letters, as the workbook format matches names.
bool equalNoCase(std::string_view a, std::string_view b);

}  // namespace sheetlink

#endif
