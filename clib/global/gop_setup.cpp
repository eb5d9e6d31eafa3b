// The set-up of the global branch and bound (see gop_setup.h).
#include "global/gop_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "global/global_params.h"
#include "global/gop_boxlist.h"
#include "global/gop_debug_files.h"
#include "global/gop_equations.h"
#include "global/gop_iterlog.h"
#include "global/gop_linear_route.h"
#include "global/gop_route_answer.h"
#include "global/gop_search_state.h"
#include "mip/context/mip_params.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/data_to_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

namespace {

constexpr int32_t kPrintToLog = 0x2;
constexpr int32_t kPrintDebugFile = 0x4000;
constexpr int32_t kPrintNoDebugFile = 0x10000;
constexpr int32_t kDupCollect = 32;  // bit of ZK_IPARAM_GOP_ALGREFORMMD
constexpr double kEntryDeltaTol = 1e-5;
constexpr int32_t kHeuOptimizeSetup = 3;  // ZK_IPARAM_GOP_HEU_MODE
constexpr int32_t kHeuMipMode = 4;
constexpr int32_t kHeuNlpPrelevel = 126;
constexpr double kSubsolveTimeCap = 120.0;
constexpr double kRepRatioCap = 0.95;
constexpr int kOpsPerLine = 5;
constexpr int kUnboundednessMode = 2;
constexpr int kEquationMode = 0;

// Text leaves only when the model has a log callback and the print level carries bit 0x2, so a
// level of 1 alone prints nothing. The const_cast is there because the callback takes a non-const
// model.
void send(const SolverModel *model, int32_t print_level, const char *text) {
  if (model->log_cb && (print_level & kPrintToLog))
    model->log_cb(const_cast<SolverModel *>(model), text, model->log_cb_data);
}

// Puts the state at its loosest values: 1e30 and -1e30 mean that no bound is known yet. The later
// steps tighten these with min and max or leave them alone, so this has to run before them.
void initial_state(GopSearchState *st) {
  st->glob_objval = 1e30;
  st->glob_ceilval = 1e30;
  st->glob_floorval = -1e30;
  st->opt_gap = 1e30;
  st->GOPstatus = kSolStatusUnknown;
  st->flg_gopbandb_fin = 1;
  st->flg_nonc_sol = st->om_feas = st->n_incumbent_sol = st->niter = 0;
  st->errorcode = st->time_expired = st->iter_expired = st->branch_expired = 0;
  st->glob_optimality = 0;
  st->sim_iters = st->bar_iters = st->nlp_iters = 0;
  st->lu_ok = st->lu_stable = st->lu_total = 0;
  st->obj_lo = -1e30;
  st->obj_hi = 1e30;
  st->setup.second_floorval = -1e30;
  st->setup.obj_lower_bound = -1e30;
}

// Clears counters but leaves the stored solution values in place, so a record from an earlier
// solve can still be read.
void reset_lp_counters(LpSolution *lp) {
  lp->sim_iters = lp->bar_iters = lp->nlp_iters = 0;
  lp->local_sim_iters = lp->local_bar_iters = lp->local_nlp_iters = 0;
  lp->error_row = kErrorRowUnknown;
}

void reset_mip_counters(MipSolution *mip) {
  mip->sim_iters = mip->bar_iters = mip->nlp_iters = 0;
  mip->refactor_ok = mip->refactor_stb = mip->refactor_total = 0;
}

// The LU counters of the global record are not cleared here. iteration_totals therefore carries
// them on, while the iteration counts of an entry call restart at zero.
void reset_gop_counters(GopSolution *g) {
  g->lp_count = g->nlp_count = g->mip_count = 0;
  g->sim_iters = g->bar_iters = g->nlp_iters = 0;
  g->mip_branches = 0;
  g->n_incumbent_sol = g->n_incumbent_final = 0;
  g->bb_iters = 0;
  g->boxes = g->active_boxes = 0;
  g->best_iter = 0;
  g->max_depth = 0;
  g->tot_time = 0;
  // A time of 1e30 means that no solution has been found yet.
  g->first_time = g->best_time = 1e30;
}

// The reduced-bound run and the final restore read the bounds at entry from the saved-bound
// arrays, where the variable table keeps them.
void save_entry_bounds(NlpVarTable *vars) {
  // Both saved-bound arrays must exist, otherwise neither is written. Each is filled with
  // vars->count entries, so it must be at least that long.
  if (!vars->start_lower || !vars->start_upper) return;
  const size_t bytes = sizeof(double) * static_cast<size_t>(vars->count);
  std::memcpy(vars->start_lower, vars->lower, bytes);
  std::memcpy(vars->start_upper, vars->upper, bytes);
}

void entry_model_actions(SolverModel *imodel, GopSetupState *setup) {
  // An entry model points to itself. iteration_totals follows this same link on a sub-model to
  // reach the entry model's counts.
  imodel->related_model1 = imodel;
  // nlp_code is null while the model has no instruction lists, and those are loaded only after
  // this step.
  if (imodel->nlp_code) save_entry_bounds(&imodel->nlp_code->vars);
  gopbbman_reset_solution_counters(imodel);
  // Any positive level gains the log bit, for example 1 becomes 3 and 4 becomes 6. Level 0 stays
  // silent. A call on a sub-model does not pass here, so it logs only when its own print level
  // already has the bit.
  if (setup->print_level >= 1) setup->print_level |= kPrintToLog;
}

// Has to run before the first change to the model's parameters, since gopbbman_setup_restore
// writes these values back as the caller's. The four limits at the end serve the final phase and
// are not written back by the restore.
void save_model_settings(const SolverModel *imodel, GopSetupSaved *saved) {
  const NlpParamBlock &nlp = *imodel->nlp_params;
  const MipParamBlock &mip = *imodel->mip_params;
  saved->internal_use = nlp.internal_use;
  saved->gop_algreformmd = imodel->gop_params->gop_algreformmd;
  saved->gop_deltatol = nlp.gop_deltatol;
  saved->nlp_linearz = nlp.nlp_linearz;
  saved->nlp_autoderiv = nlp.nlp_autoderiv;
  saved->nlp_prelevel = nlp.nlp_prelevel;
  saved->nlp_use_zunka_crash = nlp.nlp_use_zunka_crash;
  saved->nlp_printlevel = nlp.nlp_printlevel;
  saved->mip_relinttol = mip.mip_relinttol;
  saved->mip_printlevel = mip.mip_printlevel;
  saved->mip_preprintlevel = mip.mip_preprintlevel;
  saved->lp_printlevel = imodel->lp_params->lp_printlevel;
  saved->solver_time_limit = *imodel->time_limit;
  saved->nlp_itrlmt = nlp.nlp_itrlmt;
  saved->nlp_attempts = nlp.nlp_attempts;
  // Whole seconds, with a negative limit kept as it is: 12.7 becomes 12 and -1 stays -1.
  saved->mip_timlim = mip.mip_timlim >= 0 ? std::trunc(mip.mip_timlim) : mip.mip_timlim;
  saved->lp_itrlmt = imodel->simplex_params->lp_itrlmt;
  // Set last, once every value is in place. From here on gopbbman_setup_restore acts; before this
  // it returns without touching the model.
  saved->held = 1;
}

// The model becomes the search's (internal use, one more entry); an entry call collects
// duplicate rows in its relaxations.
void mark_internal_use(SolverModel *imodel, const GopSearchState &st, GopSnapshot *snap) {
  imodel->nlp_params->internal_use = 1;
  ++imodel->gop_params->gop_sequence_no;
  int32_t &reform = imodel->gop_params->gop_algreformmd;
  // The test for the clear bit makes the addition equal to setting it: 6 becomes 38, while 38
  // stays 38. A mode of 0 is left at 0. The snapshot was taken earlier, so it needs the new value
  // too, or search and model would disagree.
  if (st.flg_entry_model && reform != 0 && !(reform & kDupCollect)) {
    reform += kDupCollect;
    snap->gop.gop_algreformmd = reform;
  }
}

// The settings the sub-solves of the model inherit: linearization 1, an integrality tolerance
// of at most BOXTOL while it is the environment's default, and silent logs.
void subsolve_settings(SolverModel *imodel, const GopSnapshot &snap) {
  imodel->nlp_params->nlp_linearz = 1;
  // A reference, so the assignment below changes the model. With a default of 1e-4 and a BOXTOL of
  // 1e-6 the tolerance becomes 1e-6. A value already below BOXTOL is not loosened, and one the
  // caller moved away from the default is kept.
  double &relint = imodel->mip_params->mip_relinttol;
  const double env_relint = imodel->env->mip_params->mip_relinttol;
  if (std::fabs(gopbbman_reldiff(2, relint, env_relint, snap.flttol)) <= snap.gop.gop_boxtol)
    relint = std::min(relint, snap.gop.gop_boxtol);
  // The four levels were saved just before, and the restore brings the caller's logging back.
  imodel->mip_params->mip_printlevel = 0;
  imodel->mip_params->mip_preprintlevel = 0;
  imodel->lp_params->lp_printlevel = 0;
  imodel->nlp_params->nlp_printlevel = 0;
}

// The time used by the search counts from these stamps; announce_start subtracts the time since
// the wall-clock one from the limit. A model solved by the linear shortcut never gets here.
void start_clocks(GopSetupState *setup) {
  setup->cpu_start = tstamp_cpu_seconds();
  setup->start = tstamp_now();
  setup->callback_start = tstamp_now();
}

// Bounds the objective over the variable ranges by interval arithmetic. When that interval counts
// as zero, there is nothing to optimize: the search changes to equation mode with a floor of 0. It
// must run before the debug log is opened, because the log's name depends on the mode.
void constant_objective_test(SolverModel *imodel, GopSearchState *st) {
  if (st->opt_model_mode == kUnboundednessMode) return;
  const GopSnapshot &snap = st->setup.snapshot;
  double lo = -1e30, hi = 1e30;
  // A failed evaluation is not an error of the set-up. The objective range then stays at -1e30 to
  // 1e30 and the mode is unchanged.
  if (gopbbman_objective_interval(imodel, &lo, &hi) != 0) return;
  st->obj_lo = lo;
  st->obj_hi = hi;
  if (!gopbbman_objective_is_zero(lo, hi, snap.flttol, snap.gop.gop_boxtol)) return;
  st->opt_model_mode = kEquationMode;
  st->glob_floorval = 0;
  st->setup.obj_lower_bound = 0;
}

// The attribute lets the compiler check the arguments against the format: argument 2 is the format
// and the values start at argument 3.
void debug_line(FILE *debug, const char *format, ...) __attribute__((format(printf, 2, 3)));
void debug_line(FILE *debug, const char *format, ...) {
  if (!debug) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(debug, format, args);
  va_end(args);
  // Flushed after each call so that the file is complete up to the last message if the process
  // stops abruptly.
  std::fflush(debug);
}

void open_debug_log(const SolverModel *imodel, GopSearchState *st) {
  const GopSnapshot &snap = st->setup.snapshot;
  const int32_t print = snap.gop.gop_printlevel;
  // Bit 0x4000 asks for the file and bit 0x10000 overrules it: 0x4000 opens one, 0x14000 does not.
  // Without a file st->debug is left as it is, and debug_line ignores a null handle.
  if (!(print & kPrintDebugFile) || (print & kPrintNoDebugFile)) return;
  // Read from the model and not from the snapshot, which was copied before mark_internal_use
  // raised the count.
  const int sequence_no = imodel->gop_params->gop_sequence_no;
  // The longest stem has 7 characters; with the underscore, an int of up to 11 characters, the
  // extension and the terminator that makes 24 bytes.
  char name[64];
  gopbbman_debug_log_name(name, sizeof name, st->opt_model_mode, snap.gop.gop_corelevel,
                          sequence_no);
  st->debug = gopdebug_create(name);
  debug_line(st->debug, "Input Model sequence no: %d flg_entry_model=%d\n", sequence_no,
             st->flg_entry_model);
  debug_line(st->debug, "opt_model_mode=%d Imodel->GOPPam->opt_model_mode=%d\n", st->opt_model_mode,
             snap.opt_mode);
}

// The root box spans the bounds and start point of the variable table, so instruction lists must
// be loaded. Its size is the table's count, not the model's column count.
int make_root_box(const SolverModel *imodel, GopSearchState *st) {
  const NlpVarTable &vars = imodel->nlp_code->vars;
  ZK_CALL(gop_search_box_holder(&st->root_box, 1, vars.count));
  return gopbbman_box_set(st->root_box, vars.count, nullptr, nullptr, vars.lower, vars.upper,
                          vars.start, nullptr, nullptr, nullptr);
}

// Known limits of the objective bound the incumbent and the floor from the start; in the
// search's minimization sense a maximization's limits swap roles.
void objective_limits(GopSearchState *st) {
  GopSetupState &setup = st->setup;
  const GopParamBlock &gop = setup.snapshot.gop;
  // The sense must already be the model's own; the value from gopbbman_derive_values is a plain 1.
  const bool maximize = setup.derived.sense < 0;
  // A maximization with limits 2 and 10 is searched as a minimization of the negated objective, so
  // the ceiling becomes -2 and the floor -10.
  const double ceiling = maximize ? -gop.gop_obj_lower_limit : gop.gop_obj_upper_limit;
  const double floor = maximize ? -gop.gop_obj_upper_limit : gop.gop_obj_lower_limit;
  // Min and max can only tighten what is there. A floor of 0 from the constant-objective test, for
  // example, survives a user limit of -5.
  st->glob_objval = std::min(st->glob_objval, ceiling);
  st->glob_ceilval = std::min(st->glob_ceilval, ceiling);
  st->glob_floorval = std::max(st->glob_floorval, floor);
  setup.second_floorval = std::max(setup.second_floorval, floor);
  setup.obj_lbn = st->glob_floorval;
  setup.obj_unb = st->glob_ceilval;
}

// Heuristic mode 3 runs the local solves without automatic derivatives and with the nonlinear
// presolve's level 126.
int heuristic_nlp_settings(SolverModel *imodel, const GopSnapshot &snap) {
  if (snap.gop.gop_heu_mode != kHeuOptimizeSetup) return 0;
  // Goes through the parameter call because changing this setting also installs routines. The
  // presolve level is a plain value and can be written directly.
  ZK_CALL(model_set_int_param(imodel, ZK_IPARAM_NLP_AUTODERIV, 0));
  imodel->nlp_params->nlp_prelevel = kHeuNlpPrelevel;
  return 0;
}

// An entry call runs without the crash procedure and with a delta tolerance of 1e-5 unless the
// caller chose one.
void entry_nlp_settings(SolverModel *imodel, GopSearchState *st) {
  GopSnapshot &snap = st->setup.snapshot;
  if (st->flg_entry_model) {
    imodel->nlp_params->nlp_use_zunka_crash = 0;
    debug_line(st->debug, "Set parameter ZK_IPARAM_NLP_USE_ZUNKA_CRASH=%d\n", 0);
    double &deltatol = imodel->nlp_params->gop_deltatol;
    // Equality with the environment's value is how an untouched tolerance is recognized, so a
    // caller who sets exactly the default also gets 1e-5. The snapshot is changed along with the
    // model to keep the two copies equal.
    if (deltatol == imodel->env->nlp_params->gop_deltatol) {
      deltatol = kEntryDeltaTol;
      snap.deltatol = kEntryDeltaTol;
      debug_line(st->debug, "Set parameter ZK_DPARAM_GOP_DELTATOL=%e\n", kEntryDeltaTol);
    }
  }
  debug_line(st->debug, "Starting lp_solver_type=%d\n", snap.gop.gop_lpsopt);
}

// The iteration totals go on from the model's global record (made here when it has none); a call
// on a sub-model goes on from the entry model's iteration counts.
int iteration_totals(SolverModel *imodel, GopSearchState *st) {
  // On an entry call begin_call has just cleared this record's iteration counts, so those totals
  // start at zero.
  if (const GopSolution *g = imodel->gop_solution) {
    st->sim_iters = g->sim_iters;
    st->bar_iters = g->bar_iters;
    st->nlp_iters = g->nlp_iters;
    st->lu_ok = g->refactor_ok;
    st->lu_stable = g->refactor_stb;
    st->lu_total = g->refactor_total;
  } else {
    // A new record has nothing to carry on, and the totals keep the zeros of initial_state.
    ZK_CALL(model_alloc_gopsolution(imodel));
  }
  const SolverModel *entry = imodel->related_model1;
  // The entry model's counts replace the sub-model's own instead of being added to them. The LU
  // totals are not replaced.
  if (!st->flg_entry_model && entry && entry->gop_solution) {
    st->sim_iters = entry->gop_solution->sim_iters;
    st->bar_iters = entry->gop_solution->bar_iters;
    st->nlp_iters = entry->gop_solution->nlp_iters;
  }
  return 0;
}

bool has_nonlinear_rows(const SolverModel *model) {
  // A list may be missing or carry no row flags; both count as having no nonlinear rows. The scan
  // ends at the first flagged row.
  for (const InstructionList *list : model->nlp_code->lists) {
    if (!list || !list->row_nonlinear) continue;
    for (int i = 0; i < list->num_rows; ++i)
      if (list->row_nonlinear[i]) return true;
  }
  return false;
}

// Makes only the record that fits the model, MIP with integer structure and LP without, and keeps
// one that exists.
int solution_records(SolverModel *imodel, GopSearchState *st) {
  st->om_mip = gop_has_integer_structure(imodel) ? 1 : 0;
  if (st->om_mip) {
    if (!imodel->mip_solution) ZK_CALL(model_alloc_mipsolution(imodel));
  } else if (!imodel->lp_solution) {
    ZK_CALL(model_alloc_lpsolution(imodel));
  }
  const bool heu_mip = st->setup.snapshot.gop.gop_heu_mode == kHeuMipMode;
  // The rows are scanned only for integer models outside heuristic mode 4. A continuous model gets
  // 0 here unless that mode is on.
  st->setup.linearity = heu_mip || (st->om_mip && !has_nonlinear_rows(imodel)) ? 1 : 0;
  return 0;
}

// The operators of the model's nonlinear rows, five names to a line.
std::vector<std::string> operator_lines(const SolverModel *model) {
  std::vector<std::string> lines;
  char text[256] = "";
  for (int k = 0; k < model->num_used_opcodes; ++k) {
    gopbbman_op_name(text, sizeof text, model->used_opcodes[k]);
    // A line is closed at every fifth name and at the last one. Seven operators give lines of five
    // and two, and ten give two full lines with no empty third.
    if ((k + 1) % kOpsPerLine == 0 || k + 1 == model->num_used_opcodes) {
      lines.push_back(std::string(text) + "\n");
      // Names collect in this one buffer, so it is emptied before the next line begins.
      text[0] = '\0';
    }
  }
  return lines;
}

void announce_start(const SolverModel *imodel, const GopSearchState &st) {
  const int32_t print = st.setup.print_level;
  send(imodel, print, "\nStarting global optimization ...\n");
  debug_line(st.debug, "\nStarting ZUNKA GOP for Global Optimization ...\n");
  const double limit = st.setup.derived.time_limit;
  // A limit of -1 means no limit, and then there is no remaining time to report.
  if (limit >= 0) {
    const PackedTimeStamp now = tstamp_now();
    const int elapsed = tstamp_whole_seconds(tstamp_diff(&now, &st.setup.start));
    debug_line(st.debug, "total time remain: %d\n", static_cast<int>(limit) - elapsed);
  }
  if (imodel->num_used_opcodes > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "\nNumber of nonlinear functions/operators:  %d\n",
                  imodel->num_used_opcodes);
    send(imodel, print, text);
    // Passed as an argument to "%s", so that a percent sign in the text is never read as a format.
    debug_line(st.debug, "%s", text);
    for (const std::string &line : operator_lines(imodel)) {
      send(imodel, print, line.c_str());
      debug_line(st.debug, "%s", line.c_str());
    }
  }
  send(imodel, print, "\nStarting GOP presolve ...\n");
}

