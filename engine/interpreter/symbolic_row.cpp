// SYMROW and SYMCLS (see symbolic_row.h). One walk is one Walk object whose stack, loop frames
// and index slots are fixed arrays, so a walk allocates nothing but the quoted texts it meets.
#include "engine/interpreter/symbolic_row.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/element_addressing.h"
#include "engine/interpreter/instruction_walk.h"
#include "engine/interpreter/numeric_operations.h"
#include "engine/interpreter/user_function.h"
#include "engine/language/ilist.h"
#include "engine/language/op_codes.h"
#include "engine/language/set_store.h"

namespace {

// Statuses from 4 up (4 fixed by the structural analysis, 5 and 6 by data or definitions) mark a
// variable whose value is known.
constexpr int32_t kKnownStatus = 4;
// The single-precision 1e-30 that the engine uses as its tolerance for "no coefficient".
constexpr double kTiny = static_cast<double>(1e-30f);
constexpr int32_t kLowestMembership = 0;

void writeTerminal(TPOTYPE *tpo, const char *text) {
  const auto length = static_cast<int32_t>(std::strlen(text));
  const auto unit = static_cast<TPOUNIT>(tpo->TERMUNIT);
  OUTLIN(tpo, &unit, text, &length);
}

bool involves(int32_t c) {
  return c >= kSymLinear && c <= kSymNonlinear;
}

// The max rule of two operand classes.
int32_t combine(int32_t l, int32_t r) {
  const int32_t hi = std::max(l, r);
  const int32_t lo = std::min(l, r);
  return hi == kSymLinear && lo == kSymUnknown ? kSymLinearUnknowns : hi;
}

struct Entry {
  int32_t cls = kSymConstant;
  double value = 0.0;
  double coef = 0.0;
  int32_t text = -1;  // index into the walk's texts for class 0
};

static_assert(kSymStackMax == kWalkStackMax && kSymLoopMax == kWalkLoopMax &&
              kSymIndexMax == kWalkIndexMax);

class Walk : public InstructionWalk<Walk> {
 public:
  Walk(WORKAREA *work, TPOTYPE *tpo, const int32_t *ilist, int32_t target)
      : InstructionWalk(work, tpo), il_(ilist), target_(target) {}

  int32_t run(const ScalarRowCode &row);

 private:
  friend class InstructionWalk<Walk>;

  int32_t word(int32_t p) const { return il_[p - 1]; }
  // Ends the walk with a result.
  void end(int32_t result) {
    done_ = true;
    result_ = result;
  }
  void illegal(int32_t) {
    writeTerminal(tpo_, "INVALID INSTRUCTION CODE");
    end(kSymRowUndecided);
  }
  void tooComplex() { end(kSymRowUndecided); }
  void setNotBuilt(int32_t) { end(kSymRowUndecided); }
  // A jump before the list's start is a fault of the list, not a place to read.
  void jumpOutside() { illegal(kOpGoto); }
  void push(const Entry &e) { st_[++top_] = e; }
  void pushNumber(double v) { push(Entry{kSymConstant, v, 0.0, -1}); }
  void copyEntry(int32_t to, int32_t from) { st_[to] = st_[from]; }
  void setConstant(int32_t e, double v) { st_[e] = Entry{kSymConstant, v, 0.0, -1}; }
  void setClass(int32_t e, int32_t cls) { st_[e] = Entry{cls, 0.0, 0.0, -1}; }
  void storeOutcome(int32_t e, const NumericOutcome &o) {
    if (o.domain) return setClass(e, kSymUndefined);
    setConstant(e, o.value);
  }
  bool allConstant(int32_t first, int32_t n) const {
    for (int32_t e = first; e < first + n; ++e) {
      if (st_[e].cls != kSymConstant) return false;
    }
    return true;
  }
  // SYMCLS over entries first..top.
  int32_t combined(int32_t first, int32_t *flag);
  // The result of the row from its one remaining entry.
  int32_t rowResult() const;

