#include "engine/generator/compile_driver.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/core/engine_init.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/name_hash.h"
#include "engine/core/output_diversion.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/standin_services.h"
#include "engine/core/text_input.h"
#include "engine/core/workmem.h"
#include "engine/generator/generation_snapshot.h"
#include "engine/generator/stop_requests.h"
#include "engine/language/comment_check.h"
#include "engine/language/ilist.h"
#include "engine/language/ilist_listing.h"
#include "engine/language/model_compiler.h"
#include "engine/language/model_scanner.h"
#include "engine/language/row_compiler.h"
#include "engine/language/set_store.h"
#include "engine/language/text_snapshot.h"

namespace {

constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kInternalErrorMessage = 172;
constexpr int32_t kLongestMemberText = 800;

// Run error code k (1..107) gives message kRunErrorMessages[k]; -1 marks the codes that have no
// message of their own. Code 17 (no ranges yet, as before the first solve) names the missing
// solve.
constexpr std::array<int16_t, 108> kRunErrorMessages = {
    -1,  65,  70,  269, 67,  69,  -1,  -1,  71,  279, 73,  74,  75,  64,  -1,  68,  87,  104,
    225, 175, 140, 221, 0,   217, 184, 222, 236, 216, 212, 257, 258, 261, 90,  109, 262, 267,
    268, 33,  143, 226, 149, 30,  48,  53,  227, 54,  164, 34,  36,  27,  163, 177, 154, 40,
    159, 102, 133, 141, 142, 167, 162, 166, 126, 38,  45,  124, 16,  55,  56,  57,  29,  156,
    59,  138, 139, 7,   144, 107, 283, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296,
    297, 298, 299, 300, 301, 302, 312, 313, 314, 320, 85,  255, 306, 183, 224, 105, 149, 47};

void stubStructuralRun(WORKAREA *, TPOTYPE *, const int32_t *, const int32_t *, const int32_t *,
                       const int32_t *, int32_t *, int32_t *, int32_t *, int32_t *unfinished,
                       int32_t *, int32_t *, int32_t *, int32_t *status) {
  *unfinished = 1;
  *status = kStructuralRunMissing;
}

StructuralRun structuralRun(const TPOTYPE *tpo) {
  const StructuralRun run = tpo->SERVICES.structural_run;
  return run != nullptr ? run : stubStructuralRun;
}

void trace(TPOTYPE *tpo, int32_t level, const std::string &text) {
  if (tpo->TRACELVL >= level) outputLine(tpo, tpo->OUTUNIT, text);
}

int32_t variableCount(const TPOTYPE *tpo) {
  return tpo->SCLNAMES.COUNT + tpo->NVARTOP;
}

// The common regeneration test against the copy of the text in snapshot slot.
int32_t needAgain(WORKAREA *work, TPOTYPE *tpo, int32_t slot) {
  if (tpo->MREGEN > 1) return kTrue;
  if (tpo->TXTSNAPBLK[slot] <= 0) return kTrue;
  if ((PARCHG(tpo) & 1) != 0) return kTrue;
  if (tpo->LOWMEM > 0) return kTrue;
  if ((SAMTXT(work, tpo, &tpo->TXTSNAPBLK[slot], &tpo->TXTSNAPLEN[slot]) & 1) == 0) return kTrue;
  if (tpo->MREGEN == 1 && tpo->NEXTINPUT > 0) return kTrue;
  return kFalse;
}

// Polls for a stop request; true after its message when one is set.
bool stopped(TPOTYPE *tpo) {
  const int32_t message = stopMessage(CHKINT(tpo));
  if (message == 0) return false;
  showMessage(tpo, message);
  return true;
}

// Posts the compiled variable count to the status window (code 1, or -1 with a forced refresh),
// unless a CALC section has generated the model since the compile began: the window then keeps
// the generated model's variables, which the compiled count (parameters included) would replace.
void postCompiledVariables(TPOTYPE *tpo, int32_t code) {
  if (tpo->NMODVARS == 0) STATUPD(&tpo->HOSTCTX, &code, &tpo->NVARS);
}

// The solver-library model of the compiled model starts empty: the old one is deleted and, while
// an environment exists, a new one is created. False when that failed.
bool freshSolverModel(TPOTYPE *tpo) {
  return CRTMODEL(tpo) == 0 || tpo->SOLVENV == nullptr;
}

// Decides the syntax of the text while it is taken to be in the modelling language: a text that
// begins with MIN or MAX not followed by "=", or one that reads as nothing but comment although
// it is longer than 3 characters, is in the row syntax when the host confirms.
void detectSyntax(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->ROWSYNTAX != 0) return;
  const char *text = blkBytes(work, tpo, tpo->TEXTBLK);
  const int32_t end = modelTextLength(work, tpo);
  const int32_t no = 0, yes = 1;
  char quote = '\0';
  int32_t position = 0;
  auto next = [&]() {
    char c = ' ';
    NXTTXTCH(tpo, "!", &quote, text, &position, &end, &no, &c);
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  };
  std::string first;
  for (int k = 0; k < 3; ++k) first += next();
  if ((first == "MIN" || first == "MAX") && next() != '=' && (MARKASZUNKAMODEL(tpo) & 1) != 0) {
    SETSYNTAX(tpo, &yes);
  }
  if (tpo->ROWSYNTAX == 0 && first[0] == ' ' && end > 3 && (MARKASZUNKAMODEL(tpo) & 1) != 0) {
    SETSYNTAX(tpo, &yes);
  }
}