// Steps 1 and 2: the values of the call, and what an entry call does to its model first.
void begin_call(SolverModel *imodel, GopSearchState *st) {
  initial_state(st);
  GopSetupState &setup = st->setup;
  gopbbman_take_snapshot(imodel, &setup.snapshot);
  // Clears the held mark. Should the call end before save_model_settings, the restore finds
  // nothing to give back.
  setup.saved = GopSetupSaved{};
  // The search works with the mode's absolute value; the sign stays readable in the snapshot.
  st->opt_model_mode = std::abs(setup.snapshot.opt_mode);
  // A nonzero mark means the model already belongs to a running search, so this is a recursive
  // call. It must be read before mark_internal_use sets it to 1.
  st->flg_entry_model = imodel->nlp_params->internal_use == 0 ? 1 : 0;
  setup.derived = gopbbman_derive_values(setup.snapshot, imodel->nlp_params->nlp_itrlmt,
                                         imodel->num_cols, imodel->num_rows);
  // Copied before entry_model_actions, which adds the log bit to this copy and leaves the model's
  // parameter unchanged.
  setup.print_level = setup.snapshot.gop.gop_printlevel;
  if (st->flg_entry_model) entry_model_actions(imodel, &setup);
}

// Step 3: a model without nonlinear rows and quadratic terms is solved at once.
int linear_shortcut(SolverModel *imodel, const MipModelEdits &edits, const GopSearchState &st,
                    int *status) {
  // Nothing has been saved or marked on the model yet, so this route can return without a restore.
  // It needs only the time limit and print level that begin_call prepared.
  const bool integer = gop_has_integer_structure(imodel);
  send(imodel, st.setup.print_level,
       integer ? "\nThe problem is a MILP\n" : "\nThe problem is LP\n");
  return gop_solve_linear_model(imodel, integer, st.setup.derived.time_limit, status, edits);
}

