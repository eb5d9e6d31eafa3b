// The services that the statement executor takes from higher layers of the engine, handed down
// as tables of routines at start-up (the command loop installs them, engine/commands), and the
// installation of the interpreter as the set store's condition evaluator and of the statement
// executor as the compile driver's structural run.
//
// Until a later subsystem installs its routine, a listed stand-in takes its place: it tells the
// user through the message routine that the statement is not yet available and never reports
// success for work it did not do.
#ifndef ENGINE_EXECUTOR_EXECUTOR_SERVICES_H
#define ENGINE_EXECUTOR_EXECUTOR_SERVICES_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The model-action dispatcher and the model debugger of the solver interface.
struct ModelActionServices {
  // SOLVER: request code, submodel count, submodel list, 0, scenario number, file name (NUL
  // ended) and the length argument 1. Returns a logical.
  int32_t (*solver)(WORKAREA *work, TPOTYPE *tpo, const int32_t *request, const int32_t *count,
                    const int32_t *submodels, const int32_t *zero, const int32_t *scenario,
                    const char *file, const int32_t *length);
  // DODEBUG: mode -1, submodel count and list.
  void (*debugger)(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode, const int32_t *count,
                   const int32_t *submodels);
};
// Installs the solver interface's routines; null entries restore the stand-ins, which show the
// not-yet-available message naming the CALC statement (@SOLVE, @GEN, ... or @DEBUG).
void installModelActionServices(const ModelActionServices &services);
const ModelActionServices &modelActionServices();

// The solution report and the result summary of the solver interface, for @SOLU.
struct SolutionReportServices {
  // OUTSOL: mode, header text and length, object name and length, flags (bit 0: messages).
  void (*solution_report)(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode, const char *header,
                          const int32_t *header_length, const char *name,
                          const int32_t *name_length, const int32_t *flags);
  // RESULTSUMMARY.
  void (*result_summary)(WORKAREA *work, TPOTYPE *tpo);
};
// Installs the report routines; null entries restore the stand-ins: the report shows the
// not-yet-available message naming @SOLU, the summary writes nothing.
void installSolutionReportServices(const SolutionReportServices &services);
const SolutionReportServices &solutionReportServices();

// The data statements of calculation sections, served by the data links: one routine per link
// and direction. A statement whose routine is not installed says that it is not yet available
// and ends the section.
//
// Output (objects to the link): the n link arguments (for @OLE, @ODBC and @TEXT the work-memory
// blocks of their NUL-ended texts, for @POINTER the pointer numbers), the m object pairs (object,
// output kind; an object of -1 to -4 stands for @STATUS(), @ITERS(), @TIME(), @OBJBND()), and the
// values of the index variables of the enclosing loops (a kind-26 object's number is its
// position there). With m = 0 the statement writes the output list (OUTITEMBLK ...) that its
// output function filled, and pairs[0] is the number of items of one output row.
//
// Input (link to targets): entries 1 to n of indices and tags are the targets (the variable of a
// scalar with tag XK_VAR, an attribute with tag XK_ATTREF), entries n + 1 to n + m the link
// arguments (text blocks with tag XK_TEXT; for @POINTER the numbers, tag XK_NUM); *mode is the
// storage mode (2, values set at run time).
//
// Each routine ends with a status of its own, which the executor reports (0 success).
using LinkOutputRoutine = void (*)(WORKAREA *work, TPOTYPE *tpo, const int32_t *arguments,
                                   const int32_t *pairs, const int32_t *n, const int32_t *m,
                                   const int32_t *index_values, int32_t *status);
using PointerOutputRoutine = void (*)(WORKAREA *work, TPOTYPE *tpo, const double *pointers,
                                      const int32_t *pairs, const int32_t *n, const int32_t *m,
                                      const int32_t *index_values, int32_t *status);
using LinkInputRoutine = void (*)(WORKAREA *work, TPOTYPE *tpo, const int32_t *indices,
                                  const int32_t *tags, const int32_t *n, const int32_t *m,
                                  const int32_t *mode, int32_t *status);
using PointerInputRoutine = void (*)(WORKAREA *work, TPOTYPE *tpo, const double *numbers,
                                     const int32_t *indices, const int32_t *tags, const int32_t *n,
                                     const int32_t *m, int32_t *status);
struct DataStatementServices {
  LinkOutputRoutine ole_put;         // COLEPUT
  LinkInputRoutine ole_get;          // COLEGET
  LinkOutputRoutine odbc_put;        // CODBCPUT
  LinkInputRoutine odbc_get;         // CODBCGET
  LinkOutputRoutine text_put;        // CTXTPUT
  LinkInputRoutine text_get;         // CTXTGET
  PointerOutputRoutine pointer_put;  // CPTRPUT
  PointerInputRoutine pointer_get;   // CPTRGET
};
void installDataStatementServices(const DataStatementServices &services);
const DataStatementServices &dataStatementServices();

// Makes EVALIL the evaluator of the sets' membership conditions (set_store.h).
void installConditionEvaluator();

// Makes XECUTES the structural run of the compile driver (compile_driver.h), through which the
// compiler runs calculation sections and the structural analysis runs the model's expressions.
void installStructuralRun();

#endif
