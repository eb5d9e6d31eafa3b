#include "engine/language/model_compiler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/workmem.h"
#include "engine/language/compiler_support.h"
#include "engine/language/grammar_tables.h"
#include "engine/language/ilist.h"
#include "engine/language/link_arguments.h"
#include "engine/language/link_basics.h"
#include "engine/language/literal_list.h"
#include "engine/language/model_scanner.h"
#include "engine/language/op_codes.h"
#include "engine/language/section_compiler.h"
#include "engine/language/set_store.h"
#include "engine/language/text_snapshot.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

// Token numbers of the compiler's token table that the actions name.
enum Tok : int32_t {
  kTNumber = 1,
  kTName = 2,
  kTNot = 4,
  kTPlus = 5,
  kTMinus = 6,
  kTMaxEq = 18,
  kTMinEq = 19,
  kTEnd = 20,
  kTSemicolon = 21,
  kTLe = 22,
  kTLt = 23,
  kTEq = 24,
  kTGe = 25,
  kTGt = 26,
  kTFor = 35,
  kTSum = 36,
  kTMax = 37,
  kTMin = 38,
  kTProd = 39,
  kTWriteFor = 40,
  kTParen = 41,
  kTSMax = 66,
  kTSMin = 67,
  kTUser = 69,
  kTIn = 70,
  kTWrite = 85,
  kTIfc = 90,
  kTSet = 91,
  kTStop = 92,
  kTOkBox = 93,
  kTPause = 94,
  kTDivert = 95,
  kTApiSet = 97,
  kTSolu = 120,
  kTMultInv = 110,
  kTGin = 124,
  kTCorrPearson = 143,
  kTDistWlcx = 168,
  kTDual = 76,
  kTRangeU = 78,
  kTSpDistTable = 169,
  kTWarn = 170,
  kTWkx = 172,
  kTStatus = 77,
  kTIters = 83,
  kTTime = 118,
  kTObjBnd = 119,
  kTOle = 173,
  kTOdbc = 174,
  kTText = 175,
  kTPointer = 191,
  kTTitle = 190,
  kTQuoted = 192,
  kTCalcColon = 195,
  kTCalcBlank = 196,
  kTEndCalc = 197,
  kTElse = 204,
  kTSubmodel = 205,
  kTEndSubmodel = 206,
  kTWhile = 207,
  kTBreak = 208,
  kTRank = 210,
  kTGenScene = 214,
};

constexpr int32_t kListedAttribute = 5;  // an attribute @RANK( named, waiting for its ")"
constexpr int32_t kStackCap = kOperatorStackMax + 8;  // room for one action's pushes past the limit
constexpr int32_t kNoRelation = -16;
constexpr int32_t kMinRowNames = 64;  // entries of the per-row-name blocks at least

// The code of a data link: @OLE( to @POINTER( write OLE to POINTER in token order.
constexpr int32_t linkCode(int32_t token) {
  return token + kOpOle - kTOle;
}
static_assert(linkCode(kTOdbc) == kOpOdbc && linkCode(kTText) == kOpText &&
              linkCode(kTPointer) == kOpPointer);

// The functions whose closing parenthesis writes their argument count, with the counts allowed
// and the status of any other count.
struct CommandArguments {
  int32_t token;
  int32_t least;
  int32_t most;
  int32_t status;
};
const CommandArguments *commandArguments(int32_t token) {
  constexpr int32_t kAny = MAXINT;
  static const std::array<CommandArguments, 8> rules = {{{kTWrite, 0, kAny, 0},
                                                         {kTStop, 0, kAny, 0},
                                                         {kTOkBox, 0, kAny, 0},
                                                         {kTPause, 0, kAny, 0},
                                                         {kTSet, 1, 2, 245},
                                                         {kTApiSet, 1, 3, 245},
                                                         {kTDivert, 0, 2, 245},
                                                         {kTSolu, 0, 3, 276}}};
  for (const CommandArguments &rule : rules) {
    if (rule.token == token) return &rule;
  }
  return nullptr;
}

struct Entry {
  int32_t value;
  int32_t kind;
};

struct IndexName {
  char name[kNameLen];
  int32_t slot;
  int32_t link;  // 0, or the entry of the outer index name this one repeats
};

struct Loop {
  int32_t set = 0;        // the set named in the header
  int32_t token = 0;      // the loop function
  int32_t remaining = 0;  // index names an explicit list may still name
  int32_t g = 0;  // position of the innermost GETNEXT operand; negative while a condition is open
  std::vector<int32_t> outer_levels;  // GETNEXT operands of the levels around it (decomposed)
  int32_t first_name = 0;
  int32_t slots_before = 0;
  int32_t depth = 0;  // parenthesis depth at the header
  bool condition = false;
  bool decomposed = false;  // runs over the parents of its new names, tests membership at ":"
  int32_t repeats = 0;      // index names of this loop that repeat outer ones
  int32_t placeholder = 0;  // position of the condition's forward jump word over the user's test
  bool is_while = false;    // an @WHILE( loop: g is its BEGCND (negative while its test is read)
  int32_t exit_at = 0;      // @WHILE(: the IFGOTO operand that leaves the loop
  std::vector<int32_t> breaks;  // the GOTO operands of its @BREAKs
};

// An open @IFC( block: reading its condition (1), in its first (2) or its @ELSE block (3), the
// operand of its pending forward jump, and the parenthesis depth inside it.
struct Conditional {
  int32_t state = 1;
  int32_t pending = -1;
  int32_t depth = 0;
};
inline constexpr int32_t kConditionalDepthMax = 63;

// The working state of one call.
struct Compiler {
  WORKAREA *work;
  TPOTYPE *tpo;
  int32_t *errpos;
  const int32_t outline;
  int32_t nerr = 0;
  int32_t token = 0;
  int32_t previous_state = 0;
  std::array<Entry, kStackCap> stack{};
  int32_t sp = 0;
  int32_t depth = 0;
  std::vector<Loop> loops;
  std::vector<Conditional> conditionals;
  int32_t levels = 0;  // loop levels open, a decomposed loop counting each of its levels
  int32_t pending_headers = 0;
  std::vector<IndexName> names;
  int32_t slots = 0;
  int32_t relcod = kNoRelation;
  int32_t lastcod = -1024;
  bool started = false;
  bool norow = false;
  int32_t outline_level = 1;
  bool calc = false;       // compiling a calculation section
  bool set_mode = false;   // inside the arguments of a command function
  int32_t list_count = 0;  // submodels named by the script command being read
  int32_t list_at = 0;     // position of its count word
  bool subscriptable = false;
  // The names a CALC statement assigns before its relation ("X, Y = @TEXT(...)"): their count,
  // -1 once the statement can no longer be such a list; the stack depth at the first one; the
  // first attribute among them.
  int32_t assigned = 0;
  int32_t assigned_sp = 0;
  int32_t target_attribute = 0;
  int32_t rank_count = 0;  // attributes named by @RANK(
  // A CALC statement that writes objects through a link: its link token (0 when none is open),
  // the position of its object-count word and the count, the modifier read (@DUAL( ...) and
  // whether its ")" is still to come.
  int32_t writing_link = 0;
  int32_t objects_at = 0;
  int32_t objects = 0;
  int32_t modifier = 0;
  bool modifier_open = false;
  int32_t next_state = 0;    // a state an action chooses for the driver, 0 when none
  int32_t output_depth = 0;  // output functions (@WRITE(, @WRITEFOR( ...) of the statement
  // An output statement of a DATA section: its link's arguments and its objects with their codes.
  std::vector<std::string> link_arguments;
  int32_t output_start = 0;      // the first word of a DATA section's output value
  int32_t output_arguments = 0;  // the arguments of its outermost output function
  // @TABLE( of a text-file output: its descriptor words (kind 1, 0, -3, set, attribute, form,
  // one word per further argument), the object's dimension sets (negative once referred to) and
  // the arguments read.
  std::vector<int32_t> table;
  std::vector<int32_t> table_sets;
  int32_t table_arguments = 0;
  std::vector<int32_t> object_numbers;
  std::vector<int32_t> object_codes;
  std::vector<int32_t> object_kinds;  // 4 primitive set, 5 derived set, 13 text literal, 0 other
  int32_t end_of_text = 0;
  double real = 0.0;
  char name[kNameLen];
  int32_t name_length = 0;
  char text[kTextItemMax];
  int32_t text_length = 0;
  SectionCompiler *sections = nullptr;

  Compiler(WORKAREA *w, TPOTYPE *t, int32_t *e, int32_t o)
      : work(w), tpo(t), errpos(e), outline(o), name{}, text{} {}

  bool push(int32_t value, int32_t kind) {
    if (sp >= kStackCap) {
      nerr = 4;
      return false;
    }
    stack[static_cast<size_t>(sp++)] = {value, kind};
    return true;
  }
  Entry &top(int32_t below = 0) { return stack[static_cast<size_t>(sp - 1 - below)]; }

  void put(int32_t word) {
    if (nerr == 0 && putIlistWord(work, tpo, word) != 0) nerr = kIlistNoMemoryStatus;
  }
  void code(int32_t word) {
    put(word);
    lastcod = word;
  }
  void number(double v) {
    if (nerr == 0 && putIlistNumber(work, tpo, v) != 0) nerr = kIlistNoMemoryStatus;
  }
  void lineMark() {
    put(kOpLineMark);
    put(tpo->CMPLINE);
    tpo->CMPMARKLN = tpo->CMPLINE;
  }
  // The scanner's buffer holds the current line and at least a line beyond the last token, so
  // the next significant character is found there. A look-ahead leaves the current line as is.
  char peek(int32_t *at = nullptr) {
    int32_t p = tpo->CMPREADPOS;
    const auto line = tpo->CMPLINE;
    char c = ' ';
    GETKX2(tpo, "!", tpo->CMPBUF, &p, &tpo->CMPLEN, &c);
    tpo->CMPLINE = line;
    if (at != nullptr) *at = p;
    return c;
  }
  char take() {
    char c = ' ';
    GETKX2(tpo, "!", tpo->CMPBUF, &tpo->CMPREADPOS, &tpo->CMPLEN, &c);
    return c;
  }
  // Reads a name straight from the buffer; its length, 0 when none follows.
  int32_t takeName(char *into) {
    int32_t length = 0;
    GETIDN(work, tpo, tpo->CMPBUF, &tpo->CMPREADPOS, &tpo->CMPLEN, into, &length);
    into[length] = '\0';
    return length;
  }
  void addOutline(int32_t kind, int32_t level, const std::string &t) {
    if (outline < 2 || nerr != 0) return;
    const int32_t n = static_cast<int32_t>(t.size());
    int32_t status = 0;
    NEWOUTLINEOBJ(work, tpo, &kind, &level, t.c_str(), &n, &status);
    if (status != 0) nerr = kIlistNoMemoryStatus;
  }
  std::string nameText() const { return std::string(name, static_cast<size_t>(name_length)); }

  int32_t findIndexName() const {
    for (int32_t k = static_cast<int32_t>(names.size()); k >= 1; --k) {
      if (std::memcmp(names[static_cast<size_t>(k - 1)].name, name, kNameLen) == 0) return k;
    }
    return 0;
  }

  // The subscripts of the last d index names: BEGSUBSCR, PUSHX of each slot, ENDSUBSCR.
  bool implicitSubscripts(int32_t d) {
    const int32_t n = static_cast<int32_t>(names.size());
    if (n < d) {
      nerr = 16;
      return false;
    }
    put(kOpBegSubscr);
    for (int32_t k = n - d; k < n; ++k) {
      put(kOpPushX);
      put(names[static_cast<size_t>(k)].slot);
    }
    put(kOpEndSubscr);
    return true;
  }

