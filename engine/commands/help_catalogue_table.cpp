/*
 * help_catalogue_table.cpp: the texts of the HELP command's catalogue and the descriptions of the
 * SET text's parameter table.
 *
 * Each text is a layout of lines: a line is a text item written in list form, an empty line is a
 * blank line, and a line that is one of {PARMTABLE}, {APISHOW} or {NAME} stands for the
 * parameter table, the solver-library settings, or the shared paragraph NAME. A text item holds
 * at most 62 characters.
 */
#include "engine/commands/help_catalogue_table.h"

namespace {

// clang-format off
const HelpText kHelpTexts[] = {
    {0, 0,
     R"(
 TARPO optimization modelling system, release 12.
 Copyright (C) ZUNKA Systems. All rights reserved. Use of
 this program is subject to the terms of its licence.

 TARPO solves mathematical models that are entered in their
 natural form. Its solvers handle linear and nonlinear models
 as well as models with integer variables.

 To learn the available commands, type "COMMANDS".
 For help on one command, type "HELP name", where "name" is
 the command name. For help on entering a formulation, type
 "HELP MODEL".

)"},
    {1, 1,
     R"( MODEL command:

 Starts input of a new model from the keyboard. Each
 constraint ends with a semicolon. The objective has the form
 "MIN = expression" or "MAX = expression". The model ends with
 the word "END". The following symbols may be used:

 Relation:     Order:     Infix:
    >             (          +
    <             )          -
    =                        /
                             *
                             ^

      @FPA( I, N)
      @FPL( I, N)
 
    Input/Output:
     @DUAL( VAR_OR_ROW)
     @FILE( 'FILE_NAME')
     @FORMAT( VALUE, 'FORMAT')
     @ITERS()
     @NEWLINE( N)
     @OBJBND()
     @ODBC( 'DATA_SOURCE', 'TABLE', 'COLUMN')
     @OLE( 'WORKBOOK', 'RANGE')
     @POINTER( N)
     @RANGED( VAR_OR_ROW)
     @RANGEU( VAR_OR_ROW)
     @STATUS()
     @STRLEN( 'TEXT')
     @TABLE( ATTR_OR_SET)
     @TEXT( 'FILE_NAME')
     @TIME()
 
    Mathematical:
     @ABS( X)
     @EXP( X)
     @FLOOR( X)
     @IF( COND, T, F)
     @LGM( X)
     @LOG( X)
     @LOG10( X)
     @LOGB( X, B)
     @MOD( X, Y)
     @PI()
     @POW( X, Y)
     @SIGN( X)
     @SMAX( X1, X2,..., XN)
     @SMIN( X1, X2,..., XN)
     @SQR( X)
     @SQRT( X)
     @WRAP( I, N)
 
    Programming:
     @APISET( N, 'INT|DOUBLE', V)
     @BREAK()
     @DIVERT( 'FILE_NAME')
     @DEBUG()
     @ELSE
     @GEN( SUBMODEL)
     @GENXDET()
     @IFC( COND: EXP BLOCK)
     @PAUSE( 'TEXT')
     @PIC( SUBMODEL)
     @RELEASE( VAR)
     @SET( 'PARAMETER', VALUE)
     @SMPI( 'FILE_NAME')
     @SMPS( 'FILE_NAME')
     @SOLU( 0/1, VAR/ROW, 'HEAD')
     @SOLVE( SUBMODEL)
     @STOP( 'TEXT')
     @USER( X1, X2,..., XN)
     @WHILE( COND: EXP BLOCK)
     @WRITE( OBJ1,..., OBJN)
     @WRITEFOR( SET|COND: 'TEXT')
 
    Set Looping:
     @IN( SET, MEMBER)
     @INDEX( SET, MEMBER)
     @MAX( SET | COND: EXP)
     @MIN( SET | COND: EXP)
     @PROD( SET | COND: EXP)
     @SIZE( SET)
     @SUM( SET | COND: EXP)
 
    Statistical:
     @EXPOINV( P, MU)
     @MULTINV( P, N, M)
     @NORMINV( P, MU, SIGMA)
     @NORMSDENS( X)
     @NORMSINV( P)
     @PBN( P, N, X)
     @PCX( N, X)
     @PEB( A, X)
     @PEL( A, X)
     @PFD( N, D, X)
     @PHG( POP, G, N, X)
     @PFS( A, X, C)
     @PPL( A, X)
     @PPS( A, X)
     @PSN( X)
     @PSL( X)
     @PTD( N, X)
     @QRAND( SEED)
     @RAND( SEED)
     @TRIANINV( P, L, M, U)
     @UNIFINV( P, L, U)
 
    Stochastic
     @SPSTGRNDV( STAGE, VAR)
     @SPSTGROW( STAGE, ROW)
     @SPSTGVAR( STAGE, VAR)
     ---
     @SPDISTBETA( A, B, X)
     @SPDISTBINO( P, N, X)
     @SPDISTCACY( L, S, X)
     @SPDISTCHIS( DF, X)
     @SPDISTEXPO( L, X)
     @SPDISTFDST( DF1, DF2, X)
     @SPDISTGAMM( SC, SH, X)
     @SPDISTGEOM( P, X)
     @SPDISTGMBL( L, S, X)
     @SPDISTHYPG( N, D, K, X)
     @SPDISTLAPL( L, S, X)
     @SPDISTLGST( L, S, X)
     @SPDISTLOGN( MU, SIGMA, X)
     @SPDISTLOGR( P, X)
     @SPDISTNEGB( P, R, X)
     @SPDISTNORM( MU, SIGMA, X)
     @SPDISTPOIS( L, X)
     @SPDISTPRTO( SC, SH, X)
     @SPDISTSTUT( DF, X)
     @SPDISTTRIA( L, M, U, X)
     @SPDISTUNIF( L, U, X)
     @SPDISTWEIB( SC, SH, X)
     ---
     @SPDISTTABLE( OUTC_TBLE, RNDV_ATTR[, PROB_ATTR])
     ---
     @SPTABLESHAPE( 'NAME', OUTCOMES, RANDOMS)
     @SPTABLEOUTC( 'NAME', PROB, VAL1[,...,VALN])
     @SPTABLEINST( 'DISTNAME', 'INSTNAME')
     @SPTABLERNDV( 'NAME', RV1[,...,RVN])
     ---
     @SPCORRKENDALL( 'NAME', RV1, RV2, C)
     @SPCORRPEARSON( 'NAME', RV1, RV2, C)
     @SPCORRSPEARMAN( 'NAME', RV1, RV2, C)
     ---
     @SPSAMPSIZE( STAGE, SIZE)
     ---
     @SPLOADSCENE( SCENE)
     @SPNUMSCENE()
     @SPPRBSCENE( SCENE)
 
    Trigonometric:
     @ACOS( X)
     @ASIN( X)
     @ATAN( X)
     @ATAN2( Y, X)
     @COS( X)
     @COSH( X)
     @SINH( X)
     @TAN( X)
     @TANH( X)
 
    Variable Domain:
     @BIN( X)
     @BND( LB, X, UB)
     @CARD( 'GROUP_NAME', X|N)
     @FREE( X)
     @GIN( X)
     @SEMIC( LB, X, UB)
     @SOS1( 'SET_NAME', X)
     @SOS2( 'SET_NAME', X)
     @SOS3( 'SET_NAME', X)

 A small example model:

 MODEL:
 ! A product mix model;
 MAX = 20 * STANDARD + 30 * DELUXE;
 STANDARD <= 60;
 DELUXE <= 50;
 STANDARD + 2 * DELUXE <= 120;
 END)"},
    {2, 2,
     R"( LOOK command:

 Examines all or part of the current model. "LOOK ALL"
 lists the whole model. LOOK followed by "line1,line2"
 lists the lines line1 through line2.)"},
    {3, 3,
     R"( QUIT command:

 Leaves TARPO. Any model that has not been saved is lost.)"},
    {4, 4,
     R"( COMMAND command:

 Lists all the commands, grouped by category.)"},
    {5, 5,
     R"( CATEGORY command:

 Lists the categories of commands. On request, it then lists
 the commands of each category selected.)"},
    {6, 6,
     R"( TAKE command:

 Takes a series of commands from a file. The contents of the
 file look exactly like what would be typed at the terminal.
 A model written to a file by SAVE can be read back with
 TAKE.)"},
    {7, 7,
     R"( GO command:

 Solves the current model.)"},
    {8, 8,
     R"( DELETE command:

 "DELETE  linerange" deletes the selected lines of the
 current model.
{LINERANGE})"},
    {9, 9,
     R"( EXTEND command:

 Adds lines to the end of the current model. Type "END" to
 mark the end of the new lines.)"},
    {10, 10,
     R"( ALTER command:

 Edits lines of the current model. The form is:

 "ALTER linerange 'oldtext'newtext'"

 Every occurrence of oldtext in the selected lines is
 replaced by newtext.
{LINERANGE})"},
    {11, 11,
     R"( DIVERT command:

 Asks for the name of a file. All later high-volume output,
 such as solution reports, goes to that file until a RVRT
 (REVERT) command is given.)"},
    {12, 13,
     R"( RVRT command:

 Undoes DIVERT: output reverts to the terminal, or to the
 previous divert file when more than one is open.)"},
    {15, 15,
     R"( Switches  TARPO  to full  screen  edit  mode.   Cursor keys,

 and the keys below, move through the model text:

   Home and End        start and end of the model text
   PgUp and PgDn       one page up and down
   Cntrl-S, Cntrl-E    start and end of the line
   Cntrl-right arrow   end of the word
   Shift-left arrow    start of the word
   Cntrl-P             the matching parenthesis

 EDIT is only available on PC DOS versions.)"},
    {16, 16,
     R"( SOLUTION command:

 Prints the standard solution report. Use DIVERT to send it
 to disk, or NONZ to see nonzero values only. SOLUTION does
 not solve the model: GO must come first.
{SOLUTIONNAMES})"},
    {17, 17,
     R"( NONZEROES command:

 Prints a short solution report of the nonzero variables and
 the binding rows only. NONZEROES does not solve the model.
 It makes sense when the conversational style is "TERSE".
{SOLUTIONNAMES})"},
    {18, 18,
     R"( SAVE command:

 Saves the current model to a file in text form. The file
 can be read back with TAKE.)"},
    {19, 19,
     R"( GENL command:

 Like GEN, but the generated model is put into the
 ZUNKA-compatible format. Variable names longer than 8
 characters are compressed to fit, which can make them
 non-unique; a warning is given when that happens. The
 output can be captured in a file with DIVERT.)"},
    {20, 20,
     R"( GEN command:

 Generates and displays the optimization problem derived
 from the model. Linear variables are shown exactly; a
 nonlinear variable of a row has "?" in place of its
 coefficient. A model that can be computed directly, without
 optimization, generates nothing.)"},
    {21, 21,
     R"( HELP command:

 "HELP" alone gives general information.
 "HELP  command" gives help on one command.)"},
    {22, 22,
     R"( PAGE command:

 Sets the page (screen) size in lines. "PAGE 25" pauses
 before the 25th line of a report; a carriage return prints
 the next batch of lines. A size of 0 means no limit, for
 hardcopy terminals.)"},
    {23, 23,
     R"( Form is:  IPTOL  F;   where  F  is a  nonnegative  fraction.

 When searching for another integer solution, only solutions
 at least the fraction F better than the best one found so
 far are considered.)"},
    {24, 24,
     R"( RANGE command:

 Prints a range report on the right-hand sides and the
 objective coefficients. WIDTH sets the width of the report
 and DIVERT sends it to a file. Range reports are disabled
 unless range computation is configured with "SET DUALCO 2",
 which slows solving.)"},
    {25, 25,
     R"( TERSE command:

 Selects the terse conversational style: no solution report
 is printed automatically at the optimum. The solution can
 be browsed with commands like "NONZ". "VERBOSE" undoes it.)"},
    {26, 26,
     R"( VERBOSE command:

 Returns to the default "VERBOSE" conversational style.)"},
    {27, 27,
     R"( BATCH command:

 Toggles echoing of input to the terminal. In batch mode the
 output is more readable, and the run stops at the first
 major error.)"},
    {28, 28,
     R"( MEM command:

 Prints summary statistics of the memory used by the model
 generator, as distinct from the memory of the solver.)"},
    {30, 30,
     R"( SMPS command:

 Saves a linear or quadratic program to a file in free MPS
 format, which FRMPS can read. MPS is a scalar format: sets
 and subscripted variables are lost, so it is not
 recommended for saving typical models.)"},
    {32, 32,
     R"( PAUSE command:

 Used in a take file: pauses until the next carriage return
 at the terminal. The text after PAUSE on the same line is
 typed to the terminal.)"},
    {33, 33,
     R"( TIME command:

 Shows the cumulative CPU time used since the program
 started.)"},
    {34, 35,
     R"( MIN/MAX commands:

 These commands enter models in ZUNKA syntax. The same model
 in the modelling language and in ZUNKA syntax:

   MAX= 3 * X + 2 * Y;          MAX 3X + 2Y
   X + Y <= 4;                  ST
   X + 3 * Y <= 6;              X + Y <= 4
   X <= 3;                      X + 3Y <= 6
   END                          X <= 3
                                END

 The modelling language syntax is recommended.)"},
    {36, 36,
     R"( BIP command:

 Form is "BIP  F", where F is a number. When searching for
 another integer solution, only solutions better than F
 (larger when maximizing, smaller when minimizing) are
 considered. "BIP NONE" removes the value.)"},
    {37, 37,
     R"( WIDTH command

 Sets the line width for input and output. "WIDTH N" sets
 the terminal width to N characters. It is useful when long
 names are cut in reports.)"},
    {39, 39,
     R"( HIDE command:

 Hides the model text from the user. Commands that would
 show it, such as LOOK and EDIT, are disabled, and copies
 saved to disk are enciphered, but the model can still be
 solved and reported on. HIDE asks for a password of up to
 56 characters. Issuing HIDE again with the correct password
 returns the model to the normal state.)"},
    {40, 40,
     R"( SET command:

 "SET <tolerance-index> <new-value>" or
 "SET <tolerance-name> <new-value>" overrides the default
 value of a tolerance. The tolerances are listed below with
 their current settings.

 Tolerance:
  Index   Name        Value   Description
 ------------------------------------------------------------
{PARMTABLE}

 "SET DEFAULT" returns every tolerance to its default.
 "SET <tolerance-name>" or "SET <tolerance-index>", with the
 value left out, shows the current value of one tolerance.
 FREEZE stores the current values for later runs of TARPO.)"},
    {43, 43,
     R"( FREEZE command:

 Saves all current tolerance settings to disk. They are
 reloaded automatically the next time TARPO starts. The
 tolerances are those of the SET command.)"},
    {44, 44,
     R"( STATS command:

 Prints summary statistics about the properties of the
 generated model.)"},
    {45, 45,
     R"( PICTURE command:

 Prints an abbreviated picture of the model's coefficients
 in matrix form, for debugging. Integer-valued linear
 coefficients from 1 to 9 appear as the digit, nonlinear
 coefficients as a question mark, and other coefficients as
 letters for their magnitude:

   Z  ( 0.0   , 0.1e-5)        A  [ 1.0   , 10.0  )
   Y  [ 0.1e-5, 0.1e-4)        B  [ 10.0  , 100.0 )
   X  [ 0.1e-4, 0.0001)        C  [ 100.0 , 1000.0)
   W  [ 0.0001, 0.001 )        D  [ 1000.0, 1.0e+4)
   V  [ 0.001 , 0.01  )        E  [ 1.0e+4, 1.0e+5)
   U  [ 0.01  , 0.1   )        F  [ 1.0e+5, 1.0e+6)
   T  [ 0.1   , 1.0   )        G  >= 1.0e+6

 Zero left-hand-side coefficients are not shown; zero
 right-hand sides are.)"},
    {46, 46,
     R"( RMPS command:

 Reads a model from an MPS file and converts it to the
 modelling language. Characters that are not valid in names
 become underscores.)"},
    {47, 47,
     R"( FRMPS command:

 Reads a model from a free-format MPS file and converts it
 to the modelling language. Names longer than 32 characters
 are cut.)"},
    {48, 48,
     R"( DBUID command:

 Enters the user id for database access through @ODBC().
 DBPWD enters the password. The id lasts only until TARPO
 ends.)"},
    {49, 49,
     R"( DBPWD command:

 Enters the password for database access through @ODBC().
 DBUID enters the user id. The password lasts only until
 TARPO ends.)"},
    {50, 50,
     R"( DEBUG command:

 Helps track down formulation errors in linear programs
 that are infeasible or unbounded (no integer variables and
 no nonlinear rows).

 For an infeasible model it finds the Necessary set, a
 smallest set of constraints and bounds that must be
 repaired, and the Sufficient set: fixing any member of it
 removes the infeasibility.

 For an unbounded model it finds the Necessary and the
 Sufficient sets of variables that must be bounded.)"},
    {51, 51,
     R"( SMPI command:

 Saves the model in MPI format.
{MPINOTES})"},
    {57, 57,
     R"( APISET command:

 Changes the default values of parameters of the ZUNKA
 solver library. The form is:

 APISET param-id {int|double} param-value

 where param-id is the parameter's id code, int or double
 tells whether it is an integer or a double parameter, and
 param-value is the new value. These values are not stored
 in the configuration file. The current settings are:
{APISHOW})"},
    {58, 58,
     R"( DUAL command:

 Generates the dual formulation of the model. Row names
 become variable names, so all rows should be named. An
 unnamed row's name is an underscore followed by its
 internal index.)"},
    {60, 60,
     R"( XDETEQ command:

 Generates the explicit deterministic equivalent of a
 stochastic programming model.)"},
    {62, 62,
     R"( RMPI command:

 Reads a model in MPI format and converts it to the
 modelling language.
{MPINOTES})"},
    {63, 63,
     R"( SHOWNL command:

 Shows the nonlinear rows of the model. It works like GEN,
 but shows only the rows that contain nonlinearities, to
 help remove them.)"},
};

const SharedHelpParagraph kSharedParagraphs[] = {
    {"LINERANGE",
     R"(
 A line range is either "LINENUMBER" or
 "LINENUMBER1 LINENUMBER2".)"},
    {"SOLUTIONNAMES",
     R"(
 An optional text in quotes and/or the name of a variable,
 row or attribute may follow. The text is printed at the
 start of the report, and only the names that match the
 name given are reported.)"},
    {"MPINOTES",
     R"(
 MPI files are meant for moving models to and from the
 ZUNKA solver library (its functions ZKreadMPIFile and
 ZKwriteMPIFile), not for storing them: use SAVE for that.)"},
};

/* Descriptions of engine parameters 1 to 120 for the SET text, at most 46 characters. */
const std::string_view kParameterDescriptions[kHelpParameterCount] = {
    "Initial linear feasibility tolerance",
    "Final linear feasibility tolerance",
    "Initial nonlinear feasibility tolerance",
    "Final nonlinear feasibility tolerance",
    "Relative integrality tolerance",
    "Nonlinear optimality tolerance",
    "Iteration limit for slow progress",
    "Deriv (0:Tpo,1:BackA,2:FrwdA,3:CentD,4:FrwdD)",
    "Iteration limit (0:no limit)",
    "Solver time limit in seconds (0:no limit)",
    "Objective cuts (1:yes,0:no)",
    "Generator memory limit in megabytes",
    "Cuts (0:root,1:all,2:solver decides)",
    "Absolute integrality tolerance",
    "Integer heuristics level (0:none,100:max)",
    "IP hurdle value",
    "IP absolute optimality tolerance",
    "IP relative optimality tolerance",
    "Seconds before relative IP tolerance applies",
    "Node selection (0:TPO,1:dpth,2:wrst,3:best)",
    "Terminal page length (0:none)",
    "Terminal page width (0:none)",
    "Output level (0:verb,1:terse,2:errs,3:none)",
    "Show status window (1:yes,0:no)",
    "Show splash screen (1:yes,0:no)",
    "Route output to command window (1:yes,0:no)",
    "Max lines in command window",
    "Lines kept when command window is trimmed",
    "Show status bar (1:yes,0:no)",
    "File format (0:tpo,1:qx4,2:ztx)",
    "Show toolbar (1:yes,0:no)",
    "Check names in data and model (1:yes,0:no)",
    "Echo input to terminal (1:yes,0:no)",
    "Errors in dialog box (1:yes,0:no)",
    "Allow primitive set member names (1:yes,0:no)",
    "NLP steepest edge (1:yes,0:no)",
    "NLP crash initial point (1:yes,0:no)",
    "NLP SLP directions (1:yes,0:no)",
    "Selective constraint evaluation (1:yes,0:no)",
    "Probing level (0:TPO,1:none,...,7:high)",
    "LP solver (0:TPO,1:primal,2:dual,3:barrier)",
    "Reduce LP models (0:no,1:yes,2:TPO)",
    "Scale LP models (1:yes,0:no)",
    "Primal pricing (0:TPO,1:devex,2:partial)",
    "Dual pricing (0:TPO,1:Dnt,2:stp,3:dvx,4:~dvx)",
    "Duals (0:none,1:prices,2:ranges,3:opt only)",
    "Use R/C names in MPS files (1:yes,0:no)",
    "Regenerate (0:on change,1:on data,2:always)",
    "Branch direction (0:both,1:up,2:down)",
    "Branch priority (0:TPO,1:binary first)",
    "Solution cutoff value",
    "Strong branching level",
    "IP warm start LP (0:TPO,1:psm,2:dsm,3:bar)",
    "IP cold start LP (0:TPO,1:psm,2:dsm,3:bar)",
    "Max top node cut passes",
    "Relative cuts limit",
    "GUB cuts (1:yes,0:no)",
    "Flow cuts (1:yes,0:no)",
    "Lift cuts (1:yes,0:no)",
    "Plant location cuts (1:yes,0:no)",
    "Disaggregation cuts (1:yes,0:no)",
    "Knapsack cover cuts (1:yes,0:no)",
    "Lattice cuts (1:yes,0:no)",
    "Gomory cuts (1:yes,0:no)",
    "Coefficient reduction cuts (1:yes,0:no)",
    "Greatest common divisor cuts (1:yes,0:no)",
    "Syntax coloring line limit",
    "Syntax coloring delay in seconds",
    "Parenthesis coloring (1:yes,0:no)",
    "NLP multistart attempts (0:TPO)",
    "Quadratic recognition (1:yes,0:no)",
    "Global solver (1:yes,0:no)",
    "Linearization (0:TPO,1:none,2:math,3:logic)",
    "Linearization big M",
    "Linearization delta",
    "Basis cuts (1:yes,0:no)",
    "Max tree cut passes",
    "Min heuristic time in seconds",
    "Matrix decomposition (1:yes,0:no)",
    "Global optimality tolerance",
    "Global delta tolerance",
    "Global variable bound limit",
    "Global bound use (0:none,1:all,2:some)",
    "Global branch selection (0 to 5)",
    "Global box selection (0:depth,1:worst)",
    "Global reformulation (0:none,...,3:high)",
    "Fixed var reduction (0:no,1:yes,2:glb,3:lin)",
    "NLP solver version (0:TPO,1,2)",
    "Debug cold start (0:TPO,1:psm,2:dsm,3:bar)",
    "Debug warm start (0:TPO,1:psm,2:dsm,3:bar)",
    "NLP aggressive crash (0:none,1:low,2:high)",
    "Barrier crossover (1:yes,0:no)",
    "Favor less memory (1:yes,0:no)",
    "Fill out workbook/database ranges (1:yes,0:no)",
    "Debug output level (1 to 15)",
    "Unary minus priority (1:high,0:low)",
    "Model is linear (1:yes,0:no)",
    "Linear optimality tolerance",
    "Second order derivatives (1:yes,0:no)",
    "Variables nonnegative by default (1:yes,0:no)",
    "Big M coef magnitude for integer programs",
    "Stop scripts at limits (1:yes,0:no)",
    "@SOLVE time limit in seconds (0:no limit)",
    "K-best integer solutions",
    "Concurrent LP solvers (1 to 4)",
    "LP solver 1 (1:psm,2:dsm,3:bar)",
    "LP solver 2 (1:psm,2:dsm,3:bar,4:psm2)",
    "LP solver 3 (1:psm,2:dsm,3:bar,4:psm2)",
    "LP solver 4 (1:psm,2:dsm,3:bar,4:psm2)",
    "Poor scaling warning ratio",
    "Refactor frequency in iterations (0:TPO)",
    "SP default sample size per stage",
    "SP sample continuous only (1:yes,0:no)",
    "SP random number seed",
    "SP method (0:TPO,1:DTQ,2:NBD,3:ALD)",
    "SP compute expected values (1:yes,0:no)",
    "SP max scenarios before sampling (-1:none)",
    "Digits of precision in reports",
    "Loop optimization (1:yes,0:no)",
    "Heuristics cutoff (0:TPO,1:time,2:iters)",
};
// clang-format on

/* The hurdle's description while a hurdle value is set. */
constexpr std::string_view kHurdleSetDescription = "IP hurdle value (use 'NONE' to disable)";

}  // namespace

std::span<const HelpText> helpTexts() {
  return kHelpTexts;
}

std::span<const SharedHelpParagraph> sharedHelpParagraphs() {
  return kSharedParagraphs;
}

std::span<const std::string_view> helpParameterDescriptions() {
  return kParameterDescriptions;
}

std::string_view hurdleSetDescription() {
  return kHurdleSetDescription;
}
