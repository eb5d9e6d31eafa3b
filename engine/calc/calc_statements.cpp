// Settings, output, text functions, solution queries, ranking and data statements of the
// statement executor (statement_run.h).
//
// A statement starts on the stack that the previous statement left empty, so its arguments are
// the entries from the bottom up; reference arguments are resolved first (dereference).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/calc/statement_run.h"
#include "engine/core/c_support.h"
#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/output_diversion.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/io/solution_values.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "engine/settings/api_setting_list.h"
#include "engine/settings/engine_params.h"
#include "engine/solve/result_summary.h"
#include "engine/solve/solution_report.h"

namespace {

// Runs statement-level operations on the executor's operand stack: kind_ says what an entry is,
// ref_ holds its text block, variable or row, val_ its number, and top_ the last entry in use. A
// method checks the kinds it needs, copies names and texts into local strings, then calls the
// engine routine and pops its arguments. Text functions instead overwrite an entry with their
// result. endWith reports a failure at once, while defer ties it to an entry, so later steps test
// isSpoilt or raiseIfSpoilt before using a value. Text copies must be made before releaseText or
// releaseTexts gives up the blocks.
constexpr double kIntegerLimit = 2147483640.0;
constexpr int32_t kStatusBarParm = 29;  // STABAR's position in PARMTABLE
constexpr int32_t kNewlineMax = 256;
constexpr int32_t kNameMax = 399;
constexpr int32_t kDivertNameMax = 798;
constexpr int32_t kReleasedState = 2;
constexpr int32_t kDefinedState = 6;

// Drops blanks, raises ASCII letters and stops at the first null character, so "sta bar" becomes
// "STABAR". Other characters pass unchanged.
std::string upperNoBlanks(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') break;
    if (c == ' ') continue;
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return out;
}

// word must be given in capitals. The separate search for a blank is needed because upperNoBlanks
// drops blanks: without it "DE FAULT" would match "DEFAULT".
bool equalsIgnoringCase(const std::string &text, const char *word) {
  return upperNoBlanks(text) == word && text.find(' ') == std::string::npos;
}

// "%.16g" of a number, negative zero as 0.
std::string numberText(double v) {
  char text[32];
  // Negative zero compares equal to 0.0, so this replaces it with positive zero and the text has
  // no minus sign.
  const double shown = v == 0.0 ? 0.0 : v;
  CFMTG16(&shown, text);
  return text;
}

}  // namespace

// ---- @SET and @APISET ----

void StatementRun::setParameter(int32_t n) {
  // Any failure while resolving is reported as kExecBadSet, except kExecNoElement, which keeps its
  // own status.
  if (!resolveArguments()) {
    if (status_ != kExecNoElement) status_ = kExecBadSet;
    return;
  }
  if ((n != 1 && n != 2) || top_ < n) return endWith(kExecBadSet);
  const int32_t name_e = top_ - n + 1;
  if (!isText(name_e) || isSpoilt(name_e)) return endWith(kExecBadSet);
  const std::string name = upperNoBlanks(text(name_e));
  // The name is already copied, so its block can go now if it is the latest text; name must be
  // used from here on, not text(name_e).
  if (isLatestText(ref_[name_e])) releaseText(ref_[name_e]);
  // Only two lengths can succeed: six characters for a parameter name and seven for DEFAULT.
  // Another seven-letter word passes this test but keeps number at 0 and is refused below.
  if (name.size() != 6 && name.size() != 7) return endWith(kExecBadSet);
  int32_t number = 0;
  if (name.size() == 6) PARMFIND(tpo_, name.c_str(), &number);
  // With one argument the statement restores defaults, either for the whole table (DEFAULT) or for
  // the named parameter. DEFAULT with a second argument fails, since its number stays 0.
  if (n == 1) {
    if (name == "DEFAULT") {
      PARMDEFAULTS(tpo_);
    } else if (number == 0) {
      return endWith(kExecBadSet);
    } else {
      PARMRESET(tpo_, &number);
    }
    top_ -= n;
    return;
  }
  const int32_t v = top_;
  if (number == 0 || isText(v)) return endWith(kExecBadSet);
  if (raiseIfSpoilt(v)) return;
  const PARMENTRY &entry = PARMTABLE[number];
  int32_t ivalue = 0;
  double rvalue = val_[v];
  if (entry.type == kParmInt) {
    // The range test must come before the cast, because converting a double outside the int32_t
    // range is undefined. Within range the fraction is cut towards zero: 2.9 gives 2 and -2.9
    // gives -2.
    if (std::fabs(val_[v]) > kIntegerLimit) return endWith(kExecBadSet);
    ivalue = static_cast<int32_t>(std::trunc(val_[v]));
  } else if (entry.type == kParmSpecial) {
    ivalue = 1;
  }
  int32_t refused = 0;
  PARMSET(tpo_, name.c_str(), &ivalue, &rvalue, &refused);
  // The status bar parameter takes effect on screen at once, but only if PARMSET accepted the
  // value; a STAWIN of 0 hides the status window first.
  if (number == kStatusBarParm && refused == 0) {
    if (tpo_->STAWIN == 0) HIDESTATUSWINDOW();
    DISPLAYSTATUSBAR(&tpo_->STABAR);
  }
  top_ -= n;
}

