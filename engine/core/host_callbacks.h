// The host callback table: every routine through which the engine reaches its host (the
// graphical program or the callable modelling library). A host fills one HOSTCALLBACKS record
// with the addresses of its routines and hands it to SETHOSTCALLBACKS once, before it calls INIT;
// the engine keeps a copy. So no engine build depends on its caller at link time.
//
// Calling convention of every callback: integers, doubles and flags pass by address; a text is
// followed by its length as a value (for NUL-terminated texts the length carries no meaning, as
// noted per callback); results are 32-bit integers. ctx is the address of the state record's host
// context slot HOSTCTX, in which a host that runs several engines finds its own environment.
//
// A slot left null is treated as a host that does nothing: display-only callbacks are skipped,
// and the callbacks whose answer changes what the engine does get the cautious answer (an input
// request gets the stop request, a question is cancelled, a pointer transfer fails, no interrupt).
// The graphical build needs the first 40 slots; the callable build uses the 12 it imports
// (GETCALLINPUT, STATUPD, WATSUPGEN, NWATSUPC, USERINTERRUPT, SIGERROR, GETPTRVALS, PUTPTRVALS,
// PUTPTRSET, GETPTRNAMES, WINDOZ, SIGBOXF) and serves the others itself.
#ifndef ENGINE_CORE_HOST_CALLBACKS_H
#define ENGINE_CORE_HOST_CALLBACKS_H

#include <cstdint>

#include "engine/core/tpo_api.h"

struct TPOTYPE;

