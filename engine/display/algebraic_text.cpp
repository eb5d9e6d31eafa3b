// CODETOALG (see algebraic_text.h): one walk over the code with one operand text per pending
// value on an expression text stack (expression_text.h).
#include "engine/display/algebraic_text.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/names.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/expression_text.h"
#include "zunka.h"

namespace {

// Printable names are at most this long (an attribute and its members).
constexpr int32_t kNameCapacity = 1024;
// The stack's first capacity; it grows beyond it for deeply nested expressions.
constexpr size_t kStackStart = 256;

// Operator texts, entry h for opcode 1000 + h (EP_PLUS to EP_NOT).
constexpr std::array<std::string_view, 15> kOperatorText = {
    "",      " +",    " -",    " *",    " /",     " ^",    " #EQ#", " #NE#",
    " #LE#", " #GE#", " #LT#", " #GT#", " #AND#", " #OR#", " #NOT#"};
// Relation texts, entry r for relation code r (1 to 3).
constexpr std::array<std::string_view, 4> kRelationText = {"", " <=", " =", " >="};

constexpr int32_t kCountOperand = -1;  // the argument count follows the opcode

// The name carries its own "(", so function() only adds the closing ")". With args 0 the text is
// complete as "@PI(" plus ")".
struct FunctionForm {
  int32_t opcode;
  std::string_view name;
  int32_t args;
};

// Functions that have a text form; every other opcode from EP_ABS to EP_NORMSINV has none.
constexpr FunctionForm kFunctions[] = {{EP_ABS, "@ABS(", 1},
                                       {EP_SQRT, "@SQRT(", 1},
                                       {EP_LOG, "@LOG10(", 1},
                                       {EP_LN, "@LOG(", 1},
                                       {EP_PI, "@PI(", 0},
                                       {EP_SIN, "@SIN(", 1},
                                       {EP_COS, "@COS(", 1},
                                       {EP_TAN, "@TAN(", 1},
                                       {EP_ATAN2, "@ATAN2(", 2},
                                       {EP_ATAN, "@ATAN(", 1},
                                       {EP_ASIN, "@ASIN(", 1},
                                       {EP_ACOS, "@ACOS(", 1},
                                       {EP_EXP, "@EXP(", 1},
                                       {EP_MOD, "@MOD(", 2},
                                       {EP_IF, "@IF(", 3},
                                       {EP_PSN, "@PSN(", 1},
                                       {EP_PSL, "@PSL(", 1},
                                       {EP_LGM, "@LGM(", 1},
                                       {EP_SIGN, "@SIGN(", 1},
                                       {EP_FLOOR, "@FLOOR(", 1},
                                       {EP_FPA, "@FPA(", 2},
                                       {EP_FPL, "@FPL(", 2},
                                       {EP_PEL, "@PEL(", 2},
                                       {EP_PEB, "@PEB(", 2},
                                       {EP_PPS, "@PPS(", 2},
                                       {EP_PPL, "@PPL(", 2},
                                       {EP_PTD, "@PTD(", 2},
                                       {EP_PCX, "@PCX(", 2},
                                       {EP_WRAP, "@WRAP(", 2},
                                       {EP_PBN, "@PBN(", 3},
                                       {EP_PFS, "@PFS(", 3},
                                       {EP_PFD, "@PFD(", 3},
                                       {EP_PHG, "@PHG(", 4},
                                       {EP_RAND, "@RAND(", 1},
                                       {EP_USER, "@USER(", kCountOperand},
                                       {EP_MIN, "@SMIN(", kCountOperand},
                                       {EP_MAX, "@SMAX(", kCountOperand},
                                       {EP_NORMINV, "@NORMINV(", 3},
                                       {EP_TRIAINV, "@TRIAINV(", 4},
                                       {EP_EXPOINV, "@EXPOINV(", 2},
                                       {EP_UNIFINV, "@UNIFINV(", 3},
                                       {EP_SQR, "@SQR(", 1},
                                       {EP_SINH, "@SINH(", 1},
                                       {EP_COSH, "@COSH(", 1},
                                       {EP_TANH, "@TANH(", 1},
                                       {EP_ASINH, "@ASINH(", 1},
                                       {EP_ACOSH, "@ACOSH(", 1},
                                       {EP_ATANH, "@ATANH(", 1},
                                       {EP_LOGB, "@LOGB(", 2},
                                       {EP_NORMSINV, "@NORMSINV(", 1}};

// The search is linear and compares opcodes exactly, so the order of the table does not matter.
// Null makes step() end the walk with kAlgebraicNoText.
const FunctionForm *functionForm(int32_t opcode) {
  for (const FunctionForm &f : kFunctions) {
    if (f.opcode == opcode) return &f;
  }
  return nullptr;
}

// The values of the special number codes that do not depend on settings (-3 to -8).
bool specialNumber(int32_t code, double *value) {
  constexpr double kValues[] = {1e30, 1e15, 5e-15, 1.0, -1.0, 0.0};
  // The range test has to come before the lookup because the code is turned into an index: -3
  // gives entry 0, -5 entry 2 and -8 entry 5. A code outside the range leaves *value untouched.
  if (code > -3 || code < -8) return false;
  *value = kValues[-code - 3];
  return true;
}

// The marks of the stack's texts.
constexpr int32_t kSingle = 0;
// A compound text has a binary operator outside any parentheses, so plain form may have to wrap it
// before another operator takes it. A single text can be used as it stands.
constexpr int32_t kCompound = 1;

// Holds the pending operand texts as a one-based stack in three parallel arrays: handle, length
// and mark. An operand pushes a text, an operator or function folds the top ones into one, and
// run() hands the last one to the caller. The methods that return bool give false once status_ is
// set, and the walk stops there. An object serves one run() only, since source_, finished_ and
// status_ are not reset.
class Translation {
 public:
  Translation(WORKAREA *work, TPOTYPE *tpo, void *const *code, void *const *numbers,
              int32_t number_count, int32_t relation, bool engine_names, int32_t name_block,
              int32_t name_end_block)
      : work_(work),
        tpo_(tpo),
        code_(code),
        numbers_(numbers),
        number_count_(number_count),
        relation_(relation),
        engine_names_(engine_names),
        name_block_(name_block),
        name_end_block_(name_end_block) {}
  // Releases whatever is still pending, which is how each failing return of run() gets rid of its
  // texts. After a success nobjs_ is 0, so the text given to the caller is not touched.
  ~Translation() {
    for (int32_t k = 1; k <= nobjs_; ++k) RLSHEAP(&hand_[static_cast<size_t>(k)]);
  }
  // A copy would hold the same heap handles, and both destructors would release them.
  Translation(const Translation &) = delete;
  Translation &operator=(const Translation &) = delete;

