// The model class and size block of the solution report (see model_stats.h).
#include "engine/generator/model_stats.h"

#include <string>

#include "engine/core/line_output.h"
#include "engine/core/list_form.h"

namespace {

constexpr int kClassWidth = 8;
constexpr int kSizeWidth = 15;
constexpr int kStochasticWidth = 14;

// Indexed by the class code in MODSTAT[kStatClass], so the order must follow the codes listed at
// kStatClass, and kLastClass must stay the index of the last name.
const char *const kClassNames[] = {"   . . .", "LP",    "PILP",  "MILP", "QP",     "PIQP",  "MIQP",
                                   "NLP",      "PINLP", "MINLP", "SOCP", "PISOCP", "MISOCP"};
constexpr int32_t kLastClass = 12;

// The size lines in report order, each with its label and counter; 0 stands for a blank line.
struct SizeLine {
  const char *label;
  int32_t stat;
};
// The labels are all 26 characters long, so the first number field ends in column 41 and the
// second, for stochastic models, in column 56.
const SizeLine kSizeLines[] = {
    {"  Total variables:        ", kStatVariables},
    {"  Nonlinear variables:    ", kStatNlVariables},
    {"  Integer variables:      ", kStatIntegers},
    {nullptr, 0},
    {"  Total constraints:      ", kStatConstraints},
    {"  Nonlinear constraints:  ", kStatNlConstraints},
    {nullptr, 0},
    {"  Total nonzeros:         ", kStatNonzeros},
    {"  Nonlinear nonzeros:     ", kStatNlNonzeros},
};

void classLine(TPOTYPE *tpo, TPOUNIT unit) {
  int32_t c = tpo->MODSTAT[kStatClass];
  // A code outside 0 to 12 is shown as the unknown class instead of indexing past the names.
  if (c < 0 || c > kLastClass) c = 0;
  std::string name = kClassNames[c];
  std::string line = "  Model Class:" + std::string(34, ' ');
  // The padding count is unsigned, so no name may be longer than kClassWidth. The placeholder
  // fills all 8 characters, and 14 + 34 + 8 ends the line in column 56.
  line += std::string(kClassWidth - name.size(), ' ') + name;
  outputLine(tpo, unit, line);
  outputBlankLine(tpo, unit);
}

void stochasticLines(TPOTYPE *tpo, TPOUNIT unit) {
  const std::pair<const char *, int32_t> lines[] = {
      {"  Total scenarios/leaf nodes:             ", tpo->SPNSCEN},
      {"  Total random variables:                 ", tpo->NRANDOM},
      {"  Total stages:                           ", tpo->SPSTAGES},
  };
  for (const auto &[label, value] : lines) {
    std::string line = label;
    appendFixedInteger(line, value, kStochasticWidth);
    outputLine(tpo, unit, line);
  }
  outputBlankLine(tpo, unit);
  // The headings end over the size columns: 37 + 4 puts the end of Core in column 41, and 10 + 5
  // more puts the end of Deteq in column 56.
  outputLine(tpo, unit, std::string(37, ' ') + "Core" + std::string(10, ' ') + "Deteq");
}

}  // namespace

void PRTMODELSTATS(WORKAREA *, TPOTYPE *tpo, const TPOUNIT *unit) {
  if (tpo->TERSEO != 0) return;
  classLine(tpo, *unit);
  // The same test governs the heading lines and the second number of each size line, so the two
  // appear together or not at all.
  const bool stochastic = tpo->SPSTAGES > 0;
  if (stochastic) stochasticLines(tpo, *unit);
  for (const SizeLine &size : kSizeLines) {
    // Blank-line entries must be caught before their counter is used, since 0 is not one of the
    // counters.
    if (size.label == nullptr) {
      outputBlankLine(tpo, *unit);
      continue;
    }
    std::string line = size.label;
    appendFixedInteger(line, tpo->MODSTAT[size.stat], kSizeWidth);
    if (stochastic) appendFixedInteger(line, tpo->DETEQSTAT[size.stat], kSizeWidth);
    outputLine(tpo, *unit, line);
  }
  outputBlankLine(tpo, *unit);
}
