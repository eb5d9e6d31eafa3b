// The checks of the stochastic declarations (see stochastic_checks.h).
#include "engine/generator/stochastic_checks.h"

#include <string>
#include <vector>

#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/generator/stochastic_records.h"

namespace {

constexpr int32_t kKnownStatus = 4;  // a status from 4 up: the variable's value is known
constexpr double kProbabilityTolerance = 0.00001;

// Shows the message and hands the status back, so a check can report and return in one statement.
// The MSG fields that the message uses must be filled before the call.
int32_t fail(TPOTYPE *tpo, int32_t status, int32_t message) {
  showMessage(tpo, message);
  return status;
}

double value(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  return blockDblAt(work, tpo, tpo->VARPRIMAL, j);
}

bool known(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  return blockIntAt(work, tpo, tpo->VARIBLK[kVarStatus], j) >= kKnownStatus;
}

int32_t checkSum(TPOTYPE *tpo, int32_t t, double sum) {
  // The tolerance absorbs rounding: three probabilities of 0.333333 add up to 0.999999 and pass,
  // while 0.9999 fails. A sum that is not a number fails both comparisons and is reported as well.
  if (sum >= 1.0 - kProbabilityTolerance && sum <= 1.0 + kProbabilityTolerance) {
    return kStocChecked;
  }
  setMessageText(tpo->MSGTEXT, spTableName(tpo->WORKADDR, tpo, t));
  tpo->MSGDBL[1] = sum;
  return fail(tpo, kStocProbabilitySum, 303);
}

int32_t checkKnown(WORKAREA *work, TPOTYPE *tpo, int32_t a) {
  // Each element needs a value because the hand-over reads outcomes and probabilities straight
  // from VARPRIMAL. The first element without one ends the check, and the message gets the
  // attribute, not the element.
  for (int32_t j : attributeElements(work, tpo, a)) {
    if (!known(work, tpo, j)) {
      tpo->MSGINT[1] = a;
      return fail(tpo, kStocNonConstantAttribute, 325);
    }
  }
  return kStocChecked;
}

int32_t checkExplicitTable(WORKAREA *work, TPOTYPE *tpo, int32_t t, int64_t at) {
  // Entry at + 1 holds the number k of values per outcome and at + 3 the number of outcomes. From
  // at + 4 on, an outcome takes k + 1 entries with its probability first, so for k = 2 the
  // probabilities lie at at + 4, at + 7 and at + 10.
  const auto k = static_cast<int64_t>(spData(work, tpo, at + 1));
  const auto declared = static_cast<int64_t>(spData(work, tpo, at + 3));
  if (declared < 1) {
    setMessageText(tpo->MSGTEXT, spTableName(work, tpo, t));
    return fail(tpo, kStocNoOutcomes, 304);
  }
  double sum = 0.0;
  for (int64_t o = 0; o < declared; ++o) sum += spData(work, tpo, at + 4 + o * (k + 1));
  return checkSum(tpo, t, sum);
}

int32_t checkAttributeTable(WORKAREA *work, TPOTYPE *tpo, int32_t t, int64_t at) {
  const auto outcomes = static_cast<int32_t>(spData(work, tpo, at + 1));
  const auto probabilities = static_cast<int32_t>(spData(work, tpo, at + 2));
  if (int32_t status = checkKnown(work, tpo, outcomes); status != kStocChecked) return status;
  // Without a probability attribute there is no sum to test; the hand-over then gives all outcomes
  // the same weight.
  if (probabilities < 1) return kStocChecked;
  if (int32_t status = checkKnown(work, tpo, probabilities); status != kStocChecked) {
    return status;
  }
  double sum = 0.0;
  for (int32_t j : attributeElements(work, tpo, probabilities)) sum += value(work, tpo, j);
  return checkSum(tpo, t, sum);
}

int32_t checkTables(WORKAREA *work, TPOTYPE *tpo) {
  for (int32_t t = 1; t <= tpo->SPTABCNT; ++t) {
    const int64_t at = spTableStart(work, tpo, t);
    const int32_t status = static_cast<int32_t>(spData(work, tpo, at)) == kSpTableExplicit
                               ? checkExplicitTable(work, tpo, t, at)
                               : checkAttributeTable(work, tpo, t, at);
    if (status != kStocChecked) return status;
  }
  return kStocChecked;
}

int32_t checkStages(WORKAREA *work, TPOTYPE *tpo, int32_t last_stage) {
  // Stages count from 0 and the stage word of a random parameter is the negated stage, so -2 marks
  // has_random[2]. Entry 0 is there for direct indexing only, as the first stage needs no random
  // parameter.
  std::vector<bool> has_random(static_cast<size_t>(last_stage) + 1, false);
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    const int32_t stage = variableStage(work, tpo, j);
    if (isRandomStage(stage) && -stage <= last_stage)
      has_random[static_cast<size_t>(-stage)] = true;
  }
  for (int32_t s = 1; s <= last_stage; ++s) {
    if (!has_random[static_cast<size_t>(s)]) {
      tpo->MSGINT[1] = s;
      return fail(tpo, kStocStageWithoutRandom, 305);
    }
  }
  return kStocChecked;
}

