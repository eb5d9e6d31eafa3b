// The solution report (see solution_report.h).
#include "engine/solve/solution_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/progress_fields.h"
#include "engine/core/workmem.h"
#include "engine/display/report_format.h"
#include "engine/generator/model_stats.h"
#include "engine/generator/squeeze.h"
#include "engine/generator/stochastic_records.h"
#include "engine/io/solution_values.h"
#include "engine/solve/scenario_solutions.h"
#include "engine/solve/solve_status.h"
#include "engine/solve/stochastic_reports.h"

namespace {

constexpr int32_t kTooWideMessage = 239;
constexpr int32_t kNoDualsMessage = 196;
constexpr int32_t kMayNotFitMessage = 92;
constexpr int32_t kNonUniqueRootsMessage = 66;
constexpr int32_t kUndefinedMessage = 88;
constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kLibraryFailedMessage = 191;

constexpr int32_t kZeroTiny = 1;
constexpr int32_t kAligned = 1;
constexpr int32_t kTextCapacity = 800;
constexpr std::string_view kProgressText = " Building solution report ...";

bool messagesAllowed(const int32_t *flags) {
  return (*flags & 1) != 0;
}

// The stochastic reports need a solve that ended with a status (not unknown, unloaded or
// loaded).
bool hasStochasticSolution(const TPOTYPE *tpo) {
  constexpr int32_t kStatusUnloaded = 13, kStatusLoaded = 14;
  return tpo->SOLVSTAT != kStatusUnknown && tpo->SOLVSTAT != kStatusUnloaded &&
         tpo->SOLVSTAT != kStatusLoaded;
}

bool hasDualValues(const TPOTYPE *tpo) {
  return tpo->SOLINDIC > 0;
}

// A stochastic program's variable or row of a stage after stage 0 (stage words: MAXINT when no
// stage is assigned, negated for a random parameter).
bool isLaterStage(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int32_t i) {
  const int32_t word = blockIntAt(work, tpo, blk, i);
  return word != 0 && word != MAXINT;
}

// The name width of a report with or without the second column.
int32_t nameWidth(const TPOTYPE *tpo, bool two_columns) {
  return two_columns ? tpo->LINLEN - 2 * tpo->PRECIS - 32 : tpo->LINLEN - tpo->PRECIS - 19;
}

int32_t fieldWidth(const TPOTYPE *tpo) {
  return tpo->PRECIS + 13;
}

// A number field of the report: FMTNUM's text, or blanks where it has none.
std::string numberField(const TPOTYPE *tpo, double value) {
  const int32_t width = fieldWidth(tpo);
  std::string field(static_cast<size_t>(width), ' ');
  FMTNUM(tpo, &value, field.data(), &width, &kAligned);
  return field;
}

// The title line of the variables: the title text ending in column W + 1, "Value" and, with
// two columns, "Reduced Cost", each ending where fixed-notation mantissas end.
std::string variableTitle(const TPOTYPE *tpo, int32_t width, bool two_columns,
                          const std::string &title) {
  std::string line(static_cast<size_t>(std::max<int64_t>(width - int64_t(title.size()), 0)), ' ');
  line += title;
  line.append(static_cast<size_t>(tpo->PRECIS + 4), ' ');
  line += "Value";
  if (two_columns) {
    line.append(static_cast<size_t>(tpo->PRECIS + 1), ' ');
    line += "Reduced Cost";
  }
  return line;
}

std::string rowTitle(const TPOTYPE *tpo, int32_t width, bool two_columns) {
  std::string line(static_cast<size_t>(std::max(width - 3, 0)), ' ');
  line += "Row";
  line.append(static_cast<size_t>(std::max(tpo->PRECIS - 3, 1)), ' ');
  line += "Slack or Surplus";
  if (two_columns) {
    line.append(static_cast<size_t>(tpo->PRECIS - 1), ' ');
    line += "Dual Price";
  }
  return line;
}

// The name (length characters of the name field) right-justified in the width: the name
// column of a report line.
std::string nameColumn(std::string field, int32_t width) {
  field.resize(static_cast<size_t>(width), ' ');
  RJUSTIFY(field.data(), &width);
  return field;
}

// Hands one listed item to the graphical host: its name (NUL after its length) and two values.
void recordItem(const std::string &name, int32_t length, double first, double second) {
  std::string text = name.substr(0, static_cast<size_t>(length));
  RECVAR(text.c_str(), &length, &first, &second);
}

// What one report decides at its start and keeps to its end.
struct Report {
  WORKAREA *work;
  TPOTYPE *tpo;
  int32_t mode;
  const char *pattern;
  int32_t pattern_length;
  bool messages;
  bool stochastic;
  int32_t duals;
  int32_t titles_written = 0;
  bool row_title_written = false;
  int32_t names_shown = -1;
  int32_t progress = 0;