  // The operations, as the walk hands them over.
  void otherCode(int32_t code);
  Branch branch();
  void afterStep();
  void pushVariable(int32_t e, int32_t j);
  void pushElement(int32_t column, int32_t set);
  void pushText(int32_t first_word, int32_t n);
  void setSize(int32_t set);
  void membership(int32_t code, int32_t set);
  void arithmetic(int32_t code);
  void negate();
  void logicalNot();
  void sum(bool subtract);
  void product();
  void quotient();
  void powerOf();
  void constantPower(double b, double x);
  void comparison(int32_t code);
  void unaryFunction(int32_t code) { oneOperand(code, true); }
  void fixedArity(int32_t code);
  // An @function of one number: unary (applyUnary) or of fixed arity 1 (applyFixedArity).
  void oneOperand(int32_t code, bool unary);
  void twoOperand(int32_t code);
  void counted(int32_t code, int32_t n);
  void conditional();

  const int32_t *il_;
  int32_t target_;
  Entry st_[kSymStackMax + 1];
  std::string texts_[kSymTextMax];
  int32_t ntexts_ = 0;
  int32_t result_ = kSymRowUndecided;
};

int32_t Walk::run(const ScalarRowCode &row) {
  const int32_t n = row.run_length;
  if (n > kSymIndexMax) return kSymRowUndecided;
  setIndices(row.run, n);
  walk(row.code_start, std::numeric_limits<int32_t>::max());
  return result_;
}

int32_t Walk::rowResult() const {
  if (top_ != 1) return kSymRowUndecided;
  const Entry &e = st_[1];
  switch (e.cls) {
    case kSymLinear:
      return std::fabs(e.coef) >= kTiny ? kSymRowLinear : kSymRowWithoutTarget;
    case kSymLinearUnknowns:
      return kSymRowLinearUnknowns;
    case kSymNonlinear:
      return kSymRowNonlinear;
    case kSymUndefined:
      return kSymRowUndefinedResult;
    case kSymConstant:
    case kSymUnknown:
      return kSymRowWithoutTarget;
    default:
      return kSymRowUndecided;
  }
}

// The row's end gives the result; the markers and statement codes before it are stepped over.
void Walk::otherCode(int32_t code) {
  if (code == kOpEndRow) return end(rowResult());
  if (code > kOpEndRow) return illegal(code);
  ++pos_;
}

// An overflow is an arithmetic error, not a number a row could be solved with.
void Walk::afterStep() {
  if (top_ < 1) return;
  const Entry &t = st_[top_];
  if ((t.cls == kSymConstant || t.cls == kSymLinear) &&
      (!std::isfinite(t.value) || !std::isfinite(t.coef))) {
    setClass(top_, kSymUndefined);
  }
}

int32_t Walk::combined(int32_t first, int32_t *flag) {
  int32_t classes[kSymStackMax] = {};
  const int32_t count = top_ - first + 1;
  for (int32_t i = 0; i < count; ++i) classes[i] = st_[first + i].cls;
  int32_t largest = 0;
  int32_t smallest = 0;
  return SYMCLS(tpo_, &count, &count, classes, &largest, &smallest, flag);
}

Branch Walk::branch() {
  if (!need(1)) return Branch::kEnded;
  const Entry c = st_[top_--];
  if (c.cls == kSymConstant) return c.value == 0.0 ? Branch::kJump : Branch::kNext;
  end(involves(c.cls) ? kSymRowNonlinear : kSymRowUndecided);
  return Branch::kEnded;
}

void Walk::setSize(int32_t set) {
  int32_t status = 0;
  EVLATT(work_, tpo_, &set, &status);
  if (status != 0) return end(kSymRowUndecided);
  pushNumber(setMembers(work_, tpo_, set));
}

void Walk::arithmetic(int32_t code) {
  switch (code) {
    case kOpNegate:
      return negate();
    case kOpNot:
      return logicalNot();
    case kOpAdd:
    case kOpSub:
      return sum(code == kOpSub);
    case kOpMul:
      return product();
    case kOpSqr:
      if (!need(1)) return;
      ++top_;
      st_[top_] = st_[top_ - 1];
      return product();
    case kOpDiv:
      return quotient();
    case kOpPow:
    case kOpPowFunction:
      return powerOf();
    case kOpMax:
    case kOpMin:
      return comparison(code);
    default:
      return twoOperand(code);
  }
}

void Walk::negate() {
  if (!need(1)) return;
  Entry &e = st_[top_];
  if (e.cls == kSymConstant || e.cls == kSymLinear) {
    e.value = -e.value;
    e.coef = -e.coef;
  }
}

void Walk::logicalNot() {
  if (!need(1)) return;
  Entry &e = st_[top_];
  if (e.cls == kSymConstant) {
    e.value = e.value == 0.0 ? 1.0 : 0.0;
  } else if (e.cls == kSymLinear || e.cls == kSymLinearUnknowns) {
    setClass(top_, kSymNonlinear);
  }
}

// The @functions of numbers, by their arity in the operation table.
void Walk::fixedArity(int32_t code) {
  const int32_t arity = functionArity(code);
  if (arity == 1) return oneOperand(code, false);
  if (arity == 2) return twoOperand(code);
  counted(code, arity);
}

void Walk::pushVariable(int32_t e, int32_t j) {
  if (j == target_) {
    st_[e] = Entry{kSymLinear, 0.0, 1.0, -1};
    return;
  }
  if (j >= 1 && blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j) >= kKnownStatus) {
    return setConstant(e, blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j));
  }
  setClass(e, kSymUnknown);
}

