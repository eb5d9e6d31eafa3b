// The reports of a stochastic program (see stochastic_reports.h).
#include "engine/solve/stochastic_reports.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/report_format.h"
#include "engine/generator/stochastic_records.h"
#include "engine/io/solution_values.h"
#include "engine/solve/scenario_solutions.h"
#include "engine/solve/solution_report.h"
#include "zunka.h"

namespace {

// Room for a printable name: attribute members carry their indices.
constexpr int32_t kNameRoom = 800;

// The distributions' short names, by distribution number (0 and 1 are the table forms).
constexpr const char *kShortNames[] = {
    "",         "TABULAR", "NORMAL",   "UNIFORM", "TRIANG",  "BINOMIAL", "POISSON",
    "CHI-SQ",   "EXPO",    "F-DIST",   "GEOM",    "HYPGEOM", "STU-T",    "NEGBINOM",
    "LOGARITH", "BETA",    "CAUCHY",   "GAMMA",   "GUMBEL",  "LAPLACE",  "LOGNORM",
    "LOGISTIC", "PARETO",  "STBL PAR", "WEIBULL", "WILCOX"};
// The index of TRIANG in kShortNames; parametricText reorders the parameters of this number only.
constexpr int32_t kTriangular = 4;
// FMTNUM, GETVSOL and GETRSOL take their flags by address, so these are named constants rather
// than literals.
constexpr int32_t kAligned = 1;
constexpr int32_t kZeroTiny = 1;
// Both the size of headingNumber's buffer and the width told to FMTNUM, so the two cannot drift
// apart.
constexpr int32_t kScenarioNumberWidth = 24;

// A negative count gives an empty string. Column arithmetic on a narrow LINLEN goes below zero,
// and a negative number cast to size_t would be a huge length that std::string refuses with an
// exception.
std::string blanks(int64_t n) {
  return std::string(static_cast<size_t>(std::max<int64_t>(n, 0)), ' ');
}

// The buffer's room goes in through length and the name's length is read back from it. The clamp
// keeps that length within 0..kNameRoom, so that the resize can only shorten the buffer.
std::string variableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  std::string name(kNameRoom, ' ');
  int32_t length = kNameRoom;
  VARNAME(work, tpo, &j, name.data(), &length);
  name.resize(static_cast<size_t>(std::clamp(length, 0, kNameRoom)));
  return name;
}

std::string rowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  std::string name(kNameRoom, ' ');
  int32_t length = kNameRoom;
  ROWNAME(work, tpo, &i, name.data(), &length);
  name.resize(static_cast<size_t>(std::clamp(length, 0, kNameRoom)));
  return name;
}

// The name right-justified in width columns; a longer name keeps its last width characters.
std::string rightJustified(const std::string &name, int32_t width) {
  // A width of zero or less gives an empty text. In width 4, "X" becomes three blanks and "X", and
  // "PRODUCTION" becomes "TION".
  const auto w = static_cast<size_t>(std::max(width, 0));
  if (name.size() >= w) return name.substr(name.size() - w);
  return blanks(static_cast<int64_t>(w - name.size())) + name;
}

// The result is read up to the NUL, so CFMTG16 has to end its text within the 32 characters.
std::string numberText(double value) {
  char text[32];
  CFMTG16(&value, text);
  return text;
}

// The stage of a stage word: a random parameter's is stored negated.
int32_t stageOf(int32_t word) {
  return word < 0 ? -word : word;
}

// The common guard of the public report routines: stages alone are not enough, a negative STOCIND
// also means that there is nothing to report.
bool hasStochasticPart(const TPOTYPE *tpo) {
  return tpo->SPSTAGES > 0 && tpo->STOCIND >= 0;
}

// The generated model's variables in generator order: the fixed variables and the model's own
// columns, the random parameters last among them.
std::vector<int32_t> generatedVariables(const WORKAREA *work, const TPOTYPE *tpo) {
  std::vector<int32_t> variables;
  for (int32_t p = 1; p <= tpo->GENOFFSET + tpo->NGENCOLS; ++p) {
    const int32_t j = variableAtPosition(work, tpo, p);
    // Positions that yield no engine variable are dropped here, so callers can use every entry as
    // an index without a test of their own.
    if (j >= 1 && j <= tpo->NVARS) variables.push_back(j);
  }
  return variables;
}

