// The C-source dump's records of the stochastic data (c_dump.h): one record per event or
// scenario added through the exports, and the whole event list that a STOCH read writes at its
// end. Every record carries the modify rule its values were given with.
#include <cstdio>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/linalg_containers.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "stochastic/c_dump.h"
#include "stochastic/c_dump_text.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// Writes the declaration of iModifyRule, which the call text of every event, block and scenario
// record names as its last argument. Rule 0 goes out as the symbol ZK_REPLACE and any other rule
// as its plain number.
void rule_line(FILE *out, int rule) {
  if (rule == 0)
    std::fprintf(out, "  int      iModifyRule = ZK_REPLACE;\n");
  else
    std::fprintf(out, "  int      iModifyRule = %d;\n", rule);
}

// `format` must hold exactly one conversion, for a double, because it is handed to fprintf once
// per value; being a parameter and not a literal, it needs the warning switched off around the
// call.
void doubles(FILE *out, const char *open, int count, int per_line, const char *format,
             const double *values) {
  // dump_array ends the list with -1, so the written array has count + 1 elements and stays a
  // valid initializer when count is 0. With count 12 and per_line 11, the line breaks after the
  // eleventh value and the twelfth precedes the -1.
  dump_array(out, open, count, per_line, [&](int i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::fprintf(out, format, values[i]);
#pragma GCC diagnostic pop
  });
}

// Copies the range into a vector for dump_int_array, so a count of 0 works even with a null
// pointer, while a negative count is not allowed.
void ints(FILE *out, const char *open, int count, int per_line, const char *format,
          const int *values) {
  dump_int_array(out, open, std::vector<int>(values, values + count), per_line, format);
}

// Opens the declarations shared by the two independent-event records. The names written here are
// the ones the call text further down in each record uses, so both have to change together.
void position_lines(FILE *out, int row, int col, int stoc_par) {
  std::fprintf(out, "  int      errorcode = %d;\n", 0);
  std::fprintf(out, "  int      iRow      = %d;\n", row);
  std::fprintf(out, "  int      jCol      = %d;\n", col);
  std::fprintf(out, "  int      iStv      = %d;\n", stoc_par);
}

// The record opens a brace that only `end` closes, so each caller must pass a text that starts
// with the closing brace. It is a parameter because the add and the whole-list dump end the record
// with different comments.
void param_record(FILE *out, int row, int col, int stoc_par, int dist, int count,
                  const double *params, int rule, const char *end) {
  // The brace gives each record its own scope in the generated C source, which lets the next
  // record declare errorcode, iRow and the other names again.
  std::fprintf(out, "\n\n{// begin indep parametric event\n");
  position_lines(out, row, col, stoc_par);
  std::fprintf(out, "  int      nDistType = %d;\n", dist);
  std::fprintf(out, "  int      nParams   = %d;\n", count);
  rule_line(out, rule);
  // Seventeen significant digits are enough for a double to be read back as the same value.
  doubles(out, "  double   padParams[]   = \n  {\n   ", count, 11, " %10.17g, ", params);
  std::fprintf(out,
               "\n  errorcode=ZKaddParamDistIndep(pModel,iRow,jCol,\n        "
               "iStv,nDistType,nParams,padParams,iModifyRule);");
  dump_error_check(out);
  std::fputs(end, out);
}

// Takes the probabilities before the values but declares padVals first. The order of the
// declarations does not matter, since the call text picks the arrays by name.
void discrete_record(FILE *out, int row, int col, int stoc_par, int n, const double *probs,
                     const double *values, int rule) {
  std::fprintf(out, "\n\n{// begin indep discrete event\n");
  position_lines(out, row, col, stoc_par);
  std::fprintf(out, "  int      nRealizations = %d;\n", n);
  rule_line(out, rule);
  doubles(out, "  double   padVals[]   = \n  {\n   ", n, 11, " %10.17g, ", values);
  doubles(out, "  double   padProbs[]   = \n  {\n   ", n, 11, " %10.17g, ", probs);
  std::fprintf(out,
               "\n  errorcode=ZKaddDiscreteIndep(pModel,iRow,jCol,\n        "
               "iStv,nRealizations,padProbs,padVals,iModifyRule);");
  dump_error_check(out);
  std::fprintf(out, "} // end indep event\n\n\n");
}