void StatementRun::apiSet(int32_t n) {
  // The one-argument form is handled before resolveArguments and accepts just the text DEFAULT,
  // which clears the stored settings.
  if (n == 1 && top_ >= 1) {
    if (!isText(top_) || !equalsIgnoringCase(text(top_), "DEFAULT")) {
      return endWith(kExecBadApiSet);
    }
    APICLEAR(tpo_);
    top_ -= 1;
    return;
  }
  if (!resolveArguments()) return;
  // Kinds whose val_ is accepted as a number here; references have been resolved by this point,
  // and texts are excluded.
  const auto numeric = [this](int32_t e) {
    const int32_t k = kind_[e];
    return k == XK_NUM || k == XK_ROW || k == XK_VAR || k == XK_UNDEF;
  };
  // The stack must hold exactly three entries: identifier, type word and value. That is why the
  // success path can set top_ to 0 rather than subtract n.
  if (n != 3 || top_ != 3 || !numeric(1) || !isText(2) || !numeric(3)) {
    return endWith(kExecBadApiSet);
  }
  const double id = val_[1];
  const std::string type_text = text(2);
  int32_t type = -1;
  if (equalsIgnoringCase(type_text, "INT")) type = 0;
  if (equalsIgnoringCase(type_text, "DOUBLE")) type = 1;
  // The identifier may miss a whole number by up to 1e-5, to absorb rounding in a computed value:
  // 3.000004 is stored as 3, but 3.0001 is refused. Negative values are refused before rounding.
  if (type < 0 || id < 0 || id > kIntegerLimit || std::fabs(id - std::round(id)) > 1e-5) {
    return endWith(kExecBadApiSet);
  }
  const auto identifier = static_cast<int32_t>(std::round(id));
  int32_t failed = 0;
  APISTORE(work_, tpo_, &identifier, &type, &val_[3], &failed);
  if (failed != 0) return endWith(kExecNoMemory);
  top_ = 0;
}

// ---- @RELEASE and @DIVERT ----

void StatementRun::release() {
  // The entry must still be a variable reference, since ref_ supplies the index whose status is
  // changed; the variable's value is not touched.
  if (top_ < 1 || kind_[top_] != XK_VAR) return endWith(kExecBadRelease);
  putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], ref_[top_], kReleasedState);
  --top_;
}

