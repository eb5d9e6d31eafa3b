// The actions of the SETS, DATA and INIT sections and of @INDEX( (see section_compiler.h).
//
// A data statement is carried out while it compiles: its values go into the per-variable arrays
// at once, and nothing but line marks reaches the instruction list. Values run across the targets
// first and then down the elements (X, Y = 1 2, 3 4; gives X(1) = 1, Y(1) = 2, X(2) = 3 ...).
// When the statement defines a set's members, the values wait in per-row buffers until the set's
// size is known at the ";".
#include "engine/language/section_compiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/compiler_support.h"
#include "engine/language/data_file.h"
#include "engine/language/db_connection.h"
#include "engine/language/grammar_tables.h"
#include "engine/language/ilist.h"
#include "engine/language/link_arguments.h"
#include "engine/language/link_basics.h"
#include "engine/language/literal_list.h"
#include "engine/language/member_ranges.h"
#include "engine/language/model_compiler.h"
#include "engine/language/model_scanner.h"
#include "engine/language/pointer_data.h"
#include "engine/language/set_store.h"
#include "engine/language/value_storage.h"
#include "ext/dblink/dblink.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// Stands in required_ for a count of values that is not known before the ";", as when the
// statement itself defines a set's members. Being so large, it lets the check in countCheck pass
// for ordinary lists. The same number is the largest magnitude that seeds, pointer numbers and
// @INDEX( positions may have before they are turned into int32_t.
constexpr int32_t kUnknown = 2147483640;
// parent() counts up to this many names in one declaration; the 49th gives status 31.
constexpr int32_t kMaxParents = 48;
// The status that stands for a block or name table that could not grow. It is also what nerr_
// holds after a failed outline or instruction write.
constexpr int32_t kNoMemory = 41;
// More values than targets, where a target is a name the statement made a new scalar.
constexpr int32_t kNewScalarGivenValues = 326;
// The kind of target behind a Row. kSetCode matters most: such a row takes member names, keeps the
// set's number in next, and is not moved on by stride after a value.
enum Code : int32_t { kScalarCode = 0, kAttributeCode = 4, kSetCode = 12 };
// kMembers and kDimension are fixed by dataEquals and say what names the row takes. The first
// three record what the row's last value was, which repeatSingleValues reads at the ";". kAsked
// also serves as a buffer flag for a "?" in an INIT section.
enum RowState : int32_t { kGiven = 1, kAsked = 2, kNothing = 3, kMembers = 4, kDimension = 5 };

// Tokens the actions tell apart.
const int32_t kTokMinus = compilerTokenNumber("-");
// The colon form opens an unnamed section. The form with a blank means that a section name and its
// ":" are still to be read from the line, which sectionStart and setsStart do themselves.
const int32_t kTokDataColon = compilerTokenNumber("DATA:");
const int32_t kTokDataBlank = compilerTokenNumber("DATA ");
const int32_t kTokInitColon = compilerTokenNumber("INIT:");
const int32_t kTokInitBlank = compilerTokenNumber("INIT ");
const int32_t kTokSetsBlank = compilerTokenNumber("SETS ");

// Cuts by the given length and does not look for blanks, so the caller must know the length. A
// negative length gives an empty string.
std::string trimmed(const char *name, int32_t length) {
  return std::string(name, static_cast<size_t>(std::max(length, 0)));
}

// The data sources a data statement may read while it compiles.
const int32_t kTokText = compilerTokenNumber("@TEXT(");
const int32_t kTokPointer = compilerTokenNumber("@POINTER(");
const int32_t kTokOle = compilerTokenNumber("@OLE(");
const int32_t kTokOdbc = compilerTokenNumber("@ODBC(");
const int32_t kTokWkx = compilerTokenNumber("@WKX(");

}  // namespace

// The outline level belongs to the caller and is shared through the pointer, so levels raised or
// lowered here are seen outside at once.
SectionCompiler::SectionCompiler(WORKAREA *work, TPOTYPE *tpo, int32_t outline,
                                 int32_t *outline_level)
    : work_(work), tpo_(tpo), outline_(outline), level_(outline_level) {}

// These are the states that act() takes. The list must be kept in step with its switch: a state
// listed here without a case falls to the default there and has no action.
bool SectionCompiler::owns(int32_t s) {
  static const std::vector<int32_t> states = {25, 26, 27, 28, 30, 31, 32, 34,  35,  36,  37, 38, 39,
                                              40, 41, 42, 43, 44, 45, 46, 47,  49,  50,  51, 52, 55,
                                              56, 57, 58, 72, 73, 74, 75, 80,  81,  83,  84, 85, 88,
                                              89, 90, 91, 92, 95, 96, 97, 136, 137, 138, 62};
  return std::find(states.begin(), states.end(), s) != states.end();
}

// Element s of one of the integer arrays kept per set. Several of them (kLXSTUB, kLASTUB, kSETPAR,
// kSETCND) hold starts of lists, where the entry of s + 1 ends the list of s.
int32_t SectionCompiler::word(int32_t which, int32_t s) const {
  return getBlkInt(work_, tpo_, tpo_->SETIBLK[which], s);
}
void SectionCompiler::putWord(int32_t which, int32_t s, int32_t v) {
  putBlkInt(work_, tpo_, tpo_->SETIBLK[which], s, v);
}
// The difference between two starts. With kLXSTUB 5 for s and 8 for s + 1 the set has three
// components, at 5, 6 and 7 of NDXSTB. The result 0 marks a primitive set, a rule used throughout
// this code.
int32_t SectionCompiler::dims(int32_t s) const {
  return word(kLXSTUB, s + 1) - word(kLXSTUB, s);
}

// Appends v to an integer block with its count and capacity (grown to twice the count plus the
// minimum).
bool SectionCompiler::appendInt(int32_t &blk, int32_t &count, int32_t &cap, int32_t v,
                                int32_t minimum) {
  // count is also the position of the last item, as items are stored from 1. It rises only after
  // the block has been granted, so a failed append leaves the list as it was.
  if (blk == 0 || count >= cap) {
    // With 64 items and a minimum of 64 the new capacity is 192. The sum is made in 64 bits so
    // that it can be compared with MAXINT before it is narrowed.
    const int64_t grown = 2 * int64_t{count} + minimum;
    if (grown > MAXINT ||
        setBlock(work_, tpo_, kTypeInt, static_cast<int32_t>(grown), &blk) != kBlkGranted) {
      return false;
    }
    cap = static_cast<int32_t>(grown);
  }
  putBlkInt(work_, tpo_, blk, ++count, v);
  return true;
}

// Notes a variable whose value is asked for, in one list for DATA and another for INIT. No
// capacity is stored for these lists, so it is read from the length of the block itself.
bool SectionCompiler::askList(bool data, int32_t variable) {
  int32_t &blk = data ? tpo_->RTDATABLK : tpo_->RTSTARTBLK;
  int32_t &count = data ? tpo_->NRTDATA : tpo_->NRTSTART;
  int32_t cap = blk == 0 ? 0 : static_cast<int32_t>(blkWords(tpo_, blk));
  return appendInt(blk, count, cap, variable, 64);
}

// Room for one more scalar below the attribute variables.
bool SectionCompiler::scalarRoom() {
  // Scalars fill the variables from 1 upwards while attribute variables take the last NVARTOP
  // ones, so the two meet in the middle. With VARCAP 100 and NVARTOP 40, the 60th scalar still
  // fits (59 + 40 < 100) and the 61st needs more room.
  if (int64_t{tpo_->SCLNAMES.COUNT} + tpo_->NVARTOP < tpo_->VARCAP) return true;
  const int32_t grow = std::max(tpo_->VARCAP, 1);
  int32_t status = 0;
  VARSPC(work_, tpo_, &grow, &status);
  return status == 0;
}

// On failure the set's number is left in MSGINT[2] for the message. Callers pass the status
// straight on.
int32_t SectionCompiler::evaluate(int32_t s) {
  int32_t status = 0;
  EVLATT(work_, tpo_, &s, &status);
  if (status == 0) return 0;
  tpo_->MSGINT[2] = s;
  return 167;
}

// Does nothing below outline setting 2 or once the current action has failed. Its own failure goes
// into nerr_, which act() hands back if the action itself reports no error, so callers need not
// test anything.
void SectionCompiler::outlineObject(int32_t kind, int32_t level, const std::string &text) {
  if (outline_ < 2 || nerr_ != 0) return;
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t status = 0;
  NEWOUTLINEOBJ(work_, tpo_, &kind, &level, text.c_str(), &n, &status);
  if (status != 0) nerr_ = kNoMemory;
}

// Works with nerr_ as a latch: after the first failed write the later words of the same action are
// skipped, and the error is reported once by act() or closeIndex().
void SectionCompiler::code(int32_t w) {
  if (nerr_ == 0 && putIlistWord(work_, tpo_, w) != 0) nerr_ = kNoMemory;
}

// Whether the name is a member of the primitive set q; its position there.
bool SectionCompiler::nameMatches(int32_t q, const char *name, int32_t length,
                                  int32_t *position) const {
  // The names of a primitive set lie next to each other in MEMBNAMES, so the search is limited to
  // their range and an equal name in another set is not taken. With the first name at 11 and four
  // members, the range is 11 to 14 and entry 13 gives position 3. A set without stored names is
  // refused before the search, and position is not written when the result is false.
  const int32_t lowest = word(kINXNTR, q);
  const int32_t highest = lowest + word(kNNTRYS, q) - 1;
  if (lowest < 1 || highest < lowest) return false;
  int32_t entry = 0;
  HSHFNDR(work_, tpo_, &tpo_->MEMBNAMES.NAMBLK, name, &length, &tpo_->MEMBNAMES.SLOTBLK,
          &tpo_->MEMBNAMES.NSLOT, &lowest, &highest, &entry);
  if (entry < 1) return false;
  *position = entry - lowest + 1;
  return true;
}