  static bool isOperator(const Entry &e) { return e.kind == 0 && e.value < 35; }
  // The operator tokens (unary minus and #NOT#, then + - * / ^, the relations, #AND# and #OR#)
  // write NEGATE and NOT, then ADD to OR, in the same order.
  static int32_t operatorCode(int32_t t) {
    return t >= kTPlus ? kOpAdd + (t - kTPlus) : kOpNot + (t - kTNot);
  }
  // Writes the operators on top of the stack down to the nearest barrier (or, when above, those
  // whose precedence is at least the given one).
  void popOperators(int32_t at_least) {
    while (sp > 0 && isOperator(top()) && OPPREC(top().value, tpo->UNARYM) >= at_least) {
      code(operatorCode(top().value));
      --sp;
    }
  }

  // Whether the CALC statement may still be a list of assignment names.
  bool assigning() const {
    if (!calc || relcod != kNoRelation || assigned < 0 || pending_headers > 0) return false;
    int32_t base = 0;
    if (!loops.empty()) {
      if (loops.back().g < 0) return false;  // a loop condition is open
      base = loops.back().depth;
    }
    if (!conditionals.empty()) {
      if (conditionals.back().state == 1) return false;
      base = std::max(base, conditionals.back().depth);
    }
    return depth == base;
  }
  void countTarget() {
    if (assigned == 0) assigned_sp = sp;
    ++assigned;
  }
  bool readingLinkFollows();
  bool insideArgumentMark() const;

  void operand();
  void outlineOperand(int32_t kind);
  bool newVariable();
  void binary();
  void function();
  void warningText();
  void pushText();
  void comma();
  void close();
  void closeLoop(int32_t t, int32_t arguments);
  bool openOutput();
  bool rowEnd(const std::vector<int32_t> &complete, const std::vector<int32_t> &command_ok);
  int32_t statementEnd(int32_t state);
  int32_t openCalc(int32_t calc, int32_t submodel);
  int32_t closeCalc(int32_t calc);
  int32_t openSubmodel();
  int32_t openCommand(int32_t calc, int32_t command);
  int32_t openWhile(int32_t calc);
  int32_t openIfc(int32_t calc);
  int32_t elseBlock();
  int32_t breakLoop(int32_t calc);
  bool structureColon();
  void closeWhile();
  void closeIfc();
  bool endBlockStatement();
  int32_t submodelNumber();
  void closeSubmodelList();
  int32_t rankName();
  int32_t rankEnd();
  int32_t openLink(int32_t state, int32_t calc);
  int32_t openDistributionTable(bool misplaced);
  void closeLink(int32_t t, int32_t arguments);
  int32_t outputObject();
  int32_t outputModifier();
  int32_t outputEnd();
  int32_t textLiteral();
  int32_t dataOutputStart();
  int32_t activeWorkbookArgument();
  int32_t outputKind() const;
  int32_t outputArguments(bool status_form, std::vector<std::string> *arguments,
                          bool *closing_zero);
  int32_t sheetArguments(std::vector<std::string> *arguments);
  int32_t databaseArguments(std::vector<std::string> *arguments);
  int32_t dataOutputEnd();
  int32_t dataWriteEnd();
  int32_t appendOperation(std::vector<int32_t> words, const std::vector<std::string> &arguments,
                          bool closing_zero);
  int32_t statusOutput(int32_t *state, bool *ends);
  int32_t tableName();
  int32_t tableNumber();
  int32_t tableEnd();
  void loopStart(int32_t t);
  void loopSet();
  void loopColon();
  void indexName();
  void indexListEnd();
  void decompose(Loop &loop);
  void loopTest(const Loop &loop);
  void repeatTest(const Loop &loop);
  void relation();
  void rowName();
  bool rowNameDomain(int32_t r);
};

const std::vector<int32_t> kCompleteAtSemicolon = {-2,  8,   0,   17,  105, 129,
                                                   130, 141, 142, 143, 154, 159};
const std::vector<int32_t> kCompleteAtForClose = {0,   -2,  8,   14,  17,  94,  101, 102, 103,
                                                  105, 106, 129, 130, 141, 142, 143, 159};
const std::vector<int32_t> kCommandOkAtSemicolon = {100, 104, 106, 151, 152, 153, 165, -60};
const std::vector<int32_t> kCommandOkAtForClose = {100, 104, 151, 152, 153, 165, -60};

// The driver's progress at trace level 2 and the tokens it reads at level 4.
void trace(TPOTYPE *tpo, int32_t level, const std::string &text) {
  if (tpo->TRACELVL >= level) outputLine(tpo, tpo->OUTUNIT, text);
}

void traceToken(TPOTYPE *tpo, int32_t m, double value, const char *name, int32_t status) {
  if (tpo->TRACELVL < 4) return;
  char field[24];
  int32_t length = 0;
  FMTREAL(&value, field, &length);
  trace(tpo, 4,
        " BACK FROM GETSYM: SYM INDEX, VAL8, KWRK200B, NERR= " + std::to_string(m) + " " +
            std::string(field + 24 - length, static_cast<size_t>(length)) + " " +
            std::string(name, 8) + " " + std::to_string(status));
}

bool among(const std::vector<int32_t> &list, int32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

void Compiler::operand() {
  subscriptable = false;
  if (token == kTNumber) {
    put(kOpPushN);
    number(real);
    lastcod = kOpPushN;
    return;
  }
  if (token == kTQuoted) {
    pushText();
    return;
  }
  const int32_t index = findIndexName();
  if (index > 0) {
    if (calc && relcod == kNoRelation && assigned >= 1) {
      nerr = 1;  // an index name among the assigned names
      return;
    }
    put(kOpPushX);
    put(names[static_cast<size_t>(index - 1)].slot);
    lastcod = kOpPushX;
    return;
  }
  int32_t kind = 0, k = 0;
  FNDSYM(work, tpo, name, &kind, &k);
  outlineOperand(kind);
  const char next = peek();
  switch (kind) {
    case kSymNone: {
      // With USEPNM a name that is a primitive set's member stands for its position there.
      int32_t set = 0;
      const int32_t member = tpo->USEPNM >= 1 ? FNDPMBR(work, tpo, name, &set) : 0;
      if (member > 0) {
        put(kOpPushN);
        number(member);
        lastcod = kOpPushN;
        return;
      }
      addOutline(10, outline_level + 1, nameText());
      if (!newVariable()) {
        nerr = kIlistNoMemoryStatus;
        return;
      }
      k = tpo->SCLNAMES.COUNT;
    }
      [[fallthrough]];
    case kSymScalar:
      put(kOpPushV);
      put(k);
      lastcod = kOpPushV;
      if (assigning() && (next == ',' || next == '=')) countTarget();
      return;
    case kSymSet: {
      if (assigning()) {
        nerr = 272;  // a set's members are not assigned in a calculation section
        return;
      }
      const int32_t d = std::max(1, setDimension(work, tpo, k));
      subscriptable = true;
      if (next == '(') {
        if (push(d, 0)) push(k, 1);
        return;
      }
      if (!implicitSubscripts(d)) return;
      code(kOpPushSetN);
      put(k);
      return;
    }
    case kSymRowName: {
      // A row name declared inside loops takes its members from subscripts or, without them,
      // from the last index names in scope; one declared outside loops has no subscripts.
      const int32_t d = rowNameDimension(work, tpo, k);
      subscriptable = true;
      if (next == '(') {
        if (d < 1) {
          nerr = 16;
        } else if (push(d, 3)) {
          push(k, 3);
        }
        return;
      }
      // A command function's argument names the whole row family.
      if (set_mode && relcod == kRowScript) {
        code(kOpRowVec);
        put(k);
        return;
      }
      if (d >= 1 && !implicitSubscripts(d)) return;
      code(kOpPushSr);
      put(k);
      return;
    }
    case kSymAttribute: {
      const int32_t set = attributeSet(work, tpo, k);
      const int32_t d = std::max(1, setDimension(work, tpo, set));
      subscriptable = true;
      if (next == '(') {
        if (push(d, 0)) push(k, 2);
        return;
      }
      // The whole attribute: an argument of a command function or of a declaration that takes
      // attributes, or one of the names a CALC statement assigns.
      const bool whole_argument = (set_mode && relcod == kRowScript) || insideArgumentMark();
      const bool target =
          assigning() && (assigned > 0 || next == ',' || (next == '=' && readingLinkFollows()));
      if (whole_argument || target) {
        code(kOpPshAtRef);
        put(k);
        if (target) {
          if (target_attribute == 0) target_attribute = k;
          countTarget();
        }
        return;
      }
      if (loops.empty()) {
        nerr = 11;
        return;
      }
      if (!implicitSubscripts(d)) return;
      code(kOpPushS);
      put(k - setFirstAttribute(work, tpo, set) + 1);
      put(set);
      return;
    }
    case kSymSubmodel:
      // A submodel reference is an operand of the CALC statements only (@GENSCENE).
      if (!calc) {
        nerr = 237;
        return;
      }
      code(kOpPushSubm);
      put(k);
      return;
    default:
      nerr = 1;
  }
}

// After "=": a link that reads data into the assigned names, or @RANK(.
bool Compiler::readingLinkFollows() {
  int32_t p = tpo->CMPREADPOS;
  const auto line = tpo->CMPLINE;
  char c = ' ';
  GETKX2(tpo, "!", tpo->CMPBUF, &p, &tpo->CMPLEN, &c);  // the "="
  std::string ahead;
  for (size_t k = 0; k < 10; ++k) {
    GETKX2(tpo, "!", tpo->CMPBUF, &p, &tpo->CMPLEN, &c);
    if (c == ' ') break;
    ahead += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == '(') break;
  }
  tpo->CMPLINE = line;
  return ahead == "@OLE(" || ahead == "@TEXT(" || ahead == "@ODBC(" || ahead == "@RANK(" ||
         ahead == "@POINTER(";
}

// Whether the innermost open construct was opened with the argument mark (kind 4).
bool Compiler::insideArgumentMark() const {
  for (int32_t k = sp - 1; k >= 0; --k) {
    const Entry &e = stack[static_cast<size_t>(k)];
    if (!isOperator(e)) return e.kind == 4;
  }
  return false;
}

// An attribute named by @RANK( (state 131): one of the target attribute's set.
int32_t Compiler::rankName() {
  int32_t kind = 0, k = 0;
  FNDSYM(work, tpo, name, &kind, &k);
  if (kind != kSymAttribute || target_attribute == 0) return 275;
  if (attributeSet(work, tpo, k) != attributeSet(work, tpo, target_attribute)) return 6;
  if (!push(k, kListedAttribute)) return nerr;
  ++rank_count;
  return 0;
}

// The ")" of @RANK( (state 133): RANK, the count and the attributes in the order named, after the
// one whole-attribute target.
int32_t Compiler::rankEnd() {
  if (rank_count < 1 || assigned != 1 || lastcod != kOpPshAtRef) return 275;
  code(kOpRank);
  put(rank_count);
  for (int32_t k = sp - rank_count; k < sp; ++k) put(stack[static_cast<size_t>(k)].value);
  sp -= rank_count;
  return nerr;
}

// @SPDISTTABLE( (state 140): a declaration of the stochastic model, so neither in a calculation
// section nor among set declarations, and before any relation. Its arguments take whole
// attributes, which the argument mark on the stack tells.
int32_t Compiler::openDistributionTable(bool misplaced) {
  if (misplaced || relcod != kNoRelation) return 1;
  if (push(functionArgumentCount(token), 4)) push(token, 4);
  ++depth;
  return nerr;
}