void Walk::pushElement(int32_t column, int32_t set) {
  const int32_t d = std::max(setDimension(work_, tpo_, set), 1);
  if (!need(d)) return;
  const int32_t e = top_ - d + 1;
  if (!allConstant(e, d)) {
    top_ = e;
    return setClass(e, kSymUndefined);
  }
  double values[kSymStackMax + 1] = {};
  int32_t marks[kSymStackMax + 1] = {};
  for (int32_t i = 1; i <= top_; ++i) {
    values[i - 1] = st_[i].value;
    marks[i - 1] = -1;
  }
  const int32_t strict = 0;
  int32_t p = 0;
  ATTPOS(work_, tpo_, &column, &set, &strict, values, marks, &top_, &p);
  top_ = e;
  if (p < 1) return setClass(e, kSymUndefined);
  pushVariable(e, p);
}

void Walk::pushText(int32_t first_word, int32_t n) {
  if (ntexts_ >= kSymTextMax) return end(kSymRowUndecided);
  texts_[ntexts_].assign(reinterpret_cast<const char *>(il_ + first_word - 1),
                         static_cast<size_t>(n));
  push(Entry{kSymText, static_cast<double>(n), 0.0, ntexts_});
  ++ntexts_;
}

// Texts among the operands become member numbers of the matching parent set; with all operands
// known the tuple is looked up as EVALIL looks it up.
void Walk::membership(int32_t code, int32_t set) {
  const int32_t dim = setDimension(work_, tpo_, set);
  const int32_t d = std::max(dim, 1);
  if (!need(d)) return;
  const int32_t e = top_ - d + 1;
  for (int32_t c = 1; c <= d; ++c) {
    Entry &x = st_[e + c - 1];
    if (x.cls != kSymText) continue;
    std::string name = texts_[x.text];
    for (char &ch : name) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    if (x.text == ntexts_ - 1) --ntexts_;
    const int32_t parent = dim == 0 ? set : setParent(work_, tpo_, set, c);
    const int32_t first = setTableInt(work_, tpo_, parent, kINXNTR);
    const int32_t last = first + setMembers(work_, tpo_, parent) - 1;
    const auto length = static_cast<int32_t>(name.size());
    int32_t hit = 0;
    if (last >= first) {
      HSHFNDR(work_, tpo_, &tpo_->MEMBNAMES.NAMBLK, name.c_str(), &length, &tpo_->MEMBNAMES.SLOTBLK,
              &tpo_->MEMBNAMES.NSLOT, &first, &last, &hit);
    }
    x = Entry{kSymConstant, hit > 0 ? static_cast<double>(hit - first + 1) : 0.0, 0.0, -1};
  }
  if (!allConstant(e, d)) {
    int32_t flag = 0;
    const int32_t cls = combined(e, &flag);
    top_ = e;
    return setClass(e, flag != 0 ? kSymNonlinear : cls);
  }
  double values[kSymStackMax + 1] = {};
  int32_t marks[kSymStackMax + 1] = {};
  for (int32_t i = 1; i <= top_; ++i) {
    values[i - 1] = st_[i].value;
    marks[i - 1] = -1;
  }
  const int32_t strict = 0;
  int32_t p = 0;
  ATTPOS(work_, tpo_, &kLowestMembership, &set, &strict, values, marks, &top_, &p);
  top_ = e;
  if (p <= 0) return setConstant(e, 0.0);
  if (code == kOpIn) return setConstant(e, 1.0);
  const int32_t first = setTableInt(work_, tpo_, set, kINXNTR);
  setConstant(e, (p - first) / d + 1);
}