// Carries out the action of one parser state. An action may change *state, the outline level or
// *ends besides returning a status. Errors reach the caller in two ways, as the action's own
// status or through nerr_, and the first takes precedence.
int32_t SectionCompiler::act(int32_t *state, const SectionStep &step, bool *ends) {
  nerr_ = 0;
  int32_t status = 0;
  switch (*state) {
    case 25:
      status = sectionStart(step);
      break;
    case 26:
      status = dataName(step);
      break;
    case 27:
      data_ = init_ = false;
      clearStatement();
      // Once output operations exist, each section's end is one of them.
      if (tpo_->NOUTOPS >= 1) {
        // The new output operation is a single word 0, built in a temporary block that OUTOPCPY
        // copies from.
        int32_t blk = 0, grown = 0;
        const int32_t one = 1;
        if (setBlock(work_, tpo_, kTypeInt, 1, &blk) != kBlkGranted) {
          status = kNoMemory;
          break;
        }
        putBlkInt(work_, tpo_, blk, 1, 0);
        OUTOPCPY(work_, tpo_, &blk, &one, &grown);
        // Released before the result is tested, so the block is given back on both paths.
        RLSBLK(tpo_, &blk);
        if (grown != 0) {
          status = kNoMemory;
          break;
        }
      }
      --*level_;
      *state = 1;
      *ends = true;
      // The state, the level and *ends have already been set when pending operators turn the
      // section's end into status 1.
      status = step.operators != 0 ? 1 : 0;
      break;
    case 28:
      status = dataEquals();
      break;
    case 30:
      status = dataValue(step, false);
      break;
    case 31:
      status = dataQuestion();
      break;
    case 32:
      // A separator leaves out a value only when it comes straight after the "=" or after another
      // separator. After a value it merely divides, and nothing is counted.
      status = step.previous_state == 28 || step.previous_state == 32 ? dataEmpty() : 0;
      break;
    case 34:
      status = dataEnd(step);
      break;
    case 58:
      // The signs before a number are counted, and dataValue negates it when the count is odd, so
      // "- - 5" gives 5.
      if (step.token == kTokMinus) ++signs_;
      break;
    case 85:
      status = dataValue(step, true);
      break;
    case 96:
      // The start of a range has to follow a name that was just placed (state 85); rangeValue then
      // uses that name as the range's first member.
      status = step.previous_state == 85 ? 0 : 180;
      break;
    case 97:
      status = rangeValue(step);
      break;
    case 95:
      // Has to come before clearStatement(), which throws away the target names and lines that the
      // outline shows.
      statementOutline("<INLINE>");
      tpo_->SCANMODE = 11;
      clearStatement();
      break;
    case 89:
      TIMEHS(&seed_);
      break;
    case 91:
      seed_ = step.integer;
      break;
    case 92: {
      int32_t kind = 0, k = 0;
      FNDSYM(work_, tpo_, step.name, &kind, &k);
      // A seed is taken from a scalar only if a data statement has already given it a value;
      // without that its stored number would mean nothing while compiling.
      if (kind != kSymScalar || k > tpo_->VARCAP ||
          getBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], k) != kStatusData) {
        status = 179;
        break;
      }
      const double v = getBlkDbl(work_, tpo_, tpo_->VARPRIMAL, k);
      // Converting a double outside the range of int32_t is undefined in C++, so larger magnitudes
      // become kUnknown first. Other values lose their fraction: 12.9 gives 12.
      seed_ = std::fabs(v) > kUnknown ? kUnknown : static_cast<int32_t>(v);
      break;
    }
    case 90:
      status = qrandEnd();
      break;
    case 72:
      status = sourceStart(step);
      break;
    case 62:
      // A workbook or database gives the members of the set being declared.
      if (tpo_->PLATCODE < 11 || tpo_->PLATCODE > 14) {
        status = step.token == kTokOle ? 138 : 140;
        break;
      }
      // Kept apart from link_ so that sourceEnd() can tell a source inside a member list from one
      // in a data statement.
      member_link_ = step.token;
      link_ = step.token;
      args_.clear();
      break;
    case 73:
      args_.emplace_back(step.text, static_cast<size_t>(std::max(step.text_length, 0)));
      break;
    case 74:
      // Only an empty first argument has a meaning here; commas between later arguments pass
      // without action.
      if (step.previous_state == 72) status = emptyFirstArgument(step);
      break;
    case 75:
      status = sourceEnd();
      break;
    case 35:
      status = setsStart(step);
      break;
    case 36:
      status = declare(step);
      break;
    case 38:
      status = parent(step);
      break;
    case 42:
      status = attribute(step);
      break;
    case 44:
      status = endDeclaration();
      break;
    case 45:
      // The scan mode stays at 1 while the member list is read and is put back to 11 by listEnd().
      tpo_->SCANMODE = 1;
      break;
    case 46:
      status = member(step);
      break;
    case 49:
      status = derivedListStart();
      break;
    case 50:
      status = derivedMember(step);
      break;
    case 52:
      status = listEnd();
      break;
    case 55:
      sets_ = false;
      --*level_;
      *ends = true;
      break;
    case 56:
      // Makes endDeclaration() move the instructions compiled from here on out of the main list.
      // The two outline levels added below are taken off again by endCondition() or
      // endConditionBeforeAttributes().
      condition_ = true;
      // The condition runs with the tuple's components as its first index values: the indices
      // of the loops inside it come after them.
      *step.index_slots = dims(set_);
      *level_ += 2;
      outlineObject(15, *level_, "<CONDITION>");
      break;
    case 57:
      status = dimensionReference(step);
      break;
    case 88:
      status = memberRange(step);
      break;
    case 80:
      tpo_->SCANMODE = 1;
      break;
    case 136:
      // -1 means that no number has been read yet. pointerNumber() refuses a second number by it,
      // and pointerNames() refuses an empty argument.
      pointer_ = -1;
      break;
    case 137:
      status = pointerNumber(step);
      break;
    case 138:
      status = pointerNames();
      break;
    case 81:
      status = indexStart(step);
      break;
    case 83:
      status = indexName(step);
      break;
    case 84:
      status = indexNumber(step);
      break;
    case 40:
      // parent() has collected the text "L( S, T" by now, so the closing parenthesis completes it.
      // A set without parents was already shown by declare().
      outlineObject(6, *level_ + 1, set_outline_ + ")");
      break;
    default:  // 37, 39, 41, 43, 47, 51: the token only leads on
      break;
  }
  return status != 0 ? status : nerr_;
}

// ---- DATA and INIT sections ------------------------------------------------------------------

int32_t SectionCompiler::sectionStart(const SectionStep &step) {
  // For the form with a name, the name and its ":" are read directly from the line buffer. This
  // moves CMPREADPOS on, so the scanner continues behind the colon.
  std::string text = step.token == kTokInitColon || step.token == kTokInitBlank ? "INIT" : "DATA";
  if (step.token == kTokDataBlank || step.token == kTokInitBlank) {
    char name[kNameLen + 1];
    int32_t length = 0;
    GETIDN(work_, tpo_, tpo_->CMPBUF, &tpo_->CMPREADPOS, &tpo_->CMPLEN, name, &length);
    char c = ' ';
    GETKX2(tpo_, "!", tpo_->CMPBUF, &tpo_->CMPREADPOS, &tpo_->CMPLEN, &c);
    if (c != ':') return 1;
    text += " " + trimmed(name, length);
  }
  outlineObject(2, 1, text + ":");
  // A section may not begin inside parentheses (status 2), nor with operators pending, inside a
  // submodel or within another section (status 1). The flag that marks the section open is set
  // only after these tests.
  if (step.depth != 0) return 2;
  if (step.operators != 0 || step.submodel != 0 || inSection()) return 1;
  (step.token == kTokDataColon || step.token == kTokDataBlank ? data_ : init_) = true;
  *level_ = 1;
  clearStatement();
  return 0;
}

// Checks one target name and notes which set it belongs to; nothing is created yet, since a name
// may still turn out to be refused further along the list. Unknown names are accepted here because
// dataEquals() makes scalars of them.
int32_t SectionCompiler::dataName(const SectionStep &step) {
  int32_t kind = 0, k = 0;
  FNDSYM(work_, tpo_, step.name, &kind, &k);
  int32_t owner = 0;
  switch (kind) {
    case kSymNone:
    case kSymScalar:
      break;
    case kSymSet:
      if (init_) return 143;
      // Once a set has been evaluated its members are fixed and can no longer be given in a data
      // statement.
      if (word(kSETEVL, k) == 1) return 144;
      ++sets_named_;
      owner = k;
      break;
    case kSymRowName:
      return 18;
    case kSymAttribute:
      owner = attributeSet(work_, tpo_, k);
      break;
    case kSymSubmodel:
      return 237;
    default:
      return 1;  // names that hold no values (declared lists, distributions ...)
  }
  // Scalars and new names have owner 0, and -1 means no target so far. An attribute of set 3
  // followed by a scalar therefore compares 3 with 0 and makes the statement mixed. Values cannot
  // be dealt across such targets in turn, and countCheck() refuses them unless a source delivers
  // whole columns.
  if (owner_ != -1 && owner_ != owner) mixed_ = true;
  owner_ = owner;
  // Stored at the full width kNameLen, padded with blanks, because FNDSYM takes the name without a
  // length. Code that shows the name has to cut the blanks off first.
  targets_.emplace_back(step.name, kNameLen);
  target_lines_.push_back(tpo_->CMPLINE);
  return 0;
}

// Turns the target names into rows, one for each column of values: one per attribute, scalar or
// primitive set, and one per component for a derived set. It also works out how many values are
// needed. For X and Y on a set of three elements there are two rows and required_ is 6.
int32_t SectionCompiler::dataEquals() {
  ++statements_;
  equals_line_ = tpo_->CMPLINE;
  tpo_->SCANMODE = 1;
  values_ = 0;
  signs_ = 0;
  implicit_ = false;
  required_ = 0;
  new_scalar_.clear();
  for (const std::string &target : targets_) {
    int32_t kind = 0, k = 0;
    FNDSYM(work_, tpo_, target.c_str(), &kind, &k);
    Row row;
    switch (kind) {
      case kSymAttribute: {
        const int32_t s = attributeSet(work_, tpo_, k);
        // An attribute's set is evaluated first, as it may get its elements that way. If it still
        // has none, the number of values will fix its size: the statement now defines a set, and
        // implicit_ says that its members are to be numbers. When an earlier target already
        // defines a set, this step is left out.
        if (defines_ == 0) {
          if (const int32_t st = evaluate(s); st != 0) return st;
          if (word(kNNTRYS, s) < 1) {
            implicit_ = true;
            ++defines_;
          }
        }
        parent_ = s;
        row.object = k;
        row.code = kAttributeCode;
        if (defines_ == 0) {
          // The attributes of a set are stored interleaved, element after element. If the set's
          // variables start at 41 and its attributes are 5 to 7, attribute 6 begins at 41 + 6 - 5
          // = 42, and with stride 3 its elements are 42, 45 and 48.
          row.next = word(kINANTR, s) + k - word(kLASTUB, s);
          row.stride = word(kLASTUB, s + 1) - word(kLASTUB, s);
          // Once the count is unknown it must stay so, whatever targets follow.
          if (required_ != kUnknown) required_ += word(kNNTRYS, s);
          elements_ = word(kNNTRYS, s);
        } else {
          // No variables exist yet for the new elements, so next counts positions in the row's own
          // buffer, starting at 1.
          row.next = 1;
          required_ = kUnknown;
        }
        rows_.push_back(row);
        break;
      }
      case kSymNone:
      case kSymScalar: {
        if (kind == kSymNone) {
          // Room among the variables is made before the name is inserted, because the scalar's
          // number is also the number of its variable.
          if (!scalarRoom() ||
              insertName(work_, tpo_, tpo_->SCLNAMES, target.c_str(),
                         static_cast<int32_t>(target.find_last_not_of(' ') + 1)) != 0) {
            return kNoMemory;
          }
          k = tpo_->SCLNAMES.COUNT;
          putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], k, 0);
          // Only the first new name is remembered; countCheck() shows it when more values than
          // targets arrive.
          if (new_scalar_.empty()) new_scalar_ = target.substr(0, target.find_last_not_of(' ') + 1);
        }
        row.next = k;
        row.object = k;
        row.code = kScalarCode;
        // With one element there is nothing left to repeat, so the loop in repeatSingleValues()
        // does not run for scalars.
        elements_ = 1;
        if (required_ != kUnknown) ++required_;
        rows_.push_back(row);
        break;
      }
      case kSymSet: {
        required_ = kUnknown;
        parent_ = k;
        // From here on storeValue() and dataQuestion() keep values in buffers rather than in
        // variables.
        ++defines_;
        row.code = kSetCode;
        row.next = k;
        const int32_t d = dims(k);
        if (d == 0) {
          row.object = k;
          row.state = kMembers;
          rows_.push_back(row);
          break;
        }
        int32_t status = 0;
        // The member names of a derived set are looked up in its component sets, so the parents
        // must have their members before the first value arrives.
        EVLPARS(work_, tpo_, &k, &status);
        if (status != 0) {
          tpo_->MSGINT[2] = k;
          return 167;
        }
        // For these rows object is the primitive set of one component, while next still holds the
        // derived set itself. Other methods compare next to see which rows are columns of the same
        // set.
        for (int32_t i = 0; i < d; ++i) {
          row.object = getBlkInt(work_, tpo_, tpo_->NDXSTB, word(kLXSTUB, k) + i);
          row.state = kDimension;
          rows_.push_back(row);
        }
        break;
      }
      default:
        return 1;
    }
  }
  // Members named for a set make it no numeric set, whichever target came first.
  if (sets_named_ > 0) implicit_ = false;
  return 0;
}

// Runs before a value is stored, so it is the first surplus value that fails: with required_ 6,
// the seventh value finds values_ already at 6. While required_ is kUnknown the count gives no
// ground for refusal, and only mixed targets are turned down.
int32_t SectionCompiler::countCheck() const {
  if (values_ >= required_) {
    tpo_->MSGINT[2] = static_cast<int32_t>(required_);
    if (new_scalar_.empty()) return 19;
    // Usually a misspelt attribute: say which name was taken as a new scalar rather than only
    // that the count of values is wrong.
    setMessageText2(tpo_, new_scalar_);
    return kNewScalarGivenValues;
  }
  return mixed_ ? 6 : 0;
}

// Takes the next value of the statement, whether written in it or read from a source (through
// sourceItem). values_ decides which row it belongs to, so values must arrive in the statement's
// order.
int32_t SectionCompiler::dataValue(const SectionStep &step, bool is_name) {
  if (rows_.empty()) return 1;
  if (const int32_t st = countCheck(); st != 0) return st;
  // Values are dealt to the rows in turn. With two rows, the fifth value finds values_ at 4 and
  // goes to row 0. The test for an empty list above is needed, as the remainder by zero is
  // undefined.
  Row &row = rows_[static_cast<size_t>(values_ % static_cast<int64_t>(rows_.size()))];
  int32_t status = 0;
  if (is_name) {
    status = placeName(row, step.name, step.name_length);
  } else {
    const double value = signs_ % 2 != 0 ? -step.real : step.real;
    // Reset at once, so that the signs of one number do not carry over to the next.
    signs_ = 0;
    if (row.state == kMembers || row.state == kDimension) {
      int32_t whole = 0;
      // A number may serve as a member name if it is positive and whole; it is then stored as its
      // digits, 3 as "3". The last comparison also turns down a value that ISINTVAL accepts but
      // that differs from the whole number it gives.
      if (value <= 0 || ISINTVAL(&value, &whole) == 0 || whole != value) return 148;
      const std::string digits = std::to_string(whole);
      status = placeName(row, digits.c_str(), static_cast<int32_t>(digits.size()));
    } else {
      status = storeValue(row, value);
    }
  }
  if (status != 0) return status;
  // In a set's row next is the set's number, which must not move.
  if (row.code != kSetCode) row.next += row.stride;
  ++values_;
  return 0;
}

