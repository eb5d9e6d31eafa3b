// The graphical build's host unit: every host callback that the engine calls by name is
// forwarded to the graphical program's table (host_callbacks.h), except the two pointer
// callbacks that the graphical program does not serve (bound to PTRNAMSTUB and PTRSETSTUB), and
// the relays that do engine-side work first (@WARN, the incumbent callback).
//
// A slot the program left null does nothing; where the engine reads an answer it gets the
// cautious one (no halt, a cancelled question, the stop request instead of a line).
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/core/host_unit.h"
#include "engine/core/workmem.h"
#include "engine/host/graphical_calls.h"
#include "engine/interpreter/user_function.h"

namespace {

const HOSTCALLBACKS &host() {
  return hostCallbacks();
}

// The @WARN text shown when the model gives none.
constexpr const char *kDefaultWarnText =
    "TARPO has encountered an @WARN function in the model. Please press the OK button to "
    "continue, or press Cancel to halt the solver.";

// Marks a NUL-terminated text argument: its length value carries no meaning for the host.
constexpr int32_t kNulTerminated = 1;

}  // namespace

const char *MISSINGHOSTCALLBACK() {
  return missingHostCallback(host(), HostBuild::kGraphical);
}

// ---- The command window and its dialogs ----

void hostTextOut(const char *text, int32_t newline, int32_t direct) {
  if (host().TEXTOUTF) host().TEXTOUTF(text, kNulTerminated, &newline, &direct);
}

void hostMore() {
  if (host().MORE) host().MORE();
}

void hostReadCommandWindow(char *buffer, int32_t capacity) {
  buffer[0] = '\0';
  if (!host().READCL) return;
  host().READCL(buffer, capacity);
  buffer[capacity - 1] = '\0';
}

bool hostNextLine(char *buffer, int32_t capacity, int32_t *line_length) {
  *line_length = 0;
  if (!host().EVENTLOOP) return true;
  int32_t stop = 0;
  host().EVENTLOOP(buffer, capacity, line_length, &stop);
  *line_length = std::clamp(*line_length, 0, capacity);
  return (stop & 1) != 0;
}

int32_t hostAsk(const char *prompt, char *answer, int32_t capacity) {
  if (!host().GETRSPC) return 0;
  int32_t answer_length = 0;
  host().GETRSPC(prompt, 2, answer, capacity, &answer_length);
  return std::clamp(answer_length, 0, capacity);
}

int32_t hostWarn(const char *text) {
  int32_t halt = 0;
  if (host().WARN) host().WARN(text, kNulTerminated, &halt);
  return halt;
}

// ---- Relays with engine-side work ----

void DOWARN(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *start,
            const int32_t *length, int32_t *halt) {
  const std::string text =
      *length <= 0 ? std::string(kDefaultWarnText)
                   : blockText(work, tpo, *block, *start, std::min(*length, tpo->LINLEN - 1));
  *halt = hostWarn(text.c_str());
}

// The null progress routine: the graphical build's solves keep no incumbent.
int32_t INCUMBCBK(void *, void *, double, const double *) {
  return 0;
}

// The user function library of @USER comes from the folder of the running program only.
void LOADUSERLIB(void **library, void **function) {
  loadUserLibraryFrom(programFolder().c_str(), library, function);
}

int32_t RECORD(TPOTYPE *tpo, const int32_t *flag) {
  return host().RECORD ? host().RECORD(tpo, flag) : 1;
}

int32_t PAWS(TPOTYPE *tpo, const char *text, int32_t *length, const int32_t *count) {
  return host().PAWS ? host().PAWS(tpo, text, *length, count) : 0;
}

int32_t MARKASZUNKAMODEL(TPOTYPE *tpo) {
  return host().MARKASZUNKAMODEL ? host().MARKASZUNKAMODEL(tpo) : 0;
}

int32_t TSBPOST(TPOTYPE *tpo, const int32_t *maximum, const char *text, const int32_t *length) {
  return host().TSBPOST ? host().TSBPOST(tpo, maximum, text, *length) : 1;
}

int32_t SETPANE0LOCK2(TPOTYPE *tpo, const char *text, const int32_t *length) {
  return host().SETPANE0LOCK2 ? host().SETPANE0LOCK2(tpo, text, *length) : 1;
}

// ---- Pointers the graphical program does not serve ----

