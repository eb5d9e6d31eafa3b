// The command language's table CMDTABLE: every command of the command loop is one row of the
// declarative list TPO_COMMAND_LIST below, in the fixed order that decides matching (a word that
// fits two keywords selects the earlier full match). A command's row number is also its help
// number. The list generates the row numbers (CommandRow), the lookup table CMDTABLE, and, in the
// command loop, the dispatch to each row's handler: a command is added or changed here and
// nowhere else.
//
// Columns of the list:
//   row      the row's name in CommandRow (its position in the list is its row number);
//   keyword  2 to 7 upper-case letters; the three reserved rows have the lower-case "x", which
//            never matches (command words are matched upper-cased) and is never listed;
//   cat      help category 1 to 9 for the COM and CAT listings; 0 leaves the command out of
//            them (it can still be typed);
//   hidden   1 when the command may run while the model is hidden, 0 when it is refused then;
//   model    1 when the command needs model text first (message 5 without it);
//   request  the model-action dispatcher's request code (SOLVER) that the command makes, -1 none;
//   handler  the routine of the command loop that carries the command out (command_actions.h).
#ifndef ENGINE_CORE_COMMAND_TABLE_H
#define ENGINE_CORE_COMMAND_TABLE_H

#include <cstdint>

// clang-format off
#define TPO_COMMAND_LIST(X)                                                     \
  /* row                keyword    cat hidden model request handler */          \
  X(kCommandModel,      "MODEL",   2,  1,     0,    -1,     cmdModelEntry)      \
  X(kCommandLook,       "LOOK",    3,  0,     1,    -1,     cmdLook)            \
  X(kCommandQuit,       "QUIT",    7,  1,     0,    -1,     cmdQuit)            \
  X(kCommandCom,        "COM",     1,  1,     0,    -1,     cmdCom)             \
  X(kCommandCat,        "CAT",     1,  1,     0,    -1,     cmdCat)             \
  X(kCommandTake,       "TAKE",    2,  1,     0,    -1,     cmdTake)            \
  X(kCommandGo,         "GO",      5,  1,     0,    0,      cmdGo)              \
  X(kCommandDel,        "DEL",     6,  1,     1,    -1,     cmdDelete)          \
  X(kCommandExt,        "EXT",     6,  1,     0,    -1,     cmdModelEntry)      \
  X(kCommandAlt,        "ALT",     6,  1,     1,    -1,     cmdAlter)           \
  X(kCommandDiv,        "DIV",     4,  1,     0,    -1,     cmdDiv)             \
  X(kCommandRvrt,       "RVRT",    4,  1,     0,    -1,     cmdRvrt)            \
  X(kCommandRev,        "REV",     0,  1,     0,    -1,     cmdRvrt)            \
  X(kCommandTrace,      "TRACE",   0,  0,     0,    -1,     cmdTrace)           \
  X(kCommandEdit,       "EDIT",    0,  0,     0,    -1,     cmdEdit)            \
  X(kCommandSolu,       "SOLU",    5,  1,     1,    -1,     cmdSolution)        \
  X(kCommandNonz,       "NONZ",    5,  1,     1,    -1,     cmdSolution)        \
  X(kCommandSave,       "SAVE",    4,  1,     1,    -1,     cmdSave)            \
  X(kCommandGenl,       "GENL",    0,  0,     0,    -1,     cmdDisregarded)     \
  X(kCommandGen,        "GEN",     3,  0,     0,    1,      cmdSolverRequest)   \
  X(kCommandHelp,       "HELP",    1,  1,     0,    -1,     cmdHelp)            \
  X(kCommandPage,       "PAGE",    8,  1,     0,    -1,     cmdPageLength)      \
  X(kCommandIptol,      "IPTOL",   0,  1,     0,    -1,     cmdIpTolerance)     \
  X(kCommandRange,      "RANGE",   5,  1,     0,    -1,     cmdRange)           \
  X(kCommandTers,       "TERS",    8,  1,     0,    -1,     cmdTerse)           \
  X(kCommandVerb,       "VERB",    8,  1,     0,    -1,     cmdVerbose)         \
  X(kCommandBat,        "BAT",     0,  1,     0,    -1,     cmdBatch)           \
  X(kCommandMem,        "MEM",     1,  1,     0,    -1,     cmdMem)             \
  X(kCommandClrmem,     "CLRMEM",  0,  0,     0,    -1,     cmdClearMemory)     \
  X(kCommandSmps,       "SMPS",    4,  0,     0,    3,      cmdModelFile)       \
  X(kCommandReserved31, "x",       0,  0,     0,    -1,     cmdReserved)        \
  X(kCommandPaus,       "PAUS",    3,  1,     0,    -1,     cmdPause)           \
  X(kCommandTime,       "TIME",    9,  1,     0,    -1,     cmdTime)            \
  X(kCommandMin,        "MIN",     0,  1,     0,    -1,     cmdRowSyntaxModel)  \
  X(kCommandMax,        "MAX",     0,  1,     0,    -1,     cmdRowSyntaxModel)  \
  X(kCommandBip,        "BIP",     0,  1,     0,    -1,     cmdBip)             \
  X(kCommandWidth,      "WIDTH",   8,  1,     0,    -1,     cmdWidth)           \
  X(kCommandHmodel,     "HMODEL",  0,  1,     0,    -1,     cmdHiddenModel)     \
  X(kCommandHide,       "HIDE",    3,  1,     1,    -1,     cmdHide)            \
  X(kCommandSet,        "SET",     8,  1,     0,    -1,     cmdSet)             \
  X(kCommandReserved41, "x",       0,  0,     0,    -1,     cmdReserved)        \
  X(kCommandReserved42, "x",       0,  0,     0,    -1,     cmdReserved)        \
  X(kCommandFreeze,     "FREEZE",  8,  1,     0,    -1,     cmdFreeze)          \
  X(kCommandStats,      "STATS",   3,  0,     0,    4,      cmdSolverRequest)   \
  X(kCommandPicture,    "PICTURE", 3,  0,     0,    6,      cmdSolverRequest)   \
  X(kCommandRmps,       "RMPS",    2,  1,     0,    -1,     cmdReadModelFile)   \
  X(kCommandFrmps,      "FRMPS",   2,  1,     0,    -1,     cmdReadModelFile)   \
  X(kCommandDbuid,      "DBUID",   8,  1,     0,    -1,     cmdDatabaseLogin)   \
  X(kCommandDbpwd,      "DBPWD",   8,  1,     0,    -1,     cmdDatabaseLogin)   \
  X(kCommandDebug,      "DEBUG",   5,  1,     0,    -1,     cmdDebug)           \
  X(kCommandSmpi,       "SMPI",    4,  0,     0,    7,      cmdModelFile)       \
  X(kCommandInt,        "INT",     0,  1,     1,    -1,     cmdRowSyntaxLine)   \
  X(kCommandGin,        "GIN",     0,  1,     1,    -1,     cmdRowSyntaxLine)   \
  X(kCommandFree,       "FREE",    0,  1,     1,    -1,     cmdRowSyntaxLine)   \
  X(kCommandSlb,        "SLB",     0,  1,     1,    -1,     cmdRowSyntaxLine)   \
  X(kCommandSub,        "SUB",     0,  1,     1,    -1,     cmdRowSyntaxLine)   \
  X(kCommandApiset,     "APISET",  8,  1,     0,    -1,     cmdApiset)          \
  X(kCommandDual,       "DUAL",    3,  0,     1,    12,     cmdSolverRequest)   \
  X(kCommandVector,     "VECTOR",  0,  0,     1,    14,     cmdVector)          \
  X(kCommandXdeteq,     "XDETEQ",  3,  0,     1,    16,     cmdSolverRequest)   \
  X(kCommandScene,      "SCENE",   3,  0,     1,    19,     cmdScene)           \
  X(kCommandRmpi,       "RMPI",    2,  1,     0,    -1,     cmdReadModelFile)   \
  X(kCommandShownl,     "SHOWNL",  3,  0,     0,    22,     cmdSolverRequest)   \
  X(kCommandHext,       "HEXT",    0,  1,     0,    -1,     cmdModelEntry)