// Cuts a block to count elements of the given type (and its capacity with it); a block that is
// absent, empty or without spare room stays.
void trimBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t count, int32_t *blk,
               int32_t *capacity = nullptr) {
  if (*blk == 0 || count < 1) return;
  if (capacity != nullptr && *capacity <= count) return;
  if (setBlock(work, tpo, type, count, blk) == kBlkGranted && capacity != nullptr) {
    *capacity = count;
  }
}

void trimNames(WORKAREA *work, TPOTYPE *tpo, NAMETAB &table) {
  int32_t units = table.CAP;
  trimBlock(work, tpo, kTypeName, table.COUNT * tpo->NAMEWIDTH, &table.NAMBLK, &units);
  if (units == table.COUNT * tpo->NAMEWIDTH) table.CAP = table.COUNT;
}

void trimTables(WORKAREA *work, TPOTYPE *tpo) {
  trimBlock(work, tpo, kTypeInt, tpo->NUMINS, &tpo->INSBLK, &tpo->INSCAP);
  trimNames(work, tpo, tpo->MEMBNAMES);
  trimBlock(work, tpo, kTypeInt, tpo->NDXSTBCNT, &tpo->NDXSTB, &tpo->NDXSTBCAP);
  const int32_t row_names = tpo->ROWNAMES.COUNT;
  if (row_names >= 1 && row_names < tpo->ROWNCAP) {
    int32_t dims = tpo->ROWNCAP, starts = tpo->ROWNCAP;
    trimBlock(work, tpo, kTypeInt, row_names, &tpo->ROWNDIM, &dims);
    trimBlock(work, tpo, kTypeInt, row_names, &tpo->ROWNSTART, &starts);
    if (dims == row_names && starts == row_names) tpo->ROWNCAP = row_names;
  }
  trimBlock(work, tpo, kTypeInt, tpo->ROWDOMCNT, &tpo->ROWDOMBLK, &tpo->ROWDOMCAP);
  trimBlock(work, tpo, kTypeInt, tpo->NDRVELCNT, &tpo->NDRVEL, &tpo->NDRVELCAP);
  trimBlock(work, tpo, kTypeInt, tpo->PARLSTCNT, &tpo->PARLST, &tpo->PARLSTCAP);
  trimNames(work, tpo, tpo->ATTRNAMES);
  trimBlock(work, tpo, kTypeInt, tpo->NATTR, &tpo->IDOWNR);
  trimNames(work, tpo, tpo->ROWNAMES);
  trimNames(work, tpo, tpo->SUBNAMES);
  trimBlock(work, tpo, kTypeInt, 2 * tpo->NUMSUBM, &tpo->SUBMPTR);
  trimBlock(work, tpo, kTypeInt, tpo->NRTSTART, &tpo->RTSTARTBLK);
  trimBlock(work, tpo, kTypeInt, tpo->NRTDATA, &tpo->RTDATABLK);
}

