// The first pass of the expression decomposition: constant folding. Every row of both lists is
// written again, in row order, over its own list's code array: a fixed variable becomes the
// number of its bounds' midpoint (which becomes its start value too), EP_PI, EP_TRUE and
// EP_FALSE become number pushes, vector pushes become scalar pushes, EP_USRCOD markers go, and
// an operator whose operands are all constant is evaluated by the interpreter and replaced by
// the number. The operand stack of this pass is shared with the degree pass.
#ifndef NLP_MOLECULE_FOLD_H
#define NLP_MOLECULE_FOLD_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct SolverModel;
struct InstructionList;

// The operand slots of a row walk: per slot the code position where the operand's code starts
// and a flag (in the folding pass 1 when the operand depends on variables or must not be
// folded; in the degree pass the operand's degree). `top` is -1 for an empty stack.
struct OperandStack {
  std::vector<int32_t> start;
  std::vector<int32_t> flag;
  int32_t top = -1;

  OperandStack() : start(100), flag(100) {}
  // Opens a slot; throws std::bad_alloc when the stack cannot grow.
  void push(int32_t at, int32_t value) {
    ++top;
    if (static_cast<size_t>(top) >= start.size()) {
      start.resize(2 * start.size());
      flag.resize(start.size());
    }
    start[static_cast<size_t>(top)] = at;
    flag[static_cast<size_t>(top)] = value;
  }
};

// A variable counts as fixed when the relative width of its bounds is at most this.
constexpr double kMoleculeFixedWidth = 2.220446049250313e-15;

// 1 when variable j of the model's instruction lists has bounds of relative width at most
// kMoleculeFixedWidth (floor ZK_DPARAM_GOP_FLTTOL).
bool molecule_is_fixed(const SolverModel *model, int32_t j);

// Folds both lists. Returns 0; 2033 without instruction lists; 2001; 2067 for a row with an
// opcode outside the table, a variable index out of range or a stack underflow; an error of the
// interpreter. On an error the list being folded is left as it was before the pass (rows folded
// earlier in it are put back too); a list folded before stays folded.
int molecule_fold_constants(SolverModel *model);

// Writes the folded form of the words [begin, end) of `old` (a copy of the code of list `list`,
// 0 objective or 1 constraints) at the end of that list. A constant sub-expression whose value
// the interpreter cannot give (a domain fault) is left as it is. Codes as above.
int molecule_fold_row(SolverModel *model, int list, const int32_t *old, int32_t begin, int32_t end,
                      OperandStack *stack);

#endif