// Stores a name for a set: as a new member of a primitive set, or as the position of an existing
// member for one component of a derived set. A name given to a numeric target is status 1.
int32_t SectionCompiler::placeName(Row &row, const char *name, int32_t length) {
  if (row.state == kMembers) {
    if (insertName(work_, tpo_, tpo_->MEMBNAMES, name, length) != 0) return kNoMemory;
    // The first name stored fixes where the set's names begin; the others follow directly behind
    // it. The number of members is not kept here but set at the ";" by defineSetFromValues().
    if (word(kINXNTR, row.object) == 0) putWord(kINXNTR, row.object, tpo_->MEMBNAMES.COUNT);
    return 0;
  }
  if (row.state != kDimension) return 1;
  int32_t position = 0;
  if (!nameMatches(row.object, name, length, &position)) {
    setMessageText2(tpo_, trimmed(name, length));
    return 29;
  }
  // A derived set holds positions instead of names. If the component set is A, B, C, the name B is
  // appended as 2. The caller supplies the components in order, so that each run of dims() entries
  // forms one tuple.
  if (!appendInt(tpo_->NDRVEL, tpo_->NDRVELCNT, tpo_->NDRVELCAP, position, 258)) {
    return kNoMemory;
  }
  // The first position marks the start of the tuple list. kSETDNS 0 records that the set has an
  // explicit list, in place of the -1 given by declare().
  if (word(kINXNTR, row.next) == 0) {
    putWord(kINXNTR, row.next, tpo_->NDRVELCNT);
    putWord(kSETDNS, row.next, 0);
  }
  return 0;
}

// Records the value in the row as well, since repeatSingleValues() may have to spread it over the
// other elements later.
int32_t SectionCompiler::storeValue(Row &row, double value) {
  row.state = kGiven;
  row.given = value;
  if (defines_ > 0) {
    const size_t at = static_cast<size_t>(row.next - 1);
    if (row.values.size() <= at) {
      // The buffer grows to twice what is needed, at least 64: position 65 (at = 64) makes it 130
      // long. New flags are 0, which means that no value was given at that place.
      row.values.resize(std::max<size_t>(64, 2 * (at + 1)), 0.0);
      row.flags.resize(row.values.size(), 0);
    }
    row.values[at] = value;
    // The flag separates a DATA value, which will also fix the variable's status, from a starting
    // value of an INIT section, which will not.
    row.flags[at] = data_ ? kStatusData : 1;
    return 0;
  }
  const int32_t mode = data_ ? kAssignData : kAssignStart;
  int32_t conflict = 0;
  // The value goes straight into its variable; a conflict reported by PUTVARV becomes status 204.
  PUTVARV(work_, tpo_, &row.next, &value, &mode, &conflict);
  return conflict != 0 ? 204 : 0;
}

// Handles "?", a value asked for later. The variable is put on the list of questions and holds
// BIGNUM until then. Members of sets cannot be asked for (status 159).
int32_t SectionCompiler::dataQuestion() {
  if (mixed_) return 6;
  if (rows_.empty()) return 1;
  Row &row = rows_[static_cast<size_t>(values_ % static_cast<int64_t>(rows_.size()))];
  if (row.state == kMembers || row.state == kDimension) return 159;
  if (const int32_t st = countCheck(); st != 0) return st;
  ++tpo_->NEXTINPUT;
  row.state = kAsked;
  if (defines_ > 0) {
    const size_t at = static_cast<size_t>(row.next - 1);
    if (row.values.size() <= at) {
      row.values.resize(std::max<size_t>(64, 2 * (at + 1)), 0.0);
      row.flags.resize(row.values.size(), 0);
    }
    row.values[at] = tpo_->BIGNUM;
    // The section must be remembered along with the question: defineSetFromValues() uses the flag
    // to choose between the DATA and the INIT list, and marks the variable as asked in the first
    // case only.
    row.flags[at] = data_ ? kStatusAsked : kAsked;
  } else {
    if (!askList(data_, row.next)) return kNoMemory;
    if (data_) {
      // In an INIT section the variable's status stays as it is, as the question concerns only its
      // starting value.
      putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], row.next, kStatusAsked);
      putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], row.next, 0);
    }
    putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, row.next, tpo_->BIGNUM);
  }
  row.next += row.stride;
  ++values_;
  return 0;
}

// A value left out still counts and moves the row on, so the values after it keep their places.
// Nothing is written: the variable keeps what it had, and in a buffered row the flag stays 0.
int32_t SectionCompiler::dataEmpty() {
  if (rows_.empty()) return 1;
  Row &row = rows_[static_cast<size_t>(values_ % static_cast<int64_t>(rows_.size()))];
  if (row.state == kMembers || row.state == kDimension) return 159;
  if (values_ >= required_) {
    tpo_->MSGINT[2] = static_cast<int32_t>(required_);
    return 19;
  }
  row.state = kNothing;
  row.next += row.stride;
  ++values_;
  return 0;
}

void SectionCompiler::statementOutline(const std::string &source) {
  if (outline_ < 2) return;
  const int32_t line = tpo_->CMPLINE;
  // The outline object takes its line from CMPLINE, so the line is changed for the statement and
  // for each target and put back at the end. Without that, objects of a statement over several
  // lines would carry the line of its ";".
  tpo_->CMPLINE = equals_line_;
  outlineObject(8, *level_ + 1, std::to_string(statements_) + ". " + source);
  for (size_t k = 0; k < targets_.size(); ++k) {
    int32_t kind = 0, n = 0;
    // Looked up again at this point because a name that was unknown in the target list has become
    // a scalar since.
    FNDSYM(work_, tpo_, targets_[k].c_str(), &kind, &n);
    tpo_->CMPLINE = target_lines_[k];
    const size_t end = targets_[k].find_last_not_of(' ');
    outlineObject(kind == kSymAttribute ? 7
                  : kind == kSymSet     ? 6
                                        : 10,
                  *level_ + 2, targets_[k].substr(0, end + 1));
  }
  tpo_->CMPLINE = line;
}

// Decides at the ";" whether the values given are enough. With X and Y on three elements, six
// values are complete, two are repeated for the remaining elements, and four give status 19.
// Values from a source that stored them itself are not counted again.
int32_t SectionCompiler::dataEnd(const SectionStep &step) {
  statementOutline(source_);
  tpo_->SCANMODE = 11;
  // A separator directly before the ";" leaves out one more value, so "X = 1, 2, ;" covers three
  // elements. It has to be counted before the totals are compared.
  if (step.previous_state == 32) {
    if (const int32_t st = dataEmpty(); st != 0) return st;
  }
  int32_t status = 0;
  if (sourced_ || rows_.empty()) {
    status = 0;
  } else if (defines_ > 0) {
    status = defineSetFromValues();
  } else if (values_ == required_) {
    status = 0;
  } else if (values_ == static_cast<int64_t>(rows_.size())) {
    status = repeatSingleValues();
  } else {
    tpo_->MSGINT[2] = static_cast<int32_t>(required_);
    status = 19;
  }
  // After an error the statement's state is kept; otherwise it is emptied for the next list of
  // targets.
  if (status == 0) clearStatement();
  return status;
}

// One value per target: each target's value (or question) fills its remaining elements.
int32_t SectionCompiler::repeatSingleValues() {
  if (parent_ > 0) {
    if (const int32_t st = evaluate(parent_); st != 0) return st;
  }
  const int32_t mode = data_ ? kAssignData : kAssignStart;
  // The first element was filled when the value was read, so the repetition begins with the
  // second.
  for (int32_t m = 2; m <= elements_; ++m) {
    for (Row &row : rows_) {
      // Scalars have no further elements, and a target whose value was left out stays untouched in
      // all of its elements.
      if (row.code != kAttributeCode || row.state == kNothing) continue;
      // next was already moved on by one stride after the single value. With next 45 and stride 3,
      // the first element is 42 and the third is 42 + 2 * 3 = 48.
      const int32_t first = row.next - row.stride;
      const int32_t v = first + (m - 1) * row.stride;
      if (row.state == kGiven) {
        int32_t conflict = 0;
        PUTVARV(work_, tpo_, &v, &row.given, &mode, &conflict);
        if (conflict != 0) return 204;
      } else if (row.state == kAsked) {
        // A variable that already has a question, or a status beyond that, cannot get another; its
        // number goes into MSGINT[1] for the message.
        if (data_ && getBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], v) >= kStatusAsked) {
          tpo_->MSGINT[1] = v;
          return 204;
        }
        if (!askList(data_, v)) return kNoMemory;
        if (data_) {
          putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], v, kStatusAsked);
          putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], v, 0);
        }
        putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, v, tpo_->BIGNUM);
      }
    }
  }
  return 0;
}

// The set p made the numeric set 1..n, or the one empty parent of a derived p sized to fit.
int32_t SectionCompiler::implicitSet(int32_t members) {
  // members is the number of values given for each attribute, from which the size of the missing
  // set is worked out.
  const int32_t p = parent_;
  int32_t status = 0;
  if (dims(p) == 0) {
    // Clears the mark of an evaluated set before MKNUMSET builds its members.
    putWord(kSETEVL, p, 0);
    MKNUMSET(work_, tpo_, &p, &members, &status);
    tpo_->MSGINT[2] = p;
    return status != 0 ? 167 : 0;
  }
  // Takes the values 0 for no parent without members, the parent's number for exactly one, and -1
  // for several. With several, the sizes could not be told apart from the one product, hence
  // status 268.
  int32_t empty = 0;
  int64_t product = 1;
  for (int32_t k = word(kSETPAR, p); k < word(kSETPAR, p + 1); ++k) {
    const int32_t q = getBlkInt(work_, tpo_, tpo_->PARLST, k);
    if (word(kNNTRYS, q) < 1) {
      if (empty != 0) empty = -1;
      if (empty == 0) empty = q;
    } else {
      product *= word(kNNTRYS, q);
    }
  }
  tpo_->MSGINT[2] = p;
  // The values must divide evenly among the parents of known size. Twelve values with one other
  // parent of three members give the empty parent four; ten values would be refused. The empty
  // parent must itself be primitive, since a numeric set cannot be made of tuples.
  if (empty < 1 || members % product != 0 || dims(empty) != 0) return 268;
  const int32_t size = static_cast<int32_t>(members / product);
  putWord(kSETEVL, empty, 0);
  MKNUMSET(work_, tpo_, &empty, &size, &status);
  if (status != 0) return 167;
  // The derived set was evaluated earlier while its parent was empty. Its count, start and mark
  // are cleared so that evaluate() builds it anew from the parent's new members.
  putWord(kSETEVL, p, 0);
  putWord(kNNTRYS, p, 0);
  putWord(kINANTR, p, 0);
  tpo_->MSGINT[2] = p;
  return evaluate(p);
}

// Completes the set at the ";" and then moves the buffered values into variables. The order is
// essential: evaluating the set is what gives its attributes their places, so the start and stride
// can be read only afterwards.
int32_t SectionCompiler::defineSetFromValues() {
  const int32_t r = static_cast<int32_t>(rows_.size());
  const int32_t p = parent_;
  // Every row must have received the same number of values. Seven values for three rows leave one
  // over and give status 146, with the numbers for the message in MSGINT.
  if (values_ % r != 0) {
    tpo_->MSGINT[2] = r;
    tpo_->MSGINT[3] = static_cast<int32_t>(values_);
    tpo_->MSGINT[4] = p;
    return 146;
  }
  const int32_t members = static_cast<int32_t>(values_ / r);
  // A list without values makes an empty set that counts as evaluated. Its start is set to the
  // lowest place of the attribute variables: with VARCAP 100 and NVARTOP 40 that is 61.
  if (members == 0) {
    putWord(kNNTRYS, p, 0);
    putWord(kINANTR, p, tpo_->VARCAP - tpo_->NVARTOP + 1);
    putWord(kSETDNS, p, 0);
    putWord(kSETEVL, p, 1);
    return 0;
  }
  if (implicit_) {
    if (const int32_t st = implicitSet(members); st != 0) return st;
  } else {
    // The names are already stored, and their number was not known until now. Clearing kSETEVL and
    // kINANTR lets evaluate() treat the set as new.
    putWord(kNNTRYS, p, members);
    putWord(kSETEVL, p, 0);
    putWord(kINANTR, p, 0);
    if (const int32_t st = evaluate(p); st != 0) return st;
  }
  const int32_t stride = word(kLASTUB, p + 1) - word(kLASTUB, p);
  for (const Row &row : rows_) {
    if (row.code != kAttributeCode) continue;
    const int32_t first = word(kINANTR, p) + row.object - word(kLASTUB, p);
    // A row's buffer may be shorter than the member count if its last values were left out, so the
    // loop also stops at the end of the flags.
    for (int32_t m = 1; m <= members && static_cast<size_t>(m) <= row.flags.size(); ++m) {
      const int32_t flag = row.flags[static_cast<size_t>(m - 1)];
      if (flag == 0) continue;
      const int32_t v = first + (m - 1) * stride;
      putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, v, row.values[static_cast<size_t>(m - 1)]);
      if (flag == kStatusData || flag == kStatusAsked) {
        putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], v, flag);
        putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], v, 0);
      }
      // Asked values are put on the list only now, because the lists hold variable numbers and the
      // buffered places had none.
      if ((flag == kStatusAsked || flag == kAsked) && !askList(flag == kStatusAsked, v)) {
        return kNoMemory;
      }
    }
  }
  return 0;
}

