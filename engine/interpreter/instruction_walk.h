// The one walk over a compiled instruction list (engine/language/ilist.h) that the engine's three
// evaluators share: the numeric interpreter EVALIL, the symbolic row run SYMROW and the statement
// executor XECUTES. The walk owns the control flow: the position, the set loops with their index
// slots, the jumps, the depth of the operand stack with its limit, and the dispatch of every code,
// the operations by their kind in the operation table (op_codes.h). Its visitor, the class that
// derives from InstructionWalk<Visitor>, owns the stack's entries and says what each operation
// does to them.
//
// A visitor provides:
//   word(p)                           the list's word at position p (the first word is position 1)
//   illegal(code), tooComplex(), setNotBuilt(set), jumpOutside()
//                                     the error exits: each ends the walk (done_)
//   pushNumber(v), copyEntry(to, from)
//   pushVariable(e, j), pushElement(column, object), pushText(first_word, n), setSize(set),
//   membership(code, set), counted(code, k), branch()
//   arithmetic(code), comparison(code), unaryFunction(code), fixedArity(code), conditional()
//   otherCode(code)                   every code that is not the walk's own: the row ends, the
//                                     statements and the markers the visitor steps over
// and may hide the defaults below for the rest.
//
// An @function of numbers is an entry of the operation table and a case of numeric_operations;
// any other new operation is an entry of the table and the case of its kind in each visitor.
#ifndef ENGINE_INTERPRETER_INSTRUCTION_WALK_H
#define ENGINE_INTERPRETER_INSTRUCTION_WALK_H

#include <algorithm>
#include <cstdint>

#include "engine/core/tpotype.h"
#include "engine/interpreter/element_addressing.h"
#include "engine/interpreter/numeric_operations.h"
#include "engine/interpreter/set_loops.h"
#include "engine/language/ilist.h"
#include "engine/language/op_codes.h"

// Limits of one walk: the stack entries, the open set loops and the index slots.
inline constexpr int32_t kWalkStackMax = 512;
inline constexpr int32_t kWalkLoopMax = 20;
inline constexpr int32_t kWalkIndexMax = 60;

// The way a conditional jump goes, as the visitor reads its condition.
enum class Branch { kJump, kNext, kEnded };

// The value of an operation of the model or the run without operands (@STATUS, @ITERS, @TIME,
// @OBJBND, @SPNUMSCENE).
double runQueryValue(TPOTYPE *tpo, int32_t code);

template <class Visitor>
class InstructionWalk {
 public:
  InstructionWalk(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}

 protected:
  // The caller's index values idx_[1..count] (count at most kWalkIndexMax).
  void setIndices(const int32_t *values, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) idx_[i] = values[i - 1];
    nidx_ = count;
  }
  // Runs the codes from position first until the visitor ends the walk or the position passes
  // last.
  void walk(int32_t first, int32_t last);
  // False (after ending the walk as an illegal code) when fewer than n entries are stacked.
  bool need(int32_t n) {
    if (top_ >= n) return true;
    visitor().illegal(visitor().word(code_pos_));
    return false;
  }
  // Jump distances count from the operand word (the instruction list's layout).
  void jump(int32_t operand_pos) {
    const int32_t target = operand_pos + visitor().word(operand_pos);
    if (target < 1) return visitor().jumpOutside();
    pos_ = target;
  }

  // The defaults of the optional parts of a visitor.
  void pushMemberName(int32_t) { unsupported(); }
  void pushRow(int32_t) { unsupported(); }
  void modelQuery(int32_t) { unsupported(); }
  void textOperation(int32_t) { unsupported(); }
  // Whether a jump of GOTO or IFGOTO may be taken (false: the visitor ended the walk).
  bool mayJump() { return true; }
  void pastEnd() {}
  void afterStep() {}

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t top_ = 0;
  int32_t idx_[kWalkIndexMax + 1] = {};
  int32_t nidx_ = 0;
  SetLoopFrame frames_[kWalkLoopMax + 1] = {};
  int32_t nframes_ = 0;
  int32_t pos_ = 0;
  int32_t code_pos_ = 0;
  bool done_ = false;

 private:
  Visitor &visitor() { return static_cast<Visitor &>(*this); }
  int32_t operand() { return visitor().word(pos_ + 1); }
  void unsupported() { visitor().illegal(visitor().word(code_pos_)); }
  void step(int32_t code);
  void operation(int32_t code, OpKind kind);
  void setUp(int32_t set);
  void getNext(int32_t operand_pos);
  void ifGoto();
  void popSet();
};

template <class Visitor>
void InstructionWalk<Visitor>::walk(int32_t first, int32_t last) {
  Visitor &v = visitor();
  pos_ = first;
  while (!done_) {
    if (pos_ > last) return v.pastEnd();
    if (top_ >= kWalkStackMax) return v.tooComplex();
    code_pos_ = pos_;
    step(v.word(pos_));
    v.afterStep();
  }
}