// Identifies the elements by stochastic parameter only and writes the row and column arrays as
// NULL, so it serves instruction-list cores; callers handle matrix cores before they get here.
void scenario_record(FILE *out, int scenario, int parent, int stage, double prob, int count,
                     const int *stoc_pars, const double *values, int rule) {
  std::fprintf(out, "\n\n{ // begin-scenario\n");
  std::fprintf(out, "  int      errorcode   = %d;\n", 0);
  std::fprintf(out, "  int      jScenario   = %d;\n", scenario);
  std::fprintf(out, "  int      iParentScen = %d;\n", parent);
  std::fprintf(out, "  int      iStage      = %d;\n", stage);
  std::fprintf(out, "  double   dProb       = %.17g;\n", prob);
  rule_line(out, rule);
  std::fprintf(out, "  int      nElems      = %d;\n", count);
  std::fprintf(out, "  int      *paiRows   = NULL;  \n");
  std::fprintf(out, "  int      *paiCols   = NULL;  \n");
  ints(out, "  int      paiStvs[]   = \n  {\n   ", count, 11, " %d, ", stoc_pars);
  doubles(out, "  double  padVals[]   = \n  {\n   ", count, 6, " %10.17g, ", values);
  std::fprintf(out,
               "  errorcode=ZKaddScenario(pModel,jScenario,iParentScen,\n       "
               "iStage,dProb,nElems,paiRows,paiCols,paiStvs,padVals,iModifyRule);\n");
  dump_error_check(out);
  std::fprintf(out, "} // end-scenario\n\n\n");
}

// The entries of a block: rows and columns for a matrix core, the stochastic parameters for an
// instruction-list core.
struct BlockEntries {
  // The vectors in use run in parallel: index l in each describes the same entry. The length of
  // `values` is taken as the entry count, so the index vectors that get written must be at least
  // that long.
  std::vector<int> rows, cols, stoc_pars;
  std::vector<double> values;
};

// `starts` must hold n + 1 offsets, the last one being the end of the last realization. `at_add`
// changes only the spacing and line length of the text; the values keep 17 digits either way.
void block_record(FILE *out, bool instructions, int stage, int n, const double *probs,
                  const int *starts, const BlockEntries &e, int rule, bool at_add) {
  const int count = static_cast<int>(e.values.size());
  std::fprintf(out, "\n\n{ // begin-block\n");
  std::fprintf(out, "  int      errorcode   = %d;\n", 0);
  std::fprintf(out, "  int      iStage      = %d;\n", stage);
  std::fprintf(out, at_add ? "  int      nRealzBlock     = %d;\n" : "  int      nRealzBlock= %d;\n",
               n);
  rule_line(out, rule);
  doubles(out, "  double   padProb[]   = \n  {\n   ", n, 10, " %5.17g,", probs);
  std::fprintf(out, "  int      pakStart[]  = \n  {\n   ");
  // dump_items is used and not dump_array because the end offset starts[n] has to come before the
  // closing -1. Two realizations of 3 and 2 entries, with offsets 0, 3, 5, are written as 0, 3, 5,
  // -1.
  dump_items(out, n, 10, [&](int i) { std::fprintf(out, " %5d,", starts[i]); });
  std::fprintf(out, " %5d, -1\n  };\n", starts[n]);
  // The call text always names all three index arrays, so the ones that the core's kind does not
  // use are still declared, as NULL pointers.
  if (instructions) {
    std::fprintf(out, "  int      *paiRows   = NULL;  \n");
    std::fprintf(out, "  int      *paiCols   = NULL;  \n");
    ints(out, "  int      paiStvs[]   = \n  {\n   ", count, 10, " %5d,", e.stoc_pars.data());
  } else {
    ints(out, "  int      paiRows[]   = \n  {\n   ", count, 10, " %5d,", e.rows.data());
    ints(out, "  int      paiCols[]   = \n  {\n   ", count, 10, " %5d,", e.cols.data());
    std::fprintf(out, "  int      *paiStvs   = NULL;  \n");
  }
  if (at_add)
    doubles(out, "  double  padVals[]   = \n  {\n   ", count, 6, " %10.17g,", e.values.data());
  else
    doubles(out, "  double  padVals[]   = \n  {\n   ", count, 10, " %5.17g,", e.values.data());
  std::fprintf(out,
               "  errorcode=ZKaddDiscreteBlocks(pModel,iStage,nRealzBlock,\n        "
               "padProb,pakStart,paiRows,paiCols,paiStvs,padVals,iModifyRule);\n");
  dump_error_check(out);
  std::fprintf(out, "} // end-block\n\n\n");
}