int load_instruction_lists(SolverModel *imodel) {
  if (!imodel->instr_loaded) ZK_CALL(nlp_load_data_to_instruct(imodel));
  // Checked again after the conversion because the later steps read nlp_code without testing it.
  if (!imodel->instr_loaded || !imodel->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  return 0;
}

// Steps 5 to 19, on a model in instruction lists.
int prepare_model(SolverModel *imodel, GopSearchState *st) {
  GopSetupState &setup = st->setup;
  // The sense comes from the objective row of the instruction lists, so it cannot be known before
  // they are loaded. objective_limits depends on it.
  setup.derived.sense = gopbbman_sense_factor(imodel);
  // Saving comes before every change to the parameters. An error in a later step then still finds
  // the caller's values held for the restore.
  save_model_settings(imodel, &setup.saved);
  mark_internal_use(imodel, *st, &setup.snapshot);
  subsolve_settings(imodel, setup.snapshot);
  start_clocks(&setup);
  constant_objective_test(imodel, st);
  open_debug_log(imodel, st);
  // In equation mode the second floor follows the constant-objective test: 0 when the test found a
  // zero objective, -1e30 when the caller chose the mode. objective_limits may raise it
  // afterwards.
  if (st->opt_model_mode == kEquationMode) setup.second_floorval = setup.obj_lower_bound;
  ZK_CALL(make_root_box(imodel, st));
  objective_limits(st);
  ZK_CALL(heuristic_nlp_settings(imodel, setup.snapshot));
  entry_nlp_settings(imodel, st);
  ZK_CALL(iteration_totals(imodel, st));
  *imodel->time_limit = setup.derived.time_limit;
  ZK_CALL(solution_records(imodel, st));
  setup.sw = gopbbman_decode_switches(setup.snapshot);
  announce_start(imodel, *st);
  return 0;
}

}  // namespace