template <class Visitor>
void InstructionWalk<Visitor>::step(int32_t code) {
  Visitor &v = visitor();
  switch (code) {
    case kOpLineMark:
      tpo_->STMTLINE = operand();
      pos_ += 2;
      return;
    case kOpNopParen:
      pos_ += 2;
      return;
    case kOpPushN: {
      const int32_t words[2] = {operand(), v.word(pos_ + 2)};
      double value = 0.0;
      PACKI2D(tpo_, words, &value);
      pos_ += 1 + tpo_->WRDDBL;
      return v.pushNumber(value);
    }
    case kOpPushV: {
      const int32_t j = operand();
      pos_ += 2;
      return v.pushVariable(++top_, j);
    }
    case kOpPushS: {
      const int32_t column = operand();
      const int32_t object = v.word(pos_ + 2);
      pos_ += 3;
      return v.pushElement(column, object);
    }
    case kOpPushX: {
      const int32_t slot = operand();
      if (slot < 1 || slot > nidx_) return v.illegal(code);
      pos_ += 2;
      return v.pushNumber(idx_[slot]);
    }
    case kOpPushZ: {
      const int32_t n = operand();
      if (n > kWalkStackMax - top_) return v.tooComplex();
      for (int32_t i = 0; i < n; ++i) v.pushNumber(0.0);
      pos_ += 2;
      return;
    }
    case kOpPushInf:
      ++pos_;
      return v.pushNumber(tpo_->BIGNUM);
    case kOpPushStr: {
      const int32_t n = std::max(operand(), 0);
      v.pushText(pos_ + 2, n);
      if (!done_) pos_ += 2 + (n + 3) / 4;
      return;
    }
    case kOpDupeTos:
      if (!need(1)) return;
      ++top_;
      v.copyEntry(top_, top_ - 1);
      ++pos_;
      return;
    case kOpSetup: {
      const int32_t set = operand();
      pos_ += 2;
      return setUp(set);
    }
    case kOpGetNext:
      return getNext(pos_ + 1);
    case kOpGoto:
      if (v.mayJump()) jump(pos_ + 1);
      return;
    case kOpIfGoto:
      return ifGoto();
    case kOpPopSet:
      return popSet();
    case kOpIn:
    case kOpIndex:
    case kOpPushSetN:
    case kOpPushSr:
    case kOpSize: {
      const int32_t object = operand();
      pos_ += 2;
      if (code == kOpPushSetN) return v.pushMemberName(object);
      if (code == kOpPushSr) return v.pushRow(object);
      if (code == kOpSize) return v.setSize(object);
      return v.membership(code, object);
    }
    default:
      break;
  }
  const OpCodeInfo *op = opCodeInfo(code);
  if (op == nullptr) return v.otherCode(code);
  operation(code, op->kind);
}

// The operations of the table. NOT goes with the arithmetic of one operand, which refuses a text
// as NEGATE does, where AND and OR compare two numbers.
template <class Visitor>
void InstructionWalk<Visitor>::operation(int32_t code, OpKind kind) {
  Visitor &v = visitor();
  pos_ += kind == OpKind::kCounted ? 2 : 1;
  switch (kind) {
    case OpKind::kArithmetic:
      return v.arithmetic(code);
    case OpKind::kLogical:
      return code == kOpNot ? v.arithmetic(code) : v.comparison(code);
    case OpKind::kComparison:
      return v.comparison(code);
    case OpKind::kFunction:
      return isUnaryFunction(code) ? v.unaryFunction(code) : v.fixedArity(code);
    case OpKind::kCounted:
      return v.counted(code, v.word(pos_ - 1));
    case OpKind::kConditional:
      return v.conditional();
    case OpKind::kConstant:
      return v.pushNumber(3.141592653589793);  // @PI, the table's one constant
    case OpKind::kModelQuery:
      return v.modelQuery(code);
    case OpKind::kText:
      return v.textOperation(code);
  }
}

template <class Visitor>
void InstructionWalk<Visitor>::setUp(int32_t set) {
  const LoopOpening opening =
      openSetLoop(work_, tpo_, set, frames_, &nframes_, kWalkLoopMax, idx_, &nidx_, kWalkIndexMax);
  if (opening == LoopOpening::kTooDeep) return visitor().tooComplex();
  if (opening == LoopOpening::kSetNotBuilt) visitor().setNotBuilt(set);
}

template <class Visitor>
void InstructionWalk<Visitor>::getNext(int32_t operand_pos) {
  if (nframes_ < 1) return visitor().illegal(kOpGetNext);
  if (!advanceSetLoop(work_, tpo_, &frames_[nframes_], idx_, nidx_)) return jump(operand_pos);
  pos_ = operand_pos + 1;
}

template <class Visitor>
void InstructionWalk<Visitor>::ifGoto() {
  switch (visitor().branch()) {
    case Branch::kJump:
      if (visitor().mayJump()) jump(pos_ + 1);
      return;
    case Branch::kNext:
      pos_ += 2;
      return;
    case Branch::kEnded:
      return;
  }
}

template <class Visitor>
void InstructionWalk<Visitor>::popSet() {
  if (nframes_ < 1) return visitor().illegal(kOpPopSet);
  nidx_ -= std::max(frames_[nframes_].step, 1);
  --nframes_;
  ++pos_;
}

#endif
