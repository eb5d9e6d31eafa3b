// The C-source dump's driver and its core and time records (c_dump.h); the event records are
// c_dump_events.cpp, the shared text pieces c_dump_text.h.
#include <cstdio>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "stochastic/c_dump.h"
#include "stochastic/c_dump_text.h"
#include "zunka.h"

namespace {

// Writes C source text that reloads a model's core and its stage data through library calls. The
// driver tests the debug mask bit by bit and gives each wanted record its own file. Each record is
// a brace-enclosed block that first declares its arrays and then emits the load call naming them,
// so the variable names in the printed declarations and in the printed call must stay in step.
// Nothing here changes the model or the record; the blocks expect the code they are pasted into to
// supply `pModel`.
constexpr int kDebugMaskId = 610;

// One program list's rows one after the other: their code and lengths.
struct Programs {
  // `code` has no gaps between rows and `lengths` has one entry per row, zero for an empty row, so
  // begins can be rebuilt from the lengths alone.
  std::vector<int> code, lengths;
};

Programs programs_of(const InstructionList &list) {
  Programs p;
  for (int r = 0; r < list.num_rows; ++r) {
    const int begin = list.row_begin[r], length = list.row_len[r];
    // Rows are copied by their own begin and length, so the source list may hold gaps or another
    // order. Begins {0, 10} with lengths {3, 4} become seven adjacent words, which is why the dump
    // recomputes begins instead of printing `row_begin`.
    p.code.insert(p.code.end(), list.code + begin, list.code + begin + length);
    p.lengths.push_back(length);
  }
  return p;
}

// Begins as running sums of the lengths from `first`, with the closing end.
std::vector<int> begins_of(const std::vector<int> &lengths, int first) {
  // The result has one entry more than `lengths`; with no rows it is just `first`. Lengths {4, 2}
  // from 3 give {3, 7, 9}.
  std::vector<int> begins{first};
  for (int length : lengths) begins.push_back(begins.back() + length);
  return begins;
}

// Objective and constraint code go into one array, objectives first, and every printed offset
// depends on that order.
void write_core_arrays(FILE *out, const NlpCode &c, const Programs &obj, const Programs &con) {
  const InstructionList &objectives = *c.lists[0];
  const int obj_words = static_cast<int>(obj.code.size());
  dump_array(out, "  double   padNumVal[]    = \n  {\n   ", c.numbers.count, 11,
             [&](int i) { std::fprintf(out, " %.17g, ", c.numbers.values[i]); });
  std::fprintf(out, "  int      nObjs          = %d;\n", objectives.num_rows);
  dump_array(out, "  int      panObjSense[]  = \n  {\n   ", objectives.num_rows, 11, [&](int i) {
    // Only row type 'G' marks a maximised objective; any other type is printed as a minimisation.
    std::fprintf(out, " %s, ", objectives.row_type[i] == 'G' ? "ZK_MAX" : "ZK_MIN");
  });
  dump_int_array(out, "  int      panObjLen[]    = \n  {\n   ", obj.lengths, 11, " %d, ");
  dump_int_array(out, "  int      paiObjBeg[]    = \n  {\n   ", begins_of(obj.lengths, 0), 11,
                 " %d, ");
  // Constraint begins start at the number of objective words because they index the joined
  // `panInstruct`. With 3 objective words and constraint lengths {4, 2} they are 3, 7 and 9, the
  // last equal to `nInstruct`.
  dump_int_array(out, "  int      paiConBeg[]    = \n  {\n   ", begins_of(con.lengths, obj_words),
                 11, " %d, ");
  dump_int_array(out, "  int      panConLen[]    = \n  {\n   ", con.lengths, 11, " %d, ");
  std::fprintf(out, "  int      nInstruct      = %d;\n",
               obj_words + static_cast<int>(con.code.size()));
  // The constraint code starts a line of its own, its breaks counted from its first word.
  std::fprintf(out, "  int      panInstruct[]  = \n  {\n   ");
  dump_items(out, obj_words, 11, [&](int i) { std::fprintf(out, " %6d, ", obj.code[i]); });
  std::fprintf(out, "\n   ");
  dump_items(out, static_cast<int>(con.code.size()), 11,
             [&](int i) { std::fprintf(out, " %6d, ", con.code[i]); });
  // The closing -1 follows the comma left by the last word and keeps the initialiser non-empty;
  // `nInstruct` does not count it.
  std::fprintf(out, "  -1\n  };\n");
  const NlpVarTable &v = c.vars;
  // Absent type or bound arrays are written out as defaults: type 'C', lower bound -1e30 and upper
  // bound 1e30.
  dump_array(out, "  char   pszVarType[]     = \n  {\n   ", v.count, 11,
             [&](int i) { std::fprintf(out, " '%c', ", v.types ? v.types[i] : 'C'); });
  const InstructionList &rows = *c.lists[1];
  dump_array(out, "  char   pszConType[]   = \n  {\n   ", rows.num_rows, 11,
             [&](int i) { std::fprintf(out, " '%c', ", rows.row_type[i]); });
  dump_array(out, "  double   padLB[]   = \n  {\n   ", v.count, 11,
             [&](int i) { std::fprintf(out, " %.17g, ", v.lower ? v.lower[i] : -1e30); });
  std::fprintf(out, "  double   padUB[]   = \n  {\n   ");
  dump_items(out, v.count, 11,
             [&](int i) { std::fprintf(out, " %.17g, ", v.upper ? v.upper[i] : 1e30); });
  std::fprintf(out, "  -1\n  };\n\n");
}

void write_core(FILE *out, const NlpCode &c) {
  // Both lists are flattened before anything is printed, as the constraint begins need the total
  // objective length.
  const Programs obj = programs_of(*c.lists[0]), con = programs_of(*c.lists[1]);
  std::fprintf(out, "\n\n{ // begin core instructions \n");
  std::fprintf(out, "  int      errorcode      = %d;\n", 0);
  std::fprintf(out, "  int      nVars          = %d;\n", c.vars.count);
  std::fprintf(out, "  int      nCons          = %d;\n", c.lists[1]->num_rows);
  std::fprintf(out, "  int      nNumbers       = %d;\n", c.numbers.count);
  // These two stay NULL in the replay and are declared only so that the load call below can name
  // them.
  std::fprintf(out, "  int      *paiVars       = NULL;\n");
  std::fprintf(out, "  double   *padVarVal     = NULL;\n");
  write_core_arrays(out, c, obj, con);
  std::fprintf(out, "\n  /* Load core instructions... */ \n");
  std::fprintf(out,
               "  errorcode = "
               "ZKloadInstruct(pModel,nCons,nObjs,nVars,nNumbers,panObjSense,pszConType,\n  "
               "\tpszVarType,panInstruct,nInstruct,paiVars,padNumVal,padVarVal,paiObjBeg,"
               "panObjLen,\n  \tpaiConBeg,panConLen,padLB,padUB);");
  dump_error_check(out);
  std::fprintf(out, "\n} // end core instructions \n\n\n");
}

// The stages in the caller's numbering: an ordered core keeps them by ordered position.
std::vector<int> user_stages(const std::vector<int> &stages, const std::vector<int> &to_user,
                             bool ordered) {
  // Without a map of matching size the stages are returned as they stand. Otherwise entry i moves
  // to `to_user[i]`, which must be a valid index as it is not checked here: stages {0, 1, 1} with
  // map {2, 0, 1} give {1, 1, 0}.
  if (!ordered || to_user.size() != stages.size()) return stages;
  std::vector<int> user(stages.size(), -1);
  for (size_t i = 0; i < stages.size(); ++i) user[static_cast<size_t>(to_user[i])] = stages[i];
  return user;
}

void write_stage_loads(FILE *out, const StocStructure &s) {
  const bool ordered = (s.flags & kStocReordered) != 0;
  std::fprintf(out, "\n  /* Stage indices of columns */\n");
  dump_int_array(out, "  int      colStages[]   = \n  {\n   ",
                 user_stages(s.col_stage, s.col_to_user, ordered), 0, " %d, ");
  std::fprintf(out, "\n  /* Stage indices of rows */\n");
  dump_int_array(out, "  int      rowStages[]   = \n  {\n   ",
                 user_stages(s.row_stage, s.row_to_user, ordered), 0, " %d, ");
  const bool with_list = !s.stocpar_list.empty();
  if (with_list) {
    // The arrays are indexed by parameter index, not by list position. An index outside the list's
    // size is skipped, a slot no record names keeps stage -1 and value 0, and of two records with
    // one index the later wins.
    std::vector<int> stages(s.stocpar_list.size(), -1);
    std::vector<double> values(s.stocpar_list.size(), 0.0);
    for (const StocParRecord &p : s.stocpar_list)
      if (p.index >= 0 && p.index < static_cast<int>(stages.size())) {
        stages[static_cast<size_t>(p.index)] = p.stage;
        values[static_cast<size_t>(p.index)] = p.value;
      }
    std::fprintf(out, "\n  /* Stage indices of stochastic parameters */\n");
    dump_int_array(out, "  int      panSparStage[]   = \n  {\n   ", stages, 0, " %d, ");
    std::fprintf(out, "\n  /* Default values of stochastic parameters (optional)*/\n");
    dump_array(out, "  double   padSparValue[]   = \n  {\n   ", static_cast<int>(values.size()), 0,
               [&](int i) { std::fprintf(out, " %10.17g, ", values[static_cast<size_t>(i)]); });
  }
  std::fprintf(out, "\n\n");
  std::fprintf(out, "\n  /* Load stage data */\n");
  std::fprintf(out, "\n  errorcode=ZKsetNumStages(pModel,numStages);");
  dump_error_check(out);
  std::fprintf(out, "\n  errorcode=ZKloadVariableStages(pModel,colStages);");
  dump_error_check(out);
  std::fprintf(out, "\n  errorcode=ZKloadConstraintStages(pModel,rowStages);");
  dump_error_check(out);
  // The parameter arrays are declared only when the list has entries, so the call must pass NULL
  // for both otherwise, or the generated code would not compile.
  std::fprintf(out, with_list ? "\n  errorcode=ZKloadStocParData(pModel,panSparStage,padSparValue);"
                              : "\n  errorcode=ZKloadStocParData(pModel,NULL,NULL);");
  dump_error_check(out);
}

}  // namespace

