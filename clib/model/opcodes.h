// The instruction opcodes (InstructionOpcode, declared in zunka.h) as data: each opcode's name,
// its inline operand words and what it does to the evaluation stack, and the special number
// codes. Every routine that walks a program (the structure pass, the loaders, the writers) reads
// the layout from here, so a word is always read the same way.
#ifndef MODEL_OPCODES_H
#define MODEL_OPCODES_H

#include <cstdint>

// The first and last opcode word; EP_NO_OP (0) is the only other valid word.
constexpr int32_t kFirstOpcode = 1001;
constexpr int32_t kLastOpcode = 1094;

// How the words after an opcode are read.
enum class InlineWords : uint8_t {
  kNone,         // the opcode stands alone
  kOne,          // one operand word (an index, a count or a marker)
  kTwo,          // two words (EP_SUMPROD: length and vector count; EP_VLOOKUP: length and flag)
  kCountedList,  // a count n, then n operand words (the vector pushes)
};

// What an opcode takes from the stack. kFixed pops `operands` slots (0 for a push) and pushes
// one; the others read the count from the inline words.
enum class StackUse : uint8_t {
  kFixed,
  kCounted,     // pops the count word's number of slots (at least one), pushes one
  kSumProd,     // pops length times vector count slots, pushes one
  kTable,       // EP_SUMIF, EP_VLOOKUP: pops 2 length + 1 slots, pushes one
  kVectorPush,  // pushes the count word's number of slots
  kNoEffect,    // EP_USRCOD: a marker
};

struct OpcodeInfo {
  const char *name;  // "EP_PLUS" ... ; 1092 is named EP_PUSH_SVAR
  InlineWords inline_words;
  StackUse stack_use;
  int8_t operands;  // slots popped by a kFixed opcode
};

// The layout of `word`, or NULL when it is not an opcode from kFirstOpcode to kLastOpcode.
const OpcodeInfo *loadnlp_opcode_info(int32_t word);

// The special number codes: negative EP_PUSH_NUM (and EP_VPUSH_NUM) operands that stand for
// constants instead of number-table indices. The first five are read from an NlpCode's constant
// block, in this order.
enum SpecialNumberCodes : int32_t {
  kNumBigM = -1,
  kNumDelta = -2,
  kNumInfinity = -3,  // 1e30
  kNumHuge = -4,      // 1e15
  kNumTiny = -5,      // 5e-15
  kNumOne = -6,
  kNumMinusOne = -7,
  kNumZero = -8,
};
constexpr int kConstantBlockSize = 5;

// The operand kind of a two-operand result: 0 (a number) when both kinds are 0, or both are 1
// (strings) and the opcode is a comparison EP_EQUAL to EP_GTHAN; -1 in every other case.
int loadnlp_combine_kinds(int kind_a, int kind_b, int opcode);

#endif