int32_t SectionCompiler::rangeValue(const SectionStep &step) {
  // A range is accepted for a single primitive set as the one target, with exactly one name before
  // it, which is the range's first member.
  if (rows_.size() != 1 || rows_[0].state != kMembers || values_ != 1) return 180;
  const int32_t q = rows_[0].object;
  // stored tells XPNDRNG that the first name is already a member, which is why the text for it is
  // empty. The last name is handed over as a local copy, since the parameter is writable.
  const int32_t stored = 1, none = 0;
  char last[kNameLen];
  std::memcpy(last, step.name, kNameLen);
  int32_t length = step.name_length;
  int32_t status = 0;
  XPNDRNG(work_, tpo_, &q, &stored, "", &none, last, &length, &status);
  if (status != 0) return status == 1 ? 180 : kNoMemory;
  putWord(kSETEVL, q, 0);
  putWord(kINANTR, q, 0);
  return evaluate(q);
}

// Fills one attribute with a matrix from QRANDFILL. The size has to be known beforehand, so a
// statement that defines a set is refused (176), as is more than one target or a target that is no
// attribute (177).
int32_t SectionCompiler::qrandEnd() {
  if (defines_ > 0) return 176;
  if (rows_.size() != 1 || rows_[0].code != kAttributeCode) return 177;
  const int32_t p = parent_;
  // -1 is the mark from declare(); a set with an explicit tuple list has 0. The matrix needs a
  // full grid of rows and columns, which such a list does not promise.
  if (word(kSETDNS, p) >= 0) return 178;
  int32_t rows = word(kNNTRYS, p);
  int32_t columns = 1;
  if (dims(p) > 0) {
    // The first parent gives the rows and the remaining parents together the columns. A set of 12
    // elements whose first parent has 4 members becomes 4 rows by 3 columns; a primitive set is
    // one column.
    rows = word(kNNTRYS, getBlkInt(work_, tpo_, tpo_->PARLST, word(kSETPAR, p)));
    columns = rows > 0 ? word(kNNTRYS, p) / rows : 0;
  }
  // Tells dataEnd() not to count values, as none were written in the statement. It is set before
  // the test for an empty matrix, so an empty set passes too.
  sourced_ = true;
  if (int64_t{rows} * columns < 1) return 0;
  std::vector<int32_t> strata(static_cast<size_t>(columns));
  std::vector<double> values(static_cast<size_t>(rows));
  std::vector<double> matrix(static_cast<size_t>(rows) * static_cast<size_t>(columns));
  QRANDFILL(&rows, &columns, matrix.data(), &seed_, strata.data(), values.data());
  const int32_t flag = 0;
  const int32_t mode = data_ ? kAssignData : kAssignStart;
  int32_t conflict = 0;
  PUTATTV(work_, tpo_, &rows_[0].object, &flag, matrix.data(), &mode, &conflict);
  source_ = "@QRAND()";
  return conflict != 0 ? 204 : 0;
}

// The source token of a data statement (state 72): the checks of the statement's targets that
// the source allows.
int32_t SectionCompiler::sourceStart(const SectionStep &step) {
  link_ = step.token;
  args_.clear();
  const int32_t platform = tpo_->PLATCODE;
  if (link_ == kTokWkx) return 182;
  if (link_ == kTokOle) {
    if (platform < 11 || platform > 14) return 138;
    source_ = "@OLE()";
  } else if (link_ == kTokOdbc) {
    if (platform < 11 || platform > 14) return 140;
    // The order of these tests decides which status is reported when several apply: mixed targets
    // that include a set come first, then a set whose size would have to be found, then other
    // mixed targets.
    if (sets_named_ >= 2) return 150;
    if (mixed_ && sets_named_ > 0) return 6;
    if (implicit_) return 114;
    if (mixed_) return 6;
    source_ = "@ODBC()";
  } else if (link_ == kTokText) {
    if (sets_named_ >= 2) return 150;
    if (mixed_) return 6;
    source_ = "@TEXT()";
  } else if (link_ == kTokPointer) {
    if (platform < 10 || platform > 14) return 141;
    if (mixed_ && sets_named_ > 0) return 6;
    // The caller's memory carries no count from which a set without members could take its
    // size: the same refusal as for a database source.
    if (implicit_) return 114;
    source_ = "@POINTER()";
  }
  return 0;  // @IMPORT( reads no source: its targets stay without values
}

// The ")" of a data source (state 75): the source is read now. Its items take the way values
// written in the statement take, so the ";" stores and checks them as it does those.
int32_t SectionCompiler::sourceEnd() {
  // Reads the source at its closing parenthesis. A source in a member list is dealt with first,
  // because link_ is set for it as well.
  ++tpo_->NEXTINPUT;
  if (member_link_ != 0) return memberSource();
  if (link_ == kTokText) return textSource();
  if (link_ == kTokPointer) return pointerSource();
  if (link_ == kTokOle) return sheetSource();
  if (link_ == kTokOdbc) return databaseSource();
  return 0;
}

// A "," straight after the source's "(": the workbook open in the spreadsheet program stands for
// the left-out first argument, which only a spreadsheet has.
int32_t SectionCompiler::emptyFirstArgument(const SectionStep &) {
  if (link_ != kTokOle) return 1;
  char workbook[XLX_TEXT_CAPACITY] = {};
  // Without an open workbook there is nothing to stand in, and the statement fails with 216.
  // Otherwise its name becomes args_[0], the place where openWorkbook() expects it.
  if (!ACTWBK(tpo_, workbook) || workbook[0] == '\0') return 216;
  args_.emplace_back(workbook);
  return 0;
}

int32_t SectionCompiler::openWorkbook() {
  // args_[0] must hold the workbook. The file name is put into the message before the attempt, so
  // that a failure (status 38) can show it.
  if (XLXINIT(&tpo_->XLSESSION) == 0) return 20;
  setMessageText(tpo_, args_[0]);
  return XLXOPENFILE(&tpo_->XLSESSION, args_[0].c_str()) != 0 ? 0 : 38;
}

// The names in the cells of a range, blank cells left out: 100 first, then as many as it holds.
int32_t SectionCompiler::sheetNames(const std::string &range, std::vector<std::string> *names) {
  const int width = kNameLen;
  int capacity = 100, count = 0, status = 0;
  std::vector<char> cells;
  for (int attempt = 0; attempt < 2; ++attempt) {
    cells.assign(static_cast<size_t>(capacity) * kNameLen, '\0');
    XLXGETSETMEMBERS(&tpo_->XLSESSION, range.c_str(), cells.data(), &capacity, &width, &count,
                     &status);
    // Status 2 means that the buffer was too small, with count then holding the number needed. For
    // 250 names the first pass fails with 2 and the second reads them with a capacity of 250.
    if (status != 2) break;
    capacity = count;
  }
  setMessageText2(tpo_, range);
  if (status == 1) return 3;
  if (status == 6) return 17;
  if (status != 0) return 20;
  names->clear();
  for (int k = 0; k < count; ++k) {
    const char *cell = cells.data() + static_cast<size_t>(k) * kNameLen;
    // A cell ends at its first NUL or at the full width. Trailing blanks are cut next; a cell of
    // blanks alone becomes empty and is skipped.
    std::string name(cell, std::find(cell, cell + kNameLen, '\0'));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names->push_back(name);
  }
  return 0;
}

// The numbers of a range: 100 first; a range that holds more is read again whole.
int32_t SectionCompiler::sheetValues(const std::string &range, std::vector<double> *values) {
  int capacity = 100, count = 0, cells = 0, more = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    values->assign(static_cast<size_t>(capacity), 0.0);
    if (XLXRANGEREAD(&tpo_->XLSESSION, range.c_str(), values->data(), &capacity, &count, &cells,
                     &more) == 0) {
      setMessageText(tpo_, range);
      tpo_->MSGINT[1] = 3;
      return 44;
    }
    // A range without cells is an error of its own (43), different from a range that could not be
    // read (44).
    if (cells == 0) {
      setMessageText2(tpo_, range);
      return 43;
    }
    if (more == 0) break;
    // The second buffer has room for one more than the cells reported, and at least 1024.
    capacity = std::max(1024, cells + 1);
  }
  values->resize(static_cast<size_t>(count));
  return 0;
}

// The items read for each target row, a column of names (sets) or numbers, take the way values
// written in the statement take: across the targets first, then down. Every column must be as
// long as the others, and a target of known size gets a value for each element (one value does
// not fill it, as one written in the statement would): else status 153 naming the target, or 19
// for a database. Targets on different sets each take their own column (targetColumns).
int32_t SectionCompiler::sourceColumns(std::vector<std::vector<std::string>> names,
                                       std::vector<std::vector<double>> values, bool database) {
  const size_t rows = rows_.size();
  const auto wrongCount = [&](size_t target, size_t found, int64_t expected) {
    if (database) {
      tpo_->MSGINT[2] = static_cast<int32_t>(required_);
      return 19;
    }
    return wrongTargetCount(target, found, expected);
  };
  // Targets on different sets have columns of different lengths, which cannot be read row by row.
  if (mixed_) return targetColumns(values);
  size_t target = 0, length = 0;
  for (size_t k = 0; k < rows; ++k) {
    // The columns of a derived set belong to one target.
    const bool same_set = k > 0 && rows_[k].state == kDimension &&
                          rows_[k - 1].state == kDimension && rows_[k].next == rows_[k - 1].next;
    // target counts names in the statement and not rows, so that a message can name the right one.
    // Two columns of the same derived set share one target.
    if (k > 0 && !same_set) ++target;
    const size_t n = rows_[k].code == kSetCode ? names[k].size() : values[k].size();
    if (k > 0 && n != length) {
      return same_set ? 24 : wrongCount(target, n, static_cast<int64_t>(length));
    }
    length = n;
  }
  // For X and Y on a set of three elements required_ is 6. Two columns of four make 8, and the
  // message then says that 4 were found where 6 / 2 = 3 were expected.
  if (required_ != kUnknown && static_cast<int64_t>(length * rows) != required_) {
    return wrongCount(0, length, required_ / static_cast<int64_t>(rows));
  }
  int32_t result = 0;
  // The items go in row by row because dataValue() assigns them to targets in turn; feeding whole
  // columns would mix them up.
  for (size_t m = 0; m < length && result == 0; ++m) {
    for (size_t k = 0; k < rows && result == 0; ++k) {
      if (rows_[k].code != kSetCode) {
        result = sourceItem(nullptr, 0, values[k][m]);
        continue;
      }
      std::string name = names[k][m];
      char text[kNameLen];
      // Names longer than kNameLen are cut to the buffer's size before FIXNAME makes them legal.
      // If nothing is left of a name, the status is 26.
      int32_t length_in = static_cast<int32_t>(std::min<size_t>(name.size(), kNameLen));
      std::memcpy(text, name.data(), static_cast<size_t>(length_in));
      const int32_t width = kNameLen, no_prefix = 0;
      int32_t unchanged = 0;
      FIXNAME(text, &length_in, &width, &no_prefix, &unchanged);
      result = length_in < 1 ? 26 : sourceItem(text, length_in, 0.0);
    }
  }
  return result;
}

// Leaves the target's name, the count found and the count expected where the message picks them
// up. target must be an index into targets_.
int32_t SectionCompiler::wrongTargetCount(size_t target, size_t found, int64_t expected) {
  const std::string &name = targets_[target];
  setMessageText2(tpo_, name.substr(0, name.find_last_not_of(' ') + 1));
  tpo_->MSGINT[2] = static_cast<int32_t>(found);
  tpo_->MSGINT[3] = static_cast<int32_t>(expected);
  return 153;
}

