// The rest of the callable build's host unit: the incumbent callback that keeps the latest
// integer or global solution in the engine while a solve runs (so that the caller can read it
// from its progress callback), the two pointer callbacks that this build forwards to the
// callable library, and the host callbacks that have nothing to do without a window.
//
// The callbacks that both builds forward to the host's table (progress, interrupt, pointer
// values, script input, the error callback) are in engine/core/host_calls.cpp.
#include "engine/core/host_callbacks.h"
#include "engine/core/host_unit.h"
#include "engine/core/progress_fields.h"
#include "engine/solve/solution_store.h"

// ---- The incumbent callback ----

int32_t INCUMBCBK(void *, void *state, double objective, const double *primal) {
  auto *tpo = static_cast<TPOTYPE *>(state);
  tpo->SOLVPROGD[kProgBestObjective] = objective;
  STOREINCUMBENT(tpo->WORKADDR, tpo, primal);
  // A negative result stops the solver library.
  if (tpo->SOLVESTOP != 0) return -1;
  return tpo->SOLVPROGI[kProgInterrupt] != 0 ? -1 : 0;
}

// The callable build loads no user function library: @USER has no user function.
void LOADUSERLIB(void **library, void **function) {
  *library = nullptr;
  *function = nullptr;
}

const char *MISSINGHOSTCALLBACK() {
  return missingHostCallback(hostCallbacks(), HostBuild::kCallable);
}

// ---- Named pointers: served by the callable library ----

int32_t GETPTRNAMES(void **ctx, const int32_t *pointer, const int32_t *max_names,
                    const int32_t *name_width, char *buffer, int32_t *name_count,
                    int32_t *text_length) {
  const HOSTCALLBACKS &host = hostCallbacks();
  if (!host.GETPTRNAMES) {
    *name_count = 0;
    *text_length = 0;
    return 1;
  }
  return host.GETPTRNAMES(ctx, pointer, max_names, name_width, buffer, name_count, text_length);
}

int32_t PUTPTRSET(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text) {
  const HOSTCALLBACKS &host = hostCallbacks();
  return host.PUTPTRSET ? host.PUTPTRSET(ctx, pointer, byte_count, text) : 1;
}

// ---- Callbacks with nothing to do: every argument stays as the engine passed it ----

int32_t PRINTB() {
  return 1;
}

int32_t EBOX(const int32_t *) {
  return 1;
}

int32_t GOTOLF(const int32_t *) {
  return 1;
}

// The caller's script answers the questions of run-time input as command lines.
int32_t HOSTASKSVALUES() {
  return 0;
}

int32_t GETRTIC(const char *, const int32_t *, const int32_t *, double *, int32_t *) {
  return 1;
}

int32_t SETFEINTFLAG(const int32_t *) {
  return 1;
}

int32_t STSMEM(const int64_t *, const int64_t *) {
  return 1;
}

int32_t CLRSTS(const int32_t *) {
  return 1;
}

int32_t CLRSTAT(const int32_t *) {
  return 1;
}

int32_t CLRSOLVETIME() {
  return 1;
}

int32_t NULLNAME() {
  return 1;
}

// The caller's seven counters keep what the engine put there.
int32_t GETGENERATESTATUS(int32_t *) {
  return 1;
}

int32_t HIDESTATUSWINDOW() {
  return 1;
}

int32_t TSBUPDT(const int32_t *) {
  return 1;
}

int32_t TSBREMV() {
  return 1;
}

int32_t SETPANE0UNLOCK(const char *, const int32_t *) {
  return 1;
}

int32_t DISPLAYSTATUSBAR(const int32_t *) {
  return 1;
}

int32_t UPDATESOLVEBUTTONS(const int32_t *) {
  return 1;
}

int32_t SETTARPOSTABILITYFLAG(const int32_t *) {
  return 1;
}

int32_t NEWOUTLINESREADY() {
  return 1;
}

int32_t SELECTMULTIMIPSOLUTION() {
  return 1;
}

int32_t RECVAR(const char *, const int32_t *, const double *, const double *) {
  return 1;
}