  void advance() {
    ++progress;
    TSBUPDT(&progress);
  }

  void variable(int32_t j) {
    if (stochastic && isLaterStage(work, tpo, tpo->VARSTGBLK, j)) return;
    double value = 0.0;
    double reduced_cost = 0.0;
    GETVSOL(work, tpo, &j, &value, &reduced_cost, &kZeroTiny);
    if (mode == kReportAll || value != 0.0) {
      const int32_t no_title = 0;
      OUTVARLINE(work, tpo, &j, &duals, pattern, &pattern_length, &titles_written, &names_shown, "",
                 &no_title);
    }
    advance();
  }

  // Scalar variables, then the attribute blocks; false when the sets' attribute table is
  // missing.
  bool variables() {
    SQZVAR(work, tpo);
    if (stochastic) {
      outputBlankLine(tpo, tpo->OUTUNIT);
      outputListText(tpo, tpo->OUTUNIT, "Stage 0 Solution");
      outputListText(tpo, tpo->OUTUNIT, "----------------");
    }
    return visitReportVariables(work, tpo, [this](int32_t j) { variable(j); });
  }

  void rows(bool two_columns, int32_t width) {
    for (int32_t i = 1; i <= tpo->NROWS; ++i) {
      double slack = 0.0;
      double dual = 0.0;
      GETRSOL(work, tpo, &i, &slack, &dual, &kZeroTiny);
      if (mode == kReportNonzeros && slack != 0.0) continue;
      std::string name(static_cast<size_t>(width), ' ');
      int32_t length = width;
      ROWNAME(work, tpo, &i, name.data(), &length);
      int32_t matches = 0;
      NAMEMATCH(pattern, name.data(), &pattern_length, &length, &matches);
      if (matches == 0) continue;
      if (stochastic && (i == tpo->OBJROW || isLaterStage(work, tpo, tpo->ROWSTGBLK, i))) {
        continue;
      }
      if (!row_title_written) {
        outputBlankLine(tpo, tpo->OUTUNIT);
        outputListText(tpo, tpo->OUTUNIT, rowTitle(tpo, width, two_columns));
        row_title_written = true;
      }
      recordItem(name, length, slack, dual);
      std::string line = (names_shown & 1) != 0 ? nameColumn(name, width) : std::string();
      line += numberField(tpo, slack);
      if (two_columns) line += numberField(tpo, dual);
      outputListText(tpo, tpo->OUTUNIT, line);
      advance();
    }
  }
};

// The stochastic program's reports after its variables and rows: the staging and distribution
// reports (not for a name filter, nor without messages), then one report per scenario, whose
// failure becomes a message.
void stochasticReports(WORKAREA *work, TPOTYPE *tpo, int32_t mode, const char *pattern,
                       int32_t pattern_length, const int32_t *flags) {
  if (pattern_length < 1 && messagesAllowed(flags)) {
    STAGEREPORT(work, tpo);
    DISTREPORT(work, tpo);
  }
  int32_t status = 0;
  SCENREPORTS(work, tpo, &mode, pattern, &pattern_length, &status);
  switch (status) {
    case kScenarioDone:
      return;
    case kScenarioNoMemory:
      showMessage(tpo, kOutOfMemoryMessage);
      return;
    case kScenarioLibraryError:
      tpo->MSGINT[1] = tpo->SCLSOLVERR;
      setMessageText(tpo->MSGTEXT, std::string(tpo->SCLFAILTXT,
                                               strnlen(tpo->SCLFAILTXT, sizeof tpo->SCLFAILTXT)));
      showMessage(tpo, kLibraryFailedMessage);
      return;
    default:
      tpo->MSGINT[1] = status;
      setMessageText(tpo->MSGTEXT, "ZKgetStocInfo");
      showMessage(tpo, kLibraryFailedMessage);
      return;
  }
}

}  // namespace

