// Reading and writing .xlsx workbooks (see workbook.h for the parts and what a write changes).
#include "ext/sheetlink/workbook.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace sheetlink {
namespace {

// Whitespace-only text is kept because a string item holding just a space would otherwise read as
// empty. The XML declaration is kept as a node so that serialize can write it back.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;
const char kWorkbookPart[] = "xl/workbook.xml";
const char kWorkbookRels[] = "xl/_rels/workbook.xml.rels";
const char kCalcChainPart[] = "xl/calcChain.xml";
const char kSharedStringsPart[] = "xl/sharedStrings.xml";
const char kContentTypesPart[] = "[Content_Types].xml";

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The format writes characters that XML cannot carry as "_xHHHH_"; a literal "_x0041_" in a
// text is itself written with its underscore escaped ("_x005F_x0041_").
bool isEscapeAt(const std::string &text, size_t i) {
  // The length test comes first, so the seven characters of an escape can be indexed without
  // running past the end of the text.
  return i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && isHex(text[i + 2]) &&
         isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_';
}

// Turns each escape into the UTF-8 bytes of its code: "_x0041_" gives "A" and "_x00E9_" gives the
// bytes C3 A9. Decoded output is not scanned again, so "_x005F_x0041_" yields the literal
// "_x0041_" and not "A".
std::string decodeEscapes(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isEscapeAt(text, i)) {
      out.push_back(text[i]);
      continue;
    }
    // The four digits were checked by isEscapeAt, so stoul cannot throw, and the code is at most
    // 0xFFFF, which fits in three UTF-8 bytes.
    unsigned code = std::stoul(text.substr(i + 2, 4), nullptr, 16);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    // These six and the loop's own step pass over the seven characters of the escape.
    i += 6;
  }
  return out;
}

