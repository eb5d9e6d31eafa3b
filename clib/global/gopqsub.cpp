/*
 * Builds the quadratic sub-model through one QsubWork that each stage fills for the next: the
 * linear part is folded, the objective and then the rows are judged, the verdict is taken, the
 * eliminations are saved in the model and the sub-model is assembled. Missing quadratic terms or a
 * block too large to judge end the run early with a status but no sub-model.
 */
#include "global/gopqsub.h"

#include <cstdio>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "global/global_params.h"
#include "global/gop_debug_files.h"
#include "global/gopqsub_assemble.h"
#include "global/gopqsub_fold.h"
#include "global/gopqsub_rows.h"
#include "global/gopqsub_work.h"
#include "model/model_free.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kLogSteps = 0x4000;
constexpr int kLogNever = 0x10000;

// Level 0x4000 opens the log and 0x14000 does not, since the second bit overrides the first. A
// null result means that no log is written.
FILE *open_log(const SolverModel *model) {
  const int level = model->gop_params->gop_printlevel;
  if (!(level & kLogSteps) || (level & kLogNever)) return nullptr;
  return gopdebug_create("gopquadsub.log");
}

void log_terms(const QsubWork &w, int line) {
  w.log.line(line, "QCnnz = %d, is_convex = %d, is_cone = %d, ncone = %d\n",
             static_cast<int>(w.q_val.size()), w.is_convex ? 1 : 0, w.is_cone ? 1 : 0,
             static_cast<int>(w.group_first.size()));
}

// The order of the records must be kept: the restoring walk goes from last to first, because the
// row of a column eliminated early may contain one eliminated later, whose value has to be known
// first.
int store_records(SolverModel *model, const QsubWork &w) {
  const int count = static_cast<int>(w.records.size());
  if (count == 0) return 0;
  EliminationStore &store = model->elimination_store;
  void *rows = nullptr;
  void *cols = nullptr;
  if (mem_new_block(&rows, count, sizeof(int32_t), MemInit::kUninitialised) != 0 ||
      mem_new_block(&cols, count, sizeof(int32_t), MemInit::kUninitialised) != 0) {
    std::free(rows);
    return ZKERR_OUT_OF_MEMORY;
  }
  store.rows = static_cast<int32_t *>(rows);
  store.cols = static_cast<int32_t *>(cols);
  for (int k = 0; k < count; ++k) {
    store.rows[k] = w.records[k].row;
    store.cols[k] = w.records[k].column;
  }
  // Set last, so a failed allocation leaves the store empty, as gopquadsub made it.
  store.count = count;
  return 0;
}

// The verdict once every row is judged: convex, else a cone model when every cone group can be
// a cone, else neither.
int verdict(QsubWork *w) {
  // The flag is cleared in the work, not just in the returned status, because
  // gopqsub_build_submodel reads it to decide whether to make cones.
  if (!w->is_convex && w->is_cone && !gopqsub_groups_are_cones(*w)) w->is_cone = false;
  if (w->is_convex) return kGopQuadConvex;
  return w->is_cone ? kGopQuadCone : kGopQuadNeither;
}

int run(QsubWork *w, SolverModel **sub, int *status) {
  SolverModel *model = w->model;
  const QsubLog &log = w->log;
  log.line(__LINE__, "Start gopquadsub\n");
  log.flush();
  if (model->qc_nz <= 0) {
    *status = kGopQuadNoTerms;
    return 0;
  }
  ZK_CALL(gopqsub_linear_part(w));
  log.timed(__LINE__, "%6d: Start checking quadratic objective, time_used = %f\n");
  bool too_large = false;
  ZK_CALL(gopqsub_check_objective(w, &too_large));
  log.timed(__LINE__, "%6d: End checking quadratic objective, time_used = %f\n");
  log_terms(*w, __LINE__);
  log.line(__LINE__, "Start checking quadratic constraint\n");
  log.flush();
  if (!too_large) ZK_CALL(gopqsub_check_rows(w, &too_large));
  if (too_large) {
    *status = kGopQuadNeither;
    return 0;
  }
  *status = verdict(w);
  log.timed(__LINE__, "%6d: End checking quadratic constraint, time_used = %f\n");
  log_terms(*w, __LINE__);
  log.line(__LINE__, "status = %d, qpsub = %d\n", *status, static_cast<int>(w->records.size()));
  log.flush();
  // Reached for the verdict "neither" as well: that sub-model is loaded with its quadratic terms
  // instead of cones.
  ZK_CALL(store_records(model, *w));
  log.timed(__LINE__, "%6d: load data to model, time_used = %f\n");
  return gopqsub_build_submodel(w, sub);
}

}  // namespace

int gopquadsub(SolverModel **sub, SolverModel *model, int *status) {
  if (!sub || !status || !model) return ZKERR_NULL_POINTER;
  // Records of an earlier call would be applied to this call's solutions.
  model_free_elimination_store(&model->elimination_store);
  QsubWork work;
  work.model = model;
  work.log.file = open_log(model);
  work.log.start = tstamp_now();
  // The global search's start is not kept with the model: the limit counts from this call.
  work.solve_start = work.log.start;
  int rc = 0;
  // A vector that cannot grow throws; catching it here gives the caller a code and still lets the
  // log be closed.
  try {
    rc = run(&work, sub, status);
  } catch (...) {
    rc = zk_exception_code();
  }
  if (work.log.file) std::fclose(work.log.file);
  return rc;
}
