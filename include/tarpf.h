// tarpf.h: the host interface of the engine build for the graphical program, libTarpf64_12.
//
// A host allocates SIZEOFTPOTYPE() bytes for one engine state (the record stays opaque to it),
// hands its callback table over with SETHOSTCALLBACKS, starts the record with INIT, attaches the
// work memory it owns with ATTACHWORKMEM and runs the command loop COMMND; between and inside
// commands it calls the routines below to read names, lists and model lines for its windows,
// run model actions and exchange parameters. Every routine has C linkage and follows the
// engine's calling habit: arguments by address, one-based numbers, texts followed by their length
// (which a NUL-terminated text may leave unused, as noted per routine). Block numbers, never
// addresses, are kept across calls: a block's address read with GETBLKADDR is good only until the
// next routine that may allocate. The header is for C++ hosts (its constants are typed).
#ifndef TARPF_H
#define TARPF_H

#include <cstdint>

#if defined(__GNUC__)
#define TARPF_API extern "C" __attribute__((visibility("default")))
#else
#define TARPF_API extern "C"
#endif

// ---- Handles and the host callback table ----------------------------------------------------

// One engine state, allocated by the host and passed to every routine.
struct TPOTYPE;
// The work memory: an array of 4-byte words. A routine receives the address of word 1.
using WORKAREA = int32_t;

// The host callback table: every routine through which the engine reaches its host. The engine
// keeps a copy of the table handed to SETHOSTCALLBACKS, so no engine build depends on its caller
// at link time.
//
// Calling convention of every callback: integers, doubles and flags pass by address; a text is
// followed by its length as a value (for NUL-terminated texts the length carries no meaning, as
// noted per callback); results are 32-bit integers. ctx is the address of the state record's host
// context slot (the value handed to COMMND), in which a host that runs several engines finds its
// own environment.
//
// A slot left null is treated as a host that does nothing: display-only callbacks are skipped,
// and the callbacks whose answer changes what the engine does get the cautious answer (an input
// request gets the stop request, a question is cancelled, a pointer transfer fails, no interrupt).
// The graphical build needs the first 40 slots; the callable build uses the 12 it imports
// (GETCALLINPUT, STATUPD, WATSUPGEN, NWATSUPC, USERINTERRUPT, SIGERROR, GETPTRVALS, PUTPTRVALS,
// PUTPTRSET, GETPTRNAMES, WINDOZ, SIGBOXF) and serves the others itself.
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
}

// Installs the host's callbacks (copied; the table may be freed afterwards). A null table removes
// them. Call once at start-up, before INIT, from the thread that runs the engine.
TARPF_API void SETHOSTCALLBACKS(const HOSTCALLBACKS *table);

// ---- The engine state ---------------------------------------------------------------------------

// The size in bytes that a host allocates for one engine state.
TARPF_API int64_t SIZEOFTPOTYPE();

// Fills a freshly allocated record with the engine's defaults (every field not set explicitly
// is 0), the defaults of the engine parameters and the engine's services.
// Called once per record, before any other engine routine.
TARPF_API void INIT(TPOTYPE *tpo);

// Marks the engine as serving the graphical program (file format parameter FILFMT 1). Called
// once at start-up, after INIT.
TARPF_API void WNDPARAM(TPOTYPE *tpo);

// Creates the environment in SOLVENV, deleting the one held first (with its models; SOLVMODEL
// is cleared). Hosts call it after INIT and before any model action. 1 on success; 0 with a
// null SOLVENV when the library could not create one (model actions then fail with the
// library's message).
TARPF_API int32_t CREATEZUNKA(TPOTYPE *tpo);

// Deletes the environment of SOLVENV, when there is one, with every model it still holds;
// SOLVENV and SOLVMODEL are null afterwards, and the K-best run's saved solutions are forgotten.
// Hosts call it before they free the state record.
// 1 when the library deleted it; 0 when there was none or the library refused (the handle is
// dropped all the same).
TARPF_API int32_t DELETEZUNKA(TPOTYPE *tpo);

// Unloads the user function library of @USER when one is loaded.
TARPF_API void FREELIBRARY(TPOTYPE *tpo);