bool is_instruction_core(const StocStructure *s) {
  return (s->flags & kStocCoreIsInstructions) != 0;
}

// The stochastic dump file of the tree's record, or null when bit 4 is not set.
const StocData *dumping_record(const StocStructure *s) {
  // The null result is what turns the add-time dump functions into a no-op that returns 0 when no
  // dump is asked for.
  return s && spexio_dump_wanted(s->owner, kDumpStocBit) ? s->owner : nullptr;
}

// Every record goes to the file of this one name, and all callers open it with "a", so records
// gather in the order they are written.
std::string stoc_file(const StocData *sd) {
  return spexio_dump_file_name(sd, "addstoc");
}

// The place of an independent event as the add takes it: the caller's row and column, or for a
// parameter of an instruction-list core its index as row and stochastic parameter.
int indep_place(const StocStructure *s, const StocPosition &where, int *row, int *col,
                int *stoc_par) {
  // For a position of any other kind the row and column alone name the place, and stoc_par is set
  // to 0.
  ZK_CALL(spex_position_to_user(s, where, row, col));
  *stoc_par = where.kind == kStocPosParameter ? where.position : 0;
  return 0;
}

// Joins the separate entry lists of a block's realizations into the flat arrays with start offsets
// that block_record writes.
int all_blocks(StocData *sd, FILE *out) {
  const bool instructions = is_instruction_core(&sd->structure);
  for (const StocEvent &event : sd->event_tree.events) {
    if (!event.block || event.kind != kStocEventBlock) continue;
    const StocBlockData &b = *event.block;
    BlockEntries e;
    // Starts with 0 and gains the running total after each realization, so lists of 3 and 2
    // entries give 0, 3, 5. block_record reads starts[b.n], so b.n must not exceed the number of
    // realizations.
    std::vector<int> starts{0};
    for (const StocEntryList &list : b.realizations) {
      // `at` is the size before this list is added. All four vectors grow by the same count before
      // the conversion writes at that offset; the pointers have to be taken after the resizes,
      // which may move the storage.
      const size_t at = e.values.size(), count = static_cast<size_t>(list.count());
      e.rows.resize(at + count);
      e.cols.resize(at + count);
      e.stoc_pars.resize(at + count);
      e.values.resize(at + count);
      ZK_CALL(spex_entries_to_user(&sd->structure, list, e.rows.data() + at, e.cols.data() + at,
                                   e.stoc_pars.data() + at, e.values.data() + at));
      starts.push_back(static_cast<int>(e.values.size()));
    }
    block_record(out, instructions, event.stage, b.n, b.probs.data(), starts.data(), e,
                 event.modify_rule, false);
  }
  return 0;
}

// Makes two passes over the events, so all discrete records come before the parametric ones,
// whatever their order in the list.
int all_indep(StocData *sd, FILE *out) {
  for (const StocEvent &event : sd->event_tree.events) {
    if (!event.discrete || event.kind != kStocEventDiscrete) continue;
    const StocDiscreteData &d = *event.discrete;
    int row = 0, col = 0, stoc_par = 0;
    ZK_CALL(indep_place(&sd->structure, d.where, &row, &col, &stoc_par));
    discrete_record(out, row, col, stoc_par, d.n, d.probs.data(), d.values.data(),
                    event.modify_rule);
  }
  for (const StocEvent &event : sd->event_tree.events) {
    // There is no test of the kind here as there is for discrete events: for a parametric event
    // the kind is itself the distribution type, and it is written as nDistType below.
    if (!event.param) continue;
    const StocParamData &p = *event.param;
    int row = 0, col = 0, stoc_par = 0;
    ZK_CALL(indep_place(&sd->structure, p.where, &row, &col, &stoc_par));
    param_record(out, row, col, stoc_par, event.kind, p.param_count, p.params, event.modify_rule,
                 "} // end indep event\n\n\n");
  }
  return 0;
}