// Duplicate found: the member's text, its length and the set go to the message arguments.
void reportDuplicate(TPOTYPE *tpo, int32_t set, const std::string &member) {
  const std::string text = member.substr(0, kLongestMemberText);
  std::snprintf(tpo->MSGTEXT2, sizeof tpo->MSGTEXT2, "%s", text.c_str());
  tpo->MSGINT[1] = static_cast<int32_t>(text.size());
  tpo->MSGINT[2] = set;
  showMessage(tpo, 315);
}

bool primitiveDuplicate(WORKAREA *work, TPOTYPE *tpo, int32_t s) {
  const int32_t first = setTableInt(work, tpo, s, kINXNTR);
  const int32_t count = setMembers(work, tpo, s);
  const int32_t last = first + count - 1;
  for (int32_t k = first; k < last; ++k) {
    const std::string name = nameTableEntry(work, tpo, tpo->MEMBNAMES, k);
    const int32_t length = static_cast<int32_t>(name.size());
    const int32_t lowest = k + 1;
    int32_t hit = 0;
    HSHFNDR(work, tpo, &tpo->MEMBNAMES.NAMBLK, name.c_str(), &length, &tpo->MEMBNAMES.SLOTBLK,
            &tpo->MEMBNAMES.NSLOT, &lowest, &last, &hit);
    if (hit > 0) {
      reportDuplicate(tpo, s, name);
      return true;
    }
  }
  return false;
}

// A sparse derived set lists its members sorted by tuple in its member block, so equal members
// are neighbours there.
bool derivedDuplicate(WORKAREA *work, TPOTYPE *tpo, int32_t s, int32_t sorted) {
  const int32_t d = setDimension(work, tpo, s);
  const int32_t first = setTableInt(work, tpo, s, kINXNTR);
  const int32_t count = setMembers(work, tpo, s);
  auto component = [&](int32_t member, int32_t c) {
    return blockIntAt(work, tpo, tpo->NDRVEL, int64_t{first} + int64_t{member - 1} * d + c - 1);
  };
  for (int32_t k = 1; k < count; ++k) {
    const int32_t a = blockIntAt(work, tpo, sorted, k);
    const int32_t b = blockIntAt(work, tpo, sorted, k + 1);
    bool equal = true;
    for (int32_t c = 1; c <= d && equal; ++c) equal = component(a, c) == component(b, c);
    if (!equal) continue;
    std::string text = "(";
    for (int32_t c = 1; c <= d; ++c) {
      if (c > 1) text += ",";
      text += memberComponentName(work, tpo, s, a, c);
    }
    reportDuplicate(tpo, s, text + ")");
    return true;
  }
  return false;
}

// The exit of COMPILE after its start: the progress bar goes, the statement line and the
// compiling flag are cleared.
int32_t leave(TPOTYPE *tpo, int32_t result) {
  TSBREMV();
  tpo->STMTLINE = 0;
  tpo->CMPRUN = 0;
  return result;
}

// A failure inside the statement loop: the model is reset so that nothing half-compiled is
// taken for a model.
int32_t failCompile(WORKAREA *work, TPOTYPE *tpo, int32_t message) {
  showMessage(tpo, message);
  int32_t status = 0;
  NEWMOD(work, tpo, &status);
  return leave(tpo, kFalse);
}

