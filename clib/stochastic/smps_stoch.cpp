// The STOCH file of an SMPS or SMPI set: a state machine over its lines. Section headers switch
// the state and complete what is pending, "SC", "JG", "JL", "G" and "L" lines begin scenarios
// and chance constraints, and entry lines go to smps_entries.cpp.
#include <cstring>
#include <string>

#include "core/error_path.h"
#include "io/mpsread.h"
#include "model/model_stats.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "stochastic/c_dump.h"
#include "stochastic/smps_read.h"
#include "stochastic/smps_stoch_int.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The section argument of spexio_distribution_code for a BLOCKS header.
constexpr int kBlocksSection = 19;

// kScenarios means the header was read but no SC line yet; kScenario means entry lines have a
// scenario to go to. Likewise only kJoint takes row lines. Once in a scenario or chance state, the
// reader cannot return to DISTRIB, INDEP or BLOCKS.
enum class StochState {
  kOpening,
  kFirstSection,
  kDistrib,
  kIndep,
  kBlocks,  // before and after the first BL line alike
  kScenarios,
  kScenario,
  kChance,
  kJoint,
  kIndividual,
  kEnd
};

// A missing field is null and matches no word, so callers may compare optional fields directly.
bool is(const char *field, const char *word) {
  return field && std::strcmp(field, word) == 0;
}

bool is_any(const char *f, std::initializer_list<const char *> words) {
  for (const char *w : words)
    if (is(f, w)) return true;
  return false;
}

// Keywords that have no place after a scenario or a chance constraint.
bool is_misplaced(const char *f) {
  return is_any(f, {"DISTRIB", "INDEP", "BLOCKS", "SCENARIOS", "BL", "CR", "SPARS", "SVARS"});
}

// Both callers of open_section have already checked the keyword, so whatever is left here is
// SCENARIOS.
StochState header_state(const char *f) {
  if (is(f, "DISTRIB")) return StochState::kDistrib;
  if (is(f, "INDEP")) return StochState::kIndep;
  if (is(f, "BLOCKS")) return StochState::kBlocks;
  return StochState::kScenarios;
}

// A missing or unknown word gives 0 and is not an error.
int modify_rule_of(const char *word) {
  if (is(word, "ADD")) return 1;
  if (is(word, "MULTIPLY")) return 2;
  return 0;
}

// Takes the distribution word from field 2 and the modify rule from field 3. After "SCENARIOS
// DISCRETE ADD", modify_rule is 1, and new_scenario copies it into each scenario begun under that
// header.
void open_section(StochRead &r, StochState *state) {
  const char *f1 = stoch_field(r, 1);
  const char *word = stoch_field(r, 2) ? stoch_field(r, 2) : "";
  *state = header_state(f1);
  r.dist_code = spexio_distribution_code(word, *state == StochState::kBlocks ? kBlocksSection : 0);
  r.modify_rule = modify_rule_of(stoch_field(r, 3));
}

// Completes the scenario before it, then begins one from "SC name parent probability stage". The
// entry lines that follow belong to this pending scenario, which reaches the event tree only at
// the next SC line or at a flush.
int new_scenario(StochRead &r) {
  ZK_CALL(spexio_add_pending_scenario(r));
  const char *name = stoch_field(r, 2);
  const char *parent_name = stoch_field(r, 3);
  if (!name || !parent_name) return ZKERR_STOC_STOC_ERROR;
  // A repeated name is refused, and so is a scenario beyond the number of SC lines the pre-scan
  // found.
  if (r.scenarios.find(name) >= 0 ||
      static_cast<int>(r.scenarios.names.size()) >= r.counts.scenarios)
    return ZKERR_INTERNAL_ERROR;
  const int number = static_cast<int>(r.scenarios.names.size());
  // The name is registered before the remaining fields are checked. If one of them fails,
  // keep_names cuts the list back to the scenarios really added.
  r.scenarios.index.emplace(name, number);
  r.scenarios.names.emplace_back(name);
  int parent = r.scenarios.find(parent_name);
  // ROOT leaves the parent negative. A parent named only further down the file is not in the index
  // yet and ends the read here.
  if (parent < 0 && !is(parent_name, "ROOT")) return ZKERR_STOC_MISSING_ROOT;
  if (!stoch_field(r, 4)) return ZKERR_STOC_STOC_ERROR;
  int stage = -1;
  ZK_CALL(stoc_stage_index(r.model, stoch_field(r, 5), &stage));
  r.scenario = std::make_unique<PendingScenario>();
  r.scenario->modify_rule = r.modify_rule;
  r.scenario->scenario = number;
  r.scenario->parent = parent;
  r.scenario->stage = stage;
  r.scenario->prob = spexio_number(stoch_field(r, 4));
  return 0;
}

