// The range report (see range_report.h).
#include "engine/solve/range_report.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"
#include "engine/display/report_format.h"
#include "engine/io/solution_values.h"
#include "engine/solve/solution_report.h"

namespace {

// Prints, for the variables and constraints in the loaded solver model, the current coefficient or
// right-hand side with its allowable increase and decrease. RANGERPT first checks that the solve
// left its range blocks and reads the current values into a RangeReport, then lets write() produce
// the two sections. The objective section follows the variable visitor, the right-hand side
// section the loaded constraint order, and both send their lines through RANGELINE. Titles,
// headings and lines share one Geometry. RANGELINE works out the number field width again as
// PRECIS + 10, so that formula must stay the same in both places.
constexpr int32_t kUndefinedMessage = 88;
constexpr int32_t kNotAvailableMessage = 237;
constexpr int32_t kTooWideMessage = 239;
constexpr std::string_view kProgressText = " Building sensitivity analysis report ...";

struct Geometry {
  int32_t step;   // O: the distance between the ends of the number columns
  int32_t field;  // C: the width of a number field
  int32_t width;  // W: the width of the name column
};

// The name column gets what the numbers leave, which can be zero or less: with PRECIS 7 the step
// is 16, so a LINLEN of 57 gives 57 - 48 - 9 = 0. The value is passed on unclamped so that write()
// can refuse it.
Geometry geometryOf(const TPOTYPE *tpo) {
  const int32_t step = std::max(tpo->PRECIS + 9, 12);
  return {step, tpo->PRECIS + 10, tpo->LINLEN - 3 * step - 9};
}

// A negative count gives an empty string; without the clamp the cast to size_t would turn it into
// an enormous length.
std::string blanks(int64_t n) {
  return std::string(static_cast<size_t>(std::max<int64_t>(n, 0)), ' ');
}

// The section title, centred over the three number columns, and a blank line.
void sectionTitle(TPOTYPE *tpo, const Geometry &g, std::string_view title) {
  // With a step of 16 the 29 characters of "Objective Coefficient Ranges:" give (48 - 29) / 2 = 9,
  // the half being dropped, so the title follows 28 + 9 + 1 = 38 blanks.
  const auto centre = static_cast<int32_t>(3 * g.step - static_cast<int32_t>(title.size())) / 2;
  outputListText(tpo, tpo->OUTUNIT, blanks(g.width + centre + 1) + std::string(title));
  outputBlankLine(tpo, tpo->OUTUNIT);
}

// The two heading lines; the words end where the mantissas of their columns end.
void headings(TPOTYPE *tpo, const Geometry &g, std::string_view item, std::string_view current) {
  const int32_t o = g.step;
  // The offsets 5, 8 and 7 come from the word lengths and make both lines end together. With step
  // 16 and width 28, "Current" ends at 39 + 7 = 46, and below it "Variable" ends at 29 and
  // "Coefficient" at 29 + 6 + 11 = 46. A changed word needs a changed offset.
  outputListText(tpo, tpo->OUTUNIT,
                 blanks(o + g.width - 5) + "Current" + blanks(o - 8) + "Allowable" + blanks(o - 8) +
                     "Allowable");
  const auto item_length = static_cast<int32_t>(item.size());
  const auto current_length = static_cast<int32_t>(current.size());
  outputListText(tpo, tpo->OUTUNIT,
                 blanks(g.width - item_length + 1) + std::string(item) +
                     blanks(o - current_length + 1) + std::string(current) + blanks(o - 7) +
                     "Increase" + blanks(o - 7) + "Decrease");
}

// A text in a number field: right-justified in its first C - 4 positions.
std::string textField(int32_t field, std::string_view text) {
  // In a field of 17, "INFINITY" gets 17 - 4 - 8 = 5 blanks before it and 4 after it, so it ends
  // where a mantissa ends. A text too long for the field is cut by the resize, which keeps the
  // later columns in place.
  std::string out = blanks(field - kExponentWidth - static_cast<int32_t>(text.size()));
  out += text;
  out.resize(static_cast<size_t>(field), ' ');
  return out;
}

// The buffer must have exactly the length given to FMTNUM, which writes into it directly.
std::string numberField(const TPOTYPE *tpo, int32_t field, double value) {
  std::string out(static_cast<size_t>(field), ' ');
  const int32_t aligned = 1;
  FMTNUM(tpo, &value, out.data(), &field, &aligned);
  return out;
}

// The current objective coefficients (by column from 1) and right-hand sides (element 1 the
// objective's place, constraint c at c + 1) of the loaded model; false when it cannot be read.
bool readLoadedModel(TPOTYPE *tpo, std::vector<double> &costs, std::vector<double> &rhs) {
  int32_t columns = 0;
  int32_t constraints = 0;
  if (ZKgetDimensionsZ(&tpo->SOLVMODEL, &columns, &constraints, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != 0) {
    return false;
  }
  // Element 0 of the costs stays unused so that a column number is its own index. The vector sizes
  // also carry the model's dimensions: columns() and constraints() are worked out from them.
  costs.assign(static_cast<size_t>(columns) + 1, 0.0);
  rhs.assign(static_cast<size_t>(constraints) + 2, 0.0);
  int32_t sense = 0;
  double constant = 0.0;
  // Constraint 1 is read into rhs[2]. Without constraints the vector has just two elements and
  // there is nowhere to read to, so the call is left out and counts as a success.
  return ZKgetLPObjZ(&tpo->SOLVMODEL, &sense, &constant, costs.data() + 1) == 0 &&
         (constraints == 0 || ZKgetLPRhsZ(&tpo->SOLVMODEL, rhs.data() + 2) == 0);
}

// All four blocks are needed, because variable() and row() read them without a further check.
bool rangesExist(const TPOTYPE *tpo) {
  return isLiveBlock(tpo, tpo->VRNGLOBLK) && isLiveBlock(tpo, tpo->VRNGUPBLK) &&
         isLiveBlock(tpo, tpo->RRNGLOBLK) && isLiveBlock(tpo, tpo->RRNGUPBLK);
}

struct RangeReport {
  WORKAREA *work;
  TPOTYPE *tpo;
  Geometry g;
  std::vector<double> costs;
  std::vector<double> rhs;
  int32_t progress = 0;

  int32_t columns() const { return static_cast<int32_t>(costs.size()) - 1; }
  int32_t constraints() const { return static_cast<int32_t>(rhs.size()) - 2; }

  void advance() {
    ++progress;
    TSBUPDT(&progress);
  }

  // Variables outside the loaded model print no line. With GENOFFSET 2, position 7 is column 5,
  // while positions 1 and 2 give -1 and 0 and are passed over.
  void variable(int32_t j) {
    const int32_t column = blockIntAt(work, tpo, tpo->GENPOSBLK, j) - tpo->GENOFFSET;
    const bool loaded = column >= 1 && column <= columns();
    if (loaded) {
      const double values[3] = {costs[static_cast<size_t>(column)],
                                blockDblAt(work, tpo, tpo->VRNGLOBLK, column),
                                blockDblAt(work, tpo, tpo->VRNGUPBLK, column)};
      // Costs, ranges and this flag are indexed by loaded column, whereas RANGELINE gets the model
      // variable j for the name.
      const int32_t nonlinear = blockIntAt(work, tpo, tpo->GENNLCOLBLK, column);
      RANGELINE(work, tpo, &g.width, &j, values, &nonlinear);
    }
    if (loaded || j <= tpo->SCLNAMES.COUNT) advance();
  }

  // The model rows of the loaded constraints, in their loaded order.
  std::vector<int32_t> rowsByConstraint() const {
    // Zero marks a constraint that no model row claims. Element 0 is a filler and stays zero.
    std::vector<int32_t> rows(static_cast<size_t>(constraints()) + 1, 0);
    for (int32_t i = 1; i <= tpo->NROWS; ++i) {
      const int32_t c = blockIntAt(work, tpo, tpo->GENROWNOBLK, i);
      if (c >= 1 && c <= constraints()) rows[static_cast<size_t>(c)] = i;
    }
    return rows;
  }

  void row(int32_t i, int32_t c) {
    // Right-hand sides and ranges share the offset c + 1, since element 1 belongs to the
    // objective.
    double values[3] = {rhs[static_cast<size_t>(c) + 1],
                        blockDblAt(work, tpo, tpo->RRNGLOBLK, c + 1),
                        blockDblAt(work, tpo, tpo->RRNGUPBLK, c + 1)};
    ZEROTINY(tpo, &values[1]);
    ZEROTINY(tpo, &values[2]);
    // The nonlinear flag is looked up by the row's generated position, which is a different number
    // from the constraint number c.
    const int32_t generated = blockIntAt(work, tpo, tpo->ROWIBLK[kRowGenPos], i) - tpo->GENOFFSET;
    const int32_t nonlinear = blockIntAt(work, tpo, tpo->GENROWNLBLK, generated) > 0 ? 1 : 0;
    // The minus sign tells RANGELINE to look up a row name instead of a variable name.
    const int32_t item = -i;
    RANGELINE(work, tpo, &g.width, &item, values, &nonlinear);
    advance();
  }

  // Writes the report; false when it ended with a message.
  bool write() {
    // Tested before anything is written, so a refused report leaves no partial output.
    if (g.width <= 0) {
      showMessage(tpo, kTooWideMessage);
      return false;
    }
    outputBlankLine(tpo, tpo->OUTUNIT);
    outputLine(tpo, tpo->OUTUNIT, " Ranges in which the basis is unchanged:");
    outputBlankLine(tpo, tpo->OUTUNIT);
    sectionTitle(tpo, g, "Objective Coefficient Ranges:");
    headings(tpo, g, "Variable", "Coefficient");
    // The visitor chooses the variables and their order. When it fails, the title and headings
    // above are already in the output.
    if (!visitReportVariables(work, tpo, [this](int32_t j) { variable(j); })) {
      showMessage(tpo, kUndefinedMessage);
      return false;
    }
    // The generator loads a dummy constraint into a model without rows of its own; it belongs to
    // no model row and makes no section.
    const std::vector<int32_t> rows = rowsByConstraint();
    // The filler in element 0 is zero, so the test also holds for a model with no constraints at
    // all.
    if (std::all_of(rows.begin(), rows.end(), [](int32_t i) { return i == 0; })) return true;
    outputBlankLine(tpo, tpo->OUTUNIT);
    sectionTitle(tpo, g, "Righthand Side Ranges:");
    headings(tpo, g, "Row", "RHS");
    for (int32_t c = 1; c <= constraints(); ++c) {
      if (rows[static_cast<size_t>(c)] != 0) row(rows[static_cast<size_t>(c)], c);
    }
    outputBlankLine(tpo, tpo->OUTUNIT);
    return true;
  }
};

}  // namespace

void RANGELINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *width, const int32_t *item,
               const double *values, const int32_t *nonlinear) {
  const int32_t w = std::max(*width, 0);
  const int32_t field = tpo->PRECIS + 10;
  std::string name(static_cast<size_t>(w), ' ');
  int32_t length = w;
  // Meaningful when the item is 0 or below: item -3 names row 3.
  const int32_t row = -*item;
  if (*item > 0) {
    VARNAME(work, tpo, item, name.data(), &length);
  } else {
    ROWNAME(work, tpo, &row, name.data(), &length);
  }
  // Names are pushed to the right so that they end next to the numbers. With width 28 and PRECIS 7
  // the line is 1 + 28 + 4 + 3 * 17 = 84 characters.
  RJUSTIFY(name.data(), &w);
  std::string line = " " + name + "    ";
  // The word replaces just the current value; the two allowable changes are still printed for a
  // nonlinear item.
  line += *nonlinear != 0 ? textField(field, "NONLINEAR") : numberField(tpo, field, values[0]);
  for (int32_t k = 1; k <= 2; ++k) {
    line += values[k] >= kRangeInfinity ? textField(field, "INFINITY")
                                        : numberField(tpo, field, values[k]);
  }
  outputListText(tpo, tpo->OUTUNIT, line);
}

void RANGERPT(WORKAREA *work, TPOTYPE *tpo) {
  RangeReport report{work, tpo, geometryOf(tpo), {}, {}};
  // The order matters: the solver model is not read when the ranges are missing, and a successful
  // read fills the report's two vectors, which write() depends on.
  if (!rangesExist(tpo) || !readLoadedModel(tpo, report.costs, report.rhs)) {
    showMessage(tpo, kNotAvailableMessage);
    TSBREMV();
    return;
  }
  if (isWindowedHost(tpo)) {
    const int32_t range = report.columns() + tpo->NROWS - tpo->GENOFFSET - 1;
    const auto text_length = static_cast<int32_t>(kProgressText.size());
    TSBPOST(tpo, &range, kProgressText.data(), &text_length);
  }
  // The result is not needed here, because write() has already shown its message and the progress
  // display is removed either way.
  report.write();
  TSBREMV();
}