// A name read as an operand shows in the outline under its statement: attributes, variables,
// sets, row names and submodels (a new variable once it is known not to be a member name).
void Compiler::outlineOperand(int32_t kind) {
  static const std::array<std::pair<int32_t, int32_t>, 5> kinds = {
      {{kSymAttribute, 7}, {kSymScalar, 10}, {kSymSet, 6}, {kSymRowName, 12}, {kSymSubmodel, 4}}};
  for (const auto &[symbol, object] : kinds) {
    if (symbol == kind) addOutline(object, outline_level + 1, nameText());
  }
}

// A new scalar variable takes the next number from the bottom of the per-variable arrays, which
// grow first when it would meet the attribute variables kept at their top.
bool Compiler::newVariable() {
  if (int64_t{tpo->SCLNAMES.COUNT} + tpo->NVARTOP + 1 > tpo->VARCAP) {
    const int32_t growth = tpo->VARCAP > MAXINT / 2 ? MAXINT : 2 * tpo->VARCAP;
    int32_t status = 0;
    VARSPC(work, tpo, &growth, &status);
    if (status != 0) return false;
  }
  if (insertName(work, tpo, tpo->SCLNAMES, name, name_length) != 0) return false;
  putBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], tpo->SCLNAMES.COUNT, 0);
  return true;
}

void Compiler::binary() {
  popOperators(OPPREC(token, tpo->UNARYM));
  push(token, 0);
}

void Compiler::function() {
  if (relcod == kNoRelation) {
    if (assigned >= 2) {
      nerr = 1;  // a list of names is assigned only by a link or @RANK(
      return;
    }
    assigned = -1;
  }
  if (token == kTWrite || token == kTOkBox || token == kTStop || token == kTPause) {
    if (!openOutput()) return;
    static const std::array<std::pair<int32_t, const char *>, 4> outlines = {
        {{kTWrite, "@WRITE()"}, {kTOkBox, "@OKBOX()"}, {kTStop, "@STOP()"}, {kTPause, "@PAUSE()"}}};
    for (const auto &[output, text] : outlines) {
      if (output == token) addOutline(9, outline_level + 1, text);
    }
  }
  if (push(functionArgumentCount(token), 0)) push(token, 0);
  ++depth;
}

// The text of "@WARN(" follows at once, before the "," of its condition.
void Compiler::warningText() {
  GETSYMTXT(work, tpo, &tpo->TEXTBLK, &tpo->CMPTXTPOS, &end_of_text, text, &text_length);
  if (text_length < 1) {
    nerr = 1;
    return;
  }
  pushText();
}

// PUSH STR, the length and the characters of the text just read, four to a word.
void Compiler::pushText() {
  put(kOpPushStr);
  if (nerr == 0 &&
      putIlistText(work, tpo, std::string_view(text, static_cast<size_t>(text_length))) != 0) {
    nerr = kIlistNoMemoryStatus;
  }
  lastcod = kOpPushStr;
}

void Compiler::comma() {
  if (calc && relcod == kNoRelation && assigned > 0 && sp == assigned_sp) return;
  popOperators(-1);
  if (sp == 0) {
    nerr = 1;
    return;
  }
  Entry &count = top(1);
  // A count of 1 has room for the last argument only; 0 belongs to a function without arguments.
  if (count.value == 1 || count.value == 0) {
    nerr = 13;
    return;
  }
  --count.value;
}

void Compiler::close() {
  if (--depth < 0) {
    nerr = 197;
    return;
  }
  tpo->SCANMODE = 11;
  popOperators(-1);
  if (sp < 2) {
    nerr = 197;
    return;
  }
  const Entry construct = top();
  const int32_t n = top(1).value;
  // ")" right after the opening of a function (state 7) or of a command function (116).
  const bool empty = previous_state == 7 || previous_state == 116;
  // The count entry started at the construct's number of arguments (-1: any number) and lost
  // one at each ","; a fixed number is met when the last argument is the one just closed.
  if (n >= 0 && n != (empty ? 0 : 1)) {
    nerr = construct.kind == 0 && construct.value == kTParen ? 1 : 13;
    return;
  }
  const int32_t arguments = empty ? 0 : n < 0 ? -n : functionArgumentCount(construct.value);
  sp -= 2;
  const int32_t t = construct.value;
  if (construct.kind == 1 || construct.kind == 2 || construct.kind == 3) {
    put(kOpEndSubscr);
    if (construct.kind == 2) {
      const int32_t set = attributeSet(work, tpo, t);
      code(kOpPushS);
      put(t - setFirstAttribute(work, tpo, set) + 1);
      put(set);
    } else {
      code(construct.kind == 1 ? kOpPushSetN : kOpPushSr);
      put(t);
    }
    return;
  }
  if (t == kTokenIndex) {
    nerr = sections->closeIndex();
    lastcod = kOpIndex;
    return;
  }
  if (t == kTParen) {
    code(kOpNopParen);
    put(kTParen);
    return;
  }
  if (t == kTWhile) {
    closeWhile();
    return;
  }
  if (t == kTIfc) {
    closeIfc();
    return;
  }
  if (t >= kTFor && t <= kTWriteFor) {
    closeLoop(t, arguments);
    return;
  }
  if (t == kTIn) {
    put(kOpEndSubscr);
    code(kOpIn);
    put(top().value);  // the set below the construct
    --sp;
    return;
  }
  if (t >= kFirstFunctionToken && t <= kLastFunctionToken) {
    code(functionTokenCode(t));
    if (t == kTSMax || t == kTSMin || t == kTUser || t == kTMultInv) {
      if (arguments < 1) {
        nerr = 1;
        return;
      }
      put(arguments);
      if (t == kTUser) ++tpo->NUSERCALL;
    }
    if (const CommandArguments *rule = commandArguments(t); rule != nullptr) {
      if (arguments < rule->least || arguments > rule->most) {
        nerr = rule->status;
        return;
      }
      put(arguments);
      output_arguments = arguments;
      if (t == kTSet || t == kTApiSet || t == kTDivert || t == kTSolu) set_mode = false;
    }
    // The formulation report rebuilds the text of a model statement from these pairs; the
    // statements of calculation and data sections are not reported.
    if (!calc && !sections->inData()) {
      code(kOpNopParen);
      put(t);
    }
    return;
  }
  if ((t >= kTGin && t <= kTDistWlcx) || t == kTWarn) {
    if (relcod != kNoRelation) {
      nerr = 12;
      return;
    }
    relcod = kRowDeclare;
    // The declarations from @GIN to @SPSTGROW in token order; from @SPCORRPEARSON on, each
    // token writes the code below the one before.
    static const std::array<int32_t, 19> codes = {
        kOpGin,         kOpBnd,        kOpBin,          kOpPriority,    kOpFree,
        kOpSemic,       kOpSos1,       kOpSos2,         kOpSos3,        kOpCard,
        kOpSpStgVar,    kOpSpStgRndv,  kOpSpTableShape, kOpSpTableRndv, kOpSpTableOutc,
        kOpSpTableInst, kOpSpDistNorm, kOpSpSampSize,   kOpSpStgRow};
    code(t == kTWarn         ? kOpWarn
         : t < kTCorrPearson ? codes[static_cast<size_t>(t - kTGin)]
                             : kOpCorrPearson - (t - kTCorrPearson));
    put(kOpNopParen);
    put(t);
    return;
  }
  if (t == kTSpDistTable) {
    if (relcod != kNoRelation || arguments < 2 || arguments > 3) {
      nerr = 1;
      return;
    }
    code(kOpSpDistTable);
    put(arguments);
    put(kOpNopParen);
    put(t);
    relcod = kRowDeclare;
    started = true;
    return;
  }
  if (t == kTGenScene) {
    if (relcod != kNoRelation) {
      nerr = 12;
      return;
    }
    if (arguments < 1) {
      nerr = 1;
      return;
    }
    code(kOpGenScen);
    put(arguments);
    lastcod = kOpSolve;  // complete without a relation, as the other model actions
    started = true;
    return;
  }
  if (t == kTOle || t == kTOdbc || t == kTText || t == kTPointer) {
    closeLink(t, arguments);
    return;
  }
  nerr = kCompilerNotBuilt;
}

// The ")" of a link that reads data into the names assigned before "=": its code, the input
// direction 0, the number of names and of arguments.
void Compiler::closeLink(int32_t t, int32_t arguments) {
  if (assigned >= 1) {
    code(linkCode(t));
    put(0);
    put(assigned);
    put(arguments);
    return;
  }
  // A link that writes: its code, the output direction 1 and the number of arguments; its
  // objects follow the "=".
  if (writing_link == 0 || t != writing_link) {
    nerr = 1;
    return;
  }
  if (t == kTPointer && arguments != 1) {
    nerr = 134;
    return;
  }
  code(linkCode(t));
  put(1);
  put(arguments);
  next_state = 66;
}

// A link's token in a calculation section: after the "=" of assigned names (state 134) it reads
// data into them, at the start of a statement (135) it writes the objects that follow its ")".
int32_t Compiler::openLink(int32_t state, int32_t calc) {
  if (token == kTOle && (tpo->PLATCODE < 11 || tpo->PLATCODE > 14)) return 138;
  if (token == kTOdbc && (tpo->PLATCODE < 11 || tpo->PLATCODE > 14)) return 140;
  if (token == kTPointer && (tpo->PLATCODE < 10 || tpo->PLATCODE > 14)) return 141;
  if (calc == 0) return 271;
  if (state == 134) {
    if (assigned < 1) return 270;
    if (previous_state != 6 || relcod != kRowEqual) return 1;
    ++tpo->NEXTINPUT;
  } else {
    if (writing_link != 0) return 1;
    writing_link = token;
    objects = 0;
  }
  function();
  return nerr;
}

// An object of a writing link's list (state 69), or an index name, with its code by the
// modifier around it: scalar 0, attribute 4, row name 8 (plus 1 for @DUAL(, 2 @RANGEU(,
// 3 @RANGED(), set 12, index variable 26.
int32_t Compiler::outputObject() {
  if (writing_link == 0 || (calc && objects_at == 0)) return 1;
  const int32_t shift = !modifier_open ? 0 : modifier == kTDual ? 1 : modifier == kTRangeU ? 2 : 3;
  int32_t number = 0, object_code = 0, outline_kind = 0, set_kind = 0;
  if (const int32_t index = findIndexName(); index > 0) {
    if (modifier_open || !calc) return 158;
    number = names[static_cast<size_t>(index - 1)].slot;
    object_code = 26;
    outline_kind = 18;
  } else {
    int32_t kind = 0;
    FNDSYM(work, tpo, name, &kind, &number);
    switch (kind) {
      case kSymScalar:
        object_code = shift;
        outline_kind = 10;
        break;
      case kSymAttribute:
        object_code = 4 + shift;
        outline_kind = 7;
        break;
      case kSymRowName:
        object_code = 8 + shift;
        outline_kind = 12;
        break;
      case kSymSet:
        if (modifier_open) return 158;
        object_code = 12;
        outline_kind = 6;
        set_kind = ISPRIMSET(work, tpo, &number) != 0 ? 4 : 5;
        break;
      case kSymSubmodel:
        return 237;
      case kSymNone:
        return 25;
      default:
        return 25;  // names that hold no values to write
    }
  }
  if (calc) {
    put(number);
    put(object_code);
  } else {
    object_numbers.push_back(number);
    object_codes.push_back(object_code);
    object_kinds.push_back(set_kind);
  }
  ++objects;
  addOutline(outline_kind, outline_level + 1, nameText());
  return nerr;
}