int32_t checkCorrelations(WORKAREA *work, TPOTYPE *tpo) {
  // Correlations are stored as triples of two variable numbers and a coefficient, all as doubles.
  // The bound skips an incomplete triple at the end: with SPCORCNT 7 the triples at 1 and 4 are
  // checked.
  for (int64_t i = 1; i + 2 <= tpo->SPCORCNT; i += 3) {
    for (int64_t side = 0; side < 2; ++side) {
      const auto j = static_cast<int32_t>(blockDblAt(work, tpo, tpo->SPCORBLK, i + side));
      if (!isRandomStage(variableStage(work, tpo, j))) {
        tpo->MSGINT[1] = j;
        return fail(tpo, kStocCorrelatedNonRandom, 311);
      }
    }
  }
  return kStocChecked;
}

// The random parameters in order of their positions.
std::vector<int32_t> randomParameters(const WORKAREA *work, const TPOTYPE *tpo) {
  // With GENOFFSET 2, NGENCOLS 10 and NRANDOM 3 the first random position is 10, so positions 10
  // to 12 fill entries 0 to 2. An entry whose position no variable holds stays 0.
  const int32_t first = tpo->GENOFFSET + tpo->NGENCOLS - tpo->NRANDOM + 1;
  std::vector<int32_t> randoms(static_cast<size_t>(tpo->NRANDOM > 0 ? tpo->NRANDOM : 0), 0);
  for (int32_t j = 1; j <= tpo->NVARS; ++j) {
    const int32_t p = blockIntAt(work, tpo, tpo->GENPOSBLK, j) - first;
    if (p >= 0 && p < tpo->NRANDOM) randoms[static_cast<size_t>(p)] = j;
  }
  return randoms;
}

int32_t checkAssignments(WORKAREA *work, TPOTYPE *tpo) {
  std::vector<bool> assigned(static_cast<size_t>(tpo->NVARS) + 1, false);
  for (int32_t i = 1; i <= tpo->SPDSTCNT; ++i) {
    for (int32_t j : spDistribution(work, tpo, i).randoms) {
      // Numbers outside 1 to NVARS are ignored here, as they would index beyond the vector.
      if (j >= 1 && j <= tpo->NVARS) assigned[static_cast<size_t>(j)] = true;
    }
  }
  for (int32_t j : randomParameters(work, tpo)) {
    // A 0 from randomParameters, a position without variable, fails like an unassigned parameter,
    // and the message then carries 0.
    if (j < 1 || !assigned[static_cast<size_t>(j)]) {
      tpo->MSGINT[1] = j;
      return fail(tpo, kStocUnassignedRandom, 323);
    }
  }
  return kStocChecked;
}

int32_t checkDistribution(WORKAREA *work, TPOTYPE *tpo, const SpDistributionRecord &d) {
  if (d.random_attribute > 0) {
    const std::vector<int32_t> elements = attributeElements(work, tpo, d.random_attribute);
    // Comparing with the first element is enough to prove one common stage. An attribute without
    // elements skips the loop, so front() is never called on an empty vector.
    for (int32_t j : elements) {
      if (variableStage(work, tpo, j) != variableStage(work, tpo, elements.front())) {
        tpo->MSGINT[1] = d.random_attribute;
        return fail(tpo, kStocAttributeStages, 324);
      }
    }
  }
  const auto found = static_cast<int32_t>(d.randoms.size());
  // Outside outcome tables any positive number of random parameters is accepted, and only an empty
  // list fails, with 1 expected and 0 found. An outcome table fixes the number by its values per
  // outcome: a table with 2 values and 3 parameters fails.
  int32_t expected = found > 0 ? found : 1;
  if (d.number == kSpDistOutcomeTable) {
    expected = static_cast<int32_t>(spData(work, tpo, spTableStart(work, tpo, d.table) + 1));
  }
  if (found == expected) return kStocChecked;
  tpo->MSGINT[1] = expected;
  tpo->MSGINT[2] = found;
  setMessageText(tpo->MSGTEXT2, spDistributionName(work, tpo, d));
  return fail(tpo, kStocRandomCount, 298);
}

int32_t check(WORKAREA *work, TPOTYPE *tpo) {
  // SPSTAGES 0 gives -1, a model that is not stochastic and passes untested; SPSTAGES 1 gives 0,
  // which is refused because no stage is left for random parameters.
  const int32_t last_stage = tpo->SPSTAGES - 1;
  if (last_stage < 0) return kStocChecked;
  if (last_stage == 0) return fail(tpo, kStocOneStage, 307);
  if (int32_t status = checkTables(work, tpo); status != kStocChecked) return status;
  if (int32_t status = checkStages(work, tpo, last_stage); status != kStocChecked) return status;
  if (int32_t status = checkCorrelations(work, tpo); status != kStocChecked) return status;
  if (int32_t status = checkAssignments(work, tpo); status != kStocChecked) return status;
  // The distributions come last. Their parameter counts must be right before the hand-over
  // computes outcome offsets from them.
  for (int32_t i = 1; i <= tpo->SPDSTCNT; ++i) {
    const int32_t status = checkDistribution(work, tpo, spDistribution(work, tpo, i));
    if (status != kStocChecked) return status;
  }
  return kStocChecked;
}

}  // namespace

void CHKSTOC(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  *status = check(work, tpo);
}
