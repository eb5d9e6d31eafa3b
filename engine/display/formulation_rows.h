// The row statements of the formulation report: every generated row as one modelling-language
// statement, its name in square brackets, for a constraint its expression, relation and right
// side, for the objective "MIN=" or "MAX=" and its expression, and ";" at the end.
//
// Rows are numbered as the report loops over them: row 1 stands for the objective, row i + 2 for
// the solver model's constraint i (zero-based). A model without an objective has no row 1 in the
// report (the objective the generator adds for the library is not shown); with o = 1 when the
// model has one, report row r shows the engine row at position NFIXED + r - (1 - o) of the row
// order. Rows with a nonlinear part, and every row of a stochastic model, are rebuilt from the
// instruction code that the generator loaded into the solver library (NLROWOUT, through
// CODETOALG); the others from the library's linear data (LINROWOUT).
#ifndef ENGINE_DISPLAY_FORMULATION_ROWS_H
#define ENGINE_DISPLAY_FORMULATION_ROWS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/tpotype.h"

// What the row writers read of the loaded model, fetched once per report by LOADFORMDATA and
// released by RLSFORMDATA. Block numbers are work-memory blocks (0: none).
struct FormulationData {
  int32_t num_rows = 0;     // NSOLVROWS: the library's constraints + 1
  int32_t num_cols = 0;     // NSOLVCOLS
  int32_t dummy_rows = 0;   // NDUMMYROWS: the dummy constraint the generator appended (0 or 1)
  int32_t nl_flags = 0;     // NLFLAG, per report row: 1 for a row with a nonlinear part
  int32_t row_types = 0;    // per constraint (one-based) its type letter
  int32_t code_begin = 0;   // per constraint (one-based) the zero-based begin of its code
  int32_t code_length = 0;  // per constraint its code's words
  void *code = nullptr;     // NLCODE: heap array of the code, null while no row needs it
  void *numbers = nullptr;  // NLNUMS: heap array of its numbers
  int32_t number_count = 0;
  int32_t obj_begin = 0;  // the objective's code: zero-based begin and words
  int32_t obj_length = 0;
  int32_t obj_sense = 1;  // 1 minimize, -1 maximize
  // The columns' names as the report shows them, back to back (CODETOALG's caller names): the
  // identifier form of each column's printable name, made unique (see LOADFORMDATA).
  int32_t name_text = 0;
  int32_t name_ends = 0;  // per column (one-based) the position of its name's last character
};

// Statuses of LOADFORMDATA and the row writers.
enum FormulationStatus : int32_t {
  kFormDone = 0,
  kFormNoWorkMemory = 1,  // message 0
  kFormQueryFailed = 2,   // a library query failed: its code in MSGINT(1), its name in MSGTEXT
                          // (message 191)
  kFormNoHeap = 3,        // heap memory for a nonlinear row (message 175)
  kFormNoText = 4,        // an instruction word without text form, in MSGINT(1) (message 327)
};

// Fetches the data of *data from the solver model SOLVMODEL. A status of FormulationStatus; on
// a failure the data taken so far stay in *data for RLSFORMDATA. Identifier forms of two
// printable names can be equal (the scalar COST_A and the element COST( A)); the later column in
// solver order then gets "_2" (or the next number that makes it unique) behind its name, so that
// the text never shows two variables as one.
int32_t LOADFORMDATA(WORKAREA *work, TPOTYPE *tpo, FormulationData *data);
// Releases the blocks and heap arrays of *data.
void RLSFORMDATA(TPOTYPE *tpo, FormulationData *data);
// The name of column j (zero-based) in the report.
std::string columnName(const WORKAREA *work, const TPOTYPE *tpo, const FormulationData &data,
                       int32_t j);
// True when report row r has a nonlinear part.
bool isNonlinearRow(const WORKAREA *work, const TPOTYPE *tpo, const FormulationData &data,
                    int32_t r);

// Writes report row *r: through NLROWOUT when the model is stochastic or the row nonlinear,
// else through LINROWOUT. *status a FormulationStatus.
void SHOWROW(WORKAREA *work, TPOTYPE *tpo, const FormulationData *data, const int32_t *r,
             int32_t *status);
// Writes the model row *row (report row *row + 1 - o) from its instruction code. *status 0,
// 2 (heap) or 3 (a word without text form, in MSGINT(1)).
void NLROWOUT(WORKAREA *work, TPOTYPE *tpo, const FormulationData *data, const int32_t *row,
              int32_t *status);
// Writes report row *r from the library's linear data. *status 0, 1 (work memory) or 2 (a
// library query failed).
void LINROWOUT(WORKAREA *work, TPOTYPE *tpo, const FormulationData *data, const int32_t *r,
               int32_t *status);
// Adds a token to the line after *gap blanks; when the line would reach LINLEN it is written
// first and restarted with one blank, so continuation lines start with two. An empty token is
// ignored.
void ADDTOKEN(TPOTYPE *tpo, std::string *line, const int32_t *gap, std::string_view token);

// The identifier form of the printable name of engine row i (CLEANNAME of ROWNAME).
std::string cleanRowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t i);

// Work blocks of one step, released together on every way out.
class ScratchBlocks {
 public:
  ScratchBlocks(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  ~ScratchBlocks();
  ScratchBlocks(const ScratchBlocks &) = delete;
  ScratchBlocks &operator=(const ScratchBlocks &) = delete;
  // A new block of max(n, 1) elements of the type (SETBLK's codes); 0 when it cannot be had in
  // full.
  int32_t take(int32_t type, int64_t n);

 private:
  WORKAREA *work_;
  TPOTYPE *tpo_;
  std::vector<int32_t> blocks_;
};

#endif
