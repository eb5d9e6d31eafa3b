// XECUTES: the stochastic declarations, which the structural analysis records into the
// stochastic tables of engine/state/generator_state.h (stages, outcome tables, distributions,
// correlations and sample sizes), and the scenario functions of CALC sections, which read the
// scenario solutions a stochastic solve keeps.
//
// Every list grows by doubling. Names of outcome tables are entries of DSTNAMES (entry t names
// table t), names of distribution instances entries of BNDNAMES with their table in SPINSTBLK.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/calc/statement_run.h"
#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/stochastic_records.h"
#include "engine/language/ilist.h"
#include "engine/solve/scenario_solutions.h"
#include "engine/solve/solve_status.h"

namespace {

constexpr int32_t kFixedState = 4;
constexpr double kWholeTolerance = 1e-6;
constexpr int32_t kDataFreePlaces = 32;  // the distribution data keep this many free places
constexpr int32_t kDataLeast = 288;      // and grow to at least this many beyond their count
constexpr int32_t kListLeast = 32;

// v as an integer when it is one within 1e-6 and of magnitude at most MAXINT.
bool wholeValue(double v, int32_t *out) {
  if (!(std::fabs(v) <= MAXINT)) return false;
  const double r = std::round(v);
  if (std::fabs(v - r) > kWholeTolerance) return false;
  *out = static_cast<int32_t>(r);
  return true;
}

bool isWholeAtLeast(double v, int32_t least) {
  int32_t w = 0;
  return wholeValue(v, &w) && w >= least;
}

std::string upperCase(std::string text) {
  for (char &c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The parameter of distribution d (SpDistribution) that its declaration may not take, or -1
// when all are valid. p holds the parameters in the order of the declaration.
int32_t invalidParameter(int32_t d, const double *p) {
  const auto positive = [&](std::initializer_list<int32_t> which) {
    for (int32_t i : which) {
      if (!(p[i] > 0)) return i;
    }
    return -1;
  };
  const auto probability = [&](int32_t i) { return p[i] >= 0 && p[i] <= 1 ? -1 : i; };
  switch (d) {
    case 2:  // normal: mean, standard deviation
      return p[1] >= 0 ? -1 : 1;
    case 3:  // uniform: lower, upper
      return p[0] <= p[1] ? -1 : 1;
    case 4:  // triangular: lower, mode, upper
      return p[0] > p[1] ? 1 : (p[1] > p[2] ? 2 : -1);
    case 5:  // binomial: n, p
      return isWholeAtLeast(p[0], 0) ? probability(1) : 0;
    case 6:   // Poisson: mean
    case 7:   // chi-square: degrees of freedom
    case 8:   // exponential: rate
    case 12:  // Student's t: degrees of freedom
      return positive({0});
    case 9:   // F: two degrees of freedom
    case 15:  // beta: two shapes
    case 17:  // gamma: shape, scale
    case 22:  // Pareto: scale, shape
    case 24:  // Weibull: shape, scale
      return positive({0, 1});
    case 10:  // geometric: p
      return probability(0);
    case 11:  // hypergeometric: population, good items, sample size
      for (int32_t i = 0; i < 3; ++i) {
        if (!isWholeAtLeast(p[i], 0)) return i;
      }
      return p[1] > p[0] ? 1 : (p[2] > p[0] ? 2 : -1);
    case 13:  // negative binomial: r, p
      return p[0] >= 0 ? probability(1) : 0;
    case 14:  // logarithmic: p
      return p[0] > 0 && p[0] < 1 ? -1 : 0;
    case 16:  // Cauchy, Gumbel, Laplace, lognormal, logistic: location, scale
    case 18:
    case 19:
    case 20:
    case 21:
      return positive({1});
    default:  // the stable Paretian and the Wilcoxon distributions are not offered
      return 0;
  }
}

// The stage words of the rows cover row i (new rows without a stage).
bool haveRowStageWords(WORKAREA *work, TPOTYPE *tpo, int32_t i) {
  const int64_t held = isLiveBlock(tpo, tpo->ROWSTGBLK) ? blkWords(tpo, tpo->ROWSTGBLK) : 0;
  if (!growBlock(work, tpo, kTypeInt, &tpo->ROWSTGBLK, i, kListLeast) ||
      !growBlock(work, tpo, kTypeInt, &tpo->ROWSTGMARK, i, kListLeast)) {
    return false;
  }
  for (int64_t r = held + 1; r <= blkWords(tpo, tpo->ROWSTGBLK); ++r) {
    putBlkInt(work, tpo, tpo->ROWSTGBLK, r, MAXINT);
  }
  return true;
}

// Appends a record to the distribution data: its position, or 0 when the work memory ran out.
int64_t appendData(WORKAREA *work, TPOTYPE *tpo, const std::vector<double> &record) {
  const int64_t at = int64_t{tpo->SPDATCNT} + 1;
  const auto n = static_cast<int64_t>(record.size());
  if (!growBlock(work, tpo, kTypeDouble, &tpo->SPDATBLK, at + n - 1 + kDataFreePlaces,
                 tpo->SPDATCNT + kDataLeast)) {
    return 0;
  }
  for (int64_t k = 0; k < n; ++k) putBlkDbl(work, tpo, tpo->SPDATBLK, at + k, record[k]);
  tpo->SPDATCNT = static_cast<int32_t>(at + n - 1);
  return at;
}

// Appends entry `value` to the list *blk of *count entries.
bool appendEntry(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, int32_t *count, int64_t value) {
  if (!growBlock(work, tpo, kTypeInt, blk, int64_t{*count} + 1, kListLeast)) return false;
  putBlkInt(work, tpo, *blk, ++*count, static_cast<int32_t>(value));
  return true;
}

// The first distribution record that drives variable j, or 0.
int32_t distributionOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  for (int32_t i = 1; i <= tpo->SPDSTCNT; ++i) {
    const std::vector<int32_t> randoms = spDistribution(work, tpo, i).randoms;
    if (std::find(randoms.begin(), randoms.end(), j) != randoms.end()) return i;
  }
  return 0;
}

int32_t findEntry(const WORKAREA *work, const TPOTYPE *tpo, const NAMETAB &table,
                  const std::string &name) {
  return std::max(findName(work, tpo, table, name.data(), static_cast<int32_t>(name.size())), 0);
}

}  // namespace

bool StatementRun::isNumberArgument(int32_t e) const {
  return !isText(e) && (kind_[e] != XK_VAR || variableState(ref_[e]) >= kFixedState);
}

// Between least and most entries, no deferred error (carried on, the declaration not recorded)
// and every entry determined (held back to a later pass otherwise); true to record it.
bool StatementRun::stochasticArguments(int32_t least, int32_t most, int32_t status) {
  if (top_ < least || top_ > most) {
    endWith(status);
    return false;
  }
  if (const int32_t m = mergedMark(1, top_); m > 0) {
    top_ = 1;
    setSpoilt(1, m);
    return false;
  }
  for (int32_t e = 1; e <= top_; ++e) {
    if (kind_[e] == XK_UNDEF) {
      *io_.unfinished = -1;
      top_ = 0;
      return false;
    }
  }
  return true;
}

void StatementRun::stochasticDeclaration(int32_t code) {
  // Each declaration is closed by NOP ) and its token; @SPDISTTABLE writes its count before.
  const int32_t n = code == kOpSpDistTable ? word(pos_ + 1) : 0;
  pos_ += code == kOpSpDistTable ? 4 : 3;
  if (calc_) {
    tpo_->MSGINT[1] = code_pos_;
    return endWith(kExecNotAssignment);
  }
  if (!isDeclarationPass()) return;
  switch (code) {
    case kOpSpStgVar:
    case kOpSpStgRndv:
    case kOpSpStgRow:
      return stageDeclaration(code);
    case kOpSpSampSize:
      return sampleSize();
    case kOpCorrPearson:
    case kOpCorrKendall:
    case kOpCorrSpearman:
      return correlation(code);
    case kOpSpTableShape:
      return tableShape();
    case kOpSpTableOutc:
      return tableOutcome();
    case kOpSpTableInst:
      return tableInstance();
    case kOpSpTableRndv:
      return tableRandoms();
    case kOpSpDistTable:
      return distributionTable(n);
    default:
      return parametricDistribution(code);
  }
}

// XSTAGESPC: the stage words of the variables are made on the first stage declaration (every
// variable without a stage) and belong to the per-variable family from then on; the stage count
// covers the highest stage declared.
bool StatementRun::haveStageWords(int32_t stage) {
  if (tpo_->SPSTAGES <= 0) {
    const int32_t n = std::max(tpo_->VARCAP, 1);
    if (setBlock(work_, tpo_, kTypeInt, n, &tpo_->VARSTGBLK) != kBlkGranted ||
        setBlock(work_, tpo_, kTypeInt, n, &tpo_->VARSTGMARK) != kBlkGranted) {
      endWith(kExecNoMemory);
      return false;
    }
    for (int64_t j = 1; j <= n; ++j) {
      putBlkInt(work_, tpo_, tpo_->VARSTGBLK, j, MAXINT);
      putBlkInt(work_, tpo_, tpo_->VARSTGMARK, j, 0);
    }
  }
  tpo_->SPSTAGES = std::max(tpo_->SPSTAGES, stage + 1);
  return true;
}

// @SPSTGVAR, @SPSTGRNDV (stage word negated: a random parameter) and @SPSTGROW.
void StatementRun::stageDeclaration(int32_t code) {
  if (!stochasticArguments(2, 2, kExecBadStageUse)) return;
  const int32_t object_kind = code == kOpSpStgRow ? XK_ROW : XK_VAR;
  if (!isNumberArgument(1) || kind_[2] != object_kind) return endWith(kExecBadStageUse);
  int32_t stage = 0;
  if (!wholeValue(val_[1], &stage) || stage < 0 || (code == kOpSpStgRndv && stage == 0)) {
    tpo_->MSGDBL[1] = val_[1];
    return endWith(kExecBadStage);
  }
  const bool row = code == kOpSpStgRow;
  const int32_t i = ref_[2];
  if (row && !haveRowStageWords(work_, tpo_, i)) return endWith(kExecNoMemory);
  if (!haveStageWords(stage)) return;
  const int32_t words = row ? tpo_->ROWSTGBLK : tpo_->VARSTGBLK;
  if (getBlkInt(work_, tpo_, words, i) != MAXINT) {
    tpo_->MSGINT[1] = i;
    return endWith(kExecStageTwice);
  }
  putBlkInt(work_, tpo_, words, i, code == kOpSpStgRndv ? -stage : stage);
  putBlkInt(work_, tpo_, row ? tpo_->ROWSTGMARK : tpo_->VARSTGMARK, i, 1);
  top_ = 0;
}

void StatementRun::sampleSize() {
  if (!stochasticArguments(2, 2, kExecBadSampleSize)) return;
  if (!isNumberArgument(1) || !isNumberArgument(2)) return endWith(kExecBadSampleSize);
  int32_t stage = 0;
  int32_t size = 0;
  if (!wholeValue(val_[1], &stage) || stage < 1) {
    tpo_->MSGDBL[1] = val_[1];
    return endWith(kExecBadStage);
  }
  if (!wholeValue(val_[2], &size)) return endWith(kExecBadSampleSize);
  if (!growBlock(work_, tpo_, kTypeInt, &tpo_->SPSAMPBLK, stage, kListLeast)) {
    return endWith(kExecNoMemory);
  }
  putBlkInt(work_, tpo_, tpo_->SPSAMPBLK, stage, size);
  top_ = 0;
}

void StatementRun::correlation(int32_t code) {
  const int32_t type = kOpCorrPearson - code;
  if (tpo_->SPCORCNT > 0 && type != tpo_->SPCORTYPE) return endWith(kExecCorrelationTypes);
  if (!stochasticArguments(3, 3, kExecBadStageUse)) return;
  if (kind_[1] != XK_VAR || kind_[2] != XK_VAR || !isNumberArgument(3)) {
    return endWith(kExecBadDomainUse);
  }
  const double coefficient = val_[3];
  if (!(coefficient >= -1 && coefficient <= 1) || ref_[1] == ref_[2]) {
    tpo_->MSGDBL[1] = coefficient;
    tpo_->MSGINT[1] = ref_[1];
    tpo_->MSGINT[2] = ref_[2];
    return endWith(kExecBadCorrelation);
  }
  const int64_t at = int64_t{tpo_->SPCORCNT} + 1;
  if (!growBlock(work_, tpo_, kTypeDouble, &tpo_->SPCORBLK, at + 2, 3 * kListLeast)) {
    return endWith(kExecNoMemory);
  }
  putBlkDbl(work_, tpo_, tpo_->SPCORBLK, at, ref_[1]);
  putBlkDbl(work_, tpo_, tpo_->SPCORBLK, at + 1, ref_[2]);
  putBlkDbl(work_, tpo_, tpo_->SPCORBLK, at + 2, coefficient);
  tpo_->SPCORCNT += 3;
  tpo_->SPCORTYPE = type;
  top_ = 0;
}

// A name among the arguments, upper-cased; kExecNameTooLong beyond the longest name.
int32_t StatementRun::argumentName(int32_t e, std::string *name) {
  *name = upperCase(text(e));
  return name->size() > static_cast<size_t>(kNameLen) ? kExecNameTooLong : kExecOk;
}

void StatementRun::releaseArgumentTexts() {
  for (int32_t e = top_; e >= 1; --e) {
    if (isText(e) && isLatestText(ref_[e])) releaseText(ref_[e]);
  }
  top_ = 0;
}

// The random parameters that a distribution is to drive: each must be random and driven by no
// other distribution; false when the run ended.
bool StatementRun::assignRandoms(const std::vector<int32_t> &randoms) {
  for (size_t r = 0; r < randoms.size(); ++r) {
    const int32_t j = randoms[r];
    tpo_->MSGINT[1] = j;
    if (!isRandomStage(variableStage(work_, tpo_, j))) {
      endWith(kExecNotRandom);
      return false;
    }
    if (distributionOf(work_, tpo_, j) != 0 ||
        std::find(randoms.begin(), randoms.begin() + static_cast<int64_t>(r), j) !=
            randoms.begin() + static_cast<int64_t>(r)) {
      endWith(kExecRandomAssigned);
      return false;
    }
  }
  return true;
}

// A distribution record: its number, its outcome table (0 for a parametric one), the attribute
// of its random parameters (0: named one by one), the random parameters and the parameters.
static bool recordDistribution(WORKAREA *work, TPOTYPE *tpo, int32_t number, int32_t table,
                               int32_t attribute, const std::vector<int32_t> &randoms,
                               const std::vector<double> &parameters) {
  std::vector<double> record = {static_cast<double>(number), static_cast<double>(table),
                                static_cast<double>(attribute),
                                static_cast<double>(randoms.size())};
  record.insert(record.end(), randoms.begin(), randoms.end());
  record.insert(record.end(), parameters.begin(), parameters.end());
  const int64_t at = appendData(work, tpo, record);
  return at > 0 && appendEntry(work, tpo, &tpo->SPDSTPOS, &tpo->SPDSTCNT, at);
}

void StatementRun::parametricDistribution(int32_t code) {
  const int32_t d = code == kOpSpDistNorm ? 2 : -32 - code;
  const SpDistributionInfo *info = spDistributionInfo(d);
  if (info == nullptr) return illegal(code);
  const int32_t n = info->parameters;
  if (!stochasticArguments(n + 1, n + 1, kExecBadDistribution)) return;
  for (int32_t e = 1; e <= n; ++e) {
    if (!isNumberArgument(e)) return endWith(kExecBadDistribution);
  }
  if (kind_[n + 1] != XK_VAR) return endWith(kExecBadDistribution);
  if (!assignRandoms({ref_[n + 1]})) return;
  std::vector<double> parameters(val_ + 1, val_ + 1 + n);
  if (const int32_t bad = invalidParameter(d, parameters.data()); bad >= 0) {
    tpo_->MSGDBL[1] = parameters[static_cast<size_t>(bad)];
    return endWith(kExecBadDistParameter);
  }
  // The library takes the triangular distribution's mode last.
  if (d == 4) std::swap(parameters[1], parameters[2]);
  if (!recordDistribution(work_, tpo_, d, 0, 0, {ref_[n + 1]}, parameters)) {
    return endWith(kExecNoMemory);
  }
  top_ = 0;
}

// A new outcome table named `name` whose record starts at `at`; false when the work memory ran
// out.
static bool recordTable(WORKAREA *work, TPOTYPE *tpo, const std::string &name, int64_t at) {
  if (at <= 0 ||
      insertName(work, tpo, tpo->DSTNAMES, name.data(), static_cast<int32_t>(name.size())) != 0) {
    return false;
  }
  return appendEntry(work, tpo, &tpo->SPTABPOS, &tpo->SPTABCNT, at);
}

// A name no outcome table and no distribution instance has.
static bool isNameFree(const WORKAREA *work, const TPOTYPE *tpo, const std::string &name) {
  return findEntry(work, tpo, tpo->DSTNAMES, name) == 0 &&
         findEntry(work, tpo, tpo->BNDNAMES, name) == 0;
}

void StatementRun::tableShape() {
  if (!stochasticArguments(3, 3, kExecBadDistribution)) return;
  if (!isText(1) || !isNumberArgument(2) || !isNumberArgument(3)) {
    return endWith(kExecBadDistribution);
  }
  for (int32_t e = 2; e <= 3; ++e) {
    if (!isWholeAtLeast(val_[e], 1)) {
      tpo_->MSGDBL[1] = val_[e];
      return endWith(kExecBadDistParameter);
    }
  }
  std::string name;
  if (const int32_t status = argumentName(1, &name); status != kExecOk) return endWith(status);
  if (!isNameFree(work_, tpo_, name)) {
    setMessageText(tpo_->MSGTEXT2, name);
    return endWith(kExecNameInUse);
  }
  const auto outcomes = static_cast<int32_t>(std::round(val_[2]));
  const auto randoms = static_cast<int32_t>(std::round(val_[3]));
  // Form, values per outcome, outcomes, outcomes declared, then room for every outcome.
  std::vector<double> record = {kSpTableExplicit, static_cast<double>(randoms),
                                static_cast<double>(outcomes), 0.0};
  record.resize(record.size() + static_cast<size_t>(outcomes) * (randoms + 1), 0.0);
  if (!recordTable(work_, tpo_, name, appendData(work_, tpo_, record))) {
    return endWith(kExecNoMemory);
  }
  releaseArgumentTexts();
}

void StatementRun::tableOutcome() {
  if (!stochasticArguments(2, kWalkStackMax, kExecBadOutcomeUse)) return;
  if (!isText(1)) return endWith(kExecBadOutcomeUse);
  for (int32_t e = 2; e <= top_; ++e) {
    if (!isNumberArgument(e)) return endWith(kExecBadOutcomeUse);
  }
  const std::string name = upperCase(text(1));
  setMessageText(tpo_->MSGTEXT2, name);
  const int32_t t = findEntry(work_, tpo_, tpo_->DSTNAMES, name);
  const int64_t at = spTableStart(work_, tpo_, t);
  if (at < 1 || static_cast<int32_t>(spData(work_, tpo_, at)) != kSpTableExplicit)
    return endWith(kExecNoOutcomeTable);
  const auto k = static_cast<int32_t>(spData(work_, tpo_, at + 1));
  const auto b = static_cast<int32_t>(spData(work_, tpo_, at + 2));
  const auto declared = static_cast<int32_t>(spData(work_, tpo_, at + 3));
  if (top_ - 2 != k || declared >= b) return endWith(kExecOutcomeCount);
  const int64_t outcome = at + 4 + int64_t{declared} * (k + 1);
  for (int32_t e = 2; e <= top_; ++e)
    putBlkDbl(work_, tpo_, tpo_->SPDATBLK, outcome + e - 2, val_[e]);
  putBlkDbl(work_, tpo_, tpo_->SPDATBLK, at + 3, declared + 1);
  releaseArgumentTexts();
}

void StatementRun::tableInstance() {
  if (!stochasticArguments(2, 2, kExecBadInstanceUse)) return;
  if (!isText(1) || !isText(2)) return endWith(kExecBadInstanceUse);
  std::string table;
  std::string instance;
  for (int32_t status : {argumentName(1, &table), argumentName(2, &instance)}) {
    if (status != kExecOk) return endWith(status);
  }
  const int32_t t = findEntry(work_, tpo_, tpo_->DSTNAMES, table);
  if (t == 0) {
    setMessageText(tpo_->MSGTEXT2, table);
    return endWith(kExecNoOutcomeTable);
  }
  if (!isNameFree(work_, tpo_, instance)) {
    setMessageText(tpo_->MSGTEXT2, instance);
    return endWith(kExecNameInUse);
  }
  int32_t instances = tpo_->BNDNAMES.COUNT;
  if (insertName(work_, tpo_, tpo_->BNDNAMES, instance.data(),
                 static_cast<int32_t>(instance.size())) != 0 ||
      !appendEntry(work_, tpo_, &tpo_->SPINSTBLK, &instances, t)) {
    return endWith(kExecNoMemory);
  }
  releaseArgumentTexts();
}

// @SPTABLERNDV names an instance of an outcome table, or the table itself.
void StatementRun::tableRandoms() {
  if (!stochasticArguments(2, kWalkStackMax, kExecBadRandomsUse)) return;
  if (!isText(1)) return endWith(kExecBadRandomsUse);
  std::vector<int32_t> randoms;
  for (int32_t e = 2; e <= top_; ++e) {
    if (kind_[e] != XK_VAR) return endWith(kExecBadRandomsUse);
    randoms.push_back(ref_[e]);
  }
  const std::string name = upperCase(text(1));
  setMessageText(tpo_->MSGTEXT2, name);
  const int32_t instance = findEntry(work_, tpo_, tpo_->BNDNAMES, name);
  const int32_t t = instance > 0 ? blockIntAt(work_, tpo_, tpo_->SPINSTBLK, instance)
                                 : findEntry(work_, tpo_, tpo_->DSTNAMES, name);
  const int64_t at = spTableStart(work_, tpo_, t);
  if (at < 1 || static_cast<int32_t>(spData(work_, tpo_, at)) != kSpTableExplicit)
    return endWith(kExecNoOutcomeTable);
  if (static_cast<int32_t>(randoms.size()) != static_cast<int32_t>(spData(work_, tpo_, at + 1))) {
    return endWith(kExecRandomCount);
  }
  if (!assignRandoms(randoms)) return;
  if (!recordDistribution(work_, tpo_, kSpDistOutcomeTable, t, 0, randoms,
                          {static_cast<double>(instance)})) {
    return endWith(kExecNoMemory);
  }
  releaseArgumentTexts();
}

// @SPDISTTABLE(OUTCOMES, RANDOMS[, PROBABILITIES]): outcomes over (S1, S2) with the random
// parameters an attribute of S2 and the probabilities one of S1, or outcomes over a primitive
// set S with one random parameter and the probabilities an attribute of S.
void StatementRun::distributionTable(int32_t n) {
  if (n != top_ || !stochasticArguments(2, 3, kExecBadDistTable)) {
    if (!done_) endWith(kExecBadDistTable);
    return;
  }
  const bool weighted = top_ == 3;
  if (kind_[1] != XK_ATTREF || (weighted && kind_[3] != XK_ATTREF)) {
    return endWith(kExecBadDistTable);
  }
  const int32_t outcomes = ref_[1];
  const int32_t probabilities = weighted ? ref_[3] : 0;
  const int32_t g = attributeSet(work_, tpo_, outcomes);
  const int32_t dimension = setDimension(work_, tpo_, g);
  const int32_t outcome_set = dimension == 2 ? setParent(work_, tpo_, g, 1) : g;
  int32_t random_attribute = 0;
  std::vector<int32_t> randoms;
  if (dimension == 2 && kind_[2] == XK_ATTREF &&
      attributeSet(work_, tpo_, ref_[2]) == setParent(work_, tpo_, g, 2)) {
    random_attribute = ref_[2];
    randoms = attributeElements(work_, tpo_, random_attribute);
  } else if (dimension == 0 && kind_[2] == XK_VAR) {
    randoms.push_back(ref_[2]);
  } else {
    return endWith(kExecBadDistTable);
  }
  if (weighted && attributeSet(work_, tpo_, probabilities) != outcome_set) {
    return endWith(kExecBadDistTable);
  }
  std::string name = nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, outcomes);
  if (weighted) name += "_" + nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, probabilities);
  if (name.size() > static_cast<size_t>(kNameLen)) return endWith(kExecBadDistTable);
  int32_t t = findEntry(work_, tpo_, tpo_->DSTNAMES, name);
  if (t == 0) {
    // Form, outcome attribute, probability attribute, instances made.
    const std::vector<double> record = {kSpTableFromAttributes, static_cast<double>(outcomes),
                                        static_cast<double>(probabilities), 0.0};
    if (!recordTable(work_, tpo_, name, appendData(work_, tpo_, record))) {
      return endWith(kExecNoMemory);
    }
    t = tpo_->SPTABCNT;
  }
  const int64_t at = spTableStart(work_, tpo_, t);
  const auto made = static_cast<int32_t>(spData(work_, tpo_, at + 3)) + 1;
  const std::string instance = name + "_" + std::to_string(made);
  if (instance.size() > static_cast<size_t>(kNameLen)) return endWith(kExecBadDistTable);
  int32_t instances = tpo_->BNDNAMES.COUNT;
  if (insertName(work_, tpo_, tpo_->BNDNAMES, instance.data(),
                 static_cast<int32_t>(instance.size())) != 0 ||
      !appendEntry(work_, tpo_, &tpo_->SPINSTBLK, &instances, t) ||
      !recordDistribution(work_, tpo_, kSpDistFromAttributes, t, random_attribute, randoms,
                          {static_cast<double>(instances)})) {
    return endWith(kExecNoMemory);
  }
  putBlkDbl(work_, tpo_, tpo_->SPDATBLK, at + 3, made);
  top_ = 0;
}