// clang-format on

// Row numbers, 1 to kCommandRows in list order; kNoCommand (0) is no row.
enum CommandRow : int32_t {
  kNoCommand = 0,
#define TPO_COMMAND_ROW_NAME(row, keyword, cat, hidden, model, request, handler) row,
  TPO_COMMAND_LIST(TPO_COMMAND_ROW_NAME)
#undef TPO_COMMAND_ROW_NAME
      kCommandRowsEnd
};
inline constexpr int32_t kCommandRows = kCommandRowsEnd - 1;
static_assert(kCommandRows == 64, "the command table has 64 rows");

// One row of CMDTABLE.
struct CMDROW {
  const char *keyword;
  int32_t category;        // 0 to 9
  int32_t hidden_ok;       // 1: allowed while the model is hidden
  int32_t needs_model;     // 1: needs model text
  int32_t solver_request;  // SOLVER request code, -1 none
};

// The table, rows 1 to 64 (entry 0 is no command).
inline constexpr CMDROW CMDTABLE[1 + kCommandRows] = {{"", 0, 0, 0, -1},
#define TPO_COMMAND_ROW_DATA(row, keyword, cat, hidden, model, request, handler) \
  {keyword, cat, hidden, model, request},
                                                      TPO_COMMAND_LIST(TPO_COMMAND_ROW_DATA)
#undef TPO_COMMAND_ROW_DATA
};

// The help categories and their names as stored: blank padded to whole units of four
// characters (the listings show every stored unit; the line writer drops the trailing blanks).
inline constexpr int32_t kCategoryCount = 9;
// clang-format off
inline constexpr const char *CATNAMES[1 + kCategoryCount] = {
    "", "Information ", "Input   ", "Display ", "File Output ", "Solution", "Problem Editing ",
    "Quit", "System Parameters   ", "Miscellaneous   "};
// clang-format on

// The outcome of matching a command word.
enum class CommandMatchKind : int32_t {
  kSelected,   // row names the command
  kAmbiguous,  // the word is the beginning of two keywords and of no keyword whole
  kInvalid,    // the word fits no keyword
};

struct CommandMatch {
  CommandMatchKind kind;
  int32_t row;  // the selected row; kNoCommand otherwise
};

// Matches the command word that starts at position `position` (one-based) of `line`, which holds
// `length` characters (upper-cased; the word ends at the first blank or at `length`). Rows are
// tried in table order: the first keyword that the line holds whole (the word may go on beyond
// it) is selected at once; a keyword that the word is the beginning of is a candidate, and a
// second candidate makes the word ambiguous; with no full match, a single candidate is selected.
// Reads no character beyond `length`.
CommandMatch matchCommandWord(const char *line, int32_t position, int32_t length);

#endif