// Attaches `*bytes` of work memory at `work` (owned by the host, 8-byte aligned): sizes the block
// table for it, forgets every block of the model and makes it the memory through which the
// engine's messages find the model's names and lines.
TARPF_API void ATTACHWORKMEM(WORKAREA *work, TPOTYPE *tpo, const int64_t *bytes);

// The work memory attached last (null before ATTACHWORKMEM).
TARPF_API WORKAREA *ATTACHEDWORKMEM(const TPOTYPE *tpo);

// Overwrites the stored database user id and password with zeros, so that freeing the record
// leaves no log-in text behind in memory.
TARPF_API void WIPEDBLOGIN(TPOTYPE *tpo);

// ---- Configuration, parameters and credentials --------------------------------------------------

// PUTCONFIG statuses.
inline constexpr int32_t kConfigWritten = 0;
inline constexpr int32_t kConfigNotWritten = -1;

// Reads the configuration file from the first place of the search order that holds one and
// applies it. *found 1 when a file was found, else 0; *status 0 when it read without error, 1
// when a line was refused or the file could not be read. CFGLOC := the place of the file found,
// or empty.
TARPF_API void GETCONFIG(TPOTYPE *tpo, const char *folder1, const int32_t *folder1_length,
                         const char *folder2, const int32_t *folder2_length,
                         const int32_t *scan_length, int32_t *found, int32_t *status);

// Writes the configuration file: to CFGLOC when it holds a place (status -1 when that fails; the
// place is kept), else at the first place of the search order that can be written (status -1
// and CFGLOC emptied when none can). The two folders are texts of *folder1_length and
// *folder2_length characters, of which at most *scan_length count.
TARPF_API void PUTCONFIG(TPOTYPE *tpo, const char *folder1, const int32_t *folder1_length,
                         const char *folder2, const int32_t *folder2_length,
                         const int32_t *scan_length, int32_t *status);

// Copies CFGLOC into text (300 characters): cut after its last non-blank character among the
// first 299 and NUL-terminated; a single blank when no place is known. CFGLOC is left as it is.
TARPF_API void GETCFGLOC(const TPOTYPE *tpo, char *text);

// PARMGATHER, then fills the nine arrays of 120 entries each and sets *count to 120 (the count
// passed in is not read).
TARPF_API void RETTOLS(TPOTYPE *tpo, int32_t *count, int32_t *types, double *real_values,
                       double *real_defaults, double *real_lower, double *real_upper,
                       int32_t *int_values, int32_t *int_defaults, int32_t *int_lower,
                       int32_t *int_upper);

// PARMDVAL entry k := reals[k - 1] and PARMIVAL entry k := ints[k - 1] for k = 1 to *count, not
// checked against the limits (the options sheet checks them); then PARMAPPLY. A count above 120
// is taken as 120, one below 0 as 0.
TARPF_API void RECTOLS(TPOTYPE *tpo, const int32_t *count, const double *reals,
                       const int32_t *ints);

// *direction 1 sets the value of *code from *dvalue (double codes) or *ivalue (the others); any
// other direction gets it. A code outside the tables gives -1 and -1.0 for direction 0 and is
// otherwise ignored. The result is always 0.
TARPF_API int32_t LINKTOTARP(WORKAREA *work, TPOTYPE *tpo, const int32_t *direction,
                             const int32_t *code, double *dvalue, int32_t *ivalue);

// The graphical program's access to the credentials. With *which equal to 1 it stores the user
// id and the password (each up to its NUL, at most 127 characters; an empty password keeps
// the stored one, since the password is never shown back to be kept). With any other *which it
// copies the stored user id and a NUL into user_id and an empty text into password (both
// buffers hold at least 128 bytes). The length arguments are not used.
TARPF_API void DBUSER(TPOTYPE *tpo, const int32_t *which, char *user_id,
                      const int32_t *user_id_length, char *password,
                      const int32_t *password_length);

// ---- The command loop, scripts and output -------------------------------------------------------

// Runs the command loop. work: the attached work memory, handed to every command; tpo: the
// engine state (after INIT); host_context: the host's context value, stored in HOSTCTX before
// anything else runs so that every host callback made meanwhile carries it. The model, the
// parameters, the take stack and the diversions live in the state and survive the return.
TARPF_API void COMMND(WORKAREA *work, TPOTYPE *tpo, void *const *host_context);