// The columns read for targets on different sets: each target takes the values of its own
// column, one for each of its elements, as it would in a statement of its own. Such a statement
// defines no set: a set target, or a set still without members, has no size to share.
int32_t SectionCompiler::targetColumns(const std::vector<std::vector<double>> &values) {
  // Without a set among the targets there is exactly one row per target, so k may serve as the
  // index of both in the loop below.
  if (defines_ > 0) return 6;
  for (size_t k = 0; k < rows_.size(); ++k) {
    Row &row = rows_[k];
    const int64_t elements =
        row.code == kAttributeCode ? word(kNNTRYS, attributeSet(work_, tpo_, row.object)) : 1;
    // The whole column is checked before its first value is stored. A scalar needs a column of
    // exactly one number.
    if (static_cast<int64_t>(values[k].size()) != elements) {
      return wrongTargetCount(k, values[k].size(), elements);
    }
    for (const double value : values[k]) {
      if (const int32_t st = storeValue(row, value); st != 0) return st;
      row.next += row.stride;
      ++values_;
    }
  }
  // required_ is not compared again at the ";", since each column has just been checked against
  // its own target.
  sourced_ = true;
  return 0;
}

// @OLE( in a data statement: one range per target row, per target (a derived set's columns in
// one range) or one range split among the targets.
int32_t SectionCompiler::sheetSource() {
  std::vector<int32_t> objects, kinds, sets, modes;
  for (const Row &row : rows_) {
    objects.push_back(row.object);
    kinds.push_back(row.code == kSetCode ? kLinkSet : row.code);
    // For a set row next holds the set that is being defined, while object may be just one of its
    // component sets.
    sets.push_back(row.code == kSetCode ? row.next : 0);
    modes.push_back(row.state == kDimension ? kSetColumnMode : 0);
  }
  const int32_t r = static_cast<int32_t>(rows_.size());
  if (r < 1) return 1;
  LiteralBlocks list;
  // The arguments are copied into blocks of the workspace because SSARGS may complete or extend
  // them. They are read back into args_ before the blocks are released.
  if (!writeLiterals(work_, tpo_, args_, &list)) return kNoMemory;
  int32_t count = static_cast<int32_t>(args_.size());
  const int32_t import = 1;
  int32_t d = 0, status = 0;
  SSARGS(work_, tpo_, &import, &r, &list.end_blk, &list.text_blk, &count, &list.end_capacity,
         &list.text_capacity, objects.data(), kinds.data(), sets.data(), modes.data(), &d, &status);
  args_.clear();
  for (const Literal &literal : readLiterals(work_, tpo_, list.end_blk, list.text_blk, count)) {
    args_.push_back(literal.value_or(""));
  }
  RLSBLK(tpo_, &list.end_blk);
  RLSBLK(tpo_, &list.text_blk);
  // Translates the status of SSARGS, used as the index, into a compiler status: its 2 gives 23,
  // its 7 gives 38. Values outside the table become 20.
  static const std::array<int32_t, 10> statuses = {0, 41, 23, 133, 216, 1, 20, 38, 43, 217};
  if (status != 0) return status > 0 && status < 10 ? statuses[static_cast<size_t>(status)] : 20;
  // args_[0] is the workbook, so the ranges begin at index 1.
  const int32_t ranges = static_cast<int32_t>(args_.size()) - 1;
  if (ranges != d && ranges != r) return 23;
  if (const int32_t st = openWorkbook(); st != 0) return st;
  // The target rows each range fills: one, or the columns of a derived set.
  std::vector<std::vector<size_t>> filled;
  for (size_t k = 0; k < rows_.size(); ++k) {
    // Component rows of the same derived set share a range unless there is a range for each row.
    // For a set of two components and one attribute, two ranges fill rows {0, 1} and {2}.
    const bool joined = ranges != r && rows_[k].state == kDimension && k > 0 &&
                        rows_[k - 1].state == kDimension && rows_[k - 1].next == rows_[k].next;
    if (joined) {
      filled.back().push_back(k);
    } else {
      filled.push_back({k});
    }
  }
  std::vector<std::vector<std::string>> names(rows_.size());
  std::vector<std::vector<double>> values(rows_.size());
  for (size_t j = 0; j < filled.size(); ++j) {
    const std::string &range = args_[j + 1];
    const std::vector<size_t> &columns = filled[j];
    if (rows_[columns[0]].code != kSetCode) {
      if (const int32_t st = sheetValues(range, &values[columns[0]]); st != 0) return st;
      continue;
    }
    std::vector<std::string> read;
    if (const int32_t st = sheetNames(range, &read); st != 0) return st;
    // A range of several columns holds one tuple a row.
    for (size_t i = 0; i < read.size(); ++i) {
      // The names of a joined range come across first and then down, so they are dealt to the
      // columns in turn: A1, B1, A2, B2 gives A1, A2 to the first and B1, B2 to the second.
      names[columns[i % columns.size()]].push_back(read[i]);
    }
  }
  return sourceColumns(names, values, false);
}

int32_t SectionCompiler::openDatabase() {
  const int32_t length = static_cast<int32_t>(args_[0].size());
  int32_t status = 0;
  OPENODBC(work_, tpo_, args_[0].data(), &length, &status);
  // A missing connection object counts as lack of memory; other failures to connect become status
  // 28.
  return status == kOdbcConnected ? 0 : status == kOdbcNoLink ? kNoMemory : 28;
}

// The cells of the listed columns of a table, row by row, as names or numbers; *count the number
// of columns read. The buffer grows once to what the table holds.
int32_t SectionCompiler::databaseRead(const std::string &table, const std::string &columns,
                                      bool as_names, std::vector<std::string> *texts,
                                      std::vector<double> *values, int32_t *count) {
  // The calls take writable text through pointers to pointers, so local copies are made that live
  // until both attempts are over. The column list contains NUL characters, which std::string
  // keeps.
  std::string table_text = table, column_list = columns;
  char *table_ptr = table_text.data();
  char *columns_ptr = column_list.data();
  const int width = kNameLen, error_length = 800;
  int capacity = as_names ? 100 : 32, read = 0, available = 0, status = 0;
  std::vector<char> cells;
  char error[800] = {};
  const int none = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (as_names) {
      cells.assign(static_cast<size_t>(capacity) * kNameLen, '\0');
      ODBCGETS(&tpo_->DBLINK, cells.data(), &capacity, &width, &table_ptr, &columns_ptr, &read,
               &available, count, "", &none, "", &none, &status, error, &error_length);
    } else {
      values->assign(static_cast<size_t>(capacity), 0.0);
      ODBCGETD(&tpo_->DBLINK, values->data(), &capacity, &table_ptr, &columns_ptr, &read,
               &available, count, "", &none, "", &none, &status, error, &error_length);
    }
    // available is the number of cells the table holds. If it exceeds the capacity, the second
    // attempt gets a buffer of just that size.
    if (status != 0 || available <= capacity) break;
    capacity = available;
  }
  // Fewer cells read than available is treated as a failure too, so a partly read table does not
  // pass for a whole one.
  if (status != 0 || read < available) {
    setMessageText2(tpo_, std::string_view(error, strnlen(error, sizeof error)));
    return 28;
  }
  if (!as_names) {
    values->resize(static_cast<size_t>(read));
    return 0;
  }
  texts->clear();
  for (int k = 0; k < read; ++k) {
    const char *cell = cells.data() + static_cast<size_t>(k) * kNameLen;
    texts->emplace_back(cell, std::find(cell, cell + kNameLen, '\0'));
  }
  return 0;
}

// @ODBC( in a data statement: the members of its set (when it names one) from the set's columns,
// the numbers of its other targets from theirs, row by row.
int32_t SectionCompiler::databaseSource() {
  // Works in up to two passes, as names and numbers need separate reads. Both only collect
  // columns; sourceColumns() stores them afterwards in the order of the statement.
  const int32_t r = static_cast<int32_t>(rows_.size());
  if (r < 1) return 1;
  std::vector<int32_t> objects, kinds;
  for (const Row &row : rows_) {
    objects.push_back(row.object);
    kinds.push_back(row.code == kSetCode ? kLinkSet : row.code);
  }
  const int32_t set = parent_;
  // Kept because args_ is replaced in each pass by the arguments completed for it, and the second
  // pass must start from what the statement said.
  const std::vector<std::string> given = args_;
  // The arguments completed for the set's columns (mode 2) or the other targets' (mode 0).
  const auto complete = [&](int32_t mode, std::vector<int32_t> *kept_objects,
                            std::vector<std::string> *texts) {
    *kept_objects = objects;
    std::vector<int32_t> kept_kinds = kinds;
    LiteralBlocks list;
    if (!writeLiterals(work_, tpo_, given, &list)) return kNoMemory;
    int32_t literals = static_cast<int32_t>(given.size()), count = r, kept = 0, status = 0;
    char *dsn = nullptr, *table = nullptr, *columns = nullptr;
    ODBCARGS(work_, tpo_, &set, &mode, &count, &kept, &list.end_blk, &list.text_blk, &literals,
             &list.end_capacity, &list.text_capacity, kept_objects->data(), kept_kinds.data(), &dsn,
             &table, &columns, &status);
    texts->clear();
    for (const Literal &l : readLiterals(work_, tpo_, list.end_blk, list.text_blk, literals)) {
      texts->push_back(l.value_or(""));
    }
    RLSBLK(tpo_, &list.end_blk);
    RLSBLK(tpo_, &list.text_blk);
    // ODBCARGS leaves the objects that matter for this mode at the front, count of them. A pass
    // that keeps none is skipped by the caller.
    kept_objects->resize(static_cast<size_t>(status == 0 && mode != 1 ? count : 0));
    return status == 0 ? 0 : status == kDbArgsNoMemory ? kNoMemory : 35;
  };
  // The column list of the completed arguments: NUL-separated names ended by an empty one.
  const auto columnList = [](const std::vector<std::string> &texts) {
    // The first two texts are the data source and the table, so the columns start at 2. Columns A
    // and B give "A", NUL, "B", NUL and a closing NUL.
    std::string list;
    for (size_t k = 2; k < texts.size(); ++k) list += texts[k] + '\0';
    return list + '\0';
  };
  std::vector<std::vector<std::string>> names(rows_.size());
  std::vector<std::vector<double>> values(rows_.size());
  std::vector<std::string> texts;
  std::vector<int32_t> kept;
  for (const int32_t mode : {2, 0}) {
    const bool set_columns = mode == 2;
    if (set_columns && sets_named_ == 0) continue;
    if (const int32_t st = complete(mode, &kept, &texts); st != 0) return st;
    if (kept.empty()) continue;
    args_ = texts;
    if (const int32_t st = openDatabase(); st != 0) return st;
    std::vector<std::string> cells;
    std::vector<double> numbers;
    int32_t columns = 0;
    if (const int32_t st =
            databaseRead(texts[1], columnList(texts), set_columns, &cells, &numbers, &columns);
        st != 0) {
      return st;
    }
    // Row by row: one cell for each target of this pass, in the statement's order.
    std::vector<size_t> targets;
    for (size_t k = 0; k < rows_.size(); ++k) {
      // Picks the set rows in the first pass and the numeric rows in the second. Cells are then
      // dealt to them in turn, as each table row holds one cell for each of these targets.
      if ((rows_[k].code == kSetCode) == set_columns) targets.push_back(k);
    }
    const size_t width = std::max<size_t>(targets.size(), 1);
    const size_t read = set_columns ? cells.size() : numbers.size();
    for (size_t i = 0; i < read; ++i) {
      const size_t k = targets[i % width];
      if (set_columns) {
        names[k].push_back(cells[i]);
      } else {
        values[k].push_back(numbers[i]);
      }
    }
  }
  return sourceColumns(names, values, true);
}

// Makes an item from a source look like one from the scanner, so that dataValue() applies the same
// checks to both. The name is copied and padded with blanks to the full width; without a name the
// item is a number.
int32_t SectionCompiler::sourceItem(const char *name, int32_t length, double value) {
  SectionStep item;
  char padded[kNameLen];
  if (name != nullptr) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name, static_cast<size_t>(std::clamp(length, 0, kNameLen)));
    item.name = padded;
    item.name_length = length;
  }
  item.real = value;
  return dataValue(item, name != nullptr);
}