// Runs the calculation section that is the last expression, then takes it off the list. False
// after the run's message.
bool runCalcSection(WORKAREA *work, TPOTYPE *tpo, int32_t remembered, int32_t errpos) {
  if (tpo->TRACELVL >= 1) {
    outputBlankLine(tpo, tpo->OUTUNIT);
    outputLine(tpo, tpo->OUTUNIT, " CALC SECTION I-LIST:");
    const int32_t first = remembered + 1;
    LISTILIST(work, tpo, &tpo->INSBLK, &first, &tpo->NUMINS);
    outputBlankLine(tpo, tpo->OUTUNIT);
  }
  tpo->CMPRUN = 0;
  const int32_t expression = tpo->NUMEXP;
  --tpo->NUMEXP;
  const int32_t depth = tpo->DIVDEPTH;
  const int32_t pass = 1;
  int32_t unfinished = 0, objective = 0, another = 0, row_name = 0, listed = 0, code = 0;
  int32_t marks = 0, list = 0;
  const int32_t calc = kTrue;
  SYMXEC(work, tpo, &expression, &calc, &pass, &unfinished, &objective, &another, &row_name, &marks,
         &list, &listed, &code);
  RLSBLK(tpo, &marks);
  RLSBLK(tpo, &list);
  while (tpo->DIVDEPTH > depth) DORVRT(tpo);
  PRINTB();
  if (code >= 1) {
    if (code == 18) tpo->MSGINT[1] = errpos;
    XECMSG(work, tpo, &code);
    return false;
  }
  tpo->CMPRUN = 1;
  tpo->NUMINS = remembered;
  putBlkInt(work, tpo, tpo->EXPBLK, tpo->NUMEXP + 1, tpo->NUMINS + 1);
  return true;
}

// Whether the statement loop goes on after a statement that did not end the model: there is
// more text in the line buffer, or more model text to read into it.
bool moreText(WORKAREA *work, TPOTYPE *tpo) {
  int32_t p = tpo->CMPREADPOS;
  const int32_t line = tpo->CMPLINE;
  char c = ' ';
  GETKX2(tpo, "!", tpo->CMPBUF, &p, &tpo->CMPLEN, &c);
  tpo->CMPLINE = line;
  return c != ' ' || tpo->CMPTXTPOS < modelTextLength(work, tpo);
}

}  // namespace

int32_t NEEDTOGENERATE(WORKAREA *work, TPOTYPE *tpo) {
  return needAgain(work, tpo, kSnapGenerate);
}

int32_t NEEDTOCOMPILE(WORKAREA *work, TPOTYPE *tpo) {
  return needAgain(work, tpo, kSnapCompile);
}