// Pushes the NUL-terminated file name as a take file: its commands are read next. Message 6 when
// all ten levels are in use, message 7 when the file does not open.
TARPF_API void TAKE(WORKAREA *work, TPOTYPE *tpo, const char *name);

// Pushes an in-memory script level: the next lines come from the program through EVENTLOOP,
// without prompts. *status 0, or 1 after message 6 when all levels are in use.
TARPF_API void DOMEMTAKE(TPOTYPE *tpo, int32_t *status);

// Pops the top take level back to the unit saved in it (the program calls it when its script
// has been run); nothing at depth 0.
TARPF_API void UNDOMEMTAKE(TPOTYPE *tpo);

// The input end flag: 1 once the command reader met the end of its input. A host that runs a
// script of its own through COMMND puts the flag back afterwards, so that the script's end does
// not end the user's session.
TARPF_API int32_t GETINPUTEND(const TPOTYPE *tpo);
TARPF_API void SETINPUTEND(TPOTYPE *tpo, const int32_t *flag);

// Makes a new text file (NUL-terminated name of at most 512 characters; the length argument is
// not used) the screen unit: output goes to it instead of the screen until RVRTOUT. Status 0
// done; 1 when the file could not be opened, the name is longer than 512 characters, or a log
// file is already in force (which then stays in use).
TARPF_API void DVRTOUT(TPOTYPE *tpo, const char *name, const int32_t *name_length, int32_t *status);

// Ends what DVRTOUT started: closes the log file and gives the screen back; open diversion
// levels go on. Nothing when no log file is in force.
TARPF_API void RVRTOUT(TPOTYPE *tpo);

// Shows engine message *number. work is the work memory (names and model lines are read from
// it; may be null while none is attached). May be called at any time after INIT.
TARPF_API void ERRMSH(WORKAREA *work, TPOTYPE *tpo, const int32_t *number);

// ---- Blocks of the work memory ------------------------------------------------------------------

// The address of the block's first word (null for a number that names no live block). The
// address is only good until the next call that may allocate.
TARPF_API void GETBLKADDR(WORKAREA *work, TPOTYPE *tpo, const int32_t *blk, WORKAREA **address);

// Releases the block and sets *blk to 0; a number below 1 is ignored.
TARPF_API void RLSBLK(TPOTYPE *tpo, int32_t *blk);

// ---- The model text -----------------------------------------------------------------------------

// The bytes GETMODEL writes: the text's characters, two per line for CR LF, and the closing NUL
// (1 without a text store or while hidden). The same value goes into *size.
TARPF_API int32_t GETMODELSIZE(WORKAREA *work, TPOTYPE *tpo, int32_t *size);

// Writes each model line followed by CR LF, then a NUL, into buffer, no further than *length
// bytes (a text cut short still ends with its NUL).
TARPF_API void GETMODEL(WORKAREA *work, TPOTYPE *tpo, char *buffer, const int32_t *length);

// Replaces the model text by *text_length characters of text (read up to its first NUL), whose
// lines end with CR (further CRs and one LF after it belong to the same line end); a TAB is
// stored as a blank. A text equal to the stored one (allowing one line end at its end) changes
// nothing. Out of work memory: message 0, the lines read so far stay. buffer_length is not used.
TARPF_API void LOADMODEL(WORKAREA *work, TPOTYPE *tpo, const char *text,
                         const int32_t *buffer_length, const int32_t *text_length);

// Lists lines *first to *last (clipped to 1..NLINES) on OUTUNIT. *mode 0 is the plain listing
// (the key text is not read and may be null). header, truncate and number are logicals (bit 0);
// *indent blanks start the number prefix. Without truncation a line that does not fit the line
// width stops the listing with message 113. Uses CMDLINE as scratch. Lists nothing while the
// model is hidden; any mode lists as mode 0.
TARPF_API void LOOK2(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
                     const int32_t *mode, const char *key, int32_t key_length,
                     const int32_t *header, const int32_t *truncate, const int32_t *number,
                     const int32_t *indent);

