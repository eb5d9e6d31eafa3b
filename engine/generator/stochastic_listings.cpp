// The stage listing of the trace (see stochastic_listings.h).
#include "engine/generator/stochastic_listings.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/stochastic_records.h"

namespace {

// Also the size of the buffers that VARNAME and ROWNAME fill, so a width passed to variableColumn
// must not exceed it; the widths used here are 40, 32 and 20.
constexpr int32_t kNameColumns = 40;
constexpr int32_t kBindingColumns = 32;
const std::string kDashes =
    "   ---------------------------------------"
    "-------------------------";

// Text that already fills the width is returned whole rather than cut, so a large number pushes
// the rest of its line to the right but keeps all its digits.
std::string rightJustified(const std::string &text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The first `columns` characters of a name, blank-filled to that width.
std::string nameColumn(const char *buffer, int32_t length, int32_t columns = kNameColumns) {
  // The clamp turns a negative length into an empty name and cuts a long one: length 45 with 40
  // columns keeps the first 40 characters.
  std::string name(buffer, static_cast<size_t>(std::clamp(length, 0, columns)));
  name.resize(static_cast<size_t>(columns), ' ');
  return name;
}

std::string variableColumn(const WORKAREA *work, const TPOTYPE *tpo, int32_t j,
                           int32_t columns = kNameColumns) {
  char buffer[kNameColumns];
  // The length goes in holding the column width and is read back after the call as the length of
  // the name; nameColumn clamps it again before the buffer is read.
  int32_t length = columns;
  VARNAME(work, tpo, &j, buffer, &length);
  return nameColumn(buffer, length, columns);
}

std::string textColumn(const std::string &text, int32_t columns) {
  return nameColumn(text.data(), static_cast<int32_t>(text.size()), columns);
}

// value in generic notation with `digits` significant digits, right-justified in `width`.
std::string genericNumber(double value, int digits, size_t width) {
  // to_chars writes no terminating null, so the string is built from the returned end pointer.
  // With 3 digits and width 10, 1234 becomes "1.23e+03" after two blanks. The callers ask for 3 or
  // 4 digits, which fit easily in 64 characters.
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  return rightJustified(std::string(text, result.ptr), width);
}

std::string rowColumn(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  char buffer[kNameColumns];
  int32_t length = kNameColumns;
  ROWNAME(work, tpo, &i, buffer, &length);
  return nameColumn(buffer, length);
}

const char *stageType(int32_t word) {
  // Must be tested first: MAXINT is positive, so isRandomStage would report it as not random and
  // an undetermined stage would show as "SP".
  if (word == MAXINT) return "??";
  return isRandomStage(word) ? "RV" : "SP";
}

// Yields MAXINT, as variableStage does for variables, when the stage block is not live or is too
// short for row i; the listing then prints that number as the stage.
int32_t rowStage(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  if (!isLiveBlock(tpo, tpo->ROWSTGBLK) || i > blkWords(tpo, tpo->ROWSTGBLK)) return MAXINT;
  return getBlkInt(work, tpo, tpo->ROWSTGBLK, i);
}

std::string variableLine(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  const int32_t word = variableStage(work, tpo, j);
  const int32_t stage = word < 0 ? -word : word;
  return rightJustified(std::to_string(j), 10) + ")   " + stageType(word) + "   " +
         rightJustified(std::to_string(stage), 6) + "   " + variableColumn(work, tpo, j);
}

// The rows after the fixed rows but the objective, numbered from 1.
void rowLines(WORKAREA *work, TPOTYPE *tpo) {
  int32_t k = 0;
  // Walks positions, not row numbers, so the rows come out in the order of the generated model.
  for (int32_t p = tpo->GENOFFSET + 1; p <= tpo->NROWS; ++p) {
    const int32_t i = rowAtPosition(work, tpo, p);
    // Skipped rows do not advance k, so the printed numbers have no gaps. With GENOFFSET 2 and the
    // objective at position 3, the row at position 4 is printed as 1.
    if (i < 1 || i > tpo->NROWS || i == tpo->OBJROW) continue;
    outputLine(tpo, tpo->OUTUNIT,
               rightJustified(std::to_string(++k), 10) + ")   " +
                   rightJustified(std::to_string(rowStage(work, tpo, i)), 6) + "   " +
                   rowColumn(work, tpo, i));
  }
}

// Prints the complete listing through one call of run. It borrows both pointers and keeps no other
// state, so each section reads the model tables afresh.
class DataListing {
 public:
  DataListing(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}

  void run() {
    section("   STOCHASTIC PROGRAMMING DATA:");
    list("   NUMBER OF STAGES: " + std::to_string(tpo_->SPSTAGES));
    // Two passes over the variables, each under its own heading: first the ones that are not
    // random, which include those without a determined stage, then the random ones.
    variables(false);
    variables(true);
    section("   CONSTRAINT STAGE   NAME");
    rowLines(work_, tpo_);
    section("   DISTRIBUTIONS DEFINED:");
    definitions();
    section("   RANDOM VARIABLES          BOUND TO LIVE DISTRIBUTION");
    randomVariables();
    section("   LIVE DISTRIBUTIONS (I.E., DIST & RV BINDINGS):");
    liveDistributions();
    correlations();
  }

 private:
  void list(const std::string &text) { outputListText(tpo_, tpo_->OUTUNIT, text); }
  void line(const std::string &text) { outputLine(tpo_, tpo_->OUTUNIT, text); }
  void section(const std::string &heading) {
    outputBlankLine(tpo_, tpo_->OUTUNIT);
    list(heading);
    list(kDashes);
  }
  std::string counted(int32_t value) const { return rightJustified(std::to_string(value), 3); }

  void variables(bool random) {
    section("   VARIABLE  TYPE  STAGE   NAME");
    for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
      // The stage word decides the pass, so each variable appears in exactly one of the two lists.
      if (isRandomStage(variableStage(work_, tpo_, j)) == random) {
        line(variableLine(work_, tpo_, j));
      }
    }
  }

  // The parametric distributions, then the outcome tables, numbered in that order.
  void definitions() {
    // This counter is not the record number that the live distributions section prints. If record
    // 1 is bound to an outcome table and record 2 is parametric, record 2 is DIST 1 here but
    // number 2 there.
    int32_t n = 0;
    for (int32_t i = 1; i <= tpo_->SPDSTCNT; ++i) {
      const SpDistributionRecord d = spDistribution(work_, tpo_, i);
      // Records bound to outcome tables are left to the second loop, which lists a table once
      // however many records use it. The test also keeps unknown numbers, for which
      // spDistributionInfo returns null, from the dereference below.
      if (d.number < kSpDistFirstParametric || d.number > kSpDistLastParametric) continue;
      const SpDistributionInfo *info = spDistributionInfo(d.number);
      // The + 1 skips the at-sign that starts each declaration in the table.
      std::string text = "    DIST:" + counted(++n) +
                         "   TYPE: " + textColumn(info->declaration + 1, 16) + "   PARAMS: ";
      for (int32_t k = 0; k < std::min(info->parameters, 5); ++k) {
        text += genericNumber(spData(work_, tpo_, d.parameters_at + k), 3, 10);
      }
      line(text);
      line("    NAME: " + textColumn(info->declaration + 1, kNameColumns));
      outputBlankLine(tpo_, tpo_->OUTUNIT);
    }
    for (int32_t t = 1; t <= tpo_->SPTABCNT; ++t) {
      table(++n, t);
      outputBlankLine(tpo_, tpo_->OUTUNIT);
    }
  }

  // The first word of a table's record is its form, and the form decides what the following words
  // mean. An attribute table holds the outcome attribute, the probability attribute (0 when
  // outcomes are equally likely) and the USED word; an explicit one holds values per outcome,
  // outcomes and declared outcomes, then the outcomes themselves.
  void table(int32_t n, int32_t t) {
    const int64_t at = spTableStart(work_, tpo_, t);
    const std::string name = spTableName(work_, tpo_, t);
    if (static_cast<int32_t>(spData(work_, tpo_, at)) != kSpTableExplicit) {
      const auto outcomes = static_cast<int32_t>(spData(work_, tpo_, at + 1));
      const auto probabilities = static_cast<int32_t>(spData(work_, tpo_, at + 2));
      line("    DIST:" + counted(n) + "   TYPE: ATTRIBUTE-BASED TABLE   OUTCOME ATTR: " +
           nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, outcomes) + "   PROB ATTR: " +
           (probabilities > 0 ? nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, probabilities)
                              : std::string("EQUI-PROBABLE")) +
           "   USED: " + std::to_string(static_cast<int32_t>(spData(work_, tpo_, at + 3))));
      return;
    }
    const auto values = static_cast<int32_t>(spData(work_, tpo_, at + 1));
    const auto outcomes = static_cast<int32_t>(spData(work_, tpo_, at + 2));
    const auto declared = static_cast<int32_t>(spData(work_, tpo_, at + 3));
    line("    DIST:" + counted(n) + "   TYPE:" + counted(kSpDistOutcomeTable) + "   DIM:" +
         counted(values) + "   SCENES:" + counted(outcomes) + "   DECLARED:" + counted(declared));
    line("    NAME: " + textColumn(name, kNameColumns));
    line("   SCENARIOS:");
    line("   PROB, X(1),...,X(N):");
    // Runs over the declared outcomes, not the table's full outcome count, so a partly filled
    // table lists just the outcomes given so far.
    for (int32_t o = 0; o < declared; ++o) {
      // An outcome takes values + 1 words, its probability first, after four header words. With 2
      // values, the second outcome (o = 1) has its probability at at + 7 and its values at at + 8
      // and at + 9.
      const int64_t first = at + 4 + int64_t{o} * (values + 1);
      std::string text = genericNumber(spData(work_, tpo_, first), 4, 12);
      for (int32_t k = 1; k <= values; ++k) {
        text += genericNumber(spData(work_, tpo_, first + k), 4, 15);
      }
      line(text);
    }
  }

  // Each random variable with the live distribution that holds it.
  void randomVariables() {
    for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
      if (!isRandomStage(variableStage(work_, tpo_, j))) continue;
      int32_t live = 0;
      // The search stops at the first record that names j, so a variable held by several records
      // shows the lowest record number. A record is decoded anew for each variable tried, so the
      // cost grows with variables times distributions.
      for (int32_t i = 1; i <= tpo_->SPDSTCNT && live == 0; ++i) {
        const std::vector<int32_t> randoms = spDistribution(work_, tpo_, i).randoms;
        if (std::find(randoms.begin(), randoms.end(), j) != randoms.end()) live = i;
      }
      line(rightJustified(std::to_string(j), 10) + ")   " +
           variableColumn(work_, tpo_, j, kBindingColumns) +
           (live > 0 ? rightJustified(std::to_string(live), 10) : "   *** UNMAPPED ***"));
    }
  }

  void liveDistributions() {
    for (int32_t i = 1; i <= tpo_->SPDSTCNT; ++i) {
      const SpDistributionRecord d = spDistribution(work_, tpo_, i);
      // Without an instance the name stays empty and its column prints blank.
      const std::string instance =
          d.instance > 0 ? nameTableEntry(work_, tpo_, tpo_->BNDNAMES, d.instance) : "";
      line(rightJustified(std::to_string(i), 10) + ")   " +
           textColumn(spDistributionName(work_, tpo_, d), kBindingColumns) + "      " +
           textColumn(instance, kBindingColumns));
      for (int32_t j : d.randoms) {
        list(std::string(15, ' ') + variableColumn(work_, tpo_, j, kBindingColumns));
      }
    }
  }

  void correlations() {
    // The block holds three words per correlation: two variable numbers and the coefficient.
    // SPCORCNT counts words, so 6 means two correlations, and leftover words short of a full
    // triple are dropped.
    const int32_t count = tpo_->SPCORCNT / 3;
    if (count < 1) return;
    // By the correlation type the model declared (ZK_CORR_PEARSON, _KENDALL, _SPEARMAN).
    constexpr const char *kTypes[] = {"PEARSON", "KENDALL", "SPEARMAN"};
    const int32_t type = tpo_->SPCORTYPE;
    outputBlankLine(tpo_, tpo_->OUTUNIT);
    // The range test guards the array index; another type prints as UNKNOWN and the matrix still
    // follows.
    list(std::string("   CORRELATION TYPE: ") +
         (type >= 0 && type <= 2 ? kTypes[type] : "UNKNOWN"));
    list("   CORRELATION MATRIX:");
    list("   VAR1   VAR2   CORRELATION");
    list(kDashes);
    for (int32_t c = 0; c < count; ++c) {
      // One-based position of the triple: c = 0 reads words 1 to 3, c = 1 words 4 to 6. The 64-bit
      // product keeps a large count from overflowing.
      const int64_t at = 3 * int64_t{c} + 1;
      const auto first = static_cast<int32_t>(blockDblAt(work_, tpo_, tpo_->SPCORBLK, at));
      const auto second = static_cast<int32_t>(blockDblAt(work_, tpo_, tpo_->SPCORBLK, at + 1));
      list("   " + variableColumn(work_, tpo_, first, 20) + "   " +
           variableColumn(work_, tpo_, second, 20) + "   " +
           genericNumber(blockDblAt(work_, tpo_, tpo_->SPCORBLK, at + 2), 4, 12));
    }
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
};

}  // namespace

void SPSTAGELIST(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->SPSTAGES <= 0) return;
  const auto list = [tpo](const std::string &text) { outputListText(tpo, tpo->OUTUNIT, text); };
  outputBlankLine(tpo, tpo->OUTUNIT);
  list("   VARIABLE  TYPE  STAGE   NAME");
  list(kDashes);
  // All variables in one run by number, random and staged ones mixed, unlike SPDATALIST, which
  // separates them.
  for (int32_t j = 1; j <= tpo->NVARS; ++j)
    outputLine(tpo, tpo->OUTUNIT, variableLine(work, tpo, j));
  outputBlankLine(tpo, tpo->OUTUNIT);
  list("   CONSTRAINT STAGE   NAME");
  list(kDashes);
  rowLines(work, tpo);
}

void SPDATALIST(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->SPSTAGES <= 0) return;
  DataListing(work, tpo).run();
}