void StatementRun::divert(int32_t n) {
  // Without arguments the current diversion is ended through DORVRT instead of opening a file.
  if (n == 0) return DORVRT(tpo_);
  if (n > 2 || top_ < n) return endWith(kExecNotText);
  const int32_t name_e = top_ - n + 1;
  if (!isText(name_e) || (n == 2 && !isText(top_))) return endWith(kExecNotText);
  const std::string name = text(name_e);
  const bool append = n == 2 && (text(top_) == "A" || text(top_) == "a");
  // Both strings are already copied into name and append, so the blocks can be released, the last
  // argument's first.
  for (int32_t e = top_; e >= name_e; --e) releaseText(ref_[e]);
  top_ -= n;
  // A longer name would be cut and another file opened: refused as a name that cannot be opened.
  if (name.size() > kDivertNameMax) {
    // The message field is filled with blanks and the copy is limited to its size, so a name
    // longer than the field is shown cut, without overrunning it.
    std::memset(tpo_->MSGTEXT, ' ', sizeof tpo_->MSGTEXT);
    std::memcpy(tpo_->MSGTEXT, name.data(), std::min(name.size(), sizeof tpo_->MSGTEXT));
    return endWith(kExecDivertOpen);
  }
  const auto length = static_cast<int32_t>(name.size());
  int32_t opened = kDivertOpened;
  // Mode "w+" empties an existing file, while "a+" keeps its content and adds at the end; append
  // is set only by a second argument of exactly A or a.
  DODIVE(tpo_, &length, name.c_str(), append ? "a+" : "w+", &opened);
  if (opened == kDivertStackFull) return endWith(kExecDivertNested);
  if (opened == kDivertOpenFailed) return endWith(kExecDivertOpen);
  if (opened != kDivertOpened) return endWith(kExecBadLink);
}

// ---- Output and texts ----

bool StatementRun::resolveArguments() {
  // Stops at the first entry that cannot be resolved, leaving the earlier ones already resolved.
  // Callers treat false as a failure and return.
  for (int32_t e = 1; e <= top_; ++e) {
    if (!dereference(e)) return false;
  }
  return true;
}

void StatementRun::write() {
  // While a data link waits, the items go to its list rather than the output unit. The word just
  // before pos_ is passed as the number of items in one output row.
  if (pending_link_ != 0) return writeToLink(word(pos_ - 1));
  if (!resolveArguments()) return;
  const int32_t saved_width = tpo_->LINLEN;
  // The line width is set one above the longest piece written below, and must be restored on each
  // path out of the loop.
  tpo_->LINLEN = kExecLineMax + 1;
  const int32_t no_line_end = 0;
  for (int32_t e = 1; e <= top_; ++e) {
    // Leaves the loop rather than the method, so that the width is restored and the texts are
    // released after a failure too.
    if (raiseIfSpoilt(e)) break;
    const std::string item = isText(e) ? text(e) : numberText(val_[e]);
    // Long items are sent in pieces of at most kExecLineMax characters, none with a line end, so
    // they join up in the output. An empty text sends nothing.
    for (size_t at = 0; at < item.size(); at += kExecLineMax) {
      const std::string piece = item.substr(at, kExecLineMax);
      const auto length = static_cast<int32_t>(piece.size());
      OUTTXT(tpo_, &tpo_->OUTUNIT, piece.c_str(), &length, &no_line_end);
    }
  }
  tpo_->LINLEN = saved_width;
  top_ = 0;
  releaseTexts();
}

// Replaces the count on top of the stack with a text of that many line breaks; nothing is printed
// until an output function uses that text.
void StatementRun::newline() {
  if (!need(1)) return;
  const int32_t e = top_;
  if (isSpoilt(e)) return;
  if (kind_[e] != XK_NUM) return endWith(kExecNotNumber);
  // Clamping happens before the cast, so large values are harmless: 2.7 gives 2 breaks, -3 gives
  // none and 1000 gives 256.
  const auto n = static_cast<int32_t>(std::clamp(std::trunc(val_[e]), 0.0, double{kNewlineMax}));
  // A link's file takes line feeds; the terminal takes carriage returns too.
  const bool terminal = pending_link_ != 0 ? !pending_line_feeds_
                                           : unitFile(tpo_->OUTUNIT) ==
                                                 unitFile(static_cast<TPOUNIT>(tpo_->TERMUNIT));
  std::string breaks;
  for (int32_t i = 0; i < n; ++i) breaks += terminal ? "\r\n" : "\n";
  const auto length = static_cast<int32_t>(breaks.size());
  const int32_t blk = newText(breaks.data(), length);
  if (blk != 0) setText(e, blk, length);
}

void StatementRun::textLength() {
  if (!need(1)) return;
  const int32_t e = top_;
  if (isSpoilt(e)) return;
  // The val_ of a text entry is its length, so no characters need to be read. A number counts as
  // it would be printed: -0.5 has length 4.
  if (isText(e)) return setNumber(e, val_[e]);
  setNumber(e, static_cast<double>(numberText(val_[e]).size()));
}

