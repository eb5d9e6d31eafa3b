/*
 * Compiles plain row models with a state machine: the current state lists the tokens that may come
 * next, GETSYM reads one of them, and the state it leads to decides which instruction words are
 * written. ROWCOMP returns after one finished row or declaration, so the caller passes the same
 * state variable back until the status is kRowCompilerAtEnd. What must outlast a call (text
 * cursors, name tables, instruction list) lives in the TPOTYPE; the pending coefficient, relation
 * and keyword live in a RowCall and start afresh each time. The instructions are in stack order,
 * operands before their operation.
 */
#include "engine/language/row_compiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_text.h"
#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "engine/core/text_input.h"
#include "engine/core/workmem.h"
#include "engine/language/ilist.h"
#include "engine/language/model_scanner.h"
#include "engine/language/text_snapshot.h"

namespace {

// The values are the one-based places of the texts in rowTokens(), and transitions() writes them
// as bare numbers, so a text inserted in the middle shifts both. Places 7 to 9 (the ST forms) and
// 16 (TITLE) appear only in transitions().
enum RowTok : int32_t {
  kNumber = 1,
  kName = 2,
  kPlus = 3,
  kMinus = 4,
  kMax = 5,
  kMin = 6,
  kEnd = 10,
  kLe = 11,
  kLt = 12,
  kEq = 13,
  kGe = 14,
  kGt = 15,
  kInt = 17,
  kGin = 18,
  kFree = 19,
  kSub = 20,
  kSlb = 21,
  kMaximize = 22,
  kMinimize = 23,
};

// The declaration keywords match the start of a longer word ("INTEGER", "FREEDOM"): the scanner
// takes a trailing "*" as "the rest of the word may follow", and the compiler skips that rest.
const TokenTable &rowTokens() {
  static const TokenTable table =
      makeTokenTable({"!1",        "!2",   "+",     "-",    "MAX",  "MIN",      "S.T.",    "ST",
                      "SUBJECTTO", "END",  "<=",    "<",    "=",    ">=",       ">",       "TITLE",
                      "INT*",      "GIN*", "FREE*", "SUB*", "SLB*", "MAXIMIZE", "MINIMIZE"});
  return table;
}

bool skipsRestOfWord(int32_t t) {
  return t >= kInt && t <= kSlb;
}

// `token` is a place in rowTokens() and `next` a state from 2 to 15; state 1 is entered only by
// the caller or after a row label.
struct Transition {
  int32_t token;
  int32_t next;
};

// Per state the candidates in the order they are tried, with the state each leads to.
const std::vector<Transition> &transitions(int32_t state) {
  // Indexed by state, with entry 0 empty because states count from 1. Where keywords and names
  // (token 2) are both allowed, the keywords come first, so END is tried as a keyword before it
  // can pass for a variable.
  static const std::array<std::vector<Transition>, 16> table = {{
      {},
      {{1, 9}, {22, 2}, {23, 2}, {16, 11}, {10, 5}, {5, 2}, {6, 2}, {2, 3}, {4, 10}, {3, 10}},
      {{10, 5}, {1, 9}, {7, 4}, {8, 4}, {9, 4}, {2, 3}, {3, 10}, {4, 10}},
      {{3, 8}, {4, 8}, {11, 6}, {12, 6}, {13, 6}, {14, 6}, {15, 6}, {7, 4}, {8, 4}, {9, 4}},
      {{10, 5}, {1, 9}, {2, 3}, {3, 10}, {4, 10}},
      {{10, 5}, {17, 12}, {18, 12}, {19, 12}, {20, 12}, {21, 12}},
      {{1, 7}, {3, 10}, {4, 10}},
      {{10, 5}, {1, 9}, {2, 3}, {3, 10}, {4, 10}},
      {{1, 9}, {2, 3}, {3, 10}, {4, 10}},
      {{2, 3}},
      {{1, 9}, {2, 3}, {3, 10}, {4, 10}},
      {{1, 9}, {22, 2}, {23, 2}, {5, 2}, {6, 2}, {2, 3}, {4, 10}, {3, 10}},
      {{2, 13}, {1, 14}},
      {{17, 12}, {18, 12}, {19, 12}, {20, 12}, {21, 12}, {1, 14}, {3, 15}, {4, 15}},
      {{17, 12}, {18, 12}, {19, 12}, {20, 12}, {21, 12}},
      {{1, 14}, {3, 15}, {4, 15}},
  }};
  return table[static_cast<size_t>(state)];
}

// Marks a call that has met neither an objective keyword nor a relation; state 6 tests it to
// refuse a second relation.
constexpr int32_t kNoRow = -16;
constexpr int32_t kNoMemory = 41;
constexpr int32_t kLongestTitle = 800;

bool integral(double v) {
  return std::fabs(v - std::nearbyint(v)) <= 1e-8;
}

// The working values and emitters of one call.
struct RowCall {
  WORKAREA *work;
  TPOTYPE *tpo;
  // Once this is non-zero, put() and number() write nothing more, so a run of emitting calls needs
  // no check after each one.
  int32_t status = 0;
  int32_t row_type = kNoRow;
  // The signed factor of the term being read. term() sets it back to 1, so a name without a number
  // counts once.
  double coefficient = 1.0;
  int32_t terms = 0;
  bool relation = false;
  int32_t keyword = 0;