void gopbbman_take_snapshot(const SolverModel *model, GopSnapshot *snap) {
  const NlpParamBlock &nlp = *model->nlp_params;
  // Copies the whole block by value, so later changes to the model's parameters do not reach the
  // snapshot.
  snap->gop = *model->gop_params;
  snap->flttol = nlp.gop_flttol;
  snap->widtol = nlp.gop_widtol;
  snap->deltatol = nlp.gop_deltatol;
  snap->opt_mode = nlp.gop_opt_mode;
}

double gopbbman_nlp_iteration_cap(double nlp_itrlmt, int cols) {
  // Five columns give a cap of 500, and from ten columns on it is 1000. A limit of 200 with five
  // columns stays 200, and a negative limit passes through unchanged.
  const double cap = std::min(100.0 * cols, 1000.0);
  return nlp_itrlmt > cap ? cap : nlp_itrlmt;
}

GopDerived gopbbman_derive_values(const GopSnapshot &snap, double nlp_itrlmt, int cols, int rows) {
  GopDerived d{};
  const double opttol = snap.gop.gop_opttol;
  // An OPTTOL of 1e-6 gives 1e-5 here and 1e-3 for the wide tolerance. With 0.2 both products
  // exceed the cap and become 0.999.
  d.epsl = 10 * opttol < 0.999 ? 10 * opttol : 0.999;
  d.epsl_initial = d.epsl;
  d.wide_opttol = 1000 * opttol < 0.999 ? 1000 * opttol : 0.999;
  d.nlp_iter_cap = gopbbman_nlp_iteration_cap(nlp_itrlmt, cols);
  // The count of 10 is a lower limit for small models: 3 columns and 4 rows still get 10000
  // iterations.
  d.lp_iter_cap = 1000.0 * std::max({10, cols, rows});
  d.subsolve_time_cap = kSubsolveTimeCap;
  // A ratio of 0.5 gives 0.7, while 0.8 would give 1.12 and is cut to 0.95.
  d.rep_ratio_limit = std::min(1.4 * snap.gop.gop_rep_rat, kRepRatioCap);
  d.sense = 1;
  // Fractions are dropped, so 0.9 becomes 0, which is a limit and not "none". Every negative value
  // becomes -1.
  d.time_limit = snap.gop.gop_timlim >= 0 ? std::trunc(snap.gop.gop_timlim) : -1;
  return d;
}

