// The routines through which the engine reaches its host: the host callbacks by their names and
// the few routines that stand between the engine and them (the line writer, the command reader,
// the message header, the @WARN relay ...). The engine calls only these names; each engine build
// supplies them from its own host unit:
//  - the graphical build (engine/host) forwards each callback to the host's table
//    (host_callbacks.h) and writes lines and reads commands through TEXTOUTF and EVENTLOOP;
//  - the callable build (engine/callable) serves most of them itself and forwards the rest.
// The routines marked "shared" below are forwarded the same way by both builds; the engine core
// defines them once (host_calls.cpp).
//
// Every argument passes by address, as everywhere in the engine; results are ignored unless a
// comment says what the engine reads from them.
#ifndef ENGINE_CORE_HOST_UNIT_H
#define ENGINE_CORE_HOST_UNIT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// ---- Line output (build-specific) ----

// Writes one line to the unit: characters beyond the working line width LINLEN and trailing
// blanks are dropped. The screen unit counts lines for page breaks; a file write that fails
// raises message 195. Nothing is written while OUTOFF > 0.
void OUTLIN(TPOTYPE *tpo, const TPOUNIT *unit, const char *line, const int32_t *length);
// As OUTLIN; with *line_end 0 the text goes out without a line end, so that the next text
// continues the same line.
void OUTTXT(TPOTYPE *tpo, const TPOUNIT *unit, const char *text, const int32_t *length,
            const int32_t *line_end);
// Writes the header of engine message *number (" [Error Code:" number "]" between blank lines)
// to the unit, as the build's rules say.
void ERRHDR(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *number);

// ---- Command input (build-specific) ----

// Moves *cursor to the next token of line (capacity characters, *length of them held), reading a
// new line from the terminal, the host's script or the current take file when the line is used
// up. prompt holds *units two-character units. *mode 1 reads commands (comment lines skipped, the
// line upper-cased, the typed line kept in CMDRAW); 0 keeps comment lines and case. When input
// runs out *length is 0.
void READCMD(TPOTYPE *tpo, const char *prompt, const int32_t *units, char *line,
             const int32_t *capacity, int32_t *cursor, int32_t *length, const int32_t *mode);

// ---- Relays with engine-side work (build-specific) ----

// @WARN: builds the text from *length characters of work block *block from *start (a default
// text when *length <= 0) and shows it; *halt bit 0 set when the run is to stop.
void DOWARN(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *start,
            const int32_t *length, int32_t *halt);
// Starts (flag non-zero) and ends (0) the host's copy of one engine message.
int32_t RECORD(TPOTYPE *tpo, const int32_t *flag);
// @PAUSE and the PAUS command; result bit 0 set = halt.
int32_t PAWS(TPOTYPE *tpo, const char *text, int32_t *length, const int32_t *count);
// Result bit 0 set = compile the model text in the solver library's row syntax.
int32_t MARKASZUNKAMODEL(TPOTYPE *tpo);
// Progress bar with a maximum and a text (texts with their length).
int32_t TSBPOST(TPOTYPE *tpo, const int32_t *maximum, const char *text, const int32_t *length);
// Phase text of the first status-bar pane.
int32_t SETPANE0LOCK2(TPOTYPE *tpo, const char *text, const int32_t *length);
// Names taken from a pointer; 0 = success (the graphical build has no named pointers).
int32_t GETPTRNAMES(void **ctx, const int32_t *pointer, const int32_t *max_names,
                    const int32_t *name_width, char *buffer, int32_t *name_count,
                    int32_t *text_length);
// Text written to a pointer; 0 = success.
int32_t PUTPTRSET(void **ctx, const int32_t *pointer, const int32_t *byte_count, const char *text);
// The solver library's integer-solution and global-solution callback (user data: the state
// record). A negative result stops the solver.
int32_t INCUMBCBK(void *model, void *state, double objective, const double *primal);

// The user function library of @USER: its handle and the address of its function MYUSER, both
// null when none is loaded.
void LOADUSERLIB(void **library, void **function);

// ---- Display and dialog callbacks (build-specific: forwarded, or nothing in the callable) ----

int32_t PRINTB();
int32_t EBOX(const int32_t *number);
int32_t GOTOLF(const int32_t *line);
// 1 when the host asks for the values of run-time input in dialogs of its own (GETRTIC): the
// graphical build whose host serves that callback. 0 when the engine asks on the command line.
int32_t HOSTASKSVALUES();
// *status 0 with the value typed, 1 when cancelled.
int32_t GETRTIC(const char *name, const int32_t *length, const int32_t *mode, double *value,
                int32_t *status);
int32_t SETFEINTFLAG(const int32_t *flag);
int32_t STSMEM(const int64_t *free_words, const int64_t *total_words);
int32_t CLRSTS(const int32_t *flag);
int32_t CLRSTAT(const int32_t *flag);
// Restarts the status window's elapsed-time clock.
int32_t CLRSOLVETIME();
int32_t NULLNAME();
int32_t GETGENERATESTATUS(int32_t *counters);
int32_t HIDESTATUSWINDOW();
int32_t TSBUPDT(const int32_t *position);
int32_t TSBREMV();
int32_t SETPANE0UNLOCK(const char *text, const int32_t *length);
int32_t DISPLAYSTATUSBAR(const int32_t *flag);
int32_t UPDATESOLVEBUTTONS(const int32_t *state_code);
int32_t SETTARPOSTABILITYFLAG(const int32_t *flag);
int32_t NEWOUTLINESREADY();
int32_t SELECTMULTIMIPSOLUTION();
int32_t RECVAR(const char *name, const int32_t *length, const double *position,
               const double *value);

// The first callback this build calls that the installed host table lacks; null when none.
const char *MISSINGHOSTCALLBACK();

// ---- Shared: forwarded to the host's table by both builds (host_calls.cpp) ----

int32_t STATUPD(void **ctx, const int32_t *code, const int32_t *value);
int32_t NWATSUPC(void **ctx, int32_t *progress_int, double *progress_dbl);
int32_t WATSUPGEN(void **ctx, int32_t *progress_int, double *progress_dbl);
// *flag bit 0 set = the user asked to interrupt.
int32_t USERINTERRUPT(void **ctx, int32_t *flag);
int32_t WINDOZ();
// Result above 0 = failure.
int32_t GETPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, double *values);
int32_t PUTPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, const double *values);
int32_t SIGBOXF(const char *text, const int32_t *length);
// Callable build: the next script line (*length: capacity in, line length out).
int32_t GETCALLINPUT(void **ctx, char *buffer, int32_t *length);
// Callable build: hands one engine message to the caller.
int32_t SIGERROR(void **ctx, const int32_t *code, const char *text);

// The stability relay: stores *flag in STABLEFLAG, then tells the host its complement through
// SETTARPOSTABILITYFLAG.
void SETSTABLEFLAG(TPOTYPE *tpo, const int32_t *flag);

#endif
