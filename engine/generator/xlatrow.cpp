// XLATROW and its folding rules (see xlatrow.h).
#include "engine/generator/xlatrow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/generator/scalar_model.h"
#include "engine/interpreter/distributions.h"
#include "engine/interpreter/element_addressing.h"
#include "engine/interpreter/numeric_operations.h"
#include "engine/interpreter/set_loops.h"
#include "engine/interpreter/user_function.h"
#include "engine/language/ilist.h"
#include "engine/language/op_codes.h"
#include "engine/language/set_store.h"
#include "zunka.h"

namespace {

constexpr double kTiny = 1e-30;
constexpr double kFloorLimit = 2147483640.0;
constexpr int32_t kKnownStatus = 4;  // status codes from 4 up: the variable's value is known
constexpr int32_t kSumClose = 41;    // the operand of NOP ) after an @SUM or @PROD loop
constexpr int32_t kReserve = 8;      // code words reserved before each instruction-list code

// The EP_ code of an operation that a generated row writes as it stands, 0 for the others.
int32_t plainOpcode(int32_t code) {
  const OpCodeInfo *op = opCodeInfo(code);
  return op != nullptr ? op->ep_opcode : 0;
}

// b to the power p: the result overflows when p ln|b| passes ln(1e307) and underflows to 0 below
// its negative, whatever the signs of b and p.
bool foldPower(double b, double p, double big_log, double *result) {
  if (std::fabs(b) <= kTiny) {
    *result = 0.0;
    return p > kTiny;
  }
  double sign = 1.0;
  if (b < 0) {
    const double r = std::fabs(std::fmod(p, 2.0));
    if (r == 1.0) {
      sign = -1.0;
    } else if (r != 0.0) {
      return false;
    }
  }
  const double m = std::fabs(b);
  const double t = p * std::log(m);
  if (t > big_log) return false;
  *result = t < -big_log ? 0.0 : sign * std::pow(m, p);
  return true;
}

// Of u, then k probabilities, then k values: the value paired with the probability whose running
// sum first reaches u (the last when none does). The fold does not check u itself: one below 0
// takes the first value and one above 1 the last, where the interpreter and the symbolic run
// find a domain error.
bool foldMultinv(const double *a, int32_t n, double *result) {
  const int32_t k = (n - 1) / 2;
  if (k < 1) return false;
  double sum = 0.0;
  for (int32_t i = 1; i <= k; ++i) {
    const double p = a[i];
    if (p < 0 || p > 1) return false;
    sum += p;
    if (sum >= a[0] || i == k) {
      *result = a[k + i];
      return true;
    }
  }
  return false;
}

// A folded constant stands in the generated row for good, so where the interpreter caps an
// overflowing exponential, keeps a number too large to floor or computes an arcsine out of range,
// the fold fails and the row with it. An exponential past the underflow limit folds to 0, where
// the interpreter gives 1 over its infinity.
bool foldUnary(TPOTYPE *tpo, int32_t code, double x, double *result) {
  switch (code) {
    case kOpExp:
      if (x >= tpo->LNBIG) return false;
      *result = x <= -tpo->LNBIG ? 0.0 : std::exp(x);
      return true;
    case kOpFloor:
      if (std::fabs(x) > kFloorLimit) return false;
      *result = std::trunc(x);
      return true;
    case kOpAsin:
    case kOpAcos:
      if (std::fabs(x) > 1) return false;
      *result = code == kOpAsin ? std::asin(x) : std::acos(x);
      return true;
    default: {
      double accumulator = 0.0;
      const NumericOutcome o = applyUnary(tpo, code, x, &accumulator);
      *result = o.value;
      return !o.domain;
    }
  }
}

bool foldAny(TPOTYPE *tpo, int32_t code, const double *a, int32_t n, double *result) {
  double accumulator = 0.0;
  switch (code) {
    case kOpNegate:
    case kOpNot:
    case kOpSqr: {
      const NumericOutcome o = applyArithmetic(tpo, code, 0.0, a[0]);
      *result = o.value;
      return !o.domain;
    }
    case kOpAdd:
    case kOpSub:
    case kOpMul:
    case kOpDiv:
    case kOpMod: {
      const NumericOutcome o = applyArithmetic(tpo, code, a[0], a[1]);
      *result = o.value;
      return !o.domain;
    }
    case kOpPow:
    case kOpPowFunction:
      return foldPower(a[0], a[1], tpo->LNBIG, result);
    case kOpIf:
      *result = a[0] != 0.0 ? a[1] : a[2];
      return true;
    case kOpPi:
      *result = 3.141592653589793;
      return true;
    case kOpSMax:
    case kOpSMin:
      if (n < 1) return false;
      *result = code == kOpSMax ? *std::max_element(a, a + n) : *std::min_element(a, a + n);
      return true;
    case kOpUser:
      *result = USERFN(tpo, &n, a);
      return true;
    case kOpMultInv:
      return foldMultinv(a, n, result);
    default:
      break;
  }
  if (isOpKind(code, OpKind::kComparison) || isOpKind(code, OpKind::kLogical)) {
    *result = comparisonHolds(code, a[0], a[1]) ? 1.0 : 0.0;
    return true;
  }
  if (isFixedArityFunction(code)) {
    const NumericOutcome o = applyFixedArity(code, a, &accumulator);
    *result = o.value;
    return !o.domain;
  }
  return foldUnary(tpo, code, a[0], result);
}

class Translator {
 public:
  Translator(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  int32_t run(int32_t start, const int32_t *tuple, int32_t count);

 private:
  int32_t word(int32_t p) const { return getBlkInt(work_, tpo_, tpo_->INSBLK, p); }
  bool constant() const { return depth_ > 0; }
  void end(int32_t status) {
    done_ = true;
    status_ = status;
  }
  void failAt(int32_t status) {
    tpo_->SCLERRPOS = code_pos_;
    end(status);
  }
  void badList(const char *text) {
    const auto length = static_cast<int32_t>(std::strlen(text));
    const auto unit = static_cast<TPOUNIT>(tpo_->TERMUNIT);
    OUTLIN(tpo_, &unit, text, &length);
    failAt(kXlatBadList);
  }
  void allocationFailed(int32_t status) {
    end(status == kSclNoHeap ? kXlatNoHeap : kXlatNoWorkMemory);
  }

  void emit(int32_t w) { PUTCODE(work_, tpo_, &w); }
  void emit(int32_t w, int32_t operand) {
    emit(w);
    emit(operand);
  }
  bool reserve() {
    const int32_t n = kReserve;
    const int32_t status = RSVCODE(work_, tpo_, &n);
    if (status != 0) allocationFailed(status);
    return status == 0;
  }
  void pushConstant(double v) {
    if (top_ >= kXlatStackMax) return end(kXlatStackFull);
    ++top_;
    val_[top_] = v;
    mark_[top_] = 0;
  }
  void pushNumber(double v);
  void pushVariable(int32_t j);
  bool need(int32_t n) {
    if (top_ >= n) return true;
    badList("INVALID INSTRUCTION CODE");
    return false;
  }
  void step(int32_t code);
  void element(int32_t column, int32_t object);
  void membership(int32_t code, int32_t set);
  void size(int32_t set);
  void setUp(int32_t set);
  void jump(int32_t operand_pos);
  void getNext(int32_t operand_pos);
  void maxMin(int32_t code);
  void reduce(int32_t count);
  void popSet();
  void operation(int32_t code, int32_t n, int32_t opcode, int32_t operand, bool counted);
  void fold(int32_t code, int32_t n);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  double val_[kXlatStackMax + 1] = {};
  int32_t mark_[kXlatStackMax + 1] = {};
  int32_t top_ = 0;
  int32_t idx_[kXlatIndexMax + 1] = {};
  int32_t nidx_ = 0;
  SetLoopFrame frames_[kXlatLoopMax + 1] = {};
  int32_t operands_[kXlatLoopMax + 1] = {};  // per frame: +n max operands, -n min operands
  int32_t nframes_ = 0;
  int32_t depth_ = 0;
  int32_t pos_ = 0;
  int32_t code_pos_ = 0;
  int32_t status_ = 0;
  bool done_ = false;
};

int32_t Translator::run(int32_t start, const int32_t *tuple, int32_t count) {
  if (count > kXlatIndexMax) return kXlatTooManyIndices;
  for (int32_t i = 1; i <= count; ++i) idx_[i] = tuple[i - 1];
  nidx_ = std::max(count, 0);
  if (!reserve()) return status_;
  emit(EP_USRCOD, kMarkRowStart);
  pos_ = start;
  while (!done_) {
    if (!reserve()) break;
    code_pos_ = pos_;
    step(word(pos_));
  }
  return status_;
}

void Translator::pushNumber(double v) {
  if (constant()) return pushConstant(v);
  emit(EP_PUSH_NUM);
  const int32_t status = PUTNUM(work_, tpo_, &v);
  if (status != 0) allocationFailed(status);
}

void Translator::pushVariable(int32_t j) {
  if (blockIntAt(work_, tpo_, tpo_->GENCLSBLK, j) >= kKnownStatus) {
    return pushNumber(blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j));
  }
  if (constant()) return failAt(kXlatUnknownVariable);
  const int32_t p = variablePosition(work_, tpo_, j);
  const int32_t f = tpo_->GENOFFSET;
  const int32_t n = tpo_->NGENCOLS;
  const int32_t r = tpo_->NRANDOM;
  if (tpo_->STOCIND < 0 || p <= f + n - r) return emit(EP_PUSH_VAR, p - f - 1);
  emit(EP_PUSH_SVAR, p - f - n + r - 1);
}

// An element lookup: its subscripts were computed on the constant stack. A subscript outside the
// set selects no element and pushes 0, so that a guarded branch such as @IF(I #GT# 1, X(I - 1), 0)
// may name an element that only its untaken branch would reach.
void Translator::element(int32_t column, int32_t object) {
  const int32_t d = std::max(setDimension(work_, tpo_, object), 1);
  if (!need(d)) return;
  const int32_t strict = 0;
  int32_t p = 0;
  ATTPOS(work_, tpo_, &column, &object, &strict, val_ + 1, mark_ + 1, &top_, &p);
  top_ -= d;
  if (p > 0) return pushVariable(p);
  pushNumber(0.0);
}

void Translator::membership(int32_t code, int32_t set) {
  const int32_t d = std::max(setDimension(work_, tpo_, set), 1);
  if (!need(d)) return;
  const int32_t tuple_form = 0;
  const int32_t strict = 0;
  int32_t p = 0;
  ATTPOS(work_, tpo_, &tuple_form, &set, &strict, val_ + 1, mark_ + 1, &top_, &p);
  top_ -= d;
  double v = 0.0;
  if (p > 0) {
    v = code == kOpIn ? 1.0 : (p - setTableInt(work_, tpo_, set, kINXNTR)) / d + 1;
  }
  pushNumber(v);
}

void Translator::size(int32_t set) {
  int32_t status = 0;
  EVLATT(work_, tpo_, &set, &status);
  if (status != 0) return end(kXlatNoHeap);
  pushNumber(setMembers(work_, tpo_, set));
}

void Translator::setUp(int32_t set) {
  if (nframes_ >= kXlatLoopMax) return end(kXlatTooManyLoops);
  const LoopOpening opening =
      openSetLoop(work_, tpo_, set, frames_, &nframes_, kXlatLoopMax, idx_, &nidx_, kXlatIndexMax);
  if (opening == LoopOpening::kTooDeep) return end(kXlatTooManyIndices);
  if (opening == LoopOpening::kSetNotBuilt) return end(kXlatNoHeap);
  operands_[nframes_] = 0;
}

// Jump distances count from the operand word.
void Translator::jump(int32_t operand_pos) {
  const int32_t target = operand_pos + word(operand_pos);
  if (target < 1) return badList("INVALID INSTRUCTION CODE");
  pos_ = target;
}

void Translator::getNext(int32_t operand_pos) {
  if (nframes_ < 1) return badList("INVALID INSTRUCTION CODE");
  if (!advanceSetLoop(work_, tpo_, &frames_[nframes_], idx_, nidx_)) return jump(operand_pos);
  pos_ = operand_pos + 1;
}

// Reduces the top `count` operands of the innermost loop's @MAX (count > 0) or @MIN to one.
void Translator::reduce(int32_t count) {
  const int32_t n = std::abs(count);
  const int32_t code = count > 0 ? kOpSMax : kOpSMin;
  if (constant()) return fold(code, n);
  emit(count > 0 ? EP_MAX : EP_MIN, n);
}

void Translator::maxMin(int32_t code) {
  if (nframes_ < 1) return badList("INVALID INSTRUCTION CODE");
  int32_t &count = operands_[nframes_];
  count += code == kOpMax ? 1 : -1;
  if (std::abs(count) < kXlatReduce) return;
  reduce(count);
  count = count > 0 ? 1 : -1;
}

void Translator::popSet() {
  if (nframes_ < 1) return badList("INVALID INSTRUCTION CODE");
  const int32_t count = operands_[nframes_];
  if (std::abs(count) >= 2) {
    reduce(count);
    if (done_) return;
  } else if (count == 0 && code_pos_ > 3 &&
             (word(code_pos_ - 3) == kOpMax || word(code_pos_ - 3) == kOpMin) &&
             word(code_pos_ - 2) == kOpGoto) {
    return end(kXlatEmptyMaxMin);
  }
  nidx_ -= std::max(frames_[nframes_].step, 1);
  --nframes_;
  ++pos_;
}

// Pops n operands from the constant stack and pushes the operation's value; a failed
// operation or a value that is not a finite number fails the row.
void Translator::fold(int32_t code, int32_t n) {
  if (!need(n)) return;
  double result = 0.0;
  const bool folded = foldOperation(tpo_, code, val_ + top_ - n + 1, n, &result);
  if (!folded) return failAt(kXlatFoldFailed);
  top_ -= n;
  pushConstant(result);
}

void Translator::operation(int32_t code, int32_t n, int32_t opcode, int32_t operand, bool counted) {
  if (constant()) return fold(code, n);
  if (counted) return emit(opcode, operand);
  emit(opcode);
  if (code == kOpPowFunction) emit(EP_USRCOD, kMarkPowFunction);
}

void Translator::step(int32_t code) {
  const int32_t operand = code == kOpEndRow ? 0 : word(pos_ + 1);
  switch (code) {
    case kOpEndRow:
      return end(kXlatDone);
    case kOpBegSubscr:
    case kOpBegCnd:
      ++depth_;
      ++pos_;
      return;
    case kOpEndSubscr:
    case kOpEndCnd:
      --depth_;
      ++pos_;
      return;
    case kOpNopComma:
    case kOpSubnd:
    case kOpSlbnd:
    case kOpWarn:
    case kOpBin:
    case kOpFree:
    case kOpImport:
    case kOpBnd:
    case kOpGin:
    case kOpBegFor:
    case kOpEndFor:
    case kOpBegRow:
      ++pos_;
      return;
    case kOpRowName:
      pos_ += 2;
      return;
    case kOpLineMark:
      tpo_->STMTLINE = operand;
      pos_ += 2;
      return;
    case kOpNopParen:
      if (operand == kSumClose && !constant()) emit(EP_USRCOD, kMarkSumEnd);
      pos_ += 2;
      return;
    case kOpPushN: {
      const int32_t words[2] = {word(pos_ + 1), word(pos_ + 2)};
      double v = 0.0;
      PACKI2D(tpo_, words, &v);
      pos_ += 1 + tpo_->WRDDBL;
      return pushNumber(v);
    }
    case kOpPushV:
      pos_ += 2;
      return pushVariable(operand);
    case kOpPushS:
      pos_ += 3;
      return element(operand, word(pos_ - 1));
    case kOpPushX:
      if (operand < 1 || operand > nidx_) return badList("INVALID INSTRUCTION CODE");
      pos_ += 2;
      return pushNumber(idx_[operand]);
    case kOpPushZ:
      if (operand != 1) return badList("MULTIPLE 0 PUSH");
      pos_ += 2;
      return pushNumber(0.0);
    case kOpSetup:
      pos_ += 2;
      return setUp(operand);
    case kOpGetNext:
      return getNext(pos_ + 1);
    case kOpGoto:
      return jump(pos_ + 1);
    case kOpIfGoto: {
      if (!need(1)) return;
      const double condition = val_[top_--];
      if (condition == 0.0) return jump(pos_ + 1);
      pos_ += 2;
      return;
    }
    case kOpPopSet:
      return popSet();
    case kOpPushInf:
      pos_ += word(pos_ + 1) == kOpNegate ? 2 : 1;
      return;
    case kOpMax:
    case kOpMin:
      ++pos_;
      return maxMin(code);
    case kOpSMax:
    case kOpSMin:
    case kOpUser:
    case kOpMultInv:
      pos_ += 2;
      if (operand < 1 || operand > kXlatStackMax) return badList("INVALID INSTRUCTION CODE");
      return operation(code, operand, plainOpcode(code), operand, true);
    case kOpIn:
    case kOpIndex:
      pos_ += 2;
      return membership(code, operand);
    case kOpSize:
      pos_ += 2;
      return size(operand);
    case kOpDupeTos:
      ++pos_;
      if (!constant()) return;
      if (!need(1)) return;
      return pushConstant(val_[top_]);
    default:
      break;
  }
  const OpCodeInfo *op = opCodeInfo(code);
  if (op == nullptr || op->ep_opcode == 0) return badList("UNSUPPORTED FUNCTION");
  ++pos_;
  operation(code, op->arity, op->ep_opcode, 0, false);
}

}  // namespace

bool foldOperation(TPOTYPE *tpo, int32_t code, const double *a, int32_t n, double *result) {
  double value = 0.0;
  if (!foldAny(tpo, code, a, n, &value) || !std::isfinite(value)) return false;
  *result = value;
  return true;
}

int32_t XLATROW(WORKAREA *work, TPOTYPE *tpo, const int32_t *start, const int32_t *tuple,
                const int32_t *count) {
  Translator translator(work, tpo);
  return translator.run(*start, tuple, *count);
}
