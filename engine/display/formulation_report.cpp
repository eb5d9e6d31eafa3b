// FORMREPORT and WRAPOUT (see formulation_report.h).
#include "engine/display/formulation_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/numtext.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/display/algebraic_text.h"
#include "engine/display/expression_text.h"
#include "engine/display/formulation_rows.h"
#include "engine/generator/stochastic_records.h"
#include "zunka.h"

namespace {

// The solver library's infinity: a bound at or beyond it is no bound.
constexpr double kInfinity = 1e30;

// Fixed parts of each statement, counted when deciding whether it still fits the line.
constexpr int32_t kSemicAllowance = 23;
// Each allowance is the statement's fixed characters plus 8. For a set statement these are 8 for
// "@SOS1( '", 3 for "', " and 3 for "); ", so 14 + 8 = 22. A change to the wording of a statement
// needs the same change here.
constexpr int32_t kSetAllowance = 22;
constexpr int32_t kTypeAllowance = 17;
constexpr int32_t kBoundAllowance = 21;
constexpr int32_t kFreeAllowance = 18;
constexpr int32_t kPriorityAllowance = 24;
constexpr int32_t kRandomStageAllowance = 25;
constexpr int32_t kStageAllowance = 24;

// The correlation statements by correlation type (ZK_CORR_PEARSON, _KENDALL, _SPEARMAN).
constexpr const char *kCorrelationStatements[] = {"@SPCORRPEARSON(", "@SPCORRKENDALL(",
                                                  "@SPCORRSPEARMAN("};
// The distribution number whose second and third stored parameters bindings() exchanges before
// writing them.
constexpr int32_t kTriangular = 4;

// The returned string runs up to the terminating zero, which CFMTG16 has to write within the 32
// characters.
std::string numberText(double value) {
  char text[32];
  CFMTG16(&value, text);
  return text;
}

// The sign is added here in front of the digits. Ten places just hold the longest magnitude,
// 2147483648.
std::string integerText(int32_t value) {
  char field[10];
  int32_t length = 0;
  FMTINT(&value, field, &length);
  return (value < 0 ? "-" : "") + std::string(field, static_cast<size_t>(length));
}

// One report from start to end. The steps return false once a message has been shown, and run()
// then stops. Statement steps share one text buffer, which each step flushes before the next
// begins, so statements of different kinds do not share a line.
class Report {
 public:
  Report(WORKAREA *work, TPOTYPE *tpo, bool nonlinear_only)
      : work_(work), tpo_(tpo), nonlinear_only_(nonlinear_only) {}
  // Runs on every way out of run(), including a failed load, so no step releases the buffer or the
  // formulation data itself. Copying is deleted because two reports would release the same
  // handles.
  ~Report() {
    RLSHEAP(&hand_[1]);
    RLSFORMDATA(tpo_, &data_);
  }
  Report(const Report &) = delete;
  Report &operator=(const Report &) = delete;

  void run();

 private:
  // Ends the report with the message of a FormulationStatus.
  bool fail(int32_t status) {
    // Indexed by the numeric value of the status, so the order must follow FormulationStatus.
    // Values outside 0 to 4 are clamped to the nearest end. The result is false so that callers
    // can return the call directly.
    constexpr int32_t kMessages[] = {0, 0, 191, 175, 327};
    showMessage(tpo_, kMessages[std::clamp(status, 0, 4)]);
    return false;
  }
  bool queryFailed(int32_t code, const char *routine) {
    // The library's code and the routine's name are stored first, so that they are in place when
    // fail() shows the message.
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, routine);
    return fail(kFormQueryFailed);
  }
  // Takes the library's zero-based column number, not an engine variable number or a position.
  std::string variableName(int32_t column) const { return columnName(work_, tpo_, data_, column); }
  void write(std::string_view text) { outputLine(tpo_, tpo_->OUTUNIT, text); }