  int32_t run(int32_t start, int32_t count, void **result, int32_t *length);

 private:
  // Keeps the first failure and returns false in all cases, so that callers can write "return
  // fail(...)".
  bool fail(int32_t status) {
    if (status_ == kAlgebraicDone) status_ = status;
    return false;
  }
  bool noText(int32_t word) {
    tpo_->MSGINT[1] = word;
    return fail(kAlgebraicNoText);
  }
  bool ok(int32_t stack_status) { return stack_status == 0 || fail(kAlgebraicNoHeap); }
  // Makes no bounds check; callers compare the position with end_ before they read an operand
  // word.
  int32_t word(int32_t p) const { return GETIP1(code_, &p); }
  // The operand word after position p, when it lies inside the expression.
  bool operand(int32_t p, int32_t *value) {
    // When the operand is missing, the opcode itself is reported. With start 1 and count 3, end_
    // is 3, so an opcode at position 3 that wants an operand fails here.
    if (p + 1 > end_) return noText(word(p));
    *value = word(p + 1);
    return true;
  }

  bool push(std::string_view text, int32_t mark);
  bool appendTo(int32_t k, std::string_view text);
  bool prependTo(int32_t k, std::string_view text);
  bool join();
  bool wrap(int32_t k);
  // Must be asked before the top n texts are touched, because the stack entries are then indexed
  // without another check.
  bool need(int32_t n, int32_t opcode) { return nobjs_ >= n || noText(opcode); }