double gopbbman_sense_factor(const SolverModel *model) {
  const InstructionList *objective = model->nlp_code ? model->nlp_code->lists[0] : nullptr;
  // An objective list without rows says nothing about the sense, and the model's own setting
  // decides.
  if (objective && objective->num_rows > 0) return objective->row_type[0] == 'G' ? -1 : 1;
  return model->obj_sense < 0 ? -1 : 1;
}

GopSwitches gopbbman_decode_switches(const GopSnapshot &snap) {
  const GopParamBlock &gop = snap.gop;
  const int pre = gop.gop_prelevel, core = gop.gop_corelevel, post = gop.gop_postlevel;
  const int nlp = gop.gop_use_nlpsolve != 0;
  GopSwitches s{};
  s.eqn_presolve = (pre & 2) && nlp;
  // Bit 8 counts only together with bit 4: 12 gives level 2, 4 gives level 1, and 8 alone gives 0.
  s.prop_level = (pre & 4) && (pre & 8) ? 2 : (pre & 4) ? 1 : 0;
  s.nl_prop_per_box = (pre & 16) != 0;
  s.reopt_relaxed = (pre & 32) && nlp;
  s.unbnd_check = (pre & 64) != 0;
  s.reopt_autoderiv = (pre & 128) != 0;
  s.reopt_presolve = (pre & 256) != 0;
  s.reopt_presolve2 = (pre & 512) != 0;
  s.core_relax = (core & 2) != 0;
  s.local_search_box = (core & 4) && nlp;
  s.branching = (core & 8) != 0;
  s.lbn = (core & 16) != 0;
  s.var_minmax = (post & 4) != 0;
  s.best_bounds = (post & 2) && (core & 2);
  s.numerr_reopt = 1;
  // The heuristic mode is applied after the bits and overrules them. Mode 1 turns best bounds on
  // even if its bits are clear, and mode 4 turns off the steps listed there. Modes without a case,
  // 3 among them, keep the decoded switches.
  switch (gop.gop_heu_mode) {
    case 0:
      s.best_bounds = 0;
      break;
    case 1:
      s.best_bounds = 1;
      s.var_minmax = 0;
      break;
    case kHeuMipMode:
      s.heu_mip = s.extended_mip_time = 1;
      s.eqn_presolve = s.reopt_relaxed = s.reopt_autoderiv = 0;
      s.reopt_presolve = s.reopt_presolve2 = 0;
      s.best_bounds = s.var_minmax = s.numerr_reopt = 0;
      break;
    default:
      break;
  }
  return s;
}