// ---- Scenario functions ----

// A scenario number of a solved stochastic program's scenarios: the run ends with status 8
// without one, with status 4 for a text.
static bool haveScenarios(const TPOTYPE *tpo) {
  return isStochasticProgram(tpo) && tpo->SPNSCEN >= 1 && isLiveBlock(tpo, tpo->SCENBLK);
}

void StatementRun::scenarioQuery(int32_t code) {
  if (code == kOpSpNumScene) {
    if (!isStochasticProgram(tpo_)) return endWith(kExecBadDomainUse);
    return pushNumber(tpo_->SPNSCEN);
  }
  if (!need(1) || raiseIfSpoilt(top_)) return;
  if (!haveScenarios(tpo_)) return endWith(kExecBadDomainUse);
  if (isText(top_)) return endWith(kExecTextArithmetic);
  int32_t k = 0;
  if (!wholeValue(val_[top_], &k) || k < 1 || k > tpo_->SPNSCEN) {
    tpo_->MSGINT[1] = static_cast<int32_t>(std::clamp(val_[top_], -double{MAXINT}, double{MAXINT}));
    return endWith(kExecScenarioRange);
  }
  const int64_t record = int64_t{tpo_->SCENVARS} + tpo_->SCENROWS + 2;
  setNumber(top_, blockDblAt(work_, tpo_, tpo_->SCENBLK, record * (k - 1) + 1));
}

void StatementRun::loadScenario() {
  ++pos_;
  if (!need(1) || raiseIfSpoilt(top_)) return;
  if (!haveScenarios(tpo_)) return endWith(kExecBadDomainUse);
  if (isText(top_)) return endWith(kExecTextArithmetic);
  int32_t k = 0;
  if (!wholeValue(val_[top_], &k)) return endWith(kExecBadScenarioIndex);
  tpo_->MSGINT[1] = k;
  int32_t outcome = kScenarioLoaded;
  int32_t status = 0;
  SCENLOAD(work_, tpo_, &k, &outcome, &status);
  if (status != 0) return endWith(kExecScenarioRange);
  if ((outcome & kScenarioNoPrimal) != 0) return endWith(kExecNoScenarioSolution);
  --top_;
}
