// The stage listing of the trace (see stochastic_listings.h).
#include "engine/generator/stochastic_listings.h"

#include <algorithm>
#include <string>

#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/stochastic_records.h"

namespace {

constexpr int32_t kNameColumns = 40;
const std::string kDashes =
    "   ---------------------------------------"
    "-------------------------";

std::string rightJustified(const std::string &text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The first 40 characters of a name, blank-filled to 40 columns.
std::string nameColumn(const char *buffer, int32_t length) {
  std::string name(buffer, static_cast<size_t>(std::clamp(length, 0, kNameColumns)));
  name.resize(kNameColumns, ' ');
  return name;
}

std::string variableColumn(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  char buffer[kNameColumns];
  int32_t length = kNameColumns;
  VARNAME(work, tpo, &j, buffer, &length);
  return nameColumn(buffer, length);
}

std::string rowColumn(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  char buffer[kNameColumns];
  int32_t length = kNameColumns;
  ROWNAME(work, tpo, &i, buffer, &length);
  return nameColumn(buffer, length);
}

const char *stageType(int32_t word) {
  if (word == MAXINT) return "??";
  return isRandomStage(word) ? "RV" : "SP";
}

int32_t rowStage(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  if (!isLiveBlock(tpo, tpo->ROWSTGBLK) || i > blkWords(tpo, tpo->ROWSTGBLK)) return MAXINT;
  return getBlkInt(work, tpo, tpo->ROWSTGBLK, i);
}

}  // namespace

void SPSTAGELIST(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->SPSTAGES <= 0) return;
  const auto list = [tpo](const std::string &text) { outputListText(tpo, tpo->OUTUNIT, text); };
  outputBlankLine(tpo, tpo->OUTUNIT);
  list("   VARIABLE  TYPE  STAGE   NAME");
  list(kDashes);
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    const int32_t word = variableStage(work, tpo, j);
    const int32_t stage = word < 0 ? -word : word;
    outputLine(tpo, tpo->OUTUNIT,
               rightJustified(std::to_string(j), 10) + ")   " + stageType(word) + "   " +
                   rightJustified(std::to_string(stage), 6) + "   " + variableColumn(work, tpo, j));
  }
  outputBlankLine(tpo, tpo->OUTUNIT);
  list("   CONSTRAINT STAGE   NAME");
  list(kDashes);
  int32_t k = 0;
  for (int32_t p = tpo->GENOFFSET + 1; p <= tpo->NROWS; ++p) {
    const int32_t i = rowAtPosition(work, tpo, p);
    if (i < 1 || i > tpo->NROWS || i == tpo->OBJROW) continue;
    outputLine(tpo, tpo->OUTUNIT,
               rightJustified(std::to_string(++k), 10) + ")   " +
                   rightJustified(std::to_string(rowStage(work, tpo, i)), 6) + "   " +
                   rowColumn(work, tpo, i));
  }
}