  // variable_parts is the number of characters in the names and numbers, allowance covers the
  // rest. Callers that flush around each statement pass 0 for both, as the fit test then has
  // nothing to decide.
  bool statement(std::string_view text, size_t variable_parts, int32_t allowance);
  void flush();
  bool rows();
  bool semicontinuous();
  bool sets();
  bool typesAndBounds();
  bool bounds(int32_t column, char type, double lower, double upper);
  bool priorities();
  bool stochasticStatements();
  bool randomVariableStages();
  bool variableStages();
  bool rowStages();
  bool outcomeTables();
  bool outcomeTable(int32_t t);
  bool bindings();
  bool sampleSizes();
  bool correlations();
  // The name of engine variable j as the rows show it.
  std::string engineVariableName(int32_t j) const {
    // Positions are one-based and start after GENOFFSET, while columns are zero-based: with
    // GENOFFSET 1, position 5 is column 3.
    return variableName(variablePosition(work_, tpo_, j) - tpo_->GENOFFSET - 1);
  }
  double value(int32_t j) const { return blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j); }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  bool nonlinear_only_;
  FormulationData data_;
  // The statement buffer: a stack of at most one text.
  void *hand_[2] = {nullptr, nullptr};
  // Entry 1 is the length of the pending text, and 0 means nothing is pending. Entry 0 is unused,
  // as in every expression stack.
  int32_t len_[2] = {0, 0};
  // Becomes 1 with the first statement and stays 1. flush() empties the text by setting its length
  // to 0 and keeps the object for reuse.
  int32_t nobjs_ = 0;
};

// Adds a statement to the buffer, writing the buffer first when the statement would no longer
// fit the line.
bool Report::statement(std::string_view text, size_t variable_parts, int32_t allowance) {
  // An empty buffer is not flushed, so a statement too long for the line is still accepted and
  // left to WRAPOUT to break. With LINLEN 80 and 50 characters pending, a @FREE with a
  // 10-character name fits (50 + 10 + 18 = 78), and one with 13 characters (81) starts a new line.
  if (len_[1] > 0 &&
      static_cast<int64_t>(len_[1]) + static_cast<int64_t>(variable_parts) + allowance >
          tpo_->LINLEN) {
    flush();
  }
  const auto n = static_cast<int32_t>(text.size());
  int32_t status = 0;
  if (nobjs_ == 0) {
    PUSHSTRING(tpo_, text.data(), &n, hand_, len_, &nobjs_, &status);
  } else {
    const int32_t one = 1;
    // After a flush the length is 0, so this append overwrites the old characters from the start.
    // The parenthesis rule of the stack does not come into play, because the buffer is either
    // empty or holds whole statements, which are longer than two characters.
    APPENDSTRINGTOOBJ(tpo_, &one, text.data(), &n, hand_, len_, &nobjs_, &status);
  }
  return status == 0 || fail(kFormNoWorkMemory);
}

void Report::flush() {
  // WRAPOUT writes a line even for an empty text, so without this test a group with no statements
  // would leave a blank line in the report.
  if (len_[1] <= 0) return;
  const int32_t no_name = 0;
  WRAPOUT(tpo_, "", &no_name, &hand_[1], &len_[1]);
  len_[1] = 0;
}

bool Report::rows() {
  // Row 1 is the objective's place. With an objective the loop starts at 1, without one at 2, and
  // the dummy rows at the end are left out.
  const int32_t o = tpo_->OBJROW != 0 ? 1 : 0;
  for (int32_t r = 2 - o; r <= data_.num_rows - data_.dummy_rows; ++r) {
    // Called before the filter below, so the progress bar also moves over rows that are not shown.
    TSBUPDT(&r);
    if (nonlinear_only_ && !isNonlinearRow(work_, tpo_, data_, r)) continue;
    int32_t status = 0;
    SHOWROW(work_, tpo_, &data_, &r, &status);
    if (status != kFormDone) return fail(status);
  }
  return true;
}

