// The working record of one STOCH file read, shared by the reader's state machine
// (smps_stoch.cpp) and its entry lines and pending events (smps_entries.cpp).
#ifndef STOCHASTIC_SMPS_STOCH_INT_H
#define STOCHASTIC_SMPS_STOCH_INT_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/stoc_record.h"
#include "stochastic/smps_lines.h"

struct SolverModel;

// A discrete independent parameter whose outcomes are still being read.
struct PendingIndep {
  int modify_rule = 0;
  int row = 0;
  int col = 0;
  std::vector<double> probs;
  std::vector<double> values;
};

// An explicit scenario whose entries are still being read.
struct PendingScenario {
  int modify_rule = 0;
  int scenario = 0;
  int parent = -1;
  int stage = 0;
  double prob = 0;
  std::vector<int> rows;
  std::vector<int> cols;
  std::vector<double> values;
};

// A chance constraint whose rows are still being read.
struct PendingChance {
  int sense = 'G';
  double prob = 0;
  std::vector<int> rows;
};

// Names in the order they were given, with their index.
struct NameList {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> index;
  // The index of `name`, -1 when it was not given.
  int find(const std::string &name) const {
    const auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
  }
};

// The longest block name the format allows.
constexpr size_t kBlockNameMax = 15;

struct StochRead {
  StocData *sd = nullptr;
  SolverModel *model = nullptr;
  bool instruction_core = false;  // the core is held as instruction lists
  LineFile in;
  StochCounts counts;
  int dist_code = 0;  // of the current section's header word
  int modify_rule = 0;
  NameList scenarios;
  NameList chance_names;
  // The unfinished events; dropped with the read, so a failed read adds nothing later.
  std::unique_ptr<PendingIndep> indep;
  std::unique_ptr<PendingBlock> block;
  std::string block_name;
  std::unique_ptr<PendingScenario> scenario;
  std::unique_ptr<PendingChance> chance;
};

// F1 .. F6 of the current line (k counted from 1); null when the line has no such field.
inline const char *stoch_field(const StochRead &r, int k) {
  return r.in.reader.fields[k - 1];
}

// The entry lines (smps_entries.cpp). Each returns 0 or the code that ends the read.
int spexio_indep_entry(StochRead &r);
int spexio_block_line(StochRead &r);
int spexio_block_entry(StochRead &r);
int spexio_scenario_entry(StochRead &r);
int spexio_individual_chance_line(StochRead &r);
// Adds the pending scenario (when there is one) and drops it.
int spexio_add_pending_scenario(StochRead &r);
// Adds the pending chance constraint (when there is one) and drops it; logs a failure.
int spexio_add_pending_chance(StochRead &r);
// Adds every unfinished event, in the order discrete parameter, block, scenario, chance
// constraint; the first error ends it.
int spexio_flush_pending(StochRead &r);
// The row of a name in the core, with the lookup's code (2069, 2009).
int spexio_row_of(StochRead &r, const char *name, int *row);

#endif
