// Whether two code ranges are the same expression, and the search of a list for a row that
// defines a given expression. The relaxation routines, the row rewriters and the slot writer use
// the same equality so that a sub-expression met twice gets one auxiliary variable: EP_NO_OP
// words are skipped on both sides, numbers are compared by value (a table entry and a special
// code of the same value are equal), strings by their values, and a square or square root
// written with EP_SQR or EP_SQRT equals the same operand raised by EP_POWER to 2 or 0.5.
// Commutative operands are not reordered: x1 + x2 and x2 + x1 are different.
#ifndef NLP_CODE_COMPARE_H
#define NLP_CODE_COMPARE_H

#include <cstdint>

struct NumberTable;
struct StringTable;
struct InstructionList;

// The tables the operands of a code range are read through. `constants` is the constant block of
// the special number codes -1 to -5; `strings` may be NULL, and string operands are then equal
// when their indices are.
struct CodeTables {
  const NumberTable *numbers;
  const double *constants;
  const StringTable *strings;
};

// 1 when the words [begin_a, end_a) of `a` and [begin_b, end_b) of `b` are the same expression,
// else 0.
int convexr_same_code(const CodeTables &tables, const int32_t *a, int32_t begin_a, int32_t end_a,
                      const int32_t *b, int32_t begin_b, int32_t end_b);

// The variable v of a defining row: a row whose last three words are EP_PUSH_VAR v, EP_MINUS
// (expression - v, of any type). -1 when the row is no defining row; *expression_end (may be
// NULL) then is untouched, else the end of the row's expression part.
int32_t convexr_defined_var(const InstructionList *list, int32_t row, int32_t *expression_end);

// The first row of `rows` (in row order, none skipped) that defines the expression
// code[begin, end): *var its variable, -1 when no row does. Always returns 0.
int convexr_find_same_row(const CodeTables &tables, const InstructionList *rows,
                          const int32_t *code, int32_t begin, int32_t end, int32_t *var);

#endif
