// The hand-over of a stochastic program to the solver model (see stochastic_handover.h).
#include "engine/generator/stochastic_handover.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/stochastic_checks.h"
#include "engine/generator/stochastic_records.h"
#include "zunka.h"

namespace {

// The variable and row stage arrays need their own end mark, since -1 already stands for an open
// stage in them.
constexpr int32_t kStageEnd = -MAXINT;  // end mark of the stage arrays
constexpr int32_t kEnd = -1;            // end mark of the other arrays
constexpr int32_t kNoStage = -1;        // a stage the solver library is to complete
constexpr int32_t kMsgNoMemory = 0;
constexpr int32_t kMsgSolverFailure = 191;
constexpr int32_t kMsgCorrelation = 310;
constexpr int32_t kMsgStageWithoutRows = 322;
constexpr int32_t kMsgSampleTooSmall = 326;
constexpr int32_t kErrSampleTooSmall = 2371;
constexpr int32_t kErrNoContinuousParameters = 2381;

// LDNAMES with the library's code of a failed load handed back.
int32_t loadScalarModelNames(WORKAREA *work, TPOTYPE *tpo, const int32_t *generic, int32_t *code) {
  // Only a solver failure carries a library code. Other outcomes give 0, so a value left in
  // SCLSOLVERR by an earlier call is not reported.
  const int32_t status = LDNAMES(work, tpo, generic);
  *code = status == kNamesSolverFailed ? tpo->SCLSOLVERR : 0;
  return status;
}

// The hand-over reaches the library only through such a table, so handOverStochasticProgram can
// run with a different set of functions. The entries are matched by position and must follow the
// member order of StochasticCalls.
const StochasticCalls kEngineCalls = {
    ZKsetNumStagesZ,          ZKloadVariableStagesZ,  ZKloadConstraintStagesZ, ZKloadStocParDataZ,
    ZKgetVariableStagesZ,     ZKgetConstraintStagesZ, ZKaddParamDistIndepZ,    ZKaddDiscreteBlocksZ,
    ZKloadCorrelationMatrixZ, ZKloadSampleSizesZ,     loadScalarModelNames,
};

// One hand-over: the generated model's layout and the orders derived from it.
class HandOver {
 public:
  // Positions 1 to fixed_ lie before the generated columns, the next explicit_ positions are the
  // columns, and the last randoms_ of those are the random parameters. The random count is clamped
  // so that it cannot exceed the columns; the inner max keeps the upper limit of clamp from
  // falling below its lower limit, which would be undefined.
  HandOver(WORKAREA *work, TPOTYPE *tpo, const StochasticCalls &calls)
      : work_(work),
        tpo_(tpo),
        calls_(calls),
        last_stage_(tpo->SPSTAGES - 1),
        fixed_(tpo->GENOFFSET),
        explicit_(tpo->NGENCOLS),
        randoms_(std::clamp(tpo->NRANDOM, 0, std::max(tpo->NGENCOLS, 0))) {}

  bool run();

 private:
  // Returns false so that a step can show its message and end the chain in run() with one
  // statement.
  bool fail(int32_t message) {
    showMessage(tpo_, message);
    return false;
  }
  bool solverFailure(const char *routine, int32_t code) {
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, routine);
    return fail(kMsgSolverFailure);
  }
  bool prepareStageWords();
  void deriveOrders();
  // Puts a variable or a row into the first stage and marks that stage as given.
  void fixStage(int32_t stage_blk, int32_t mark_blk, int32_t i) {
    putBlkInt(work_, tpo_, stage_blk, i, 0);
    putBlkInt(work_, tpo_, mark_blk, i, 1);
  }
  // The variable at position p and the row at position q; 0 for a position that none holds.
  int32_t variableAt(int32_t p) const {
    return p >= 1 && static_cast<size_t>(p) < vars_.size() ? vars_[static_cast<size_t>(p)] : 0;
  }
  int32_t rowAt(int32_t q) const {
    return q >= 1 && static_cast<size_t>(q) < rows_.size() ? rows_[static_cast<size_t>(q)] : 0;
  }
  // Their stage words (MAXINT for a position that none holds).
  int32_t varStage(int32_t p) const { return variableStage(work_, tpo_, variableAt(p)); }
  int32_t rowStage(int32_t q) const {
    const int32_t i = rowAt(q);
    return i > 0 ? getBlkInt(work_, tpo_, tpo_->ROWSTGBLK, i) : MAXINT;
  }
  // The engine's word for an open stage is MAXINT, the library's is -1; every other stage passes
  // unchanged.
  static int32_t passed(int32_t stage) { return stage == MAXINT ? kNoStage : stage; }
  // The test on OBJROW is needed because rowAt gives 0 for an unheld position, which would
  // otherwise match an OBJROW of 0.
  bool isObjective(int32_t q) const { return tpo_->OBJROW > 0 && rowAt(q) == tpo_->OBJROW; }
  int32_t randomIndex(int32_t j) const;