  bool number(int32_t p);
  bool variable(int32_t j);
  bool callerName(int32_t j, std::string *name);
  bool marker(int32_t p);
  bool powerFunction();
  bool binary(int32_t opcode);
  bool negate();
  bool function(int32_t p, const FunctionForm &form, int32_t *words);
  bool step(int32_t *p);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  void *const *code_;
  void *const *numbers_;
  int32_t number_count_;
  int32_t relation_;
  bool engine_names_;
  int32_t name_block_;
  int32_t name_end_block_;
  // Set by the marker -101 and not cleared again, so instructions ahead of the marker are still
  // handled in plain form.
  bool source_ = false;
  bool finished_ = false;
  // Position of the last word of the expression, inclusive.
  int32_t end_ = 0;
  int32_t status_ = kAlgebraicDone;
  // Entry 0 is unused, hence the extra element. The three arrays are resized together so that one
  // index is valid in all of them.
  std::vector<void *> hand_ = std::vector<void *>(kStackStart + 1, nullptr);
  std::vector<int32_t> len_ = std::vector<int32_t>(kStackStart + 1, 0);
  std::vector<int32_t> mark_ = std::vector<int32_t>(kStackStart + 1, kSingle);
  // Both the number of pending texts and the index of the top one.
  int32_t nobjs_ = 0;
};

bool Translation::push(std::string_view text, int32_t mark) {
  // The stack routine gets bare array pointers, so the arrays must have room for entry nobjs_ + 1
  // before the call. From the first size of 257 entries, the push that finds 256 texts pending
  // doubles them to 514.
  if (static_cast<size_t>(nobjs_) + 1 >= hand_.size()) {
    try {
      const size_t size = hand_.size() * 2;
      hand_.resize(size, nullptr);
      len_.resize(size, 0);
      mark_.resize(size, kSingle);
    } catch (const std::bad_alloc &) {
      return fail(kAlgebraicNoHeap);
    }
  }
  const auto n = static_cast<int32_t>(text.size());
  int32_t status = 0;
  PUSHSTRING(tpo_, text.data(), &n, hand_.data(), len_.data(), &nobjs_, &status);
  // By now nobjs_ has been advanced by the push, so this marks the new text and not the one below
  // it.
  if (status == 0) mark_[static_cast<size_t>(nobjs_)] = mark;
  return ok(status);
}

bool Translation::appendTo(int32_t k, std::string_view text) {
  const auto n = static_cast<int32_t>(text.size());
  int32_t status = 0;
  APPENDSTRINGTOOBJ(tpo_, &k, text.data(), &n, hand_.data(), len_.data(), &nobjs_, &status);
  return ok(status);
}

bool Translation::prependTo(int32_t k, std::string_view text) {
  const auto n = static_cast<int32_t>(text.size());
  int32_t status = 0;
  PREPENDSTRINGTOOBJ(tpo_, &k, text.data(), &n, hand_.data(), len_.data(), &nobjs_, &status);
  return ok(status);
}

// Merges the two top texts into one, the lower text first. The marks are not updated here, so a
// caller whose result can become an operand again sets the mark of the new top itself.
bool Translation::join() {
  int32_t status = 0;
  APPENDTOPTWOOBJS(tpo_, &nobjs_, hand_.data(), len_.data(), &status);
  return ok(status);
}

// The top object through WRAPTOPWITHPARENS; an object below it gets the same blank, "(" and ")".
bool Translation::wrap(int32_t k) {
  if (k == nobjs_) {
    int32_t status = 0;
    WRAPTOPWITHPARENS(tpo_, hand_.data(), len_.data(), &nobjs_, &status);
    return ok(status);
  }
  return prependTo(k, " (") && appendTo(k, ")");
}

// An operand from 0 to number_count_ - 1 reads the number array. Anything else must be one of the
// special codes, so -1, -2 and an index past the array end in kAlgebraicNoText with EP_PUSH_NUM as
// the reported word.
bool Translation::number(int32_t p) {
  int32_t j = 0;
  if (!operand(p, &j)) return false;
  double value = 0.0;
  if (j >= 0 && j < number_count_) {
    const int32_t element = j + 1;
    value = GETDP1(numbers_, &element);
  } else if (!specialNumber(j, &value)) {
    return noText(EP_PUSH_NUM);
  }
  char text[32];
  CFMTG16(&value, text);
  // Operand texts start with a blank. The operator texts end without one and rely on it: " A" + "
  // *" + " B" gives " A * B".
  return push(" " + std::string(text), kSingle);
}

bool Translation::callerName(int32_t j, std::string *name) {
  // The entry is computed in 64 bits so that the largest j cannot overflow before it is compared
  // with the block's size.
  if (j < 0 || !isLiveBlock(tpo_, name_end_block_) || !isLiveBlock(tpo_, name_block_) ||
      int64_t{j} + 1 > blkWords(tpo_, name_end_block_)) {
    return false;
  }
  const int32_t last = getBlkInt(work_, tpo_, name_end_block_, int64_t{j} + 1);
  const int32_t first = j == 0 ? 1 : getBlkInt(work_, tpo_, name_end_block_, j) + 1;
  // With end positions 3 and 5, name 0 takes characters 1 to 3 and name 1 characters 4 to 5. An
  // end equal to first - 1 is accepted as an empty name; a smaller one, or one beyond the block's
  // four characters per word, is refused.
  if (first < 1 || last < first - 1 || last > blkWords(tpo_, name_block_) * 4) return false;
  *name = blockText(work_, tpo_, name_block_, first, last - first + 1);
  return true;
}

// The engine's names need both conditions, so a variable met before the marker -101 takes the
// caller's name even when engine names were asked for. A name that cannot be read is reported as
// EP_PUSH_VAR, not as the index j.
bool Translation::variable(int32_t j) {
  if (source_ && engine_names_) {
    return push(" " + cleanVariableName(work_, tpo_, columnVariable(work_, tpo_, j)), kSingle);
  }
  std::string name;
  if (!callerName(j, &name)) return noText(EP_PUSH_VAR);
  return push(" " + name, kSingle);
}

// Other kinds are skipped without an error. That includes -200 and -201 in plain form, where
// binary() decides on parentheses and a power is written with "^".
bool Translation::marker(int32_t p) {
  int32_t kind = 0;
  if (!operand(p, &kind)) return false;
  if (kind == -101) {
    source_ = true;
  } else if (source_ && kind == -200) {
    // Turns " A + B" into " ( A + B)". The result counts as single because its own parentheses now
    // enclose it.
    if (!need(1, EP_USRCOD) || !prependTo(nobjs_, " (") || !appendTo(nobjs_, ")")) return false;
    mark_[static_cast<size_t>(nobjs_)] = kSingle;
  }
  return true;
}

// " @POW( X,  Y)" from the two top texts.
bool Translation::powerFunction() {
  if (!need(2, EP_POWER)) return false;
  const int32_t left = nobjs_ - 1;
  // From " X" and " 2" the left text becomes " X, ", then " @POW( X, ", the right one " 2)", and
  // the join gives " @POW( X,  2)". The left text must be finished before the join, while it is
  // still a separate object.
  if (!appendTo(left, ", ") || !prependTo(left, " @POW(") || !appendTo(nobjs_, ")") || !join()) {
    return false;
  }
  mark_[static_cast<size_t>(nobjs_)] = kSingle;
  return true;
}

bool Translation::binary(int32_t opcode) {
  if (!need(2, opcode)) return false;
  const int32_t h = opcode - 1000;
  const int32_t left = nobjs_ - 1;
  // Sums and differences are h 1 and 2; every operator from "*" on wraps a compound operand on
  // either side. Minus also wraps a compound right side: A minus the sum B + C becomes " A - ( B +
  // C)", while without the parentheses C would be added. Plus needs none. Source form skips this
  // because the -200 markers have already placed the parentheses.
  if (!source_) {
    const bool wrap_right =
        mark_[static_cast<size_t>(nobjs_)] == kCompound && (h >= 3 || opcode == EP_MINUS);
    const bool wrap_left = mark_[static_cast<size_t>(left)] == kCompound && h >= 3;
    if (wrap_right && !wrap(nobjs_)) return false;
    if (wrap_left && !wrap(left)) return false;
  }
  if (!appendTo(left, kOperatorText[static_cast<size_t>(h)]) || !join()) return false;
  // Set in source form too, although only plain form reads the mark.
  mark_[static_cast<size_t>(nobjs_)] = kCompound;
  return true;
}

bool Translation::negate() {
  if (!need(1, EP_NEGATE)) return false;
  // Plain form wraps even a single operand, so " X" becomes " - ( X)". The result is marked
  // single, and a later operator adds no further pair.
  if (!source_ && !wrap(nobjs_)) return false;
  if (!prependTo(nobjs_, " -")) return false;
  mark_[static_cast<size_t>(nobjs_)] = kSingle;
  return true;
}

// The arguments joined with ", " into one text, closed and named: " @IF( A,  B,  C)".
bool Translation::function(int32_t p, const FunctionForm &form, int32_t *words) {
  int32_t n = form.args;
  *words = 1;
  if (n == kCountOperand) {
    if (!operand(p, &n)) return false;
    *words = 2;
    // A negative count would pass need() and skip the loop, and the ")" and the name would then go
    // onto an unrelated pending text.
    if (n < 0) return noText(form.opcode);
  }
  if (n == 0) {
    // Without arguments there is no text to extend, so the ")" starts a new one and the texts
    // already pending stay as they are.
    if (!push(")", kSingle)) return false;
  } else {
    if (!need(n, form.opcode)) return false;
    // Joins from the right: with A, B and C pending, the first pass makes " B,  C" and the second
    // " A,  B,  C". The comma always goes to the text just below the top, which is the left part
    // of the next join.
    for (int32_t i = 1; i < n; ++i) {
      if (!appendTo(nobjs_ - 1, ", ") || !join()) return false;
    }
    if (!appendTo(nobjs_, ")")) return false;
  }
  if (!prependTo(nobjs_, " " + std::string(form.name))) return false;
  mark_[static_cast<size_t>(nobjs_)] = kSingle;
  return true;
}

// One instruction at *p; *p moves past it and its operands.
bool Translation::step(int32_t *p) {
  // The order of the tests below matters: the marked power and the closing minus of a row are
  // opcodes that the range EP_PLUS to EP_NOT also covers, so they must be recognised before it.
  const int32_t opcode = word(*p);
  int32_t words = 1;
  bool done = true;
  if (opcode == EP_PUSH_NUM) {
    done = number(*p);
    words = 2;
  } else if (opcode == EP_PUSH_VAR) {
    int32_t j = 0;
    done = operand(*p, &j) && variable(j);
    words = 2;
  } else if (opcode == EP_PUSH_SVAR) {
    int32_t j = 0;
    // The random variables are taken as the last NRANDOM generated columns. With GENOFFSET 0,
    // NGENCOLS 10 and NRANDOM 3 the first is at position 8, and operand 2 means position 10. Their
    // names come from the engine whatever the name source.
    const int32_t position = tpo_->GENOFFSET + tpo_->NGENCOLS - tpo_->NRANDOM + 1;
    done = operand(*p, &j) &&
           push(" " + cleanVariableName(work_, tpo_, variableAtPosition(work_, tpo_, position + j)),
                kSingle);
    words = 2;
  } else if (opcode == EP_USRCOD) {
    done = marker(*p);
    words = 2;
  } else if (opcode == EP_POWER && source_ && *p + 2 <= end_ && word(*p + 1) == EP_USRCOD &&
             word(*p + 2) == -201) {
    done = powerFunction();
    // The opcode and its marker pair are consumed together, so marker() does not see this -201.
    words = 3;
  } else if (opcode == EP_MINUS && source_ && *p == end_ && relation_ >= kRelationLessEqual &&
             relation_ <= kRelationGreaterEqual) {
    // The last minus of a row stands for its relation: with " X" and " 10" pending and relation 1,
    // the left text becomes " X <=". The two texts stay separate here and are joined at the end of
    // run().
    done = need(2, opcode) && appendTo(nobjs_ - 1, kRelationText[static_cast<size_t>(relation_)]);
    finished_ = true;
  } else if (opcode >= EP_PLUS && opcode <= EP_NOT) {
    done = binary(opcode);
  } else if (opcode == EP_NEGATE) {
    done = negate();
  } else if (const FunctionForm *form = functionForm(opcode); form != nullptr) {
    // The call replaces words with 2 when an argument count follows the opcode.
    done = function(*p, *form, &words);
  } else {
    done = noText(opcode);
  }
  *p += words;
  return done;
}

int32_t Translation::run(int32_t start, int32_t count, void **result, int32_t *length) {
  end_ = start + count - 1;
  for (int32_t p = start; p <= end_ && !finished_;) {
    if (!step(&p)) return status_;
  }
  // Joins what is still pending without a separator, which puts the right side behind the relation
  // text that step() appended to the left one.
  while (nobjs_ > 1) {
    if (!join()) return status_;
  }
  // Reached when nothing was pushed, for example with a count of 0; EP_NO_OP is then the reported
  // word.
  if (nobjs_ < 1) {
    noText(EP_NO_OP);
    return status_;
  }
  // Plain form has no closing minus to replace, so the whole expression is compared with zero, as
  // in " X - 10 <= 0". An objective gets no relation text.
  if (!source_ && relation_ >= kRelationLessEqual && relation_ <= kRelationGreaterEqual &&
      !appendTo(1, std::string(kRelationText[static_cast<size_t>(relation_)]) + " 0")) {
    return status_;
  }
  *result = hand_[1];
  *length = len_[1];
  // Ownership passes to the caller here. With nobjs_ at 0 the destructor, which runs when
  // CODETOALG returns, releases nothing.
  hand_[1] = nullptr;
  nobjs_ = 0;
  return kAlgebraicDone;
}

}  // namespace