// The name is in field 3 and the probability in field 4. The rows arrive one per line afterwards
// through joint_row, so the constraint stays pending until the next chance line or a flush.
int new_joint_chance(StochRead &r) {
  ZK_CALL(spexio_add_pending_chance(r));
  const char *name = stoch_field(r, 3);
  if (!name || !stoch_field(r, 4)) return ZKERR_STOC_STOC_ERROR;
  if (r.chance_names.find(name) >= 0 ||
      static_cast<int>(r.chance_names.names.size()) >= r.counts.chance)
    return ZKERR_INTERNAL_ERROR;
  r.chance_names.index.emplace(name, static_cast<int>(r.chance_names.names.size()));
  r.chance_names.names.emplace_back(name);
  r.chance = std::make_unique<PendingChance>();
  r.chance->sense = is(stoch_field(r, 1), "JG") ? 'G' : 'L';
  r.chance->prob = spexio_number(stoch_field(r, 4));
  return 0;
}

int joint_row(StochRead &r) {
  const char *f1 = stoch_field(r, 1);
  // The objective's name is tested before the lookup so that it gets its own code, not the general
  // format error given to other negative positions.
  if (is(f1, r.model->obj_name)) return ZKERR_NOT_SUPPORTED;
  int row = -1;
  ZK_CALL(spexio_row_of(r, f1, &row));
  if (row < 0) return ZKERR_STOC_STOC_ERROR;
  if (!r.chance) return ZKERR_INTERNAL_ERROR;
  r.chance->rows.push_back(row);
  return 0;
}

// A chance line in any chance state: JG/JL begin a joint constraint, G/L an individual one.
int chance_line(StochRead &r, StochState *state) {
  const char *f1 = stoch_field(r, 1);
  if (is_any(f1, {"JG", "JL"})) {
    *state = StochState::kJoint;
    return new_joint_chance(r);
  }
  *state = StochState::kIndividual;
  // After a G or L line the state is no longer kJoint, so a bare row line that follows is refused.
  return spexio_individual_chance_line(r);
}

bool is_chance_keyword(const char *f) {
  return is_any(f, {"JG", "JL", "G", "L"});
}

// The lines of the INDEP, BLOCKS and DISTRIB sections after their header.
int event_section_line(StochRead &r, StochState *state) {
  const char *f1 = stoch_field(r, 1);
  const bool distrib = *state == StochState::kDistrib;
  if (is(f1, "ENDATA") || is(f1, "CHANCE")) {
    // The last event is completed only when something follows it, so the flush must come before
    // the state changes.
    ZK_CALL(spexio_flush_pending(r));
    *state = is(f1, "ENDATA") ? StochState::kEnd : StochState::kChance;
    return 0;
  }
  // These three sections may follow one another in any order and repeat; SCENARIOS may only be the
  // first section.
  if (is_any(f1, {"DISTRIB", "INDEP", "BLOCKS"})) {
    ZK_CALL(spexio_flush_pending(r));
    open_section(r, state);
    return 0;
  }
  if (*state == StochState::kBlocks) {
    if (is_any(f1, {"SCENARIOS", "CR", "SPARS", "SVARS"})) return ZKERR_STOC_STOC_ERROR;
    return is(f1, "BL") ? spexio_block_line(r) : spexio_block_entry(r);
  }
  if (is_any(f1, {"SCENARIOS", "BL"})) {
    // The event read so far is still added before the read fails; an error from that flush is
    // returned instead.
    ZK_CALL(spexio_flush_pending(r));
    return ZKERR_STOC_STOC_ERROR;
  }
  return distrib ? 0 : spexio_indep_entry(r);
}

// Needs a first field: the opening state passes it straight to strncmp. read_lines checks this
// before each call.
int stoch_line(StochRead &r, StochState *state) {
  const char *f1 = stoch_field(r, 1);
  switch (*state) {
    case StochState::kOpening:
      // Only the first four characters count, so "STOCH" opens the file as well as "STOC".
      if (std::strncmp(f1, "NAME", 4) != 0 && std::strncmp(f1, "STOC", 4) != 0)
        return ZKERR_STOC_MISSING_TOKEN;
      if (stoch_field(r, 2)) r.sd->stoc_problem_name = stoch_field(r, 2);
      *state = StochState::kFirstSection;
      return 0;
    case StochState::kFirstSection:
      if (!is_any(f1, {"DISTRIB", "INDEP", "BLOCKS", "SCENARIOS"})) return ZKERR_STOC_STOC_ERROR;
      open_section(r, state);
      return 0;
    case StochState::kDistrib:
    case StochState::kIndep:
    case StochState::kBlocks:
      return event_section_line(r, state);
    case StochState::kScenarios:
    case StochState::kScenario:
      if (is(f1, "ENDATA") || is(f1, "CHANCE")) {
        ZK_CALL(spexio_flush_pending(r));
        *state = is(f1, "ENDATA") ? StochState::kEnd : StochState::kChance;
        return 0;
      }
      if (is(f1, "SC")) {
        *state = StochState::kScenario;
        return new_scenario(r);
      }
      // Before the first SC line there is no scenario to hold an entry. After it, any first field
      // that is not a misplaced keyword is taken as an entry.
      if (*state == StochState::kScenarios || is_misplaced(f1)) return ZKERR_STOC_STOC_ERROR;
      return spexio_scenario_entry(r);
    case StochState::kChance:
    case StochState::kJoint:
    case StochState::kIndividual:
      if (is(f1, "ENDATA")) {
        ZK_CALL(spexio_flush_pending(r));
        *state = StochState::kEnd;
        return 0;
      }
      // Keywords are tested before row names, so within a chance section a row called "G" would be
      // read as the start of an individual constraint.
      if (is_chance_keyword(f1)) return chance_line(r, state);
      if (*state == StochState::kJoint && !is_misplaced(f1)) return joint_row(r);
      return ZKERR_STOC_STOC_ERROR;
    default:
      return ZKERR_STOC_STOC_ERROR;
  }
}