// A quoted text among the objects (state 86), which only a text file takes: it joins the
// text-literal store, and the object names it by its first position, with code 13.
int32_t Compiler::textLiteral() {
  if (writing_link != kTText) return 93;
  if (calc && objects_at == 0) return 1;
  const int32_t first = tpo->TXTLITCNT + 1;
  int32_t status = 0;
  STORELT(work, tpo, &tpo->TXTLITBLK, &tpo->TXTLITCNT, &tpo->TXTLITCAP, text, &text_length,
          &text_length, &status);
  if (status != kStoreDone) return kIlistNoMemoryStatus;
  constexpr int32_t kLiteralCode = 13;
  if (calc) {
    put(first);
    put(kLiteralCode);
  } else {
    object_numbers.push_back(first);
    object_codes.push_back(kLiteralCode);
    object_kinds.push_back(kLiteralCode);
  }
  ++objects;
  return nerr;
}

int32_t Compiler::outputModifier() {
  if (modifier_open) return 1;
  modifier = token;
  modifier_open = true;
  return 0;
}

// The link of an output statement of a DATA section (state 63): the statement becomes an output
// operation, carried out after every solve.
int32_t Compiler::dataOutputStart() {
  const int32_t platform = tpo->PLATCODE;
  if (!sections->inDataOnly()) return 1;
  if (token == kTWkx) return 182;
  if (token == kTOle && (platform < 11 || platform > 14)) return 138;
  if (token == kTOdbc && (platform < 11 || platform > 14)) return 140;
  if (token == kTPointer && (platform < 10 || platform > 14)) return 141;
  writing_link = token;
  objects = 0;
  modifier_open = false;
  link_arguments.clear();
  object_numbers.clear();
  object_codes.clear();
  object_kinds.clear();
  static const std::array<const char *, 5> kind_names = {". @TEXT()", ". @OLE()", ". @ODBC()", "",
                                                         ". @POINTER()"};
  const int32_t statement = sections->nextStatement();
  addOutline(9, outline_level + 1,
             std::to_string(statement) + kind_names[static_cast<size_t>(outputKind() - 1)]);
  ++outline_level;
  return nerr;
}

// A "," straight after the link's "(" (state 65): the workbook open in the spreadsheet program
// stands for the left-out first argument, which only a spreadsheet has.
int32_t Compiler::activeWorkbookArgument() {
  if (writing_link != kTOle) return 1;
  char workbook[XLX_TEXT_CAPACITY] = {};
  if (!ACTWBK(tpo, workbook) || workbook[0] == '\0') return 216;
  link_arguments.emplace_back(workbook);
  return 0;
}

// The output kind of the statement's link: 1 text file, 2 spreadsheet, 3 database, 5 caller
// memory.
int32_t Compiler::outputKind() const {
  return writing_link == kTText ? 1 : writing_link == kTOle ? 2 : writing_link == kTOdbc ? 3 : 5;
}

// The arguments an operation of a link other than a text file carries, checked for an object
// list or (status_form) a status of the last solve, and whether a 0 word closes them.
int32_t Compiler::outputArguments(bool status_form, std::vector<std::string> *arguments,
                                  bool *closing_zero) {
  *arguments = link_arguments;
  *closing_zero = false;
  if (writing_link == kTText) return 0;
  if (writing_link == kTPointer) return link_arguments.size() == 1 ? 0 : 134;
  if (writing_link == kTOdbc) {
    *closing_zero = true;
    if (status_form) return link_arguments.size() == 3 ? 0 : 35;
    return databaseArguments(arguments);
  }
  if (!status_form) {
    *closing_zero = true;
    return sheetArguments(arguments);
  }
  // A status goes to a range of its own, named TARPO_STATUS unless the statement names one.
  if (arguments->empty()) {
    char workbook[XLX_TEXT_CAPACITY] = {};
    if (ACTWBK(tpo, workbook) && workbook[0] != '\0') arguments->emplace_back(workbook);
  }
  if (arguments->size() == 1) arguments->emplace_back("TARPO_STATUS");
  return arguments->size() == 2 ? 0 : 23;
}

// The workbook and ranges of a spreadsheet object list: the spreadsheet argument check fills in
// what the statement left out, one range per object (a derived set's columns each count), or
// splits one range among the objects.
int32_t Compiler::sheetArguments(std::vector<std::string> *arguments) {
  LiteralBlocks list;
  int32_t lists[4] = {};
  int32_t capacity = 0, r = 0, d = 0, status = 0;
  const int32_t n = objects;
  int32_t num_literals = static_cast<int32_t>(link_arguments.size());
  if (!writeLiterals(work, tpo, link_arguments, &list)) return kIlistNoMemoryStatus;
  EXPSETCOL(work, tpo, &n, &r, object_numbers.data(), object_codes.data(), object_numbers.data(),
            object_kinds.data(), &lists[0], &lists[1], &lists[2], &lists[3], &capacity, &status);
  if (status == 0) {
    std::array<std::vector<int32_t>, 4> columns;
    for (size_t c = 0; c < columns.size(); ++c) {
      for (int32_t k = 1; k <= r; ++k) columns[c].push_back(getBlkInt(work, tpo, lists[c], k));
    }
    const int32_t output = 0;
    SSARGS(work, tpo, &output, &r, &list.end_blk, &list.text_blk, &num_literals, &list.end_capacity,
           &list.text_capacity, columns[0].data(), columns[1].data(), columns[2].data(),
           columns[3].data(), &d, &status);
    static const std::array<int32_t, 10> statuses = {0, 41, 23, 133, 216, 1, 20, 38, 43, 217};
    status = status >= 0 && status < 10 ? statuses[static_cast<size_t>(status)] : 20;
  } else {
    status = kIlistNoMemoryStatus;
  }
  if (status == 0) {
    arguments->clear();
    for (const Literal &literal :
         readLiterals(work, tpo, list.end_blk, list.text_blk, num_literals)) {
      arguments->push_back(literal.value_or(""));
    }
  }
  for (int32_t &blk : lists) RLSBLK(tpo, &blk);
  RLSBLK(tpo, &list.end_blk);
  RLSBLK(tpo, &list.text_blk);
  return status;
}

// The data source, table and columns of a database object list: the database argument check
// fills in what the statement left out.
int32_t Compiler::databaseArguments(std::vector<std::string> *arguments) {
  LiteralBlocks list;
  const int32_t r = objects;
  int32_t num_literals = static_cast<int32_t>(link_arguments.size());
  if (!writeLiterals(work, tpo, link_arguments, &list)) return kIlistNoMemoryStatus;
  char *dsn = nullptr, *table = nullptr, *columns = nullptr;
  int32_t count = 0, status = 0;
  ODBCARG3(work, tpo, &r, &list.end_blk, &list.text_blk, &num_literals, &list.end_capacity,
           &list.text_capacity, object_numbers.data(), object_codes.data(), &dsn, &table, &columns,
           &count, &status);
  static const std::array<int32_t, 5> statuses = {0, 35, 41, 133, 1};
  status = status >= 0 && status < 5 ? statuses[static_cast<size_t>(status)] : 35;
  if (status == 0) {
    arguments->clear();
    for (const Literal &literal :
         readLiterals(work, tpo, list.end_blk, list.text_blk, num_literals)) {
      arguments->push_back(literal.value_or(""));
    }
  }
  RLSBLK(tpo, &list.end_blk);
  RLSBLK(tpo, &list.text_blk);
  return status;
}

// The ";" of a DATA section's output statement (state 67): kind, object count, object numbers,
// object codes and the link's arguments, one character a word, each with a terminating 0.
int32_t Compiler::dataOutputEnd() {
  if (modifier_open) return 2;
  std::vector<int32_t> words = {outputKind(), objects};
  words.insert(words.end(), object_numbers.begin(), object_numbers.end());
  words.insert(words.end(), object_codes.begin(), object_codes.end());
  std::vector<std::string> arguments;
  bool closing_zero = false;
  if (const int32_t st = outputArguments(false, &arguments, &closing_zero); st != 0) return st;
  return appendOperation(words, arguments, closing_zero);
}

// Appends the operation that begins with the given words, followed by the link's arguments (a
// text file's from the statement, checked and closed by the text-file writer; any other's the
// given ones, with a 0 word after them when asked), and ends the output statement.
int32_t Compiler::appendOperation(std::vector<int32_t> words,
                                  const std::vector<std::string> &arguments, bool closing_zero) {
  const bool text_file = writing_link == kTText;
  if (text_file && link_arguments.size() > 2) return 21;
  std::vector<int32_t> texts;
  for (const std::string &a : text_file ? link_arguments : arguments) {
    for (const char ch : a) texts.push_back(static_cast<unsigned char>(ch));
    texts.push_back(0);
  }
  if (!text_file) {
    words.insert(words.end(), texts.begin(), texts.end());
    if (closing_zero) words.push_back(0);
  }
  const auto block = [&](const std::vector<int32_t> &v, int32_t *blk) {
    if (setBlock(work, tpo, kTypeInt, std::max<int32_t>(1, static_cast<int32_t>(v.size())), blk) !=
        kBlkGranted) {
      return false;
    }
    for (size_t k = 0; k < v.size(); ++k) {
      putBlkInt(work, tpo, *blk, static_cast<int64_t>(k) + 1, v[k]);
    }
    return true;
  };
  int32_t words_blk = 0, texts_blk = 0, status = 0;
  const int32_t count = static_cast<int32_t>(words.size());
  const int32_t file_arguments = static_cast<int32_t>(link_arguments.size());
  if (!block(words, &words_blk) || (text_file && !block(texts, &texts_blk))) {
    status = 1;
  } else {
    OUTOPCPY(work, tpo, &words_blk, &count, &status);
    if (status == 0 && text_file) {
      --tpo->NOUTOPS;  // the file arguments close the same operation
      OUTOPTXT(work, tpo, &texts_blk, &file_arguments, &status);
    }
  }
  RLSBLK(tpo, &words_blk);
  RLSBLK(tpo, &texts_blk);
  writing_link = 0;
  --outline_level;
  return status == 0 ? 0 : status == 2 ? 21 : kIlistNoMemoryStatus;
}

// The ";" of a DATA section's output statement whose value is an output function: its words move
// to a list of their own, and the operation names that list: kind, the function's argument count,
// -2, the list's number, the link's arguments, 0, and the mode W for a text file without one.
int32_t Compiler::dataWriteEnd() {
  popOperators(-1);
  if (depth != 0) return 2;
  if (sp != 0) return 1;
  const bool text_file = writing_link == kTText;
  const size_t n = link_arguments.size();
  if (text_file && n > 2) return 21;
  if (text_file && n == 2 && link_arguments[1].size() != 1) return 21;
  // A workbook takes one range for the whole value or one per argument of the output function.
  if (writing_link == kTOle &&
      (n < 2 || (n > 2 && n != static_cast<size_t>(output_arguments) + 1))) {
    return 23;
  }
  if (writing_link == kTOdbc && n < 3) return 35;
  if (writing_link == kTPointer && n != 1) return 134;
  if (tpo->NUMINS < output_start) return 1;
  if (moveToWriteList(work, tpo, output_start) != 0) return kIlistNoMemoryStatus;
  std::vector<int32_t> words = {outputKind(), output_arguments, -2, tpo->NUMWRT};
  for (const std::string &a : link_arguments) {
    for (const char ch : a) words.push_back(static_cast<unsigned char>(ch));
    words.push_back(0);
  }
  words.push_back(0);
  if (text_file && link_arguments.size() < 2) words.push_back(87);
  int32_t blk = 0, status = 0;
  const int32_t count = static_cast<int32_t>(words.size());
  if (setBlock(work, tpo, kTypeInt, count, &blk) != kBlkGranted) return kIlistNoMemoryStatus;
  for (int32_t k = 0; k < count; ++k)
    putBlkInt(work, tpo, blk, k + 1, words[static_cast<size_t>(k)]);
  OUTOPCPY(work, tpo, &blk, &count, &status);
  RLSBLK(tpo, &blk);
  output_depth = 0;
  writing_link = 0;
  --outline_level;
  return status == 0 ? 0 : kIlistNoMemoryStatus;
}