// A matrix core's scenarios have no record that replays them (their rows and columns are not
// written); a comment marks each.
int all_scenarios(StocData *sd, FILE *out) {
  StocStructure *s = &sd->structure;
  EventTree *tree = &sd->event_tree;
  // Returning here also keeps scenario_builder from being read when there are no scenarios; with
  // at least one, it must be set.
  if (tree->scenario_count == 0) {
    std::fprintf(out, "\n // No explicit scenarios exist... ");
    return 0;
  }
  // One rule, the builder's, is written with every scenario.
  const int rule = tree->scenario_builder->modify_rule;
  for (int k = 0; k < tree->scenario_count; ++k) {
    int parent = -1, stage = 0, count = 0;
    double prob = 0;
    // The first query passes null for the arrays and fetches the header values and the element
    // count. The count then sizes the buffers that the second query fills.
    ZK_CALL(spex_get_scenario(s, tree, k, &parent, &stage, &prob, &count, nullptr, nullptr, nullptr,
                              nullptr, nullptr));
    // A scenario without elements leaves nothing in the file, not even the comment that marks a
    // matrix core's scenario.
    if (count == 0) continue;
    if (!is_instruction_core(s)) {
      std::fprintf(out, "\n// Turn on DEBUG_SAVE_ROWCOL.\n");
      continue;
    }
    std::vector<int> stoc_pars(static_cast<size_t>(count));
    std::vector<double> values(static_cast<size_t>(count));
    ZK_CALL(spex_get_scenario(s, tree, k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              stoc_pars.data(), values.data(), nullptr));
    scenario_record(out, k, parent, stage, prob, count, stoc_pars.data(), values.data(), rule);
  }
  return 0;
}

// Row indices go into TargetQCvarndx1 and column indices into TargetQCvarndx2. The call text names
// the second array first, so the columns are passed ahead of the rows.
void correlation_record(FILE *out, const StocData *sd, const TripletMatrix &c) {
  int type = 0;
  spex_get_int_param(sd, ZK_IPARAM_STOC_CORRELATION_TYPE, &type);
  std::fprintf(out, "\n\n");
  std::fprintf(out, "{/* Correlation structure */\n");
  std::fprintf(out, "  int   errorcode         = 0;   \n");
  std::fprintf(out, "  int   CorrelType        = %d;  \n", type);
  std::fprintf(out, "  int   nDim = %d;\n", c.dimension);
  std::fprintf(out, "  int   TargetQCnonzeros = %d;\n", c.num_entries);
  ints(out, "  int   TargetQCvarndx1[]   = \n  {\n   ", c.num_entries, 5, " %10d, ", c.rows);
  ints(out, "  int   TargetQCvarndx2[]   = \n  {\n   ", c.num_entries, 5, " %10d, ", c.cols);
  doubles(out, "  double TargetQCcoef[]   = \n  {\n   ", c.num_entries, 5, " %10.17g, ", c.values);
  std::fprintf(out,
               "\n  errorcode = ZKloadCorrelationMatrix(pModel,nDim,CorrelType,\n    "
               "TargetQCnonzeros,TargetQCvarndx2,TargetQCvarndx1,TargetQCcoef);\n");
  dump_error_check(out);
  std::fprintf(out, "} \n\n");
}

}  // namespace

// Called with the arguments of the add itself. `t` is only checked for null. When the file cannot
// be opened, DumpFile hands out standard output and the record goes there, with 0 returned.
int spexio_dump_param_dist_indep(StocStructure *s, EventTree *t, int row, int col, int stoc_par,
                                 int dist, int param_count, const double *params, int rule) {
  if (!s || !t) return ZKERR_NULL_POINTER;
  const StocData *sd = dumping_record(s);
  if (!sd) return 0;
  DumpFile out(stoc_file(sd).c_str(), "a");
  param_record(out.get(), row, col, stoc_par, dist, param_count, params, rule,
               "} // end indep parametric event\n\n\n");
  return 0;
}

// Follows the same steps as the parametric dump, including the fallback to standard output.
int spexio_dump_discrete_indep(StocStructure *s, EventTree *t, int row, int col, int stoc_par,
                               int n, const double *probs, const double *values, int rule) {
  if (!s || !t) return ZKERR_NULL_POINTER;
  const StocData *sd = dumping_record(s);
  if (!sd) return 0;
  DumpFile out(stoc_file(sd).c_str(), "a");
  discrete_record(out.get(), row, col, stoc_par, n, probs, values, rule);
  return 0;
}

