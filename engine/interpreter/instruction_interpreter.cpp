// EVALIL and its helpers (see instruction_interpreter.h). A run is one Run object: the stack,
// the index list, the loop frames and the text-block list are fixed arrays in it, so an ordinary
// expression allocates nothing; texts and deferred-error records live in work memory and are
// released when the run ends, whatever its status.
#include "engine/interpreter/instruction_interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/c_support.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/element_addressing.h"
#include "engine/interpreter/instruction_walk.h"
#include "engine/interpreter/numeric_operations.h"
#include "engine/interpreter/user_function.h"
#include "engine/interpreter/value_entries.h"
#include "engine/io/solution_values.h"
#include "engine/language/ilist.h"
#include "engine/language/op_codes.h"
#include "engine/language/set_store.h"

namespace {

// NEWLINE clamps its count to this, so the temporary text is at most 512 characters when a break
// is carriage return plus line feed.
constexpr int32_t kNewlineMax = 256;
constexpr int32_t kNameMax = 399;
// A format candidate is cut to 32 characters before its percent sign is added, and the finished
// format is then cut to 31. A longer candidate therefore usually loses its conversion letter and
// is refused by XFMTCHK.
constexpr int32_t kFormatRead = 32;
constexpr int32_t kFormatTextMax = 31;
constexpr int32_t kFormattedTextMax = 799;
constexpr int32_t kFixedClass = 4;  // class codes from 4 up mark a variable fixed in generation

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The code below checks against the kEval limits while the base class works with the kWalk ones.
// If they differed, an index count accepted by EVALIL could exceed what the walk can take.
static_assert(kEvalStackMax == kWalkStackMax && kEvalLoopMax == kWalkLoopMax &&
              kEvalIndexMax == kWalkIndexMax);

// The base class walks the instruction list and calls back into the private handlers here, which
// is why it is a friend. Entries live in parallel arrays (val_, kind_, ref_, mark_) indexed from 1
// to top_, and a positive mark_ is the number of the deferred-error record that spoilt the entry.
// An object serves one run: execute, then finish, which must always follow because there is no
// destructor to release the blocks.
class Run : public InstructionWalk<Run>, private ValueEntries {
 public:
  Run(WORKAREA *work, TPOTYPE *tpo, const int32_t *ilist, const int32_t *aux, int32_t options,
      int32_t stop_flag)
      : InstructionWalk(work, tpo),
        il_(ilist),
        aux_(aux),
        options_(options),
        stop_flag_(stop_flag) {}

  void execute(const int32_t *index_values, int32_t index_count, int32_t start, int32_t end) {
    setIndices(index_values, index_count);
    walk(start, end);
  }
  // Restores the final deferred error, releases every block and hands back the result.
  void finish(int32_t *status, double *result, int32_t *position);

  // Handed by address to the unary and fixed-arity operations, which may change it, and returned
  // by EVALIL beside the result.
  double accumulator = 0.0;
  // Stays 0 until a variable with a class code below kFixedClass is pushed, then stays -1 for the
  // rest of the run. It becomes EVALIL's return value.
  int32_t not_fixed = 0;

 private:
  friend class InstructionWalk<Run>;

  // List positions are one-based, so position 1 is il_[0].
  int32_t word(int32_t p) const { return il_[p - 1]; }

  // Run endings.
  void endNormally() { done_ = true; }
  // Sets early_ as well, so that finish reports this status instead of replacing it with OK or a
  // deferred error. A later call would overwrite the status, so handlers return straight after it.
  void endWith(int32_t status) {
    done_ = true;
    early_ = true;
    status_ = status;
  }
  void tooComplex() {
    showMessage(tpo_, kMsgTooComplex);
    endWith(kEvalTooComplex);
  }
  void illegal(int32_t code);
  // Ends the run at once, unlike raiseNotReady, which only spoils an entry and lets the run go on.
  void setNotBuilt(int32_t set) {
    tpo_->MSGDBL[1] = set;
    endWith(kEvalSetNotReady);
  }
  // A jump before the list's start ends the run where it stands.
  void jumpOutside() {
    pos_ = code_pos_;
    endNormally();
  }

  // Entries.
  void pushNumber(double v) { setNumber(++top_, v); }
  bool anyText(int32_t first, int32_t n) const {
    for (int32_t e = first; e < first + n; ++e) {
      if (isText(e)) return true;
    }
    return false;
  }

  // Deferred errors: entry e becomes the spoilt value of a new record.
  void raise(int32_t e, int32_t status);
  // The message cells are filled before raise because DEFERSAV copies them into the record. Values
  // set afterwards would be lost when the error is restored.
  void raiseDomain(int32_t e, double error) {
    tpo_->MSGDBL[1] = error;
    tpo_->MSGINT[3] = code_pos_;
    raise(e, kEvalDomain);
  }
  void store(int32_t e, const NumericOutcome &o) {
    if (o.domain) {
      raiseDomain(e, o.error);
    } else {
      setNumber(e, o.value);
    }
  }

  // Texts.
  // False (after ending the run) when the run holds its largest number of texts.
  bool roomForText();
  int32_t newText(const char *chars, int32_t n);
  std::string text(int32_t e) const {
    return blockText(work_, tpo_, ref_[e], 1, static_cast<int64_t>(val_[e]));
  }
  bool resizeText(int32_t blk, int32_t n);

  // The operations, as the walk hands them over.
  void otherCode(int32_t code);
  Branch branch();
  void pushVariable(int32_t e, int32_t j);
  void pushElement(int32_t column, int32_t object);
  void pushText(int32_t first_word, int32_t n);
  void pushRow(int32_t attribute);
  void pushMemberName(int32_t set);
  void membership(int32_t code, int32_t set);
  void setSize(int32_t set);
  void output(int32_t target);
  void raiseNotReady(int32_t e, int32_t set) {
    tpo_->MSGDBL[1] = set;
    raise(e, kEvalSetNotReady);
  }
  void arithmetic(int32_t code);
  void comparison(int32_t code);
  void unaryFunction(int32_t code);
  void fixedArity(int32_t code);
  void counted(int32_t code, int32_t k);
  void multinv(int32_t k);
  void conditional();
  void modelQuery(int32_t code);
  void textOperation(int32_t code);
  void scenarioProbability();
  void reference(int32_t code);
  void range(bool upper);
  void format();
  bool tryFormat(int32_t value_e, int32_t format_e, std::string *out);