int32_t SectionCompiler::textSource() {
  if (args_.size() != 1) return 50;
  const std::string &file = args_[0];
  const int32_t columns = static_cast<int32_t>(rows_.size());
  if (columns < 1) return 1;
  std::vector<int32_t> kinds;
  for (const Row &row : rows_) {
    // Tells RDDATF what each column holds: 4 for names of new members, 5 for names looked up in a
    // component set, 0 for numbers. The loop below tests the same array to choose the block to
    // read from.
    kinds.push_back(row.state == kMembers ? 4 : row.state == kDimension ? 5 : 0);
  }
  // With a known count the reader gets it as its limit; otherwise the length of the file decides.
  const int32_t limit = required_ == kUnknown ? kNoItemLimit : static_cast<int32_t>(required_);
  int32_t values = 0, names = 0, count = 0, status = 0;
  RDDATF(work_, tpo_, file.c_str(), &columns, &limit, kinds.data(), &values, &names, &count,
         &status);
  if (status != kDataFileDone) {
    if (status != kDataFileNoMemory) setMessageText(tpo_, file);
    switch (status) {
      case kDataFileCannotOpen:
        return 45;
      case kDataFileReadError:
        return 46;
      case kDataFileBadItem:
        return 47;
      case kDataFileBadCount:
        // The same failure has two messages: against the number required when it is known, or
        // against the number of columns when the file is to define a set.
        if (required_ != kUnknown) {
          tpo_->MSGINT[2] = static_cast<int32_t>(required_);
          return 19;
        }
        tpo_->MSGINT[2] = columns;
        tpo_->MSGINT[3] = count;
        tpo_->MSGINT[4] = parent_;
        return 146;
      case kDataFileTooMany:
        tpo_->MSGINT[2] = static_cast<int32_t>(required_);
        return 49;
      default:
        return kNoMemory;
    }
  }
  // Names and numbers come in two separate blocks, each in file order. For a set and an attribute
  // the items A 1 B 2 are kept as A B and 1 2, and the column k % columns says which block has the
  // next one.
  int32_t next_name = 0, next_value = 0, result = 0;
  for (int32_t k = 0; k < count && result == 0; ++k) {
    if (kinds[static_cast<size_t>(k % columns)] != 0) {
      char name[kNameLen];
      // The address is fetched anew for each name, because sourceItem() may make other blocks grow
      // between two names.
      std::memcpy(name, blkBytes(work_, tpo_, names) + static_cast<size_t>(next_name++) * kNameLen,
                  kNameLen);
      int32_t length = kNameLen;
      const int32_t width = kNameLen, no_prefix = 0;
      int32_t unchanged = 0;
      FIXNAME(name, &length, &width, &no_prefix, &unchanged);
      result = length < 1 ? 22 : sourceItem(name, length, 0.0);
    } else {
      result = sourceItem(nullptr, 0, getBlkDbl(work_, tpo_, values, ++next_value));
    }
  }
  // Reached after an item was refused as well, so both blocks are released either way.
  RLSBLK(tpo_, &values);
  RLSBLK(tpo_, &names);
  return result;
}

// @POINTER(: the members of the one set the statement names, or the values of its targets, from
// the calling program's memory.
int32_t SectionCompiler::pointerSource() {
  // The pointers refer into args_, which must not change before the calls below have returned.
  std::vector<const char *> texts;
  std::vector<int32_t> lengths;
  for (const std::string &a : args_) {
    texts.push_back(a.c_str());
    lengths.push_back(static_cast<int32_t>(a.size()));
  }
  const int32_t arguments = static_cast<int32_t>(args_.size());
  const int32_t columns = static_cast<int32_t>(rows_.size());
  if (arguments < 1 || columns < 1) return 134;
  int32_t first_kind = 0, first = 0;
  // The first target decides how the memory is read: member names if it is a set, numbers
  // otherwise.
  FNDSYM(work_, tpo_, targets_[0].c_str(), &first_kind, &first);
  int32_t block = 0, count = 0, status = 0;
  if (first_kind == kSymSet) {
    PTRMEMB(work_, tpo_, &columns, lengths.data(), texts.data(), &arguments, &first, &block, &count,
            &status);
    switch (status) {
      case kPtrMembDone:
        break;
      case kPtrMembBadArguments:
        return 274;
      case kPtrMembHasMembers:
        return 144;
      case kPtrMembBadCount:
        return 30;
      default:
        return kNoMemory;
    }
    int32_t result = 0;
    for (int32_t k = 0; k < count && result == 0; ++k) {
      const char *name = blkBytes(work_, tpo_, block) + static_cast<size_t>(k) * kNameLen;
      // The names come padded to the full width; sourceItem() expects their real length.
      int32_t length = kNameLen;
      while (length > 0 && name[length - 1] == ' ') --length;
      result = sourceItem(name, length, 0.0);
    }
    RLSBLK(tpo_, &block);
    return result;
  }
  // Values: every target is known with its elements, whole attributes or single variables.
  if (defines_ > 0) return 134;
  std::vector<int32_t> objects, kinds;
  for (const Row &row : rows_) {
    objects.push_back(row.object);
    kinds.push_back(row.code == kAttributeCode ? 4 : 0);
  }
  PTRVALS(work_, tpo_, &columns, lengths.data(), texts.data(), &arguments, objects.data(),
          kinds.data(), &block, &count, &status);
  switch (status) {
    case kPtrValsDone:
      break;
    case kPtrValsBadArguments:
      return 134;
    case kPtrValsMixedSets:
      return 6;
    default:
      return kNoMemory;
  }
  const int32_t mode = data_ ? kAssignData : kAssignStart;
  int32_t conflict = 0;
  // With no values there is nothing to store, and the contents of block are not looked at.
  if (count > 0) {
    PUTLSTV(work_, tpo_, reinterpret_cast<const double *>(blkBytes(work_, tpo_, block)),
            objects.data(), kinds.data(), &columns, &mode, &conflict);
  }
  RLSBLK(tpo_, &block);
  if (conflict != 0) return 204;
  sourced_ = true;  // every element has its value; the ";" adds nothing
  return 0;
}

// Run when a section opens or closes, after each statement that succeeded, and after the inline
// case in act(). owner_ goes to -1 and not 0, since 0 is the owner of scalars. statements_ is left
// alone, so the numbers in the outline run on.
void SectionCompiler::clearStatement() {
  targets_.clear();
  target_lines_.clear();
  owner_ = -1;
  mixed_ = false;
  sets_named_ = 0;
  rows_.clear();
  values_ = 0;
  required_ = 0;
  new_scalar_.clear();
  elements_ = 1;
  defines_ = 0;
  implicit_ = false;
  parent_ = 0;
  signs_ = 0;
  sourced_ = false;
  source_ = "<INLINE>";
  link_ = 0;
  args_.clear();
}

// ---- SETS section ------------------------------------------------------------------------------

int32_t SectionCompiler::setsStart(const SectionStep &step) {
  std::string text = "SETS";
  if (step.token == kTokSetsBlank) {
    char name[kNameLen + 1];
    int32_t length = 0;
    GETIDN(work_, tpo_, tpo_->CMPBUF, &tpo_->CMPREADPOS, &tpo_->CMPLEN, name, &length);
    char c = ' ';
    GETKX2(tpo_, "!", tpo_->CMPBUF, &tpo_->CMPREADPOS, &tpo_->CMPLEN, &c);
    if (c != ':') return 1;
    text += " " + trimmed(name, length);
  }
  outlineObject(1, *level_, text + ":");
  // The refusals match those of a data section, except that a SETS section in a submodel has its
  // own status, 68.
  if (step.depth != 0) return 2;
  if (step.operators != 0 || inSection()) return 1;
  if (step.submodel != 0) return 68;
  sets_ = true;
  condition_ = false;
  return 0;
}

// Enters a new set with empty lists for components, attributes and parents. The methods that
// follow extend the lists of this last set only, which works because they lie at the end of the
// shared arrays.
int32_t SectionCompiler::declare(const SectionStep &step) {
  int32_t kind = 0, k = 0;
  FNDSYM(work_, tpo_, step.name, &kind, &k);
  if (kind != kSymNone) {
    setMessageText2(tpo_, trimmed(step.name, step.name_length));
    return 27;
  }
  // One entry beyond the last set must stay free, because the lists of set s end at entry s + 1.
  // With SETCAP 10 the arrays therefore grow when the tenth set arrives.
  if (tpo_->NSETS >= tpo_->SETCAP - 1) {
    int32_t status = 0;
    SETSPC(work_, tpo_, &status);
    if (status != 0) return kNoMemory;
  }
  int32_t cap = tpo_->SETCAP;
  int32_t status = 0;
  HSHINS(work_, tpo_, &tpo_->SETNAMBLK, &tpo_->NSETS, &cap, step.name, &step.name_length,
         &tpo_->SETSLOTBLK, &tpo_->SETNSLOT, &status);
  if (status != 0) return kNoMemory;
  // HSHINS has raised NSETS, so this is the number of the new set.
  const int32_t s = tpo_->NSETS;
  set_ = s;
  putWord(kSETDNS, s, -1);
  putWord(kSETEVL, s, 0);
  // The end of each list is set equal to its start, which makes dims() return 0 until parent()
  // appends components and moves the end.
  putWord(kLXSTUB, s + 1, tpo_->NDXSTBCNT + 1);
  putWord(kLASTUB, s + 1, tpo_->NATTR + 1);
  putWord(kSETPAR, s, tpo_->PARLSTCNT + 1);
  putWord(kSETPAR, s + 1, tpo_->PARLSTCNT + 1);
  putWord(kINXNTR, s, 0);
  putWord(kNNTRYS, s, 0);
  putWord(kINANTR, s, 0);
  // The first set starts the condition code at 1; later sets find their start in the end of the
  // set before. An end equal to the start means no condition.
  if (s == 1) putWord(kSETCND, s, 1);
  putWord(kSETCND, s + 1, word(kSETCND, s));
  parents_ = 0;
  tuple_ = 0;
  from_source_ = false;
  staged_.clear();
  // Instructions after this mark belong to the set's condition, if it has one, and are cut off
  // again by storeCondition().
  mark_ = tpo_->NUMINS;
  // A set with parents is shown with them, "L( S, T)", once its parent list is read.
  set_outline_ = trimmed(step.name, step.name_length);
  // Looks ahead for a "(" through a copy of the read position and restores the line, so the
  // scanner still sees the same text.
  int32_t p = tpo_->CMPREADPOS;
  const int32_t line = tpo_->CMPLINE;
  char next = ' ';
  GETKX2(tpo_, "!", tpo_->CMPBUF, &p, &tpo_->CMPLEN, &next);
  tpo_->CMPLINE = line;
  if (next != '(') outlineObject(6, *level_ + 1, set_outline_);
  return 0;
}

int32_t SectionCompiler::parent(const SectionStep &step) {
  int32_t p = 0;
  HSHFND(work_, tpo_, &tpo_->SETNAMBLK, step.name, &step.name_length, &tpo_->SETSLOTBLK,
         &tpo_->SETNSLOT, &p);
  // A parent must be a set that is already declared, and not the one being declared, which is in
  // the name table by now.
  if (p < 1 || p == set_) return 14;
  if (++parents_ > kMaxParents) return 31;
  set_outline_ += (parents_ == 1 ? "( " : ", ") + trimmed(step.name, step.name_length);
  if (!appendInt(tpo_->PARLST, tpo_->PARLSTCNT, tpo_->PARLSTCAP, p, 64)) return kNoMemory;
  putWord(kSETPAR, set_ + 1, tpo_->PARLSTCNT + 1);
  const int32_t d = dims(p);
  // A derived parent passes on its own components, so a set's list holds primitive sets only. If L
  // has the components S and T, then M( L, U) gets S, T and U and has three dimensions.
  for (int32_t i = 0; i < std::max(d, 1); ++i) {
    const int32_t q = d == 0 ? p : getBlkInt(work_, tpo_, tpo_->NDXSTB, word(kLXSTUB, p) + i);
    if (!appendInt(tpo_->NDXSTB, tpo_->NDXSTBCNT, tpo_->NDXSTBCAP, q, 64)) return kNoMemory;
  }
  putWord(kLXSTUB, set_ + 1, tpo_->NDXSTBCNT + 1);
  return 0;
}

int32_t SectionCompiler::attribute(const SectionStep &step) {
  int32_t kind = 0, k = 0;
  FNDSYM(work_, tpo_, step.name, &kind, &k);
  if (kind != kSymNone) {
    setMessageText2(tpo_, trimmed(step.name, step.name_length));
    return 27;
  }
  if (insertName(work_, tpo_, tpo_->ATTRNAMES, step.name, step.name_length) != 0) {
    return kNoMemory;
  }
  // Works on a copy, so NATTR rises only once the owner is stored. Position k of IDOWNR then holds
  // the set that attribute k belongs to.
  int32_t count = tpo_->NATTR;
  int32_t cap = tpo_->IDOWNR == 0 ? 0 : static_cast<int32_t>(blkWords(tpo_, tpo_->IDOWNR));
  if (!appendInt(tpo_->IDOWNR, count, cap, set_, 16)) return kNoMemory;
  tpo_->NATTR = count;
  putWord(kLASTUB, set_ + 1, tpo_->NATTR + 1);
  outlineObject(7, *level_ + 2, trimmed(step.name, step.name_length));
  return 0;
}