void StatementRun::name() {
  if (!need(1)) return;
  const int32_t e = top_;
  if (isSpoilt(e)) return;
  if (kind_[e] != XK_VAR && kind_[e] != XK_ROW) {
    // The number 4 continues the codes 1 to 3 that solutionQuery stores with the same status, so
    // the message can tell which query failed.
    tpo_->MSGINT[1] = 4;
    defer(e, kExecNotReference);
    return;
  }
  char buffer[kNameMax + 1];
  // length goes in as the room available, one less than the buffer, and comes back as the name's
  // length; it is clamped before use as a text size.
  int32_t length = kNameMax;
  if (kind_[e] == XK_VAR) {
    VARNAME(work_, tpo_, &ref_[e], buffer, &length);
  } else {
    ROWNAME(work_, tpo_, &ref_[e], buffer, &length);
  }
  length = std::clamp(length, 0, kNameMax);
  const int32_t blk = newText(buffer, length);
  if (blk != 0) setText(e, blk, length);
}

// Passes the value as either a text or a number, with the other pointer null. The stack is left
// unchanged, so format can call again with the roles swapped.
bool StatementRun::tryFormat(int32_t value_e, int32_t format_e, std::string *out) {
  if (isText(value_e)) {
    const std::string value = text(value_e);
    return formatByText(text(format_e), nullptr, &value, out);
  }
  return formatByText(text(format_e), &val_[value_e], nullptr, out);
}

// The arguments may come in either order: a single text is the format; of two texts the top one
// is tried as the format first.
void StatementRun::format() {
  if (!need(2)) return;
  // x is popped at once but its arrays stay readable; the result, or the mark of a spoilt
  // argument, goes into y, the new top.
  const int32_t x = top_--;
  const int32_t y = top_;
  if (const int32_t m = mergedMark(y, 2); m > 0) return setSpoilt(y, m);
  if (!isText(x) && !isText(y)) {
    tpo_->MSGINT[1] = code_pos_;
    defer(y, kExecBadFormat);
    return;
  }
  std::string out;
  bool formatted = isText(x) && tryFormat(y, x, &out);
  // Reached with x as the value when x is no text or failed as a format. With a number below and a
  // text on top, only the first attempt is made.
  if (!formatted && isText(y)) formatted = tryFormat(x, y, &out);
  if (!formatted) {
    tpo_->MSGINT[1] = code_pos_;
    defer(y, kExecBadFormat);
    return;
  }
  // The result is complete in out, so both source texts can be released before the new one is
  // made, the upper first.
  if (isText(x)) releaseText(ref_[x]);
  if (isText(y)) releaseText(ref_[y]);
  const auto n = static_cast<int32_t>(out.size());
  const int32_t blk = newText(out.data(), n);
  if (blk != 0) setText(y, blk, n);
}

void StatementRun::joinedText(std::string *out) {
  // Stops adding once the limit is reached, so entries beyond it are not examined, even spoilt
  // ones. The final resize cuts the item that crossed the limit.
  for (int32_t e = 1; e <= top_ && out->size() < kExecLineMax; ++e) {
    if (raiseIfSpoilt(e)) return;
    *out += isText(e) ? text(e) : numberText(val_[e]);
  }
  out->resize(std::min<size_t>(out->size(), kExecLineMax));
}

void StatementRun::stopStatement(int32_t code) {
  PRINTB();
  if (!resolveArguments()) return;
  std::string joined;
  joinedText(&joined);
  // joinedText returns nothing, so a spoilt argument shows up only through done_; without this
  // test a box or stop message would still appear.
  if (done_) return;
  auto length = static_cast<int32_t>(joined.size());
  if (code == kOpStop) {
    std::memset(tpo_->MSGTEXT2, ' ', sizeof tpo_->MSGTEXT2);
    // The copy relies on joinedText's limit of kExecLineMax, which must not exceed the size of
    // MSGTEXT2. The rest stays blank, with no terminating null.
    std::memcpy(tpo_->MSGTEXT2, joined.data(), joined.size());
    top_ = 0;
    releaseTexts();
    return endWith(kExecStop);
  }
  if (code == kOpOkBox) {
    // The lowest bit of the PAWS result means the user asked to interrupt; the stack and texts are
    // still cleared afterwards.
    SIGBOXF(joined.c_str(), &length);
  } else if ((PAWS(tpo_, joined.c_str(), &length, &length) & 1) != 0) {
    endWith(kExecUserInterrupt);
  }
  top_ = 0;
  releaseTexts();
}