// A null record or a failed parameter read counts as not wanted. A mask of 5 selects the core and
// stochastic dumps but not the time dump.
bool spexio_dump_wanted(const StocData *sd, int bit) {
  int mask = 0;
  return sd && spex_get_int_param(sd, kDebugMaskId, &mask) == 0 && (mask & bit) != 0;
}

std::string spexio_dump_file_name(const StocData *sd, const char *stem) {
  char name[64];
  // The number is padded to at least two digits: "addcore" with sample 3 gives "addcore03.c", with
  // sample 100 "addcore100.c". A name longer than the buffer is cut by snprintf.
  if (sd->sample_number > 0)
    std::snprintf(name, sizeof name, "%s%02d.c", stem, sd->sample_number);
  else
    std::snprintf(name, sizeof name, "%s.c", stem);
  return name;
}

int spexio_dump_core_instructions(SolverModel *model, const char *file) {
  if (!model) return ZKERR_NULL_POINTER;
  const NlpCode *c = model->nlp_code;
  // Checked before the file is opened, so a model without both lists leaves an earlier dump
  // untouched.
  if (!c || !model->instr_loaded || !c->lists[0] || !c->lists[1]) return ZKERR_INFO_NOT_AVAILABLE;
  DumpFile out(file, "wt");
  write_core(out.get(), *c);
  return 0;
}