// The inverse of decodeEscapes. Tab, newline and carriage return stay as they are because XML can
// carry them; the other bytes below 0x20 are escaped, so 0x01 becomes "_x0001_".
std::string encodeEscapes(const std::string &text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    if (control || isEscapeAt(text, i)) {
      unsigned code = control ? c : '_';
      out += "_x00";
      out.push_back(kDigits[code >> 4]);
      out.push_back(kDigits[code & 15]);
      out.push_back('_');
      // Copies the x that follows an escaped underscore and steps over it. The closing underscore
      // is still examined, since it may begin another escape, as in "_x0041_x0042_".
      if (!control) out.push_back('x'), ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The text of a shared or inline string item: its <t>, or the <t> of each rich text run.
std::string stringItemText(pugi::xml_node item) {
  std::string text = item.child("t").text().get();
  for (pugi::xml_node run : item.children("r")) text += run.child("t").text().get();
  return decodeEscapes(text);
}

// Succeeds when the whole text is a number, so "12abc" and an empty text both fail. from_chars
// ignores the locale, so the decimal separator is a point whatever the host program has set.
bool parseNumber(const char *text, double *value) {
  const char *end = text + std::char_traits<char>::length(text);
  auto result = std::from_chars(text, end, *value);
  return result.ec == std::errc() && result.ptr == end && result.ptr != text;
}

// An attribute ending in ":id" (the relationship id; its prefix is not fixed by the format).
const char *relationshipId(pugi::xml_node node) {
  for (pugi::xml_attribute attr : node.attributes()) {
    std::string name = attr.name();
    // The length test asks for a prefix before the colon and keeps the subtraction from wrapping
    // on short names.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ":id") == 0) return attr.value();
  }
  return "";
}

// Gives every row and cell of the sheet its number ("r"), which the format lets a writer leave
// out, so that cells can be found and inserted in order.
void numberRowsAndCells(pugi::xml_node sheet_data) {
  int row_number = 0;
  for (pugi::xml_node row : sheet_data.children("row")) {
    // An unnumbered row follows the one before it: after row 5 it becomes 6, and at the start of
    // the sheet it is 1.
    row_number = row.attribute("r") ? row.attribute("r").as_int() : row_number + 1;
    if (!row.attribute("r")) row.append_attribute("r") = row_number;
    int column = 0;
    for (pugi::xml_node cell : row.children("c")) {
      int r = 0;
      // A cell without a usable address takes the column after the previous cell's. A malformed
      // "r" is removed first, or the cell would end up with two.
      if (!parseCellAddress(cell.attribute("r").value(), &r, &column)) {
        ++column;
        if (cell.attribute("r")) cell.remove_attribute("r");
        cell.append_attribute("r") = cellAddress(row_number, column).c_str();
      }
    }
  }
}

int cellColumn(pugi::xml_node cell) {
  int row = 0, column = 0;
  parseCellAddress(cell.attribute("r").value(), &row, &column);
  return column;
}

// Needs the row's cells numbered and in ascending column order, because the search stops at the
// first cell beyond the column. Asked for C in a row holding A and D, it inserts before D; with
// nothing beyond, the new cell goes last.
pugi::xml_node findOrAddCell(pugi::xml_node row, int row_number, int column) {
  pugi::xml_node next;
  for (pugi::xml_node cell : row.children("c")) {
    int c = cellColumn(cell);
    if (c == column) return cell;
    if (c > column) {
      next = cell;
      break;
    }
  }
  pugi::xml_node cell = next ? row.insert_child_before("c", next) : row.append_child("c");
  cell.append_attribute("r") = cellAddress(row_number, column).c_str();
  return cell;
}

// Whether the cell holds a shared formula that cells outside `range` take theirs from: they
// would lose it if the cell were overwritten.
bool anchorsOtherCells(pugi::xml_node cell, const Range &range) {
  // A shared formula's "ref" gives the area it serves. With ref "B2:B9" and a range of B2:B5, the
  // area ends before row 10 and the range before row 6, so cells outside depend on this one. A
  // cell without a readable "ref" anchors nothing.
  pugi::xml_node formula = cell.child("f");
  AreaRef shared;
  if (std::string(formula.attribute("t").value()) != "shared" ||
      !parseAreaRef(formula.attribute("ref").value(), &shared))
    return false;
  return shared.row < range.row || shared.column < range.column ||
         shared.row + shared.num_rows > range.row + range.num_rows ||
         shared.column + shared.num_columns > range.column + range.num_columns;
}

// Replaces the cell's content by `value`; its style ("s") stays.
void setCell(pugi::xml_node cell, const CellValue &value) {
  // The old type must go along with the content, or a number written into a former shared-string
  // cell would be read as a string index.
  cell.remove_attribute("t");
  while (pugi::xml_node child = cell.first_child()) cell.remove_child(child);
  if (value.kind == CellValue::Kind::kNumber) {
    cell.append_child("v").text() = formatNumber(value.number).c_str();
  } else if (value.kind == CellValue::Kind::kText) {
    // Text is stored in the cell itself, so the shared strings part and the indices other cells
    // hold into it need no change.
    cell.append_attribute("t") = "inlineStr";
    pugi::xml_node t = cell.append_child("is").append_child("t");
    // Without this attribute a reader may drop leading and trailing spaces.
    t.append_attribute("xml:space") = "preserve";
    t.text() = encodeEscapes(value.text).c_str();
  }
}

void updateDimension(pugi::xml_node worksheet) {
  pugi::xml_node dimension = worksheet.child("dimension");
  if (!dimension) return;
  // The minimums start past the last row and column so that the first cell replaces them, and r2
  // stays 0 when there is no cell. Cells B2 and D5 give "B2:D5", B2 alone gives "B2", and an empty
  // sheet gives "A1".
  int r1 = kMaxRows + 1, c1 = kMaxColumns + 1, r2 = 0, c2 = 0;
  for (pugi::xml_node row : worksheet.child("sheetData").children("row")) {
    for (pugi::xml_node cell : row.children("c")) {
      int r = 0, c = 0;
      if (!parseCellAddress(cell.attribute("r").value(), &r, &c)) continue;
      r1 = std::min(r1, r), c1 = std::min(c1, c), r2 = std::max(r2, r), c2 = std::max(c2, c);
    }
  }
  std::string ref = r2 == 0 ? "A1" : cellAddress(r1, c1);
  if (r2 > 0 && (r2 > r1 || c2 > c1)) ref += ":" + cellAddress(r2, c2);
  dimension.attribute("ref") ? dimension.attribute("ref").set_value(ref.c_str())
                             : dimension.append_attribute("ref").set_value(ref.c_str());
}

// Raw format adds no indentation, which would become text in the part. The declaration flag
// suppresses the one pugixml would generate; a parsed declaration is a node of the tree and is
// still written.
std::string serialize(const pugi::xml_document &doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

bool parseDocument(const std::string &text, pugi::xml_document *doc) {
  return doc->load_buffer(text.data(), text.size(), kParseFlags);
}

// Sets fullCalcOnLoad in the workbook's <calcPr> (made when missing); true when it was not set.
bool askForFullCalculation(pugi::xml_node root) {
  // The schema fixes the order of these children, with calcPr after definedNames, so a new one
  // goes behind the nearest predecessor present. The sheets element is the last resort, and load
  // refuses a workbook without it.
  pugi::xml_node calc = root.child("calcPr");
  if (!calc) {
    pugi::xml_node after = root.child("definedNames");
    for (const char *name : {"externalReferences", "functionGroups", "sheets"})
      if (!after) after = root.child(name);
    calc = root.insert_child_after("calcPr", after);
  }
  pugi::xml_attribute full = calc.attribute("fullCalcOnLoad");
  if (!full) full = calc.append_attribute("fullCalcOnLoad");
  // A workbook that already has the flag reports no change, so its part need not be rewritten.
  bool changed = std::string(full.value()) != "1";
  full.set_value("1");
  return changed;
}

// Removes the content type or relationship of the calculation chain; true when there was one.
bool dropCalcChainReferences(pugi::xml_node root) {
  bool changed = false;
  for (pugi::xml_node node = root.first_child(); node;) {
    // The successor is taken before the node is removed, because a removed node can no longer lead
    // to it.
    pugi::xml_node next = node.next_sibling();
    // The same loop serves both parts: content types name the chain by PartName, relationships by
    // Type. Comparing the end of the type makes the namespace in front of it irrelevant.
    std::string part = node.attribute("PartName").value();
    std::string type = node.attribute("Type").value();
    if (part == "/xl/calcChain.xml" ||
        (type.size() > 10 && type.compare(type.size() - 10, 10, "/calcChain") == 0)) {
      root.remove_child(node);
      changed = true;
    }
    node = next;
  }
  return changed;
}

}  // namespace

std::string formatNumber(double value) {
  // The shortest form of a double needs at most 24 characters, so the buffer suffices. to_chars
  // writes no terminator, hence the string is built up to result.ptr.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Defined here because the header merely declares xml_document, and destroying the parsed sheets
// needs the complete type.
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const std::string &path, std::string *why) {
  std::unique_ptr<Workbook> book(new Workbook);
  book->path_ = path;
  book->package_ = ZipPackage::open(path, why);
  // A book that fails partway through loading is destroyed here, so the caller gets a fully loaded
  // workbook or nullptr.
  if (!book->package_ || !book->load(why)) return nullptr;
  return book;
}

bool Workbook::partText(const std::string &name, std::string *text, std::string *why) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    if (!package_->read(name, text, why)) return false;
    // The text moves into the cache and is copied back out below. Later writes edit this cached
    // text, so writeCells has to refresh it after a rewrite.
    it = parts_.emplace(name, std::move(*text)).first;
  }
  *text = it->second;
  return true;
}