// File kinds and MPS layouts (the reader's format argument).
inline constexpr int32_t kModelFileMps = 1;
inline constexpr int32_t kModelFileMpi = 2;
inline constexpr int32_t kMpsLayoutFree = 0;
inline constexpr int32_t kMpsLayoutFixed = 1;

// Result codes of LOADMPFILE; other codes are the status of MODEQUIV.
enum LoadResult : int32_t {
  kLoadDone = 0,        // the file's model is the model text (message 179 for changed names)
  kLoadNoModel = 1,     // message 180: no solver model could be made
  kLoadReadError = 3,   // message 182 with the line number and the line
  kLoadCannotOpen = 4,  // message 7 with the file name
  kLoadNoTextRoom = 5,  // message 0: the text could not be installed
};

// Reads the file at path (NUL-terminated; *path_length not used) of *kind (kModelFileMpi, else
// MPS with the *format layout) into a new solver model and installs its text. After a failure
// the old model text stays and the solver model holds no data; the generated model is released,
// as it no longer matches the solver model.
TARPF_API void LOADMPFILE(WORKAREA *work, TPOTYPE *tpo, const char *path,
                          const int32_t *path_length, const int32_t *kind, const int32_t *format,
                          int32_t *result);

// Releases the compiled model. Cannot fail.
TARPF_API void RECOVR(WORKAREA *work, TPOTYPE *tpo);

// True when the generated model is out of date: MREGEN above 1, no generation copy of the text,
// a changed generation parameter, LOWMEM above 0, a changed text, or MREGEN 1 with references to
// outside data.
TARPF_API int32_t NEEDTOGENERATE(WORKAREA *work, TPOTYPE *tpo);

// ---- Model actions and reports ------------------------------------------------------------------

// The request codes: which model action, and how the model is brought up to date first (whole:
// compiled when its text changed and generated when out of date; submodels: the listed submodels
// generated; none: the generated model as it stands).
enum SolverRequest : int32_t {
  kRequestResolve = -1,         // none: re-solve quietly, without presolve, by the primal simplex
  kRequestSolve = 0,            // whole: GO
  kRequestFormulation = 1,      // whole: GEN
  kRequestGenerateDiscard = 2,  // whole: generation only, the command line discarded
  kRequestMpsFile = 3,          // whole: SMPS
  kRequestStatistics = 4,       // whole: STATS
  kRequestGenerate = 5,         // whole: generation only, the command line kept
  kRequestPicture = 6,          // whole: PICTURE
  kRequestMpiFile = 7,          // whole, generated again: SMPI
  kRequestCalcSolve = 8,        // submodels: @SOLVE
  kRequestCalcFormulation = 9,  // submodels: @GEN
  kRequestCalcPicture = 10,     // submodels: @PIC
  kRequestCalcMpiFile = 11,     // submodels, generated again: @SMPI
  kRequestDual = 12,            // whole: DUAL
  kRequestGenerateUncompiled = 13,  // whole without compiling: generation only
  kRequestVector = 14,              // whole: VECTOR
  kRequestCalcDeterministic = 15,   // submodels: @GENXDET
  kRequestDeterministic = 16,       // whole: XDETEQ
  kRequestCalcDual = 17,            // submodels: @GENDUAL
  kRequestCalcMpsFile = 18,         // submodels: @SMPS
  kRequestScenario = 19,            // whole: SCENE
  kRequestCalcScenario = 20,        // submodels: @GENSCENE
  kRequestCalcStatistics = 21,      // submodels: @STATS
  kRequestNonlinearRows = 22,       // whole: SHOWNL
};

// Carries out model action *request. *count entries of submodels name the submodels (one-based)
// of the CALC requests 8 to 21 (0: the whole model); *outline above 0 rebuilds the model outline
// when the outermost request ends, and tells the host; *scenario is the scenario of requests 19
// and 20; file (length characters) the file of requests 3, 7, 11 and 18. Any other code does
// nothing beyond the common steps. Returns a logical (odd = true): true when the action's
// generation succeeded (for request 14, the vector model builder's result); false when there is
// no model, a submodel number is out of range (message 9999), generation failed, or the request
// is -1.
TARPF_API int32_t SOLVER(WORKAREA *work, TPOTYPE *tpo, const int32_t *request, const int32_t *count,
                         const int32_t *submodels, const int32_t *outline, const int32_t *scenario,
                         const char *file, const int32_t *length);

