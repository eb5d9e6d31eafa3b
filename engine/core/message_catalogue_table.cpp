/*
 * message_catalogue_table.cpp: the texts of the engine's numbered messages.
 *
 * One row per message number that has a text of its own, in number order, each row's layout in
 * the notation that message_catalogue.h describes. Every text is reproduced letter for letter as
 * users and hosts have always seen it, misspellings included ("Inadmissable", "intialized",
 * "paramter", "can't be combines"): hosts and scripts match on these texts, so they are not
 * corrected. Numbers missing here get the default text.
 */
#include "engine/core/message_catalogue.h"

namespace {

// clang-format off
const MessageEntry kCatalogue[] = {
    {0, MessageEnding::kPlain, nullptr,
     R"(~ The model generator ran out of memory.
~ For a larger work memory, SET MXMEMB to the megabytes wanted and
~ FREEZE; the new size takes effect when TARPO next starts.)"},
    {1, MessageEnding::kPlain, nullptr,
     R"(~ Too many lines of text in model.)"},
    {2, MessageEnding::kPlain, nullptr,
     R"(~ Too many characters in model text.)"},
    {3, MessageEnding::kPlain, nullptr,
     R"(~ Overlength line, characters may have been lost off end.
~ Use carriage returns to break up over several input lines
  so that line length does not exceed:{CMDWIDTH:4}

~{TX2:40})"},
    {4, MessageEnding::kPlain, nullptr,
     R"(  Valid lines are 1 to{NLINES:6}. Type 'ALL' to reference all lines.)"},
    {5, MessageEnding::kPlain, nullptr,
     R"(~ There is no current model.)"},
    {6, MessageEnding::kPlain, nullptr,
     R"(~ Too many nested TAKE commands.)"},
    {7, MessageEnding::kPlain, nullptr,
     R"( Unable to open file:
~   {TX})"},
    {8, MessageEnding::kPlain, nullptr,
     R"(~ Too many consecutive command errors.  Revert to terminal input.)"},
    {11, MessageEnding::kCaret, nullptr,
     R"(~ Invalid input.  A syntax error has occurred.)"},
    {12, MessageEnding::kPosition, nullptr,
     R"(~ Missing right parenthesis.)"},
    {13, MessageEnding::kPlain, nullptr,
     R"(~ A specified spreadsheet range was not found.
~    {TX2})"},
    {14, MessageEnding::kPosition, nullptr,
     R"(~ Not enough temporary operator stack space.)"},
    {15, MessageEnding::kPosition, nullptr,
     R"(~ No relational operator found.)"},
    {16, MessageEnding::kPosition, nullptr,
     R"(~ All model objects must have the same parent set for this
~ operation.)"},
    {17, MessageEnding::kPosition, nullptr,
     R"(~ Not enough index stack space.)"},
    {18, MessageEnding::kPosition, nullptr,
     R"(~ Out of set stack space.)"},
    {19, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of @INDEX() function.)"},
    {20, MessageEnding::kPosition, nullptr,
     R"(~ Improper use of set name.)"},
    {21, MessageEnding::kPosition, nullptr,
     R"(~ Improper use of attribute name.)"},
    {22, MessageEnding::kPosition, nullptr,
     R"(~ Too many inequality or equality relations.)"},
    {23, MessageEnding::kPosition, nullptr,
     R"(~ Improper number of arguments.)"},
    {24, MessageEnding::kPosition, nullptr,
     R"(~ Invalid set name.)"},
    {26, MessageEnding::kPosition, nullptr,
     R"(~ Improper number of index variables.)"},
    {27, MessageEnding::kPosition, nullptr,
     R"(~ The following spreadsheet range is discontinuous:
~    {TX2})"},
    {28, MessageEnding::kPosition, nullptr,
     R"(  Invalid use of a row name.)"},
    {29, MessageEnding::kPosition, nullptr,
     R"(~ Invalid number of initialization values in a DATA/INIT/CALC
~ statement.  The required number of values is:{I2}.)"},
    {30, MessageEnding::kPosition, nullptr,
     R"(~ A general failure occurred while attempting a link to Excel.)"},
    {31, MessageEnding::kPosition, nullptr,
     R"(  Invalid argument list for an @TEXT() function call.)"},
    {32, MessageEnding::kPosition, nullptr,
     R"(  Attempt to import a blank set member name.)"},
    {33, MessageEnding::kPosition, nullptr,
     R"(  Invalid argument list for an @OLE() function call.)"},
    {34, MessageEnding::kPosition, nullptr,
     R"(~ Range lengths must be identical when importing
~ derived sets.)"},
    {35, MessageEnding::kPosition, nullptr,
     R"(  Unrecognized name in an output function.)"},
    {36, MessageEnding::kPosition, nullptr,
     R"(  Attempt to import invalid primitive set element name: {TX2:132})"},
    {37, MessageEnding::kPosition, nullptr,
     R"(  Name already in use: {TX2:64}
~  Choose a different name.)"},
    {38, MessageEnding::kLine, nullptr,
     R"(~ The ODBC server returned the following error message:

~ {TX2})"},
    {39, MessageEnding::kPosition, nullptr,
     R"(  The following set element was not derived from its
  parent primitive set: {TX2:132})"},
    {40, MessageEnding::kPosition, nullptr,
     R"(  Invalid number of derived set index elements.)"},
    {41, MessageEnding::kPosition, nullptr,
     R"(  Out of attribute index space.)"},
    {42, MessageEnding::kLine, nullptr,
     R"(  Explicit variable in set condition for set:
~   {SET I2})"},
    {43, MessageEnding::kLine, nullptr,
     R"(  Executor error in set condition for set:
~    {SET I2})"},
    {44, MessageEnding::kPosition, nullptr,
     R"(  Unterminated condition.)"},
    {45, MessageEnding::kPosition, nullptr,
     R"(  Invalid argument list for an @ODBC function call.)"},
    {46, MessageEnding::kPlain, nullptr,
     R"(~ Inadmissable file name:
    {TX})"},
    {47, MessageEnding::kPlain, nullptr,
     R"(~ Too many files open:
    {TX})"},
    {48, MessageEnding::kPlain, nullptr,
     R"(~ Unable to open file:
    {TX})"},
    {49, MessageEnding::kPlain, nullptr,
     R"(~ Error reading file:
    {TX})"},
    {50, MessageEnding::kPosition, nullptr,
     R"(  Improper use of @FOR() function.)"},
    {51, MessageEnding::kPosition, nullptr,
     R"(  Ran out of generator memory compiling model.)"},
    {52, MessageEnding::kPosition, nullptr,
     R"(  Improper use of @IN() function.)"},
    {53, MessageEnding::kLine, nullptr,
     R"(  Unable to locate range name: {TX2:132})"},
    {54, MessageEnding::kPosition, nullptr,
     R"(  Error reading from: {TX:132})"},
    {55, MessageEnding::kPlain, nullptr,
     R"(  Unable to open @TEXT data file:

    {TX:196})"},
    {56, MessageEnding::kPlain, nullptr,
     R"(  Error reading from @TEXT data file:

    {TX:196})"},
    {57, MessageEnding::kPlain, nullptr,
     R"(  Invalid input encountered in @TEXT data file:

    {TX:196}

  on line:

    {DATALINE})"},
    {58, MessageEnding::kPosition, nullptr,
     R"(  Not enough values found in @TEXT data file:

    {TX:196}

{I2:10} values needed
{I3:10} values found)"},
    {59, MessageEnding::kPosition, nullptr,
     R"(  Too many values encountered in @TEXT data file:

    {TX:196}

~ Number of values needed: {I2})"},
    {60, MessageEnding::kPosition, nullptr,
     R"(  File name required in an @TEXT() input operation.)"},
    {61, MessageEnding::kPlain, nullptr,
     R"(  Command disregarded.)"},
    {62, MessageEnding::kPlain, nullptr,
     R"(  Ran out of work space in model generation. ({I1:1}))"},
    {63, MessageEnding::kLine, nullptr,
     R"(  Model is ill defined.

~ Check for undefined indices and/or conditions in expression: 
?I2>=1     {ROWNAME I2}
?I2<1     {MAG I1})"},
    {64, MessageEnding::kLine, nullptr,
     R"(  Too many nested @FOR operators.)"},
    {65, MessageEnding::kLine, nullptr,
     R"(  Improper use of @WARN() function.)"},
    {66, MessageEnding::kPlain, nullptr,
     R"(~  Warning: Total fixed rows with non-unique roots: {N}
?N>3 ~  The first three non-unique root row and variable pairs are:
?N>=2&N<=3 ~  The non-unique root row and variable pairs are:
?N<=1 ~  The non-unique root row and variable pair is:
{ROOTPAIRS}
~  The solution is not unique and may not be optimal.
)"},
    {67, MessageEnding::kLine, nullptr,
     R"(  Unsupported string arithmetic operation.)"},
    {68, MessageEnding::kLine, nullptr,
     R"(  Multiple objective functions in model.)"},
    {69, MessageEnding::kLine, "I1<0",
     R"(?I1>=0   Undefined arithmetic operation.
?I1<0 ~ Internal solver error.  Contact ZUNKA Systems.)"},
    {70, MessageEnding::kLine, nullptr,
     R"(  Subscript out of range on attribute:
   {ATTRELEM:800})"},
    {71, MessageEnding::kLine, nullptr,
     R"(  Improper use of a variable domain function
  (e.g., @BIN, @BND, @FREE, @GIN or @SEMIC).)"},
    {72, MessageEnding::kLine, nullptr,
     R"(~ Unable to solve for fixed variable:
    {VAR I2:196}
  in constraint:
    {ROW I1:196}
~ Loosening the variable's bounds may help.)"},
    {73, MessageEnding::kPlain, nullptr,
     R"(  A user interrupt occurred.)"},
    {74, MessageEnding::kLine, nullptr,
     R"(  Magnitude of bound exceeds: {BIGNUM}
  on variable: {VAR I1:180})"},
    {75, MessageEnding::kLine, nullptr,
     R"(  Conflicting bounds on variable: {VAR I1:100})"},
    {76, MessageEnding::kPlain, nullptr,
     R"(  Error generating model.)"},
    {77, MessageEnding::kLine, nullptr,
     R"(  Arithmetic error generating model.)"},
    {78, MessageEnding::kPosition, nullptr,
     R"(  Set sections not allowed in submodels.)"},
    {80, MessageEnding::kPlain, nullptr,
     R"( Not enough work space generating model.)"},
    {81, MessageEnding::kPlain, nullptr,
     R"(  No feasible solution found.)"},
    {82, MessageEnding::kPlain, nullptr,
     R"(  Unbounded solution.)"},
    {84, MessageEnding::kPosition, nullptr,
     R"(~ @ODBC and @POINTER may not be used with @WRITE/@WRITEFOR
~ in calc sections.)"},
    {85, MessageEnding::kLine, nullptr,
     R"(  Stack overflow. Expression too complex.)"},
    {86, MessageEnding::kLine, nullptr,
     R"(  Arithmetic error in constraint:
    {ROW I1:100})"},
    {87, MessageEnding::kLine, nullptr,
     R"(  Improper use of @IN/@INDEX function.)"},
    {88, MessageEnding::kPlain, nullptr,
     R"(  Solution is currently undefined.)"},
    {89, MessageEnding::kPlain, nullptr,
     R"(  Runtime error in solver routines.  Contact ZUNKA Systems.)"},
    {90, MessageEnding::kPlain, nullptr,
     R"(  The solver time limit was exceeded.)"},
    {91, MessageEnding::kPlain, nullptr,
     R"(  Invalid runtime parameter value.)"},
    {92, MessageEnding::kPlain, nullptr,
     R"(  Warning: The current solution may be nonoptimal/infeasible
  for the current model.)"},
    {93, MessageEnding::kPlain, nullptr,
     R"(  Invalid switch in command line.)"},
    {101, MessageEnding::kPlain, nullptr,
     R"(~ Passwords don't match -- model not extended.)"},
    {102, MessageEnding::kPlain, nullptr,
     R"(  Unrecognized model object name: {CMDWORD})"},
    {103, MessageEnding::kPosition, nullptr,
     R"(~ Text literals not allowed in vector-based, non-text
~ output operations.  Use @WRITE() instead.)"},
    {104, MessageEnding::kPlain, nullptr,
     R"(  Model not solved yet, or the model has been solved
  and doesn't contain any variables and constraints.)"},
    {105, MessageEnding::kLine, nullptr,
     R"(~ The following table is too small to receive
~ all requested output: {TX2}

~    Rows in table: {I1}
~    Rows required: {I2})"},
    {106, MessageEnding::kPlain, nullptr,
     R"(  Minimum and maximum values for width are:{I1:5}{I2:5})"},
    {107, MessageEnding::kPlain, nullptr,
     R"(  Invalid @POINTER() index value:{I1:5})"},
    {109, MessageEnding::kPlain, nullptr,
     R"(  The solver iteration limit was exceeded.)"},
    {110, MessageEnding::kPlain, nullptr,
     R"(  Passwords are limited to{I1:4} characters.)"},
    {111, MessageEnding::kPlain, nullptr,
     R"(  Command not available when model is hidden.)"},
    {112, MessageEnding::kPlain, nullptr,
     R"(  Incorrect password ... model remains hidden.)"},
    {113, MessageEnding::kPlain, nullptr,
     R"(  LOOK/SAVE failed ... the following line is too long:{I1:8}
  Increase the terminal width.)"},
    {114, MessageEnding::kPlain, nullptr,
     R"(  Password verification failed ... model will not be hidden.)"},
    {115, MessageEnding::kPlain, nullptr,
     R"(  Model must be at least 64 characters for encryption.
~ Model will not be saved.)"},
    {116, MessageEnding::kPlain, nullptr,
     R"(  The maximum number of characters in a file name is:{I1:4})"},
    {117, MessageEnding::kPlain, nullptr,
     R"(  Invalid command: {TX:64}
  Type 'COM' to see valid commands.)"},
    {118, MessageEnding::kPlain, nullptr,
     R"(  Ambiguous command: {TX:64}
  Type 'COM' to see valid commands.)"},
    {119, MessageEnding::kPlain, nullptr,
     R"(  Too many consecutive errors in batch mode.  TARPO will stop.)"},
    {120, MessageEnding::kPlain, nullptr,
     R"(  Unable to write CNF file to startup and working directories.)"},
    {121, MessageEnding::kPlain, nullptr,
     R"(  Range analysis not allowed on integer programming models.)"},
    {122, MessageEnding::kPlain, nullptr,
     R"(  Range reports not possible when range analysis is disabled.)"},
    {123, MessageEnding::kPlain, nullptr,
     R"(  Models must be either infeasible or unbounded to be debugged.)"},
    {124, MessageEnding::kPosition, nullptr,
     R"(~ Attempt to initialize an attribute of a null set.)"},
    {125, MessageEnding::kPlain, nullptr,
     R"(~ Tarpo is unable to debug unbounded integer models.
~ Remove integrality conditions and try again.)"},
    {126, MessageEnding::kPlain, nullptr,
     R"(  The following variable name was not recognized: 
    {TX2:132})"},
    {127, MessageEnding::kPlain, nullptr,
     R"(  The following variable is of a different dimension:
    {TX2:132})"},
    {128, MessageEnding::kPlain, nullptr,
     R"(  The parameter index must be between 1 and{I2:3}.)"},
    {129, MessageEnding::kPlain, nullptr,
     R"(~ The parameter value is not valid.
?P==1 ~ An integer value was expected in the range of:
?P==2 ~ A decimal value was expected in the range of:
{PARMRANGE I1})"},
    {130, MessageEnding::kPlain, nullptr,
     R"(  The following parameter name was not recognized: {TX2:6})"},
    {131, MessageEnding::kPlain, nullptr,
     R"(  Unable to write parameters to configuration file.)"},
    {132, MessageEnding::kPlain, nullptr,
     R"(~  One or more errors occurred while reading configuration file.)"},
    {133, MessageEnding::kPlain, nullptr,
     R"(~ Unable to initialize workbook for OLE transfers.)"},
    {134, MessageEnding::kPlain, nullptr,
     R"(~ Unable to complete all output operations.)"},
    {135, MessageEnding::kPlain, nullptr,
     R"(~ The following fixed variable violates its
  semicontinuous bounds: {VAR I1:180}
~ Variable value: {R1}
~ Lower bound:    {R2}
~ Upper bound:    {R3})"},
    {136, MessageEnding::kPlain, nullptr,
     R"(  Error ({I1:1}) performing @TEXT() output operation.)"},
    {137, MessageEnding::kPlain, nullptr,
     R"( Encrypted model is not in the proper format.)"},
    {138, MessageEnding::kPlain, nullptr,
     R"(  Too many nested divert files.)"},
    {139, MessageEnding::kPlain, nullptr,
     R"(  Divert command failed.  Unable to open file:
~   {TX})"},
    {140, MessageEnding::kLine, nullptr,
     R"(  A dual value was requested but dual computations
  are disabled.)"},
    {141, MessageEnding::kLine, nullptr,
     R"(  Range values were requested on a row that was
  substituted from the model.)"},
    {143, MessageEnding::kPlain, nullptr,
     R"(  Output operation failed. Model objects not of same length:

~    {TX2:195})"},
    {144, MessageEnding::kPosition, nullptr,
     R"(  Invalid argument list for @POINTER function.)"},
    {145, MessageEnding::kPlain, nullptr,
     R"(  Error ({I1:1}) performing @POINTER() output operation.)"},
    {146, MessageEnding::kPlain, nullptr,
     R"(  The following names appeared in the model and the data:
?I1!=0 ~   {DATA I1}
?I2!=0 ~   {DATA I2}
?I3!=0 ~   {DATA I3})"},
    {147, MessageEnding::kPlain, nullptr,
     R"(  Unable to evaluate all @WARN() functions.)"},
    {148, MessageEnding::kPosition, nullptr,
     R"(  @OLE() function not supported on this platform.)"},
    {149, MessageEnding::kLine, nullptr,
     R"(  Target range names and ODBC column names can't
~ take default values for index variable output.)"},
    {150, MessageEnding::kPosition, nullptr,
     R"(  ODBC interface not supported on this platform.)"},
    {151, MessageEnding::kPosition, nullptr,
     R"(  @POINTER() not supported on this platform.)"},
    {152, MessageEnding::kPlain, nullptr,
     R"(  Command not supported on this platform.)"},
    {153, MessageEnding::kPosition, nullptr,
     R"(  Set definitions not allowed in init sections.)"},
    {154, MessageEnding::kPosition, nullptr,
     R"(  Attempt to redefine a previously defined set.)"},
    {155, MessageEnding::kPosition, nullptr,
     R"(  Set member names may not be omitted in Data statements.)"},
    {156, MessageEnding::kPosition, nullptr,
     R"(  Incorrect number of arguments in a Data/Init/Calc statement.
~     Argument count must be a multiple of: {I2}
~                Number of arguments found: {I3}
~                               Parent set: {SET I4})"},
    {157, MessageEnding::kPosition, nullptr,
     R"(  Attempt to use @INDEX() on an undefined set.)"},
    {158, MessageEnding::kPosition, nullptr,
     R"(  A set member name was expected.)"},
    {159, MessageEnding::kPosition, nullptr,
     R"(  The following derived set member is not contained
~ in its parent set: {TX2:132})"},
    {160, MessageEnding::kPosition, nullptr,
     R"(  Only one set may be defined in each data statement.)"},
    {161, MessageEnding::kPosition, nullptr,
     R"( Index variables may not share names with other variables.)"},
    {162, MessageEnding::kPlain, nullptr,
     R"(~ Attempt to initialize mixed data types (text and numeric)
~ from a single workbook range: {TX2})"},
    {163, MessageEnding::kPosition, nullptr,
     R"(  Invalid number of data values for object:
~   {TX2:64}
~ Number of values found:   {I2}
~ Number of values expected:{I3})"},
    {164, MessageEnding::kPosition, nullptr,
     R"(~ Invalid TARPO name:
~   {TX2})"},
    {165, MessageEnding::kPosition, nullptr,
     R"(~ Set exports not supported with this function.)"},
    {166, MessageEnding::kLine, nullptr,
     R"(~ Attempt to output objects of varying length to a
~ tabular device:
~   {TX2})"},
    {167, MessageEnding::kPlain, nullptr,
     R"(?I1>=1&I2>=1 ~ Incorrect number of ranges specified: {I1}
?I1>=1&I2>=1 ~ Number of ranges required:            {I2}
?I1<1|I2<1 ~ Incorrect number of ranges specified.)"},
    {168, MessageEnding::kPosition, nullptr,
     R"(~ Output modifiers not allowed on text data.)"},
    {169, MessageEnding::kPosition, nullptr,
     R"(~ Runtime input of set members is not allowed.)"},
    {172, MessageEnding::kPlain, nullptr,
     R"(~ Internal solver error.  Contact ZUNKA Systems.)"},
    {173, MessageEnding::kPlain, nullptr,
     R"(~ A numeric error occurred in the solver. Check for potentially
~ undefined arithmetic operations in the model's constraints.)"},
    {174, MessageEnding::kPlain, nullptr,
     R"(~ Out of memory in preprocessor.)"},
    {175, MessageEnding::kPlain, nullptr,
     R"(~ Not enough virtual system memory.)"},
    {176, MessageEnding::kPlain, nullptr,
     R"(~ Out of memory during solver postprocessing.)"},
    {177, MessageEnding::kPlain, nullptr,
     R"(~ Out of memory allocating set:
~   {SET I2})"},
    {178, MessageEnding::kLine, nullptr,
     R"(~ Out of stack space allocating set:
~   {SET I2})"},
    {179, MessageEnding::kPlain, nullptr,
     R"(~ The MPS reader had to patch names to make them compatible:
~    var names patched: {I1}
~    row names patched: {I2}
~ Name collisions may have occurred.)"},
    {180, MessageEnding::kPlain, nullptr,
     R"(~ Unable to create model data structure.)"},
    {181, MessageEnding::kPlain, nullptr,
     R"(~ Error extracting data from model structure.)"},
    {182, MessageEnding::kPlain, nullptr,
     R"(?I1>=1 ~ Error in MPS or MPI file on line number: {I1}
?I1<1 ~ Error in MPS or MPI file.
?TX2
?TX2 ~ Text of invalid line:
?TX2 ~{TX2})"},
    {183, MessageEnding::kLine, nullptr,
     R"(~ Invalid use of SP table declaration function @SPDISTTABLE.
~ Correct usage is:

~    @SPDISTTABLE( OUTCOMES, RANDOMS [,PROB]);)"},
    {184, MessageEnding::kLine, nullptr,
     R"(~ Range values can't be reported when range
~ analysis is disabled.)"},
    {186, MessageEnding::kPosition, nullptr,
     R"(~ Sets may not be intialized with @QRAND.)"},
    {187, MessageEnding::kPosition, nullptr,
     R"(~ Only one LHS attribute may be intitialized in
~ an @QRAND statement.)"},
    {188, MessageEnding::kPosition, nullptr,
     R"(~ Attributes initialized with @QRAND must belong to dense sets.)"},
    {189, MessageEnding::kPosition, nullptr,
     R"(~ Invalid seed.)"},
    {190, MessageEnding::kPosition, nullptr,
     R"(~ Invalid implicit set definition.)"},
    {191, MessageEnding::kLibraryText, nullptr,
     R"(~ The ZUNKA API returned the following error code:{I1}
  ZUNKA API routine: {TX:64})"},
    {192, MessageEnding::kPosition, nullptr,
     R"(~ @WKX() no longer supported. Use @OLE() instead.)"},
    {193, MessageEnding::kPlain, nullptr,
     R"(~ A solution is not available for this model.)"},
    {194, MessageEnding::kPlain, nullptr,
     R"(~ Unable to create environment data structure.)"},
    {195, MessageEnding::kPlain, nullptr,
     R"(~ An error occurred while attempting to write to a file.)"},
    {196, MessageEnding::kPlain, nullptr,
     R"(~ A dual solution does not exist for this model.  Only the
~ primal will be displayed.)"},
    {197, MessageEnding::kLine, nullptr,
     R"(~ The model contains one or more vacuous @MAX or @MIN functions.)"},
    {198, MessageEnding::kPlain, nullptr,
     R"(~ Quadratic model is not convex.  Please verify model is
~ correct, or disable quadratic recognition.)"},
    {200, MessageEnding::kPlain, nullptr,
     R"(~ Unable to compute dual solution.  Try turning off dual
~ computations and re-solving. API code:{I1})"},
    {201, MessageEnding::kPlain, nullptr,
     R"(~ The model is locally infeasible.  However, feasible solutions
~ may or may not exist in other regions.  Consider invoking the
~ global solver or the multistart feature.)"},
    {205, MessageEnding::kPlain, nullptr,
     R"(~ The model is poorly scaled and may yield erratic results. The
~ units of the rows and variables should be rescaled so the
~ model's coefficients cover a much smaller range.

~  Largest coef: {G16 R1}
?I2>=1 ~   On variable: {VAR I2:782}
?I2<1 ~   On variable: <right-hand side>
~        In row: {ROW I1:782}
~ Smallest coef: {G16 R2}
?I4>=1 ~   On variable: {VAR I4:782}
?I4<1 ~   On variable: <right-hand side>
~        In row: {ROW I3:782})"},
    {207, MessageEnding::kPosition, nullptr,
     R"(~ Missing left parenthesis.)"},
    {208, MessageEnding::kPosition, nullptr,
     R"(~ @WRITEFOR() may only appear in DATA and CALC sections.)"},
    {209, MessageEnding::kPosition, nullptr,
     R"(~ Relational operators not allowed in @WRITEFOR() statements.)"},
    {210, MessageEnding::kPosition, nullptr,
     R"(~ Invalid usage of @WRITEFOR() function.)"},
    {211, MessageEnding::kLine, nullptr,
     R"(~ Arithmetic error in output operation.
~ Instruction pointer:{I3})"},
    {212, MessageEnding::kLine, nullptr,
     R"(~ Subscript out of range on set name:
~   {SET I1})"},
    {213, MessageEnding::kPosition, nullptr,
     R"(~ Text operand not permitted here.)"},
    {214, MessageEnding::kPosition, nullptr,
     R"(~ Duplicate initialization of a variable.)"},
    {215, MessageEnding::kPosition, nullptr,
     R"(~ Output modifiers not allowed here (e.g., @DUAL).)"},
    {216, MessageEnding::kLine, nullptr,
     R"(~ Prefix function expected a text argument.)"},
    {217, MessageEnding::kLine, nullptr,
     R"(~ Prefix function expected a numeric argument.)"},
    {218, MessageEnding::kPlain, nullptr,
     R"(~ Prefix function expected a row or variable index argument.)"},
    {219, MessageEnding::kLine, nullptr,
     R"(~ Unable to find a specified instance of row name:
~   {ROWNAME I1})"},
    {220, MessageEnding::kLine, nullptr,
     R"(~ Unsupported operation on text operand.)"},
    {221, MessageEnding::kLine, nullptr,
     R"(~ Text handle limit exceeded -- expression is too complex.)"},
    {222, MessageEnding::kLine, nullptr,
     R"(~ A variable or row reference argument was expected
?I1>=1&I1<=4 ~ for the following function:
?I1==1 ~    @DUAL()
?I1==2 ~    @RANGEU()
?I1==3 ~    @RANGED()
?I1==4 ~    @NAME())"},
    {223, MessageEnding::kPlain, nullptr,
     R"(~ A dynamic range exceeded boundary limits writing to range: {TX2})"},
    {224, MessageEnding::kLine, nullptr,
     R"(~ The following range is too small to receive
~ all requested output: {TX2}

~    Cells in range: {I1}
~    Cells required: {I2})"},
    {225, MessageEnding::kLine, nullptr,
     R"(~ Invalid format for a CALC expression.  CALC expressions
~ must be simple assignments, e.g., x = f(...);)"},
    {226, MessageEnding::kPlain, nullptr,
     R"(~ Default workbook not open.)"},
    {227, MessageEnding::kPosition, nullptr,
     R"(~ The following range: {TX2}
~ Must have a column count equal to the number of
~ model objects being imported/exported: {I2})"},
    {228, MessageEnding::kPlain, nullptr,
     R"(~ Invalid API parameter index.)"},
    {229, MessageEnding::kPlain, nullptr,
     R"(~ Invalid API parameter type.)"},
    {230, MessageEnding::kPlain, nullptr,
     R"(~ Invalid API parameter value.)"},
    {231, MessageEnding::kPlain, nullptr,
     R"(~ Unable to set Zunka API paramter:
~      id: {I1}
?I2!=0 ~    type:       DOUBLE
?I2!=0 ~   value: {R1}
?I2==0 ~    type:          INT
?I2==0 ~   value: {I3})"},
    {232, MessageEnding::kPlain, nullptr,
     R"(~ Range analysis not available on quadratic programs.)"},
    {233, MessageEnding::kPlain, nullptr,
     R"(~ The debugging process was interrupted. Results are incomplete.)"},
    {234, MessageEnding::kPlain, nullptr,
     R"({TRUNC})"},
    {235, MessageEnding::kPlain, nullptr,
     R"(~ The model is nonlinear and may not be generated as a
~ linear program.  The nonlinearity was found in row:
     {TX})"},
    {236, MessageEnding::kLine, nullptr,
     R"(~ @FORMAT() requires two arguments.  The first is the value to be
~ displayed and may be either numeric or text.  The second is the
~ format template, which must be text.  For example:
~    @FORMAT( X, '14.5g')
~ will cause X to be displayed using five significant digits in a
~ field of 14 characters.)"},
    {237, MessageEnding::kPlain, nullptr,
     R"(~ Range analysis not currently available on this model.)"},
    {238, MessageEnding::kPlain, nullptr,
     R"(~ Objects displayed by @TABLE() are limited to
~ a dimension of:{I1})"},
    {239, MessageEnding::kPlain, nullptr,
     R"(~ A report is too wide to display. Increase the page
~ width limit and try again.)"},
    {240, MessageEnding::kPlain, nullptr,
     R"(~ Invalid use of @TABLE() output function.  Use one of:

~    @TABLE( Attr|Set);
~    @TABLE( Attr|Set, nm_hz_ind);
~    @TABLE( Attr|Set, prim_set_hz_1,..., prim_set_hz_i);
~    @TABLE( Attr|Set, prim_set_1,..., prim_set_n, nm_hz_ind);

~ Currently, @TABLE() output may only be routed to @TEXT().)"},
    {241, MessageEnding::kPosition, nullptr,
     R"(~ An @IFC structure is too deeply nested.
~ Nesting limit is:{I2})"},
    {242, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of @IFC construct.)"},
    {243, MessageEnding::kPosition, nullptr,
     R"(~ Multiple @ELSE blocks were found.)"},
    {244, MessageEnding::kPosition, nullptr,
     R"(~ @IFC control structure only allowed in CALC sections.)"},
    {245, MessageEnding::kPosition, nullptr,
     R"(~ An unterminated @IFC structure was found.)"},
    {246, MessageEnding::kPosition, nullptr,
     R"(~ The @SOLVE() function is only valid in CALC sections.)"},
    {247, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of a submodel name.)"},
    {248, MessageEnding::kPosition, nullptr,
     R"(~ Submodel names must be unique.)"},
    {249, MessageEnding::kPosition, nullptr,
     R"(~ Submodel not valid here.)"},
    {250, MessageEnding::kPosition, nullptr,
     R"(~ Submodel not defined yet.)"},
    {251, MessageEnding::kPlain, nullptr,
     R"(~ Model contains an unterminated SUBMODEL statement.)"},
    {252, MessageEnding::kPlain, nullptr,
     R"(~ A variable or row reference was expected.)"},
    {253, MessageEnding::kPosition, nullptr,
     R"(~ This operation allowed only in CALC sections (e.g., @SOLVE()).)"},
    {254, MessageEnding::kPosition, nullptr,
     R"(~ Invalid parameter argument for @SET( param, value))"},
    {255, MessageEnding::kPosition, nullptr,
     R"(~ Improper usage of a CALC command function (e.g., @SOLVE()).)"},
    {256, MessageEnding::kPosition, nullptr,
     R"(~ @WHILE() allowed only in CALC sections.)"},
    {257, MessageEnding::kLine, nullptr,
     R"(~ Invalid argument for @SET( 'param', value))"},
    {258, MessageEnding::kPlain, nullptr,
     R"(~ Model execution halted.  STOP statement encountered
~ at line: {STMTLINE}

~{TX2}{FLUSH})"},
    {259, MessageEnding::kPosition, nullptr,
     R"(~ File name length exceeds:{CONST 199})"},
    {260, MessageEnding::kPosition, nullptr,
     R"(~ @BREAK() may only appear in @WHILE() and @FOR() loops
~ inside a calc section.)"},
    {261, MessageEnding::kLine, nullptr,
     R"(~ Invalid argument for @RELEASE().  Arguments must be
~ single variable references, e.g., @RELEASE( X).)"},
    {262, MessageEnding::kLine, nullptr,
     R"(~ Invalid argument for @APISET( param-id, 'int|double', value))"},
    {263, MessageEnding::kPlain, nullptr,
     R"(~ Model was found to be feasible and cannot be debugged.)"},
    {265, MessageEnding::kPlain, nullptr,
     R"(~ Duplicate variables were found in the semi-continuous set.)"},
    {266, MessageEnding::kPlain, nullptr,
     R"(~ Bounds out of range on a semi-continuous variable.)"},
    {267, MessageEnding::kLine, nullptr,
     R"(~ @SOS or @CARD set label exceeds length limit of: {CONST 64})"},
    {268, MessageEnding::kLine, nullptr,
     R"(~ Variable set label used to represent more than one set type.)"},
    {269, MessageEnding::kLine, nullptr,
     R"(~ The first argument to @SOS/@CARD must be a string, representing
~ the label for the variable set (e.g., @SOS1( 'MYSET', X).)"},
    {270, MessageEnding::kPlain, nullptr,
     R"(~ The SOS/CARD set:            {LABEL I1}
~ Contains the fixed variable: {VAR I2})"},
    {271, MessageEnding::kPlain, nullptr,
     R"(~ No cardinality was specified for @CARD set: {LABEL I1}
~ Enter cardinality with @CARD('SET', N), where N is a
~ non-negative integer.)"},
    {272, MessageEnding::kPlain, nullptr,
     R"(~ Dual models may only be generated for linear programs.)"},
    {274, MessageEnding::kPlain, nullptr,
     R"(~ The model contains functions not supported by the global
~ solver.  You will need to either remove these functions or
~ disable the global solver option.)"},
    {276, MessageEnding::kPlain, nullptr,
     R"(~ Primal2 may not be run without barrier running in parallel.
~ Please enable barrier on a core.)"},
    {277, MessageEnding::kPlain, nullptr,
     R"(~ Inconsistent bounds on variable: {VAR I2}
~ in the SOS/CARD set: {LABEL I1})"},
    {278, MessageEnding::kPosition, nullptr,
     R"(  Error in dynamic set definition for set: 
~   {SET I2})"},
    {279, MessageEnding::kLine, nullptr,
     R"(  An unallocated set was referenced:
~   {SET I1})"},
    {280, MessageEnding::kPosition, nullptr,
     R"(~ Invalid syntax for a CALC section I/O operation.)"},
    {281, MessageEnding::kPosition, nullptr,
     R"(~ I/O operations may only appear in CALC, DATA and INIT sections.)"},
    {282, MessageEnding::kPosition, nullptr,
     R"(~ Sets may only be initialized in SETS and DATA sections.)"},
    {283, MessageEnding::kPosition, nullptr,
     R"(~ Text and numeric objects can't be combines in a
~ single @POINTER operation.)"},
    {284, MessageEnding::kPosition, nullptr,
     R"(~ Invalid @POINTER set I/O operation.  @POINTER can only
~ reference one set at a time.  Additional sets and/or
~ attributes will require additional @POINTER statements.)"},
    {285, MessageEnding::kPosition, nullptr,
     R"(~ Incorrect usage of @RANK. Valid syntax is:

~    ATTR_RANK = @RANK( ATTR1[,...,ATTRN]);

~ In addition, @RANK may only be used in CALC sections.)"},
    {286, MessageEnding::kPosition, nullptr,
     R"(~ Incorrect usage of @SOLU.  Valid syntax is:

~    @SOLU( [0|1[, OBJECT_NAME[, 'HEADER_TEXT']]]);

~ In addition, @SOLU may only be used in CALC sections.)"},
    {287, MessageEnding::kPosition, nullptr,
     R"(~ Incorrect usage of @SPSTGVAR/@SPSTGRNDV/@SPSTGROW.
~ Valid syntax is:

~    @SPSTGVAR( STAGE, VARIABLE_REFERENCE);
~    @SPSTGRNDV( STAGE, VARIABLE_REFERENCE);
~    @SPSTGROW( STAGE, ROW_REFERENCE);)"},
    {288, MessageEnding::kPosition, nullptr,
     R"(~ Invalid stage value.  Stages must be non-negative integers.
~ In addition, random variables are not allowed at stage 0.)"},
    {289, MessageEnding::kPosition, nullptr,
     R"(~ Stochastic properties may only be assigned once.)"},
    {290, MessageEnding::kPosition, nullptr,
     R"(~ Invalid declaration of a stochastic distribution.)"},
    {291, MessageEnding::kPosition, nullptr,
     R"(~ Name is too long.  Max allowed length is:{CONST 64})"},
    {292, MessageEnding::kPosition, nullptr,
     R"(~ Name already in use: {TX2:64})"},
    {293, MessageEnding::kPosition, nullptr,
     R"(~ Invalid distribution parameter:{R1})"},
    {294, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of @SPTABLEOUTC( 'NAME', PROB, X1,...,XN).)"},
    {295, MessageEnding::kPosition, nullptr,
     R"(~ Outcome table name not previously defined: {TX2:40})"},
    {296, MessageEnding::kPosition, nullptr,
     R"(~ Incorrect number of outcomes for outcome table: {TX2:40})"},
    {297, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of @SPTABLERNDV( 'NAME', RV1,...,RVN).)"},
    {298, MessageEnding::kPosition, nullptr,
     R"(~ Incorrect number of random variables assigned to distribution: 
~   {TX2:40})"},
    {299, MessageEnding::kPosition, nullptr,
     R"(~ Variables assigned to distributions must be designated
~ as random variables using @SPSTGRNDV().)"},
    {300, MessageEnding::kPosition, nullptr,
     R"(~ Random variables can be assigned to only one distribution.)"},
    {301, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of @SPTABLEINST( 'DISTNAME', 'INSTNAME').)"},
    {302, MessageEnding::kPosition, nullptr,
     R"(~ Invalid use of @SPSAMPSIZE( STAGE, SAMPSIZE).)"},
    {303, MessageEnding::kPlain, nullptr,
     R"(~ Probabilities do not sum to 1 for outcome table:
    {TX}
~ Sum of probabilities: {R1})"},
    {304, MessageEnding::kPlain, nullptr,
     R"(~ No outcomes declared for outcome table:
    {TX})"},
    {305, MessageEnding::kPlain, nullptr,
     R"(~ No random variables assigned to stage:{I1})"},
    {306, MessageEnding::kLine, nullptr,
     R"(~ SP correlation types can't be mixed in the same model.)"},
    {307, MessageEnding::kPlain, nullptr,
     R"(~ Stochastic programs must have at least two stages.)"},
    {308, MessageEnding::kPlain, nullptr,
     R"(~ Linearization option not permitted on stochastic
~ programs.  You may use the global solver instead.
~ Linearization will be temporarily disabled.)"},
    {310, MessageEnding::kPlain, nullptr,
     R"(~ Invalid SP correlation matrix.)"},
    {311, MessageEnding::kPlain, nullptr,
     R"(~ Attempt to correlate the non-random variable:
    {VAR I1:196})"},
    {312, MessageEnding::kPosition, nullptr,
     R"(~ Invalid correlation coefficient: {R1}
~ for the following variables:
    {VAR I1:196}
    {VAR I2:196})"},
    {313, MessageEnding::kPlain, nullptr,
     R"(~ Scenario indices must be integral, greater than 0, and
~ may not exceed the total number of scenarios.)"},
    {314, MessageEnding::kPosition, nullptr,
     R"(~ Scenario index out of range.  Index value:{I1})"},
    {315, MessageEnding::kPlain, nullptr,
     R"(~ The following set member:
~   {TX2#I1}
~ appears more than once in set: 
~   {SET I2})"},
    {316, MessageEnding::kLibraryText, "I1<1",
     R"(~ Unable to generate the deterministic equivalent.
?I1>=1)"},
    {317, MessageEnding::kPlain, nullptr,
     R"(~ The model is not a stochastic program.)"},
    {319, MessageEnding::kPlain, nullptr,
     R"(~ One or more SP scenario solutions do not exist.)"},
    {320, MessageEnding::kLine, nullptr,
     R"(~ @SPLOADSCEN() failed for scenario: {I1}
~ Scenario solution not defined.)"},
    {321, MessageEnding::kLibraryText, "I1<1",
     R"(~ Unable to generate individual scenario model.
?I1>=1)"},
    {322, MessageEnding::kPlain, nullptr,
     R"(~ No constraints were assigned to stage:{I1})"},
    {323, MessageEnding::kPlain, nullptr,
     R"(~ The following random variable is not assigned
~ to a stochastic distribution:
    {VAR I1:196}
)"},
    {324, MessageEnding::kPlain, nullptr,
     R"(~ The following random variable attribute has
~ elements belonging to different stages:
    {ATTR I1:196}
)"},
    {325, MessageEnding::kPlain, nullptr,
     R"(~ The following probability or outcome attribute
~ contains non-constant elements:
    {ATTR I1:196}
)"},
    {326, MessageEnding::kPlain, nullptr,
     R"(~ The SP sample sizes are not large enough to
~ generate a meaningful sample.)"},
    {327, MessageEnding::kPlain, nullptr,
     R"(~ Unsupported MPI instruction code: {I1})"},
    {334, MessageEnding::kPlain, nullptr,
     R"(~ No recourse variables assigned to stage:{I1})"},
    {335, MessageEnding::kPlain, nullptr,
     R"(~ The input ended before the END of the model.  The lines after
~ MODEL: were kept as model text, and no command among them was run.)"},
    {336, MessageEnding::kPosition, nullptr,
     R"(~ Too many values for a name not declared in the SETS section: {TX2:64}
~ A new name in a DATA/INIT/CALC statement is a scalar and takes one
~ value.  Check the spelling of the attribute's name.)"},
    {337, MessageEnding::kLine, nullptr,
     R"(~ No feasible solution exists: the constraint
    {ROW I1:196}
  leaves the integer variable
    {VAR I2:196}
~ no integer value.)"},
};
// clang-format on

const MessageEntry kDefaultText = {-1, MessageEnding::kPlain, nullptr,
                                   R"(  An unexpected error occurred.  Please contact ZUNKA.
  Systems Technical Support.)"};

// Kept outside kCatalogue because it is chosen by range, not by an equal number: the number field
// only marks where the range starts, and textOf does not read it. Each "~" becomes one blank and
// the blank after it is kept, so both lines come out indented by two. The closing delimiter
// follows the last character directly, since composeMessage also composes whatever comes after a
// final newline, and a break there would add an empty third line, as it does on purpose in message
// 323. With plain_when null, the ending stays kPlain.
const MessageEntry kSeriousErrorText = {
    kFirstSeriousErrorNumber, MessageEnding::kPlain, nullptr,
    R"(~ The optimizer failed due to a serious error.  Please refer
~ to your documentation under Appendix B, "Error Messages".)"};

}  // namespace

// findMessageEntry runs a binary search over this span, so the rows must stay in ascending number
// order with no number used twice. A row out of order could be missed without any error and its
// message would show the default text; of two rows with one number, only the first would be found.
// For 9, the search stops at the row for 11, sees that the numbers differ and yields nullptr; for
// 338 it runs to the end of the span, with the same result. Messages 9000 and 9001 are answered
// before the search and need no row here.
std::span<const MessageEntry> messageCatalogue() {
  // The span takes its length from the array type, so a new row is covered without a count to
  // update. It refers to the rows rather than copying them, and because the array has static
  // storage, the entry pointers that findMessageEntry takes from it stay valid for the whole run.
  return kCatalogue;
}

// The fallback that textOf uses when the number is below 9999 and findMessageEntry returns
// nullptr. For example, 79 falls between the rows for 78 and 80 and ends up here, as do 338 and
// -5. Number 83 has no row either, but composeMessage first turns it into 70, so it gets the
// subscript text instead. The -1 stored in the entry is not a key that is searched for: a request
// for message -1 arrives here because no row matches, like other negative numbers. The layout
// holds no fields or conditions, so composing it reads nothing from MessageValues.
const MessageEntry &defaultMessageText() {
  return kDefaultText;
}

// Used by textOf for 9999 and above, a test made before the table is searched: 9998 still gets the
// default text, while 9999 and 20000 both get this one. A row added to kCatalogue with a number in
// that range would therefore not be shown by composeMessage. messageTextKind makes the same test
// first, and the two must agree, or the kind reported for a number would not match the text
// composed for it.
const MessageEntry &seriousErrorMessageText() {
  return kSeriousErrorText;
}
