// The STOCH file of a stochastic model: its independent discrete and parametric events, its
// discrete blocks, its explicit scenarios and its chance constraints. Outcomes are written as
// they are held, with the modify word they were given with: before the tree is set up an added
// or multiplied outcome is still the change to its core value, which a file without the word
// would read as the value itself.
#include <cstdio>
#include <memory>
#include <vector>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "model/stoc_sort.h"
#include "stochastic/smps_read.h"
#include "stochastic/smps_write.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// Writes the events and constraints of a stochastic record as text sections. spexio_write_stoch
// checks the record, opens the file and writes the title, then passes a StochWrite to
// write_sections, which calls one writer for each kind of data present and closes with ENDATA. The
// writers turn stored positions into the caller's row and column codes, and entry_head turns those
// into names. An error from a lookup is handed straight back, so a file without ENDATA is
// incomplete.
struct FileCloser {
  // unique_ptr does not call this for a null pointer, so a failed fopen needs no test here.
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Borrows its three pointers; the File in spexio_write_stoch owns the stream and outlives this.
struct StochWrite {
  StocData *sd = nullptr;
  SolverModel *model = nullptr;
  FILE *out = nullptr;
};

// Null means that the values replace the core's; header then leaves the word out.
const char *modify_word(int rule) {
  return rule == 1 ? "ADD" : rule == 2 ? "MULTIPLY" : nullptr;
}

// A section header with its distribution word and, for added or multiplied outcomes, the
// modify word.
void header(const StochWrite &w, const char *section, const char *word, int rule) {
  if (modify_word(rule))
    std::fprintf(w.out, "%-14s%-23s  %s\n", section, word, modify_word(rule));
  else
    std::fprintf(w.out, "%-14s%s\n", section, word);
}

// The two names that begin an entry line at the caller's (row or row code, column or column
// code).
int entry_head(const StochWrite &w, int row, int col) {
  // Both buffers have the size the name lookups are written for; a smaller one could be overrun.
  char first[ZK_STOC_NAME_SIZE], second[ZK_STOC_NAME_SIZE];
  const char *lead = "   ";
  // For a parameter the column is just a code and row holds the parameter's index, so a fixed word
  // takes the place of the first name.
  if (col == kStocPosParameter) {
    std::snprintf(first, sizeof first, "INST");
    ZK_CALL(stoc_par_name(w.model, row, second));
  } else if (row == kStocPosLower || row == kStocPosUpper || row == kStocPosFixed) {
    // A bound line reverses the usual order: the name for the bound code comes first and the
    // column second, with the bound type in the lead.
    lead = row == kStocPosLower ? " LO" : row == kStocPosUpper ? " UP" : " FX";
    ZK_CALL(spexio_row_name(w.model, row, first));
    ZK_CALL(spexio_column_name(w.model, col, second));
  } else if (row == kStocPosObjective) {
    ZK_CALL(spexio_column_name(w.model, col, first));
    ZK_CALL(spexio_row_name(w.model, row, second));
  } else {
    ZK_CALL(spexio_column_name(w.model, col, first));
    ZK_CALL(spexio_row_name(w.model, row, second));
  }
  // With a lead of three characters the names start in columns 5 and 15 and the number in column
  // 25. Longer names are not cut but push the rest to the right.
  std::fprintf(w.out, "%s %-8s  %-8s  ", lead, first, second);
  return 0;
}

// Stored positions are in the structure's own terms, so they are converted before names can be
// looked up.
int position_head(const StochWrite &w, const StocPosition &where) {
  int row = 0, col = 0;
  ZK_CALL(spex_position_to_user(&w.sd->structure, where, &row, &col));
  return entry_head(w, row, col);
}

// Writes one line per outcome, each repeating the position and the stage. A new header appears
// only where the modify rule changes: events with rules 0, 0, 1 give a plain header before the
// first and an ADD header before the third.
int discrete_events(const StochWrite &w) {
  int rule = -1;
  char stage[ZK_STOC_NAME_SIZE];
  for (const StocEvent &event : w.sd->event_tree.events) {
    // Events of other kinds share this list and have their own writers.
    if (!event.discrete || event.kind != kStocEventDiscrete) continue;
    ZK_CALL(spexio_stage_name(w.model, event.stage, stage));
    if (event.modify_rule != rule) header(w, "INDEP", "DISCRETE", rule = event.modify_rule);
    const StocDiscreteData &d = *event.discrete;
    for (int k = 0; k < d.n; ++k) {
      ZK_CALL(position_head(w, d.where));
      spex_fprint_number(w.out, d.values[k]);
      std::fprintf(w.out, "    %-8s  ", stage);
      spex_fprint_number(w.out, d.probs[k]);
      std::fprintf(w.out, "\n");
    }
  }
  return 0;
}

// Gives each event its own header, because the distribution word belongs to the header and can
// differ between events.
int parametric_events(const StochWrite &w) {
  char stage[ZK_STOC_NAME_SIZE], word[24];
  for (const StocEvent &event : w.sd->event_tree.events) {
    if (!event.param) continue;
    ZK_CALL(spexio_stage_name(w.model, event.stage, stage));
    spexio_distribution_name(event.kind, word);
    header(w, "INDEP", word, event.modify_rule);
    const StocParamData &p = *event.param;
    ZK_CALL(position_head(w, p.where));
    spex_fprint_number(w.out, p.params[0]);
    std::fprintf(w.out, "    %-8s  ", stage);
    // The first parameter stands before the stage and at most two more follow it, so three
    // parameters appear as p0, stage, p1, p2.
    for (int k = 1; k < p.param_count && k < 3; ++k) {
      if (k == 2) std::fprintf(w.out, "  ");
      spex_fprint_number(w.out, p.params[k]);
    }
    std::fprintf(w.out, "\n");
  }
  return 0;
}

int block_entries(const StochWrite &w, const StocEntryList &entries) {
  // The arrays handed to the conversion must hold count elements each; an empty realization writes
  // no lines.
  const int count = entries.count();
  std::vector<int> rows(static_cast<size_t>(count)), cols(static_cast<size_t>(count));
  ZK_CALL(
      spex_entries_to_user(&w.sd->structure, entries, rows.data(), cols.data(), nullptr, nullptr));
  for (int i = 0; i < count; ++i) {
    ZK_CALL(entry_head(w, rows[static_cast<size_t>(i)], cols[static_cast<size_t>(i)]));
    spex_fprint_number(w.out, entries.values[static_cast<size_t>(i)]);
    std::fprintf(w.out, "\n");
  }
  return 0;
}

// Each block is named by its place in the tree's event list.
int block_events(const StochWrite &w) {
  // No event is expected to have rule -1, so the first block gets a header.
  int rule = -1;
  char stage[ZK_STOC_NAME_SIZE];
  const std::vector<StocEvent> &events = w.sd->event_tree.events;
  for (size_t e = 0; e < events.size(); ++e) {
    const StocEvent &event = events[e];
    if (!event.block || event.kind != kStocEventBlock) continue;
    ZK_CALL(spexio_stage_name(w.model, event.stage, stage));
    if (event.modify_rule != rule) header(w, "BLOCKS", "DISCRETE", rule = event.modify_rule);
    const StocBlockData &b = *event.block;
    for (int k = 0; k < b.n; ++k) {
      // All realizations of a block carry the same name, which is what ties them together. The
      // number counts events of other kinds too: a block at index 3 with two realizations gives
      // two BLK3 lines, even if it is the only block.
      std::fprintf(w.out, " BL BLK%-5i  %-8s  ", static_cast<int>(e), stage);
      spex_fprint_number(w.out, b.probs[static_cast<size_t>(k)]);
      std::fprintf(w.out, "\n");
      ZK_CALL(block_entries(w, b.realizations[static_cast<size_t>(k)]));
    }
  }
  return 0;
}

// Writes the scenario's head line with parent, probability and branching stage, then its entries.
int scenario(const StochWrite &w, int k) {
  StocStructure *s = &w.sd->structure;
  EventTree *tree = &w.sd->event_tree;
  int parent = -1, branch = 0, count = 0;
  double prob = 0;
  // The first call passes null arrays to learn the count; the second fills arrays of that size.
  ZK_CALL(spex_get_scenario(s, tree, k, &parent, &branch, &prob, &count, nullptr, nullptr, nullptr,
                            nullptr, nullptr));
  std::vector<int> rows(static_cast<size_t>(count)), cols(static_cast<size_t>(count));
  std::vector<double> values(static_cast<size_t>(count));
  ZK_CALL(spex_get_scenario(s, tree, k, nullptr, nullptr, nullptr, nullptr, rows.data(),
                            cols.data(), nullptr, values.data(), nullptr));
  char name[ZK_STOC_NAME_SIZE], parent_name[ZK_STOC_NAME_SIZE] = "ROOT", stage[ZK_STOC_NAME_SIZE];
  ZK_CALL(stoc_scenario_name(w.model, k, name));
  // A negative parent means that the scenario has none, and the name stays ROOT.
  if (parent >= 0) ZK_CALL(stoc_scenario_name(w.model, parent, parent_name));
  ZK_CALL(spexio_stage_name(w.model, branch, stage));
  std::fprintf(w.out, " SC %-8s  %-8s  ", name, parent_name);
  spex_fprint_number(w.out, prob);
  std::fprintf(w.out, "   %-8s\n", stage);
  for (int i = 0; i < count; ++i) {
    ZK_CALL(entry_head(w, rows[static_cast<size_t>(i)], cols[static_cast<size_t>(i)]));
    spex_fprint_number(w.out, values[static_cast<size_t>(i)]);
    std::fprintf(w.out, "\n");
  }
  return 0;
}

// One header serves all scenarios, as the modify rule is held once, in the builder. The builder
// must exist, so this is called only when there are scenarios.
int scenarios(const StochWrite &w) {
  const EventTree &tree = w.sd->event_tree;
  header(w, "SCENARIOS", "DISCRETE", tree.scenario_builder->modify_rule);
  for (int k = 0; k < tree.scenario_count; ++k) ZK_CALL(scenario(w, k));
  return 0;
}

// Without stored names one is made from the index, so index 4 gives CC000004. Once names are
// stored, an index outside them is an error rather than a reason to make one up.
int chance_set_name(const StochWrite &w, const ChanceSet &set, char *name) {
  const std::vector<std::string> &names = w.sd->chance_set_names;
  if (names.empty()) {
    std::snprintf(name, ZK_STOC_NAME_SIZE, "CC%06d", set.index);
    return 0;
  }
  if (set.index < 0 || set.index >= static_cast<int>(names.size())) return ZKERR_INDEX_OUT_OF_RANGE;
  std::snprintf(name, ZK_STOC_NAME_SIZE, "%s", names[static_cast<size_t>(set.index)].c_str());
  return 0;
}

// Probabilities take as many digits as give them back exactly.
int chance_sets(const StochWrite &w) {
  std::fprintf(w.out, "*\nCHANCE\n");
  char name[ZK_STOC_NAME_SIZE], row[ZK_STOC_NAME_SIZE];
  for (const ChanceSet &set : w.sd->chance_sets) {
    ZK_CALL(chance_set_name(w, set, name));
    const bool known_sense = set.sense == 'G' || set.sense == 'L';
    // A set of one row is written as an individual constraint on a single line, which carries the
    // row's name and not the set's. Larger sets get a joint line with the set's name, followed by
    // one line per row.
    if (set.rows.size() == 1) {
      if (!known_sense) continue;
      ZK_CALL(spexio_row_name(w.model, set.rows[0], row));
      std::fprintf(w.out, " %c  %-8s  %-8s  %.17g\n", set.sense, "CC1", row, set.probability);
      continue;
    }
    if (known_sense)
      std::fprintf(w.out, " J%c %-8s  %-8s  %.17g\n", set.sense, "CC1", name, set.probability);
    for (int r : set.rows) {
      ZK_CALL(spexio_row_name(w.model, r, row));
      std::fprintf(w.out, "    %-8s\n", row);
    }
  }
  return 0;
}

// The counts decide which sections appear, so an absent kind leaves no empty header.
int write_sections(const StochWrite &w) {
  const EventTree &tree = w.sd->event_tree;
  if (tree.indep_count > 0) ZK_CALL(discrete_events(w));
  if (tree.cont_count > 0) ZK_CALL(parametric_events(w));
  if (tree.block_event_count > 0) ZK_CALL(block_events(w));
  if (tree.scenario_count > 0) ZK_CALL(scenarios(w));
  if (!w.sd->chance_sets.empty()) ZK_CALL(chance_sets(w));
  std::fprintf(w.out, "ENDATA\n");
  return 0;
}

}  // namespace

int spexio_write_stoch(StocData *sd, const char *file) {
  if (!file) return ZKERR_NULL_POINTER;
  if (!sd || !sd->owner_model) return ZKERR_STOC_NOT_LOADED;
  const EventTree &tree = sd->event_tree;
  // Chance constraints alone do not make a file: there must be an event or a scenario. This and
  // the checks above come before fopen, whose mode "w" would empty an existing file.
  if (tree.event_count == 0 && tree.scenario_count == 0) return ZKERR_STOC_NOT_LOADED;
  File out(std::fopen(file, "w"));
  if (!out) return ZKERR_CANNOT_OPEN_FILE;
  spexio_write_rulers(out.get());
  // The title starts one column earlier for an instruction-list core.
  const bool instructions = (sd->structure.flags & kStocCoreIsInstructions) != 0;
  const char *title = sd->stoc_problem_name.empty() ? "NEWTITLE" : sd->stoc_problem_name.c_str();
  std::fprintf(out.get(), instructions ? "STOCH        %s\n" : "STOCH         %s\n", title);
  const StochWrite w{sd, sd->owner_model, out.get()};
  return write_sections(w);
}