void StatementRun::solutionReport(int32_t n) {
  if (top_ < n) return endWith(kExecBadSolu);
  int32_t mode = 1;
  bool have_mode = false;
  bool have_header = false;
  std::string header;
  std::string object;
  // Arguments are recognised by kind, not position, so references are not resolved here: their
  // names are wanted. A second number or second text is refused, while a later reference replaces
  // an earlier one as the object.
  for (int32_t e = top_ - n + 1; e <= top_; ++e) {
    if (kind_[e] == XK_NUM && !have_mode) {
      // Clamped before the cast to stay within int32_t; without a number the mode stays 1.
      mode = static_cast<int32_t>(std::trunc(std::clamp(val_[e], -kIntegerLimit, kIntegerLimit)));
      have_mode = true;
    } else if (isText(e) && !have_header) {
      header = text(e).substr(0, kExecLineMax);
      have_header = true;
      if (isLatestText(ref_[e])) releaseText(ref_[e]);
    } else if (kind_[e] == XK_ATTREF) {
      object = nameTableEntry(work_, tpo_, tpo_->ATTRNAMES, ref_[e]);
    } else if (kind_[e] == XK_ROWREF) {
      object = nameTableEntry(work_, tpo_, tpo_->ROWNAMES, ref_[e]);
    } else if (kind_[e] == XK_VAR) {
      char buffer[kNameMax + 1];
      int32_t length = kNameMax;
      VARNAME(work_, tpo_, &ref_[e], buffer, &length);
      object.assign(buffer, static_cast<size_t>(std::clamp(length, 0, kNameMax)));
    } else {
      tpo_->MSGINT[1] = code_pos_;
      return endWith(kExecBadSolu);
    }
  }
  const int32_t saved_terse = tpo_->TERSEO;
  // Terse output is switched off for the duration of the report and put back afterwards.
  tpo_->TERSEO = 0;
  RESULTSUMMARY(work_, tpo_);
  const auto header_length = static_cast<int32_t>(header.size());
  const auto name_length = static_cast<int32_t>(object.size());
  const int32_t messages_allowed = -1;
  OUTSOL(work_, tpo_, &mode, header.c_str(), &header_length, object.c_str(), &name_length,
         &messages_allowed);
  tpo_->TERSEO = saved_terse;
  top_ -= n;
  PRINTB();
}

// @DUAL, @RANGEU and @RANGED of a variable or row reference.
void StatementRun::solutionQuery(int32_t code) {
  if (!need(1)) return;
  const int32_t e = top_;
  if (code == kOpDual && isText(e)) return endWith(kExecTextArithmetic);
  if (isSpoilt(e)) return;
  const bool variable = kind_[e] == XK_VAR;
  if (!variable && kind_[e] != XK_ROW) {
    tpo_->MSGINT[1] = code == kOpDual     ? 1
                      : code == kOpRangeU ? 2
                                          : 3;  // the query, for the message
    defer(e, kExecNotReference);
    return;
  }
  const int32_t raw = 0;
  double value = 0.0;
  double dual = 0.0;
  if (code == kOpDual) {
    // Duals need DUALCO of at least 1, while the range queries below need exactly 2: with 1, @DUAL
    // works and @RANGEU is deferred as kExecNoRanges.
    if (tpo_->DUALCO < 1) return endWith(kExecNoDuals);
    if (variable) {
      GETVSOL(work_, tpo_, &ref_[e], &value, &dual, &raw);
    } else {
      GETRSOL(work_, tpo_, &ref_[e], &value, &dual, &raw);
    }
    return setNumber(e, dual);
  }
  // Range values are computed only when range analysis is on, so without it there are none to
  // look for; with it they belong to the generated model's columns and rows.
  if (tpo_->DUALCO != 2) {
    defer(e, kExecNoRanges);
    return;
  }
  if (!GETRANGE(work_, tpo_, variable, code == kOpRangeU, ref_[e], &value)) {
    return endWith(kExecRangesUnavailable);
  }
  setNumber(e, value);
}