extern "C" {

struct HOSTCALLBACKS {
  // Output.
  // Shows the NUL-terminated text in the command window; *newline 1 appends a line end, *direct 1
  // writes at once, bypassing pending output.
  int32_t (*TEXTOUTF)(const char *text, int32_t length, const int32_t *newline,
                      const int32_t *direct);
  // Makes all output handed over so far visible.
  int32_t (*PRINTB)();
  // Page break: returns when the user lets output go on.
  int32_t (*MORE)();

  // Input.
  // Copies the last line of the command window into buffer, NUL-terminated (empty when none);
  // writes at most capacity bytes, the NUL included.
  int32_t (*READCL)(char *buffer, int32_t capacity);
  // Runs the host's loop until a line is due; puts it into buffer (at most capacity characters),
  // its length into *line_length; bit 0 of *stop set asks the engine to quit.
  int32_t (*EVENTLOOP)(char *buffer, int32_t capacity, int32_t *line_length, int32_t *stop);
  // Modal free-text question with the NUL-terminated prompt; the answer goes into answer (at most
  // capacity characters), its length into *answer_length (0 when cancelled).
  int32_t (*GETRSPC)(const char *prompt, int32_t prompt_length, char *answer, int32_t capacity,
                     int32_t *answer_length);
  // Asks for a value of the named model object (*mode 2: an initial value); *status 0 with the
  // value in *value, 1 when cancelled.
  int32_t (*GETRTIC)(const char *name, int32_t length, const int32_t *mode, double *value,
                     int32_t *status);

  // Messages and dialogs.
  // *flag 1 when the message routine starts a message, 0 when it has printed it.
  int32_t (*RECORD)(TPOTYPE *state, const int32_t *flag);
  // The host may show the message just printed in an error window.
  int32_t (*EBOX)(const int32_t *number);
  // Moves the caret of the active model window to the model line.
  int32_t (*GOTOLF)(const int32_t *line);
  // @WARN: shows the NUL-terminated text; bit 0 of *halt set when the user chose to halt.
  int32_t (*WARN)(const char *text, int32_t length, int32_t *halt);
  // @PAUSE and the PAUS command: shows the first *count characters of text (the host's default
  // text when *count <= 0); bit 0 of the result set = halt.
  int32_t (*PAWS)(TPOTYPE *state, const char *text, int32_t length, const int32_t *count);
  // Box with an OK button; returns when the user closed it.
  int32_t (*SIGBOXF)(const char *text, int32_t length);
  // Bit 0 of the result set = compile the model text in the solver library's row syntax.
  int32_t (*MARKASZUNKAMODEL)(TPOTYPE *state);

  // Status window and interrupt.
  int32_t (*STATUPD)(void **ctx, const int32_t *code, const int32_t *value);
  int32_t (*NWATSUPC)(void **ctx, int32_t *progress_int, double *progress_dbl);
  int32_t (*WATSUPGEN)(void **ctx, int32_t *progress_int, double *progress_dbl);
  // Bit 0 of *flag set = the user asked to interrupt.
  int32_t (*USERINTERRUPT)(void **ctx, int32_t *flag);
  int32_t (*SETFEINTFLAG)(const int32_t *flag);
  // Processes pending window messages; may be called from solver threads.
  int32_t (*WINDOZ)();
  int32_t (*STSMEM)(const int64_t *free_words, const int64_t *total_words);
  int32_t (*CLRSTS)(const int32_t *flag);
  int32_t (*CLRSTAT)(const int32_t *flag);
  int32_t (*CLRSOLVETIME)();
  int32_t (*NULLNAME)();
  int32_t (*GETGENERATESTATUS)(int32_t *counters /* 7 entries */);
  int32_t (*HIDESTATUSWINDOW)();

  // Status bar.
  int32_t (*TSBPOST)(TPOTYPE *state, const int32_t *maximum, const char *text, int32_t length);
  int32_t (*TSBUPDT)(const int32_t *position);
  int32_t (*TSBREMV)();
  int32_t (*SETPANE0LOCK2)(TPOTYPE *state, const char *text, int32_t length);
  int32_t (*SETPANE0UNLOCK)(const char *text, int32_t length);
  int32_t (*DISPLAYSTATUSBAR)(const int32_t *flag);

  // Model state and application.
  int32_t (*UPDATESOLVEBUTTONS)(const int32_t *state_code);
  int32_t (*SETTARPOSTABILITYFLAG)(const int32_t *flag);
  int32_t (*NEWOUTLINESREADY)();
  int32_t (*SELECTMULTIMIPSOLUTION)();
  int32_t (*RECVAR)(const char *name, int32_t length, const double *position, const double *value);

  // Pointers: caller memory by 1-based pointer number. A result above 0 is a failure.
  int32_t (*GETPTRVALS)(void **ctx, const int32_t *pointer, const int32_t *count, double *values);
  int32_t (*PUTPTRVALS)(void **ctx, const int32_t *pointer, const int32_t *count,
                        const double *values);

  // Callable build only.
  // Next script line into buffer; *length is the capacity on entry, the line length on return.
  int32_t (*GETCALLINPUT)(void **ctx, char *buffer, int32_t *length);
  // Hands an engine message (number as shown, NUL-terminated text) to the caller.
  int32_t (*SIGERROR)(void **ctx, const int32_t *code, const char *text);
  // Names taken from a pointer; 0 = success.
  int32_t (*GETPTRNAMES)(void **ctx, const int32_t *pointer, const int32_t *max_names,
                         const int32_t *name_width, char *buffer, int32_t *name_count,
                         int32_t *text_length);
  // Text written to a pointer; 0 = success.
  int32_t (*PUTPTRSET)(void **ctx, const int32_t *pointer, const int32_t *byte_count,
                       const char *text);
};

// Installs the host's callbacks (copied; the table may be freed afterwards). A null table removes
// them. Call once at start-up, before INIT, from the thread that runs the engine.
TPO_EXPORT void SETHOSTCALLBACKS(const HOSTCALLBACKS *table);

}  // extern "C"

// The installed table (every slot null when none is installed).
const HOSTCALLBACKS &hostCallbacks();

// A host that does nothing, every slot filled: display calls return 1; where the engine reads an
// answer it gets the cautious one (the stop request instead of a line, a cancelled question, no
// halt, no interrupt, failed pointer transfers, the end of the script). Tests and hosts start
// from it and replace the slots they serve.
const HOSTCALLBACKS &nullHostCallbacks();

// The callbacks that a build calls: the graphical build all 40 of the first slots, the callable
// build the 12 it imports. The engine refuses to start while one of them is missing.
enum class HostBuild { kGraphical, kCallable };
// The name of the first callback of the build that the table leaves null; null when none is.
const char *missingHostCallback(const HOSTCALLBACKS &table, HostBuild build);

#endif