  const int32_t *il_;
  const int32_t *aux_;
  int32_t options_;
  int32_t stop_flag_;

  // Text blocks owned by this run. Stack entries only refer to them, so popping a text frees
  // nothing; the blocks go at an output statement or in finish.
  int32_t texts_[kEvalTextMax] = {};
  int32_t ntexts_ = 0;
  DeferredErrors deferred_;

  int32_t status_ = 0;
  // True when status_ was set by endWith and must outrank any deferred error on the stack.
  bool early_ = false;
};

void Run::illegal(int32_t code) {
  reportIllegalCode(tpo_, code);
  endWith(kEvalIllegalCode);
}

// The entry keeps a harmless 0 and its mark becomes the new record's number, written by DEFERSAV.
// Passing mark_ + 1 lets the one-based entry e be addressed as marks[e - 1]. Callers that have
// message values must set them first.
void Run::raise(int32_t e, int32_t status) {
  val_[e] = 0.0;
  kind_[e] = XK_DEFERR;
  ref_[e] = 0;
  if (DEFERSAV(work_, tpo_, &status, &deferred_, mark_ + 1, &e) == 0) endWith(kEvalNoMemory);
}

bool Run::roomForText() {
  if (ntexts_ < kEvalTextMax) return true;
  tpo_->MSGINT[1] = code_pos_;
  endWith(kEvalTooManyTexts);
  return false;
}

// Copies n characters into a new block of n + 1 and registers it for release. The result is 0
// after a failure, with the run already ended, so callers just return. An empty text still gets a
// block holding its terminator.
int32_t Run::newText(const char *chars, int32_t n) {
  if (!roomForText()) return 0;
  int32_t blk = 0;
  if (setBlock(work_, tpo_, kTypeChar, n + 1, &blk) != kBlkGranted) {
    endWith(kEvalNoMemory);
    return 0;
  }
  if (n > 0) std::memcpy(blkBytes(work_, tpo_, blk), chars, static_cast<size_t>(n));
  putBlkChar(work_, tpo_, blk, n + 1, '\0');
  texts_[ntexts_++] = blk;
  return blk;
}

// The block number is passed by value, so the stack entry and texts_ keep the old number. Callers
// rely on it staying valid, and on the existing characters being kept when a text is extended.
bool Run::resizeText(int32_t blk, int32_t n) {
  if (setBlock(work_, tpo_, kTypeChar, n + 1, &blk) != kBlkGranted) {
    endWith(kEvalNoMemory);
    return false;
  }
  return true;
}

// The codes outside the walk's own: a row's end, PUSH ATX, the output statements and the
// markers, which are stepped over.
void Run::otherCode(int32_t code) {
  switch (code) {
    case kOpEndRow:
      // The position moves past the end code and its operand before the run ends, so the caller
      // receives the place where the next row starts.
      pos_ += 2;
      return endNormally();
    case kOpBegRow:
      // With a positive stop flag the run ends in front of the marker, without stepping over it,
      // so the reported position is the marker itself.
      if (stop_flag_ > 0) return endNormally();
      ++pos_;
      return;
    case kOpPushAtx: {
      const int32_t k = word(pos_ + 1);
      // The operand is a one-based index into the caller's auxiliary array. It has no upper check
      // here, so the caller must supply an array long enough for the codes it runs.
      if (aux_ == nullptr || k < 1) return illegal(code);
      pushNumber(aux_[k - 1]);
      pos_ += 2;
      return;
    }
    case kOpWriteFor:
    case kOpWrite:
      // Both words are consumed before output runs, so a run that ends inside it reports the
      // position after the statement.
      pos_ += 2;
      return output(word(pos_ - 1));
    default:
      // Codes up to kOpEndRow that reach this point are one-word markers; anything above is
      // illegal.
      if (code > kOpEndRow) return illegal(code);
      ++pos_;
      return;
  }
}

// Pops the condition and jumps when it is exactly 0. A value of 0.001 or -1 goes on to the next
// instruction. A text condition ends the run.
Branch Run::branch() {
  if (!need(1)) return Branch::kEnded;
  const int32_t e = top_--;
  if (isText(e)) {
    endWith(kEvalWrongKind);
    return Branch::kEnded;
  }
  if (mark_[e] > 0) {
    // The spoilt condition stays on the stack as the run's value, so that its error is what the
    // run reports.
    ++top_;
    endNormally();
    return Branch::kEnded;
  }
  return val_[e] == 0.0 ? Branch::kJump : Branch::kNext;
}

// The characters are packed into the instruction words themselves, starting at the one-based word
// first_word, and n counts characters, not words.
void Run::pushText(int32_t first_word, int32_t n) {
  const int32_t blk = newText(reinterpret_cast<const char *>(il_ + first_word - 1), n);
  if (blk != 0) setText(++top_, blk, n);
}

void Run::modelQuery(int32_t code) {
  switch (code) {
    case kOpDual:
      return reference(code);
    case kOpRangeU:
    case kOpRangeD:
      return range(code == kOpRangeU);
    case kOpSpPrbScene:
      return scenarioProbability();
    default:
      return pushNumber(runQueryValue(tpo_, code));
  }
}

void Run::textOperation(int32_t code) {
  switch (code) {
    case kOpName:
      return reference(code);
    case kOpFormat:
      return format();
    default:
      return unaryFunction(code);
  }
}

// The entry carries the variable's number besides its value, which lets the dual, name and range
// operations find the variable again later.
void Run::pushVariable(int32_t e, int32_t j) {
  val_[e] = blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j);
  kind_[e] = XK_VAR;
  ref_[e] = j;
  mark_[e] = 0;
  // The class is looked up only until one unfixed variable is found. Without a live class block
  // nothing is counted as unfixed.
  if (not_fixed == 0 && isLiveBlock(tpo_, tpo_->GENCLSBLK) &&
      blockIntAt(work_, tpo_, tpo_->GENCLSBLK, j) < kFixedClass) {
    not_fixed = -1;
  }
}