int32_t SectionCompiler::member(const SectionStep &step) {
  if (insertName(work_, tpo_, tpo_->MEMBNAMES, step.name, step.name_length) != 0) {
    return kNoMemory;
  }
  // Remembers where the set's names begin; further members follow without a gap because one
  // declaration is read at a time.
  if (word(kINXNTR, set_) == 0) putWord(kINXNTR, set_, tpo_->MEMBNAMES.COUNT);
  putWord(kNNTRYS, set_, word(kNNTRYS, set_) + 1);
  return 0;
}

int32_t SectionCompiler::derivedListStart() {
  tuple_ = 0;
  // The list will start at the next free place, which lets listEnd() count the names by
  // subtraction. For an empty list it resets this to 0.
  putWord(kINXNTR, set_, tpo_->NDRVELCNT + 1);
  int32_t status = 0;
  EVLPARS(work_, tpo_, &set_, &status);
  if (status != 0) {
    tpo_->MSGINT[2] = set_;
    return 167;
  }
  tpo_->SCANMODE = 1;
  return 0;
}

int32_t SectionCompiler::derivedMember(const SectionStep &step) {
  const int32_t d = dims(set_);
  // Runs 1, 2, ..., d and then 1 again, so each name is looked up in the component set it stands
  // for. With d = 2 the third name belongs to the first component of the second tuple.
  tuple_ = tuple_ % d + 1;
  const int32_t q = getBlkInt(work_, tpo_, tpo_->NDXSTB, word(kLXSTUB, set_) + tuple_ - 1);
  int32_t position = 0;
  if (!nameMatches(q, step.name, step.name_length, &position)) {
    setMessageText2(tpo_, trimmed(step.name, step.name_length));
    return 29;
  }
  if (!appendInt(tpo_->NDRVEL, tpo_->NDRVELCNT, tpo_->NDRVELCAP, position, 258)) {
    return kNoMemory;
  }
  // When the tuple is complete and a parent is sparse, the tuple must also exist in that parent;
  // knowing the single members is not enough. With 10 positions stored and d = 2, the tuple starts
  // at 9.
  if (tuple_ == d && HASSPRS(work_, tpo_, &set_)) {
    const int32_t start = tpo_->NDRVELCNT - d + 1;
    if (!TUPINDOM(work_, tpo_, &set_, &start)) {
      setMessageText2(tpo_, trimmed(step.name, step.name_length));
      return 149;
    }
  }
  return 0;
}

int32_t SectionCompiler::listEnd() {
  tpo_->SCANMODE = 11;
  const int32_t d = dims(set_);
  // A primitive set has counted its members one by one in member(), and names from a source are
  // still waiting, so neither has a tuple list to count.
  if (d == 0 || from_source_) return 0;
  const int32_t names = tpo_->NDRVELCNT - word(kINXNTR, set_) + 1;
  // Seven names for a set of two components leave a tuple unfinished, which is status 30.
  if (names % d != 0) return 30;
  putWord(kNNTRYS, set_, names / d);
  putWord(kSETDNS, set_, 0);
  // An explicitly empty list makes an evaluated set without members, marked in the same way as in
  // defineSetFromValues().
  if (names == 0) {
    putWord(kINXNTR, set_, 0);
    putWord(kINANTR, set_, tpo_->VARCAP - tpo_->NVARTOP + 1);
    putWord(kSETEVL, set_, 1);
  }
  return 0;
}

// Moves the condition just compiled out of the main list into the set's condition code.
int32_t SectionCompiler::storeCondition() {
  // The condition is what was compiled since mark_. With mark_ 200 and NUMINS 212, words 201 to
  // 212 are copied behind the condition code of the earlier sets.
  const int32_t words = tpo_->NUMINS - mark_;
  int32_t count = word(kSETCND, set_ + 1) - 1;
  int32_t cap = tpo_->CNDCOD == 0 ? 0 : static_cast<int32_t>(blkWords(tpo_, tpo_->CNDCOD));
  for (int32_t k = 1; k <= words; ++k) {
    if (!appendInt(tpo_->CNDCOD, count, cap, ilistWord(work_, tpo_, mark_ + k), 64)) {
      return kNoMemory;
    }
  }
  // Moves the end of this set's code past the copied words. NUMINS then falls back to the mark, so
  // that the condition does not run as part of the model.
  putWord(kSETCND, set_ + 1, count + 1);
  tpo_->NUMINS = mark_;
  condition_ = false;
  return 0;
}

// Finishes the set in a fixed order: the condition is stored before the members are evaluated, and
// names waiting from a source take the place of the normal evaluation.
int32_t SectionCompiler::endDeclaration() {
  if (condition_) {
    if (const int32_t status = storeCondition(); status != 0) return status;
  }
  if (from_source_ && !staged_.empty()) return storeStagedNames();
  // Members written in the declaration make the set ready for evaluation. A set without members so
  // far is left as it is, as a data statement may still define it.
  if (word(kNNTRYS, set_) > 0 && word(kSETEVL, set_) != 1) {
    int32_t status = 0;
    EVLATT(work_, tpo_, &set_, &status);
    if (status != 0) {
      tpo_->MSGINT[2] = tpo_->NSETS;
      return 167;
    }
    mark_ = tpo_->NUMINS;
  }
  return 0;
}

// The condition was the last part of the declaration, so the set is completed here and the parser
// goes on as after state 44.
int32_t SectionCompiler::endCondition(int32_t *state) {
  *state = 44;
  *level_ -= 2;
  return endDeclaration();
}

// Attributes are still to come, so the condition is stored but the set is not evaluated until
// endDeclaration().
int32_t SectionCompiler::endConditionBeforeAttributes(int32_t *state) {
  *state = 41;
  *level_ -= 2;
  return storeCondition();
}

int32_t SectionCompiler::dimensionReference(const SectionStep &) {
  if (!sets_) return 1;
  int32_t p = tpo_->CMPREADPOS;
  int32_t n = 0;
  int32_t digits = 0;
  while (p < tpo_->CMPLEN && tpo_->CMPBUF[p] >= '0' && tpo_->CMPBUF[p] <= '9' && digits < 10) {
    n = n * 10 + (tpo_->CMPBUF[p++] - '0');
    ++digits;
  }
  // The number must name a component of the set being declared: with two components 1 and 2 pass
  // and 3 does not. The read position moves on only after this test.
  if (digits == 0 || n < 1 || n > dims(set_)) return 1;
  tpo_->CMPREADPOS = p;
  code(kOpPushAtx);
  code(n);
  return 0;
}

int32_t SectionCompiler::memberRange(const SectionStep &step) {
  // The first name of the range has just been stored by member(), so exactly one member must be
  // there; A, B..D is refused.
  if (word(kNNTRYS, set_) != 1) return 180;
  const int32_t stored = 1, none = 0;
  char last[kNameLen];
  std::memcpy(last, step.name, kNameLen);
  int32_t length = step.name_length;
  int32_t status = 0;
  XPNDRNG(work_, tpo_, &set_, &stored, "", &none, last, &length, &status);
  return status == 0 ? 0 : status == 1 ? 180 : kNoMemory;
}

// ---- @POINTER( in a member list ----------------------------------------------------------------

int32_t SectionCompiler::pointerNumber(const SectionStep &step) {
  const double v = step.real;
  // Refuses a second number, one beyond kUnknown in magnitude, and one with a fraction.
  if (pointer_ != -1 || std::fabs(v) > kUnknown || std::fabs(v - std::trunc(v)) > 1e-6) return 134;
  pointer_ = static_cast<int32_t>(std::trunc(v));
  return 0;
}

// Asks the host for the names at the pointer: a range first..last fills a primitive set at once;
// other names wait for the end of the declaration.
int32_t SectionCompiler::pointerNames() {
  if (pointer_ == -1) return 134;
  from_source_ = true;
  const int32_t width = kNameLen;
  int32_t most = 100;
  int32_t blk = 0;
  int32_t count = 0;
  // The first request offers room for 100 names. If the host reports that it needs more, the block
  // is enlarged to that number and the host is asked once again.
  for (int32_t attempt = 0; attempt < 2; ++attempt) {
    if (setBlock(work_, tpo_, kTypeName, most * (kNameLen / 8), &blk) != kBlkGranted) {
      RLSBLK(tpo_, &blk);
      return kNoMemory;
    }
    int32_t needed = 0;
    if (GETPTRNAMES(&tpo_->HOSTCTX, &pointer_, &most, &width, blkBytes(work_, tpo_, blk), &count,
                    &needed) != 0) {
      RLSBLK(tpo_, &blk);
      return 274;
    }
    if (count >= needed || needed <= most) break;
    most = needed;
  }
  int32_t status = 0;
  SQZNAMES(work_, tpo_, &blk, &count, &status);
  if (status != 0) {
    RLSBLK(tpo_, &blk);
    return kNoMemory;
  }
  std::vector<std::string> names;
  for (int32_t k = 0; k < count; ++k) {
    const char *entry = blkBytes(work_, tpo_, blk) + static_cast<size_t>(k) * kNameLen;
    // An entry ends at its first blank, so a name read here contains none.
    names.emplace_back(entry, std::find(entry, entry + kNameLen, ' '));
  }
  RLSBLK(tpo_, &blk);
  // Accepts a name only if MKNAME finds nothing to change in it and something is left. The text
  // fits the buffer, as names come from entries of kNameLen characters.
  const auto legal = [](std::string &name) {
    char text[kNameLen];
    int32_t length = static_cast<int32_t>(name.size());
    std::memcpy(text, name.data(), name.size());
    const int32_t flags = 0;
    int32_t unchanged = 0;
    MKNAME(text, &length, &flags, &unchanged);
    name.assign(text, static_cast<size_t>(length));
    return length > 0 && unchanged == -1;
  };
  const int32_t d = dims(set_);
  // Three entries such as A1, ".." and A5 stand for the whole range. If either end is not a legal
  // name, the entries go on to the normal check, which reports the offending one.
  if (d == 0 && names.size() == 3 && names[1] == "..") {
    std::string first = names[0], last = names[2];
    if (legal(first) && legal(last)) {
      const int32_t stored = 0, first_length = static_cast<int32_t>(first.size());
      char bound[kNameLen];
      std::memcpy(bound, last.data(), last.size());
      int32_t last_length = static_cast<int32_t>(last.size());
      XPNDRNG(work_, tpo_, &set_, &stored, first.c_str(), &first_length, bound, &last_length,
              &status);
      // The members now exist, so listEnd() and endDeclaration() must treat the set like one with
      // written members.
      from_source_ = false;
      return status == 0 ? 0 : status == 1 ? 180 : kNoMemory;
    }
  }
  staged_.clear();
  for (std::string &name : names) {
    if (!legal(name)) {
      setMessageText2(tpo_, name);
      return 154;
    }
    staged_.push_back(name);
  }
  const int32_t per_member = std::max(d, 1);
  const int32_t found = static_cast<int32_t>(staged_.size());
  if (found % per_member != 0) {
    setMessageText2(tpo_, setName(work_, tpo_, set_));
    tpo_->MSGINT[2] = found;
    // The count expected is the next full number of tuples: 7 names for two components give (7 / 2
    // + 1) * 2 = 8.
    tpo_->MSGINT[3] = (found / per_member + 1) * per_member;
    return 153;
  }
  // Marks a derived set as having an explicit list before its members are stored at the end of the
  // declaration.
  putWord(kSETDNS, set_, d > 0 ? 0 : -1);
  return 0;
}

// The names a pointer delivered become the members of the declared set.
int32_t SectionCompiler::storeStagedNames() {
  const int32_t count = static_cast<int32_t>(staged_.size());
  int32_t blk = 0;
  if (setBlock(work_, tpo_, kTypeName, count * (kNameLen / 8), &blk) != kBlkGranted) {
    RLSBLK(tpo_, &blk);
    return kNoMemory;
  }
  // Filled with blanks first, since each name overwrites only its own length and the rest of the
  // entry has to be padding.
  std::memset(blkBytes(work_, tpo_, blk), ' ', static_cast<size_t>(count) * kNameLen);
  for (int32_t k = 0; k < count; ++k) {
    std::memcpy(blkBytes(work_, tpo_, blk) + static_cast<size_t>(k) * kNameLen,
                staged_[static_cast<size_t>(k)].data(), staged_[static_cast<size_t>(k)].size());
  }
  const int32_t first = 1;
  int32_t status = 0;
  SETMEMB(work_, tpo_, &set_, &blk, &first, &count, &status);
  RLSBLK(tpo_, &blk);
  // The waiting names and flags are cleared before the result is examined, so a failure does not
  // leak into the next declaration. staged_by_link_ is copied first because the choice of the
  // status below needs it.
  staged_.clear();
  from_source_ = false;
  const bool from_link = staged_by_link_;
  staged_by_link_ = false;
  switch (status) {
    case kSetMembDone:
      return 0;
    case kSetMembNoMemory:
      return kNoMemory;
    case kSetMembHasMembers:
      return 144;
    case kSetMembBadCount:
      return 30;
    case kSetMembNotInParent: {
      // The name is copied out of MSGTEXT before setMessageText2() is called, which writes message
      // text itself.
      std::string name(tpo_->MSGTEXT, kNameLen);
      name.erase(name.find_last_not_of(' ') + 1);
      setMessageText2(tpo_, name);
    }
      return from_link ? 29 : 149;
    default:
      tpo_->MSGINT[2] = set_;
      return 167;
  }
}