// Debugs the model and writes the report to the output unit. Bit 0 of *flags set (the CALC
// statement) solves the *count submodels of `submodels` first (request 8 of SOLVER, with terse
// output); clear (the command and the graphical program), it only generates the model. Every
// failure ends with one numbered message; the model's settings come back as they were. Returns
// the result of removing the progress callback, which carries no meaning for the callers.
TARPF_API int32_t DODEBUG(WORKAREA *work, TPOTYPE *tpo, const int32_t *flags, const int32_t *count,
                          const int32_t *submodels);

// The range report of the held solution, after its checks (messages 5, 88, 121, 232, 122; 92
// warns that the solution may not fit the current model).
TARPF_API void DORANGE(WORKAREA *work, TPOTYPE *tpo);

// Writes the summary to the output unit; nothing at output level TERSEO 2 or above. Statuses
// without a summary of their own (2, 7, 12, 13, 14) show message 193 only.
TARPF_API void RESULTSUMMARY(WORKAREA *work, TPOTYPE *tpo);

// Writes the solution report to the output unit. *mode 0 lists the nonzero variables and the
// binding rows, 1 every variable and row, any other the nonzero variables and every row.
// *header_length above 0 selects the header form: the header line, then bare number columns without
// titles or names. *pattern_length above 0 restricts the report to the names that NAMEMATCH selects
// (and leaves out the model-class block). *flags bit 0 allows the report's warnings and messages
// (196 no dual solution, 92 solution may not fit the model, 66 non-unique roots, 88 no solution); a
// line width too narrow for the names gives message 239 and no report.
TARPF_API void OUTSOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode, const char *header,
                      const int32_t *header_length, const char *pattern,
                      const int32_t *pattern_length, const int32_t *flags);

// Makes saved solution *k current: its status, objective, bound, infeasibility, steps and
// iterations into the state and the progress records, its variable values and reduced costs and
// row slacks and dual prices into the engine's arrays. *status 2 when *k is outside 1 .. KBESTCNT
// (nothing changes), 1 when the engine's arrays cannot hold the solution, 0 on success. The
// DUALCO setting saved with it (0, that of the run's solves) is not put back: the setting stays
// the user's, and the reports leave the dual values out while NEXTBEST is above 0.
TARPF_API void RESTOREMULTISOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *status);

// The reports of the current solution after the user chose one, at output level 0 for the
// duration: the result summary, the solution report (unless the status is 12, 6 or 11), the
// output operations and a flush. Returns the flush's result.
TARPF_API int32_t ENDRUN(WORKAREA *work, TPOTYPE *tpo);

// The objectives of solutions 1 .. n into values[1 .. n] (values holds n + 1 entries); returns
// n + 1.
TARPF_API int32_t GETMULTIMIPOBJVALS(WORKAREA *work, TPOTYPE *tpo, double *values);

// When `name` (`*length` characters) names a scalar variable: its value in solutions 1 .. n into
// values[1 .. n] and true (-1); otherwise false (0) and nothing written.
TARPF_API int32_t GETMULTIMIPTRADEOFFS(WORKAREA *work, TPOTYPE *tpo, const char *name,
                                       const int32_t *length, double *values);

// ---- Progress records ---------------------------------------------------------------------------

