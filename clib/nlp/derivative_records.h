// The records that the derivative passes keep in a model's NlpCode between calls: the row
// variable lists and row linear lists built at load time, the cache of constant Hessians of
// quadratic rows, the per-slot records of the second-order pass and the row's result block.
//
// They live as long as the NlpCode, grow and are never shrunk, so a steady-state pass allocates
// nothing. A record that cannot be made or grown throws std::bad_alloc; the interpreter's entry
// turns that into 2001.
#ifndef NLP_DERIVATIVE_RECORDS_H
#define NLP_DERIVATIVE_RECORDS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "model/nlp_code.h"

// Which variables each row's nonlinear part depends on. A row's positions number its variables
// 0..n-1; second derivatives are addressed by position, never by variable.
struct RowVarLists {
  std::vector<int32_t> row_start;  // num_cons + 1: entry 0 ends the objective's part
  std::vector<int32_t> vars;       // the objective's variables, then each row's
  std::vector<int32_t> map;        // per variable: its position in the current row, or -1
  std::vector<int32_t> list;  // per position of the current row (the first `count`): its variable
  int32_t count = 0;          // positions of the current row
  // The code range a caller gave the current list for (range_begin -1: none), which a pass over
  // that range takes as it is.
  int32_t range_program = -1, range_begin = -1, range_end = -1;
};

// Per row, its linear coefficients in the model's data: nodes 1..N stand for the objective
// coefficient of variable node - 1, nodes N + e + 1 for entry e of the column-wise matrix.
// Node 0 ends a list; a list is in reverse order of insertion.
struct RowLinearLists {
  std::vector<int32_t> heads;  // num_cons + 1: the objective at 0, row r at r + 1
  std::vector<int32_t> next;   // indexed by node - 1
  std::vector<int32_t> var;    // indexed by node - 1
};

// The constant Hessians of exactly quadratic rows, in the layout of a second-order record
// (marker 1, value and gradient 0); empty for a row not examined or not quadratic.
struct QuadRowCache {
  std::vector<std::vector<double>> blocks;  // num_cons + 1: the objective at 0, row r at r + 1
};

// One record per evaluation slot of a second-order pass, over the positions of the row: entry 0
// the kind marker (0 a constant of the row, 1 general, p + 2 exactly the variable at position
// p), entry 1 unused (the value stack holds the value), then first, second and third
// derivatives packed as in derivative_index.h. A general record is meaningful only on the
// positions of its support (ascending); the rules never read it elsewhere, so a slot reused by
// a push needs no clearing.
struct SecondOrderStack {
  int32_t num_slots = 0;
  int64_t slot_len = 0;
  int32_t num_positions = 0;  // n of the pass
  int32_t order = 0;          // of the pass
  std::vector<double> records;
  std::vector<std::vector<int32_t>> support;
  std::vector<uint8_t> in_a, in_b;  // per position: in the first (second) operand's support
  std::vector<int32_t> merged;      // scratch of the union of two supports
  std::vector<int32_t> joined;      // scratch of one step of that union
  std::vector<int32_t> touched;     // scratch of the positions an added operand touches
};

// The row's result after a second-order pass, in the record layout with the value in entry 1,
// and the dense gradient that the gradient routine gathers its entries from.
// The Hessian pattern of the Lagrangian over the rows of a model (pattern row i: the objective
// at 0, then the constraints): entries (rows, cols) with rows >= cols, and the curved pieces of
// the rows. Piece k belongs to pattern row piece_row[k], computes the words [piece_begin[k],
// piece_end[k]) of its program (piece_begin -1: the whole row), enters the row with factor
// piece_weight[k], uses the variables [var_start[k], var_start[k + 1]) of vars (ascending) and
// has its pairs of variables [pair_start[k], pair_start[k + 1]) with the entry each adds into.
struct LagrangianPattern {
  std::vector<int32_t> rows, cols;
  std::vector<int32_t> piece_row, piece_begin, piece_end;
  std::vector<double> piece_weight;
  std::vector<int32_t> var_start, vars;
  std::vector<int32_t> pair_start;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  std::vector<int32_t> entry;
  // What the pattern was made from: both lists' words, row ranges and nonlinear marks, and the
  // table counts and the number, constant and string values a structure pass reads. The
  // pattern is taken as it is while the code still matches bit for bit, since rewriters change
  // the lists in place.
  struct Source {
    std::vector<int32_t> words;
    std::vector<double> values;
    bool held = false;
  } source;
  // The check before a solve runs every piece at the start point, where the solver's first
  // evaluation asks as a rule: what it found is kept for that evaluation, which reads it in place
  // of the same passes and drops it.
  struct Checked {
    std::vector<double> point;
    std::vector<uint8_t> piece;   // per piece: computed
    std::vector<uint8_t> listed;  // per pair: the piece's pass listed both its variables
    std::vector<double> second;   // per pair: its second derivative
  } checked;
};

// `writes` counts the writes of `data`; the Hessian routine keeps the row, point and count of
// its last pass, so that its directions at the same point read that pass again.
struct RowDerivBlock {
  std::vector<double> data;
  std::vector<double> gradient;
  // The tape gradient's scratch over all variables, zero between calls, and the variables the
  // last sweep reached.
  std::vector<double> tape_gradient;
  std::vector<int32_t> tape_touched;
  int64_t writes = 0;
  int32_t hessian_program = -1;
  int32_t hessian_row = -1;
  int64_t hessian_writes = -1;
  std::vector<double> hessian_point;                          // per position of the row
  std::vector<int32_t> hessian_vars;                          // per position of the row
  std::vector<std::pair<int32_t, double>> hessian_direction;  // scratch: (position, d)
  LagrangianPattern lagrangian;
};

// The records of `code`, made (empty) on first use; the release routine is registered with
// them. Throws std::bad_alloc.
RowVarLists &devhescal_row_lists(NlpCode *code);
RowLinearLists &devhescal_linear_lists(NlpCode *code);
QuadRowCache &devhescal_quad_cache(NlpCode *code);
SecondOrderStack &devhescal_second_order(NlpCode *code);
RowDerivBlock &devhescal_row_block(NlpCode *code);

#endif