  void put(int32_t word) {
    if (status == 0 && putIlistWord(work, tpo, word) != 0) status = kNoMemory;
  }
  void number(double v) {
    put(kOpPushN);
    if (status == 0 && putIlistNumber(work, tpo, v) != 0) status = kNoMemory;
  }
  void endRow(int32_t type) {
    put(kOpEndRow);
    put(type);
  }
  // Looks at the next character on a copy of the read position and puts CMPLINE back, so that
  // consume() can still take that same character.
  char peek() const {
    int32_t p = tpo->CMPREADPOS;
    const int32_t line = tpo->CMPLINE;
    char c = ' ';
    GETKX2(tpo, " ", tpo->CMPBUF, &p, &tpo->CMPLEN, &c);
    tpo->CMPLINE = line;
    return c;
  }
  void consume() {
    char c = ' ';
    GETKX2(tpo, " ", tpo->CMPBUF, &tpo->CMPREADPOS, &tpo->CMPLEN, &c);
  }

  void label(const char *name, int32_t length);
  int32_t variable(const char *name, int32_t length);
  void term(const char *name, int32_t length);
  void rightHandSide(double r);
  void declaration(double v);
  void title();
};

void RowCall::label(const char *name, int32_t length) {
  // Takes the ")" that peek() saw.
  consume();
  int32_t kind = 0, entry = 0;
  FNDSYM(work, tpo, name, &kind, &entry);
  if (kind != kSymNone) {
    std::snprintf(tpo->MSGTEXT2, sizeof tpo->MSGTEXT2, "%.*s", length, name);
    status = 27;
    return;
  }
  put(kOpRowName);
  if (status != 0) return;
  // The number the name will have once inserted. The tables are grown before the insertion: label
  // 1 makes room for 64 entries, label 65 for 130.
  const int32_t r = tpo->ROWNAMES.COUNT + 1;
  if (r > tpo->ROWNCAP) {
    const int32_t cap = std::max(64, 2 * r);
    if (setBlock(work, tpo, kTypeInt, cap, &tpo->ROWNSTART) != kBlkGranted ||
        setBlock(work, tpo, kTypeInt, cap, &tpo->ROWNDIM) != kBlkGranted) {
      status = kNoMemory;
      return;
    }
    tpo->ROWNCAP = cap;
  }
  if (insertName(work, tpo, tpo->ROWNAMES, name, length) != 0) {
    status = kNoMemory;
    return;
  }
  // A plain row has no index domain: dimension 0, and a start at the next free place without
  // claiming any.
  putBlkInt(work, tpo, tpo->ROWNSTART, r, tpo->ROWDOMCNT + 1);
  putBlkInt(work, tpo, tpo->ROWNDIM, r, 0);
  // Completes the kOpRowName written above, whose operand is the label's number.
  put(r);
}

// The number of the scalar variable of that name, entered when new; 0 after a status.
int32_t RowCall::variable(const char *name, int32_t length) {
  int32_t kind = 0, entry = 0;
  FNDSYM(work, tpo, name, &kind, &entry);
  if (kind == kSymScalar) return entry;
  if (kind != kSymNone) {
    status = 1;
    return 0;
  }
  // Scalars share the capacity with the NVARTOP other variables. The doubling stops at MAXINT so
  // that it cannot overflow.
  if (tpo->SCLNAMES.COUNT + tpo->NVARTOP >= tpo->VARCAP) {
    const int32_t growth = tpo->VARCAP > MAXINT / 2 ? MAXINT : 2 * tpo->VARCAP;
    int32_t st = 0;
    VARSPC(work, tpo, &growth, &st);
    if (st != 0) {
      status = kNoMemory;
      return 0;
    }
  }
  if (insertName(work, tpo, tpo->SCLNAMES, name, length) != 0) {
    status = kNoMemory;
    return 0;
  }
  putBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], tpo->SCLNAMES.COUNT, 0);
  return tpo->SCLNAMES.COUNT;
}