// The stage count is written in any case. The loads follow only when there are columns and each
// has a stage entry; otherwise a comment takes their place and the block is still closed.
int spexio_dump_time_data(StocData *sd, const char *file) {
  if (!sd) return ZKERR_NULL_POINTER;
  const StocStructure &s = sd->structure;
  DumpFile out(file, "wt");
  std::fprintf(out.get(), "\n\n{ // begin time data\n");
  std::fprintf(out.get(), "  int      errorcode   = %s;\n", "ZKERR_NO_ERROR");
  std::fprintf(out.get(), "  int      numStages   = %d;\n", s.stage_count);
  if (static_cast<int>(s.col_stage.size()) == s.col_count && s.col_count > 0)
    write_stage_loads(out.get(), s);
  else
    std::fprintf(out.get(), "\n // no time data or already in temporal order\n");
  std::fprintf(out.get(), "\n} // end time data\n\n\n");
  return 0;
}

int spexio_dump_model(StocData *sd) {
  if (!sd) return ZKERR_NULL_POINTER;
  // A nonzero code from the core record ends the driver here, so the time record is not written
  // and the stochastic file is not emptied.
  if (spexio_dump_wanted(sd, kDumpCoreBit) && (sd->structure.flags & kStocCoreIsInstructions))
    ZK_CALL(spexio_dump_core_instructions(sd->owner_model,
                                          spexio_dump_file_name(sd, "addcore").c_str()));
  if (spexio_dump_wanted(sd, kDumpTimeBit))
    ZK_CALL(spexio_dump_time_data(sd, spexio_dump_file_name(sd, "addtime").c_str()));
  // Opening in "wt" mode truncates the file, which must happen before the event records append to
  // it, or those of an earlier loading would remain in front. A failed open is ignored and the
  // driver still returns 0.
  if (spexio_dump_wanted(sd, kDumpStocBit)) {
    const std::string name = spexio_dump_file_name(sd, "addstoc");
    if (FILE *f = std::fopen(name.c_str(), "wt")) std::fclose(f);
  }
  return 0;
}