bool Workbook::load(std::string *why) {
  std::string text;
  pugi::xml_document workbook, rels, strings;
  if (!partText(kWorkbookPart, &text, why)) return false;
  if (!parseDocument(text, &workbook) || !workbook.child("workbook").child("sheets")) {
    *why = path_ + " holds no workbook part";
    return false;
  }
  if (!partText(kWorkbookRels, &text, why)) return false;
  std::map<std::string, std::string> targets;
  parseDocument(text, &rels);
  for (pugi::xml_node rel : rels.child("Relationships").children("Relationship")) {
    std::string target = rel.attribute("Target").value();
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", while an absolute target just
    // loses its leading slash, since package entries are named without one.
    targets[rel.attribute("Id").value()] = target[0] == '/' ? target.substr(1) : "xl/" + target;
  }
  pugi::xml_node root = workbook.child("workbook");
  for (pugi::xml_node sheet : root.child("sheets").children("sheet")) {
    sheets_.push_back({sheet.attribute("name").value(), targets[relationshipId(sheet)]});
    // A sheet is read when a range first needs it, but a workbook with a sheet it could never
    // read is refused now.
    if (!package_->checkSizes(sheets_.back().part, why)) return false;
  }
  for (pugi::xml_node name : root.child("definedNames").children("definedName")) {
    // The attribute is the position of a sheet in the sheet list, so 0 is a real scope and -1
    // stands for none.
    pugi::xml_attribute local = name.attribute("localSheetId");
    names_.push_back(
        {name.attribute("name").value(), local ? local.as_int() : -1, name.text().get()});
  }
  // A workbook without this part gives an empty text and so no strings. Cells refer to items by
  // position, so even an empty item must keep its place in the vector.
  if (!package_->read(kSharedStringsPart, &text, why)) return false;
  parseDocument(text, &strings);
  for (pugi::xml_node item : strings.child("sst").children("si"))
    shared_strings_.push_back(stringItemText(item));
  return true;
}