void Walk::sum(bool subtract) {
  if (!need(2)) return;
  Entry &l = st_[top_ - 1];
  Entry r = st_[top_--];
  if (subtract && (r.cls == kSymConstant || r.cls == kSymLinear)) {
    r.value = -r.value;
    r.coef = -r.coef;
  }
  const bool linear_pair = (l.cls == kSymLinear || r.cls == kSymLinear) &&
                           (l.cls == kSymConstant || l.cls == kSymLinear) &&
                           (r.cls == kSymConstant || r.cls == kSymLinear);
  if (l.cls == kSymConstant && r.cls == kSymConstant) {
    l.value += r.value;
  } else if (linear_pair) {
    l.value += r.value;
    l.coef += r.coef;
    l.cls = l.coef == 0.0 ? kSymConstant : kSymLinear;
    if (l.cls == kSymConstant) l.coef = 0.0;
  } else {
    setClass(top_, combine(l.cls, r.cls));
  }
}

void Walk::product() {
  if (!need(2)) return;
  Entry &l = st_[top_ - 1];
  const Entry r = st_[top_--];
  if (l.cls == kSymConstant && r.cls == kSymConstant) {
    l.value *= r.value;
    return;
  }
  const bool l_lin = l.cls == kSymLinear && r.cls == kSymConstant;
  const bool r_lin = r.cls == kSymLinear && l.cls == kSymConstant;
  if (l_lin || r_lin) {
    const Entry lin = l_lin ? l : r;
    const double k = l_lin ? r.value : l.value;
    l = Entry{kSymLinear, lin.value * k, lin.coef * k, -1};
    if (l.coef == 0.0) l = Entry{kSymConstant, l.value, 0.0, -1};
    return;
  }
  if (involves(l.cls) && involves(r.cls)) return setClass(top_, kSymNonlinear);
  setClass(top_, combine(l.cls, r.cls));
}

void Walk::quotient() {
  if (!need(2)) return;
  Entry &l = st_[top_ - 1];
  const Entry r = st_[top_--];
  if (r.cls == kSymConstant && (l.cls == kSymConstant || l.cls == kSymLinear)) {
    if (std::fabs(r.value) < kTiny) return setClass(top_, kSymUndefined);
    l.value /= r.value;
    l.coef /= r.value;
    return;
  }
  if (involves(r.cls)) {
    return setClass(top_, l.cls == kSymUndefined ? kSymUndefined : kSymNonlinear);
  }
  setClass(top_, combine(l.cls, r.cls));
}