  bool fixAnalyzedStages();
  bool loadStages();
  bool loadNames();
  bool loadRandomParameters();
  bool readCompletedStages();
  bool checkRowStages();
  bool loadDistributions();
  bool loadParametric(const SpDistributionRecord &d);
  bool loadBlocks(const SpDistributionRecord &d);
  bool loadCorrelations();
  bool loadSampleSizes();

  WORKAREA *work_;
  TPOTYPE *tpo_;
  const StochasticCalls &calls_;
  int32_t last_stage_;
  int32_t fixed_;
  int32_t explicit_;
  int32_t randoms_;
  std::vector<int32_t> vars_;  // vars_[p]: the variable at position p
  std::vector<int32_t> rows_;  // rows_[q]: the row at position q
};

// The stage words must cover every variable and row; entries they lack get no stage.
bool HandOver::prepareStageWords() {
  // Only the entries beyond the held size are filled, so stage words already given are not
  // overwritten: a block of 8 words that must cover 10 gets the fill in entries 9 and 10. A block
  // that is not live counts as 0 words and is filled from entry 1.
  auto cover = [&](int32_t *blk, int32_t n, int32_t fill) {
    const int64_t held = isLiveBlock(tpo_, *blk) ? blkWords(tpo_, *blk) : 0;
    if (held >= n) return true;
    if (setBlock(work_, tpo_, kTypeInt, n, blk) != kBlkGranted) return false;
    for (int64_t i = held + 1; i <= n; ++i) putBlkInt(work_, tpo_, *blk, i, fill);
    return true;
  };
  return cover(&tpo_->VARSTGBLK, tpo_->NVARS, MAXINT) && cover(&tpo_->VARSTGMARK, tpo_->NVARS, 0) &&
         cover(&tpo_->ROWSTGBLK, tpo_->NROWS, MAXINT) && cover(&tpo_->ROWSTGMARK, tpo_->NROWS, 0);
}

void HandOver::deriveOrders() {
  // Turns the tables that give each variable and row its position around: variable 7 at position 3
  // yields vars_[3] = 7. Entry 0 is unused because positions count from 1, and entries that
  // nothing claims stay 0, which variableAt and rowAt report as unheld.
  vars_.assign(static_cast<size_t>(tpo_->NVARS) + 1, 0);
  for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
    const int32_t p = blockIntAt(work_, tpo_, tpo_->GENPOSBLK, j);
    if (p >= 1 && p <= tpo_->NVARS) vars_[static_cast<size_t>(p)] = j;
  }
  rows_.assign(static_cast<size_t>(tpo_->NROWS) + 1, 0);
  for (int32_t i = 1; i <= tpo_->NROWS; ++i) {
    const int32_t q = blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowGenPos], i);
    if (q >= 1 && q <= tpo_->NROWS) rows_[static_cast<size_t>(q)] = i;
  }
}

// The zero-based index of variable j among the random parameters (-1 when it is none).
int32_t HandOver::randomIndex(int32_t j) const {
  const int32_t p = blockIntAt(work_, tpo_, tpo_->GENPOSBLK, j);
  // With fixed_ 2, explicit_ 10 and randoms_ 3, position 10 gives index 0 and position 12 gives
  // index 2. The library calls name random parameters by this index, not by variable number.
  const int32_t index = p - (fixed_ + explicit_ - randoms_) - 1;
  return index >= 0 && index < randoms_ ? index : -1;
}