Lookup Workbook::find(const std::string &name, Range *range) const {
  const DefinedName *found = nullptr;
  for (const DefinedName &defined : names_) {
    if (!equalNoCase(defined.name, name)) continue;
    // A workbook-wide name replaces a local one found earlier, but not the reverse; within one
    // scope the first match stays.
    if (!found || (found->local_sheet >= 0 && defined.local_sheet < 0)) found = &defined;
  }
  if (!found) return findReference(name, range);
  if (found->reference.find("#REF!") != std::string::npos) return Lookup::kNotFound;
  if (hasSeveralAreas(found->reference)) return Lookup::kNotContiguous;
  Lookup lookup = findReference(found->reference, range);
  // The name exists but does not lead to cells of this workbook, as with a constant or a formula.
  // kFailure keeps that apart from an unknown name.
  return lookup == Lookup::kNotFound ? Lookup::kFailure : lookup;
}

Lookup Workbook::findReference(const std::string &text, Range *range) const {
  if (hasSeveralAreas(text)) return Lookup::kNotContiguous;
  AreaRef area;
  if (sheets_.empty() || !parseAreaRef(text, &area)) return Lookup::kNotFound;
  // -1 means that no sheet has matched yet, and the loop ends once it is replaced. A reference
  // without a sheet name takes the first sheet.
  range->sheet = -1;
  for (size_t i = 0; i < sheets_.size() && range->sheet < 0; ++i)
    if (area.sheet.empty() || equalNoCase(sheets_[i].name, area.sheet)) range->sheet = int(i);
  if (range->sheet < 0) return Lookup::kNotFound;
  range->row = area.row;
  range->column = area.column;
  range->num_rows = area.num_rows;
  range->num_columns = area.num_columns;
  return Lookup::kFound;
}

// `sheet` must be a valid index. The tree stays owned by documents_, so the returned pointer holds
// until a write replaces that sheet.
const pugi::xml_document *Workbook::sheetDocument(int sheet, std::string *why) {
  auto it = documents_.find(sheet);
  if (it != documents_.end()) return it->second.get();
  auto doc = std::make_unique<pugi::xml_document>();
  const std::string &part = sheets_[sheet].part;
  std::string text;
  if (!package_->read(part, &text, why)) return nullptr;
  if (!package_->has(part) || !parseDocument(text, doc.get()) ||
      !doc->child("worksheet").child("sheetData")) {
    *why = "the sheet " + sheets_[sheet].name + " cannot be read";
    return nullptr;
  }
  // Stored after parsing has succeeded, so a failed read leaves no entry behind and the next call
  // tries again.
  return (documents_[sheet] = std::move(doc)).get();
}

bool Workbook::readCells(const Range &range, std::vector<CellValue> *values, std::string *why) {
  const pugi::xml_document *doc = sheetDocument(range.sheet, why);
  if (!doc) return false;
  // Cells absent from the sheet keep this empty value. On a failure further down the vector may be
  // partly filled.
  values->assign(static_cast<size_t>(range.cells()), CellValue{});
  int row_number = 0;
  for (pugi::xml_node row : doc->child("worksheet").child("sheetData").children("row")) {
    // Missing numbers are counted as in numberRowsAndCells, but without changing the tree, which
    // is shared and const here.
    row_number = row.attribute("r") ? row.attribute("r").as_int() : row_number + 1;
    if (row_number < range.row || row_number >= range.row + range.num_rows) continue;
    int column = 0;
    for (pugi::xml_node cell : row.children("c")) {
      int r = 0;
      if (!parseCellAddress(cell.attribute("r").value(), &r, &column)) ++column;
      if (column < range.column || column >= range.column + range.num_columns) continue;
      // Row-major position: in the range B2:D3, cell C3 lands at (3 - 2) * 3 + (3 - 2) = 4.
      CellValue &value = (*values)[static_cast<size_t>(row_number - range.row) * range.num_columns +
                                   (column - range.column)];
      std::string type = cell.attribute("t").value();
      const char *v = cell.child("v").text().get();
      // Tested before the empty-value check, because an inline string has its text under "is" and
      // usually no "v" at all.
      if (type == "inlineStr") {
        value = {CellValue::Kind::kText, 0.0, stringItemText(cell.child("is"))};
      } else if (*v == '\0') {
        continue;  // no value, or the empty cached value of a formula not yet computed
      } else if (type == "s") {
        size_t index = cell.child("v").text().as_uint();
        if (index >= shared_strings_.size()) {
          *why = "a cell refers to a missing shared string";
          return false;
        }
        value = {CellValue::Kind::kText, 0.0, shared_strings_[index]};
      } else if (type == "str" || type == "d") {
        value = {CellValue::Kind::kText, 0.0, decodeEscapes(v)};
      } else if (type == "b") {
        value = {CellValue::Kind::kBoolean, std::string(v) == "1" ? 1.0 : 0.0, {}};
      } else if (type == "e") {
        value = {CellValue::Kind::kError, 0.0, v};
      } else if (parseNumber(v, &value.number)) {
        value.kind = CellValue::Kind::kNumber;
      } else {
        *why = "the cell " + cellAddress(row_number, column) + " holds a malformed number";
        return false;
      }
    }
  }
  return true;
}

