// The host that does nothing, and the check that a host's table holds every callback its engine
// build calls (see host_callbacks.h).
#include "engine/core/host_callbacks.h"

namespace {

// Fills every slot whose signature has no parameters. With nothing to hand back, the constant 1 is
// its whole effect.
int32_t done() {
  return 1;
}
int32_t textOut(const char *, int32_t, const int32_t *, const int32_t *) {
  return 1;
}
int32_t readLine(char *buffer, int32_t capacity) {
  // The terminator needs one character of room, so a capacity of 0 leaves the buffer alone. With a
  // capacity of 80 the caller finds an empty string.
  if (capacity > 0) buffer[0] = '\0';
  return 1;
}
// Reports an empty line and raises stop on the first call, so a caller that loops until stop is
// set ends at once. The text buffer is not written; only the length tells that it is empty.
int32_t eventLoop(char *, int32_t, int32_t *line_length, int32_t *stop) {
  *line_length = 0;
  *stop = 1;
  return 1;
}
// The answer buffer stays as the caller left it. The length of 0 is the answer, so a caller must
// go by it and not look for a NUL.
int32_t ask(const char *, int32_t, char *, int32_t, int32_t *answer_length) {
  *answer_length = 0;
  return 1;
}
// Only the status is written; the double keeps whatever the caller had in it and must not be taken
// for an answer.
int32_t askValue(const char *, int32_t, const int32_t *, double *, int32_t *status) {
  *status = 1;
  return 1;
}
int32_t withState(TPOTYPE *, const int32_t *) {
  return 1;
}
int32_t withNumber(const int32_t *) {
  return 1;
}
int32_t warn(const char *, int32_t, int32_t *halt) {
  *halt = 0;
  return 1;
}
int32_t pause(TPOTYPE *, const char *, int32_t, const int32_t *) {
  return 0;
}
int32_t withText(const char *, int32_t) {
  return 1;
}
int32_t notRowSyntax(TPOTYPE *) {
  return 0;
}
int32_t status(void **, const int32_t *, const int32_t *) {
  return 1;
}
int32_t progress(void **, int32_t *, double *) {
  return 1;
}
// The flag is cleared on each call, so a value left in the caller's variable cannot pass for an
// interrupt.
int32_t noInterrupt(void **, int32_t *flag) {
  *flag = 0;
  return 1;
}
int32_t memory(const int64_t *, const int64_t *) {
  return 1;
}
int32_t counters(int32_t *) {
  return 1;
}
int32_t progressBar(TPOTYPE *, const int32_t *, const char *, int32_t) {
  return 1;
}
int32_t paneText(TPOTYPE *, const char *, int32_t) {
  return 1;
}
int32_t solveButtons(const int32_t *) {
  return 0;
}
int32_t chartValue(const char *, int32_t, const double *, const double *) {
  return 1;
}
// The values array is left untouched; the return value of 1 is the only sign the caller gets.
int32_t noValues(void **, const int32_t *, const int32_t *, double *) {
  return 1;
}
int32_t refuseValues(void **, const int32_t *, const int32_t *, const double *) {
  return 1;
}
// Gives a length of 0 and leaves the text buffer unwritten, so the caller must not read the
// buffer.
int32_t endOfScript(void **, char *, int32_t *length) {
  *length = 0;
  return 0;
}
int32_t dropError(void **, const int32_t *, const char *) {
  return 0;
}
int32_t noNames(void **, const int32_t *, const int32_t *, const int32_t *, char *,
                int32_t *name_count, int32_t *text_length) {
  *name_count = 0;
  *text_length = 0;
  return 1;
}
int32_t refuseText(void **, const int32_t *, const int32_t *, const char *) {
  return 1;
}

HOSTCALLBACKS makeNullHost() {
  // The braces set each slot to null first. A slot added to HOSTCALLBACKS without an assignment
  // below therefore stays null, and missingHostCallback can name it if its list includes the slot.
  HOSTCALLBACKS t{};
  t.TEXTOUTF = textOut;
  t.PRINTB = done;
  t.MORE = done;
  t.READCL = readLine;
  t.EVENTLOOP = eventLoop;
  t.GETRSPC = ask;
  t.GETRTIC = askValue;
  t.RECORD = withState;
  t.EBOX = withNumber;
  t.GOTOLF = withNumber;
  t.WARN = warn;
  t.PAWS = pause;
  t.SIGBOXF = withText;
  t.MARKASZUNKAMODEL = notRowSyntax;
  t.STATUPD = status;
  t.NWATSUPC = progress;
  t.WATSUPGEN = progress;
  t.USERINTERRUPT = noInterrupt;
  t.SETFEINTFLAG = withNumber;
  t.WINDOZ = done;
  t.STSMEM = memory;
  t.CLRSTS = withNumber;
  t.CLRSTAT = withNumber;
  t.CLRSOLVETIME = done;
  t.NULLNAME = done;
  t.GETGENERATESTATUS = counters;
  t.HIDESTATUSWINDOW = done;
  t.TSBPOST = progressBar;
  t.TSBUPDT = withNumber;
  t.TSBREMV = done;
  t.SETPANE0LOCK2 = paneText;
  t.SETPANE0UNLOCK = withText;
  t.DISPLAYSTATUSBAR = withNumber;
  t.UPDATESOLVEBUTTONS = solveButtons;
  t.SETTARPOSTABILITYFLAG = withNumber;
  t.NEWOUTLINESREADY = done;
  t.SELECTMULTIMIPSOLUTION = done;
  t.RECVAR = chartValue;
  t.GETPTRVALS = noValues;
  t.PUTPTRVALS = refuseValues;
  t.GETCALLINPUT = endOfScript;
  t.SIGERROR = dropError;
  t.GETPTRNAMES = noNames;
  t.PUTPTRSET = refuseText;
  return t;
}

// One entry of the checks below. The name points to a string literal made by HOST_SLOT, so it
// stays valid after the array that holds the entry is gone.
struct Slot {
  const char *name;
  bool present;
};

// HOST_SLOT(MORE) becomes Slot{"MORE", table.MORE != nullptr}. It relies on a variable called
// table in the scope where it is used.
#define HOST_SLOT(name)          \
  Slot {                         \
#name, table.name != nullptr \
  }

// The first 40 slots: what the graphical build calls.
const char *missingGraphical(const HOSTCALLBACKS &table) {
  const Slot slots[] = {HOST_SLOT(TEXTOUTF),
                        HOST_SLOT(PRINTB),
                        HOST_SLOT(MORE),
                        HOST_SLOT(READCL),
                        HOST_SLOT(EVENTLOOP),
                        HOST_SLOT(GETRSPC),
                        HOST_SLOT(GETRTIC),
                        HOST_SLOT(RECORD),
                        HOST_SLOT(EBOX),
                        HOST_SLOT(GOTOLF),
                        HOST_SLOT(WARN),
                        HOST_SLOT(PAWS),
                        HOST_SLOT(SIGBOXF),
                        HOST_SLOT(MARKASZUNKAMODEL),
                        HOST_SLOT(STATUPD),
                        HOST_SLOT(NWATSUPC),
                        HOST_SLOT(WATSUPGEN),
                        HOST_SLOT(USERINTERRUPT),
                        HOST_SLOT(SETFEINTFLAG),
                        HOST_SLOT(WINDOZ),
                        HOST_SLOT(STSMEM),
                        HOST_SLOT(CLRSTS),
                        HOST_SLOT(CLRSTAT),
                        HOST_SLOT(CLRSOLVETIME),
                        HOST_SLOT(NULLNAME),
                        HOST_SLOT(GETGENERATESTATUS),
                        HOST_SLOT(HIDESTATUSWINDOW),
                        HOST_SLOT(TSBPOST),
                        HOST_SLOT(TSBUPDT),
                        HOST_SLOT(TSBREMV),
                        HOST_SLOT(SETPANE0LOCK2),
                        HOST_SLOT(SETPANE0UNLOCK),
                        HOST_SLOT(DISPLAYSTATUSBAR),
                        HOST_SLOT(UPDATESOLVEBUTTONS),
                        HOST_SLOT(SETTARPOSTABILITYFLAG),
                        HOST_SLOT(NEWOUTLINESREADY),
                        HOST_SLOT(SELECTMULTIMIPSOLUTION),
                        HOST_SLOT(RECVAR),
                        HOST_SLOT(GETPTRVALS),
                        HOST_SLOT(PUTPTRVALS)};
  // The first gap in list order is returned: with PRINTB and WARN both null, the result is
  // "PRINTB".
  for (const Slot &slot : slots) {
    if (!slot.present) return slot.name;
  }
  return nullptr;
}

// The 12 the callable build imports; it serves the others itself.
const char *missingCallable(const HOSTCALLBACKS &table) {
  // GETCALLINPUT, SIGERROR, PUTPTRSET and GETPTRNAMES are tested here and not in the graphical
  // list; the other eight are in both. A null slot outside these 12 goes unreported for this
  // build.
  const Slot slots[] = {HOST_SLOT(GETCALLINPUT), HOST_SLOT(STATUPD),       HOST_SLOT(WATSUPGEN),
                        HOST_SLOT(NWATSUPC),     HOST_SLOT(USERINTERRUPT), HOST_SLOT(SIGERROR),
                        HOST_SLOT(GETPTRVALS),   HOST_SLOT(PUTPTRVALS),    HOST_SLOT(PUTPTRSET),
                        HOST_SLOT(GETPTRNAMES),  HOST_SLOT(WINDOZ),        HOST_SLOT(SIGBOXF)};
  for (const Slot &slot : slots) {
    if (!slot.present) return slot.name;
  }
  return nullptr;
}

#undef HOST_SLOT

}  // namespace

const HOSTCALLBACKS &nullHostCallbacks() {
  // Built on the first call and kept for the life of the program, so callers may hold on to the
  // reference.
  static const HOSTCALLBACKS table = makeNullHost();
  return table;
}

const char *missingHostCallback(const HOSTCALLBACKS &table, HostBuild build) {
  // A null result means that the table is complete for that build. Any build value other than
  // kGraphical is held against the callable list.
  return build == HostBuild::kGraphical ? missingGraphical(table) : missingCallable(table);
}