// For "3 X - 2 Y" this writes 3, X, kOpMul for the first term, then 2, Y, kOpMul, kOpSub for the
// second. Magnitudes are pushed and the sign goes into the joining operation; a negative first
// term has nothing to be taken from and gets kOpNegate instead.
void RowCall::term(const char *name, int32_t length) {
  const double c = coefficient;
  coefficient = 1.0;
  // A term with coefficient 0 is left out and does not enter a new variable, but a name already
  // used for something other than a scalar is still an error.
  if (c == 0.0) {
    int32_t kind = 0, entry = 0;
    FNDSYM(work, tpo, name, &kind, &entry);
    if (kind != kSymNone && kind != kSymScalar) status = 1;
    return;
  }
  const int32_t v = variable(name, length);
  if (status != 0) return;
  const bool unit = std::fabs(c) == 1.0;
  if (!unit) number(std::fabs(c));
  put(kOpPushV);
  put(v);
  if (!unit) put(kOpMul);
  if (terms++ == 0) {
    if (c < 0.0) put(kOpNegate);
  } else {
    put(c <= 0.0 ? kOpSub : kOpAdd);
  }
}

// Moves the right-hand side over to the left. "X <= -5" ends with 5, kOpNegate, kOpSub and the row
// end; the sign comes from the pending coefficient and r gives only the magnitude.
void RowCall::rightHandSide(double r) {
  number(std::fabs(r));
  if (coefficient < 0.0) put(kOpNegate);
  put(kOpSub);
  endRow(row_type);
}

void RowCall::declaration(double v) {
  if (keyword == kSub || keyword == kSlb) {
    number(v);
    put(keyword == kSub ? kOpSubnd : kOpSlbnd);
    endRow(kRowDeclare);
    return;
  }
  if (keyword == kFree) return;
  // The number counts scalars in the order they were entered, so it must lie between 1 and their
  // count; "INT 3" declares the first three, each with its own row end.
  if (!integral(v) || v < 1.0 || v > tpo->SCLNAMES.COUNT) {
    status = 1;
    return;
  }
  const int32_t n = static_cast<int32_t>(std::nearbyint(v));
  for (int32_t i = 1; i <= n && status == 0; ++i) {
    put(kOpPushV);
    put(i);
    put(keyword == kInt ? kOpBin : kOpGin);
    endRow(kRowDeclare);
  }
}