// Writes three lists in the same columns: random variables, other variables, rows. The line width
// is copied at construction, so all headings and lines of one report agree.
class StagingReport {
 public:
  StagingReport(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo), l_(tpo->LINLEN) {}

  void run() {
    blankLine();
    list("Staging Report");
    list("--------------");
    blankLine();
    const std::vector<int32_t> variables = generatedVariables(work_, tpo_);
    // The heading's 31 characters after LINLEN - 41 blanks end at LINLEN - 10, where stageLine
    // ends its digits too. The headings below start further right because their first words are
    // shorter; a change to one text needs its blank count changed as well.
    list(blanks(l_ - 41) + "Random Variable           Stage");
    for (int32_t j : variables) {
      const int32_t word = variableStage(work_, tpo_, j);
      if (isRandomStage(word)) list(stageLine(variableName(work_, tpo_, j), stageOf(word)));
    }
    blankLine();
    // The second pass over the same variables takes those that the first one left out, so each
    // variable is listed once.
    list(blanks(l_ - 34) + "Variable           Stage");
    for (int32_t j : variables) {
      const int32_t word = variableStage(work_, tpo_, j);
      if (isRandomStage(word)) continue;
      list(stageLine(variableName(work_, tpo_, j), word) + inferredMark(tpo_->VARSTGMARK, j));
    }
    rows();
    blankLine();
    list(blanks(l_ - 32) + "(*) Stage was inferred");
  }

 private:
  void list(const std::string &text) { outputListText(tpo_, tpo_->OUTUNIT, text); }
  void blankLine() { outputBlankLine(tpo_, tpo_->OUTUNIT); }

  // The name and the stage, whose last digit ends in column LINLEN - 9 with the list style's
  // blank.
  std::string stageLine(const std::string &name, int32_t stage) const {
    // The name field of LINLEN - 26 characters and the 16 of blanks and digits make LINLEN - 10.
    // With LINLEN 80 and stage 2 that is a name ending at 54, 15 blanks and "2" at 70; the list
    // style's blank moves it to column 71.
    const std::string digits = std::to_string(stage);
    return rightJustified(name, l_ - 26) + blanks(16 - static_cast<int64_t>(digits.size())) +
           digits;
  }

  std::string inferredMark(int32_t mark_blk, int32_t i) const {
    // A nonzero mark means that the stage was given. A block that is not live, or one too short
    // for i, counts as no mark and so gives "*"; both tests must come before the read.
    const bool fixed = isLiveBlock(tpo_, mark_blk) && i <= blkWords(tpo_, mark_blk) &&
                       getBlkInt(work_, tpo_, mark_blk, i) != 0;
    return fixed ? " " : "*";
  }

