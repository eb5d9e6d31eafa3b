// The instruction interpreter: ZKexecuteInstruct (declared in zunka.h) runs one row of a
// program, or a range of its code words, on the evaluation stacks of the model's NlpCode. One
// call gives the row's value at a point, its derivative by one variable, its dense gradient, or
// its structure (constant, linear term chain in slot 0, row kind), with interval bounds where
// they are asked for. See INTERPRETER.md for the frame and what later work replaces.
#ifndef NLP_EXECUTE_INSTRUCT_H
#define NLP_EXECUTE_INSTRUCT_H

#include <cstdint>
#include <vector>

struct SolverModel;

// Appends `opcode` to the model's list of opcodes used nonlinearly, unless it is there already.
void executenlp_note_opcode(SolverModel *model, int32_t opcode);

// The interpreter behind the export (arguments as ZKexecuteInstruct; the model is valid).
int executenlp_run(SolverModel *model, int mode, int program, int row, int extra, int start,
                   int end, const double *point, const double *lower, const double *upper,
                   double *value_out, double *grad_out, double *lower_out, double *upper_out);

// The tape's gradient of one row (mode -2) added into `grad`, which the caller keeps zero: only
// the entries of the variables the row reaches are written, each appended to `touched`, and the
// caller clears them again. Codes as executenlp_run.
int executenlp_row_gradient_add(SolverModel *model, int program, int row, const double *point,
                                double *grad, std::vector<int32_t> *touched);

#endif