// The title is the rest of the current line as it stands in the buffer.
void RowCall::title() {
  std::string text;
  for (int32_t p = tpo->CMPREADPOS + 1; p <= tpo->CMPLEN; ++p) {
    const char c = tpo->CMPBUF[p - 1];
    if (c == '\0') break;  // the marker of the next line
    // Characters past the limit are dropped but still stepped over, so they are not compiled as
    // model text.
    if (static_cast<int32_t>(text.size()) < kLongestTitle) text += c;
    tpo->CMPREADPOS = p;
  }
  const size_t last = text.find_last_not_of(' ');
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t st = 0;
  SETTITLE(work, tpo, text.c_str(), &length, &st);
  if (st != 0) status = kNoMemory;
}

// The states in which a row may begin, and so the only ones where a name or whole number before
// ")" is a label: the start, after MAX or MIN, after ST, and after a finished constraint.
bool rowStart(int32_t previous) {
  return previous == 1 || previous == 2 || previous == 4 || previous == 7;
}

}  // namespace

void ROWCOMP(WORKAREA *work, TPOTYPE *tpo, int32_t *state, int32_t *errpos, int32_t *status) {
  RowCall call{work, tpo};
  if (reserveIlist(work, tpo) != 0) {
    *status = kNoMemory;
    return;
  }
  call.put(kOpBegRow);
  const TokenTable &tokens = rowTokens();
  const int32_t end = modelTextLength(work, tpo);
  const int32_t no_separator = -1;
  bool marked = false;
  while (call.status == 0) {
    if (reserveIlist(work, tpo) != 0) {
      call.status = kNoMemory;
      break;
    }
    if (tpo->TRACELVL >= 4) {
      outputLine(tpo, tpo->OUTUNIT,
                 " CALL GETSYM, ISTATE, MFREE= " + std::to_string(*state) + " " +
                     std::to_string(tpo->BLK.MEMFREE));
    }
    const std::vector<Transition> &row = transitions(*state);
    std::vector<int32_t> candidates;
    for (const Transition &t : row) candidates.push_back(t.token);
    const int32_t count = static_cast<int32_t>(candidates.size());
    const int32_t cursor = tpo->CMPTXTPOS;
    int32_t m = 0, integer = 0, name_length = 0, text_length = 0, scan = 0;
    double value = 0.0;
    char name[64];
    char text[kTextItemMax];
    GETSYM(work, tpo, &tpo->TEXTBLK, &tpo->CMPTXTPOS, &end, tokens.texts.c_str(),
           tokens.starts.data(), candidates.data(), &count, &m, &integer, &value, name,
           &name_length, text, &text_length, &no_separator, errpos, &scan);
    // The first token of each call gets a line mark, later ones only when the line has advanced.
    // The mark follows GETSYM, which moves CMPLINE, and precedes the words the token itself
    // produces.
    if (!marked || tpo->CMPLINE > tpo->CMPMARKLN) {
      call.put(kOpLineMark);
      call.put(tpo->CMPLINE);
      tpo->CMPMARKLN = tpo->CMPLINE;
      marked = true;
    }
    if (m == -1) {
      *status = kRowCompilerAtEnd;
      return;
    }
    if (tpo->TRACELVL >= 4) {
      outputLine(tpo, tpo->OUTUNIT,
                 " BACK FROM GETSYM: SYM INDEX, DVAL, KWRK200B, NERR= " + std::to_string(m) + " " +
                     std::to_string(value) + " " + std::string(name, 8) + " " +
                     std::to_string(scan));
    }
    if (scan > 0) {
      // Puts the cursor back before the token that failed; *state is also still unchanged.
      tpo->CMPTXTPOS = cursor;
      *status = scan + 35;
      return;
    }
    // No candidate matched, which is a syntax error.
    if (m == 0) {
      *status = 1;
      return;
    }
    const int32_t previous = *state;
    // m is the one-based place among the candidates. `row` still refers to the old state's list
    // after *state changes, so both lookups hit the same entry.
    const int32_t t = row[static_cast<size_t>(m - 1)].token;
    *state = row[static_cast<size_t>(m - 1)].next;
    if (tpo->TRACELVL >= 2) {
      outputLine(tpo, tpo->OUTUNIT, "NEXT COMPILER STATE= " + std::to_string(*state));
      PRINTB();
    }
    // INT has matched the start of INTEGER; the remaining "EGER" must go, or it would be read as a
    // variable name.
    if (skipsRestOfWord(t)) {
      const int32_t keep_line = -1;
      int32_t skipped = 0;
      SKPMODWRD(work, tpo, &tpo->TEXTBLK, &tpo->CMPTXTPOS, &end, &keep_line, &skipped);
    }
    switch (*state) {
      case 1:
      case 5:
        break;
      case 2:
        call.row_type = (t == kMax || t == kMaximize) ? kRowMaximize : kRowMinimize;
        call.coefficient = 1.0;
        break;
      case 3:
        // In "COST) 2 X" the name is a label and the machine goes back to state 1 to read the row
        // proper; otherwise the name is a term.
        if (rowStart(previous) && call.peek() == ')') {
          call.label(name, name_length);
          *state = 1;
        } else {
          call.term(name, name_length);
        }
        break;
      // ST closes the objective. The next call resumes in state 4 with the first constraint.
      case 4:
        call.endRow(call.row_type);
        *status = call.status;
        return;
      case 6:
        // An objective keyword has set row_type as well, so a relation inside the objective is
        // refused here too.
        if (call.row_type != kNoRow) {
          call.status = 12;
          break;
        }
        // Strict and non-strict relations give the same row type.
        call.row_type = (t == kLe || t == kLt) ? kRowLess : t == kEq ? kRowEqual : kRowGreater;
        call.relation = true;
        call.coefficient = 1.0;
        break;
      case 7:
        call.rightHandSide(value);
        *status = call.status;
        return;
      case 8:
        if (t == kMinus) call.coefficient = -1.0;
        break;
      case 9:
        // A signed right-hand side arrives by way of the sign state: ">= -5" runs through 6, 10
        // and 9. The state is set to 7 by hand so that the next call starts a new row, as after an
        // unsigned number.
        if (call.relation) {
          *state = 7;
          call.rightHandSide(value);
          *status = call.status;
          return;
        }
        // A numeric label such as "3)" is skipped and leaves nothing in the instruction list.
        if (rowStart(previous) && call.peek() == ')' && integral(value)) {
          call.consume();
          *state = 1;
        } else {
          // A pending -1 is the sign just read, so "- 2 Y" gives the coefficient -2.
          call.coefficient = call.coefficient == -1.0 ? -value : value;
        }
        break;
      case 10:
      case 15:
        // Signs multiply, so two minus signs in a row cancel.
        if (t == kMinus) call.coefficient = -call.coefficient;
        break;
      case 11:
        call.title();
        break;
      case 12:
        call.keyword = t;
        call.coefficient = 1.0;
        break;
      case 13: {
        int32_t kind = 0, entry = 0;
        FNDSYM(work, tpo, name, &kind, &entry);
        // A declaration does not create variables; the name must already have been entered by a
        // row.
        if (kind != kSymScalar) {
          call.status = 1;
          break;
        }
        call.put(kOpPushV);
        call.put(entry);
        // SUB and SLB still need their bound, so the loop goes on with the variable pushed; the
        // other keywords are complete here.
        if (call.keyword == kSub || call.keyword == kSlb) break;
        call.put(call.keyword == kInt ? kOpBin : call.keyword == kGin ? kOpGin : kOpFree);
        call.endRow(kRowDeclare);
        *status = call.status;
        return;
      }
      case 14:
        // "SLB X -5" passes state 15, which made the coefficient -1, so the bound is handed on as
        // -5.
        call.declaration(call.coefficient < 0.0 ? -value : value);
        *status = call.status;
        return;
      // Every state the table leads to has its case above, so a new state needs one as well or it
      // ends here.
      default:
        showMessage(tpo, 9999);
        call.status = 1;
        break;
    }
  }
  *status = call.status;
}