void CODETOALG(WORKAREA *work, TPOTYPE *tpo, void *const *code, void *const *numbers,
               const int32_t *number_count, const int32_t *start, const int32_t *count,
               void **result, int32_t *result_length, const int32_t *relation,
               const int32_t *name_source, const int32_t *name_block, const int32_t *name_end_block,
               int32_t *status) {
  *result = nullptr;
  *result_length = 0;
  Translation translation(work, tpo, code, numbers, *number_count, *relation,
                          (*name_source & 1) == 0, *name_block, *name_end_block);
  *status = translation.run(*start, *count, result, result_length);
}

int32_t columnVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  // With NGENCOLS 5 and NVARS 20, column 4 is the last one looked up in the column order, and
  // column 5 becomes variable 20 + 5 - 5 + 1 = 21, the first number after the model's own
  // variables.
  if (j + 1 <= tpo->NGENCOLS) return variableAtPosition(work, tpo, tpo->GENOFFSET + j + 1);
  return tpo->NVARS + j - tpo->NGENCOLS + 1;
}

std::string cleanVariableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  char printable[kNameCapacity];
  // One variable serves both calls: it enters VARNAME as the buffer's capacity and leaves
  // CLEANNAME as the length of the clean text. A negative length yields an empty string.
  int32_t length = kNameCapacity;
  VARNAME(work, tpo, &j, printable, &length);
  char clean[kNameCapacity + 1];
  CLEANNAME(printable, clean, &length);
  return std::string(clean, static_cast<size_t>(std::max(length, 0)));
}