// A name of @TABLE( (state 102): first the object shown, an attribute or a set; later ones refer
// to its dimensions by their sets.
int32_t Compiler::tableName() {
  const int32_t a = ++table_arguments;
  int32_t kind = 0, k = 0;
  FNDSYM(work, tpo, name, &kind, &k);
  if (a == 1) {
    int32_t set = k, attribute = 0;
    if (kind == kSymAttribute) {
      set = attributeSet(work, tpo, k);
      attribute = k - setFirstAttribute(work, tpo, set) + 1;
    } else if (kind != kSymSet) {
      return 1;
    }
    table = {1, 0, -3, set, attribute, 0};
    // A primitive set is its own only dimension.
    const int32_t d = setDimension(work, tpo, set);
    table_sets.clear();
    if (d == 0) table_sets.push_back(set);
    for (int32_t c = 1; c <= d; ++c) table_sets.push_back(setParent(work, tpo, set, c));
    addOutline(kind == kSymAttribute ? 7 : 6, outline_level + 1, nameText());
    return nerr;
  }
  const int32_t d = static_cast<int32_t>(table_sets.size());
  if (a > d + 1) return 1;
  if (kind != kSymSet || ISPRIMSET(work, tpo, &k) == 0) return 230;
  for (int32_t c = 0; c < d; ++c) {
    if (table_sets[static_cast<size_t>(c)] == k) {
      table_sets[static_cast<size_t>(c)] = -k;
      table.push_back(c + 1);
      addOutline(6, outline_level + 1, nameText());
      return nerr;
    }
  }
  return 230;  // not a dimension of the object, or one already referred to
}

// A number of @TABLE( (state 104): a dimension by its position, the count of dimensions shown
// across in the last place, or 0 in the second place.
int32_t Compiler::tableNumber() {
  const int32_t a = ++table_arguments;
  const int32_t d = static_cast<int32_t>(table_sets.size());
  int32_t k = 0;
  if (ISINTVAL(&real, &k) == 0 || a > d + 2 || k < 0 || k > d) return 230;
  if (a == 3 && table[6] == 0) return 230;
  if (a == d + 2 || (a == 2 && k == 0)) {
    table.push_back(k);
    return 0;
  }
  if (k < 1 || table_sets[static_cast<size_t>(k - 1)] < 0) return 230;
  table_sets[static_cast<size_t>(k - 1)] = -table_sets[static_cast<size_t>(k - 1)];
  table.push_back(k);
  return 0;
}

// The ");" of @TABLE(: its form by the arguments read (1 the object alone, 2 one further
// argument, 3 every dimension in the order wanted, 4 and the count shown across). A DATA section
// records it as an output operation, a calculation section writes it as its link's objects.
int32_t Compiler::tableEnd() {
  const int32_t a = table_arguments;
  const int32_t d = static_cast<int32_t>(table_sets.size());
  table_arguments = 0;
  table[5] = a == 1 ? 1 : a == 2 ? 2 : a == d + 1 ? 3 : a == d + 2 ? 4 : 0;
  if (table[5] == 0) return 230;
  if (!calc) return appendOperation(table, {}, false);
  // In a calculation section the descriptor, from the set on, becomes the statement's objects.
  std::vector<int32_t> words = {kLinkTableMark, static_cast<int32_t>(table.size()) - 3};
  words.insert(words.end(), table.begin() + 3, table.end());
  if (words.size() % 2 != 0) words.push_back(0);
  for (const int32_t w : words) put(w);
  objects = static_cast<int32_t>(words.size() / 2);
  return nerr != 0 ? nerr : outputEnd();
}

// A status of the last solve as an output statement's whole value (state 79): its ")" and ";"
// follow at once. Codes: -1 @STATUS(, -2 @ITERS(, -3 @TIME(, -4 @OBJBND(.
int32_t Compiler::statusOutput(int32_t *state, bool *ends) {
  if (take() != ')' || take() != ';') return 1;
  const int32_t status_code = token == kTStatus  ? -1
                              : token == kTIters ? -2
                              : token == kTTime  ? -3
                                                 : -4;
  static const std::array<std::pair<int32_t, const char *>, 4> names = {{{kTStatus, "@STATUS()"},
                                                                         {kTIters, "@ITERS()"},
                                                                         {kTTime, "@TIME()"},
                                                                         {kTObjBnd, "@OBJBND()"}}};
  for (const auto &[function, text] : names) {
    if (function == token) addOutline(10, outline_level + 1, text);
  }
  if (!calc) {
    if (writing_link == 0) return 1;
    std::vector<std::string> arguments;
    bool closing_zero = false;
    if (const int32_t st = outputArguments(true, &arguments, &closing_zero); st != 0) return st;
    return appendOperation({outputKind(), status_code}, arguments, closing_zero);
  }
  if (writing_link == 0 || objects_at == 0) return 1;
  put(status_code);
  put(status_code);
  objects = 1;
  if (const int32_t st = outputEnd(); st != 0) return st;
  *state = 1;
  if (peek() != ')') {
    --outline_level;
    *ends = statementEnd(1) != 0;
  }
  return nerr;
}

// The ";" of a writing link's statement: the object count goes into its word.
int32_t Compiler::outputEnd() {
  if (modifier_open) return 2;
  setIlistWord(work, tpo, objects_at, objects);
  writing_link = 0;
  objects_at = 0;
  modifier = 0;
  return 0;
}

bool Compiler::rowEnd(const std::vector<int32_t> &complete,
                      const std::vector<int32_t> &command_ok) {
  if (among(complete, lastcod)) return true;
  // A statement that writes is complete with its output function.
  if (output_depth > 0) {
    output_depth = 0;
    if (calc && writing_link != 0) outputEnd();  // no modifier stands before an output function
    return true;
  }
  if (assigned >= 2) {
    nerr = 1;  // a list of names is assigned only by a link or @RANK(
    return false;
  }
  if (relcod == kNoRelation) {
    nerr = 5;
    return false;
  }
  if (relcod > -2 && relcod < 2) put(kOpSub);
  if (relcod == kRowScript && !among(command_ok, lastcod)) {
    nerr = 245;
    return false;
  }
  code(kOpEndRow);
  put(relcod);
  return nerr == 0;
}

void Compiler::loopStart(int32_t t) {
  switch (t) {
    case kTFor: {
      // @FOR( nests only directly in @FOR(: any other open construct refuses it.
      for (int32_t k = sp - 1; k >= 0;) {
        const Entry &e = stack[static_cast<size_t>(k)];
        if (isOperator(e)) {
          --k;
        } else if (e.kind == 0 && e.value == kTFor) {
          k -= 2;
        } else {
          nerr = 40;
          return;
        }
      }
      code(kOpBegFor);
      break;
    }
    case kTSum:
      put(kOpPushZ);
      put(1);
      break;
    case kTMax:
      put(kOpPushInf);
      put(kOpNegate);
      break;
    case kTMin:
      put(kOpPushInf);
      break;
    case kTProd:
      put(kOpPushN);
      number(1.0);
      break;
    default:  // @WRITEFOR( takes any number of output items
      if (!openOutput()) return;
      addOutline(9, outline_level + 1, "@WRITEFOR()");
      if (push(-1, 0)) push(t, 0);
      ++depth;
      return;
  }
  if (push(1, 0)) push(t, 0);
  ++depth;
}

// An output function (@WRITEFOR(, @WRITE( ...) of a calculation section: the statement writes
// what it computes and needs no relation.
bool Compiler::openOutput() {
  if (!calc && !sections->inDataOnly()) {
    nerr = 198;
    return false;
  }
  if (!calc) {
    // The value of a DATA section's output statement.
    if (writing_link == 0) {
      nerr = 1;
      return false;
    }
    if (output_depth == 0) output_start = tpo->NUMINS + 1;
    ++output_depth;
    return true;
  }
  if (writing_link == kTOdbc || writing_link == kTPointer) {
    nerr = 74;
    return false;
  }
  // As the object of a text file or workbook, the output function's code follows the link's
  // words; the link's object count stays 0, which tells the executor to compute its objects.
  ++output_depth;
  return true;
}

void Compiler::loopSet() {
  int32_t kind = 0, set = 0;
  FNDSYM(work, tpo, name, &kind, &set);
  if (kind != kSymSet) {
    nerr = 14;
    return;
  }
  if (top().value == kTFor) {
    ++outline_level;
    addOutline(13, outline_level, "@FOR( " + nameText() + ":");
  }
  addOutline(6, outline_level + 1, nameText());
  if (levels >= kLoopDepthMax) {
    nerr = 8;
    return;
  }
  ++levels;
  ++pending_headers;
  Loop loop;
  loop.set = set;
  loop.token = top().value;
  loop.slots_before = slots;
  loop.depth = depth;
  loop.first_name = static_cast<int32_t>(names.size()) + 1;
  const int32_t d = std::max(1, setDimension(work, tpo, set));
  put(kOpSetup);
  put(set);
  put(kOpGetNext);
  put(0);
  loop.g = tpo->NUMINS;
  lineMark();
  lastcod = kOpGetNext;
  if (peek() == '(') {
    loop.remaining = d;
  } else {
    if (static_cast<int32_t>(names.size()) + d > kIndexNamesMax) {
      nerr = 7;
      return;
    }
    for (int32_t k = 0; k < d; ++k) {
      IndexName n{};
      std::memset(n.name, ' ', kNameLen);
      n.slot = ++slots;
      names.push_back(n);
    }
  }
  loops.push_back(loop);
}

void Compiler::loopColon() {
  popOperators(-1);
  if (structureColon()) return;
  if (pending_headers < 1 || loops.empty()) {
    nerr = 1;
    return;
  }
  --pending_headers;
  Loop &loop = loops.back();
  if (loop.condition) {
    loop.g = -loop.g;
    if (loop.repeats > 0) {
      put(kOpAnd);
      setIlistWord(work, tpo, loop.placeholder, tpo->NUMINS - loop.placeholder + 1);
    }
  } else if (loop.repeats > 0) {
    put(kOpBegCnd);
    loopTest(loop);
  }
  if (loop.condition || loop.repeats > 0) {
    code(kOpEndCnd);
    put(kOpIfGoto);
    put(loop.g - (tpo->NUMINS + 1) - 1);
    lastcod = kOpIfGoto;
  }
  if (!started && sp >= 1 && top().value == kTFor) norow = false;
}

// The test that keeps a member of a loop whose index names repeat outer ones: a decomposed loop
// asks whether the tuple of its names is a member of the header's set, any other compares each
// repeated name with its outer one.
void Compiler::loopTest(const Loop &loop) {
  if (!loop.decomposed) {
    repeatTest(loop);
    return;
  }
  put(kOpBegSubscr);
  const int32_t d = std::max(1, setDimension(work, tpo, loop.set));
  for (int32_t p = 0; p < d; ++p) {
    put(kOpPushX);
    put(names[static_cast<size_t>(loop.first_name - 1 + p)].slot);
  }
  put(kOpEndSubscr);
  put(kOpIn);
  put(loop.set);
}