bool Workbook::prepareRecalculation(std::map<std::string, std::string> *replaced,
                                    std::string *why) {
  std::string text;
  pugi::xml_document workbook;
  if (!partText(kWorkbookPart, &text, why)) return false;
  if (!parseDocument(text, &workbook)) {
    *why = "the workbook part is missing";
    return false;
  }
  if (askForFullCalculation(workbook.child("workbook")))
    (*replaced)[kWorkbookPart] = serialize(workbook);
  // Once the chain is dropped, a content type or relationship still naming it would point to a
  // missing part. A part that never mentioned it is not added to `replaced`.
  for (const char *name : {kContentTypesPart, kWorkbookRels}) {
    pugi::xml_document doc;
    if (!partText(name, &text, why)) return false;
    if (package_->has(name) && parseDocument(text, &doc) &&
        dropCalcChainReferences(doc.document_element()))
      (*replaced)[name] = serialize(doc);
  }
  return true;
}

bool Workbook::writeCells(const Range &range, const std::vector<CellValue> &values, bool fill_out,
                          std::string *why) {
  for (const CellValue &value : values) {
    if (value.kind == CellValue::Kind::kNumber && !std::isfinite(value.number)) {
      *why = "a workbook cell cannot hold an infinite or undefined number";
      return false;
    }
  }
  const pugi::xml_document *current = sheetDocument(range.sheet, why);
  if (!current) return false;
  auto doc = std::make_unique<pugi::xml_document>();
  // All edits go to a deep copy, so a refusal halfway through the cells leaves the cached sheet as
  // it was.
  doc->reset(*current);
  pugi::xml_node worksheet = doc->child("worksheet");
  pugi::xml_node sheet_data = worksheet.child("sheetData");
  // Must precede the row map and findOrAddCell, which both rely on the numbers being present.
  numberRowsAndCells(sheet_data);
  std::map<int, pugi::xml_node> rows;
  for (pugi::xml_node row : sheet_data.children("row")) rows[row.attribute("r").as_int()] = row;
  // Four values for a six-cell range touch four cells, or six with `fill_out`, the last two
  // blanked. Values beyond the range are ignored.
  size_t count = fill_out ? static_cast<size_t>(range.cells())
                          : std::min(values.size(), static_cast<size_t>(range.cells()));
  for (size_t i = 0; i < count; ++i) {
    int row_number = range.row + static_cast<int>(i / range.num_columns);
    int column = range.column + static_cast<int>(i % range.num_columns);
    // Finds the first row at or after the wanted one. With rows 1 and 5 present, row 3 is inserted
    // before 5, which keeps the rows ascending as the format requires.
    auto it = rows.lower_bound(row_number);
    if (it == rows.end() || it->first != row_number) {
      pugi::xml_node row = it == rows.end() ? sheet_data.append_child("row")
                                            : sheet_data.insert_child_before("row", it->second);
      row.append_attribute("r") = row_number;
      it = rows.emplace(row_number, row).first;
    }
    // The row's cell span is only a hint for readers, and it may no longer hold.
    it->second.remove_attribute("spans");
    pugi::xml_node cell = findOrAddCell(it->second, row_number, column);
    if (anchorsOtherCells(cell, range)) {
      *why = "the cell " + cellAddress(row_number, column) +
             " holds the formula that cells outside the range share";
      return false;
    }
    setCell(cell, i < values.size() ? values[i] : CellValue{});
  }
  updateDimension(worksheet);
  std::map<std::string, std::string> replaced{{sheets_[range.sheet].part, serialize(*doc)}};
  if (!prepareRecalculation(&replaced, why) || !package_->rewrite(replaced, {kCalcChainPart}, why))
    return false;
  // The sheet's own part is not cached here, since sheetDocument reads it directly; its new tree
  // goes into documents_ instead.
  for (const auto &[name, text] : replaced)
    if (parts_.count(name)) parts_[name] = text;
  documents_[range.sheet] = std::move(doc);
  return true;
}

}  // namespace sheetlink