bool HandOver::fixAnalyzedStages() {
  // Variables and rows placed before the generated columns, and variables placed behind them, are
  // not part of the stage arrays sent to the library. They get stage 0 here because no later step
  // would supply one.
  for (int32_t p = 1; p <= fixed_; ++p) {
    if (variableAt(p) > 0) fixStage(tpo_->VARSTGBLK, tpo_->VARSTGMARK, variableAt(p));
    if (rowAt(p) > 0) fixStage(tpo_->ROWSTGBLK, tpo_->ROWSTGMARK, rowAt(p));
  }
  for (int32_t p = fixed_ + explicit_ + 1; p <= tpo_->NVARS; ++p) {
    if (variableAt(p) > 0) fixStage(tpo_->VARSTGBLK, tpo_->VARSTGMARK, variableAt(p));
  }
  // This step cannot fail; the result only lets it stand in the chain of run().
  return true;
}

bool HandOver::loadStages() {
  const int32_t stages = last_stage_ + 1;
  if (int32_t code = calls_.setNumStages(&tpo_->SOLVMODEL, &stages); code != 0) {
    return solverFailure("ZKsetNumStages", code);
  }
  std::vector<int32_t> var_stages;
  // The random parameters at the end of the columns are left out, because loadRandomParameters
  // passes their stages in an array of its own.
  for (int32_t p = fixed_ + 1; p <= fixed_ + explicit_ - randoms_; ++p) {
    var_stages.push_back(passed(varStage(p)));
  }
  var_stages.push_back(kStageEnd);
  if (int32_t code = calls_.loadVariableStages(&tpo_->SOLVMODEL, var_stages.data()); code != 0) {
    return solverFailure("ZKloadVariableStages", code);
  }
  std::vector<int32_t> row_stages;
  for (int32_t q = fixed_ + 1; q <= tpo_->NROWS; ++q) {
    // The objective is not sent as a constraint, so the entries behind it move up by one.
    // readCompletedStages has to skip the same row to stay in step.
    if (!isObjective(q)) row_stages.push_back(passed(rowStage(q)));
  }
  row_stages.push_back(kStageEnd);
  if (int32_t code = calls_.loadConstraintStages(&tpo_->SOLVMODEL, row_stages.data()); code != 0) {
    return solverFailure("ZKloadConstraintStages", code);
  }
  return true;
}

bool HandOver::loadNames() {
  const int32_t generic = 0;
  int32_t code = 0;
  // Status 1 is lack of memory and has no library code to show; whatever else is not 0 is reported
  // as a solver failure with the code handed back.
  switch (calls_.loadNames(work_, tpo_, &generic, &code)) {
    case 0:
      return true;
    case 1:
      setMessageText(tpo_->MSGTEXT, "ZKloadNames");
      return fail(kMsgNoMemory);
    default:
      return solverFailure("ZKloadNames", code);
  }
}

bool HandOver::loadRandomParameters() {
  std::vector<int32_t> stages;
  std::vector<double> values;
  for (int32_t p = fixed_ + explicit_ - randoms_ + 1; p <= fixed_ + explicit_; ++p) {
    const int32_t stage = varStage(p);
    // A random parameter's stage word is negative, and the library takes the plain stage: -2 is
    // sent as 2.
    stages.push_back(stage == MAXINT ? kNoStage : (stage < 0 ? -stage : stage));
    values.push_back(blockDblAt(work_, tpo_, tpo_->VARPRIMAL, variableAt(p)));
  }
  stages.push_back(kEnd);
  values.push_back(kEnd);
  if (int32_t code = calls_.loadStocParData(&tpo_->SOLVMODEL, stages.data(), values.data());
      code != 0) {
    return solverFailure("ZKloadStocParData", code);
  }
  // Records which variables have a stage of their own. This must happen before readCompletedStages
  // replaces the MAXINT words, after which given and completed stages look the same.
  for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
    const bool staged = getBlkInt(work_, tpo_, tpo_->VARSTGBLK, j) != MAXINT;
    putBlkInt(work_, tpo_, tpo_->VARSTGMARK, j, staged ? 1 : 0);
  }
  return true;
}