// ---- @OLE( and @ODBC( in a member list -------------------------------------------------------

// The ")" of the source: its names wait for the end of the declaration, as a pointer's do.
int32_t SectionCompiler::memberSource() {
  const int32_t link = member_link_;
  // Cleared before the source is read, so that after an error a later data source is not mistaken
  // for a member list.
  member_link_ = 0;
  return link == kTokOle ? sheetMembers() : databaseMembers();
}

// A workbook and one range, or one range per column of the set.
int32_t SectionCompiler::sheetMembers() {
  const int32_t d = dims(set_);
  const size_t columns = static_cast<size_t>(std::max(d, 1));
  // A workbook alone or with one range is accepted for a set of any dimension; more arguments must
  // be one range per component. A set of three components takes up to 2 arguments, or exactly 4.
  if (args_.size() > 2 && args_.size() != columns + 1) return 23;
  LiteralBlocks list;
  if (!writeLiterals(work_, tpo_, args_, &list)) return kNoMemory;
  int32_t count = static_cast<int32_t>(args_.size()), status = 0;
  SSSETARGS(work_, tpo_, &set_, &list.end_blk, &list.text_blk, &count, &list.end_capacity,
            &list.text_capacity, &status);
  args_.clear();
  for (const Literal &literal : readLiterals(work_, tpo_, list.end_blk, list.text_blk, count)) {
    args_.push_back(literal.value_or(""));
  }
  RLSBLK(tpo_, &list.end_blk);
  RLSBLK(tpo_, &list.text_blk);
  // Indexed by the status of SSSETARGS: its 4 gives 155 and its 5 gives 152. Values outside the
  // table become 20.
  static const std::array<int32_t, 7> statuses = {0, 41, 23, 133, 155, 152, 20};
  if (status != 0) return status > 0 && status < 7 ? statuses[static_cast<size_t>(status)] : 20;
  if (const int32_t st = openWorkbook(); st != 0) return st;
  std::vector<std::vector<std::string>> ranges;
  for (size_t k = 1; k < args_.size(); ++k) {
    ranges.emplace_back();
    if (const int32_t st = sheetNames(args_[k], &ranges.back()); st != 0) return st;
  }
  // "1..N" alone in a primitive set's range stands for the members 1 to N.
  if (d == 0 && ranges.size() == 1 && ranges[0].size() == 1 && ranges[0][0].size() >= 4 &&
      ranges[0][0].compare(0, 3, "1..") == 0) {
    const std::string last = ranges[0][0].substr(3);
    if (last.find_first_not_of("0123456789") == std::string::npos) {
      // An upper bound made up of zeros names no member and is refused. "1..12" passes and XPNDRNG
      // stores the members 1 to 12 at once, without staging.
      if (last.find_first_not_of('0') == std::string::npos) return 1;
      const int32_t stored = 0, one = 1;
      char bound[kNameLen];
      int32_t last_length = static_cast<int32_t>(std::min<size_t>(last.size(), kNameLen));
      std::memcpy(bound, last.data(), static_cast<size_t>(last_length));
      XPNDRNG(work_, tpo_, &set_, &stored, "1", &one, bound, &last_length, &status);
      return status == 0 ? 0 : status == 1 ? 180 : kNoMemory;
    }
  }
  // The k-th names of the ranges form the k-th tuple.
  std::vector<std::string> names;
  if (ranges.size() == 1) {
    names = ranges[0];
  } else {
    // Tuples can be formed only if the ranges have equally many names after blank cells are
    // dropped; otherwise status 24.
    for (const auto &range : ranges) {
      if (range.size() != ranges[0].size()) return 24;
    }
    // Ranges A B and X Y become A X B Y, the order in which storeStagedNames() hands tuples over.
    for (size_t m = 0; m < ranges[0].size(); ++m) {
      for (const auto &range : ranges) names.push_back(range[m]);
    }
  }
  return stageMembers(names);
}

// A data source, table and one column per column of the set.
int32_t SectionCompiler::databaseMembers() {
  const size_t columns = static_cast<size_t>(std::max(dims(set_), 1));
  // With three or more arguments the columns are spelt out, and there must be one per component
  // behind the data source and the table.
  if (args_.size() >= 3 && args_.size() != columns + 2) return 35;
  LiteralBlocks list;
  if (!writeLiterals(work_, tpo_, args_, &list)) return kNoMemory;
  int32_t count = static_cast<int32_t>(args_.size()), status = 0;
  char *dsn = nullptr, *table = nullptr, *column_names = nullptr;
  ODBCSETARGS(work_, tpo_, &list.end_blk, &list.text_blk, &count, &list.end_capacity,
              &list.text_capacity, &dsn, &table, &column_names, &status);
  args_.clear();
  for (const Literal &literal : readLiterals(work_, tpo_, list.end_blk, list.text_blk, count)) {
    args_.push_back(literal.value_or(""));
  }
  RLSBLK(tpo_, &list.end_blk);
  RLSBLK(tpo_, &list.text_blk);
  if (status != 0) return status == kDbArgsNoMemory ? kNoMemory : 35;
  if (const int32_t st = openDatabase(); st != 0) return st;
  std::string column_list;
  // Each column name ends with a NUL and the list with one more, the form databaseRead() passes
  // on.
  for (size_t k = 2; k < args_.size(); ++k) column_list += args_[k] + '\0';
  column_list += '\0';
  std::vector<std::string> cells;
  std::vector<double> unused;
  int32_t read_columns = 0;
  if (const int32_t st = databaseRead(args_[1], column_list, true, &cells, &unused, &read_columns);
      st != 0) {
    return st;
  }
  std::vector<std::string> names;
  // Cells of blanks alone are dropped before stageMembers() checks that the names make up whole
  // tuples.
  for (std::string &cell : cells) {
    cell.erase(cell.find_last_not_of(' ') + 1);
    if (!cell.empty()) names.push_back(cell);
  }
  return stageMembers(names);
}

// Names a workbook or database gave: upper-cased and made legal, tuple after tuple for a derived
// set; they become members at the end of the declaration.
int32_t SectionCompiler::stageMembers(std::vector<std::string> names) {
  const int32_t d = dims(set_);
  staged_.clear();
  for (std::string &name : names) {
    char text[kNameLen];
    // A longer name is cut to the width of the buffer before it is copied.
    int32_t length = static_cast<int32_t>(std::min<size_t>(name.size(), kNameLen));
    std::memcpy(text, name.data(), static_cast<size_t>(length));
    const int32_t width = kNameLen, no_prefix = 0;
    int32_t unchanged = 0;
    FIXNAME(text, &length, &width, &no_prefix, &unchanged);
    if (length < 1) return 22;
    staged_.emplace_back(text, static_cast<size_t>(length));
  }
  if (staged_.size() % static_cast<size_t>(std::max(d, 1)) != 0) return 30;
  from_source_ = true;
  // Lets storeStagedNames() report a name that is missing in a parent as status 29, where a name
  // from a pointer gives 149.
  staged_by_link_ = true;
  putWord(kSETDNS, set_, d > 0 ? 0 : -1);
  return 0;
}

// ---- @INDEX( -------------------------------------------------------------------------------

int32_t SectionCompiler::indexStart(const SectionStep &step) {
  // Opens the subscript in the instruction list; closeIndex() ends it and names the set. What is
  // pushed in between are the index positions.
  code(kOpBegSubscr);
  if (step.name_length < 1) return 9;  // a number cannot name a set or a member
  int32_t kind = 0, k = 0;
  FNDSYM(work_, tpo_, step.name, &kind, &k);
  Index index;
  if (kind == kSymSet) {
    // Remembers how many positions must follow. Keeping these records on a stack lets one @INDEX(
    // stand inside another.
    index = {k, std::max(dims(k), 1), 0};
  } else {
    // If the name is no set it may be a member on its own, which requires the ")" to follow
    // directly. The look ahead uses a copy of the read position, so the parenthesis is still there
    // for the parser.
    int32_t p = tpo_->CMPREADPOS;
    char c = ' ';
    GETKX2(tpo_, "!", tpo_->CMPBUF, &p, &tpo_->CMPLEN, &c);
    int32_t set = 0;
    const int32_t position = FNDPMBR(work_, tpo_, step.name, &set);
    if (c != ')' || position < 1) return 9;
    // The position is known while compiling, so it is pushed as a number and the record is
    // complete with one of one index. FNDPMBR supplies the set the member belongs to.
    code(kOpPushN);
    if (nerr_ == 0 && putIlistNumber(work_, tpo_, position) != 0) nerr_ = kNoMemory;
    *step.lastcod = kOpPushN;
    index = {set, 1, 1};
  }
  indexes_.push_back(index);
  if (!step.push(-1, 0) || !step.push(kTokenIndex, 0)) return 4;
  ++*step.open_depth;
  return 0;
}

int32_t SectionCompiler::indexName(const SectionStep &step) {
  if (indexes_.empty()) return 9;
  Index &index = indexes_.back();
  // Counts the index before it is looked at, so one index too many fails here, while too few are
  // found by closeIndex().
  if (++index.count > index.dims) return 9;
  const int32_t t = dims(index.set) == 0 ? index.set
                                         : getBlkInt(work_, tpo_, tpo_->NDXSTB,
                                                     word(kLXSTUB, index.set) + index.count - 1);
  int32_t position = 0;
  // A member name takes precedence over a loop index of the same name, and becomes a constant at
  // compile time.
  if (nameMatches(t, step.name, step.name_length, &position)) {
    code(kOpPushN);
    if (nerr_ == 0 && putIlistNumber(work_, tpo_, position) != 0) nerr_ = kNoMemory;
    *step.lastcod = kOpPushN;
    return 0;
  }
  // Member-name mode reads a position such as 2 as a name: a name of digits that is neither a
  // member nor an index stands for that position.
  const std::string text = trimmed(step.name, step.name_length);
  // Nine digits fit int32_t in every case, so longer names are not taken as positions.
  if (!text.empty() && text.size() <= 9 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      step.index_slot() == 0) {
    // indexNumber() counts the index itself, so the count made above is taken back first.
    --index.count;
    SectionStep number = step;
    number.real = 0.0;
    for (char c : text) number.real = number.real * 10 + (c - '0');
    return indexNumber(number);
  }
  // A loop index has no fixed value yet; the slot to read it from at run time is compiled instead.
  if (const int32_t slot = step.index_slot(); slot > 0) {
    code(kOpPushX);
    code(slot);
    *step.lastcod = kOpPushX;
    return 0;
  }
  // The name is neither a member nor an index. Positions start at 1, so the 0 pushed here matches
  // no member, and the decision is left to the run.
  code(kOpPushN);
  if (nerr_ == 0 && putIlistNumber(work_, tpo_, 0.0) != 0) nerr_ = kNoMemory;
  *step.lastcod = kOpPushN;
  return 0;
}

int32_t SectionCompiler::indexNumber(const SectionStep &step) {
  if (indexes_.empty()) return 9;
  Index &index = indexes_.back();
  if (++index.count > index.dims) return 9;
  const double v = step.real;
  // A position must be whole to within 1e-12 and small enough for int32_t; whether the set has
  // such a member is not tested here.
  if (std::fabs(v) > kUnknown || std::fabs(v - std::trunc(v)) > 1e-12) return 9;
  code(kOpPushN);
  if (nerr_ == 0 && putIlistNumber(work_, tpo_, v) != 0) nerr_ = kNoMemory;
  *step.lastcod = kOpPushN;
  return 0;
}

// Completes the innermost @INDEX(. Its record is removed even when indexes are missing, so the
// enclosing one is on top again.
int32_t SectionCompiler::closeIndex() {
  if (indexes_.empty()) return 9;
  const Index index = indexes_.back();
  indexes_.pop_back();
  if (index.count < index.dims) return 9;
  // Reset here because this method is not one of the actions run by act(), which would otherwise
  // clear an earlier error.
  nerr_ = 0;
  code(kOpEndSubscr);
  code(kOpIndex);
  code(index.set);
  return nerr_;
}