int spexio_dump_scenario(StocStructure *s, EventTree *t, int scenario, int parent, int stage,
                         double prob, int count, const int *stoc_pars, const double *values,
                         int rule) {
  if (!s || !t) return ZKERR_NULL_POINTER;
  const StocData *sd = dumping_record(s);
  if (!sd) return 0;
  DumpFile out(stoc_file(sd).c_str(), "a");
  // Unlike the independent events, a scenario is not sent to standard output when the file fails
  // to open; the caller gets an error code.
  if (!out.opened()) return ZKERR_CANNOT_OPEN_FILE;
  if (!is_instruction_core(s)) {
    std::fprintf(out.get(), "\n// Turn on DEBUG_SAVE_ROWCOL.\n");
    return 0;
  }
  // Null arrays are accepted for an empty scenario, whose record then has arrays holding only the
  // closing -1.
  if (count > 0 && (!stoc_pars || !values)) return ZKERR_NULL_POINTER;
  scenario_record(out.get(), scenario, parent, stage, prob, count, stoc_pars, values, rule);
  return 0;
}

int spexio_dump_discrete_block(StocStructure *s, EventTree *t, int stage, int n,
                               const double *probs, const int *starts, const int *rows,
                               const int *cols, const int *stoc_pars, const double *values,
                               int rule) {
  if (!s || !t) return ZKERR_NULL_POINTER;
  const StocData *sd = dumping_record(s);
  // A block without realizations is left out before the file is opened, so starts[n] is read only
  // for n of 1 or more.
  if (!sd || n < 1) return 0;
  DumpFile out(stoc_file(sd).c_str(), "a");
  if (!out.opened()) return ZKERR_CANNOT_OPEN_FILE;
  const int count = starts[n] - starts[0];
  BlockEntries e;
  const bool instructions = is_instruction_core(s);
  // The entries of all realizations lie next to each other from starts[0] up to starts[n], so one
  // loop gathers the whole block.
  for (int l = starts[0]; l < starts[n]; ++l) {
    if (rows) e.rows.push_back(rows[l]);
    if (cols) e.cols.push_back(cols[l]);
    // The -1 keeps this vector as long as `values` when no stochastic parameters are given; a
    // matrix core's record does not write it.
    e.stoc_pars.push_back(stoc_pars ? stoc_pars[l] : -1);
    e.values.push_back(values[l]);
  }
  // Offsets that run backwards are caught by the first test: with starts[0] = 4 and starts[n] = 2
  // the count is -2, the loop adds nothing, and 0 differs from -2. The second test requires rows
  // and columns for a matrix core only, since an instruction-list core does without them.
  if (static_cast<int>(e.values.size()) != count ||
      (!instructions && (e.rows.size() != e.values.size() || e.cols.size() != e.values.size())))
    return ZKERR_NULL_POINTER;
  block_record(out.get(), instructions, stage, n, probs, starts, e, rule, true);
  return 0;
}

// Does not ask whether a dump is wanted, so that decision lies with the caller. One open file
// serves the three passes, which write blocks, then independent events, then scenarios.
int spexio_dump_all_events(StocData *sd) {
  if (!sd) return ZKERR_NULL_POINTER;
  DumpFile out(stoc_file(sd).c_str(), "a");
  ZK_CALL(all_blocks(sd, out.get()));
  ZK_CALL(all_indep(sd, out.get()));
  return all_scenarios(sd, out.get());
}

// `sizes` must hold one sample size per stage of the structure, as stage_count entries are read
// from it.
int spexio_dump_correlation(StocData *sd, const int *sizes) {
  if (!sd || !sizes) return ZKERR_NULL_POINTER;
  // Refuses a record that already has a sample number above 0, before the file is touched.
  if (sd->sample_number > 0) return ZKERR_INTERNAL_ERROR;
  DumpFile out(stoc_file(sd).c_str(), "a");
  // The correlation record is optional, while the sample sizes below are written in either case.
  if (sd->target_correlation) correlation_record(out.get(), sd, *sd->target_correlation);
  std::fprintf(out.get(), "\n\n");
  std::fprintf(out.get(), "{/* Sample sizes per stage */\n");
  std::fprintf(out.get(), "  int   errorcode         = 0;   \n");
  ints(out.get(), "  int   panSampleSize[]   = \n  {\n   ", sd->structure.stage_count, 11,
       " %10d, ", sizes);
  std::fprintf(out.get(), "\n  errorcode=ZKloadSampleSizes(pModel,panSampleSize);\n");
  dump_error_check(out.get());
  std::fprintf(out.get(), "} \n\n");
  return 0;
}