bool HandOver::readCompletedStages() {
  // The extra entry keeps the buffer non-empty even when the model has no explicit variables.
  std::vector<int32_t> var_stages(static_cast<size_t>(explicit_ > 0 ? explicit_ : 0) + 1, 0);
  if (int32_t code = calls_.getVariableStages(&tpo_->SOLVMODEL, var_stages.data()); code != 0) {
    return solverFailure("ZKgetVariableStages", code);
  }
  // The loop stops before the random parameters, so they keep their negative stage words. CHKSTOC
  // and loadBlocks still recognise or read them by that sign.
  for (int32_t p = fixed_ + 1; p <= fixed_ + explicit_ - randoms_; ++p) {
    if (variableAt(p) < 1) continue;
    putBlkInt(work_, tpo_, tpo_->VARSTGBLK, variableAt(p),
              var_stages[static_cast<size_t>(p - fixed_ - 1)]);
  }
  std::vector<int32_t> row_stages(static_cast<size_t>(std::max(tpo_->NROWS - fixed_, 0)) + 1, 0);
  if (int32_t code = calls_.getConstraintStages(&tpo_->SOLVMODEL, row_stages.data()); code != 0) {
    return solverFailure("ZKgetConstraintStages", code);
  }
  size_t next = 0;
  for (int32_t q = fixed_ + 1; q <= tpo_->NROWS; ++q) {
    const int32_t i = rowAt(q);
    // An entry is consumed only for a row the library knows, while the objective is put into the
    // last stage. With the objective second of four rows, entries 0, 1 and 2 go to the first,
    // third and fourth row.
    const int32_t stage = isObjective(q) ? last_stage_ : row_stages[next++];
    if (i > 0) putBlkInt(work_, tpo_, tpo_->ROWSTGBLK, i, stage);
  }
  return true;
}

// Every stage after the first holds a constraint.
bool HandOver::checkRowStages() {
  std::vector<bool> held(static_cast<size_t>(last_stage_) + 1, false);
  for (int32_t q = fixed_ + 1; q <= tpo_->NROWS; ++q) {
    const int32_t stage = rowStage(q);
    // The objective does not count as a constraint of its stage. Words outside 0 to last_stage_,
    // MAXINT among them, are passed over because they would index beyond the vector.
    if (isObjective(q) || stage < 0 || stage > last_stage_) continue;
    held[static_cast<size_t>(stage)] = true;
  }
  for (int32_t s = 1; s <= last_stage_; ++s) {
    if (!held[static_cast<size_t>(s)]) {
      tpo_->MSGINT[1] = s;
      return fail(kMsgStageWithoutRows);
    }
  }
  return true;
}

bool HandOver::loadParametric(const SpDistributionRecord &d) {
  // The table entry supplies the library's code and the number of parameters to read from the
  // record. The caller passes only numbers in the parametric range, so the entry is used without a
  // test.
  const SpDistributionInfo *info = spDistributionInfo(d.number);
  std::vector<double> parameters;
  for (int32_t k = 0; k < info->parameters; ++k) {
    parameters.push_back(spData(work_, tpo_, d.parameters_at + k));
  }
  const int32_t none = -1;
  const int32_t replace = 0;
  // One record may cover several random parameters. Each gets a call of its own with the same
  // parameter values, so three of them become three independent distributions. A failure midway
  // leaves the earlier ones added.
  for (int32_t j : d.randoms) {
    const int32_t index = randomIndex(j);
    const int32_t code =
        calls_.addParamDistIndep(&tpo_->SOLVMODEL, &none, &none, &index, &info->solver_code,
                                 &info->parameters, parameters.data(), &replace);
    if (code != 0) return solverFailure("ZKaddContinuousIndep", code);
  }
  return true;
}