int32_t COMPILE(WORKAREA *work, TPOTYPE *tpo, const int32_t *outline) {
  tpo->STMTLINE = 0;
  if (tpo->NLINES < 1) {
    showMessage(tpo, 5);
    SAVTXT(work, tpo, &tpo->TXTSNAPBLK[kSnapCompile], &tpo->TXTSNAPLEN[kSnapCompile]);
    return kTrue;
  }
  if ((NEEDTOCOMPILE(work, tpo) & 1) == 0) {
    return kTrue;
  }
  const int32_t length = modelTextLength(work, tpo);
  const std::string banner = " Compiling model ...";
  const int32_t range = length + 1;
  const int32_t banner_length = static_cast<int32_t>(banner.size());
  TSBPOST(tpo, &range, banner.c_str(), &banner_length);
  const int32_t clear_counters = 1, zero = 0, forced = -1, variables = 1;
  CLRSTAT(&clear_counters);
  STATUPD(&tpo->HOSTCTX, &zero, &zero);
  if (stopped(tpo)) return leave(tpo, kFalse);

  int32_t calc = 0, submodel = 0;
  RECOVR(work, tpo);
  tpo->NEXTINPUT = 0;
  if (!freshSolverModel(tpo)) {
    showMessage(tpo, 180);
    return leave(tpo, kFalse);
  }
  tpo->CMPTXTPOS = 0;
  int32_t status = 0;
  NEWMOD(work, tpo, &status);
  if (status != 0 || startIlist(work, tpo) != 0) {
    showMessage(tpo, kOutOfMemoryMessage);
    return leave(tpo, kFalse);
  }
  tpo->CMPREADPOS = 0;
  tpo->CMPLEN = 0;
  tpo->CMPLINE = 1;
  tpo->CMPMARKLN = 0;
  detectSyntax(work, tpo);
  if (tpo->ROWSYNTAX != 1) warnSwallowingComments(work, tpo);

  tpo->NOBJVIEW = 0;
  tpo->OUTLCUR = -1;
  if (*outline >= 2) {
    const int32_t kind = 0, level = 0, text_length = 6;
    NEWOUTLINEOBJ(work, tpo, &kind, &level, "MODEL:", &text_length, &status);
    if (status != 0) {
      showMessage(tpo, kOutOfMemoryMessage);
      return leave(tpo, kFalse);
    }
  }

  tpo->CMPRUN = 1;
  const bool rows = tpo->ROWSYNTAX == 1;
  int32_t state = rows ? 1 : kCompilerFirstState;
  for (;;) {
    trace(tpo, 2,
          "BEGIN COMPILATION AT BUFFPTR, NUMINS: " + std::to_string(tpo->CMPREADPOS) + " " +
              std::to_string(tpo->NUMINS));
    const int32_t remembered = tpo->NUMINS;
    int32_t errpos = 0, nerr = 0;
    if (rows) {
      ROWCOMP(work, tpo, &state, &errpos, &nerr);
    } else {
      COMPILER(work, tpo, &state, &errpos, &calc, &submodel, outline, &nerr);
    }
    trace(tpo, 2,
          "BACK FROM COMPILER, NERR, NUMINS, VARS= " + std::to_string(nerr) + " " +
              std::to_string(tpo->NUMINS) + " " + std::to_string(variableCount(tpo)));
    TSBUPDT(&tpo->CMPTXTPOS);
    tpo->NVARS = variableCount(tpo);
    postCompiledVariables(tpo, variables);
    if (stopped(tpo)) return leave(tpo, kFalse);
    if (nerr >= 1) {
      tpo->MSGINT[1] = errpos;
      return failCompile(work, tpo, nerr + 10);
    }
    if (rows && nerr < 0) {
      tpo->NUMINS = remembered;
      break;
    }
    if (tpo->NUMINS > remembered) {
      if (endIlistExpression(work, tpo, remembered + 1) != 0) {
        showMessage(tpo, kOutOfMemoryMessage);
        return leave(tpo, kFalse);
      }
      trace(tpo, 2, "HAVE A NEW EXPRESSION, NUMEXP= " + std::to_string(tpo->NUMEXP));
    }
    if (calc != 0 && !runCalcSection(work, tpo, remembered, errpos)) return leave(tpo, kFalse);
    if (!rows && state == kCompilerEndState) break;
    if (!moreText(work, tpo)) break;
  }
  trace(tpo, 2, "COMPILATION COMPLETE...");
  if (submodel > 0) {
    showMessage(tpo, 251);
    return leave(tpo, kFalse);
  }
  if (tpo->NTRUNC > 0) showMessage(tpo, 234);

  for (int32_t s = 1; s <= tpo->NSETS; ++s) {
    trace(tpo, 2, "ALLOCATE SET: " + setName(work, tpo, s));
    EVLATT(work, tpo, &s, &status);
    if (status != 0) {
      tpo->MSGINT[2] = s;
      showMessage(tpo, 177);
      return leave(tpo, kFalse);
    }
    trace(tpo, 2, "NUMBER OF VARS: " + std::to_string(variableCount(tpo)));
  }
  tpo->NVARS = variableCount(tpo);
  trace(tpo, 2,
        "FINAL VAR COUNT, SC, VC, TTL: " + std::to_string(tpo->SCLNAMES.COUNT) + " " +
            std::to_string(tpo->NVARTOP) + " " + std::to_string(tpo->NVARS));
  postCompiledVariables(tpo, forced);
  if (stopped(tpo)) return leave(tpo, kFalse);

  trace(tpo, 2, "FREEING UP UNUSED COMPILATION SPACE...");
  trimTables(work, tpo);
  if ((CHKSETMEM(work, tpo) & 1) != 0) return leave(tpo, kFalse);
  SAVTXT(work, tpo, &tpo->TXTSNAPBLK[kSnapCompile], &tpo->TXTSNAPLEN[kSnapCompile]);
  return leave(tpo, kTrue);
}