// The graphical program has no named pointers: no names, and a failure.
int32_t PTRNAMSTUB(void **, const int32_t *, const int32_t *, const int32_t *, char *,
                   int32_t *name_count, int32_t *text_length) {
  *name_count = 0;
  *text_length = 0;
  return 1;
}

// Text written to a pointer goes nowhere in the graphical program; that is not a failure.
int32_t PTRSETSTUB(void **, const int32_t *, const int32_t *, const char *) {
  return 0;
}

int32_t GETPTRNAMES(void **ctx, const int32_t *pointer, const int32_t *max_names,
                    const int32_t *name_width, char *buffer, int32_t *name_count,
                    int32_t *text_length) {
  return PTRNAMSTUB(ctx, pointer, max_names, name_width, buffer, name_count, text_length);
}

int32_t PUTPTRSET(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text) {
  return PTRSETSTUB(ctx, pointer, byte_count, text);
}

// ---- Display and dialog callbacks, forwarded ----

int32_t PRINTB() {
  return host().PRINTB ? host().PRINTB() : 1;
}

int32_t EBOX(const int32_t *number) {
  return host().EBOX ? host().EBOX(number) : 1;
}

int32_t GOTOLF(const int32_t *line) {
  return host().GOTOLF ? host().GOTOLF(line) : 1;
}

int32_t HOSTASKSVALUES() {
  return host().GETRTIC ? 1 : 0;
}

int32_t GETRTIC(const char *name, const int32_t *length, const int32_t *mode, double *value,
                int32_t *status) {
  if (!host().GETRTIC) {
    *status = 1;
    return 1;
  }
  return host().GETRTIC(name, *length, mode, value, status);
}

int32_t SETFEINTFLAG(const int32_t *flag) {
  return host().SETFEINTFLAG ? host().SETFEINTFLAG(flag) : 1;
}

int32_t STSMEM(const int64_t *free_words, const int64_t *total_words) {
  return host().STSMEM ? host().STSMEM(free_words, total_words) : 1;
}

int32_t CLRSTS(const int32_t *flag) {
  return host().CLRSTS ? host().CLRSTS(flag) : 1;
}

int32_t CLRSTAT(const int32_t *flag) {
  return host().CLRSTAT ? host().CLRSTAT(flag) : 1;
}

int32_t CLRSOLVETIME() {
  return host().CLRSOLVETIME ? host().CLRSOLVETIME() : 1;
}

int32_t NULLNAME() {
  return host().NULLNAME ? host().NULLNAME() : 1;
}

int32_t GETGENERATESTATUS(int32_t *counters) {
  return host().GETGENERATESTATUS ? host().GETGENERATESTATUS(counters) : 1;
}

int32_t HIDESTATUSWINDOW() {
  return host().HIDESTATUSWINDOW ? host().HIDESTATUSWINDOW() : 1;
}

int32_t TSBUPDT(const int32_t *position) {
  return host().TSBUPDT ? host().TSBUPDT(position) : 1;
}

int32_t TSBREMV() {
  return host().TSBREMV ? host().TSBREMV() : 1;
}

int32_t SETPANE0UNLOCK(const char *text, const int32_t *length) {
  return host().SETPANE0UNLOCK ? host().SETPANE0UNLOCK(text, *length) : 1;
}

int32_t DISPLAYSTATUSBAR(const int32_t *flag) {
  return host().DISPLAYSTATUSBAR ? host().DISPLAYSTATUSBAR(flag) : 1;
}

int32_t UPDATESOLVEBUTTONS(const int32_t *state_code) {
  return host().UPDATESOLVEBUTTONS ? host().UPDATESOLVEBUTTONS(state_code) : 1;
}

int32_t SETTARPOSTABILITYFLAG(const int32_t *flag) {
  return host().SETTARPOSTABILITYFLAG ? host().SETTARPOSTABILITYFLAG(flag) : 1;
}

int32_t NEWOUTLINESREADY() {
  return host().NEWOUTLINESREADY ? host().NEWOUTLINESREADY() : 1;
}

int32_t SELECTMULTIMIPSOLUTION() {
  return host().SELECTMULTIMIPSOLUTION ? host().SELECTMULTIMIPSOLUTION() : 1;
}

int32_t RECVAR(const char *name, const int32_t *length, const double *position,
               const double *value) {
  return host().RECVAR ? host().RECVAR(name, *length, position, value) : 1;
}