// The outcomes of a discrete distribution as blocks: per outcome its probability and one value
// per random parameter.
bool HandOver::loadBlocks(const SpDistributionRecord &d) {
  const int64_t at = spTableStart(work_, tpo_, d.table);
  const auto k = static_cast<int32_t>(d.randoms.size());
  std::vector<double> probabilities;
  std::vector<double> values;
  if (d.number == kSpDistOutcomeTable) {
    // The checks have matched the table's values per outcome with the random parameters.
    const auto declared = static_cast<int32_t>(spData(work_, tpo_, at + 3));
    for (int32_t o = 0; o < declared; ++o) {
      // With k = 2, outcome 1 has its probability at at + 7 and its values at at + 8 and at + 9.
      const int64_t outcome = at + 4 + int64_t{o} * (k + 1);
      probabilities.push_back(spData(work_, tpo_, outcome));
      for (int32_t r = 1; r <= k; ++r) values.push_back(spData(work_, tpo_, outcome + r));
    }
  } else {
    for (int32_t j :
         attributeElements(work_, tpo_, static_cast<int32_t>(spData(work_, tpo_, at + 1)))) {
      values.push_back(blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j));
    }
    // Counts whole outcomes only: 7 values for 3 parameters give b = 2, and the resize drops the
    // seventh value. Without random parameters b is 0, which avoids a division by zero.
    const size_t b = k > 0 ? values.size() / static_cast<size_t>(k) : 0;
    values.resize(b * static_cast<size_t>(k));
    const auto probability_attribute = static_cast<int32_t>(spData(work_, tpo_, at + 2));
    if (probability_attribute > 0) {
      for (int32_t j : attributeElements(work_, tpo_, probability_attribute)) {
        probabilities.push_back(blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j));
      }
      // Brings the probabilities to one per outcome: surplus elements are dropped and lacking ones
      // become 0.
      probabilities.resize(b, 0.0);
    } else {
      // Equal weights when no probability attribute is given, so 4 outcomes get 0.25 each.
      probabilities.assign(b, b > 0 ? 1.0 / static_cast<double>(b) : 0.0);
    }
  }
  // Taken before the end marks are appended, as the size would otherwise count one outcome too
  // many.
  const auto blocks = static_cast<int32_t>(probabilities.size());
  std::vector<int32_t> starts;
  std::vector<int32_t> parameters;
  // There is one start more than outcomes, so that the last one closes the final block: 3 outcomes
  // with k = 2 give 0, 2, 4, 6.
  for (int32_t o = 0; o <= blocks; ++o) starts.push_back(o * k);
  for (int32_t o = 0; o < blocks; ++o) {
    // Each outcome sets all the parameters of the distribution, so the same index list is repeated
    // per block, in the order in which the values were collected.
    for (int32_t j : d.randoms) parameters.push_back(randomIndex(j));
  }
  probabilities.push_back(kEnd);
  starts.push_back(kEnd);
  parameters.push_back(kEnd);
  values.push_back(kEnd);
  // The stage of the first parameter stands for the whole block. Its word is negative for a random
  // parameter, and the next line turns it into the plain stage.
  const int32_t first =
      d.randoms.empty() ? 0 : getBlkInt(work_, tpo_, tpo_->VARSTGBLK, d.randoms.front());
  const int32_t stage = first < 0 ? -first : first;
  const int32_t modification = 0;
  const int32_t code =
      calls_.addDiscreteBlocks(&tpo_->SOLVMODEL, &stage, &blocks, probabilities.data(),
                               starts.data(), parameters.data(), values.data(), &modification);
  return code == 0 || solverFailure("ZKaddDiscreteBlocks", code);
}

bool HandOver::loadDistributions() {
  for (int32_t i = 1; i <= tpo_->SPDSTCNT; ++i) {
    const SpDistributionRecord d = spDistribution(work_, tpo_, i);
    if (d.number >= kSpDistFirstParametric && d.number <= kSpDistLastParametric) {
      if (!loadParametric(d)) return false;
    } else if (d.number == kSpDistOutcomeTable || d.number == kSpDistFromAttributes) {
      if (!loadBlocks(d)) return false;
    } else {
      // A number in neither group has no engine message and goes to SIGBOXF instead. The false
      // result ends the hand-over like any other failure.
      static const char kUnknown[] = "UNKNOWN DISTRIBUTION";
      const int32_t length = static_cast<int32_t>(std::strlen(kUnknown));
      SIGBOXF(kUnknown, &length);
      return false;
    }
  }
  return true;
}