void Walk::powerOf() {
  if (!need(2)) return;
  Entry &b = st_[top_ - 1];
  const Entry x = st_[top_--];
  if (b.cls == kSymConstant && x.cls == kSymConstant) return constantPower(b.value, x.value);
  if (involves(x.cls)) return setClass(top_, kSymNonlinear);
  if (b.cls == kSymLinear || b.cls == kSymLinearUnknowns) {
    if (x.cls == kSymConstant && x.value == 1.0) return;
    return setClass(top_, kSymNonlinear);
  }
  if (b.cls == kSymNonlinear) return setClass(top_, kSymNonlinear);
  setClass(top_, combine(b.cls, x.cls));
}

// The guard compares x * ln|b| with the exponent limit in both directions, so that a negative
// exponent of a small base fails as a positive one of a large base does, and a zero base takes
// only a positive exponent.
void Walk::constantPower(double b, double x) {
  if (std::fabs(b) <= kTiny) {
    if (x <= kTiny) return setClass(top_, kSymUndefined);
    return setConstant(top_, b);
  }
  double sign = 1.0;
  if (b < 0) {
    const double parity = std::fmod(x, 2.0);
    if (parity != 0.0 && std::fabs(parity) != 1.0) return setClass(top_, kSymUndefined);
    if (parity != 0.0) sign = -1.0;
  }
  const double scale = x * std::log(std::fabs(b));
  if (scale > tpo_->LNBIG) return setClass(top_, kSymUndefined);
  if (scale < -tpo_->LNBIG) return setConstant(top_, 0.0);
  setConstant(top_, sign * std::pow(std::fabs(b), x));
}

void Walk::comparison(int32_t code) {
  if (!need(2)) return;
  Entry &l = st_[top_ - 1];
  const Entry r = st_[top_--];
  if (l.cls == kSymConstant && r.cls == kSymConstant) {
    if (code == kOpMax) {
      l.value = std::max(l.value, r.value);
    } else if (code == kOpMin) {
      l.value = std::min(l.value, r.value);
    } else {
      l.value = comparisonHolds(code, l.value, r.value) ? 1.0 : 0.0;
    }
    return;
  }
  if (involves(l.cls) || involves(r.cls)) {
    return setClass(top_, l.cls == kSymUndefined ? kSymUndefined : kSymNonlinear);
  }
  setClass(top_, combine(l.cls, r.cls));
}

void Walk::oneOperand(int32_t code, bool unary) {
  if (!need(1)) return;
  Entry &e = st_[top_];
  if (e.cls == kSymConstant) {
    // An overflowing exponential cannot be a coefficient; the interpreter caps it instead.
    if (code == kOpExp && e.value >= tpo_->LNBIG) return setClass(top_, kSymUndefined);
    if (code == kOpExp && e.value <= -tpo_->LNBIG) return setConstant(top_, 0.0);
    double accumulator = 0.0;
    if (unary) return storeOutcome(top_, applyUnary(tpo_, code, e.value, &accumulator));
    const double a[1] = {e.value};
    return storeOutcome(top_, applyFixedArity(code, a, &accumulator));
  }
  if (e.cls == kSymLinear || e.cls == kSymLinearUnknowns) setClass(top_, kSymNonlinear);
}

void Walk::twoOperand(int32_t code) {
  if (!need(2)) return;
  const int32_t y = top_ - 1;
  Entry &l = st_[y];
  const Entry r = st_[top_--];
  if (l.cls == kSymConstant && r.cls == kSymConstant) {
    double accumulator = 0.0;
    if (code == kOpMod) return storeOutcome(y, applyArithmetic(tpo_, code, l.value, r.value));
    const double a[2] = {l.value, r.value};
    return storeOutcome(y, applyFixedArity(code, a, &accumulator));
  }
  // @LOGB takes the class of its operands alone.
  if (code == kOpLogB) return setClass(y, combine(l.cls, r.cls));
  // @EXPOINV(p, mean) is linear in its mean, not in its probability.
  if (code == kOpExpoInv) {
    return setClass(y, l.cls == kSymLinear ? kSymNonlinear : combine(l.cls, r.cls));
  }
  if (r.cls == kSymLinear || r.cls == kSymLinearUnknowns || l.cls == kSymLinear) {
    return setClass(y, l.cls == kSymUndefined ? kSymUndefined : kSymNonlinear);
  }
  setClass(y, combine(l.cls, r.cls));
}

