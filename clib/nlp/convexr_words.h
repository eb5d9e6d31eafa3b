// A writer of row words for the relaxation routines whose rows are given word by word: each call
// appends to the model's constraint list unless an earlier one failed, and end() closes the row
// with its type and gives the first failure (0 when none), so that a row reads as its words.
#ifndef NLP_CONVEXR_WORDS_H
#define NLP_CONVEXR_WORDS_H

#include <cstdint>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

class RelaxWords {
 public:
  explicit RelaxWords(SolverModel *model)
      : rows_(model->nlp_code->lists[1]), numbers_(&model->nlp_code->numbers) {}

  RelaxWords &var(int32_t v) { return op(EP_PUSH_VAR, v); }
  // EP_PUSH_NUM of a number operand (a table index or a special code).
  RelaxWords &code(int32_t operand) { return op(EP_PUSH_NUM, operand); }
  // EP_PUSH_NUM of a new table entry.
  RelaxWords &value(double v) {
    if (rc_ == 0) rc_ = linearz_push_number(rows_, numbers_, v);
    return *this;
  }
  RelaxWords &op(int32_t opcode, int32_t operand = 0) {
    if (rc_ == 0) rc_ = linearz_push_op(rows_, opcode, operand);
    return *this;
  }
  int end(char type) {
    if (rc_ == 0) rc_ = linearz_end_row(rows_, type);
    return rc_;
  }
  // The first failure so far (for words that a caller evaluates before it closes the row).
  int status() const { return rc_; }

 private:
  InstructionList *rows_;
  NumberTable *numbers_;
  int rc_ = 0;
};

#endif
