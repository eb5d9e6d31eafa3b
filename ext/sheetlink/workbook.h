// One .xlsx workbook: its package held open, its sheets and defined names, its shared strings.
// Only the parts a range needs are read from the package: the workbook part and its
// relationships, the shared strings, a sheet when a range on it is first used. Ranges are found by
// defined name (ignoring case; workbook-wide names before sheet-local ones) or by a cell reference
// such as "'Data'!$A$1:$C$3". Every write goes to the file at once (see writeCells), so the
// workbook in memory and on disk never differ.
//
// The parts read:
//   xl/workbook.xml            <sheets><sheet name r:id/>, <definedNames><definedName name
//                              localSheetId?>reference</definedName>, <calcPr>
//   xl/_rels/workbook.xml.rels Relationship Id -> Target (relative to xl/ or absolute)
//   xl/worksheets/*.xml        <sheetData><row r?><c r? t? s?><f/><v/><is/></c>, <dimension>
//   xl/sharedStrings.xml       <si><t/></si> or rich text runs <si><r><t/></r></si>
// A write changes only the sheet written (cells keep their style; an overwritten formula goes),
// drops xl/calcChain.xml with its references and asks for a full recalculation on load, so the
// formulas that depend on the new values are computed again; all other entries stay byte for
// byte.
#ifndef EXT_SHEETLINK_WORKBOOK_H
#define EXT_SHEETLINK_WORKBOOK_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ext/sheetlink/cell_ref.h"
#include "ext/sheetlink/zip_package.h"

namespace pugi {
class xml_document;
}

namespace sheetlink {

struct CellValue {
  enum class Kind { kEmpty, kNumber, kText, kBoolean, kError };
  Kind kind = Kind::kEmpty;
  double number = 0.0;
  std::string text;  // the text of a text cell, or the code of an error cell ("#DIV/0!")
};

// A range found in the workbook: `sheet` indexes the workbook's sheets.
struct Range {
  int sheet = 0;
  int row = 0;
  int column = 0;
  int num_rows = 0;
  int num_columns = 0;
  long cells() const { return static_cast<long>(num_rows) * num_columns; }
};

// The shortest text that reads back as exactly `value` ("1", "2.5", "1e+300").
std::string formatNumber(double value);

enum class Lookup { kFound, kNotFound, kNotContiguous, kFailure };

class Workbook {
 public:
  // Reads the workbook at `path`; nullptr (and why) when it is missing or not an .xlsx package.
  static std::unique_ptr<Workbook> open(const std::string &path, std::string *why);
  ~Workbook();

  const std::string &path() const { return path_; }
  const std::string &sheetName(int sheet) const { return sheets_[sheet].name; }

  // Finds the range named by `name`: a defined name or a cell reference.
  Lookup find(const std::string &name, Range *range) const;

  // The range's cells, row by row (left to right, then down). False when a sheet part cannot be
  // read.
  bool readCells(const Range &range, std::vector<CellValue> *values, std::string *why);

  // Stores `values` in the range's first cells, row by row, and blanks the remaining cells when
  // `fill_out` is set; then saves the file. Numbers must be finite, and a cell that holds a
  // formula shared by cells outside the range is refused (they would lose it). On any failure (and
  // then the reason is in `why`) neither the file nor the workbook in memory has changed.
  bool writeCells(const Range &range, const std::vector<CellValue> &values, bool fill_out,
                  std::string *why);

 private:
  struct Sheet {
    std::string name;
    std::string part;  // the package entry of the sheet, e.g. "xl/worksheets/sheet1.xml"
  };
  struct DefinedName {
    std::string name;
    int local_sheet = -1;  // -1 for a workbook-wide name
    std::string reference;
  };

  Workbook() = default;
  bool load(std::string *why);
  Lookup findReference(const std::string &text, Range *range) const;
  const pugi::xml_document *sheetDocument(int sheet, std::string *why);
  // The text of the part `name` (empty when missing), read once and kept.
  bool partText(const std::string &name, std::string *text, std::string *why);
  // Adds to `replaced` the parts a write changes besides its sheet, so that the workbook is
  // computed again on load.
  bool prepareRecalculation(std::map<std::string, std::string> *replaced, std::string *why);

  std::string path_;
  std::unique_ptr<ZipPackage> package_;
  std::map<std::string, std::string> parts_;  // workbook part, relationships, content types
  std::vector<Sheet> sheets_;
  std::vector<DefinedName> names_;
  std::vector<std::string> shared_strings_;
  std::map<int, std::unique_ptr<pugi::xml_document>> documents_;  // parsed sheets, by index
};

}  // namespace sheetlink

#endif