// Positions of the fields in the progress records SOLVPROGI (16 integers) and SOLVPROGD (doubles)
// of the state record. The solve driver and the generator write them while a model is generated
// or solved; the host reads them in its progress callbacks (NWATSUPC, WATSUPGEN), which receive
// the address of each record (entry 0, unused, first), and writes its interrupt request back.
// A field's position is its number in the record plus one, as everywhere in the engine's
// one-based arrays.
// SOLVPROGI.
inline constexpr int32_t kProgStatus = 1;         // solver status, 1 to 14
inline constexpr int32_t kProgForceRefresh = 2;   // 1 while the refresh after a solve reports
inline constexpr int32_t kProgSolverKind = 3;     // solver kind (1 global ... 5 infeasibility)
inline constexpr int32_t kProgIterations = 4;     // solver iterations
inline constexpr int32_t kProgSteps = 5;          // branches (or LP count), -1 for a plain LP
inline constexpr int32_t kProgInterrupt = 6;      // interrupt request of the host: non-zero = stop
inline constexpr int32_t kProgNonzeros = 7;       // nonzeros of the generated model
inline constexpr int32_t kProgNlNonzeros = 8;     // nonlinear nonzeros
inline constexpr int32_t kProgNlConstraints = 9;  // nonlinear constraints
inline constexpr int32_t kProgNlVariables = 10;   // nonlinear variables
inline constexpr int32_t kProgRefreshKind = 11;   // refresh kind of a generator report
inline constexpr int32_t kProgActive = 12;        // open nodes (or active node), -1 for a plain LP
inline constexpr int32_t kProgSkip = 13;          // 1 while the solve prints its final reports
inline constexpr int32_t kProgReserved14 = 14;    // reserved (0)
inline constexpr int32_t kProgModelClass = 15;    // model-class code
inline constexpr int32_t kProgReserved16 = 16;    // reserved (0)

// SOLVPROGD.
inline constexpr int32_t kProgInfeasibility = 1;  // current infeasibility
inline constexpr int32_t kProgObjective = 2;      // objective value shown
inline constexpr int32_t kProgBound = 3;          // objective bound
inline constexpr int32_t kProgBestObjective = 4;  // best objective found (the incumbent's)
inline constexpr int32_t kProgGenPercent = 5;     // generation progress in percent
inline constexpr int32_t kProgDblReserved6 = 6;   // reserved

// ---- Names, the outline, lists and the browser --------------------------------------------------

// The name of individually named variable *j (1 to their count): its stored characters (at most
// 64, and no more than *capacity) into buffer, its length without trailing blanks into
// *name_length. Any other *j gives length 0 and leaves the buffer as it was.
TARPF_API void GTSCLR(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, char *buffer,
                      const int32_t *capacity, int32_t *name_length);

// The same for declared row name *i.
TARPF_API void GTROWN(WORKAREA *work, TPOTYPE *tpo, const int32_t *i, char *buffer,
                      const int32_t *capacity, int32_t *name_length);

// The name of attribute *k of the compiled model (1 to NATTR): at most 64 characters, and no
// more than *buffer_length, into buffer; the position of its last non-blank character into
// *name_length. Any other *k gives length 0 and leaves the buffer untouched.
TARPF_API void GTATTR(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, char *buffer,
                      const int32_t *buffer_length, int32_t *name_length);

// The generator's class code of the named individually named variable; -1 when the name is not
// one (or the model has not been generated).
TARPF_API int32_t GETSCALARCLASS(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t length);

inline constexpr int32_t kOutlineTextMax = 255;  // characters a getter hands out

// Number of objects of the model outline.
TARPF_API int32_t GETOUTLOBJCOUNT(const TPOTYPE *tpo);

// Kind, level and line of outline object *k (1..count) and its text, at most 255 characters and a
// NUL (text has room for 256). Out of range: -1, -1, -1 and an empty text.
TARPF_API void GETOUTLOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *kind,
                          int32_t *level, int32_t *line, char *text);

// The same for the object view, without a line.
TARPF_API int32_t GETOBJVWCOUNT(const TPOTYPE *tpo);

TARPF_API void GETOBJVWOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *kind,
                           int32_t *level, char *text);

// The number of elements of the attribute named (its set's members) and *attribute its number;
// 0 and 0 when the name is not an attribute.
TARPF_API int32_t GETATTRLENGTH(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t name_length,
                                int32_t *attribute);

// The values of the attribute's elements in member order into values (room for as many as
// GETATTRLENGTH reported); *count of them. A number that is not an attribute gives 0 values.
TARPF_API void GETATTRVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *attribute,
                             const int32_t *flags, int32_t *count, double *values);

// The printable names of the same elements. *status 1 when the buffer was too small.
TARPF_API void GETATTRNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *attribute, char **buffer,
                            int32_t *length, const int32_t *flags, int32_t *count, int32_t *status);