bool visitReportVariables(const WORKAREA *work, const TPOTYPE *tpo,
                          const std::function<void(int32_t)> &visit) {
  for (int32_t j = 1; j <= tpo->SCLNAMES.COUNT; ++j) visit(j);
  if (tpo->NSETS > 0 && !isLiveBlock(tpo, tpo->SETIBLK[kLASTUB])) return false;
  for (int32_t g = 1; g <= tpo->NSETS; ++g) {
    const int32_t attributes = setAttributes(work, tpo, g);
    const int32_t first = setFirstVariable(work, tpo, g);
    if (attributes <= 0 || first <= 0) continue;
    const int32_t members = setMembers(work, tpo, g);
    for (int32_t i = 1; i <= attributes; ++i) {
      for (int32_t c = 1; c <= members; ++c) visit(first - 1 + i + (c - 1) * attributes);
    }
  }
  return true;
}

int32_t GETVARPRIMAL(TPOTYPE *tpo, const char *name, const int32_t *length, double *values) {
  const WORKAREA *work = tpo->WORKADDR;
  if (work == nullptr) return kPrimalNoValues;
  const size_t limit = *length > 0 ? static_cast<size_t>(*length) : kNameLen + 1;
  std::string key;
  while (key.size() < limit && name[key.size()] != '\0' &&
         (*length > 0 || name[key.size()] != ' ')) {
    key += name[key.size()];
  }
  const auto legal = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  if (key.empty() || key.size() > static_cast<size_t>(kNameLen) ||
      std::isdigit(static_cast<unsigned char>(key[0])) ||
      !std::all_of(key.begin(), key.end(), legal)) {
    return kPrimalUnknownName;
  }
  for (char &c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int32_t kind = 0;
  int32_t entry = 0;
  FNDSYM(work, tpo, key.c_str(), &kind, &entry);
  if (entry == 0 || (kind != kSymScalar && kind != kSymAttribute)) return kPrimalUnknownName;
  const bool incumbent = (tpo->SOLVKIND == 1 || tpo->SOLVKIND == 3) &&
                         std::fabs(tpo->SOLVPROGD[kProgBestObjective]) < tpo->BIGNUM;
  if (!incumbent) return kPrimalNoValues;
  if (kind == kSymScalar) {
    values[0] = blockDblAt(work, tpo, tpo->VARPRIMAL, entry);
    return kPrimalDone;
  }
  const int32_t g = attributeSet(work, tpo, entry);
  for (int32_t m = 1; m <= setMembers(work, tpo, g); ++m) {
    values[m - 1] =
        blockDblAt(work, tpo, tpo->VARPRIMAL, attributeVariable(work, tpo, g, entry, m));
  }
  return kPrimalDone;
}

void NAMEMATCH(const char *pattern, const char *name, const int32_t *pattern_length,
               const int32_t *name_length, int32_t *result) {
  *result = 0;
  if (*pattern_length <= 0) {
    *result = -1;
    return;
  }
  if (*name_length <= 0) return;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  int32_t p = 0;
  int32_t n = 0;
  for (;;) {
    while (p < *pattern_length && pattern[p] == ' ') ++p;
    while (n < *name_length && name[n] == ' ') ++n;
    if (p == *pattern_length) {
      if (n == *name_length || name[n] == '(') *result = -1;
      return;
    }
    if (n == *name_length || upper(pattern[p]) != upper(name[n])) return;
    ++p;
    ++n;
  }
}

void OUTVARLINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, const int32_t *duals,
                const char *pattern, const int32_t *pattern_length, int32_t *titles_written,
                const int32_t *names_shown, const char *title, const int32_t *title_length) {
  const bool two_columns = tpo->OBJROW > 0 && *duals > 0;
  const int32_t width = std::max(nameWidth(tpo, two_columns), 0);
  std::string name(static_cast<size_t>(width), ' ');
  int32_t length = width;
  VARNAME(work, tpo, j, name.data(), &length);
  int32_t matches = 0;
  NAMEMATCH(pattern, name.data(), pattern_length, &length, &matches);
  if (matches == 0) return;
  double value = 0.0;
  double reduced_cost = 0.0;
  GETVSOL(work, tpo, j, &value, &reduced_cost, &kZeroTiny);
  recordItem(name, length, value, reduced_cost);
  if ((*titles_written & 1) == 0) {
    const std::string text =
        *title_length > 0 ? std::string(title, static_cast<size_t>(*title_length)) : "Variable";
    outputListText(tpo, tpo->OUTUNIT, variableTitle(tpo, width, two_columns, text));
    *titles_written = -1;
  }
  std::string line = " ";
  if ((*names_shown & 1) != 0) line += nameColumn(name, width);
  line += numberField(tpo, value);
  if (two_columns) line += numberField(tpo, reduced_cost);
  const auto checked = static_cast<int32_t>(std::min<int64_t>(tpo->LINLEN, line.size()));
  NOEXPZERO(line.data(), &checked);
  outputLine(tpo, tpo->OUTUNIT, line);
}

void OUTSOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode, const char *header,
            const int32_t *header_length, const char *pattern, const int32_t *pattern_length,
            const int32_t *flags) {
  if (*pattern_length < 1) PRTMODELSTATS(work, tpo, &tpo->OUTUNIT);
  const bool stochastic = isStochasticProgram(tpo);
  Report report{work,
                tpo,
                *mode,
                pattern,
                *pattern_length,
                messagesAllowed(flags),
                stochastic,
                tpo->NEXTBEST == 0 && !stochastic ? tpo->DUALCO : 0};
  const bool two_row_columns = tpo->OBJROW > 0 && report.duals > 0 && hasDualValues(tpo);
  const int32_t width = nameWidth(tpo, two_row_columns);
  if (width < 1) {
    showMessage(tpo, kTooWideMessage);
    return;
  }
  if (tpo->SOLVSTAT == kStatusUnknown && tpo->NVARS == 0) return;
  if (report.duals > 0 && !hasDualValues(tpo) && report.messages) {
    report.duals = 0;
    if (tpo->NGENINT <= 0 && !report.stochastic) showMessage(tpo, kNoDualsMessage);
  }
  int32_t reportable = 0;
  TSTOPT(work, tpo, &reportable);
  if (reportable == 0 && report.messages) {
    showMessage(tpo, kMayNotFitMessage);
  } else if (tpo->OBJROW > 0 && tpo->NNONUNIQ > 0 && report.messages) {
    showMessage(tpo, kNonUniqueRootsMessage);
  }
  if (isWindowedHost(tpo)) {
    const int32_t range = tpo->NVARS + tpo->NROWS;
    const auto text_length = static_cast<int32_t>(kProgressText.size());
    TSBPOST(tpo, &range, kProgressText.data(), &text_length);
  }
  if (*header_length >= 1) {
    const std::string text(header, static_cast<size_t>(std::min(*header_length, kTextCapacity)));
    outputListText(tpo, tpo->OUTUNIT, text);
    report.titles_written = -1;
    report.row_title_written = true;
    report.names_shown = 0;
  } else if (tpo->TITLELEN > 0) {
    outputBlankLine(tpo, tpo->OUTUNIT);
    const int32_t report_heading = 1;
    SHOWTITLE(work, tpo, &tpo->OUTUNIT, &report_heading);
  }
  if (tpo->VARPRIMAL != 0 && !report.variables()) {
    if (report.messages) showMessage(tpo, kUndefinedMessage);
    TSBREMV();
    return;
  }
  report.rows(two_row_columns, width);
  if (stochastic && hasStochasticSolution(tpo))
    stochasticReports(work, tpo, *mode, pattern, *pattern_length, flags);
  outputBlankLine(tpo, tpo->OUTUNIT);
  PRINTB();
  TSBREMV();
}