// A repeated index name runs over the whole set but keeps only the members where it equals the
// outer name: PUSHX of both slots and CMPEQ per repeated name, joined by AND.
void Compiler::repeatTest(const Loop &loop) {
  int32_t written = 0;
  for (size_t k = static_cast<size_t>(loop.first_name - 1); k < names.size(); ++k) {
    if (names[k].link == 0) continue;
    put(kOpPushX);
    put(names[static_cast<size_t>(names[k].link - 1)].slot);
    put(kOpPushX);
    put(names[k].slot);
    put(kOpCmpEq);
    if (++written > 1) put(kOpAnd);
  }
}

void Compiler::indexName() {
  int32_t kind = 0, index = 0;
  FNDSYM(work, tpo, name, &kind, &index);
  if (kind != kSymNone) {
    nerr = 151;
    return;
  }
  if (static_cast<int32_t>(names.size()) >= kIndexNamesMax) {
    nerr = 7;
    return;
  }
  IndexName n{};
  std::memcpy(n.name, name, kNameLen);
  n.slot = ++slots;
  n.link = findIndexName();
  if (n.link > 0) ++loops.back().repeats;
  names.push_back(n);
}

// The ")" of an explicit index list. With LOOPOP 1 a list that repeats some but not all outer
// names is decomposed: the loop runs over the parent sets of the new names only, one level each
// (the first level reuses the header's SETUP), the repeated names take their outer slots, and the
// ":" keeps the tuples that are members of the header's set.
void Compiler::indexListEnd() {
  Loop &loop = loops.back();
  if (loop.remaining != 1) {
    nerr = 16;
    return;
  }
  --depth;
  const int32_t d = std::max(1, setDimension(work, tpo, loop.set));
  if (tpo->LOOPOP == 1 && loop.repeats > 0 && loop.repeats < d) decompose(loop);
}

void Compiler::decompose(Loop &loop) {
  loop.decomposed = true;
  slots = loop.slots_before;
  bool first = true;
  const int32_t d = setDimension(work, tpo, loop.set);
  for (int32_t p = 1; p <= d; ++p) {
    IndexName &n = names[static_cast<size_t>(loop.first_name - 2 + p)];
    if (n.link > 0) {
      n.slot = names[static_cast<size_t>(n.link - 1)].slot;
      continue;
    }
    n.slot = ++slots;
    const int32_t parent = setParent(work, tpo, loop.set, p);
    if (first) {
      setIlistWord(work, tpo, loop.g - 2, parent);
      first = false;
      continue;
    }
    if (levels > kLoopDepthMax) {
      nerr = 8;
      return;
    }
    ++levels;
    if (loop.token == kTFor) put(kOpBegFor);
    put(kOpSetup);
    put(parent);
    put(kOpGetNext);
    put(kJumpLoopLevel);
    loop.outer_levels.push_back(loop.g);
    loop.g = tpo->NUMINS;
  }
}

void Compiler::closeLoop(int32_t t, int32_t arguments) {
  Loop loop = loops.back();
  if (t == kTFor) {
    const char c = peek(errpos);
    if (c != ')' && c != ';') {
      nerr = 1;
      return;
    }
    if (started && !rowEnd(kCompleteAtForClose, kCommandOkAtForClose)) return;
    relcod = kNoRelation;
    assigned = 0;
    target_attribute = 0;
  } else if (t == kTWriteFor) {
    code(kOpWriteFor);
    put(arguments);
    output_arguments = arguments;
  } else {
    static const std::array<int32_t, 4> accumulate = {kOpAdd, kOpMax, kOpMin, kOpMul};
    code(accumulate[static_cast<size_t>(t - kTSum)]);
  }
  if (loop.g < 0) {
    nerr = 34;
    return;
  }
  // The innermost level first, then a decomposed loop's levels around it. An @BREAK leaves the
  // innermost level at its POPSET.
  loop.outer_levels.push_back(loop.g);
  for (auto g = loop.outer_levels.rbegin(); g != loop.outer_levels.rend(); ++g) {
    if (closeSetLoop(work, tpo, *g) != 0) {
      nerr = kIlistNoMemoryStatus;
      return;
    }
    if (g == loop.outer_levels.rbegin()) {
      for (int32_t b : loop.breaks) setIlistWord(work, tpo, b, tpo->NUMINS - b);
    }
    lastcod = kOpPopSet;
    if (t == kTFor) code(kOpEndFor);
  }
  if (t == kTFor) {
    --outline_level;
  } else if (t != kTWriteFor) {
    put(kOpNopParen);
    put(t == kTMax || t == kTMin ? 66 : 41);
  }
  names.resize(static_cast<size_t>(loop.first_name - 1));
  slots = loop.slots_before;
  levels -= static_cast<int32_t>(loop.outer_levels.size());
  loops.pop_back();
}

void Compiler::relation() {
  const int32_t r = (token == kTLe || token == kTLt) ? 1 : token == kTEq ? 0 : -1;
  if (output_depth > 0) {
    nerr = 199;
    return;
  }
  if (calc && token != kTEq) {
    nerr = 215;  // a calculation assigns, it states no constraint
    return;
  }
  if (relcod != kNoRelation) {
    nerr = 12;
    return;
  }
  relcod = r;
}

void Compiler::rowName() {
  int32_t kind = 0, k = 0;
  FNDSYM(work, tpo, name, &kind, &k);
  if (kind != kSymNone || findIndexName() > 0) {
    nerr = 27;
    std::snprintf(tpo->MSGTEXT2, sizeof tpo->MSGTEXT2, "%s", nameText().c_str());
    return;
  }
  if (outline >= 2 && tpo->NOUTLINE > 0) {
    --tpo->NOUTLINE;
    addOutline(12, outline_level, nameText());
  }
  code(kOpRowName);
  if (insertName(work, tpo, tpo->ROWNAMES, name, name_length) != 0 ||
      !rowNameDomain(tpo->ROWNAMES.COUNT)) {
    nerr = kIlistNoMemoryStatus;
    return;
  }
  put(tpo->ROWNAMES.COUNT);
}

// Row name r is indexed by the sets of the open loop levels (their SETUP operands), outermost
// first: their primitive sets go to the row-name domain list, their count is r's dimension.
bool Compiler::rowNameDomain(int32_t r) {
  if (r > tpo->ROWNCAP) {
    int32_t cap = std::max(kMinRowNames, 2 * r);
    if (setBlock(work, tpo, kTypeInt, cap, &tpo->ROWNSTART) != kBlkGranted ||
        setBlock(work, tpo, kTypeInt, cap, &tpo->ROWNDIM) != kBlkGranted) {
      return false;
    }
    tpo->ROWNCAP = cap;
  }
  std::vector<int32_t> sets;
  for (const Loop &loop : loops) {
    if (loop.is_while) continue;
    for (int32_t g : loop.outer_levels) sets.push_back(ilistWord(work, tpo, g - 2));
    sets.push_back(ilistWord(work, tpo, std::abs(loop.g) - 2));
  }
  putBlkInt(work, tpo, tpo->ROWNSTART, r, tpo->ROWDOMCNT + 1);
  const int32_t n = static_cast<int32_t>(sets.size());
  int32_t dimension = 0, status = 0;
  ADDPSETS(work, tpo, &n, sets.data(), &dimension, &status);
  putBlkInt(work, tpo, tpo->ROWNDIM, r, dimension);
  return status == 0;
}

// The operator unwinding and the end of a statement. 0: go on reading; 1: the call ends.
int32_t Compiler::statementEnd(int32_t state) {
  popOperators(-1);
  if (sp == 0) {
    if (depth != 0) {
      nerr = 2;
      return 1;
    }
    if (state == 6) return 0;
  } else if (!loops.empty() && depth == loops.back().depth) {
    if (loops.back().g < 0 || pending_headers > 0) {
      nerr = 1;
      return 1;
    }
    if (state == 6) return 0;
  } else if (top().kind == 0 && top().value == kTIfc && !conditionals.empty() &&
             depth == conditionals.back().depth) {
    if (conditionals.back().state == 1) {
      nerr = 1;
      return 1;
    }
    if (state == 6) return 0;
  } else {
    if (top().kind == 0 && (top().value == kTFor || top().value == kTIfc || top().value == kTWhile))
      return 0;
    nerr = 2;
    return 1;
  }
  if (state == 1) {
    norow = false;
    started = false;
    if (!rowEnd(kCompleteAtSemicolon, kCommandOkAtSemicolon)) return 1;
    relcod = kNoRelation;
    assigned = 0;
    target_attribute = 0;
    if (pending_headers > 0) {
      nerr = 1;
      return 1;
    }
    if (!loops.empty() || !conditionals.empty()) return 0;
  }
  nerr = (sp != 0 || !loops.empty()) ? 1 : 0;
  return 1;
}

// CALC: or "CALC name:". The sets are evaluated now, since the section runs as soon as it is
// compiled and may read any of them; a set built through a membership condition waits until it is
// first needed, since its condition may read what this or a later section computes. 0 or a
// status.
int32_t Compiler::openCalc(int32_t calc, int32_t submodel) {
  std::string heading = "CALC:";
  if (token == kTCalcBlank) {
    char calc_name[kNameLen + 1];
    const int32_t length = takeName(calc_name);
    if (length < 1 || take() != ':') return 1;
    heading = "CALC " + std::string(calc_name, static_cast<size_t>(length)) + ":";
  }
  addOutline(3, 1, heading);
  if (depth != 0) return 2;
  if (sp != 0 || submodel != 0 || sections->inSection() || calc != 0) return 1;
  for (int32_t s = 1; s <= tpo->NSETS; ++s) {
    if (awaitsCondition(work, tpo, s)) continue;
    if (tpo->TRACELVL >= 2) trace(tpo, 2, "START OF CALC: ALLOCATE SET: " + setName(work, tpo, s));
    int32_t status = 0;
    EVLATT(work, tpo, &s, &status);
    if (status != 0) {
      tpo->MSGINT[2] = s;
      return 167;
    }
  }
  return nerr;
}

int32_t Compiler::closeCalc(int32_t calc) {
  --outline_level;
  tpo->OUTLCUR = -1;
  if (calc == 0) return 1;
  if (!conditionals.empty()) return 235;
  if (!loops.empty() || depth != 0) return 2;
  return sp != 0 ? 1 : 0;
}

// The name after SUBMODEL: a new name, entered in the submodel table, followed by ":"; the
// submodel begins with the next expression.
int32_t Compiler::openSubmodel() {
  int32_t kind = 0, entry = 0;
  FNDSYM(work, tpo, name, &kind, &entry);
  if (kind != kSymNone || findIndexName() > 0) return 238;
  if (insertName(work, tpo, tpo->SUBNAMES, name, name_length) != 0) return kIlistNoMemoryStatus;
  tpo->NUMSUBM = tpo->SUBNAMES.COUNT;
  if (take() != ':') return 1;
  if (setBlock(work, tpo, kTypeInt, 2 * std::max(tpo->SUBNAMES.CAP, tpo->NUMSUBM), &tpo->SUBMPTR) !=
      kBlkGranted) {
    return kIlistNoMemoryStatus;
  }
  putBlkInt(work, tpo, tpo->SUBMPTR, 2 * tpo->NUMSUBM - 1, tpo->NUMEXP + 1);
  putBlkInt(work, tpo, tpo->SUBMPTR, 2 * tpo->NUMSUBM, tpo->NUMEXP);
  // The statements of the submodel are rows of their own.
  norow = false;
  started = false;
  addOutline(4, 1, "SUBMODEL " + nameText() + ":");
  return 0;
}

