// The second pass of the expression decomposition: degree reduction. Each row is walked once
// with the polynomial degree of every operand (0 constant, 1 linear, 2 quadratic); whatever
// would raise a degree above 2, and every operation that is no polynomial, is cut out of the
// row: replaced by a number when its interval over the bounds is a point, kept when it is a
// single variable, and otherwise stood for by an auxiliary variable v defined by the equality
// row "expression - v = 0" appended to the constraints (an equal definition among the rows the
// relaxation appended is used again). A walked row ends as a quadratic (kind 2) or linear
// (kind 0) polynomial of the model's own and auxiliary variables.
#ifndef NLP_MOLECULE_DEGREE_H
#define NLP_MOLECULE_DEGREE_H

#include <cstdint>
#include <vector>

struct SolverModel;
struct OperandStack;

// Per row of a list, 1 when working on it appended constraint rows. The vectors are as long as
// the lists had rows when the degree pass began.
struct GrownRowFlags {
  std::vector<uint8_t> objective;
  std::vector<uint8_t> constraints;
};

// Reduces every objective row and then every constraint row that existed when the pass began
// (the rows it appends are not walked), flags in *grown the rows whose work appended rows, and
// compacts both lists. Returns 0; 2033 without instruction lists; 2001; 2015 or 2067 from a row
// (see molecule_reduce_row); an error of the interpreter. The first error stops the pass: rows
// reduced before stay reduced, and the failing row with what it appended is put back.
int molecule_reduce_degree(SolverModel *model, GrownRowFlags *grown);

// Reduces row `row` of list `list` (0 objective, 1 constraints) and sets its kind. Returns 0;
// 2015 for another list, a vector push in the row, or a constant operand shorter than a push;
// 2067 for a word that is no opcode, EP_SUMIF, a stack underflow or a row that does not leave
// exactly one value, and for a definition that would copy EP_SUMPROD or EP_VLOOKUP; 2001; an
// error of the interpreter. On an error the row, the variables and the constraint rows are as
// they were before the call.
int molecule_reduce_row(SolverModel *model, int list, int32_t row, OperandStack *stack);

#endif