bool HandOver::loadCorrelations() {
  // Three entries make one correlation, and the integer division ignores an incomplete rest, as
  // the loop in CHKSTOC does.
  const int32_t count = tpo_->SPCORCNT / 3;
  if (count < 1) return true;
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  std::vector<double> coefficients;
  std::set<int32_t> taking_part;
  for (int32_t c = 0; c < count; ++c) {
    const int64_t at = 3 * int64_t{c} + 1;
    // The block stores variable numbers as doubles next to the coefficient, hence the cast before
    // the number becomes a random parameter index.
    const int32_t i =
        randomIndex(static_cast<int32_t>(blockDblAt(work_, tpo_, tpo_->SPCORBLK, at)));
    const int32_t j =
        randomIndex(static_cast<int32_t>(blockDblAt(work_, tpo_, tpo_->SPCORBLK, at + 1)));
    first.push_back(i);
    second.push_back(j);
    coefficients.push_back(blockDblAt(work_, tpo_, tpo_->SPCORBLK, at + 2));
    // The set counts each parameter once: the pairs 0-1 and 1-2 make two coefficients but three
    // parameters taking part.
    taking_part.insert(i);
    taking_part.insert(j);
  }
  const auto parameters = static_cast<int32_t>(taking_part.size());
  const int32_t code =
      calls_.loadCorrelationMatrix(&tpo_->SOLVMODEL, &parameters, &tpo_->SPCORTYPE, &count,
                                   first.data(), second.data(), coefficients.data());
  // Every failure here shows the correlation message, without the library's code.
  return code == 0 || fail(kMsgCorrelation);
}

bool HandOver::loadSampleSizes() {
  // The first stage always gets size 1, and a later stage without a positive size of its own takes
  // SPSMSZ. Given sizes 0, 5, 0 with SPSMSZ 2 become 1, 2, 5, 2 and the end mark.
  std::vector<int32_t> sizes{1};
  for (int32_t s = 1; s <= last_stage_; ++s) {
    const int32_t given = blockIntAt(work_, tpo_, tpo_->SPSAMPBLK, s);
    sizes.push_back(given > 0 ? given : tpo_->SPSMSZ);
  }
  sizes.push_back(kEnd);
  const int32_t code = calls_.loadSampleSizes(&tpo_->SOLVMODEL, sizes.data());
  // A program with discrete distributions only has no continuous parameters to sample, so this
  // code counts as success.
  if (code == 0 || code == kErrNoContinuousParameters) return true;
  if (code == kErrSampleTooSmall) return fail(kMsgSampleTooSmall);
  return solverFailure("ZKloadSampleSizes", code);
}

bool HandOver::run() {
  if (last_stage_ < 0) return true;
  if (!prepareStageWords()) return fail(kMsgNoMemory);
  // Must come before the steps below, which look up variables and rows through the two orders.
  deriveOrders();
  int32_t checked = 0;
  // The chain stops at the first step that fails, and what was loaded until then is not undone
  // here. The order carries dependencies: the library must have the stages before it can complete
  // them, checkRowStages needs the completed row stages, and loadBlocks needs the parameter counts
  // that CHKSTOC has matched.
  return fixAnalyzedStages() && loadStages() && loadNames() && loadRandomParameters() &&
         readCompletedStages() && (CHKSTOC(work_, tpo_, &checked), checked == kStocChecked) &&
         checkRowStages() && loadDistributions() && loadCorrelations() && loadSampleSizes();
}

}  // namespace

int32_t handOverStochasticProgram(WORKAREA *work, TPOTYPE *tpo, const StochasticCalls &calls) {
  // The result is -1 for success, which includes a model that is not stochastic, and 0 for
  // failure; it must not be read like the library's codes, where 0 is success.
  return HandOver(work, tpo, calls).run() ? -1 : 0;
}

int32_t STOCHANDOVER(WORKAREA *work, TPOTYPE *tpo) {
  return handOverStochasticProgram(work, tpo, kEngineCalls);
}