// The stack entries of the submodel numbers that a script command lists until its ")".
constexpr int32_t kListedSubmodel = 5;
constexpr int32_t kLongestFileName = 199;

// The code of a script command over submodels, by its token.
int32_t scriptCode(int32_t token) {
  static const std::vector<std::pair<int32_t, int32_t>> codes = {
      {compilerTokenNumber("@SOLVE("), kOpSolve},    {compilerTokenNumber("@DEBUG("), kOpDebug},
      {compilerTokenNumber("@PIC("), kOpPicture},    {compilerTokenNumber("@GEN("), kOpGen},
      {compilerTokenNumber("@GENXDET("), kOpGenXde}, {compilerTokenNumber("@GENDUAL("), kOpGenDual},
      {compilerTokenNumber("@STATS("), kOpStats},    {compilerTokenNumber("@SMPS("), kOpSmps},
      {compilerTokenNumber("@SMPI("), kOpSmpi}};
  for (const auto &[t, c] : codes) {
    if (t == token) return c;
  }
  return 0;
}

// A script command over submodels: its code and the count placeholder. 0 or a status.
int32_t Compiler::openCommand(int32_t calc, int32_t command) {
  if (calc == 0) return 236;
  code(command);
  put(-1);
  list_at = tpo->NUMINS;
  list_count = 0;
  started = true;
  return nerr;
}

// The number of the submodel just named (counted in the list), 0 after status 240.
int32_t Compiler::submodelNumber() {
  const int32_t d = findName(work, tpo, tpo->SUBNAMES, name, name_length);
  if (d < 1) {
    nerr = 240;
    return 0;
  }
  ++list_count;
  return d;
}

// The ")" of the @SOLVE family: the count, then the listed submodels in the order named, written
// over anything since the count's placeholder.
void Compiler::closeSubmodelList() {
  setIlistWord(work, tpo, list_at, list_count);
  tpo->NUMINS = list_at;
  for (int32_t k = sp - list_count; k < sp; ++k) put(stack[static_cast<size_t>(k)].value);
  sp -= list_count;
  relcod = kRowScript;
}

// @WHILE(: BEGCND and a loop level whose test is read like the start of a statement.
int32_t Compiler::openWhile(int32_t calc) {
  if (calc == 0) return 246;
  code(kOpBegCnd);
  if (levels >= kLoopDepthMax) return 8;
  Loop loop;
  loop.token = kTWhile;
  loop.is_while = true;
  loop.g = -tpo->NUMINS;
  loop.depth = depth + 1;
  loop.first_name = static_cast<int32_t>(names.size()) + 1;
  loop.slots_before = slots;
  loops.push_back(loop);
  ++levels;
  ++depth;
  if (push(-1, 0)) push(kTWhile, 0);
  addOutline(13, outline_level + 1, "@WHILE");
  addOutline(15, outline_level + 2, "<CONDITION>");
  return nerr;
}

int32_t Compiler::openIfc(int32_t calc) {
  if (!push(-1, 0) || !push(kTIfc, 0)) return nerr;
  if (!conditionals.empty() && conditionals.back().state == 1) return 232;
  if (calc == 0) return 246;
  code(kOpBegCnd);
  if (static_cast<int32_t>(conditionals.size()) >= kConditionalDepthMax) {
    tpo->MSGINT[2] = kConditionalDepthMax;
    return 231;
  }
  ++depth;
  conditionals.push_back({1, -1, depth});
  addOutline(13, outline_level + 1, "@IFC");
  addOutline(15, outline_level + 2, "<CONDITION>");
  return nerr;
}

// Ends a statement of a block that its closing parenthesis or @ELSE follows without ";".
bool Compiler::endBlockStatement() {
  if (started && !rowEnd(kCompleteAtForClose, kCommandOkAtForClose)) return false;
  relcod = kNoRelation;
  assigned = 0;
  target_attribute = 0;
  started = false;
  norow = false;
  return true;
}

int32_t Compiler::elseBlock() {
  if (sp < 1 || top().kind != 0 || top().value != kTIfc || conditionals.empty() ||
      conditionals.back().state != 2) {
    return 232;
  }
  Conditional &block = conditionals.back();
  block.state = 3;
  if (depth != block.depth) return 2;
  if (!endBlockStatement()) return nerr;
  code(kOpGoto);
  put(-1);
  patchJumpToNext(work, tpo, block.pending);
  block.pending = tpo->NUMINS;
  addOutline(13, outline_level, "@ELSE");
  return nerr;
}

int32_t Compiler::breakLoop(int32_t calc) {
  if (calc == 0 || loops.empty()) return 250;
  code(kOpGoto);
  put(-1);
  loops.back().breaks.push_back(tpo->NUMINS);
  started = true;  // a statement without a row of its own
  return nerr;
}

// The ":" that ends the test of an @WHILE( or @IFC(: ENDCND and the forward jump that a false
// test takes. False when the colon belongs to something else.
bool Compiler::structureColon() {
  if (sp < 1 || top().kind != 0) return false;
  int32_t *jump = nullptr;
  if (top().value == kTWhile && !loops.empty() && loops.back().is_while && loops.back().g < 0 &&
      depth == loops.back().depth) {
    loops.back().g = -loops.back().g;
    jump = &loops.back().exit_at;
  } else if (top().value == kTIfc && !conditionals.empty() && conditionals.back().state == 1 &&
             depth == conditionals.back().depth) {
    conditionals.back().state = 2;
    jump = &conditionals.back().pending;
  } else {
    return false;
  }
  code(kOpEndCnd);
  put(kOpIfGoto);
  put(-1);
  *jump = tpo->NUMINS;
  lastcod = kOpIfGoto;
  started = false;
  norow = false;
  return true;
}

// The ")" of @WHILE(: GOTO back to its BEGCND; the test's exit and every @BREAK lead past it.
void Compiler::closeWhile() {
  const Loop loop = loops.back();
  if (loop.g < 0) {
    nerr = 1;
    return;
  }
  if (!endBlockStatement()) return;
  norow = true;  // the statement that holds the loop has no row of its own
  code(kOpGoto);
  put(loop.g - (tpo->NUMINS + 1));
  patchJumpToNext(work, tpo, loop.exit_at);
  for (int32_t b : loop.breaks) patchJumpToNext(work, tpo, b);
  loops.pop_back();
  --levels;
}

// The ")" of @IFC(: the pending jump leads past the block.
void Compiler::closeIfc() {
  if (conditionals.empty() || conditionals.back().state == 1) {
    nerr = 1;
    return;
  }
  if (!endBlockStatement()) return;
  norow = true;  // the statement that holds the block has no row of its own
  patchJumpToNext(work, tpo, conditionals.back().pending);
  conditionals.pop_back();
  lastcod = kOpGoto;
}

}  // namespace