int read_lines(StochRead &r) {
  StochState state = StochState::kOpening;
  for (;;) {
    spexio_read_line(r.in.file, &r.in.chunk, &r.in.reader);
    // The file must finish with ENDATA; running out of lines first is an error even when every
    // section was complete.
    if (!r.in.has_line()) return ZKERR_STOC_STOC_ERROR;
    // The copied line was cut at kLineMaxLength characters, so its last field could be incomplete;
    // it is refused before being split.
    if (r.in.reader.too_long) return ZKERR_STOC_STOC_ERROR;
    spexio_split_six_fields(&r.in.reader);
    // Data without a field (a line that begins with a NUL byte) is no line of the format.
    if (!stoch_field(r, 1))
      return state == StochState::kOpening ? ZKERR_STOC_MISSING_TOKEN : ZKERR_STOC_STOC_ERROR;
    ZK_CALL(stoch_line(r, &state));
    if (state == StochState::kEnd) return 0;
  }
}

// The names of the scenarios and chance constraints that were added, also after a failure.
void keep_names(StochRead &r) {
  // Names are registered at the SC line but scenarios are added later. If names A, B and C were
  // read and the tree counts two scenarios, C is dropped.
  const size_t scenarios = static_cast<size_t>(r.sd->event_tree.scenario_count);
  if (r.scenarios.names.size() > scenarios) r.scenarios.names.resize(scenarios);
  if (!r.scenarios.names.empty()) spex_set_scenario_names(r.sd, std::move(r.scenarios.names));
  // The same trimming applies to chance constraints, with the number of stored sets as the limit.
  const size_t sets = r.sd->chance_sets.size();
  if (r.chance_names.names.size() > sets) r.chance_names.names.resize(sets);
  if (!r.chance_names.names.empty()) r.sd->chance_set_names = std::move(r.chance_names.names);
}

void report_failure(StochRead &r, int rc) {
  const bool has_line = r.in.chunk.line_number > 0 && r.in.reader.start;
  const int line = has_line ? r.in.chunk.line_number : 0;
  mpsread_set_file_error(r.model, line, has_line ? spexio_line_text(r.in.reader).c_str() : "");
  spex_log(r.sd, 2, "\nError %d in data file on line %d.\n", rc, line);
}

int read_file(StochRead &r, const char *path) {
  r.in.file = std::fopen(path, "rb");
  // This return skips report_failure, so a file that cannot be opened leaves no line in the
  // model's file error.
  if (!r.in.file) return ZKERR_STOC_CANNOT_OPEN_STOC;
  // The counts must exist before the main pass, because new_scenario and new_joint_chance use them
  // as limits.
  spexio_prescan_stoch(r.in.file, &r.in.chunk, &r.in.reader, &r.counts);
  r.in.reader.start = nullptr;
  int rc = 0;
  // Names from an earlier read are not merged: a file that brings further scenarios or chance
  // constraints is refused before its first line is processed. A file with neither still passes.
  if ((r.counts.scenarios > 0 && !r.sd->scenario_names.empty()) ||
      (r.counts.chance > 0 && !r.sd->chance_set_names.empty()))
    rc = ZKERR_INTERNAL_ERROR;
  if (rc == 0) rc = read_lines(r);
  keep_names(r);
  if (rc != 0) report_failure(r, rc);
  return rc;
}

}  // namespace

int spexio_read_stoch(StocData *sd, const char *path) {
  if (!sd || !sd->owner_model || !path) return ZKERR_NULL_POINTER;
  StochRead r;
  r.sd = sd;
  r.model = sd->owner_model;
  r.instruction_core = (sd->structure.flags & kStocCoreIsInstructions) != 0;
  spexio_split_path(path, &sd->stoc_dir, &sd->stoc_file);
  ZK_CALL(spex_alloc_tree_stage_arrays(&sd->structure, &sd->event_tree));
  spex_log(sd, 2, "\nReading stochastic data from %s\n", path);
  // Clears the error of an earlier read, so that a success does not leave an old line behind.
  mpsread_clear_file_error(r.model);
  // A failed read returns here, without the event dump and the statistics step below.
  ZK_CALL(read_file(r, path));
  // The read's adds write no records of their own: the whole list, once.
  if (spexio_dump_wanted(sd, kDumpStocBit)) spexio_dump_all_events(sd);
  return model_stats_available(r.model);
}