void gopbbman_reset_solution_counters(SolverModel *model) {
  if (model->lp_solution) reset_lp_counters(model->lp_solution);
  if (model->mip_solution) reset_mip_counters(model->mip_solution);
  if (model->gop_solution) reset_gop_counters(model->gop_solution);
}

void gopbbman_debug_log_name(char *name, size_t size, int opt_model_mode, int corelevel,
                             int sequence_no) {
  // Also the stem for mode 0 and for every mode without a case below. Mode 2 with core level 14
  // and sequence 3 gives "gopubn0_3.log".
  const char *stem = "gopeqn";
  switch (opt_model_mode) {
    case 1:
      stem = "gopopt";
      break;
    case kUnboundednessMode:
      stem = (corelevel & 2) ? "gopubn0" : "gopubn1";
      break;
    case 3:
      stem = "gopred";
      break;
    default:
      break;
  }
  std::snprintf(name, size, "%s_%d.log", stem, sequence_no);
}

int gopbbman_setup(GopSearchState *st, int *status, int *shortcut) {
  *shortcut = 0;
  SolverModel *imodel = st->Imodel;
  // Comes before the linear test because the shortcut uses the derived time limit and the print
  // level.
  begin_call(imodel, st);
  if (model_is_linear(imodel)) {
    *shortcut = 1;
    return linear_shortcut(imodel, *st->edits, *st, status);
  }
  ZK_CALL(load_instruction_lists(imodel));
  return prepare_model(imodel, st);
}