void COMPILER(WORKAREA *work, TPOTYPE *tpo, int32_t *state, int32_t *errpos, int32_t *calcflag,
              int32_t *submodel, const int32_t *outline, int32_t *nerr) {
  *nerr = 0;
  *calcflag = 0;
  tpo->SCANMODE = 11;
  Compiler c(work, tpo, errpos, *outline);
  SectionCompiler sections(work, tpo, *outline, &c.outline_level);
  c.sections = &sections;
  c.end_of_text = modelTextLength(work, tpo);
  const GrammarTables &g = grammarTables();
  const TokenTable &tokens = compilerTokens();
  const int32_t separator = kTEnd;
  int32_t header_name = 0;
  for (;;) {
    if (reserveIlist(work, tpo) != 0) {
      *nerr = kIlistNoMemoryStatus;
      return;
    }
    const int32_t s = *state;
    const int32_t cursor = tpo->CMPTXTPOS;
    const int32_t previous_token = c.token;
    const int32_t count = g.STBEG[s + 1] - g.STBEG[s];
    int32_t m = 0, integer = 0, status = 0, position = 0;
    GETSYM(work, tpo, &tpo->TEXTBLK, &tpo->CMPTXTPOS, &c.end_of_text, tokens.texts.c_str(),
           tokens.starts.data(), g.STTOK.data() + g.STBEG[s] + 1, &count, &m, &integer, &c.real,
           c.name, &c.name_length, c.text, &c.text_length, &separator, &position, &status);
    *errpos = position;
    if (previous_token != 0 && tpo->CMPMARKLN < tpo->CMPLINE) c.lineMark();
    traceToken(tpo, m, c.real, c.name, status);
    if (status >= 1) {
      tpo->CMPTXTPOS = cursor;
      *nerr = status + 35;
      return;
    }
    if (m < 1) {
      *nerr = (c.peek() == ' ' && c.depth > 0) ? 2 : 1;
      return;
    }
    const int32_t k = g.STBEG[s] + m;
    c.token = g.STTOK[k];
    if (*calcflag == 0 && !sections.inSection() && TOKMOD(c.token) == 0) {
      *nerr = 1;
      return;
    }
    c.previous_state = s;
    *state = g.STNXT[k];
    trace(tpo, 4, " NEW STATE: " + std::to_string(*state));
    const int32_t t = c.token;
    const bool was_started = c.started;
    // A data, init or sets section and a script command begin without a row of their own.
    const bool section = *state == 25 || *state == 35 || *state == 105;
    if (!c.started && section) {
      c.started = true;
    } else if (!c.started && !c.norow) {
      if (t == kTFor || t == kTIfc || t == kTSubmodel || t == kTWhile) {
        c.norow = true;
      } else if (t != kTCalcColon && t != kTCalcBlank && t != kTEndCalc && t != kTElse &&
                 t != kTBreak && t != kTEndSubmodel && t != kTEnd && t != kTTitle &&
                 (*state < 127 || *state > 129)) {
        c.code(kOpBegRow);
        c.started = true;
        c.lineMark();
      }
    }
    if (*outline >= 2 && !was_started && !section) {
      if (tpo->OUTLCUR != 4 && tpo->OUTLCUR != 3 && *submodel == 0 && t != kTSubmodel &&
          !sections.inSection() && t != kTEnd && *state != 99 && (*state < 127 || *state > 129)) {
        c.addOutline(4, 1, "MODEL BLOCK:");
      }
      if (c.lastcod == kOpBegRow) {
        ++c.outline_level;
        c.addOutline(12, c.outline_level, "<UNNAMED ROW>");
      }
    }
    if (tpo->TRACELVL >= 2) {
      trace(tpo, 2, "NEXT COMPILER STATE= " + std::to_string(*state));
      PRINTB();
    }
    bool ends = false;
    switch (*state) {
      case 1:
        if (sections.inDataOnly() && c.output_depth > 0) {
          c.nerr = c.dataWriteEnd();
          *state = 67;
          break;
        }
        if (c.previous_state == 60) {
          ends = true;  // the title statement is complete and writes no code
          break;
        }
        if (c.peek() == ')' && !sections.inData()) break;
        if (sections.inCondition()) {
          c.popOperators(-1);
          c.nerr = c.sp != 0 ? 1 : c.depth != 0 ? 2 : sections.endCondition(state);
          break;
        }
        --c.outline_level;
        ends = c.statementEnd(1) != 0;
        break;
      case 15:
        if (*calcflag == 1) {
          c.nerr = 1;  // END inside a calculation section
        } else if (!c.loops.empty() || c.depth != 0) {
          c.nerr = 2;
        } else if (c.sp != 0 || sections.inData()) {
          c.nerr = 1;
        }
        ends = true;
        break;
      case 2:
        if (t == kTMinus) c.push(3, 0);
        if (t == kTNot) c.push(4, 0);
        break;
      case 3:
        c.operand();
        break;
      case 4:
        c.binary();
        break;
      case 5:
        if (*calcflag != 0) {
          c.nerr = 215;
        } else {
          c.relcod = 74 - 4 * t;
        }
        break;
      case 6:
        c.relation();
        if (c.nerr == 0 && c.statementEnd(6) != 0) ends = true;
        break;
      case 7:
        c.function();
        break;
      case 61:
        c.function();
        c.warningText();
        break;
      case 8:
      case 19:
        c.loopStart(t);
        break;
      case 9:
        c.loopSet();
        break;
      case 10:
        ++c.depth;
        break;
      case 11:
        c.indexName();
        break;
      case 12:
        if (c.loops.back().remaining-- == 1) c.nerr = 16;
        break;
      case 13:
        c.indexListEnd();
        break;
      case 14:
        // Outside every parenthesis of a membership condition, ":" ends the condition and the
        // set's attributes follow.
        if (sections.inCondition() && c.depth == 0) {
          c.popOperators(-1);
          c.nerr = c.sp != 0 ? 1 : sections.endConditionBeforeAttributes(state);
          break;
        }
        c.loopColon();
        break;
      case 16:
        if (!c.subscriptable) {
          c.nerr = 1;
        } else {
          ++c.depth;
          c.put(kOpBegSubscr);
        }
        break;
      case 17:
        c.comma();
        break;
      case 18:
        c.close();
        if (c.next_state != 0) {
          *state = c.next_state;
          c.next_state = 0;
        }
        break;
      case 20: {
        Loop &loop = c.loops.back();
        c.put(kOpBegCnd);
        loop.g = -loop.g;
        loop.condition = true;
        if (loop.repeats > 0) {
          c.loopTest(loop);
          c.put(kOpDupeTos);
          c.put(kOpIfGoto);
          c.put(-99999);
          loop.placeholder = tpo->NUMINS;
        }
        --c.outline_level;
        c.addOutline(15, c.outline_level + 1, "<CONDITION>");
        break;
      }
      case 21:
        if (c.lastcod != kOpBegRow) {
          c.nerr = 18;
        } else {
          tpo->NUMINS -= 2;
        }
        break;
      case 22:
        c.rowName();
        break;
      case 23:
        c.lineMark();
        break;
      case 24: {
        char set_name[kNameLen + 1];
        c.takeName(set_name);
        int32_t kind = 0, set = 0;
        FNDSYM(work, tpo, set_name, &kind, &set);
        if (kind != kSymSet) {
          c.nerr = 14;
        } else if (c.take() != ')') {
          c.nerr = 1;
        } else {
          c.code(kOpSize);
          c.put(set);
          *state = 18;
        }
        break;
      }
      case 33:
        break;
      case 59: {
        char set_name[kNameLen + 1];
        const int32_t length = c.takeName(set_name);
        int32_t kind = 0, set = 0;
        FNDSYM(work, tpo, set_name, &kind, &set);
        if (length == 0 || kind != kSymSet) {
          c.nerr = 42;
        } else {
          const int32_t d = std::max(1, setDimension(work, tpo, set));
          if (c.push(set, 0) && c.push(d + 1, 0)) c.push(kTIn, 0);
          ++c.depth;
          c.put(kOpBegSubscr);
        }
        break;
      }
      case 60: {
        int32_t st = 0;
        SETTITLE(work, tpo, c.text, &c.text_length, &st);
        if (st != 0) c.nerr = kIlistNoMemoryStatus;
        break;
      }
      case 127:
        header_name = 0;
        break;
      case 128: {
        int32_t st = 0;
        SETTITLE(work, tpo, c.name, &c.name_length, &st);
        if (st != 0) c.nerr = kIlistNoMemoryStatus;
        header_name = c.name_length;
        break;
      }
      case 129:
        c.outline_level = 1;
        tpo->NOUTLINE = 0;
        tpo->OUTLCUR = 0;
        c.addOutline(0, 0,
                     header_name > 0
                         ? "MODEL " + std::string(c.name, static_cast<size_t>(header_name)) + ":"
                         : std::string("MODEL:"));
        break;
      case 99:
        c.nerr = c.openCalc(*calcflag, *submodel);
        if (c.nerr == 0) *calcflag = 1;
        c.calc = *calcflag == 1;
        break;
      case 100:
        c.nerr = c.closeCalc(*calcflag);
        ends = true;
        break;
      case 110:
        if (*submodel != 0 || sections.inSection() || *calcflag != 0) {
          c.nerr = 239;
        } else if (c.depth != 0) {
          c.nerr = 2;
        } else if (c.sp != 0) {
          c.nerr = 1;
        } else {
          *submodel = 1;
        }
        break;
      case 112:
        c.nerr = c.openSubmodel();
        *state = 1;
        break;
      case 111:
        if (*submodel == 0 || tpo->NUMSUBM < 1) {
          c.nerr = 1;
          break;
        }
        *submodel = 0;
        putBlkInt(work, tpo, tpo->SUBMPTR, 2 * tpo->NUMSUBM, tpo->NUMEXP);
        tpo->OUTLCUR = -1;
        *state = 1;
        break;
      case 105:
        c.nerr = c.openCommand(*calcflag, scriptCode(t));
        c.lastcod = kOpSolve;
        c.addOutline(14, c.outline_level + 1, std::string(compilerTokenText(t)) + ")");
        break;
      case 108:
        if (const int32_t d = c.submodelNumber(); d > 0 && c.push(d, kListedSubmodel)) {
          c.addOutline(4, c.outline_level + 2, c.nameText());
        }
        break;
      case 109:
        c.closeSubmodelList();
        *state = 1;
        --c.outline_level;
        ends = c.statementEnd(1) != 0;
        break;
      case 117:
        c.nerr = c.openCommand(*calcflag, scriptCode(t));
        c.relcod = kRowScript;
        break;
      case 118:
        if (c.text_length > kLongestFileName) {
          c.nerr = 249;
        } else if (putIlistText(work, tpo,
                                std::string_view(c.text, static_cast<size_t>(c.text_length))) !=
                   0) {
          c.nerr = kIlistNoMemoryStatus;
        }
        break;
      case 119:
        if (const int32_t d = c.submodelNumber(); d > 0) c.put(d);
        break;
      case 120:
        break;
      case 121:
        setIlistWord(work, tpo, c.list_at, c.list_count);
        break;
      case 116:
        if (*calcflag == 0) {
          c.nerr = 243;
        } else if (c.relcod != kNoRelation) {
          c.nerr = 1;
        } else {
          c.relcod = kRowScript;
          c.set_mode = true;
          c.function();
        }
        break;
      case 113:
        c.nerr = c.openWhile(*calcflag);
        *state = 1;
        break;
      case 125:
        c.nerr = c.openIfc(*calcflag);
        *state = 7;
        break;
      case 106:
        c.nerr = c.elseBlock();
        break;
      case 122:
        c.nerr = c.breakLoop(*calcflag);
        break;
      case 130:
        if (*calcflag == 0 || c.previous_state != 6 || c.relcod != kRowEqual) {
          c.nerr = 275;
        } else {
          c.rank_count = 0;
        }
        break;
      case 131:
        c.nerr = c.rankName();
        break;
      case 132:
        break;
      case 133:
        c.nerr = c.rankEnd();
        break;
      case 134:
      case 135:
        c.nerr = c.openLink(*state, *calcflag);
        *state = 7;
        break;
      case 139:
        if (*calcflag == 0) {
          c.nerr = 236;
        } else {
          c.function();
          *state = 7;
        }
        break;
      case 140:
        c.nerr = c.openDistributionTable(*calcflag != 0 || sections.inSection());
        *state = 7;
        break;
      // The object list of a link that writes, in a calculation section.
      case 63:
        c.nerr = c.dataOutputStart();
        break;
      case 64:
        c.link_arguments.emplace_back(c.text, static_cast<size_t>(std::max(c.text_length, 0)));
        break;
      case 65:
        if (c.previous_state == 63) c.nerr = c.activeWorkbookArgument();
        break;
      case 66:
        if (c.writing_link == kTPointer && c.link_arguments.size() != 1) c.nerr = 134;
        break;
      case 79:
        c.nerr = c.statusOutput(state, &ends);
        break;
      case 86:
        c.nerr = c.textLiteral();
        break;
      case 101:
        if (c.writing_link != kTText) {
          c.nerr = 230;
        } else {
          c.table_arguments = 0;
        }
        break;
      case 102:
        c.nerr = c.tableName();
        break;
      case 103:
        break;
      case 104:
        c.nerr = c.tableNumber();
        break;
      case 68:
      case 69:
      case 70:
      case 71:
      case 78:
      case 67:
        if (*calcflag == 0 && *state == 68) {
          c.modifier_open = false;
        } else if (*calcflag == 0 && *state == 67) {
          c.nerr = c.table_arguments > 0 ? c.tableEnd() : c.dataOutputEnd();
        } else if (*state == 68) {
          c.put(0);
          c.objects_at = tpo->NUMINS;
          c.modifier = 0;
          c.modifier_open = false;
        } else if (*state == 69) {
          c.nerr = c.outputObject();
        } else if (*state == 70) {
          c.modifier = 0;
          c.modifier_open = false;
        } else if (*state == 71) {
          c.nerr = c.outputModifier();
        } else if (*state == 78) {
          if (!c.modifier_open) {
            c.nerr = 2;
          } else {
            c.modifier_open = false;
          }
        } else if ((c.nerr = c.table_arguments > 0 ? c.tableEnd() : c.outputEnd()) == 0) {
          // As any statement's ";": before the ")" of its construct the construct ends it.
          *state = 1;
          if (c.peek() != ')') {
            --c.outline_level;
            ends = c.statementEnd(1) != 0;
          }
        }
        break;
      case 126:
      case 48:
      case 53:
      case 77:
      case 93:
      case 107:
      case 114:
      case 115:
        showMessage(tpo, 99999);
        c.nerr = kCompilerNotBuilt;
        break;
      default: {
        if (SectionCompiler::owns(*state)) {
          SectionStep step;
          step.token = t;
          step.previous_state = c.previous_state;
          step.real = c.real;
          step.integer = integer;
          step.name = c.name;
          step.name_length = t == kTName ? c.name_length : 0;
          step.text = c.text;
          step.text_length = c.text_length;
          step.operators = c.sp;
          step.depth = c.depth;
          step.submodel = *submodel;
          step.push = [&c](int32_t value, int32_t kind) { return c.push(value, kind); };
          step.index_slot = [&c]() {
            const int32_t k = c.findIndexName();
            return k > 0 ? c.names[static_cast<size_t>(k - 1)].slot : 0;
          };
          step.open_depth = &c.depth;
          step.lastcod = &c.lastcod;
          step.index_slots = &c.slots;
          c.nerr = sections.act(state, step, &ends);
          break;
        }
        // States without an action of their own pass the token on; the others belong to the
        // constructs (data, sets, output, CALC, scripts) whose actions this build lacks.
        static const std::vector<int32_t> passing = {29, 76, 82, 87, 94, 123};
        if (!among(passing, *state)) c.nerr = kCompilerNotBuilt;
      }
    }
    if (c.nerr != 0) {
      *nerr = c.nerr;
      return;
    }
    // A calculation section is compiled in one call, statement after statement, up to ENDCALC.
    if (ends && !(*calcflag == 1 && *state == 1)) {
      *nerr = c.nerr;
      return;
    }
    if (c.sp > kOperatorStackMax) {
      *nerr = 4;
      return;
    }
  }
}