// ---- @RANK ----

// Ranks the members of the result attribute's set by the key attributes (ascending, ties broken
// by the further keys) and fixes each element at its rank.
void StatementRun::rank(int32_t keys_pos) {
  const int32_t k = word(keys_pos);
  // The code holds the key count followed by the keys, so with keys_pos 10 and two keys, the keys
  // are at 11 and 12 and execution resumes at 13. A negative count skips nothing.
  pos_ = keys_pos + 1 + std::max(k, 0);
  if (!need(1)) return;
  const int32_t result = ref_[top_];
  int32_t set = blockIntAt(work_, tpo_, tpo_->IDOWNR, result);
  int32_t failed = 0;
  EVLATT(work_, tpo_, &set, &failed);
  if (failed != 0 || k < 1) {
    tpo_->MSGINT[1] = set;
    return endWith(failed != 0 ? kExecSetNotAllocated : kExecBadDomainUse);
  }
  const int32_t m = setMembers(work_, tpo_, set);
  const int32_t attributes =
      setTableInt(work_, tpo_, set + 1, kLASTUB) - setTableInt(work_, tpo_, set, kLASTUB);
  const int32_t first_variable = setTableInt(work_, tpo_, set, kINANTR);
  // Variables are stored member by member, with a member's attributes side by side. If
  // first_variable is 100, the set has three attributes and the attribute is one past kLASTUB,
  // member 2 gives 100 + 3 + 1 = 104.
  const auto variable = [&](int32_t attribute, int32_t member) {
    return first_variable + (member - 1) * attributes + attribute -
           setTableInt(work_, tpo_, set, kLASTUB);
  };
  int32_t ranks = 0;
  int32_t first_key = 0;
  int32_t further = 0;
  // With a single key or an empty set the product is 0, so at least one element is requested for
  // the block.
  const int32_t further_count = std::max(m * (k - 1), 1);
  const auto release = [&] {
    RLSBLK(tpo_, &ranks);
    RLSBLK(tpo_, &first_key);
    RLSBLK(tpo_, &further);
  };
  // Evaluation stops at the first refusal, and release then runs over all three handles; later
  // exits must call it too.
  if (setBlock(work_, tpo_, kTypeDouble, std::max(m, 1), &ranks) != kBlkGranted ||
      setBlock(work_, tpo_, kTypeDouble, std::max(m, 1), &first_key) != kBlkGranted ||
      setBlock(work_, tpo_, kTypeDouble, further_count, &further) != kBlkGranted) {
    release();
    return endWith(kExecNoMemory);
  }
  for (int32_t i = 1; i <= m; ++i) {
    putBlkDbl(work_, tpo_, first_key, i,
              blockDblAt(work_, tpo_, tpo_->VARPRIMAL, variable(word(keys_pos + 1), i)));
    for (int32_t key = 2; key <= k; ++key) {
      // Further keys lie in rows per member: with three keys, member 2's second key goes to 1 * 2
      // + 2 - 1 = 3. The product is formed in 64 bits so that a large set cannot overflow it.
      putBlkDbl(work_, tpo_, further, int64_t{i - 1} * (k - 1) + key - 1,
                blockDblAt(work_, tpo_, tpo_->VARPRIMAL, variable(word(keys_pos + key), i)));
    }
  }
  const int32_t further_keys = k - 1;
  // The raw pointers are taken after the three blocks are allocated and filled, so none of those
  // requests falls between taking and using them.
  const auto *values = reinterpret_cast<const double *>(blkBytes(work_, tpo_, first_key));
  const auto *keys = reinterpret_cast<const double *>(blkBytes(work_, tpo_, further));
  auto *out = reinterpret_cast<double *>(blkBytes(work_, tpo_, ranks));
  if (CRANK(&m, values, &further_keys, keys, out) == 0) {
    release();
    return endWith(kExecNoMemory);
  }
  // Ranks are written back only after the keys were copied and ranked, so the result attribute may
  // itself be a key. Each variable also gets the defined status, and pass_ - 1 in kVarInt1.
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t j = variable(result, i);
    putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, j, getBlkDbl(work_, tpo_, ranks, i));
    putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j, kDefinedState);
    putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], j, pass_ - 1);
  }
  release();
  --top_;
}
