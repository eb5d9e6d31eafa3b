// Reading the stochastic declarations (see stochastic_records.h).
#include "engine/generator/stochastic_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"

namespace {

// Indexed by distribution number; the codes are the solver library's distribution codes.
const SpDistributionInfo kDistributions[] = {
    {"@SPDISTTABLE", -1, 0}, {"@SPTABLESHAPE", -1, 0}, {"@SPDISTNORM", 811, 2},
    {"@SPDISTUNIF", 816, 2}, {"@SPDISTTRIA", 815, 3},  {"@SPDISTBINO", 701, 2},
    {"@SPDISTPOIS", 706, 1}, {"@SPDISTCHIS", 803, 1},  {"@SPDISTEXPO", 804, 1},
    {"@SPDISTFDST", 805, 2}, {"@SPDISTGEOM", 705, 1},  {"@SPDISTHYPG", 708, 3},
    {"@SPDISTSTUT", 814, 1}, {"@SPDISTNEGB", 704, 2},  {"@SPDISTLOGR", 707, 1},
    {"@SPDISTBETA", 801, 2}, {"@SPDISTCACY", 802, 2},  {"@SPDISTGAMM", 806, 2},
    {"@SPDISTGMBL", 807, 2}, {"@SPDISTLAPL", 808, 2},  {"@SPDISTLOGN", 809, 2},
    {"@SPDISTLGST", 810, 2}, {"@SPDISTPRTO", 812, 2},  {"@SPDISTSTPA", 813, 1},
    {"@SPDISTWEIB", 817, 2}, {"@SPDISTWLCX", 818, 1},
};

// Converts a data word to an integer, dropping the fraction (2.9 gives 2). The test comes first
// because casting a NaN, an infinity or a value beyond the int32_t range is undefined; such a word
// reads as 0.
int32_t whole(double v) {
  return std::isfinite(v) && std::fabs(v) < MAXINT ? static_cast<int32_t>(v) : 0;
}

}  // namespace

const SpDistributionInfo *spDistributionInfo(int32_t d) {
  if (d < kSpDistFromAttributes || d > kSpDistLastParametric) return nullptr;
  return &kDistributions[d];
}

double spData(const WORKAREA *work, const TPOTYPE *tpo, int64_t i) {
  // Position 0 is what spTableStart returns for an unknown table, and it reads as 0.0 here instead
  // of touching the block.
  if (i < 1 || i > tpo->SPDATCNT) return 0.0;
  return blockDblAt(work, tpo, tpo->SPDATBLK, i);
}

std::string spTableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t t) {
  std::string name = nameTableEntry(work, tpo, tpo->DSTNAMES, t);
  // The at-sign is replaced, not removed, so the name keeps its length and starts with a blank.
  if (!name.empty() && name.front() == '@') name.front() = ' ';
  return name;
}

int32_t spTableStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t t) {
  if (t < 1 || t > tpo->SPTABCNT) return 0;
  return blockIntAt(work, tpo, tpo->SPTABPOS, t);
}

// Decodes a record of variable length: number, table, random attribute, count k, then k variable
// numbers, then the parameters. With the record at 10 and k = 2, the variables are at 14 and 15
// and parameters_at is 16. An index out of range gives the default record, with no random
// variables.
SpDistributionRecord spDistribution(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  SpDistributionRecord record;
  if (i < 1 || i > tpo->SPDSTCNT) return record;
  const int64_t at = blockIntAt(work, tpo, tpo->SPDSTPOS, i);
  record.number = whole(spData(work, tpo, at));
  record.table = whole(spData(work, tpo, at + 1));
  record.random_attribute = whole(spData(work, tpo, at + 2));
  const int32_t k = whole(spData(work, tpo, at + 3));
  for (int32_t r = 1; r <= k; ++r) record.randoms.push_back(whole(spData(work, tpo, at + 3 + r)));
  // A negative count adds no variables in the loop above and must not move the parameter position
  // back either.
  record.parameters_at = at + 4 + (k > 0 ? k : 0);
  // Only the two table forms keep an instance in this word; in a parametric record the same
  // position holds the first parameter.
  if (record.number == kSpDistOutcomeTable || record.number == kSpDistFromAttributes) {
    record.instance = whole(spData(work, tpo, record.parameters_at));
  }
  return record;
}

std::string spDistributionName(const WORKAREA *work, const TPOTYPE *tpo,
                               const SpDistributionRecord &record) {
  // The table takes precedence, since its name tells apart distributions that share one number. A
  // parametric name keeps its at-sign, and an unknown number gives an empty name.
  if (record.table > 0) return spTableName(work, tpo, record.table);
  const SpDistributionInfo *info = spDistributionInfo(record.number);
  return info != nullptr ? info->declaration : std::string();
}

std::vector<int32_t> attributeElements(const WORKAREA *work, const TPOTYPE *tpo, int32_t a) {
  std::vector<int32_t> elements;
  // An attribute without a set gives an empty list, so callers need no separate test.
  const int32_t g = attributeSet(work, tpo, a);
  if (g < 1) return elements;
  const int32_t members = setMembers(work, tpo, g);
  for (int32_t m = 1; m <= members; ++m) {
    elements.push_back(static_cast<int32_t>(attributeVariable(work, tpo, g, a, m)));
  }
  return elements;
}

int32_t variableStage(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  // A block that is not live or is too short means no stage was recorded, which is reported as
  // MAXINT and not 0.
  if (!isLiveBlock(tpo, tpo->VARSTGBLK) || j < 1 || j > blkWords(tpo, tpo->VARSTGBLK)) {
    return MAXINT;
  }
  return getBlkInt(work, tpo, tpo->VARSTGBLK, j);
}

void setMessageText(char (&field)[kMsgTextLen], const std::string &text) {
  // The field is blank-filled first and gets no terminating null; text longer than the field is
  // cut.
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}
