// The part of the row-writing toolkit that walks and tidies instruction lists: which opcodes
// carry inline operand words, and the compaction that closes the gaps that rewrites of the code
// leave. The linearization builds its row writers on these; the model's column deletion uses
// them to step over instructions and to tidy the lists afterwards.
#ifndef NLP_LINEARZ_CODE_H
#define NLP_LINEARZ_CODE_H

#include <cstdint>

struct SolverModel;
struct InstructionList;

// True for the opcodes followed by one operand word.
int linearz_takes_one_operand(int32_t opcode);
// True for EP_SUMPROD and EP_VLOOKUP (two operand words follow).
int linearz_is_sumprod_vlookup(int32_t opcode);
// True for the vector pushes (a count word and that many operand words follow).
int linearz_is_vector_push(int32_t opcode);

// The number of words the instruction at `code[at]` takes, operands included (1 for EP_NO_OP
// and for a word that is no opcode); never past `end`.
int32_t linearz_instruction_words(const int32_t *code, int32_t at, int32_t end);

// Closes the gaps in the model's objective and constraint instruction lists: with mode 0, every
// EP_NO_OP instruction inside a row and every word between rows goes, each row's code moves down
// and its begin, end and length follow. Returns 0, 2010 without a model, 2024 for another mode;
// a model without instruction lists has nothing to close.
int linearz_compact_code(SolverModel *model, int mode);
// The same for one list. Returns 0 or 2001 (the list unchanged).
int linearz_compact_list(InstructionList *list);

#endif
