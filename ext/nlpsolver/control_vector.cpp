// The COIDEF_ definitions: each checks the vector and its value and stores the value in the
// control block. Values the layer cannot honour are refused here, so that a solve never starts
// from a description it would read differently from the caller.
#include <limits>

#include "ext/nlpsolver/control_block.h"
#include "ext/nlpsolver/nlpsolver.h"

namespace {

// Runs `change` on the block of an initialised vector when `valid` holds.
template <typename Change>
int define(int *cv, bool valid, Change change) {
  // `valid` was computed before this call, so each caller has to test its own pointer before
  // reading through it.
  if (cv == nullptr || !valid) return COI_ERR_DEFINITION;
  // The block is copied out because an array of ints need not be aligned for its doubles and
  // pointers. It is written back only after the marker has been checked, so a refused call leaves
  // the vector unchanged.
  ControlBlock block = control_read(cv);
  if (block.marker != kControlMarker) return COI_ERR_DEFINITION;
  change(block);
  control_write(cv, block);
  return 0;
}

// A setting the layer accepts with any value and has no use for.
int accept_int(int *cv, const int *value) {
  // The vector must still be initialised and the pointer non-null; only the value is ignored.
  return define(cv, value != nullptr, [](ControlBlock &) {});
}

}  // namespace

extern "C" {

// The length the caller must give the vector, in ints and not bytes, rounded up to hold the whole
// block.
int COIDEF_SIZE(void) {
  return kControlInts;
}

// Does not go through define(), which would refuse a vector that has no marker yet. Calling it
// again discards every earlier setting, registered routines included.
int COIDEF_INI(int *cv) {
  if (cv == nullptr) return COI_ERR_DEFINITION;
  ControlBlock block{};
  block.marker = kControlMarker;
  // NUMVAR and NUMCON refuse negative counts, so -1 can only mean that the count has not been
  // given.
  block.num_vars = -1;
  block.num_cons = -1;
  block.opt_dir = -1;
  block.iteration_limit = std::numeric_limits<int>::max();
  block.error_limit = std::numeric_limits<int>::max();
  block.resource_limit = 1e30;
  control_write(cv, block);
  return 0;
}

int COIDEF_NUMVAR(int *cv, const int *n) {
  return define(cv, n && *n >= 0, [&](ControlBlock &b) { b.num_vars = *n; });
}
// The objective counts as a row, so the least is 1: a model with three constraints passes 4.
int COIDEF_NUMCON(int *cv, const int *m_plus_one) {
  return define(cv, m_plus_one && *m_plus_one >= 1,
                [&](ControlBlock &b) { b.num_cons = *m_plus_one; });
}
int COIDEF_NUMNZ(int *cv, const int *nz) {
  return define(cv, nz && *nz >= 0, [&](ControlBlock &b) { b.num_nz = *nz; });
}
int COIDEF_NUMNLNZ(int *cv, const int *nlnz) {
  return define(cv, nlnz && *nlnz >= 0, [&](ControlBlock &b) { b.num_nlnz = *nlnz; });
}
// Only zero-based indices are taken. With a single accepted value there is nothing to store.
int COIDEF_BASE(int *cv, const int *base) {
  return define(cv, base && *base == 0, [](ControlBlock &) {});
}
int COIDEF_OPTDIR(int *cv, const int *dir) {
  return define(cv, dir && (*dir == -1 || *dir == 1), [&](ControlBlock &b) { b.opt_dir = *dir; });
}
// The solve evaluates row 0 as the objective, so no other position can be accepted.
int COIDEF_OBJCON(int *cv, const int *row) {
  return define(cv, row && *row == 0, [](ControlBlock &) {});
}
int COIDEF_ITLIM(int *cv, const int *limit) {
  return define(cv, limit && *limit >= 0, [&](ControlBlock &b) { b.iteration_limit = *limit; });
}
int COIDEF_ERRLIM(int *cv, const int *limit) {
  return define(cv, limit && *limit >= 0, [&](ControlBlock &b) { b.error_limit = *limit; });
}
int COIDEF_STDOUT(int *cv, const int *flag) {
  return accept_int(cv, flag);
}
int COIDEF_INISTAT(int *cv, const int *flag) {
  return accept_int(cv, flag);
}
// As with COIDEF_FVINCLIN below, a single value is accepted and the caller learns of a mismatch
// here and not from wrong results in a solve.
int COIDEF_FVFORALL(int *cv, const int *flag) {
  return define(cv, flag && *flag == 0, [](ControlBlock &) {});
}
int COIDEF_FVINCLIN(int *cv, const int *flag) {
  return define(cv, flag && *flag == 1, [](ControlBlock &) {});
}
int COIDEF_EMPTYROW(int *cv, const int *flag) {
  return accept_int(cv, flag);
}
int COIDEF_EMPTYCOL(int *cv, const int *flag) {
  return accept_int(cv, flag);
}
int COIDEF_DISCONT(int *cv, const int *flag) {
  return accept_int(cv, flag);
}
int COIDEF_DEBUG2D(int *cv, const int *flag) {
  return accept_int(cv, flag);
}
// Any nonzero flag is stored as 1; it makes the solve turn on Ipopt's first-order derivative test.
int COIDEF_DEBUGFV(int *cv, const int *flag) {
  return define(cv, flag != nullptr, [&](ControlBlock &b) { b.debug_fv = *flag != 0; });
}
// Zero is refused, and so is NaN, since it fails the comparison. The solve caps the value at 1e20
// when it hands it to Ipopt.
int COIDEF_RESLIM(int *cv, const double *seconds) {
  return define(cv, seconds && *seconds > 0, [&](ControlBlock &b) { b.resource_limit = *seconds; });
}
int COIDEF_MAXSUP(int *cv, const int *limit) {
  return accept_int(cv, limit);
}
int COIDEF_NUM2D(int *cv, const int *nhess) {
  return define(cv, nhess && *nhess >= 0, [&](ControlBlock &b) { b.num_2d = *nhess; });
}
// Null is a valid value here: the pointer is not read, only passed back to the caller's routines.
int COIDEF_USRMEM(int *cv, void *usrmem) {
  return define(cv, true, [&](ControlBlock &b) { b.usrmem = usrmem; });
}
// Like the other routine setters, it refuses null, so a routine can be replaced but is removed
// only by COIDEF_INI.
int COIDEF_READMATRIX(int *cv, CoiReadMatrix routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.readmatrix = routine; });
}
int COIDEF_FDEVAL(int *cv, CoiFdEval routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.fdeval = routine; });
}
int COIDEF_STATUS(int *cv, CoiStatus routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.status = routine; });
}
int COIDEF_SOLUTION(int *cv, CoiSolution routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.solution = routine; });
}
// Optional: without it, log lines are dropped and the solve attaches no journal to Ipopt.
int COIDEF_MESSAGE(int *cv, CoiMessage routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.message = routine; });
}
int COIDEF_ERRMSG(int *cv, CoiErrMsg routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.errmsg = routine; });
}
int COIDEF_OPTION(int *cv, CoiOption routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.option = routine; });
}
// Optional as well. A nonzero return from the routine stops the solve, which is then reported as a
// user stop.
int COIDEF_PROGRESS(int *cv, CoiProgress routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.progress = routine; });
}
int COIDEF_2DLAGR(int *cv, Coi2DLagr routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.lagr2d = routine; });
}
int COIDEF_2DDIR(int *cv, Coi2DDir routine) {
  return define(cv, routine != nullptr, [&](ControlBlock &b) { b.dir2d = routine; });
}

}  // extern "C"