void Walk::counted(int32_t code, int32_t n) {
  if (n < 1 || !need(n)) {
    if (!done_) illegal(code);
    return;
  }
  const int32_t e = top_ - n + 1;
  if (allConstant(e, n)) {
    double a[kSymStackMax] = {};
    for (int32_t i = 0; i < n; ++i) a[i] = st_[e + i].value;
    top_ = e;
    double accumulator = 0.0;
    switch (code) {
      case kOpSMax:
        return setConstant(e, *std::max_element(a, a + n));
      case kOpSMin:
        return setConstant(e, *std::min_element(a, a + n));
      case kOpUser:
        return setConstant(e, USERFN(tpo_, &n, a));
      case kOpMultInv: {
        const double p = a[0];
        const int32_t h = (n - 1) / 2;
        if (p < 0 || p > 1) return setClass(e, kSymUndefined);
        int32_t chosen = 1;
        if (p != 0.0 && n > 2) {
          chosen = h;
          double running = 0.0;
          for (int32_t j = 1; j <= h; ++j) {
            if (a[j] < 0 || a[j] > 1) return setClass(e, kSymUndefined);
            running += a[j];
            if (running >= p) {
              chosen = j;
              break;
            }
          }
        }
        return setConstant(e, a[h + chosen]);
      }
      default:
        return storeOutcome(e, applyFixedArity(code, a, &accumulator));
    }
  }
  int32_t flag = 0;
  const int32_t cls = combined(e, &flag);
  int32_t result = flag != 0 ? kSymNonlinear : cls;
  // @UNIFINV(p, a, b) = a + p (b - a): linear in the bounds while p is known and in p while
  // the bounds are.
  if (code == kOpUnifInv) {
    int32_t rest_flag = 0;
    combined(e + 1, &rest_flag);
    result = involves(st_[e].cls) && rest_flag != 0 ? kSymNonlinear : cls;
  }
  top_ = e;
  setClass(e, result);
}

void Walk::conditional() {
  if (!need(3)) return;
  const int32_t c = top_ - 2;
  const Entry cond = st_[c];
  const Entry then_value = st_[c + 1];
  const Entry else_value = st_[c + 2];
  top_ = c;
  if (cond.cls == kSymConstant) {
    st_[c] = cond.value != 0.0 ? then_value : else_value;
  } else if (involves(cond.cls)) {
    setClass(c, kSymNonlinear);
  } else if (cond.cls == kSymUndefined) {
    setClass(c, kSymUndefined);
  } else {
    setClass(c, std::max(std::min(then_value.cls, else_value.cls), int32_t{kSymUnknown}));
  }
}

}  // namespace

int32_t SYMCLS(TPOTYPE *tpo, const int32_t *count, const int32_t *top, const int32_t *classes,
               int32_t *largest, int32_t *smallest, int32_t *involves_target) {
  *largest = 0;
  *smallest = 100;
  *involves_target = 0;
  bool unknown = false;
  for (int32_t e = *top - *count + 1; e <= *top; ++e) {
    const int32_t c = classes[e - 1];
    if (c < kSymText || c > kSymUndefined) {
      writeTerminal(tpo, "CORRUPT SYMBOLIC STACK");
      return kSymUndefined;
    }
    *largest = std::max(*largest, c);
    *smallest = std::min(*smallest, c);
    unknown = unknown || c == kSymUnknown;
  }
  const int32_t cls = *largest == kSymLinear && unknown ? kSymLinearUnknowns : *largest;
  *involves_target = involves(cls) ? 1 : 0;
  return cls;
}

void SYMROW(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *variable,
            const int32_t *ilist, int32_t *result) {
  Walk walk(work, tpo, ilist, *variable);
  *result = walk.run(*row);
}
