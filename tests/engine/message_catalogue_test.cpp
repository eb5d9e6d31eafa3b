/*
 * message_catalogue_test.cpp: every numbered message, composed with fixed argument values,
 * compared line by line with its text; then the messages whose lines depend on the arguments,
 * the default and serious-error texts, cut names and overfull fields.
 */
#include "engine/core/message_catalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/list_form.h"

namespace {

std::string padded(std::string text, size_t width = 800) {
  // Pads with blanks up to the width and does not cut: the larger of the two sizes is used, so a
  // text longer than 800 characters stays whole. "model.txt" becomes 9 characters and 791 blanks,
  // like a fixed-width text field. The expected lines end right after the name, so the composer
  // has to drop the blanks.
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

/* Argument values that are easy to recognise in a composed line. */
struct FakeValues : MessageValues {
  // Four different numbers let a line show which argument it took. Message 205 prints X42, R7,
  // X12345 and R-3, and so uses all four out of order. The widths matter too: 7 fits the
  // one-column field of message 62, and -3 shows where a sign goes.
  int32_t ints[4] = {7, 42, -3, 12345};
  // The three values reach the three forms of a number in message 135: 1.50000000000000,
  // -0.250000000000000 and, for the large one, an exponent with three digits, E+020. Message 205
  // prints the first two in the short form, 1.5 and -0.25.
  double reals[3] = {1.5, -0.25, 1e20};
  // The two texts differ so that a line shows whether a message reads the first or the second
  // field. Message 7 takes this one, message 13 the other.
  std::string msg_text = padded("model.txt");
  // Eleven characters, long enough to show a cut. Message 315 prints SALES_R, the 7 characters
  // that the first integer allows, and message 130 stops at SALES_.
  std::string msg_text2 = padded("SALES_RANGE");
  // Empty at first, so names are built from prefix and number. The variants that test the cutting
  // of names set it to something longer than the message admits.
  std::string long_name;  // when set, every name service returns it
  // Two words, because messages use the line differently: message 102 shows the first word only,
  // BADNAME, while message 57 repeats the whole line.
  std::string command_line = "BADNAME REST";
  // Wide enough to leave the standard texts alone. Message 57 allows the width less 5, here 80
  // characters, for a line of 12. The variants lower or raise the width to make the cut visible.
  int32_t line_width = 85;
  // Type 1 is an integer parameter, followed by its integer limits and then its real ones. The
  // upper limit -1 lies below the lower limit 2, which stands for no upper limit, so message 129
  // reads "2 to +inf."
  MessageParameterRange range = {1, 2, -1, 0.0, 0.0};
  // Pairs of row and variable for message 66. With none, the message still prints its heading
  // lines and a total of 0, and leaves out the pairs.
  std::vector<MessageRootPair> roots;

  // The prefix names the service and the number its argument, so a composed line such as ROWNAME42
  // shows both which service was called and with what. A long name replaces both, since only its
  // length matters then.
  std::string name(const char *prefix, int32_t number) const {
    return long_name.empty() ? prefix + std::to_string(number) : long_name;
  }
  // Arguments are numbered from 1, as in the messages' own descriptions of them, and the arrays
  // from 0: integer(2) is 42. The range of k is 1 to 4 here and 1 to 3 for the reals below.
  int32_t integer(int k) const override { return ints[k - 1]; }
  double real(int k) const override { return reals[k - 1]; }
  // The view points into the member string and not into a copy. The values must therefore live,
  // and their texts stay unchanged, while a message is being composed; the variants make their
  // changes before that.
  std::string_view text() const override { return msg_text; }
  std::string_view text2() const override { return msg_text2; }
  std::string variableName(int32_t n) const override { return name("X", n); }
  std::string rowName(int32_t n) const override { return name("R", n); }
  std::string setName(int32_t n) const override { return name("SET", n); }
  // Rows have two services, and their prefixes keep them apart: message 72 names the row R7, while
  // message 63 asks for the declared name and gets ROWNAME42. Mixing them up would show in the
  // table.
  std::string declaredRowName(int32_t n) const override { return name("ROWNAME", n); }
  std::string setLabel(int32_t n) const override { return name("LABEL", n); }
  std::string attributeName(int32_t n) const override { return name("ATTR", n); }
  // A fixed start, whatever the set, makes the arithmetic of message 70 visible: it shows ATTR141,
  // which is 100 + 42 - 1, so the second integer counts the set's attributes from 1. Message 324
  // uses its argument as the attribute number directly and shows ATTR7.
  int32_t attributeStart(int32_t) const override { return 100; }
  std::string dataName(int32_t n) const override { return name("DATA", n); }
  // This value and the other single counts differ from all the integer arguments, so a message
  // that took an argument by mistake would show it. 17 appears in message 258, 25 in message 4 and
  // the 2 below in message 234.
  int32_t statementLine() const override { return 17; }
  int32_t modelLineCount() const override { return 25; }
  int32_t lineWidth() const override { return line_width; }
  std::string_view commandLine() const override { return command_line; }
  int32_t truncatedNumberCount() const override { return 2; }
  // The parameter number is ignored, so a variant controls message 129 through the range alone.
  MessageParameterRange parameterRange(int32_t) const override { return range; }
  // The count comes from the list itself, so the total printed by message 66 and the pairs it may
  // ask for cannot disagree.
  int32_t nonUniqueRootCount() const override { return static_cast<int32_t>(roots.size()); }
  // Pairs are asked for from 1 up to the count. With an empty list there is no valid k, and the
  // composer must not ask at all.
  MessageRootPair nonUniqueRootPair(int32_t k) const override { return roots[k - 1]; }
};

// One row of the table of expected messages: the number, the way the message ends and its lines as
// they should appear, blanks included.
struct Expected {
  int32_t number;
  // Kept apart from the lines because the ending is not part of the composed text: composing only
  // states which kind follows, such as a caret, a position or a model line.
  MessageEnding ending;
  // Empty strings are blank lines of the message and count like the others; message 3 has one
  // between its advice and the text of the line.
  std::vector<std::string> lines;
};

// Keeps the texts and leaves out the flush mark of the lines, so two messages compare equal here
// even if they differ in that mark. The mark has a test of its own at the end.
std::vector<std::string> textsOf(const ComposedMessage &message) {
  std::vector<std::string> texts;
  for (const ComposedLine &line : message.lines) texts.push_back(line.text);
  return texts;
}

/* Every catalogue entry with the values of FakeValues as it starts. */
// clang-format off
const Expected kCatalogueTexts[] = {
    {0, MessageEnding::kPlain, {R"(  The model generator ran out of memory.)"}},
    {1, MessageEnding::kPlain, {R"(  Too many lines of text in model.)"}},
    {2, MessageEnding::kPlain, {R"(  Too many characters in model text.)"}},
    {3, MessageEnding::kPlain, {R"(  Overlength line, characters may have been lost off end.)", R"(  Use carriage returns to break up over several input lines)", R"(  so that line length does not exceed: 800)", R"()", R"( SALES_RANGE)"}},
    {4, MessageEnding::kPlain, {R"(  Valid lines are 1 to    25. Type 'ALL' to reference all lines.)"}},
    {5, MessageEnding::kPlain, {R"(  There is no current model.)"}},
    {6, MessageEnding::kPlain, {R"(  Too many nested TAKE commands.)"}},
    {7, MessageEnding::kPlain, {R"( Unable to open file:)", R"(    model.txt)"}},
    {8, MessageEnding::kPlain, {R"(  Too many consecutive command errors.  Revert to terminal input.)"}},
    {11, MessageEnding::kCaret, {R"(  Invalid input.  A syntax error has occurred.)"}},
    {12, MessageEnding::kPosition, {R"(  Missing right parenthesis.)"}},
    {13, MessageEnding::kPlain, {R"(  A specified spreadsheet range was not found.)", R"(     SALES_RANGE)"}},
    {14, MessageEnding::kPosition, {R"(  Not enough temporary operator stack space.)"}},
    {15, MessageEnding::kPosition, {R"(  No relational operator found.)"}},
    {16, MessageEnding::kPosition, {R"(  All model objects must have the same parent set for this)", R"(  operation.)"}},
    {17, MessageEnding::kPosition, {R"(  Not enough index stack space.)"}},
    {18, MessageEnding::kPosition, {R"(  Out of set stack space.)"}},
    {19, MessageEnding::kPosition, {R"(  Invalid use of @INDEX() function.)"}},
    {20, MessageEnding::kPosition, {R"(  Improper use of set name.)"}},
    {21, MessageEnding::kPosition, {R"(  Improper use of attribute name.)"}},
    {22, MessageEnding::kPosition, {R"(  Too many inequality or equality relations.)"}},
    {23, MessageEnding::kPosition, {R"(  Improper number of arguments.)"}},
    {24, MessageEnding::kPosition, {R"(  Invalid set name.)"}},
    {26, MessageEnding::kPosition, {R"(  Improper number of index variables.)"}},
    {27, MessageEnding::kPosition, {R"(  The following spreadsheet range is discontinuous:)", R"(     SALES_RANGE)"}},
    {28, MessageEnding::kPosition, {R"(  Invalid use of a row name.)"}},
    {29, MessageEnding::kPosition, {R"(  Invalid number of initialization values in a DATA/INIT/CALC)", R"(  statement.  The required number of values is:          42.)"}},
    {30, MessageEnding::kPosition, {R"(  A general failure occurred while attempting a link to Excel.)"}},
    {31, MessageEnding::kPosition, {R"(  Invalid argument list for an @TEXT() function call.)"}},
    {32, MessageEnding::kPosition, {R"(  Attempt to import a blank set member name.)"}},
    {33, MessageEnding::kPosition, {R"(  Invalid argument list for an @OLE() function call.)"}},
    {34, MessageEnding::kPosition, {R"(  Range lengths must be identical when importing)", R"(  derived sets.)"}},
    {35, MessageEnding::kPosition, {R"(  Unrecognized name in an output function.)"}},
    {36, MessageEnding::kPosition, {R"(  Attempt to import invalid primitive set element name: SALES_RANGE)"}},
    {37, MessageEnding::kPosition, {R"(  Name already in use: SALES_RANGE)", R"(   Choose a different name.)"}},
    {38, MessageEnding::kLine, {R"(  The ODBC server returned the following error message:)", R"()", R"(  SALES_RANGE)"}},
    {39, MessageEnding::kPosition, {R"(  The following set element was not derived from its)", R"(  parent primitive set: SALES_RANGE)"}},
    {40, MessageEnding::kPosition, {R"(  Invalid number of derived set index elements.)"}},
    {41, MessageEnding::kPosition, {R"(  Out of attribute index space.)"}},
    {42, MessageEnding::kLine, {R"(  Explicit variable in set condition for set:)", R"(    SET42)"}},
    {43, MessageEnding::kLine, {R"(  Executor error in set condition for set:)", R"(     SET42)"}},
    {44, MessageEnding::kPosition, {R"(  Unterminated condition.)"}},
    {45, MessageEnding::kPosition, {R"(  Invalid argument list for an @ODBC function call.)"}},
    {46, MessageEnding::kPlain, {R"(  Inadmissable file name:)", R"(    model.txt)"}},
    {47, MessageEnding::kPlain, {R"(  Too many files open:)", R"(    model.txt)"}},
    {48, MessageEnding::kPlain, {R"(  Unable to open file:)", R"(    model.txt)"}},
    {49, MessageEnding::kPlain, {R"(  Error reading file:)", R"(    model.txt)"}},
    {50, MessageEnding::kPosition, {R"(  Improper use of @FOR() function.)"}},
    {51, MessageEnding::kPosition, {R"(  Ran out of generator memory compiling model.)"}},
    {52, MessageEnding::kPosition, {R"(  Improper use of @IN() function.)"}},
    {53, MessageEnding::kLine, {R"(  Unable to locate range name: SALES_RANGE)"}},
    {54, MessageEnding::kPosition, {R"(  Error reading from: model.txt)"}},
    {55, MessageEnding::kPlain, {R"(  Unable to open @TEXT data file:)", R"()", R"(    model.txt)"}},
    {56, MessageEnding::kPlain, {R"(  Error reading from @TEXT data file:)", R"()", R"(    model.txt)"}},
    {57, MessageEnding::kPlain, {R"(  Invalid input encountered in @TEXT data file:)", R"()", R"(    model.txt)", R"()", R"(  on line:)", R"()", R"(    BADNAME REST)"}},
    {58, MessageEnding::kPosition, {R"(  Not enough values found in @TEXT data file:)", R"()", R"(    model.txt)", R"()", R"(        42 values needed)", R"(        -3 values found)"}},
    {59, MessageEnding::kPosition, {R"(  Too many values encountered in @TEXT data file:)", R"()", R"(    model.txt)", R"()", R"(  Number of values needed:           42)"}},
    {60, MessageEnding::kPosition, {R"(  File name required in an @TEXT() input operation.)"}},
    {61, MessageEnding::kPlain, {R"(  Command disregarded.)"}},
    {62, MessageEnding::kPlain, {R"(  Ran out of work space in model generation. (7))"}},
    {63, MessageEnding::kLine, {R"(  Model is ill defined.)", R"()", R"(  Check for undefined indices and/or conditions in expression:)", R"(    ROWNAME42)"}},
    {64, MessageEnding::kLine, {R"(  Too many nested @FOR operators.)"}},
    {65, MessageEnding::kLine, {R"(  Improper use of @WARN() function.)"}},
    {66, MessageEnding::kPlain, {R"(   Warning: Total fixed rows with non-unique roots:            0)", R"(   The non-unique root row and variable pair is:)", R"(   The solution is not unique and may not be optimal.)", R"()"}},
    {67, MessageEnding::kLine, {R"(  Unsupported string arithmetic operation.)"}},
    {68, MessageEnding::kLine, {R"(  Multiple objective functions in model.)"}},
    {69, MessageEnding::kLine, {R"(  Undefined arithmetic operation.)"}},
    {70, MessageEnding::kLine, {R"(  Subscript out of range on attribute:)", R"(   ATTR141)"}},
    {71, MessageEnding::kLine, {R"(  Improper use of a variable domain function)", R"(  (e.g., @BIN, @BND, @FREE, @GIN or @SEMIC).)"}},
    {72, MessageEnding::kLine, {R"(  Unable to solve for fixed variable:)", R"(    X42)", R"(  in constraint:)", R"(    R7)", R"(  Loosening the variable's bounds may help.)"}},
    {73, MessageEnding::kPlain, {R"(  A user interrupt occurred.)"}},
    {74, MessageEnding::kLine, {R"(  Magnitude of bound exceeds:  1.0000E+307)", R"(  on variable: X7)"}},
    {75, MessageEnding::kLine, {R"(  Conflicting bounds on variable: X7)"}},
    {76, MessageEnding::kPlain, {R"(  Error generating model.)"}},
    {77, MessageEnding::kLine, {R"(  Arithmetic error generating model.)"}},
    {78, MessageEnding::kPosition, {R"(  Set sections not allowed in submodels.)"}},
    {80, MessageEnding::kPlain, {R"( Not enough work space generating model.)"}},
    {81, MessageEnding::kPlain, {R"(  No feasible solution found.)"}},
    {82, MessageEnding::kPlain, {R"(  Unbounded solution.)"}},
    {84, MessageEnding::kPosition, {R"(  @ODBC and @POINTER may not be used with @WRITE/@WRITEFOR)", R"(  in calc sections.)"}},
    {85, MessageEnding::kLine, {R"(  Stack overflow. Expression too complex.)"}},
    {86, MessageEnding::kLine, {R"(  Arithmetic error in constraint:)", R"(    R7)"}},
    {87, MessageEnding::kLine, {R"(  Improper use of @IN/@INDEX function.)"}},
    {88, MessageEnding::kPlain, {R"(  Solution is currently undefined.)"}},
    {89, MessageEnding::kPlain, {R"(  Runtime error in solver routines.  Contact ZUNKA Systems.)"}},
    {90, MessageEnding::kPlain, {R"(  The solver time limit was exceeded.)"}},
    {91, MessageEnding::kPlain, {R"(  Invalid runtime parameter value.)"}},
    {92, MessageEnding::kPlain, {R"(  Warning: The current solution may be nonoptimal/infeasible)", R"(  for the current model.)"}},
    {93, MessageEnding::kPlain, {R"(  Invalid switch in command line.)"}},
    {101, MessageEnding::kPlain, {R"(  Passwords don't match -- model not extended.)"}},
    {102, MessageEnding::kPlain, {R"(  Unrecognized model object name: BADNAME)"}},
    {103, MessageEnding::kPosition, {R"(  Text literals not allowed in vector-based, non-text)", R"(  output operations.  Use @WRITE() instead.)"}},
    {104, MessageEnding::kPlain, {R"(  Model not solved yet, or the model has been solved)", R"(  and doesn't contain any variables and constraints.)"}},
    {105, MessageEnding::kLine, {R"(  The following table is too small to receive)", R"(  all requested output: SALES_RANGE)", R"()", R"(     Rows in table:            7)", R"(     Rows required:           42)"}},
    {106, MessageEnding::kPlain, {R"(  Minimum and maximum values for width are:    7   42)"}},
    {107, MessageEnding::kPlain, {R"(  Invalid @POINTER() index value:    7)"}},
    {109, MessageEnding::kPlain, {R"(  The solver iteration limit was exceeded.)"}},
    {110, MessageEnding::kPlain, {R"(  Passwords are limited to   7 characters.)"}},
    {111, MessageEnding::kPlain, {R"(  Command not available when model is hidden.)"}},
    {112, MessageEnding::kPlain, {R"(  Incorrect password ... model remains hidden.)"}},
    {113, MessageEnding::kPlain, {R"(  LOOK/SAVE failed ... the following line is too long:       7)", R"(  Increase the terminal width.)"}},
    {114, MessageEnding::kPlain, {R"(  Password verification failed ... model will not be hidden.)"}},
    {115, MessageEnding::kPlain, {R"(  Model must be at least 64 characters for encryption.)", R"(  Model will not be saved.)"}},
    {116, MessageEnding::kPlain, {R"(  The maximum number of characters in a file name is:   7)"}},
    {117, MessageEnding::kPlain, {R"(  Invalid command: model.txt)", R"(  Type 'COM' to see valid commands.)"}},
    {118, MessageEnding::kPlain, {R"(  Ambiguous command: model.txt)", R"(  Type 'COM' to see valid commands.)"}},
    {119, MessageEnding::kPlain, {R"(  Too many consecutive errors in batch mode.  TARPO will stop.)"}},
    {120, MessageEnding::kPlain, {R"(  Unable to write CNF file to startup and working directories.)"}},
    {121, MessageEnding::kPlain, {R"(  Range analysis not allowed on integer programming models.)"}},
    {122, MessageEnding::kPlain, {R"(  Range reports not possible when range analysis is disabled.)"}},
    {123, MessageEnding::kPlain, {R"(  Models must be either infeasible or unbounded to be debugged.)"}},
    {124, MessageEnding::kPosition, {R"(  Attempt to initialize an attribute of a null set.)"}},
    {125, MessageEnding::kPlain, {R"(  Tarpo is unable to debug unbounded integer models.)", R"(  Remove integrality conditions and try again.)"}},
    {126, MessageEnding::kPlain, {R"(  The following variable name was not recognized:)", R"(    SALES_RANGE)"}},
    {127, MessageEnding::kPlain, {R"(  The following variable is of a different dimension:)", R"(    SALES_RANGE)"}},
    {128, MessageEnding::kPlain, {R"(  The parameter index must be between 1 and 42.)"}},
    {129, MessageEnding::kPlain, {R"(  The parameter value is not valid.)", R"(  An integer value was expected in the range of:)", R"(            2 to +inf.)"}},
    {130, MessageEnding::kPlain, {R"(  The following parameter name was not recognized: SALES_)"}},
    {131, MessageEnding::kPlain, {R"(  Unable to write parameters to configuration file.)"}},
    {132, MessageEnding::kPlain, {R"(   One or more errors occurred while reading configuration file.)"}},
    {133, MessageEnding::kPlain, {R"(  Unable to initialize workbook for OLE transfers.)"}},
    {134, MessageEnding::kPlain, {R"(  Unable to complete all output operations.)"}},
    {135, MessageEnding::kPlain, {R"(  The following fixed variable violates its)", R"(  semicontinuous bounds: X7)", R"(  Variable value:         1.50000000000000)", R"(  Lower bound:          -0.250000000000000)", R"(  Upper bound:       1.00000000000000E+020)"}},
    {136, MessageEnding::kPlain, {R"(  Error (7) performing @TEXT() output operation.)"}},
    {137, MessageEnding::kPlain, {R"( Encrypted model is not in the proper format.)"}},
    {138, MessageEnding::kPlain, {R"(  Too many nested divert files.)"}},
    {139, MessageEnding::kPlain, {R"(  Divert command failed.  Unable to open file:)", R"(    model.txt)"}},
    {140, MessageEnding::kLine, {R"(  A dual value was requested but dual computations)", R"(  are disabled.)"}},
    {141, MessageEnding::kLine, {R"(  Range values were requested on a row that was)", R"(  substituted from the model.)"}},
    {143, MessageEnding::kPlain, {R"(  Output operation failed. Model objects not of same length:)", R"()", R"(     SALES_RANGE)"}},
    {144, MessageEnding::kPosition, {R"(  Invalid argument list for @POINTER function.)"}},
    {145, MessageEnding::kPlain, {R"(  Error (7) performing @POINTER() output operation.)"}},
    {146, MessageEnding::kPlain, {R"(  The following names appeared in the model and the data:)", R"(    DATA7)", R"(    DATA42)", R"(    DATA-3)"}},
    {147, MessageEnding::kPlain, {R"(  Unable to evaluate all @WARN() functions.)"}},
    {148, MessageEnding::kPosition, {R"(  @OLE() function not supported on this platform.)"}},
    {149, MessageEnding::kLine, {R"(  Target range names and ODBC column names can't)", R"(  take default values for index variable output.)"}},
    {150, MessageEnding::kPosition, {R"(  ODBC interface not supported on this platform.)"}},
    {151, MessageEnding::kPosition, {R"(  @POINTER() not supported on this platform.)"}},
    {152, MessageEnding::kPlain, {R"(  Command not supported on this platform.)"}},
    {153, MessageEnding::kPosition, {R"(  Set definitions not allowed in init sections.)"}},
    {154, MessageEnding::kPosition, {R"(  Attempt to redefine a previously defined set.)"}},
    {155, MessageEnding::kPosition, {R"(  Set member names may not be omitted in Data statements.)"}},
    {156, MessageEnding::kPosition, {R"(  Incorrect number of arguments in a Data/Init/Calc statement.)", R"(      Argument count must be a multiple of:           42)", R"(                 Number of arguments found:           -3)", R"(                                Parent set: SET12345)"}},
    {157, MessageEnding::kPosition, {R"(  Attempt to use @INDEX() on an undefined set.)"}},
    {158, MessageEnding::kPosition, {R"(  A set member name was expected.)"}},
    {159, MessageEnding::kPosition, {R"(  The following derived set member is not contained)", R"(  in its parent set: SALES_RANGE)"}},
    {160, MessageEnding::kPosition, {R"(  Only one set may be defined in each data statement.)"}},
    {161, MessageEnding::kPosition, {R"( Index variables may not share names with other variables.)"}},
    {162, MessageEnding::kPlain, {R"(  Attempt to initialize mixed data types (text and numeric))", R"(  from a single workbook range: SALES_RANGE)"}},
    {163, MessageEnding::kPosition, {R"(  Invalid number of data values for object:)", R"(    SALES_RANGE)", R"(  Number of values found:             42)", R"(  Number of values expected:          -3)"}},
    {164, MessageEnding::kPosition, {R"(  Invalid TARPO name:)", R"(    SALES_RANGE)"}},
    {165, MessageEnding::kPosition, {R"(  Set exports not supported with this function.)"}},
    {166, MessageEnding::kLine, {R"(  Attempt to output objects of varying length to a)", R"(  tabular device:)", R"(    SALES_RANGE)"}},
    {167, MessageEnding::kPlain, {R"(  Incorrect number of ranges specified:            7)", R"(  Number of ranges required:                      42)"}},
    {168, MessageEnding::kPosition, {R"(  Output modifiers not allowed on text data.)"}},
    {169, MessageEnding::kPosition, {R"(  Runtime input of set members is not allowed.)"}},
    {172, MessageEnding::kPlain, {R"(  Internal solver error.  Contact ZUNKA Systems.)"}},
    {173, MessageEnding::kPlain, {R"(  A numeric error occurred in the solver. Check for potentially)", R"(  undefined arithmetic operations in the model's constraints.)"}},
    {174, MessageEnding::kPlain, {R"(  Out of memory in preprocessor.)"}},
    {175, MessageEnding::kPlain, {R"(  Not enough virtual system memory.)"}},
    {176, MessageEnding::kPlain, {R"(  Out of memory during solver postprocessing.)"}},
    {177, MessageEnding::kPlain, {R"(  Out of memory allocating set:)", R"(    SET42)"}},
    {178, MessageEnding::kLine, {R"(  Out of stack space allocating set:)", R"(    SET42)"}},
    {179, MessageEnding::kPlain, {R"(  The MPS reader had to patch names to make them compatible:)", R"(     var names patched:            7)", R"(     row names patched:           42)", R"(  Name collisions may have occurred.)"}},
    {180, MessageEnding::kPlain, {R"(  Unable to create model data structure.)"}},
    {181, MessageEnding::kPlain, {R"(  Error extracting data from model structure.)"}},
    {182, MessageEnding::kPlain, {R"(  Error in MPS or MPI file on line number:            7)", R"()", R"(  Text of invalid line:)", R"( SALES_RANGE)"}},
    {183, MessageEnding::kLine, {R"(  Invalid use of SP table declaration function @SPDISTTABLE.)", R"(  Correct usage is:)", R"()", R"(     @SPDISTTABLE( OUTCOMES, RANDOMS [,PROB]);)"}},
    {184, MessageEnding::kLine, {R"(  Range values can't be reported when range)", R"(  analysis is disabled.)"}},
    {186, MessageEnding::kPosition, {R"(  Sets may not be intialized with @QRAND.)"}},
    {187, MessageEnding::kPosition, {R"(  Only one LHS attribute may be intitialized in)", R"(  an @QRAND statement.)"}},
    {188, MessageEnding::kPosition, {R"(  Attributes initialized with @QRAND must belong to dense sets.)"}},
    {189, MessageEnding::kPosition, {R"(  Invalid seed.)"}},
    {190, MessageEnding::kPosition, {R"(  Invalid implicit set definition.)"}},
    {191, MessageEnding::kLibraryText, {R"(  The ZUNKA API returned the following error code:           7)", R"(  ZUNKA API routine: model.txt)"}},
    {192, MessageEnding::kPosition, {R"(  @WKX() no longer supported. Use @OLE() instead.)"}},
    {193, MessageEnding::kPlain, {R"(  A solution is not available for this model.)"}},
    {194, MessageEnding::kPlain, {R"(  Unable to create environment data structure.)"}},
    {195, MessageEnding::kPlain, {R"(  An error occurred while attempting to write to a file.)"}},
    {196, MessageEnding::kPlain, {R"(  A dual solution does not exist for this model.  Only the)", R"(  primal will be displayed.)"}},
    {197, MessageEnding::kLine, {R"(  The model contains one or more vacuous @MAX or @MIN functions.)"}},
    {198, MessageEnding::kPlain, {R"(  Quadratic model is not convex.  Please verify model is)", R"(  correct, or disable quadratic recognition.)"}},
    {200, MessageEnding::kPlain, {R"(  Unable to compute dual solution.  Try turning off dual)", R"(  computations and re-solving. API code:           7)"}},
    {201, MessageEnding::kPlain, {R"(  The model is locally infeasible.  However, feasible solutions)", R"(  may or may not exist in other regions.  Consider invoking the)", R"(  global solver or the multistart feature.)"}},
    {205, MessageEnding::kPlain, {R"(  The model is poorly scaled and may yield erratic results. The)", R"(  units of the rows and variables should be rescaled so the)", R"(  model's coefficients cover a much smaller range.)", R"()", R"(   Largest coef: 1.5)", R"(    On variable: X42)", R"(         In row: R7)", R"(  Smallest coef: -0.25)", R"(    On variable: X12345)", R"(         In row: R-3)"}},
    {207, MessageEnding::kPosition, {R"(  Missing left parenthesis.)"}},
    {208, MessageEnding::kPosition, {R"(  @WRITEFOR() may only appear in DATA and CALC sections.)"}},
    {209, MessageEnding::kPosition, {R"(  Relational operators not allowed in @WRITEFOR() statements.)"}},
    {210, MessageEnding::kPosition, {R"(  Invalid usage of @WRITEFOR() function.)"}},
    {211, MessageEnding::kLine, {R"(  Arithmetic error in output operation.)", R"(  Instruction pointer:          -3)"}},
    {212, MessageEnding::kLine, {R"(  Subscript out of range on set name:)", R"(    SET7)"}},
    {213, MessageEnding::kPosition, {R"(  Text operand not permitted here.)"}},
    {214, MessageEnding::kPosition, {R"(  Duplicate initialization of a variable.)"}},
    {215, MessageEnding::kPosition, {R"(  Output modifiers not allowed here (e.g., @DUAL).)"}},
    {216, MessageEnding::kLine, {R"(  Prefix function expected a text argument.)"}},
    {217, MessageEnding::kLine, {R"(  Prefix function expected a numeric argument.)"}},
    {218, MessageEnding::kPlain, {R"(  Prefix function expected a row or variable index argument.)"}},
    {219, MessageEnding::kLine, {R"(  Unable to find a specified instance of row name:)", R"(    ROWNAME7)"}},
    {220, MessageEnding::kLine, {R"(  Unsupported operation on text operand.)"}},
    {221, MessageEnding::kLine, {R"(  Text handle limit exceeded -- expression is too complex.)"}},
    {222, MessageEnding::kLine, {R"(  A variable or row reference argument was expected)"}},
    {223, MessageEnding::kPlain, {R"(  A dynamic range exceeded boundary limits writing to range: SALES_RANGE)"}},
    {224, MessageEnding::kLine, {R"(  The following range is too small to receive)", R"(  all requested output: SALES_RANGE)", R"()", R"(     Cells in range:            7)", R"(     Cells required:           42)"}},
    {225, MessageEnding::kLine, {R"(  Invalid format for a CALC expression.  CALC expressions)", R"(  must be simple assignments, e.g., x = f(...);)"}},
    {226, MessageEnding::kPlain, {R"(  Default workbook not open.)"}},
    {227, MessageEnding::kPosition, {R"(  The following range: SALES_RANGE)", R"(  Must have a column count equal to the number of)", R"(  model objects being imported/exported:           42)"}},
    {228, MessageEnding::kPlain, {R"(  Invalid API parameter index.)"}},
    {229, MessageEnding::kPlain, {R"(  Invalid API parameter type.)"}},
    {230, MessageEnding::kPlain, {R"(  Invalid API parameter value.)"}},
    {231, MessageEnding::kPlain, {R"(  Unable to set Zunka API paramter:)", R"(       id:            7)", R"(     type:       DOUBLE)", R"(    value:         1.50000000000000)"}},
    {232, MessageEnding::kPlain, {R"(  Range analysis not available on quadratic programs.)"}},
    {233, MessageEnding::kPlain, {R"(  The debugging process was interrupted. Results are incomplete.)"}},
    {234, MessageEnding::kPlain, {R"(2 large number(s) were truncated to a value of: 1e+307)"}},
    {235, MessageEnding::kPlain, {R"(  The model is nonlinear and may not be generated as a)", R"(  linear program.  The nonlinearity was found in row:)", R"(     model.txt)"}},
    {236, MessageEnding::kLine, {R"(  @FORMAT() requires two arguments.  The first is the value to be)", R"(  displayed and may be either numeric or text.  The second is the)", R"(  format template, which must be text.  For example:)", R"(     @FORMAT( X, '14.5g'))", R"(  will cause X to be displayed using five significant digits in a)", R"(  field of 14 characters.)"}},
    {237, MessageEnding::kPlain, {R"(  Range analysis not currently available on this model.)"}},
    {238, MessageEnding::kPlain, {R"(  Objects displayed by @TABLE() are limited to)", R"(  a dimension of:           7)"}},
    {239, MessageEnding::kPlain, {R"(  A report is too wide to display. Increase the page)", R"(  width limit and try again.)"}},
    {240, MessageEnding::kPlain, {R"(  Invalid use of @TABLE() output function.  Use one of:)", R"()", R"(     @TABLE( Attr|Set);)", R"(     @TABLE( Attr|Set, nm_hz_ind);)", R"(     @TABLE( Attr|Set, prim_set_hz_1,..., prim_set_hz_i);)", R"(     @TABLE( Attr|Set, prim_set_1,..., prim_set_n, nm_hz_ind);)", R"()", R"(  Currently, @TABLE() output may only be routed to @TEXT().)"}},
    {241, MessageEnding::kPosition, {R"(  An @IFC structure is too deeply nested.)", R"(  Nesting limit is:          42)"}},
    {242, MessageEnding::kPosition, {R"(  Invalid use of @IFC construct.)"}},
    {243, MessageEnding::kPosition, {R"(  Multiple @ELSE blocks were found.)"}},
    {244, MessageEnding::kPosition, {R"(  @IFC control structure only allowed in CALC sections.)"}},
    {245, MessageEnding::kPosition, {R"(  An unterminated @IFC structure was found.)"}},
    {246, MessageEnding::kPosition, {R"(  The @SOLVE() function is only valid in CALC sections.)"}},
    {247, MessageEnding::kPosition, {R"(  Invalid use of a submodel name.)"}},
    {248, MessageEnding::kPosition, {R"(  Submodel names must be unique.)"}},
    {249, MessageEnding::kPosition, {R"(  Submodel not valid here.)"}},
    {250, MessageEnding::kPosition, {R"(  Submodel not defined yet.)"}},
    {251, MessageEnding::kPlain, {R"(  Model contains an unterminated SUBMODEL statement.)"}},
    {252, MessageEnding::kPlain, {R"(  A variable or row reference was expected.)"}},
    {253, MessageEnding::kPosition, {R"(  This operation allowed only in CALC sections (e.g., @SOLVE()).)"}},
    {254, MessageEnding::kPosition, {R"(  Invalid parameter argument for @SET( param, value))"}},
    {255, MessageEnding::kPosition, {R"(  Improper usage of a CALC command function (e.g., @SOLVE()).)"}},
    {256, MessageEnding::kPosition, {R"(  @WHILE() allowed only in CALC sections.)"}},
    {257, MessageEnding::kLine, {R"(  Invalid argument for @SET( 'param', value))"}},
    {258, MessageEnding::kPlain, {R"(  Model execution halted.  STOP statement encountered)", R"(  at line:           17)", R"()", R"( SALES_RANGE)"}},
    {259, MessageEnding::kPosition, {R"(  File name length exceeds:         199)"}},
    {260, MessageEnding::kPosition, {R"(  @BREAK() may only appear in @WHILE() and @FOR() loops)", R"(  inside a calc section.)"}},
    {261, MessageEnding::kLine, {R"(  Invalid argument for @RELEASE().  Arguments must be)", R"(  single variable references, e.g., @RELEASE( X).)"}},
    {262, MessageEnding::kLine, {R"(  Invalid argument for @APISET( param-id, 'int|double', value))"}},
    {263, MessageEnding::kPlain, {R"(  Model was found to be feasible and cannot be debugged.)"}},
    {265, MessageEnding::kPlain, {R"(  Duplicate variables were found in the semi-continuous set.)"}},
    {266, MessageEnding::kPlain, {R"(  Bounds out of range on a semi-continuous variable.)"}},
    {267, MessageEnding::kLine, {R"(  @SOS or @CARD set label exceeds length limit of:           64)"}},
    {268, MessageEnding::kLine, {R"(  Variable set label used to represent more than one set type.)"}},
    {269, MessageEnding::kLine, {R"(  The first argument to @SOS/@CARD must be a string, representing)", R"(  the label for the variable set (e.g., @SOS1( 'MYSET', X).)"}},
    {270, MessageEnding::kPlain, {R"(  The SOS/CARD set:            LABEL7)", R"(  Contains the fixed variable: X42)"}},
    {271, MessageEnding::kPlain, {R"(  No cardinality was specified for @CARD set: LABEL7)", R"(  Enter cardinality with @CARD('SET', N), where N is a)", R"(  non-negative integer.)"}},
    {272, MessageEnding::kPlain, {R"(  Dual models may only be generated for linear programs.)"}},
    {274, MessageEnding::kPlain, {R"(  The model contains functions not supported by the global)", R"(  solver.  You will need to either remove these functions or)", R"(  disable the global solver option.)"}},
    {276, MessageEnding::kPlain, {R"(  Primal2 may not be run without barrier running in parallel.)", R"(  Please enable barrier on a core.)"}},
    {277, MessageEnding::kPlain, {R"(  Inconsistent bounds on variable: X42)", R"(  in the SOS/CARD set: LABEL7)"}},
    {278, MessageEnding::kPosition, {R"(  Error in dynamic set definition for set:)", R"(    SET42)"}},
    {279, MessageEnding::kLine, {R"(  An unallocated set was referenced:)", R"(    SET7)"}},
    {280, MessageEnding::kPosition, {R"(  Invalid syntax for a CALC section I/O operation.)"}},
    {281, MessageEnding::kPosition, {R"(  I/O operations may only appear in CALC, DATA and INIT sections.)"}},
    {282, MessageEnding::kPosition, {R"(  Sets may only be initialized in SETS and DATA sections.)"}},
    {283, MessageEnding::kPosition, {R"(  Text and numeric objects can't be combines in a)", R"(  single @POINTER operation.)"}},
    {284, MessageEnding::kPosition, {R"(  Invalid @POINTER set I/O operation.  @POINTER can only)", R"(  reference one set at a time.  Additional sets and/or)", R"(  attributes will require additional @POINTER statements.)"}},
    {285, MessageEnding::kPosition, {R"(  Incorrect usage of @RANK. Valid syntax is:)", R"()", R"(     ATTR_RANK = @RANK( ATTR1[,...,ATTRN]);)", R"()", R"(  In addition, @RANK may only be used in CALC sections.)"}},
    {286, MessageEnding::kPosition, {R"(  Incorrect usage of @SOLU.  Valid syntax is:)", R"()", R"(     @SOLU( [0|1[, OBJECT_NAME[, 'HEADER_TEXT']]]);)", R"()", R"(  In addition, @SOLU may only be used in CALC sections.)"}},
    {287, MessageEnding::kPosition, {R"(  Incorrect usage of @SPSTGVAR/@SPSTGRNDV/@SPSTGROW.)", R"(  Valid syntax is:)", R"()", R"(     @SPSTGVAR( STAGE, VARIABLE_REFERENCE);)", R"(     @SPSTGRNDV( STAGE, VARIABLE_REFERENCE);)", R"(     @SPSTGROW( STAGE, ROW_REFERENCE);)"}},
    {288, MessageEnding::kPosition, {R"(  Invalid stage value.  Stages must be non-negative integers.)", R"(  In addition, random variables are not allowed at stage 0.)"}},
    {289, MessageEnding::kPosition, {R"(  Stochastic properties may only be assigned once.)"}},
    {290, MessageEnding::kPosition, {R"(  Invalid declaration of a stochastic distribution.)"}},
    {291, MessageEnding::kPosition, {R"(  Name is too long.  Max allowed length is:          64)"}},
    {292, MessageEnding::kPosition, {R"(  Name already in use: SALES_RANGE)"}},
    {293, MessageEnding::kPosition, {R"(  Invalid distribution parameter:        1.50000000000000)"}},
    {294, MessageEnding::kPosition, {R"(  Invalid use of @SPTABLEOUTC( 'NAME', PROB, X1,...,XN).)"}},
    {295, MessageEnding::kPosition, {R"(  Outcome table name not previously defined: SALES_RANGE)"}},
    {296, MessageEnding::kPosition, {R"(  Incorrect number of outcomes for outcome table: SALES_RANGE)"}},
    {297, MessageEnding::kPosition, {R"(  Invalid use of @SPTABLERNDV( 'NAME', RV1,...,RVN).)"}},
    {298, MessageEnding::kPosition, {R"(  Incorrect number of random variables assigned to distribution:)", R"(    SALES_RANGE)"}},
    {299, MessageEnding::kPosition, {R"(  Variables assigned to distributions must be designated)", R"(  as random variables using @SPSTGRNDV().)"}},
    {300, MessageEnding::kPosition, {R"(  Random variables can be assigned to only one distribution.)"}},
    {301, MessageEnding::kPosition, {R"(  Invalid use of @SPTABLEINST( 'DISTNAME', 'INSTNAME').)"}},
    {302, MessageEnding::kPosition, {R"(  Invalid use of @SPSAMPSIZE( STAGE, SAMPSIZE).)"}},
    {303, MessageEnding::kPlain, {R"(  Probabilities do not sum to 1 for outcome table:)", R"(    model.txt)", R"(  Sum of probabilities:         1.50000000000000)"}},
    {304, MessageEnding::kPlain, {R"(  No outcomes declared for outcome table:)", R"(    model.txt)"}},
    {305, MessageEnding::kPlain, {R"(  No random variables assigned to stage:           7)"}},
    {306, MessageEnding::kLine, {R"(  SP correlation types can't be mixed in the same model.)"}},
    {307, MessageEnding::kPlain, {R"(  Stochastic programs must have at least two stages.)"}},
    {308, MessageEnding::kPlain, {R"(  Linearization option not permitted on stochastic)", R"(  programs.  You may use the global solver instead.)", R"(  Linearization will be temporarily disabled.)"}},
    {310, MessageEnding::kPlain, {R"(  Invalid SP correlation matrix.)"}},
    {311, MessageEnding::kPlain, {R"(  Attempt to correlate the non-random variable:)", R"(    X7)"}},
    {312, MessageEnding::kPosition, {R"(  Invalid correlation coefficient:         1.50000000000000)", R"(  for the following variables:)", R"(    X7)", R"(    X42)"}},
    {313, MessageEnding::kPlain, {R"(  Scenario indices must be integral, greater than 0, and)", R"(  may not exceed the total number of scenarios.)"}},
    {314, MessageEnding::kPosition, {R"(  Scenario index out of range.  Index value:           7)"}},
    {315, MessageEnding::kPlain, {R"(  The following set member:)", R"(    SALES_R)", R"(  appears more than once in set:)", R"(    SET42)"}},
    {316, MessageEnding::kLibraryText, {R"(  Unable to generate the deterministic equivalent.)", R"()"}},
    {317, MessageEnding::kPlain, {R"(  The model is not a stochastic program.)"}},
    {319, MessageEnding::kPlain, {R"(  One or more SP scenario solutions do not exist.)"}},
    {320, MessageEnding::kLine, {R"(  @SPLOADSCEN() failed for scenario:            7)", R"(  Scenario solution not defined.)"}},
    {321, MessageEnding::kLibraryText, {R"(  Unable to generate individual scenario model.)", R"()"}},
    {322, MessageEnding::kPlain, {R"(  No constraints were assigned to stage:           7)"}},
    {323, MessageEnding::kPlain, {R"(  The following random variable is not assigned)", R"(  to a stochastic distribution:)", R"(    X7)", R"()"}},
    {324, MessageEnding::kPlain, {R"(  The following random variable attribute has)", R"(  elements belonging to different stages:)", R"(    ATTR7)", R"()"}},
    {325, MessageEnding::kPlain, {R"(  The following probability or outcome attribute)", R"(  contains non-constant elements:)", R"(    ATTR7)", R"()"}},
    {326, MessageEnding::kPlain, {R"(  The SP sample sizes are not large enough to)", R"(  generate a meaningful sample.)"}},
    {327, MessageEnding::kPlain, {R"(  Unsupported MPI instruction code:            7)"}},
    {334, MessageEnding::kPlain, {R"(  No recourse variables assigned to stage:           7)"}},
};
// clang-format on

TEST(MessageCatalogue, EveryEntryShowsItsTextAndLayout) {
  // One set of values serves the whole table. It is const and composing only reads it, so the
  // order of the rows does not matter.
  const FakeValues values;
  for (const Expected &expected : kCatalogueTexts) {
    // Adds the message number to the output of any check that fails in this round; the compared
    // lines alone would not always tell which entry they belong to.
    SCOPED_TRACE(expected.number);
    const ComposedMessage message = composeMessage(expected.number, values);
    // Comparing the vectors covers the number of lines, their order and each blank in them. A
    // failure does not end the loop, so one run lists all the entries that differ.
    EXPECT_EQ(textsOf(message), expected.lines);
    EXPECT_EQ(message.ending, expected.ending);
  }
}

TEST(MessageCatalogue, HoldsExactlyTheNumbersWithATextOfTheirOwn) {
  std::vector<int32_t> table_numbers;
  // Takes the numbers in the order in which the catalogue holds them, without sorting, so the
  // comparison below also fixes the order and would show a number entered twice.
  for (const MessageEntry &entry : messageCatalogue()) table_numbers.push_back(entry.number);
  std::vector<int32_t> expected_numbers;
  for (const Expected &expected : kCatalogueTexts) expected_numbers.push_back(expected.number);
  // A new catalogue entry needs a row in the expected table at the same place, and a removed entry
  // must go from both. Otherwise this check fails even if all the texts are right.
  EXPECT_EQ(table_numbers, expected_numbers);
  for (const int32_t number : expected_numbers) {
    // Ends the test if an entry is missing, because the next line reads through the pointer.
    ASSERT_NE(findMessageEntry(number), nullptr) << number;
    // The vectors above compare the table itself; this checks the search in it, which must return
    // the entry of the number asked for and not a neighbour.
    EXPECT_EQ(findMessageEntry(number)->number, number);
    // The kind must agree with the search: a number that has an entry gets its own text and not
    // one of the two general ones.
    EXPECT_EQ(messageTextKind(number), MessageTextKind::kCatalogue);
  }
}

// The lines expected for a number that has no entry and lies below the serious range. They are
// written out here, so a change of the wording has to be made in this place as well.
const std::vector<std::string> kDefaultLines = {
    "  An unexpected error occurred.  Please contact ZUNKA.", "  Systems Technical Support."};
// The lines expected from 9999 upwards. The second is a raw string because the text itself
// contains quotation marks.
const std::vector<std::string> kSeriousLines = {
    "  The optimizer failed due to a serious error.  Please refer",
    R"(  to your documentation under Appendix B, "Error Messages".)"};

TEST(MessageCatalogue, NumbersWithoutAnEntryGetTheDefaultOrSeriousText) {
  const FakeValues values;
  // The gaps between the entries, such as 9 and 10 between 8 and 11, then numbers past the last
  // entry, 334, and negative ones. 83 has no entry either but is missing from this list, because
  // it is shown as message 70 and so does not get the default text.
  const int32_t default_numbers[] = {9,   10,  25,  79,  94,  95,  96,  97,  98,   99,  100,
                                     108, 142, 170, 171, 185, 199, 202, 203, 204,  206, 264,
                                     273, 275, 309, 318, 328, 333, 335, 400, 9998, -1,  -5000};
  for (const int32_t number : default_numbers) {
    SCOPED_TRACE(number);
    // A missing number must give a null pointer. A search that returned the next entry instead
    // would show, for 25, the text of message 26.
    EXPECT_EQ(findMessageEntry(number), nullptr);
    EXPECT_EQ(messageTextKind(number), MessageTextKind::kDefault);
    const ComposedMessage message = composeMessage(number, values);
    EXPECT_EQ(textsOf(message), kDefaultLines);
    // The default text comes without a position or a model line, even where the neighbouring
    // numbers have one.
    EXPECT_EQ(message.ending, MessageEnding::kPlain);
  }
  // 9999 is the first serious number, as 9998 above still gets the default text. The largest
  // 32-bit value checks that no upper limit applies and that nothing overflows on the way.
  for (const int32_t number : {9999, 12000, 2147483647}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(messageTextKind(number), MessageTextKind::kSeriousError);
    EXPECT_EQ(textsOf(composeMessage(number, values)), kSeriousLines);
  }
}

// Message 83 has no text of its own and borrows that of 70. The neighbours checked with it, 70
// itself and 84, must map to themselves, so that the exchange stays limited to the one number.
TEST(MessageCatalogue, Message83IsShownAsMessage70) {
  const FakeValues values;
  EXPECT_EQ(shownMessageNumber(83), 70);
  EXPECT_EQ(shownMessageNumber(70), 70);
  EXPECT_EQ(shownMessageNumber(84), 84);
  // Composes with 83 and not with the number already exchanged, which shows that the composer
  // makes the exchange itself and callers need not do it first.
  const ComposedMessage shown = composeMessage(83, values);
  EXPECT_EQ(textsOf(shown), textsOf(composeMessage(70, values)));
  // The ending has to follow the exchange as well. For a number without an entry it would be
  // plain, while message 70 is followed by the model line.
  EXPECT_EQ(shown.ending, MessageEnding::kLine);
}

TEST(MessageCatalogue, OncePerRunMessagesAreTheFourThatShareTheCounter) {
  std::vector<int32_t> once;
  // Runs from below the first number to well past the last entry, so the list finds a message
  // wrongly marked as well as one that is missing. Since the numbers are visited in ascending
  // order, the expected list must be ascending too.
  for (int32_t number = -1; number <= 400; ++number) {
    if (isOncePerRunMessage(number)) once.push_back(number);
  }
  EXPECT_EQ(once, (std::vector<int32_t>{73, 90, 109, 172}));
}

/* Messages whose lines or ending depend on the argument values. */
struct Variant {
  // A description for the failure output only. It need not be unique: two variants share theirs
  // and are told apart by the message number printed before it.
  const char *what;
  int32_t number;
  // Changes the standard values just before composing. What a variant does not set keeps its value
  // from FakeValues, so expected lines may still contain model.txt, SET42 or R-3.
  std::function<void(FakeValues &)> set;
  // Given for each variant, because the arguments can change the ending too: message 69 ends with
  // the model line for code 0 and plainly for code -1, and message 316 drops its library text when
  // there is no code.
  MessageEnding ending;
  std::vector<std::string> lines;
};

// Formats an integer as the messages do in list form, right-aligned in 12 columns: 7 becomes 11
// blanks and the digit. It uses the formatter of the engine itself, so the exact width is checked
// by the literal rows of the table, not by the variants that call this.
std::string list12(int64_t value) {
  std::string field;
  appendListInteger(field, value);
  return field;
}

// The same for a real number, in a field of 24 columns: 1.5 becomes 8 blanks followed by
// 1.50000000000000. The blank or blanks that a message puts before the field are written out in
// the expected line and are not part of it.
std::string list24(double value) {
  std::string field;
  appendListReal(field, value);
  return field;
}

// Returns a reference to one list that is built at the first call, when its strings and functions
// are created, and kept until the program ends.
const std::vector<Variant> &variants() {
  // Besides the choices of wording, the variants pin where texts are cut. The limits differ by
  // message: 40 characters for the line in message 3, 64 for a name in message 37, 100 for a
  // variable name in message 75 and 196 for the names in message 72. The texts used are longer
  // than the limit by a few characters, which must not appear.
  static const std::vector<Variant> kVariants = {
      {"negative code shows the internal-solver-error line, plain",
       69,
       [](FakeValues &v) { v.ints[0] = -1; },
       MessageEnding::kPlain,
       {"  Internal solver error.  Contact ZUNKA Systems."}},
      {"code 0 is an undefined arithmetic operation with the model line",
       69,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kLine,
       {"  Undefined arithmetic operation."}},
      {"no declared row name: the magnitude of the first argument",
       63,
       [](FakeValues &v) {
         // The second integer is the declared row and 0 means there is none, so the message falls
         // back on the first integer. That is printed without its sign and without leading blanks:
         // -123456789 appears as 123456789. With the standard values the line would be ROWNAME42.
         v.ints[0] = -123456789;
         v.ints[1] = 0;
       },
       MessageEnding::kLine,
       {"  Model is ill defined.", "",
        "  Check for undefined indices and/or conditions in expression:", "    123456789"}},
      {"one non-unique root",
       66,
       [](FakeValues &v) {
         // The pair gives the row first and then the variable, so {5, 9} appears as R5, X9. With
         // one pair the heading is in the singular, "pair is", the same form that the table shows
         // for none.
         v.roots = {{5, 9}};
       },
       MessageEnding::kPlain,
       {"   Warning: Total fixed rows with non-unique roots: " + list12(1),
        "   The non-unique root row and variable pair is:", "     R5, X9",
        "   The solution is not unique and may not be optimal.", ""}},
      {"three non-unique roots",
       66,
       [](FakeValues &v) {
         // Three is the most that is listed in full. The heading changes to the plural, and it
         // does not yet speak of the first three.
         v.roots = {{1, 2}, {3, 4}, {5, 6}};
       },
       MessageEnding::kPlain,
       {"   Warning: Total fixed rows with non-unique roots: " + list12(3),
        "   The non-unique root row and variable pairs are:", "     R1, X2", "     R3, X4",
        "     R5, X6", "   The solution is not unique and may not be optimal.", ""}},
      {"more than three non-unique roots list the first three",
       66,
       [](FakeValues &v) {
         // One pair more than is listed. The total still says 4, so it comes from the count and
         // not from the lines printed; the heading now says "first three", and the pair {7, 8}
         // does not appear.
         v.roots = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
       },
       MessageEnding::kPlain,
       {"   Warning: Total fixed rows with non-unique roots: " + list12(4),
        "   The first three non-unique root row and variable pairs are:", "     R1, X2",
        "     R3, X4", "     R5, X6", "   The solution is not unique and may not be optimal.", ""}},
      {"integer parameter with an upper limit",
       129,
       [](FakeValues &v) {
         // The upper limit 4 is not below the lower limit 0, so both are printed, each in its 12
         // columns. The lower limit shows that 0 is a limit like any other and does not mean that
         // none was given.
         v.range = {1, 0, 4, 0.0, 0.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid.",
        "  An integer value was expected in the range of:", " " + list12(0) + " to " + list12(4)}},
      {"real parameter without an upper limit",
       129,
       [](FakeValues &v) {
         // Type 2 takes the real limits and ignores the integer ones, which are 0 here. The upper
         // limit -1.0 lies below 1e-16 and so is shown as +inf. The wording changes to "decimal
         // value" with the type.
         v.range = {2, 0, 0, 1e-16, -1.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid.",
        "  A decimal value was expected in the range of:", "    " + list24(1e-16) + " to +inf."}},
      {"real parameter with an upper limit",
       129,
       [](FakeValues &v) {
         // Both limits are real and the upper one is the larger, so both are printed in 24
         // columns. The lower limit 0.0 must not be taken for a missing one.
         v.range = {2, 0, 0, 0.0, 1.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid.", "  A decimal value was expected in the range of:",
        "    " + list24(0.0) + " to " + list24(1.0)}},
      {"special parameter: the first line alone",
       129,
       [](FakeValues &v) {
         // Type 0 has no range to show, so the message ends after its first line. The other fields
         // are filled on purpose, with an integer upper limit of 1 and a real lower limit of 1.0,
         // to show that they are not looked at.
         v.range = {0, 0, 1, 1.0, -1.0};
       },
       MessageEnding::kPlain,
       {"  The parameter value is not valid."}},
      {"data names only for non-zero numbers",
       146,
       [](FakeValues &v) {
         // A zero argument means no name, and its line is left out, not printed blank. Only the
         // second integer, 42, remains. The test is for zero and not for positive numbers: the
         // table's row for message 146 prints DATA-3.
         v.ints[0] = 0;
         v.ints[2] = 0;
       },
       MessageEnding::kPlain,
       {"  The following names appeared in the model and the data:", "    DATA42"}},
      {"range counts unknown: one line",
       167,
       [](FakeValues &v) { v.ints[1] = 0; },
       MessageEnding::kPlain,
       {"  Incorrect number of ranges specified."}},
      {"no line number and a blank line text: one line",
       182,
       [](FakeValues &v) {
         // Both details are taken away at once: no line number and a text of blanks only. The
         // first line changes its wording and ends with a full stop, and the blank line and the
         // heading for the invalid line disappear with the text.
         v.ints[0] = 0;
         v.msg_text2 = padded("");
       },
       MessageEnding::kPlain,
       {"  Error in MPS or MPI file."}},
      {"right-hand sides and a negative zero",
       205,
       [](FakeValues &v) {
         // The second and the fourth integer are the variables of the largest and the smallest
         // coefficient. Both 0 and -1 stand for the right-hand side and not for a variable. The
         // rows, from the first and third integer, stay R7 and R-3, so the same rule is not
         // applied to them.
         v.ints[1] = 0;
         v.ints[3] = -1;
         // A negative zero is printed as 0 without its sign.
         v.reals[0] = -0.0;
         // A small value goes over to the exponent form, with two digits in the exponent: 1e-09.
         v.reals[1] = 1e-9;
       },
       MessageEnding::kPlain,
       {"  The model is poorly scaled and may yield erratic results. The",
        "  units of the rows and variables should be rescaled so the",
        "  model's coefficients cover a much smaller range.", "", "   Largest coef: 0",
        "    On variable: <right-hand side>", "         In row: R7", "  Smallest coef: 1e-09",
        "    On variable: <right-hand side>", "         In row: R-3"}},
      {"sixteen digits of a coefficient",
       205,
       [](FakeValues &v) {
         // One third has no exact decimal form, so it shows how many digits are printed: sixteen
         // threes after the point.
         v.reals[0] = 1.0 / 3.0;
         // A number that needs fewer digits is printed without trailing zeros, as -123456.75, and
         // its sign is kept.
         v.reals[1] = -123456.75;
       },
       MessageEnding::kPlain,
       {"  The model is poorly scaled and may yield erratic results. The",
        "  units of the rows and variables should be rescaled so the",
        "  model's coefficients cover a much smaller range.", "",
        "   Largest coef: 0.3333333333333333", "    On variable: X42", "         In row: R7",
        "  Smallest coef: -123456.75", "    On variable: X12345", "         In row: R-3"}},
      {"function 1",
       222,
       [](FakeValues &v) { v.ints[0] = 1; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @DUAL()"}},
      {"function 2",
       222,
       [](FakeValues &v) { v.ints[0] = 2; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @RANGEU()"}},
      {"function 3",
       222,
       [](FakeValues &v) { v.ints[0] = 3; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @RANGED()"}},
      {"function 4",
       222,
       [](FakeValues &v) { v.ints[0] = 4; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected",
        "  for the following function:", "     @NAME()"}},
      {"function 0: the first line alone",
       222,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kLine,
       {"  A variable or row reference argument was expected"}},
      {"integer API parameter shows the integer value",
       231,
       [](FakeValues &v) { v.ints[1] = 0; },
       MessageEnding::kPlain,
       {"  Unable to set Zunka API paramter:", "       id: " + list12(7), "     type:          INT",
        "    value: " + list12(-3)}},
      {"no library code: plain ending, no blank line",
       316,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kPlain,
       {"  Unable to generate the deterministic equivalent."}},
      {"no library code: plain ending, no blank line",
       321,
       [](FakeValues &v) { v.ints[0] = -4; },
       MessageEnding::kPlain,
       {"  Unable to generate individual scenario model."}},
      {"a value too wide for its one column",
       62,
       [](FakeValues &v) { v.ints[0] = 12; },
       MessageEnding::kPlain,
       {"  Ran out of work space in model generation. (*)"}},
      {"values too wide for their five columns",
       106,
       [](FakeValues &v) {
         // 123456 needs six columns where the field has five, so the field is filled with
         // asterisks and no digits are shown.
         v.ints[0] = 123456;
         // -9999 needs exactly five columns with its sign and still fits. The fields follow one
         // another directly, which is why the asterisks and the minus sign touch in the expected
         // line.
         v.ints[1] = -9999;
       },
       MessageEnding::kPlain,
       {"  Minimum and maximum values for width are:*****-9999"}},
      {"the first 40 characters of an overlong line",
       3,
       [](FakeValues &v) { v.msg_text2 = padded(std::string(40, 'a') + "bbbb"); },
       MessageEnding::kPlain,
       {"  Overlength line, characters may have been lost off end.",
        "  Use carriage returns to break up over several input lines",
        "  so that line length does not exceed: 800", "", " " + std::string(40, 'a')}},
      {"exactly the first 64 characters of a name in use",
       37,
       [](FakeValues &v) { v.msg_text2 = padded(std::string(64, 'N') + "OVER"); },
       MessageEnding::kPosition,
       {"  Name already in use: " + std::string(64, 'N'), "   Choose a different name."}},
      {"variable and row names cut at 196 characters",
       72,
       [](FakeValues &v) { v.long_name = std::string(196, 'v') + "TAIL"; },
       MessageEnding::kLine,
       {"  Unable to solve for fixed variable:", "    " + std::string(196, 'v'), "  in constraint:",
        "    " + std::string(196, 'v'), "  Loosening the variable's bounds may help."}},
      {"a variable name cut at 100 characters",
       75,
       [](FakeValues &v) { v.long_name = std::string(120, 'q'); },
       MessageEnding::kLine,
       {"  Conflicting bounds on variable: " + std::string(100, 'q')}},
      {"a command word cut at the line width",
       102,
       [](FakeValues &v) {
         // The first word alone is longer than the line, so two rules meet: the word ends at the
         // blank, which drops the X, and is then cut to the line width.
         v.command_line = std::string(100, 'W') + " X";
         // Below the standard 85, so the cut can be seen to follow the width: 64 of the 100
         // letters remain. The words before the name are not counted.
         v.line_width = 64;
       },
       MessageEnding::kPlain,
       {"  Unrecognized model object name: " + std::string(64, 'W')}},
      {"a data line cut at the line width less 5",
       57,
       [](FakeValues &v) {
         // The text is longer than both limits of message 57, so what is printed shows which one
         // applied.
         v.command_line = std::string(300, 'd');
         // The width less 5 gives 65, which is below the fixed limit of 196, so the width decides
         // here.
         v.line_width = 70;
       },
       MessageEnding::kPlain,
       {"  Invalid input encountered in @TEXT data file:", "", "    model.txt", "",
        "  on line:", "", "    " + std::string(65, 'd')}},
      {"a data line cut at 196 characters",
       57,
       [](FakeValues &v) {
         v.command_line = std::string(300, 'd');
         // The width less 5 would allow 795 characters, more than the line has. The fixed limit of
         // 196 is now the smaller one and decides; together with the variant before, this shows
         // that the lower of the two applies.
         v.line_width = 800;
       },
       MessageEnding::kPlain,
       {"  Invalid input encountered in @TEXT data file:", "", "    model.txt", "",
        "  on line:", "", "    " + std::string(196, 'd')}},
      {"a set member shown to the length given",
       315,
       [](FakeValues &v) { v.ints[0] = 0; },
       MessageEnding::kPlain,
       {"  The following set member:", "", "  appears more than once in set:", "    SET42"}},
  };
  return kVariants;
}

TEST(MessageCatalogue, LinesFollowTheArgumentValues) {
  for (const Variant &variant : variants()) {
    // Puts the number before the description, since some messages have several variants and two
    // descriptions are the same.
    SCOPED_TRACE(std::to_string(variant.number) + ": " + variant.what);
    // New values for each variant. If they were shared, a change such as a first integer of -1 or
    // a long name would carry over into all the variants after it.
    FakeValues values;
    variant.set(values);
    const ComposedMessage message = composeMessage(variant.number, values);
    // The whole list of lines is compared, so a line that should have been left out is noticed as
    // well as one with the wrong text.
    EXPECT_EQ(textsOf(message), variant.lines);
    EXPECT_EQ(message.ending, variant.ending);
  }
}

TEST(MessageCatalogue, StopTextIsWrittenAfterTheScreenIsFlushed) {
  const FakeValues values;
  const ComposedMessage message = composeMessage(258, values);
  // Message 258 has the heading, the line number, a blank line and the text of the stop statement.
  // The count is checked first and ends the test if it is wrong, because the checks below use
  // fixed positions.
  ASSERT_EQ(message.lines.size(), 4u);
  // The flush belongs to the last line only in the pair checked here: the blank line directly
  // before it must not carry the mark, so the flush comes after the heading is complete.
  EXPECT_FALSE(message.lines[2].flush_before);
  EXPECT_TRUE(message.lines[3].flush_before);
  // Message 11 serves as the counterpart, an ordinary message whose lines must not ask for a
  // flush. The composed message is a temporary, but it lives until the loop ends, because the loop
  // holds a reference to its member.
  for (const ComposedLine &line : composeMessage(11, values).lines) {
    EXPECT_FALSE(line.flush_before);
  }
}

}  // namespace
