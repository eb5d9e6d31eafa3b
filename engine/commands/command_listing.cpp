// The COM and CAT listings (see command_listing.h).
#include "engine/commands/command_listing.h"

#include <algorithm>
#include <string>

#include "engine/core/command_table.h"
#include "engine/core/command_tokens.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/numtext.h"

namespace {

constexpr int32_t kCellWidth = 8;
constexpr int32_t kLeadingBlanks = 6;
// The longest keyword line written, leading blanks included.
constexpr size_t kLongestKeywordLine = 130;

void writeLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  OUTLIN(tpo, &unit, text.c_str(), &length);
}

void skipLines(TPOTYPE *tpo, TPOUNIT unit, int32_t n) {
  SKIPLN(tpo, &unit, &n);
}

void writeKeywordLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &cells) {
  std::string line = std::string(kLeadingBlanks, ' ') + cells;
  if (line.size() > kLongestKeywordLine) line.resize(kLongestKeywordLine);
  writeLine(tpo, unit, line);
}

void writeHeading(TPOTYPE *tpo, TPOUNIT unit) {
  tpo->LINECOUNT = 2;
  skipLines(tpo, unit, 1);
  writeLine(tpo, unit,
            std::string(" TARPO commands by category.  For information") +
                " on a specific command, type:");
  writeLine(tpo, unit, " 'HELP command-name'.");
}

void writeCategory(TPOTYPE *tpo, TPOUNIT unit, int32_t category, bool with_commands) {
  skipLines(tpo, unit, 1);
  std::string line = " ";
  appendFixedInteger(line, category, 3);
  writeLine(tpo, unit, line + ") " + CATNAMES[category]);
  if (with_commands) CATLIST(tpo, &unit, &category);
}

// Asks for a category; returns it, or 0 when the answer is no category's number.
int32_t askCategory(TPOTYPE *tpo, TPOUNIT unit) {
  std::string question = " Which category is of interest (1 to";
  appendFixedInteger(question, kCategoryCount, 3);
  writeLine(tpo, unit, question + ")?");
  tpo->LINECOUNT = 0;
  tpo->CMDLEN = 0;
  NEXTCMD(tpo);
  int32_t position = tpo->CMDPOS - 1;
  int32_t status = 0;
  double answer = 0.0;
  SCANREAL(tpo, tpo->CMDLINE, &position, &tpo->CMDLEN, &status, &answer);
  if (status != 0) return 0;
  if (answer < 1.0 || answer >= kCategoryCount + 1.0) {
    tpo->CMDLEN = 0;
    return 0;
  }
  return static_cast<int32_t>(answer);
}

void askCategories(TPOTYPE *tpo, TPOUNIT unit) {
  for (;;) {
    const int32_t category = askCategory(tpo, unit);
    if (category == 0) return;
    writeLine(tpo, unit, " The commands in this category are:");
    CATLIST(tpo, &unit, &category);
  }
}

}  // namespace

void CMDLIST(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *mode) {
  writeHeading(tpo, *unit);
  for (int32_t category = 1; category <= kCategoryCount; ++category) {
    writeCategory(tpo, *unit, category, *mode == kListCommands);
  }
  skipLines(tpo, *unit, 1);
  if (*mode == kListCategories) askCategories(tpo, *unit);
}

void CATLIST(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *category) {
  // The cells fill the terminal width less the leading blanks; a keyword goes into the next cell
  // while two more cells would still fit.
  const int32_t room = tpo->LINLEN - kLeadingBlanks;
  std::string cells;
  int32_t start = 1;
  for (int32_t row = 1; row <= kCommandRows; ++row) {
    if (CMDTABLE[row].category != *category) continue;
    cells.resize(static_cast<size_t>(start - 1), ' ');
    cells += CMDTABLE[row].keyword;
    if (start + 2 * kCellWidth > room) {
      cells.resize(static_cast<size_t>(start + kCellWidth), ' ');
      writeKeywordLine(tpo, *unit, cells);
      cells.clear();
      start = 1;
    } else {
      start += kCellWidth;
    }
  }
  if (start > 1) writeKeywordLine(tpo, *unit, cells);
}