void Run::pushElement(int32_t column, int32_t object) {
  // A dimension below 1 counts as one subscript. With d = 2 and top_ = 5 the subscripts are
  // entries 4 and 5, and the result replaces entry 4.
  const int32_t d = std::max(setDimension(work_, tpo_, object), 1);
  if (!need(d)) return;
  const int32_t e = top_ - d + 1;
  const int32_t m = mergedMark(e, d);
  if (m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  const int32_t strict = 0;
  int32_t p = 0;
  // ATTPOS reads the subscripts through top_, so the stack may be shortened only after the call.
  // The same order holds in pushRow, membership and pushMemberName.
  ATTPOS(work_, tpo_, &column, &object, &strict, val_ + 1, ref_ + 1, &top_, &p);
  top_ = e;
  if (p > 0) return pushVariable(e, p);
  tpo_->MSGINT[1] = object;
  tpo_->MSGINT[2] = column;
  tpo_->MSGINT[3] = code_pos_;
  raise(e, kEvalNoElement);
}

// A row attribute's element: its subscripts on the stack (none for a scalar row attribute)
// become the row's current slack; a row that does not exist is a deferred error.
void Run::pushRow(int32_t attribute) {
  int32_t sets[kEvalIndexMax] = {};
  int32_t d = rowAttributeShape(work_, tpo_, attribute, sets, kEvalIndexMax);
  if (d > 0 && !need(d)) return;
  // A scalar row attribute has no subscripts to overwrite, so its result takes a new entry;
  // otherwise it replaces the first subscript.
  const int32_t e = d > 0 ? top_ - d + 1 : ++top_;
  if (d > 0 && anyText(e, d)) return endWith(kEvalWrongKind);
  if (const int32_t m = d > 0 ? mergedMark(e, d) : 0; m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  int32_t row = 0;
  ROWPOS(work_, tpo_, &attribute, &d, sets, val_ + 1, &top_, &row);
  top_ = e;
  if (row < 1) {
    tpo_->MSGINT[1] = attribute;
    return raise(e, kEvalNoRow);
  }
  double slack = 0.0;
  double dual = 0.0;
  const int32_t raw = 0;
  GETRSOL(work_, tpo_, &row, &slack, &dual, &raw);
  // The kind and row number are written after the plain number, so that the entry ends as a row
  // reference whose value is the slack.
  setNumber(e, slack);
  kind_[e] = XK_ROW;
  ref_[e] = row;
}

void Run::membership(int32_t code, int32_t set) {
  const int32_t d = std::max(setDimension(work_, tpo_, set), 1);
  if (!need(d)) return;
  const int32_t e = top_ - d + 1;
  if (anyText(e, d)) return endWith(kEvalWrongKind);
  const int32_t m = mergedMark(e, d);
  if (m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  // A set that is not evaluated spoils the result instead of giving 0, which would wrongly read as
  // not being a member.
  if (setTableInt(work_, tpo_, set, kSETEVL) <= 0) {
    top_ = e;
    return raiseNotReady(e, set);
  }
  const int32_t tuple_form = 0;
  const int32_t strict = 0;
  int32_t p = 0;
  ATTPOS(work_, tpo_, &tuple_form, &set, &strict, val_ + 1, ref_ + 1, &top_, &p);
  top_ = e;
  // A tuple that is not in the set gives 0 for either code. Only a member makes the codes differ:
  // 1 for kOpIn, its ordinal for the other.
  if (p <= 0) return setNumber(e, 0.0);
  if (code == kOpIn) return setNumber(e, 1.0);
  const int32_t first = setTableInt(work_, tpo_, set, kINXNTR);
  // Turns the position of the tuple into a one-based ordinal. With first = 101, d = 2 and p = 105
  // it gives 4 / 2 + 1 = 3.
  setNumber(e, (p - first) / d + 1);
}

void Run::pushMemberName(int32_t set) {
  const int32_t d = std::max(setDimension(work_, tpo_, set), 1);
  if (!need(d)) return;
  const int32_t e = top_ - d + 1;
  if (anyText(e, d)) return endWith(kEvalWrongKind);
  const int32_t m = mergedMark(e, d);
  if (m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  // ELEMNAME makes the block itself instead of going through newText, so the room in texts_ has to
  // be checked before there is a block to register.
  if (!roomForText()) return;
  int32_t blk = 0;
  int32_t length = 0;
  int32_t status = 0;
  ELEMNAME(work_, tpo_, &set, val_ + 1, ref_ + 1, &top_, &blk, &length, &status);
  top_ = e;
  if (status == kElemNameNoMemory) {
    if (blk != 0) RLSBLK(tpo_, &blk);
    return endWith(kEvalNoMemory);
  }
  if (status != 0) {
    tpo_->MSGINT[1] = set;
    return raise(e, kEvalBadName);
  }
  texts_[ntexts_++] = blk;
  setText(e, blk, length);
}

// Makes room for `needed` elements in *blk, doubling its capacity (at least to 256).
bool growList(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t *blk, int32_t *capacity,
              int64_t needed) {
  // A zero block number forces an allocation even when the recorded capacity would do.
  if (needed <= *capacity && *blk != 0) return true;
  // The doubling is done in 64 bits so that it cannot overflow before the MAXINT test. From
  // capacity 0, a need of 10 gives 256; from 256, a need of 300 gives 512. The capacity is updated
  // only after the block is granted.
  int64_t cap = std::max<int64_t>(*capacity, 128);
  while (cap < needed) cap *= 2;
  if (cap > MAXINT) return false;
  const auto n = static_cast<int32_t>(std::max<int64_t>(cap, 256));
  if (setBlock(work, tpo, type, n, blk) != kBlkGranted) return false;
  *capacity = n;
  return true;
}

// Moves the stack, bottom first, into the output items that the caller prints.
void Run::output(int32_t target) {
  tpo_->OUTTARGET = target;
  for (int32_t e = 1; e <= top_; ++e) {
    // A spoilt entry stops the output: it becomes the only entry, where finish looks for the error
    // to report. Items appended before it stay in the output list.
    if (mark_[e] > 0) {
      copyEntry(1, e);
      top_ = 1;
      return endNormally();
    }
    const bool added =
        isText(e)
            ? appendOutputText(work_, tpo_,
                               blockText(work_, tpo_, ref_[e], 1, static_cast<int64_t>(val_[e])))
            : appendOutputNumber(work_, tpo_, val_[e]);
    if (!added) return endWith(kEvalNoMemory);
  }
  top_ = 0;
  // The item list holds copies of the characters, so the texts can go now. This also gives the
  // next output statement the full number of texts again.
  for (int32_t i = 0; i < ntexts_; ++i) RLSBLK(tpo_, &texts_[i]);
  ntexts_ = 0;
}

// A derived set is computed on first use; one that cannot be computed spoils the count as a
// set that is not ready, rather than counting the members built so far.
void Run::setSize(int32_t set) {
  int32_t status = 0;
  EVLATT(work_, tpo_, &set, &status);
  ++top_;
  if (status != 0) return raiseNotReady(top_, set);
  setNumber(top_, setMembers(work_, tpo_, set));
}

void Run::arithmetic(int32_t code) {
  const bool one = opArity(code) == 1;
  if (!need(one ? 1 : 2)) return;
  const int32_t x = top_;
  // With one operand x and y are the same entry, so the checks and the final call below serve both
  // arities.
  const int32_t y = one ? x : x - 1;
  top_ = y;
  // A text in a subtraction, maximum or minimum ends the run, even if the other operand is spoilt.
  // For the remaining codes an unusable text is a deferred error, raised further down.
  if ((code == kOpSub || code == kOpMax || code == kOpMin) && anyText(y, 2)) {
    return endWith(kEvalWrongKind);
  }
  const int32_t m = mergedMark(y, x - y + 1);
  if (m > 0) return setSpoilt(y, m);
  if (code == kOpAdd && isText(y) && isText(x)) {
    const int32_t ny = static_cast<int32_t>(val_[y]);
    const int32_t nx = static_cast<int32_t>(val_[x]);
    // The second text is copied out first because resizing a block can move work memory. For "ab"
    // and "cde" the block grows to 6 characters: 2 kept, 3 appended and the terminator.
    const std::string tail = text(x);
    if (!resizeText(ref_[y], ny + nx)) return;
    std::memcpy(blkBytes(work_, tpo_, ref_[y]) + ny, tail.data(), tail.size());
    putBlkChar(work_, tpo_, ref_[y], ny + nx + 1, '\0');
    val_[y] = ny + nx;
    return;
  }
  // Repeats a text when the number stands on the left; the opposite order falls through to the
  // mixed-kind error. The count is truncated and not below 0: 2.7 times "ab" is "abab", and -1
  // times it is an empty text.
  if (code == kOpMul && !isText(y) && isText(x)) {
    const double times = std::max(std::trunc(val_[y]), 0.0);
    const std::string once = text(x);
    const double total = times * static_cast<double>(once.size());
    // The length is computed as a double and tested before conversion, because a large count would
    // overflow 32 bits. The margin also leaves room for the terminator.
    if (total > static_cast<double>(INT32_MAX - 8)) return endWith(kEvalNoMemory);
    const auto n = static_cast<int32_t>(total);
    // The repeated text reuses the right operand's block, which is already registered, and the
    // entry moves down to y.
    const int32_t blk = ref_[x];
    if (!resizeText(blk, n)) return;
    char *chars = blkBytes(work_, tpo_, blk);
    // An empty text makes n 0, so the loop is not entered with a step of 0.
    for (int32_t i = 0; i < n; i += static_cast<int32_t>(once.size())) {
      std::memcpy(chars + i, once.data(), once.size());
    }
    chars[n] = '\0';
    setText(y, blk, n);
    return;
  }
  if (anyText(y, x - y + 1)) return raise(y, kEvalTextMix);
  store(y, applyArithmetic(tpo_, code, val_[y], val_[x]));
}

void Run::comparison(int32_t code) {
  if (!need(2)) return;
  const int32_t x = top_--;
  const int32_t y = top_;
  // A spoilt operand on either side spoils the outcome: a comparison must not turn an error
  // into a plain 0 or 1.
  const int32_t m = mergedMark(y, 2);
  if (m > 0) return setSpoilt(y, m);
  // AND and OR have no meaning for texts, so two texts joined by them fall through to the
  // mixed-kind error.
  const bool logical = code == kOpAnd || code == kOpOr;
  if (isText(y) && isText(x) && !logical) {
    // TXTCMP gives -1, 0 or 1, and 0 also for a wildcard match. Equality therefore accepts
    // patterns, as do the two inclusive comparisons.
    const int32_t r = TXTCMP(work_, tpo_, &ref_[y], &ref_[x]);
    const bool holds = (code == kOpCmpEq && r == 0) || (code == kOpCmpNe && r != 0) ||
                       (code == kOpCmpLe && r != 1) || (code == kOpCmpGe && r != -1) ||
                       (code == kOpCmpLt && r == -1) || (code == kOpCmpGt && r == 1);
    return setNumber(y, holds ? 1.0 : 0.0);
  }
  if (isText(y) || isText(x)) return raise(y, kEvalTextMix);
  setNumber(y, comparisonHolds(code, val_[y], val_[x]) ? 1.0 : 0.0);
}

void Run::unaryFunction(int32_t code) {
  if (!need(1)) return;
  const int32_t e = top_;
  if (code == kOpStrLen) {
    // The length of a text is kept as its entry's value, so no characters are scanned.
    if (!isText(e)) return endWith(kEvalNotText);
    return setNumber(e, val_[e]);
  }
  if (code == kOpNewline) {
    // Only a plain number is accepted as the count; a variable or row entry ends the run although
    // it has a value.
    if (kind_[e] != XK_NUM) return endWith(kEvalWrongKind);
    // The count is truncated and clamped: -1 gives 0 breaks, 3.9 gives 3 and 1000 gives 256.
    const auto n = static_cast<int32_t>(std::clamp(std::trunc(val_[e]), 0.0, double{kNewlineMax}));
    // Bit 0 of the options selects a bare line feed in place of carriage return and line feed.
    const bool lf_only = (options_ & 1) != 0;
    std::string breaks;
    for (int32_t i = 0; i < n; ++i) breaks += lf_only ? "\n" : "\r\n";
    const auto length = static_cast<int32_t>(breaks.size());
    const int32_t blk = newText(breaks.data(), length);
    if (blk == 0) return;
    val_[e] = length;
    kind_[e] = XK_TEXT;
    ref_[e] = blk;
    return;
  }
  if (isText(e)) return endWith(kEvalWrongKind);
  if (mark_[e] > 0) return setSpoilt(e, mark_[e]);
  store(e, applyUnary(tpo_, code, val_[e], &accumulator));
}

// Anything but a scenario number of a solved stochastic program gives 0.
void Run::scenarioProbability() {
  if (!need(1)) return;
  const int32_t e = top_;
  if (isText(e)) return endWith(kEvalWrongKind);
  if (mark_[e] > 0) return setSpoilt(e, mark_[e]);
  const double x = val_[e];
  const double k = std::round(x);
  double probability = 0.0;
  // The range test is made on x itself and the integer test allows 1e-6. So 2.0000001 is scenario
  // 2, while 0.9999999 gives 0.
  if (tpo_->STOCIND >= 0 && tpo_->SPNSCEN >= 1 && x >= 1.0 && x <= tpo_->SPNSCEN &&
      std::fabs(x - k) <= 1e-6) {
    // Scenario records lie one after another, each beginning with the probability. With 10
    // variables and 5 rows a record has 17 values, so scenario 3 starts at 17 * 2 + 1 = 35. The
    // product is formed in 64 bits.
    const int64_t record = int64_t{tpo_->SCENVARS} + tpo_->SCENROWS + 2;
    probability =
        blockDblAt(work_, tpo_, tpo_->SCENBLK, record * (static_cast<int64_t>(k) - 1) + 1);
  }
  setNumber(e, probability);
}

void Run::fixedArity(int32_t code) {
  const int32_t n = functionArity(code);
  if (!need(n)) return;
  const int32_t e = top_ - n + 1;
  top_ = e;
  if (anyText(e, n)) return endWith(kEvalWrongKind);
  const int32_t m = mergedMark(e, n);
  if (m > 0) return setSpoilt(e, m);
  // Sized for the largest arity handled here; a function with more than 4 arguments needs this
  // array enlarged.
  double a[4];
  for (int32_t i = 0; i < n; ++i) a[i] = val_[e + i];
  store(e, applyFixedArity(code, a, &accumulator));
}

void Run::counted(int32_t code, int32_t k) {
  if (code == kOpMultInv) return multinv(k);
  // Only the user function may have no arguments. The done_ test keeps the status that need has
  // already set when the stack is too short.
  if (k < 0 || (k == 0 && code != kOpUser) || !need(k)) {
    if (!done_) illegal(code);
    return;
  }
  const int32_t e = top_ - k + 1;
  if (anyText(e, k)) return endWith(kEvalWrongKind);
  const int32_t m = mergedMark(e, k);
  // With k = 0, e is one above the old top, so this line adds an entry for the result instead of
  // removing any.
  top_ = e;
  if (m > 0) return setSpoilt(e, m);
  if (code == kOpUser) return setNumber(e, USERFN(tpo_, &k, val_ + e));
  double r = val_[e];
  for (int32_t i = 1; i < k; ++i) {
    r = code == kOpSMax ? std::max(r, val_[e + i]) : std::min(r, val_[e + i]);
  }
  setNumber(e, r);
}

// The entries are a probability p, then m probabilities, then m values. The value chosen is the
// first whose cumulative probability reaches p. For p = 0.5, probabilities 0.2, 0.5, 0.3 and
// values 10, 20, 30, k is 7 and m is 3; the sum reaches 0.7 at the second, so the result is 20.
void Run::multinv(int32_t k) {
  if (k < 3 || !need(k)) {
    if (!done_) illegal(kOpMultInv);
    return;
  }
  const int32_t e = top_ - k + 1;
  const int32_t m = (k - 1) / 2;
  top_ = e;
  if (isText(e)) return endWith(kEvalWrongKind);
  if (mark_[e] > 0) return setSpoilt(e, mark_[e]);
  const double p = val_[e];
  // The error amount is minus the distance from 0.5, so it grows in size the further p lies
  // outside 0 to 1: p = 1.2 gives -0.7.
  if (p < 0 || p > 1) return raiseDomain(e, -std::fabs(p - 0.5));
  // For p = 0 the first value is taken without looking at the probabilities.
  int32_t chosen = 1;
  if (p != 0.0) {
    // The last value is the fallback when rounding leaves the total of the probabilities just
    // below p.
    chosen = m;
    double sum = 0.0;
    for (int32_t j = 1; j <= m; ++j) {
      const int32_t q = e + j;
      // Entries are checked only as the search reaches them, so a text or spoilt entry beyond the
      // chosen one does not affect the result.
      if (isText(q)) return endWith(kEvalWrongKind);
      if (mark_[q] > 0) return setSpoilt(e, mark_[q]);
      if (val_[q] < 0 || val_[q] > 1) return raiseDomain(e, -std::fabs(val_[q] - 0.5));
      sum += val_[q];
      if (sum >= p) {
        chosen = j;
        break;
      }
    }
  }
  const int32_t v = e + m + chosen;
  if (isText(v)) return endWith(kEvalWrongKind);
  if (mark_[v] > 0) return setSpoilt(e, mark_[v]);
  setNumber(e, val_[v]);
}

void Run::conditional() {
  if (!need(3)) return;
  const int32_t c = top_ - 2;
  top_ = c;
  if (isText(c)) return endWith(kEvalWrongKind);
  if (mark_[c] > 0) return setSpoilt(c, mark_[c]);
  // Both alternatives have been evaluated by now and only the chosen one is kept, so an error in
  // the other is dropped. A nonzero condition takes entry c + 1, zero takes c + 2.
  copyEntry(c, val_[c] != 0.0 ? c + 1 : c + 2);
}

// @RANGEU (upper) or @RANGED of a variable or row: its allowable increase or decrease, once a
// solve has made range values.
void Run::range(bool upper) {
  if (!need(1)) return;
  const int32_t e = top_;
  // A spoilt operand stays as it is, so the first error is the one reported.
  if (mark_[e] > 0) return;
  const bool var = kind_[e] == XK_VAR;
  if (!var && kind_[e] != XK_ROW) {
    tpo_->MSGINT[1] = upper ? 2 : 3;
    return raise(e, kEvalNotReference);
  }
  double value = 0.0;
  // Needs a solve that left DUALCO at 2; merely nonzero is enough for a dual value but not for
  // ranges. A refusal by GETRANGE is reported in the same way.
  if (tpo_->DUALCO != 2 || !GETRANGE(work_, tpo_, var, upper, ref_[e], &value))
    return raise(e, kEvalNoRanges);
  setNumber(e, value);
}

void Run::reference(int32_t code) {
  if (!need(1)) return;
  const int32_t e = top_;
  const bool var = kind_[e] == XK_VAR;
  const bool row = kind_[e] == XK_ROW;
  if (code == kOpDual) {
    if (!var && !row) return endWith(kEvalWrongKind);
    if (tpo_->DUALCO == 0) return raise(e, kEvalNoDuals);
    double value = 0.0;
    double dual = 0.0;
    const int32_t raw = 0;
    if (var) {
      GETVSOL(work_, tpo_, &ref_[e], &value, &dual, &raw);
    } else {
      GETRSOL(work_, tpo_, &ref_[e], &value, &dual, &raw);
    }
    return setNumber(e, dual);
  }
  if (!var && !row) {
    tpo_->MSGINT[1] = 4;
    return raise(e, kEvalNotReference);
  }
  char name[kNameMax + 1];
  // Goes in as the room available and comes back as the name's length. It is clamped afterwards so
  // that newText cannot read outside the buffer.
  int32_t length = kNameMax;
  if (var) {
    VARNAME(work_, tpo_, &ref_[e], name, &length);
  } else {
    ROWNAME(work_, tpo_, &ref_[e], name, &length);
  }
  length = std::clamp(length, 0, kNameMax);
  const int32_t blk = newText(name, length);
  if (blk == 0) return;
  setText(e, blk, length);
}

// Formats the value of entry value_e by the candidate text of entry format_e; false when the
// candidate gives no valid format for the value's kind. A variable or row entry already
// holds its primal value or slack.
bool Run::tryFormat(int32_t value_e, int32_t format_e, std::string *out) {
  if (isText(value_e)) {
    const std::string value = text(value_e);
    return formatByText(text(format_e), nullptr, &value, out);
  }
  return formatByText(text(format_e), &val_[value_e], nullptr, out);
}

void Run::format() {
  if (!need(2)) return;
  const int32_t x = top_--;
  const int32_t y = top_;
  // The format candidate is the top entry when that is a text, else the one below it.
  const int32_t fmt = isText(x) ? x : y;
  const int32_t value = fmt == x ? y : x;
  if (!isText(fmt) || mark_[fmt] > 0) return endWith(kEvalBadFormat);
  // The result belongs in y, the lower entry, whichever of the two held the value.
  if (mark_[value] > 0) return setSpoilt(y, mark_[value]);
  std::string out;
  bool formatted = tryFormat(value, fmt, &out);
  // With two texts either may be the format. If the top is "abc" and the one below is "%5s", the
  // first try fails on "%abc" and the second formats "abc" by "%5s".
  if (!formatted && isText(value)) formatted = tryFormat(fmt, value, &out);
  if (!formatted) return endWith(kEvalBadFormat);
  const auto n = static_cast<int32_t>(out.size());
  const int32_t blk = newText(out.data(), n);
  if (blk == 0) return;
  setText(y, blk, n);
}

void Run::finish(int32_t *status, double *result, int32_t *position) {
  // The result is the bottom entry, while the deferred error below is looked for on the top one.
  // They are the same entry when the expression leaves one value.
  double value = top_ >= 1 ? val_[1] : 0.0;
  if (!early_) {
    status_ = kEvalOk;
    // Only an error that still marks the top entry is reported; one dropped by a conditional
    // leaves the status OK. The records must be read here, before they are released below.
    if (top_ >= 1 && deferred_.count > 0 && mark_[top_] > 0) {
      DEFERRST(work_, tpo_, &status_, &deferred_, mark_ + 1, &top_);
      // For a domain error the restored error amount replaces the value, which gives a caller's
      // search a measure of how far off the point was.
      if (status_ == kEvalDomain) value = tpo_->MSGDBL[1];
    }
  }
  for (int32_t i = 0; i < ntexts_; ++i) RLSBLK(tpo_, &texts_[i]);
  ntexts_ = 0;
  releaseDeferredErrors(tpo_, &deferred_);
  *status = status_;
  *result = value;
  *position = pos_;
}

}  // namespace

// *stop_position works both ways: it is read as the stop flag before the run and receives the
// final list position afterwards. The return value is -1 when an unfixed variable was used, else
// 0.
int32_t EVALIL(WORKAREA *work, TPOTYPE *tpo, const int32_t *ilist, const int32_t *start,
               const int32_t *end, const int32_t *index_values, const int32_t *index_count,
               const int32_t *aux, int32_t *stop_position, const int32_t *options, int32_t *status,
               double *accumulator, double *result) {
  *accumulator = 0.0;
  *status = kEvalOk;
  // Only the counts are reset. The output blocks and their capacities stay, so repeated runs reuse
  // them.
  tpo->OUTITEMCNT = 0;
  tpo->OUTNUMCNT = 0;
  tpo->OUTTEXTLEN = 0;
  tpo->MSGDBL[1] = 0.0;
  // This early return leaves *result and *stop_position as the caller had them.
  if (*index_count > kEvalIndexMax || *index_count < 0) {
    showMessage(tpo, kMsgTooComplex);
    *status = kEvalTooComplex;
    return 0;
  }
  Run run(work, tpo, ilist, aux, *options, *stop_position);
  run.execute(index_values, *index_count, *start, *end);
  run.finish(status, result, stop_position);
  *accumulator = run.accumulator;
  return run.not_fixed;
}

void reportIllegalCode(TPOTYPE *tpo, int32_t code) {
  char line[48] = "? FATAL ERROR - ILLEGAL OP CODE:";
  const auto prefix = static_cast<int32_t>(std::strlen(line));
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, code);
  const auto n = static_cast<int32_t>(r.ptr - digits);
  // The code is right-aligned in a field of 10: for 57, eight blanks come before the digits. The
  // line is then 42 characters long and is passed with its length, without a terminator.
  std::memset(line + prefix, ' ', 10);
  std::memcpy(line + prefix + 10 - n, digits, static_cast<size_t>(n));
  const int32_t length = prefix + 10;
  const auto unit = static_cast<TPOUNIT>(tpo->TERMUNIT);
  OUTLIN(tpo, &unit, line, &length);
}

int32_t TXTLEN(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *blk) {
  if (!isLiveBlock(tpo, *blk)) return 0;
  const char *chars = blkBytes(work, tpo, *blk);
  // The scan is bounded by the block's size, at 4 characters a word, so a text without a
  // terminator stops at the end of its block.
  const int64_t limit = blkWords(tpo, *blk) * 4;
  int64_t n = 0;
  while (n < limit && chars[n] != '\0') ++n;
  return static_cast<int32_t>(n);
}

// Compares without regard to case, and wildcards count on either side: % matches any one character
// and * makes the rest equal. "A%C" equals "abc" and "AB*" equals "abcd". The end test comes
// first, so "AB" against "AB*" gives -1.
int32_t TXTCMP(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *a, const int32_t *b) {
  const int32_t na = TXTLEN(work, tpo, a);
  const int32_t nb = TXTLEN(work, tpo, b);
  const char *ta = blkBytes(work, tpo, *a);
  const char *tb = blkBytes(work, tpo, *b);
  for (int32_t i = 0;; ++i) {
    const bool end_a = i >= na;
    const bool end_b = i >= nb;
    if (end_a && end_b) return 0;
    if (end_a) return -1;
    if (end_b) return 1;
    const char ca = upper(ta[i]);
    const char cb = upper(tb[i]);
    if (ca == '*' || cb == '*') return 0;
    if (ca == '%' || cb == '%' || ca == cb) continue;
    // Compared as unsigned, so characters above 127 sort after the ASCII ones whatever the sign of
    // char.
    return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
  }
}

int32_t DEFERSAV(WORKAREA *work, TPOTYPE *tpo, const int32_t *status, DeferredErrors *records,
                 int32_t *marks, const int32_t *top) {
  // The blocks grow before the record is counted, so on failure the count and marks are unchanged.
  // Starting from capacity 0, the first record gives 24, the second 48 and the sixth 144.
  if (6 * records->count + 22 >= records->capacity) {
    const int32_t capacity = 24 * (records->count + 1);
    int32_t ints = records->int_blk;
    int32_t dbls = records->dbl_blk;
    if (setBlock(work, tpo, kTypeInt, capacity, &ints) != kBlkGranted) return 0;
    // Each block number is stored as soon as it is granted. If the second request fails, the first
    // block is still known to the records and gets released.
    records->int_blk = ints;
    if (setBlock(work, tpo, kTypeDouble, capacity, &dbls) != kBlkGranted) return 0;
    records->dbl_blk = dbls;
    records->capacity = capacity;
  }
  const int32_t n = ++records->count;
  // A record is 6 integers and 5 doubles; DEFERRST reads them back by the same offsets, so both
  // must change together. The last two doubles are zero filler that it does not read.
  const int32_t ints[6] = {*status,        tpo->MSGINT[1], tpo->MSGINT[2],
                           tpo->MSGINT[3], tpo->MSGINT[4], tpo->STMTLINE};
  for (int32_t i = 0; i < 6; ++i)
    putBlkInt(work, tpo, records->int_blk, 6 * (n - 1) + 1 + i, ints[i]);
  const double dbls[5] = {tpo->MSGDBL[1], tpo->MSGDBL[2], tpo->MSGDBL[3], 0.0, 0.0};
  for (int32_t i = 0; i < 5; ++i)
    putBlkDbl(work, tpo, records->dbl_blk, 5 * (n - 1) + 1 + i, dbls[i]);
  marks[*top - 1] = n;
  return 1;
}

void DEFERRST(const WORKAREA *work, TPOTYPE *tpo, int32_t *status, const DeferredErrors *records,
              const int32_t *marks, const int32_t *top) {
  const int32_t n = marks[*top - 1];
  // A mark outside the stored records leaves the status and the message cells untouched.
  if (n < 1 || n > records->count) return;
  // For record 3 the offset is 12: the integers are 13 to 18 and the doubles used are 11 to 13.
  const int32_t i = 6 * (n - 1);
  *status = getBlkInt(work, tpo, records->int_blk, i + 1);
  for (int32_t k = 1; k <= 4; ++k)
    tpo->MSGINT[k] = getBlkInt(work, tpo, records->int_blk, i + 1 + k);
  tpo->STMTLINE = getBlkInt(work, tpo, records->int_blk, i + 6);
  for (int32_t k = 1; k <= 3; ++k) {
    tpo->MSGDBL[k] = getBlkDbl(work, tpo, records->dbl_blk, 5 * (n - 1) + k);
  }
}

void releaseDeferredErrors(TPOTYPE *tpo, DeferredErrors *records) {
  RLSBLK(tpo, &records->int_blk);
  RLSBLK(tpo, &records->dbl_blk);
  *records = DeferredErrors{};
}

bool formatByText(const std::string &format_text, const double *number, const std::string *text,
                  std::string *out) {
  const std::string candidate = format_text.substr(0, kFormatRead);
  const size_t first = candidate.find_first_not_of(' ');
  std::string format = "%";
  // Leading blanks are dropped only before a percent sign. "  %8.2f" and "8.2f" both become
  // "%8.2f", but " 8.2f" becomes "% 8.2f", where the blank acts as a sign flag.
  if (first != std::string::npos && candidate[first] == '%') {
    format += candidate.substr(first + 1);
  } else {
    format += candidate;
  }
  if (format.size() > kFormatTextMax) format.resize(kFormatTextMax);
  // Must come before printing, as it may rewrite the conversion letter in place. It also ensures
  // that the format takes exactly one argument, and the tests below that the argument is of the
  // right kind.
  const int32_t kind = XFMTCHK(format.data());
  char buffer[kFormattedTextMax + 1];
  const int32_t capacity = sizeof buffer;
  int32_t n = -1;
  if (text != nullptr) {
    if (kind != 2) return false;
    const std::string value = text->substr(0, kFormattedTextMax);
    n = CSPRINTFS(buffer, &capacity, format.c_str(), value.c_str());
  } else {
    if (kind != 1) return false;
    n = CSPRINTFD(buffer, &capacity, format.c_str(), number);
  }
  if (n < 0) return false;
  // The reported length may exceed what the buffer holds, so it is cut to 799 before the
  // characters are copied.
  out->assign(buffer, static_cast<size_t>(std::min(n, kFormattedTextMax)));
  return true;
}

// Accepts a percent sign, one optional flag, up to two width digits, an optional point with up to
// two digits, and one conversion letter at the end. The result is 1 for a number format, 2 for a
// text format and 0 otherwise: "%-12.4f" gives 1, "%5s" gives 2. "%123f" gives 0, because the
// third digit is taken for the conversion.
int32_t XFMTCHK(char *format) {
  if (format[0] != '%') return 0;
  int32_t i = 1;
  // strchr also finds the terminator of its list, so the end of the format has to be excluded
  // separately.
  if (std::strchr(" #+-", format[i]) != nullptr && format[i] != '\0') ++i;
  for (int32_t n = 0; n < 2 && format[i] >= '0' && format[i] <= '9'; ++n) ++i;
  if (format[i] == '.') {
    ++i;
    for (int32_t n = 0; n < 2 && format[i] >= '0' && format[i] <= '9'; ++n) ++i;
  }
  char &conversion = format[i];
  // The test for the end comes first, so the next character is read only when there is one.
  if (conversion == '\0' || format[i + 1] != '\0') return 0;
  if (conversion == 'F') conversion = 'f';
  if (conversion == 'S') conversion = 's';
  if (std::strchr("eEfgG", conversion) != nullptr) return 1;
  if (conversion == 's') return 2;
  return 0;
}

namespace {

// Adds the item pair (kind, reference) to the output list.
bool appendOutputPair(WORKAREA *work, TPOTYPE *tpo, int64_t kind, int64_t reference) {
  const int32_t item = tpo->OUTITEMCNT + 1;
  if (!growList(work, tpo, kTypeWord8, &tpo->OUTITEMBLK, &tpo->OUTITEMCAP, 2 * int64_t{item})) {
    return false;
  }
  const int64_t pair[2] = {kind, reference};
  // An item is two 8-byte words, so item n starts 16 * (n - 1) bytes into the block. The count is
  // raised only once the pair is stored.
  std::memcpy(blkBytes(work, tpo, tpo->OUTITEMBLK) + 16 * int64_t{item - 1}, pair, sizeof pair);
  tpo->OUTITEMCNT = item;
  return true;
}

}  // namespace

bool appendOutputText(WORKAREA *work, TPOTYPE *tpo, const std::string &text) {
  const auto n = static_cast<int64_t>(text.size());
  const int64_t start = int64_t{tpo->OUTTEXTLEN} + 1;
  // Rounds up to a multiple of 4 with at least one terminator. The first text, of 5 characters,
  // fills 8 with 3 zeros; one of 4 characters also fills 8. The next text thus starts on a word
  // boundary, here at 9.
  const int64_t fill = (start + n + 3) / 4 * 4;
  if (fill > MAXINT || !growList(work, tpo, kTypeChar, &tpo->OUTTEXTBLK, &tpo->OUTTEXTCAP, fill)) {
    return false;
  }
  char *buffer = blkBytes(work, tpo, tpo->OUTTEXTBLK);
  std::memcpy(buffer + start - 1, text.data(), text.size());
  std::memset(buffer + start - 1 + n, '\0', static_cast<size_t>(fill - start + 1 - n));
  tpo->OUTTEXTLEN = static_cast<int32_t>(fill);
  // Kind 1 refers to the one-based character position where the text starts; kind 0, used for
  // numbers, refers to the one-based place in the number list.
  return appendOutputPair(work, tpo, 1, start);
}

bool appendOutputNumber(WORKAREA *work, TPOTYPE *tpo, double value) {
  const int32_t k = tpo->OUTNUMCNT + 1;
  if (!growList(work, tpo, kTypeDouble, &tpo->OUTNUMBLK, &tpo->OUTNUMCAP, k)) return false;
  putBlkDbl(work, tpo, tpo->OUTNUMBLK, k, value);
  tpo->OUTNUMCNT = k;
  return appendOutputPair(work, tpo, 0, k);
}