int32_t CHKSETMEM(WORKAREA *work, TPOTYPE *tpo) {
  for (int32_t s = 1; s <= tpo->NSETS; ++s) {
    const int32_t dense = setTableInt(work, tpo, s, kSETDNS);
    if (setDimension(work, tpo, s) == 0) {
      if (dense == -1 && primitiveDuplicate(work, tpo, s)) return kTrue;
      continue;
    }
    if (dense == -1) continue;
    if (dense > 0) {
      if (derivedDuplicate(work, tpo, s, dense)) return kTrue;
      continue;
    }
    if (setMembers(work, tpo, s) == 0) return kFalse;
    outputLine(tpo, tpo->OUTUNIT, " UNSORTED SPARSE SET: " + setName(work, tpo, s));
    showMessage(tpo, kInternalErrorMessage);
    return kTrue;
  }
  return kFalse;
}

int32_t runErrorMessage(int32_t code) {
  if (code < 1 || code >= static_cast<int32_t>(kRunErrorMessages.size())) {
    return kInternalErrorMessage;
  }
  const int32_t message = kRunErrorMessages[static_cast<size_t>(code)];
  return message < 0 ? kInternalErrorMessage : message;
}

void XECMSG(WORKAREA *work, TPOTYPE *tpo, const int32_t *code) {
  const int32_t message = runErrorMessage(*code);
  const int32_t compiling = tpo->CMPRUN;
  tpo->CMPRUN = 0;
  ERRMSH(work, tpo, &message);
  tpo->CMPRUN = compiling;
}

void SYMXEC(WORKAREA *work, TPOTYPE *tpo, const int32_t *expression, const int32_t *calc,
            const int32_t *pass, int32_t *unfinished, int32_t *objective_row,
            int32_t *another_round, int32_t *row_name, int32_t *marks, int32_t *list,
            int32_t *listed, int32_t *status) {
  *unfinished = 0;
  *objective_row = 0;
  *another_round = 0;
  *row_name = 0;
  if (tpo->ROWCAP < 1) {
    const int32_t rows = 256;
    ROWSPC(work, tpo, &rows, status);
    if (*status != 0) {
      *status = 22;
      *unfinished = 1;
      return;
    }
  }
  putBlkInt(work, tpo, tpo->ROWIBLK[kRowTuple], 1, 1);
  const int32_t first = expressionStart(work, tpo, *expression);
  const int32_t last = expressionStart(work, tpo, *expression + 1) - 1;
  *status = 0;
  structuralRun(tpo)(work, tpo, &first, &last, calc, pass, marks, list, listed, unfinished,
                     objective_row, another_round, row_name, status);
  if (*status != 0) *unfinished = 1;
  for (int32_t k = 1; k <= *listed; ++k) {
    const int32_t variable = blockIntAt(work, tpo, *list, k);
    if (*marks != 0 && variable >= 1) putBlkInt(work, tpo, *marks, variable, 0);
  }
  *listed = 0;
}