int gopbbman_setup_restore(GopSearchState *st) {
  GopSetupSaved *saved = &st->setup.saved;
  if (!saved->held) return 0;
  // Cleared before the values are written, so a second call does nothing even if the parameter
  // call at the end fails.
  saved->held = 0;
  SolverModel *imodel = st->Imodel;
  NlpParamBlock &nlp = *imodel->nlp_params;
  MipParamBlock &mip = *imodel->mip_params;
  nlp.internal_use = saved->internal_use;
  imodel->gop_params->gop_algreformmd = saved->gop_algreformmd;
  nlp.gop_deltatol = saved->gop_deltatol;
  nlp.nlp_linearz = saved->nlp_linearz;
  nlp.nlp_prelevel = saved->nlp_prelevel;
  nlp.nlp_use_zunka_crash = saved->nlp_use_zunka_crash;
  nlp.nlp_printlevel = saved->nlp_printlevel;
  mip.mip_relinttol = saved->mip_relinttol;
  mip.mip_printlevel = saved->mip_printlevel;
  mip.mip_preprintlevel = saved->mip_preprintlevel;
  imodel->lp_params->lp_printlevel = saved->lp_printlevel;
  *imodel->time_limit = saved->solver_time_limit;
  // Handled last because it is the one step that can fail. The comparison avoids installing
  // routines again when the setting never changed.
  if (nlp.nlp_autoderiv == saved->nlp_autoderiv) return 0;
  return model_set_int_param(imodel, ZK_IPARAM_NLP_AUTODERIV, saved->nlp_autoderiv);
}