  // Unlike ScenarioReport's rows, this list starts at position 1 and so includes the fixed rows
  // and the objective. The heading waits for the first valid row, so a model without rows gets
  // none.
  void rows() {
    bool heading = false;
    for (int32_t p = 1; p <= tpo_->NROWS; ++p) {
      const int32_t i = rowAtPosition(work_, tpo_, p);
      if (i < 1 || i > tpo_->NROWS) continue;
      if (!heading) {
        blankLine();
        list(blanks(l_ - 29) + "Row           Stage");
        heading = true;
      }
      // A row without a stored stage word is listed with MAXINT as its stage.
      const int32_t word =
          isLiveBlock(tpo_, tpo_->ROWSTGBLK) && i <= blkWords(tpo_, tpo_->ROWSTGBLK)
              ? getBlkInt(work_, tpo_, tpo_->ROWSTGBLK, i)
              : MAXINT;
      list(stageLine(rowName(work_, tpo_, i), word) + inferredMark(tpo_->ROWSTGMARK, i));
    }
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t l_;
};

// The distribution that holds random variable j, and j's position (one-based) among its
// random variables; {record with number -1, 0} when none holds it.
std::pair<SpDistributionRecord, int32_t> distributionOf(const WORKAREA *work, const TPOTYPE *tpo,
                                                        int32_t j) {
  // The first distribution that lists j wins; later ones are not looked at.
  for (int32_t i = 1; i <= tpo->SPDSTCNT; ++i) {
    SpDistributionRecord d = spDistribution(work, tpo, i);
    const auto at = std::find(d.randoms.begin(), d.randoms.end(), j);
    if (at != d.randoms.end()) {
      // Taken before d is moved into the result, because the iterator belongs to d.randoms.
      const auto position = static_cast<int32_t>(at - d.randoms.begin()) + 1;
      return {std::move(d), position};
    }
  }
  SpDistributionRecord none;
  none.number = -1;
  return {none, 0};
}

// d.number must be a parametric number: it indexes kShortNames, and info is used without a null
// test. DISTTEXT checks the range before it calls.
std::string parametricText(const WORKAREA *work, const TPOTYPE *tpo,
                           const SpDistributionRecord &d) {
  const SpDistributionInfo *info = spDistributionInfo(d.number);
  std::vector<double> parameters;
  for (int32_t k = 0; k < info->parameters; ++k) {
    parameters.push_back(spData(work, tpo, d.parameters_at + k));
  }
  // Stored parameters 10, 50, 20 come out as "TRIANG,10,20,50".
  if (d.number == kTriangular && parameters.size() == 3) std::swap(parameters[1], parameters[2]);
  std::string text = kShortNames[d.number];
  for (double p : parameters) text += "," + numberText(p);
  return text;
}

// A distribution given by attributes: the outcome attribute's name and the probability
// attribute's, when there is one.
std::string attributeTableText(const WORKAREA *work, const TPOTYPE *tpo,
                               const SpDistributionRecord &d) {
  // The table data holds the two attribute numbers as doubles, one and two places after its start;
  // a probability number of zero or less means that there is no such attribute.
  const int64_t at = spTableStart(work, tpo, d.table);
  const auto outcomes = static_cast<int32_t>(spData(work, tpo, at + 1));
  const auto probabilities = static_cast<int32_t>(spData(work, tpo, at + 2));
  std::string text = nameTableEntry(work, tpo, tpo->ATTRNAMES, outcomes);
  if (probabilities > 0) text += "," + nameTableEntry(work, tpo, tpo->ATTRNAMES, probabilities);
  return text;
}

// A number of the scenario heading: FMTNUM's text in 24 columns, aligned, without its blanks.
std::string headingNumber(const TPOTYPE *tpo, double value) {
  std::string field(kScenarioNumberWidth, ' ');
  FMTNUM(tpo, &value, field.data(), &kScenarioNumberWidth, &kAligned);
  const size_t first = field.find_first_not_of(' ');
  // An all-blank field has no first character, and substr from npos would throw.
  if (first == std::string::npos) return "";
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

// The text is taken by the returned length, so no NUL is needed in the field.
std::string integerText(int32_t value) {
  char field[10];
  int32_t length = 0;
  FMTINT(&value, field, &length);
  return std::string(field, static_cast<size_t>(length));
}

// One scenario's report, its solution made the engine's current values by LOADSCENE.
class ScenarioReport {
 public:
  // The pattern is kept as a pointer, not copied, so the caller's text must outlive this object.
  ScenarioReport(WORKAREA *work, TPOTYPE *tpo, int32_t mode, const char *pattern,
                 int32_t pattern_length)
      : work_(work), tpo_(tpo), mode_(mode), pattern_(pattern), pattern_length_(pattern_length) {}

  int32_t run(int32_t scenario) {
    int32_t outcome = 0, result = 0;
    double probability = 0.0, objective = 0.0;
    // This has to come first: the sections below read the engine's current values, which this call
    // replaces and which stay replaced after the report.
    LOADSCENE(work_, tpo_, &scenario, &outcome, &probability, &objective, &result);
    // A failed load returns before any line is written. A partly available solution is no failure;
    // it shows in outcome instead.
    if (result != kScenarioDone) return result;
    // The objective is given only when nothing is missing; a null pointer leaves it out of the
    // heading.
    heading(scenario, probability, outcome == kScenarioLoaded ? &objective : nullptr);
    if (outcome != kScenarioLoaded) {
      list(" <WARNING: All or part of scenario's solution not available>");
    }
    blankLine();
    const std::vector<int32_t> variables = generatedVariables(work_, tpo_);
    // outcome is a set of bits, each of which drops its own section. With only kScenarioNoOutcomes
    // set, the report has the warning, no random variables, but still the variables and rows.
    if ((outcome & kScenarioNoOutcomes) == 0) randomVariables(variables);
    blankLine();
    if ((outcome & kScenarioNoPrimal) == 0) {
      solutionVariables(variables);
      rows();
    }
    return kScenarioDone;
  }

 private:
  void list(const std::string &text) { outputListText(tpo_, tpo_->OUTUNIT, text); }
  void blankLine() { outputBlankLine(tpo_, tpo_->OUTUNIT); }

  // The heading and a dash line exactly as long.
  void heading(int32_t scenario, double probability, const double *objective) {
    const std::string number = integerText(scenario);
    const std::string chance = headingNumber(tpo_, probability);
    std::string text = " Scenario: " + number + "   Probability: " + chance;
    if (objective != nullptr) text += "   Objective: " + headingNumber(tpo_, *objective);
    blankLine();
    list(text);
    // The heading begins with a blank, so a heading of 32 characters gets one blank and 31 dashes.
    list(" " + std::string(text.size() - 1, '-'));
  }

  // titles_written belongs to the calling section, which starts it at 0 and passes the same
  // counter for all its lines.
  void variableLine(int32_t j, int32_t *titles_written, const char *title) {
    const int32_t one_column = 0, names = -1;
    const auto title_length = static_cast<int32_t>(std::strlen(title));
    OUTVARLINE(work_, tpo_, &j, &one_column, pattern_, &pattern_length_, titles_written, &names,
               title, &title_length);
  }

  void randomVariables(const std::vector<int32_t> &variables) {
    int32_t titles_written = 0;
    for (int32_t j : variables) {
      // No test for zero here: a random variable whose outcome is 0 is listed in both modes.
      if (isRandomStage(variableStage(work_, tpo_, j))) {
        variableLine(j, &titles_written, "Random Variable");
      }
    }
  }

  void solutionVariables(const std::vector<int32_t> &variables) {
    int32_t titles_written = 0;
    for (int32_t j : variables) {
      if (isRandomStage(variableStage(work_, tpo_, j))) continue;
      double value = 0.0, reduced_cost = 0.0;
      // Read only for the zero test below; OUTVARLINE is given the variable's index, not this
      // value.
      GETVSOL(work_, tpo_, &j, &value, &reduced_cost, &kZeroTiny);
      if (mode_ == kReportAll || value != 0.0) variableLine(j, &titles_written, "");
    }
  }

  // The rows after the fixed rows but the objective: those without slack, or all of them in
  // mode 1, names passing the filter; their values are the slacks.
  void rows() {
    // With LINLEN 80 and precision 7 the name takes 54 characters, the gap 4 and the number 16, 74
    // in all. The title's "Row" also ends at 54, and "Value" ends at 70.
    const int32_t l = tpo_->LINLEN, precision = tpo_->PRECIS;
    const int32_t name_width = l - precision - 19;
    const int32_t field_width = precision + 9;
    bool titled = false;
    for (int32_t p = tpo_->GENOFFSET + 1; p <= tpo_->NROWS; ++p) {
      int32_t i = rowAtPosition(work_, tpo_, p);
      if (i < 1 || i > tpo_->NROWS || i == tpo_->OBJROW) continue;
      double slack = 0.0, dual = 0.0;
      GETRSOL(work_, tpo_, &i, &slack, &dual, &kZeroTiny);
      // The slack is tested before the name is built and matched, so rows that mode 0 leaves out
      // cost no name work.
      if (mode_ != kReportAll && slack != 0.0) continue;
      const std::string name = rowName(work_, tpo_, i);
      const auto name_length = static_cast<int32_t>(name.size());
      int32_t matches = 0;
      NAMEMATCH(pattern_, name.data(), &pattern_length_, &name_length, &matches);
      if (matches == 0) continue;
      // The title is written only once a row has passed every test, so an empty section leaves no
      // trace.
      if (!titled) {
        blankLine();
        list(blanks(int64_t{l} - precision - 22) + "Row" + blanks(int64_t{precision} + 4) +
             "Value");
        titled = true;
      }
      // The buffer must be as long as the width given to FMTNUM, since both come from field_width.
      std::string field(static_cast<size_t>(std::max(field_width, 0)), ' ');
      FMTNUM(tpo_, &slack, field.data(), &field_width, &kAligned);
      list(rightJustified(name, name_width) + blanks(4) + field);
    }
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t mode_;
  const char *pattern_;
  int32_t pattern_length_;
};

}  // namespace

void STAGEREPORT(WORKAREA *work, TPOTYPE *tpo) {
  if (!hasStochasticPart(tpo)) return;
  StagingReport(work, tpo).run();
}

std::string DISTTEXT(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  // position is used only for an outcome table; the other forms ignore it.
  const auto [d, position] = distributionOf(work, tpo, j);
  if (d.number >= kSpDistFirstParametric && d.number <= kSpDistLastParametric) {
    return parametricText(work, tpo, d);
  }
  if (d.number == kSpDistFromAttributes) return attributeTableText(work, tpo, d);
  if (d.number != kSpDistOutcomeTable) return "";
  std::string text = spTableName(work, tpo, d.table);
  if (d.instance > 0) text += "," + nameTableEntry(work, tpo, tpo->BNDNAMES, d.instance);
  if (d.randoms.size() > 1) text += "," + std::to_string(position);
  return text;
}

// Works in two passes: all texts are collected first, because the column where they start depends
// on the longest one.
void DISTREPORT(WORKAREA *work, TPOTYPE *tpo) {
  if (!hasStochasticPart(tpo)) return;
  std::vector<std::pair<std::string, std::string>> lines;
  // The length of the word "Distribution", so that the heading fits even when all texts are
  // shorter.
  size_t longest = 12;
  for (int32_t j : generatedVariables(work, tpo)) {
    if (!isRandomStage(variableStage(work, tpo, j))) continue;
    lines.emplace_back(variableName(work, tpo, j), DISTTEXT(work, tpo, j));
    longest = std::max(longest, lines.back().second.size());
  }
  const auto list = [tpo](const std::string &text) { outputListText(tpo, tpo->OUTUNIT, text); };
  outputBlankLine(tpo, tpo->OUTUNIT);
  list("Random Variable Distribution Report");
  list("-----------------------------------");
  outputBlankLine(tpo, tpo->OUTUNIT);
  // With LINLEN 80 and a longest text of 13 characters, c is 67 and g is 58: names end at 56, and
  // after 6 blanks the texts start at 63, under "Distribution".
  const int64_t c = int64_t{tpo->LINLEN} - static_cast<int64_t>(longest);
  const int64_t g = c - 9;
  list(blanks(c - 26) + "Random Variable      Distribution");
  for (const auto &[name, text] : lines) {
    const auto n = static_cast<int64_t>(name.size());
    // A name longer than g keeps its last g characters: 60 characters with g 58 give from 3, which
    // drops two. When g is negative, the min below keeps the start within the name, where substr
    // would otherwise throw.
    const int64_t from = std::max<int64_t>(n - g + 1, 1);
    list(blanks(g - n - 2) + name.substr(static_cast<size_t>(std::min(from - 1, n))) + blanks(6) +
         text);
  }
}

void SCENREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *scenario, const int32_t *mode,
                const char *pattern, const int32_t *pattern_length, int32_t *status) {
  *status = kScenarioDone;
  if (!hasStochasticPart(tpo)) return;
  *status = ScenarioReport(work, tpo, *mode, pattern, *pattern_length).run(*scenario);
}

void SCENREPORTS(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode, const char *pattern,
                 const int32_t *pattern_length, int32_t *status) {
  *status = kScenarioDone;
  if (!hasStochasticPart(tpo)) return;
  const int32_t item = ZK_DINFO_STOC_NUM_SCENARIOS, no_index = 0;
  double count = 0.0;
  // The count is asked for before the progress display is posted, so this early return has nothing
  // to remove.
  if (const int32_t code = ZKgetStocInfoZ(&tpo->SOLVMODEL, &item, &no_index, &count); code != 0) {
    *status = code;
    return;
  }
  const auto scenarios = static_cast<int32_t>(count);
  std::string text = " Writing scenario reports ...";
  text.resize(30, ' ');
  const auto text_length = static_cast<int32_t>(text.size());
  TSBPOST(tpo, &scenarios, text.c_str(), &text_length);
  // SCENREPORT sets *status anew for each scenario, and the loop condition stops at the first
  // failure and keeps its code.
  for (int32_t s = 1; s <= scenarios && *status == kScenarioDone; ++s) {
    SCENREPORT(work, tpo, &s, mode, pattern, pattern_length, status);
    TSBUPDT(&s);
  }
  // Reached after a failure too, so every TSBPOST is matched by its removal.
  TSBREMV();
}
