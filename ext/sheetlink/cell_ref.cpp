// Parsing and formatting of A1 cell references (see cell_ref.h).
#include "ext/sheetlink/cell_ref.h"

#include <algorithm>
#include <cctype>

namespace sheetlink {
namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Splits "Sheet!A1" or "'It''s'!A1" into the unquoted sheet name and the address part.
bool splitSheet(std::string_view text, std::string *sheet, std::string_view *address) {
  sheet->clear();
  // In "'It''s'!A1" the loop turns the quotes at 3 and 4 into one and stops at the lone quote at
  // 6, so the address starts at 8.
  if (!text.empty() && text[0] == '\'') {
    size_t i = 1;
    for (; i < text.size(); ++i) {
      if (text[i] != '\'') {
        sheet->push_back(text[i]);
      } else if (i + 1 < text.size() && text[i + 1] == '\'') {
        sheet->push_back('\'');
        ++i;
      } else {
        break;
      }
    }
    // An unclosed quote leaves i at the end of the text, so the length test must come before the
    // characters are read.
    if (i + 1 >= text.size() || text[i] != '\'' || text[i + 1] != '!') return false;
    *address = text.substr(i + 2);
    return !sheet->empty();
  }
  // "#REF!" splits here into sheet "#REF" and an empty address, which parseCellAddress then
  // refuses.
  size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) {
    *address = text;
    return true;
  }
  *sheet = std::string(text.substr(0, bang));
  *address = text.substr(bang + 1);
  return !sheet->empty();
}

}  // namespace

// The outputs are set only once the whole text has passed. "AB12" gives column 1 * 26 + 2 = 28 and
// row 12.
bool parseCellAddress(std::string_view text, int *row, int *column) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  long col = 0;
  size_t letters = 0;
  // The caps of 4 letters and 8 digits keep the sums small; a longer run leaves characters over,
  // which the checks below refuse.
  for (; i < text.size() && isLetter(text[i]) && letters < 4; ++i, ++letters)
    col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
  if (letters == 0) return false;
  if (i < text.size() && text[i] == '$') ++i;
  long r = 0;
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]) && digits < 8; ++i, ++digits)
    r = r * 10 + (text[i] - '0');
  if (digits == 0 || i != text.size()) return false;
  if (r < 1 || r > kMaxRows || col < 1 || col > kMaxColumns) return false;
  *row = static_cast<int>(r);
  *column = static_cast<int>(col);
  return true;
}

bool parseAreaRef(std::string_view text, AreaRef *area) {
  std::string_view address;
  if (!splitSheet(text, &area->sheet, &address)) return false;
  size_t colon = address.find(':');
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // Without a colon the position is npos, and substr then takes the whole address.
  if (!parseCellAddress(address.substr(0, colon), &r1, &c1)) return false;
  if (colon == std::string_view::npos) {
    r2 = r1;
    c2 = c1;
  } else if (!parseCellAddress(address.substr(colon + 1), &r2, &c2)) {
    return false;
  }
  // The corners may come in any order: "C3:A2" gives row 2, column 1, 2 rows and 3 columns.
  area->row = std::min(r1, r2);
  area->column = std::min(c1, c2);
  area->num_rows = std::max(r1, r2) - area->row + 1;
  area->num_columns = std::max(c1, c2) - area->column + 1;
  return true;
}

std::string columnLetters(int column) {
  std::string letters;
  // There is no zero digit, hence the column - 1: 28 gives 'B' and leaves 1, which gives 'A', so
  // "AB". A column below 1 gives an empty text.
  for (; column > 0; column = (column - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

std::string cellAddress(int row, int column) {
  return columnLetters(column) + std::to_string(row);
}

std::string formatAreaRef(const AreaRef &area) {
  std::string text = "'";
  for (char c : area.sheet) {
    // Doubling the quote lets splitSheet read the same name back.
    if (c == '\'') text.push_back('\'');
    text.push_back(c);
  }
  text += "'!$" + columnLetters(area.column) + "$" + std::to_string(area.row);
  if (area.num_rows > 1 || area.num_columns > 1) {
    text += ":$" + columnLetters(area.column + area.num_columns - 1) + "$" +
            std::to_string(area.row + area.num_rows - 1);
  }
  return text;
}

bool hasSeveralAreas(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the flag twice, so a comma later in the same quoted name still counts
    // as quoted.
    if (c == '\'') quoted = !quoted;
    if (c == ',' && !quoted) return true;
  }
  return false;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters because tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace sheetlink