// The number of rows of the row family named and *family its number; 0 and 0 when the name is
// not a row family or its rows cannot be gathered.
TARPF_API int32_t GETROWLENGTH(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t name_length,
                               int32_t *family);

// The slacks of the family's rows in row order into values; *count of them. *status 0, or the
// ROWLIST status 1, 2 or 3 with no values.
TARPF_API void GETROWVALUES(WORKAREA *work, TPOTYPE *tpo, const int32_t *family,
                            const int32_t *flags, int32_t *count, double *values, int32_t *status);

// The printable names of the same rows. *status 1 when the rows cannot be gathered (nothing
// written, *length 0), 2 when the buffer was too small.
TARPF_API void GETROWNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *family, char **buffer,
                           int32_t *length, const int32_t *flags, int32_t *count, int32_t *status);

// Builds the list table of the kind for the name in six blocks, whose numbers come back in
// cell_kinds (per cell 0 text, 1 number), cell_refs (text cell: start of its text in texts;
// number cell: its position in numbers), texts (NUL-terminated cell texts), numbers (doubles),
// header_texts (NUL-terminated column headers) and header_starts (per column the start of its
// header); cells lie row by row, cell (r, c) being number (r - 1) * columns + c. The block
// numbers are 0 on entry. Returns -1 on success: the blocks then belong to the caller, who
// releases them with RLSBLK. Returns 0 on failure after a message (24 no such set, 102 no such
// object, 142 rows that cannot be listed, 0 out of work memory), with no block left behind.
// Any other kind builds nothing: only *text_length and *number_count change (to 0).
TARPF_API int32_t BUILDLISTTABLE(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind,
                                 const char *name, int32_t name_length, int32_t *cell_kinds,
                                 int32_t *cell_refs, int32_t *texts, int32_t *numbers,
                                 int32_t *header_texts, int32_t *header_starts, int32_t *rows,
                                 int32_t *columns, int32_t *text_length, int32_t *number_count);

// "List Table" on a set, or "Table" on the sets folder (object text beginning with "SETS:"):
// each set as a table of its members over its dimensions, under a title line (the set's name for
// the folder, the object text for one set, followed by a colon). An object that is no set:
// message 142 and *count 0; more than 16 dimensions: message 238; a table too wide for the line
// width: message 239; the report ends there.
TARPF_API void SETTABLEREPORT(WORKAREA *work, TPOTYPE *tpo, const char *object, int32_t *count,
                              int32_t *lines);

// "List Table" on an attribute: its values as a table over its set's dimensions, under the title
// line "NAME:". *flag holds the array's capacity on entry and is 1 when the title's line number
// was stored, else 0 (also for a name that is no attribute, message 142, and for an attribute of
// more than 16 dimensions, message 238).
TARPF_API void ATTRTABLEREPORT(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t *flag,
                               int32_t *lines);

// The list reports of *kind on the object text (1 a set's members, 2 with their attributes, 3 and
// 4 an attribute's values or all its columns, 5 and 6 a row's slack or all, 7 and 8 a scalar
// variable's value or all; 10 and 11, 14 and 15, 16 and 17 the same on the sets folder, the rows
// folder and the scalar section): one table per set or row name for the set and row kinds (each
// followed by a blank line), one table for an attribute or a scalar variable, and for kinds 16 and
// 17 every scalar variable in aligned columns. A negative *title_flag stores no line number for
// kinds 16 and 17. An object that does not resolve gives no table and *count 0. Returns 0 when the
// tabular writer failed (its message shown), else -1.
TARPF_API int32_t SETLISTREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind,
                                const int32_t *title_flag, int32_t *lines, int32_t *count,
                                const char *object);

// Packs the names of the copy's columns (*kind 1) or rows (any other kind), blanks removed, one
// after another into a character block, with an integer block of their ends (entry i is the
// position of the last character of name i). *chars_blk and *ends_blk are 0 for new blocks or
// blocks to reuse; they belong to the caller. Out: the name count, the longest name's length
// and *status 0, or 1 when the work memory ran out (the blocks may then be partly filled).
TARPF_API void GETNOPT(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, int32_t *chars_blk,
                       int32_t *ends_blk, int32_t *count, int32_t *longest, int32_t *status);

#endif
