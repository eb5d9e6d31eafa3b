// Reading the stochastic declarations of engine/state/generator_state.h: the outcome tables and
// distribution records in the distribution data, the elements of the attributes they name, the
// stage words, and the engine's constant table of distribution numbers. Shared by the declaration
// checks and the hand-over to the solver model; every reader returns 0 for an entry outside its
// block.
#ifndef ENGINE_GENERATOR_STOCHASTIC_RECORDS_H
#define ENGINE_GENERATOR_STOCHASTIC_RECORDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

// One row of the distribution table: the declaration, the solver library's distribution code
// and the number of parameters the declaration passes besides its random parameter.
struct SpDistributionInfo {
  const char *declaration;
  int32_t solver_code;  // -1: none (the outcome table forms)
  int32_t parameters;
};
// The row of distribution number d, or null outside 0 to 25.
const SpDistributionInfo *spDistributionInfo(int32_t d);

// Word i (one-based) of the distribution data.
double spData(const WORKAREA *work, const TPOTYPE *tpo, int64_t i);

// Outcome table t: its name (a leading at-sign shown as a blank, as messages show it), its
// form and the position of its record in the distribution data.
std::string spTableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t t);
int32_t spTableStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t t);

// Distribution i as recorded.
struct SpDistributionRecord {
  int32_t number = 0;            // SpDistribution
  int32_t table = 0;             // outcome table, 0 for a parametric distribution
  int32_t random_attribute = 0;  // attribute of the random parameters, 0 = named one by one
  std::vector<int32_t> randoms;  // variable numbers
  int64_t parameters_at = 0;     // position of the first parameter in the distribution data
  // An outcome table's distribution: its instance (entry of BNDNAMES, the record's one word
  // after the random parameters), 0 when it was bound to the table itself.
  int32_t instance = 0;
};
SpDistributionRecord spDistribution(const WORKAREA *work, const TPOTYPE *tpo, int32_t i);
// The name a message gives distribution i: its outcome table's, else its declaration's.
std::string spDistributionName(const WORKAREA *work, const TPOTYPE *tpo,
                               const SpDistributionRecord &record);

// The variables holding the elements of attribute a, member by member.
std::vector<int32_t> attributeElements(const WORKAREA *work, const TPOTYPE *tpo, int32_t a);

// The stage word of variable j (MAXINT = none).
int32_t variableStage(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);
inline bool isRandomStage(int32_t stage) {
  return stage < 0;
}

// Puts the text, blank padded, into a message text field (MSGTEXT, MSGTEXT2).
void setMessageText(char (&field)[kMsgTextLen], const std::string &text);

#endif
