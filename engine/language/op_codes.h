// What each operation code of the instruction list computes: one entry per code that takes its
// operands from the value stack and leaves a value, with the kind of operation, the number of
// operands and the code of the same operation in the solver library's instruction lists. The
// compiler (argument counts of the @functions), the interpreter EVALIL, the symbolic row run
// SYMROW and the row translator XLATROW all read it, so it stands in the compiler's layer, the
// lowest that every one of them sees; the code numbers themselves are named in ilist.h.
//
// An @function of fixed arity is one entry here and one case in the numeric routines of
// engine/interpreter/numeric_operations.cpp; the evaluators find it by its kind and arity.
#ifndef ENGINE_LANGUAGE_OP_CODES_H
#define ENGINE_LANGUAGE_OP_CODES_H

#include <array>
#include <cstdint>
#include <span>

#include "engine/language/ilist.h"

enum class OpKind : int32_t {
  kArithmetic,   // NEGATE, ADD ... POW, MAX, MIN and @POW, @SQR, @MOD of numbers
  kComparison,   // CMPEQ ... CMPGT: 1 when the relation holds, else 0
  kLogical,      // NOT, AND, OR
  kFunction,     // an @function of `arity` numbers (numeric_operations.h)
  kCounted,      // an @function whose operand count is the code's inline operand
  kConditional,  // @IF(condition, then, else)
  kConstant,     // a number without operands
  kModelQuery,   // a value of the solved model or of the run
  kText,         // an operation on texts or that makes one
};

struct OpCodeInfo {
  int32_t code;
  OpKind kind;
  int32_t arity;      // operands taken from the stack; -1 for the counted codes
  int32_t ep_opcode;  // the solver library's EP_ code (zunka.h), 0 where a row has none
};

// Every entry, in code order.
std::span<const OpCodeInfo> opCodeTable();

// The table's entries, and per code from kIlistLowest to kIlistHighest its entry's place in them
// plus one (0 for the codes that are not operations). The evaluators look a code up at every
// step, so the lookups below are inline.
namespace op_code_table {
extern const OpCodeInfo kOpCodes[];
extern const std::array<uint8_t, kIlistHighest - kIlistLowest + 1> kEntryOfCode;
}  // namespace op_code_table

// The entry of a code; nullptr for a code that is not an operation of the table.
inline const OpCodeInfo *opCodeInfo(int32_t code) {
  if (code < kIlistLowest || code > kIlistHighest) return nullptr;
  const uint8_t place = op_code_table::kEntryOfCode[static_cast<size_t>(code - kIlistLowest)];
  return place > 0 ? &op_code_table::kOpCodes[place - 1] : nullptr;
}
// True for an operation of the given kind.
inline bool isOpKind(int32_t code, OpKind kind) {
  const OpCodeInfo *info = opCodeInfo(code);
  return info != nullptr && info->kind == kind;
}
// The operands an operation takes from the stack: its entry's arity, 0 outside the table.
inline int32_t opArity(int32_t code) {
  const OpCodeInfo *info = opCodeInfo(code);
  return info != nullptr ? info->arity : 0;
}

// The @function tokens "@ABS(" to "@SPPRBSCENE(" of the compiler's token table write the codes
// kOpAbs to kOpSpPrbScene, in the same order.
inline constexpr int32_t kFirstFunctionToken = 42;
inline constexpr int32_t kLastFunctionToken = kFirstFunctionToken + kOpSpPrbScene - kOpAbs;
// The code that the ")" of an @function token writes.
constexpr int32_t functionTokenCode(int32_t token) {
  return token + kOpAbs - kFirstFunctionToken;
}

#endif