bool Report::semicontinuous() {
  int32_t count = 0;
  int32_t code = ZKgetSemiContCountZ(&tpo_->SOLVMODEL, &count);
  if (code != 0) return queryFailed(code, "ZKgetSemiContData");
  // A model without such columns ends here, before any work memory is taken.
  if (count <= 0) return true;
  ScratchBlocks scratch(work_, tpo_);
  const int32_t columns = scratch.take(kTypeInt, count);
  const int32_t lower = scratch.take(kTypeDouble, count);
  const int32_t upper = scratch.take(kTypeDouble, count);
  if (columns == 0 || lower == 0 || upper == 0) return fail(kFormNoWorkMemory);
  code = ZKgetSemiContDataZ(&tpo_->SOLVMODEL, &count,
                            reinterpret_cast<int32_t *>(blkBytes(work_, tpo_, columns)),
                            reinterpret_cast<double *>(blkBytes(work_, tpo_, lower)),
                            reinterpret_cast<double *>(blkBytes(work_, tpo_, upper)));
  if (code != 0) return queryFailed(code, "ZKgetSemiContData");
  for (int32_t k = 1; k <= count; ++k) {
    const std::string low = numberText(getBlkDbl(work_, tpo_, lower, k));
    const std::string up = numberText(getBlkDbl(work_, tpo_, upper, k));
    // The stored column numbers are the library's zero-based ones and go to variableName
    // unchanged, while the blocks themselves are read from entry 1.
    const std::string name = variableName(getBlkInt(work_, tpo_, columns, k));
    if (!statement("@SEMIC( " + low + ", " + name + ", " + up + "); ",
                   low.size() + name.size() + up.size(), kSemicAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

bool Report::sets() {
  int32_t count = 0, members = 0;
  int32_t code = ZKgetSETSCountZ(&tpo_->SOLVMODEL, &count, &members);
  if (code != 0) return queryFailed(code, "ZKgetSetsData");
  if (count <= 0) return true;
  ScratchBlocks scratch(work_, tpo_);
  const int32_t types = scratch.take(kTypeChar, int64_t{count} + 1);
  const int32_t limits = scratch.take(kTypeInt, int64_t{count} + 1);
  const int32_t sizes = scratch.take(kTypeInt, int64_t{count} + 1);
  const int32_t begins = scratch.take(kTypeInt, int64_t{count} + 1);
  const int32_t columns = scratch.take(kTypeInt, int64_t{members} + 1);
  if (types == 0 || limits == 0 || sizes == 0 || begins == 0 || columns == 0) {
    return fail(kFormNoWorkMemory);
  }
  const auto ints = [&](int32_t blk) {
    return reinterpret_cast<int32_t *>(blkBytes(work_, tpo_, blk));
  };
  code = ZKgetSETSDataZ(&tpo_->SOLVMODEL, &count, &members, blkBytes(work_, tpo_, types),
                        ints(limits), ints(sizes), ints(begins), ints(columns));
  if (code != 0) return queryFailed(code, "ZKgetSetsData");
  for (int32_t s = 1; s <= count; ++s) {
    const auto type = static_cast<unsigned char>(getBlkChar(work_, tpo_, types, s));
    const std::string set = nameTableEntry(work_, tpo_, tpo_->SOSNAMES, s);
    // Types 1 to 3 give @SOS1 to @SOS3, 0 is shown as @SOS1, and 4 and above as @CARD. The same
    // head is repeated for each member of the set.
    const std::string head =
        type >= 4 ? "@CARD( '" : "@SOS" + std::to_string(std::max<int32_t>(type, 1)) + "( '";
    // The start is zero-based and the block is read from one, hence the + 1 below: a start of 3
    // with a size of 2 reads entries 4 and 5.
    const int32_t first = getBlkInt(work_, tpo_, begins, s);
    for (int32_t k = first + 1; k <= first + getBlkInt(work_, tpo_, sizes, s); ++k) {
      const std::string name = variableName(getBlkInt(work_, tpo_, columns, k));
      if (!statement(head + set + "', " + name + "); ", set.size() + name.size(), kSetAllowance)) {
        return false;
      }
    }
    // A cardinality set needs one more statement with its limit, in the same form as a member but
    // with a number in the second place. It follows the members.
    if (type == 4) {
      const std::string limit = integerText(getBlkInt(work_, tpo_, limits, s));
      if (!statement("@CARD( '" + set + "', " + limit + "); ", set.size() + limit.size(),
                     kSetAllowance)) {
        return false;
      }
    }
  }
  flush();
  return true;
}

// The bound statements of one column that the row statements do not show. A column whose bounds
// are the default ([0, infinity) under NONNEG 1, free otherwise) needs none.
bool Report::bounds(int32_t column, char type, double lower, double upper) {
  const bool nonneg = tpo_->NONNEG == 1;
  const bool no_lower = lower <= -kInfinity;
  const bool no_upper = upper >= kInfinity;
  const bool default_bounds = no_upper && (nonneg ? lower == 0.0 : no_lower);
  // An integer column goes on even with default bounds, because it still needs its @GIN. A binary
  // one is settled by @BIN alone, and its bounds are not looked at.
  if (type != 'B' && type != 'I' && default_bounds) return true;
  const std::string name = variableName(column);
  if (type == 'B') return statement("@BIN( " + name + "); ", name.size(), kTypeAllowance);
  if (type == 'I' && !statement("@GIN( " + name + "); ", name.size(), kTypeAllowance)) {
    return false;
  }
  // Reached with at least one finite side that differs from the default. Under NONNEG 1, [0, 5]
  // gives @BND( 0, X, 5), while [0, infinity) gives nothing. A side without a bound is written as
  // the infinity number the library holds.
  if ((!no_lower || !no_upper) && (!nonneg || !no_upper || lower != 0.0)) {
    const std::string low = numberText(lower);
    const std::string up = numberText(upper);
    return statement("@BND( " + low + ", " + name + ", " + up + "); ",
                     low.size() + name.size() + up.size(), kBoundAllowance);
  }
  // Only under NONNEG 1 does a column without bounds need a statement; otherwise free is already
  // the default.
  if (no_lower && no_upper && nonneg) {
    return statement("@FREE( " + name + "); ", name.size(), kFreeAllowance);
  }
  return true;
}

bool Report::typesAndBounds() {
  const int32_t n = data_.num_cols;
  ScratchBlocks scratch(work_, tpo_);
  const int32_t lower = scratch.take(kTypeDouble, n);
  const int32_t upper = scratch.take(kTypeDouble, n);
  const int32_t types = scratch.take(kTypeChar, n);
  if (lower == 0 || upper == 0 || types == 0) return fail(kFormNoWorkMemory);
  int32_t code =
      ZKgetLPBoundsZ(&tpo_->SOLVMODEL, reinterpret_cast<double *>(blkBytes(work_, tpo_, lower)),
                     reinterpret_cast<double *>(blkBytes(work_, tpo_, upper)));
  if (code != 0) return queryFailed(code, "ZKgetLPData");
  code = ZKgetVarTypeZ(&tpo_->SOLVMODEL, blkBytes(work_, tpo_, types));
  if (code != 0) return queryFailed(code, "ZKgetVarType");
  for (int32_t j = 1; j <= n; ++j) {
    // The blocks are read from entry 1 and the column number is zero-based, so entry j describes
    // column j - 1.
    if (!bounds(j - 1, getBlkChar(work_, tpo_, types, j), getBlkDbl(work_, tpo_, lower, j),
                getBlkDbl(work_, tpo_, upper, j))) {
      return false;
    }
  }
  flush();
  return true;
}

bool Report::priorities() {
  const int32_t table = tpo_->EXTABBLK[kPriorityList];
  for (int32_t k = 1; k <= tpo_->EXTABCNT[kPriorityList]; ++k) {
    // The list holds pairs of variable and priority, so pair 3 occupies entries 5 and 6.
    const int32_t variable = blockIntAt(work_, tpo_, table, 2 * k - 1);
    const int32_t priority = blockIntAt(work_, tpo_, table, 2 * k);
    const int32_t position = variablePosition(work_, tpo_, variable);
    // Priorities of 0 and variables outside the generated columns are passed over. With GENOFFSET
    // 1 and NGENCOLS 4 the accepted positions are 2 to 5, which are columns 0 to 3.
    if (priority == 0 || position <= tpo_->GENOFFSET ||
        position > tpo_->GENOFFSET + tpo_->NGENCOLS) {
      continue;
    }
    const std::string name = variableName(position - tpo_->GENOFFSET - 1);
    const std::string value = integerText(priority);
    if (!statement("@PRIORITY( " + name + ", " + value + "); ", name.size() + value.size(),
                   kPriorityAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

// The statements that declare a stochastic program's structure; nothing for another model.
bool Report::stochasticStatements() {
  if (tpo_->STOCIND < 0 || tpo_->SPSTAGES <= 0) return true;
  // The first step that fails stops the rest. The outcome tables are written before the bindings,
  // whose statements refer to the tables by name.
  return randomVariableStages() && variableStages() && rowStages() && outcomeTables() &&
         bindings() && sampleSizes() && correlations();
}

bool Report::randomVariableStages() {
  for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
    const int32_t word = variableStage(work_, tpo_, j);
    if (!isRandomStage(word)) continue;
    // The stage of a random variable is stored as a negative word, so -2 is shown as stage 2.
    const std::string stage = integerText(-word);
    const std::string name = engineVariableName(j);
    if (!statement("@SPSTGRNDV( " + stage + ", " + name + "); ", stage.size() + name.size(),
                   kRandomStageAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

// The stages the library holds for the model's own columns, shown for those whose stage the
// model declared.
bool Report::variableStages() {
  ScratchBlocks scratch(work_, tpo_);
  const int32_t stages = scratch.take(kTypeInt, int64_t{data_.num_cols} + 1);
  if (stages == 0) return fail(kFormNoWorkMemory);
  const int32_t code = ZKgetVariableStagesZ(
      &tpo_->SOLVMODEL, reinterpret_cast<int32_t *>(blkBytes(work_, tpo_, stages)));
  if (code != 0) return queryFailed(code, "ZKgetVariableStages");
  // The random variables' columns come after the model's own, so this limit cuts them off;
  // randomVariableStages() shows their stages. It also keeps the index within the stages the
  // library returned.
  const int32_t last = std::min(tpo_->NGENCOLS - tpo_->NRANDOM, data_.num_cols);
  for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
    const int32_t column = variablePosition(work_, tpo_, j) - tpo_->GENOFFSET;
    // The mark is indexed by engine variable, whereas the stage two lines down is indexed by
    // column. The two numberings must not be mixed.
    if (column < 1 || column > last || blockIntAt(work_, tpo_, tpo_->VARSTGMARK, j) != 1) continue;
    const std::string stage = integerText(getBlkInt(work_, tpo_, stages, column));
    const std::string name = variableName(column - 1);
    if (!statement("@SPSTGVAR( " + stage + ", " + name + "); ", stage.size() + name.size(),
                   kStageAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

// The rows' stages as the library holds them (the objective, which it does not hold, keeps the
// engine's), shown for the rows whose stage the model declared.
bool Report::rowStages() {
  // The loop runs over this many positions, so the block has an entry for each even when no
  // objective is among them.
  const int32_t held = std::max(tpo_->NROWS - tpo_->GENOFFSET, 0);
  ScratchBlocks scratch(work_, tpo_);
  const int32_t stages = scratch.take(kTypeInt, int64_t{held} + 1);
  if (stages == 0) return fail(kFormNoWorkMemory);
  const int32_t code = ZKgetConstraintStagesZ(
      &tpo_->SOLVMODEL, reinterpret_cast<int32_t *>(blkBytes(work_, tpo_, stages)));
  if (code != 0) return queryFailed(code, "ZKgetConstraintStages");
  int32_t next = 1;
  for (int32_t p = tpo_->GENOFFSET + 1; p <= tpo_->NROWS; ++p) {
    const int32_t e = rowAtPosition(work_, tpo_, p);
    const bool objective = e == tpo_->OBJROW;
    const int32_t stage = objective ? blockIntAt(work_, tpo_, tpo_->ROWSTGBLK, e)
                                    : getBlkInt(work_, tpo_, stages, next);
    // The library's list has no entry for the objective, so next stands still there. It must
    // advance before the filter below, or an undeclared row would shift all later ones. For rows
    // A, objective, B, A reads entry 1 and B entry 2.
    if (!objective) ++next;
    if (blockIntAt(work_, tpo_, tpo_->ROWSTGMARK, e) < 1) continue;
    const std::string text = integerText(stage);
    const std::string name = cleanRowName(work_, tpo_, e);
    if (!statement("@SPSTGROW( " + text + ", " + name + "); ", text.size() + name.size(),
                   kStageAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

bool Report::outcomeTables() {
  for (int32_t t = 1; t <= tpo_->SPTABCNT; ++t) {
    if (!outcomeTable(t)) return false;
  }
  return true;
}

// One outcome table: its shape, then one statement per outcome (probability, then the values).
// A table given by attributes takes its outcomes from the outcome attribute's elements, member
// by member, and its probabilities from the probability attribute (equal ones without it).
bool Report::outcomeTable(int32_t t) {
  const int64_t at = spTableStart(work_, tpo_, t);
  const auto form = static_cast<int32_t>(spData(work_, tpo_, at));
  const std::string name = nameTableEntry(work_, tpo_, tpo_->DSTNAMES, t);
  int32_t n = 0, m = 0;
  std::vector<std::vector<double>> outcomes;
  // An explicit table is stored as form, values per outcome, number of outcomes and number of
  // stored outcomes, followed by the outcomes themselves.
  if (form == kSpTableExplicit) {
    m = static_cast<int32_t>(spData(work_, tpo_, at + 1));
    n = static_cast<int32_t>(spData(work_, tpo_, at + 2));
    const auto declared = static_cast<int32_t>(spData(work_, tpo_, at + 3));
    for (int32_t o = 0; o < declared; ++o) {
      std::vector<double> outcome;
      // Each stored outcome takes m + 1 numbers, the probability first, hence the <=. With m = 2
      // the second outcome occupies at + 7 to at + 9.
      for (int32_t k = 0; k <= m; ++k) {
        outcome.push_back(spData(work_, tpo_, at + 4 + int64_t{o} * (m + 1) + k));
      }
      outcomes.push_back(std::move(outcome));
    }
  } else {
    const auto outcome_attribute = static_cast<int32_t>(spData(work_, tpo_, at + 1));
    const auto probability_attribute = static_cast<int32_t>(spData(work_, tpo_, at + 2));
    const int32_t g = attributeSet(work_, tpo_, outcome_attribute);
    // Over a set of two or more dimensions the first parent set counts the outcomes and the second
    // the values in each. Over a simple set each member is an outcome with a single value.
    const bool two_sets = setDimension(work_, tpo_, g) >= 2;
    n = two_sets ? setMembers(work_, tpo_, setParent(work_, tpo_, g, 1))
                 : setMembers(work_, tpo_, g);
    m = two_sets ? setMembers(work_, tpo_, setParent(work_, tpo_, g, 2)) : 1;
    const std::vector<int32_t> values = attributeElements(work_, tpo_, outcome_attribute);
    const std::vector<int32_t> weights = probability_attribute > 0
                                             ? attributeElements(work_, tpo_, probability_attribute)
                                             : std::vector<int32_t>{};
    for (int32_t o = 0; o < n; ++o) {
      // Without a probability attribute each outcome gets 1 / n, so four outcomes show 0.25 each.
      // The division is not reached with n = 0, since the loop then does not run.
      std::vector<double> outcome{static_cast<size_t>(o) < weights.size()
                                      ? value(weights[static_cast<size_t>(o)])
                                      : 1.0 / n};
      for (int32_t k = 0; k < m; ++k) {
        // The elements run outcome by outcome: with m = 2, the second value of the second outcome
        // is element 1 * 2 + 1 = 3, counted from zero. A place with no element is shown as 0.
        const size_t e = static_cast<size_t>(o) * static_cast<size_t>(m) + static_cast<size_t>(k);
        outcome.push_back(e < values.size() ? value(values[e]) : 0.0);
      }
      outcomes.push_back(std::move(outcome));
    }
  }
  // Pending text goes out first, so the shape statement starts on its own line, as does each
  // outcome after it.
  flush();
  if (!statement("@SPTABLESHAPE( '" + name + "', " + integerText(n) + ", " + integerText(m) + "); ",
                 0, 0)) {
    return false;
  }
  flush();
  for (const std::vector<double> &outcome : outcomes) {
    std::string text = "@SPTABLEOUTC( '" + name + "'";
    for (double v : outcome) text += ", " + numberText(v);
    if (!statement(text + "); ", 0, 0)) return false;
    flush();
  }
  return true;
}

// Each distribution with its random variables: a table's instance and the variables it binds,
// a parametric distribution with its parameters (a triangular one's stored first, third,
// second) and its variable.
bool Report::bindings() {
  for (int32_t i = 1; i <= tpo_->SPDSTCNT; ++i) {
    const SpDistributionRecord d = spDistribution(work_, tpo_, i);
    std::string text;
    if (d.number == kSpDistOutcomeTable || d.number == kSpDistFromAttributes) {
      // Variables bound to the table itself name it in place of an instance.
      std::string bound = nameTableEntry(work_, tpo_, tpo_->DSTNAMES, d.table);
      // With an instance, the instance is declared first and the variables are then bound to its
      // name: @SPTABLEINST( 'T', 'I') is followed by @SPTABLERNDV( 'I', X, Y).
      if (d.instance > 0) {
        const std::string instance = nameTableEntry(work_, tpo_, tpo_->BNDNAMES, d.instance);
        if (!statement("@SPTABLEINST( '" + bound + "', '" + instance + "'); ", 0, 0)) {
          return false;
        }
        flush();
        bound = instance;
      }
      text = "@SPTABLERNDV( '" + bound + "'";
      for (int32_t j : d.randoms) text += ", " + engineVariableName(j);
      text += "); ";
    } else if (d.number >= kSpDistFirstParametric && d.number <= kSpDistLastParametric &&
               !d.randoms.empty()) {
      const SpDistributionInfo *info = spDistributionInfo(d.number);
      std::vector<double> parameters;
      for (int32_t k = 0; k < info->parameters; ++k) {
        parameters.push_back(spData(work_, tpo_, d.parameters_at + k));
      }
      // Stored values 1, 9, 4 are written as 1, 4, 9. The size test guards the two indexes.
      if (d.number == kTriangular && parameters.size() == 3) {
        std::swap(parameters[1], parameters[2]);
      }
      text = std::string(info->declaration) + "( ";
      for (double v : parameters) text += numberText(v) + ", ";
      text += engineVariableName(d.randoms.front()) + "); ";
    } else {
      // Any other distribution number, or a parametric one without a variable, gets no statement.
      continue;
    }
    if (!statement(text, 0, 0)) return false;
    flush();
  }
  return true;
}

bool Report::sampleSizes() {
  // The loop stops before the last stage, for which no sample size is shown. A size of 0 or less
  // counts as not given.
  for (int32_t stage = 1; stage < tpo_->SPSTAGES; ++stage) {
    const int32_t size = blockIntAt(work_, tpo_, tpo_->SPSAMPBLK, stage);
    if (size <= 0) continue;
    if (!statement("@SPSAMPSIZE( " + integerText(stage) + ", " + integerText(size) + "); ", 0, 0)) {
      return false;
    }
  }
  flush();
  return true;
}

// The correlations the library holds, without the diagonal it adds; random parameter i
// (zero-based) is the variable at position i + 1 after the model's other columns.
bool Report::correlations() {
  const int32_t flag = 0, target = -1;
  int32_t count = 0;
  int32_t code = ZKgetCorrelationCountZ(&tpo_->SOLVMODEL, &flag, &target, &count);
  // The library's "not available" code means there are no correlations to show, so it has to be
  // caught before the general failure test below.
  if (code == ZKERR_INFO_NOT_AVAILABLE || (code == 0 && count <= 0)) return true;
  if (code != 0) return queryFailed(code, "ZKgetCorrelationMatrix");
  std::vector<int32_t> rows(static_cast<size_t>(count)), cols(static_cast<size_t>(count));
  std::vector<double> values(static_cast<size_t>(count));
  code = ZKgetCorrelationMatrixZ(&tpo_->SOLVMODEL, &flag, &target, &count, rows.data(), cols.data(),
                                 values.data());
  if (code != 0) return queryFailed(code, "ZKgetCorrelationMatrix");
  const std::string head = kCorrelationStatements[std::clamp(tpo_->SPCORTYPE, 0, 2)];
  // The random variables fill the last NRANDOM generated positions. With GENOFFSET 1, NGENCOLS 10
  // and NRANDOM 3 the first is at 9, and parameter 2 is at 11, the last one.
  const int32_t first_random = tpo_->GENOFFSET + tpo_->NGENCOLS - tpo_->NRANDOM + 1;
  const auto random = [&](int32_t i) {
    return engineVariableName(variableAtPosition(work_, tpo_, first_random + i));
  };
  // The second call receives count by address and could change it, so the loop respects both the
  // new count and the size of the arrays.
  for (size_t k = 0; k < rows.size() && k < static_cast<size_t>(count); ++k) {
    if (rows[k] == cols[k]) continue;
    if (!statement(head + " " + random(rows[k]) + ", " + random(cols[k]) + ", " +
                       numberText(values[k]) + "); ",
                   0, 0)) {
      return false;
    }
  }
  flush();
  return true;
}

void Report::run() {
  // Everything after this reads data_, including the row count for the progress bar, so the load
  // comes first. On failure nothing of the report is written.
  if (const int32_t status = LOADFORMDATA(work_, tpo_, &data_); status != kFormDone) {
    fail(status);
    return;
  }
  const std::string bar = " Building formulation report ...";
  const auto bar_length = static_cast<int32_t>(bar.size());
  TSBPOST(tpo_, &data_.num_rows, bar.c_str(), &bar_length);
  if (!nonlinear_only_) outputListText(tpo_, tpo_->OUTUNIT, "MODEL:");
  if (tpo_->TITLELEN > 0) {
    // The 7 characters are "TITLE " and the closing semicolon, so with LINLEN 80 at most 73
    // characters of the title are shown.
    const int32_t room = std::max(tpo_->LINLEN - 7, 0);
    write("TITLE " + blockText(work_, tpo_, tpo_->TITLEBLK, 1, std::min(tpo_->TITLELEN, room)) +
          ";");
  }
  // A nonlinear-only report ends with its rows and has neither the MODEL: line nor END.
  if (!rows() || nonlinear_only_) return;
  // A failed step leaves the text already written in place, but END is not added.
  if (!semicontinuous() || !sets() || !typesAndBounds() || !priorities() ||
      !stochasticStatements()) {
    return;
  }
  outputListText(tpo_, tpo_->OUTUNIT, "END");
  outputBlankLine(tpo_, tpo_->OUTUNIT);
}

}  // namespace

void FORMREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode) {
  {
    // Only the lowest bit of mode is looked at; when set, just the nonlinear rows are reported.
    // The inner block makes the report release its memory before the status bar is removed.
    Report report(work, tpo, (*mode & 1) != 0);
    report.run();
  }
  TSBREMV();
  PRINTB();
}

void WRAPOUT(TPOTYPE *tpo, const char *name, const int32_t *name_length, void *const *text,
             const int32_t *text_length) {
  const int64_t width = tpo->LINLEN;
  std::string line = " ";
  size_t indent = 1;
  if (*name_length >= 1) {
    const int64_t room = std::clamp<int64_t>(width - 4, 0, *name_length);
    line += "[" + std::string(name, static_cast<size_t>(room)) + "]";
  }
  const int32_t m = std::max(*text_length, 0);
  // NEXTWORD needs room for the rest of the text, and the whole text could be a single word.
  std::string word(static_cast<size_t>(m), ' ');
  int32_t p = 0;
  while (p < m) {
    int32_t count = 0;
    NEXTWORD(text, &m, &p, word.data(), &count);
    // The count includes the blanks around the word. With LINLEN 80 the limit is 78, so a line of
    // 70 characters takes a word of 8, while one of 9 starts a new line with an indent of two
    // blanks.
    if (static_cast<int64_t>(line.size()) + count > width - 2) {
      outputLine(tpo, tpo->OUTUNIT, line);
      line = "  ";
      indent = 2;
    }
    for (int32_t i = 0; i < count; ++i) {
      const char c = word[static_cast<size_t>(i)];
      // Runs of blanks shrink to one. A blank directly after the indent is kept, because the line
      // is then no longer than indent.
      if (c == ' ' && line.size() > indent && line.back() == ' ') continue;
      // A word longer than a whole line is cut at the limit; its remaining characters are not
      // carried over.
      if (static_cast<int64_t>(line.size()) <= width - 2) line += c;
    }
  }
  // The last line goes out unconditionally, so an empty text still writes one line, holding the
  // name if there is one.
  outputLine(tpo, tpo->OUTUNIT, line);
}
