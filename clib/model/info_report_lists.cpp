// The built-in report lists of ZKgetFormattedInfo, as data. Labels and formats are printed
// exactly as written here, blanks included; a label is printed in its value's format with the
// conversion turned into "%s", so that both lines keep the same column widths.
#include "model/info_reports.h"

#include "zunka.h"

namespace {

// The entries below are built in one step from a label, an item name and a format. The macro takes
// them in report order, while InfoReportEntry is filled by position as id, name, label, format,
// quoted, so the two orders must not be confused. #name turns the argument into text as spelled,
// so ENTRY("n_cons", ZK_IINFO_NUM_CONS, "%8d,") gives the code, "ZK_IINFO_NUM_CONS", "n_cons",
// "%8d," and "". Write the item by its ZK_ name: a bare number would compile, but its text would
// no longer tell the kind. The conversion must suit that kind, such as %d for an IINFO and %g for
// a DINFO.
#define ENTRY(label, name, format) \
  { name, #name, label, format, "" }
// Same row as ENTRY, with the fifth field filled for text items, here the file and source names.
// Both formats are used with a string, so each needs one %s. For a model named "afiro", " %-16s ,"
// pads the name to 16 characters and prints 19 in all, comma included, while the alternative "
// '%s', " prints it between quotes without padding. The width is a minimum, so a longer name is
// not cut but pushes the later columns to the right. A text item entered with ENTRY would have the
// empty string as its alternative format.
#define QUOTED(label, name, format, quoted) \
  { name, #name, label, format, quoted }
// Closing row of a list, recognised by its empty name and not by its id. It has to be the last row
// of each array: kReports keeps plain pointers, so the array length is lost and nothing else tells
// a reader where to stop. Without it a walk would run past the array, and a column placed after it
// would not be reached. The text fields are empty strings and not null pointers, so a reader may
// look at name[0] of this row as of the others.
#define END_OF_LIST \
  { 0, "", "", "", "" }

// One entry a line, as the columns appear in the report.
// clang-format off
// Report 0, continuous solve summary.
constexpr InfoReportEntry kReport0[] = {
    ENTRY("n_cons", ZK_IINFO_NUM_CONS, "%8d,"),
    ENTRY("n_vars", ZK_IINFO_NUM_VARS, "%8d,"),
    ENTRY("nonz", ZK_IINFO_NUM_NONZ, "%8d,"),
    ENTRY("pobj", ZK_DINFO_POBJ, "%22.12g,"),
    ENTRY("sim_iter", ZK_IINFO_SIM_ITER, "%11d,"),
    ENTRY("bar_iter", ZK_IINFO_BAR_ITER, "%11d,"),
    ENTRY("nlp_iter", ZK_IINFO_NLP_ITER, "%11d,"),
    ENTRY("etime", ZK_IINFO_ELAPSED_TIME, "%11d,"),
    ENTRY("method", ZK_IINFO_METHOD, "%5d,"),
    ENTRY("status", ZK_IINFO_MODEL_STATUS, "%5d,"),
    ENTRY("nerr", ZK_IINFO_ERR_OPTIM, "%5d "),
    END_OF_LIST,
};

// Report 1, nonlinear solve summary.
constexpr InfoReportEntry kReport1[] = {
    ENTRY("n_cons", ZK_IINFO_NUM_CONS, "%8d,"),
    ENTRY("n_vars", ZK_IINFO_NUM_VARS, "%8d,"),
    ENTRY("nonz", ZK_IINFO_NUM_NONZ, "%8d,"),
    ENTRY("pobj", ZK_DINFO_POBJ, "%22.12g,"),
    ENTRY("pinf", ZK_DINFO_PINFEAS, "%22.12g,"),
    ENTRY("sim_iter", ZK_IINFO_SIM_ITER, "%11d,"),
    ENTRY("bar_iter", ZK_IINFO_BAR_ITER, "%11d,"),
    ENTRY("nlp_iter", ZK_IINFO_NLP_ITER, "%11d,"),
    ENTRY("ncalfun", ZK_IINFO_NLP_CALL_FUN, "%11d,"),
    ENTRY("ncaldev", ZK_IINFO_NLP_CALL_DEV, "%11d,"),
    ENTRY("ncalhes", ZK_IINFO_NLP_CALL_HES, "%11d,"),
    ENTRY("etime", ZK_IINFO_ELAPSED_TIME, "%11d,"),
    ENTRY("method", ZK_IINFO_METHOD, "%5d,"),
    ENTRY("status", ZK_IINFO_MODEL_STATUS, "%5d,"),
    ENTRY("nerr", ZK_IINFO_ERR_OPTIM, "%5d "),
    END_OF_LIST,
};

// Report 2, global-optimizer summary.
constexpr InfoReportEntry kReport2[] = {
    ENTRY("status", ZK_IINFO_GOP_STATUS, " %u,"),
    ENTRY("goptime", ZK_IINFO_GOP_TOT_TIME, " %u,"),
    ENTRY("firsttime", ZK_DINFO_GOP_FIRST_TIME, " %22.3f,"),
    ENTRY("besttime", ZK_DINFO_GOP_BEST_TIME, " %22.3f,"),
    ENTRY("err", ZK_IINFO_ERR_OPTIM, " %u,"),
    ENTRY("niter", ZK_IINFO_GOP_BBITER, " %u,"),
    ENTRY("gopobj", ZK_DINFO_GOP_OBJ, " %22.12g,"),
    ENTRY("bestbnd", ZK_DINFO_GOP_BESTBOUND, " %22.12g,"),
    ENTRY("nl_vars", ZK_IINFO_NUM_NLP_VARS, " %u,"),
    ENTRY("nl_cons", ZK_IINFO_NUM_NLP_CONS, " %u,"),
    ENTRY("int_vars", ZK_IINFO_NUM_INT, " %u,"),
    ENTRY("n_vars", ZK_IINFO_NUM_VARS, " %u,"),
    ENTRY("n_cons", ZK_IINFO_NUM_CONS, " %u,"),
    ENTRY("Annz", ZK_IINFO_NUM_NONZ, " %u,"),
    ENTRY("nbox", ZK_IINFO_GOP_BOX, " %u,"),
    ENTRY("maxdepth", ZK_IINFO_GOP_MAXDEPTH, " %u,"),
    ENTRY("act_box", ZK_IINFO_GOP_ACTIVEBOXES, " %u,"),
    ENTRY("it_newsol", ZK_IINFO_GOP_NEWSOL, " %u,"),
    ENTRY("subiter", ZK_IINFO_GOP_SUBITER, " %u "),
    END_OF_LIST,
};

// Report 3, integer solve summary with presolved sizes.
constexpr InfoReportEntry kReport3[] = {
    ENTRY("n_vars", ZK_IINFO_NUM_VARS, " %u,"),
    ENTRY("n_cons", ZK_IINFO_NUM_CONS, " %u,"),
    ENTRY("nonz", ZK_IINFO_NUM_NONZ, " %u,"),
    ENTRY("int_vars", ZK_IINFO_NUM_INT, " %u,"),
    ENTRY("n_vars_red", ZK_IINFO_NUM_RDVARS, " %u,"),
    ENTRY("n_cons_red", ZK_IINFO_NUM_RDCONS, " %u,"),
    ENTRY("nonzeros_red", ZK_IINFO_NUM_RDNONZ, " %u,"),
    ENTRY("n_int_red", ZK_IINFO_NUM_RDINT, " %u,"),
    ENTRY("MIPstatus", ZK_IINFO_MIP_STATUS, " %u,"),
    ENTRY("bestbound", ZK_DINFO_MIP_BESTBOUND, " %22.12g,"),
    ENTRY("MIPobjval", ZK_DINFO_MIP_OBJ, " %22.12g,"),
    ENTRY("LP_count", ZK_IINFO_MIP_LPCOUNT, " %u,"),
    ENTRY("Branch_count", ZK_IINFO_MIP_BRANCHCOUNT, " %u,"),
    ENTRY("sim_iter", ZK_IINFO_MIP_SIM_ITER, " %u,"),
    ENTRY("bar_iter", ZK_IINFO_MIP_BAR_ITER, " %u,"),
    ENTRY("nlp_iter", ZK_IINFO_MIP_NLP_ITER, " %u,"),
    ENTRY("totcuts", ZK_IINFO_MIP_NUM_TOTAL_CUTS, " %u,"),
    ENTRY("tottime", ZK_DINFO_MIP_TOT_TIME, " %.2f,"),
    ENTRY("opttime", ZK_DINFO_MIP_OPT_TIME, " %.2f,"),
    ENTRY("heutime", ZK_DINFO_MIP_HEU_TIME, " %.2f,"),
    ENTRY("nerr", ZK_IINFO_ERR_OPTIM, " %u"),
    END_OF_LIST,
};

// Report 4, integer solve summary.
constexpr InfoReportEntry kReport4[] = {
    ENTRY("MIPstatus", ZK_IINFO_MIP_STATUS, " %u,"),
    ENTRY("bestbound", ZK_DINFO_MIP_BESTBOUND, " %22.12g,"),
    ENTRY("MIPobjval", ZK_DINFO_MIP_OBJ, " %22.12g,"),
    ENTRY("PFEAS", ZK_DINFO_MIP_PFEAS, " %.2e,"),
    ENTRY("INTFEAS", ZK_DINFO_MIP_INTPFEAS, " %.2e,"),
    ENTRY("LP_count", ZK_IINFO_MIP_LPCOUNT, " %u,"),
    ENTRY("Branch_count", ZK_IINFO_MIP_BRANCHCOUNT, " %u,"),
    ENTRY("sim_iter", ZK_IINFO_MIP_SIM_ITER, " %u,"),
    ENTRY("bar_iter", ZK_IINFO_MIP_BAR_ITER, " %u,"),
    ENTRY("nlp_iter", ZK_IINFO_MIP_NLP_ITER, " %u,"),
    ENTRY("totcuts", ZK_IINFO_MIP_NUM_TOTAL_CUTS, " %u,"),
    ENTRY("tottime", ZK_DINFO_MIP_TOT_TIME, " %.2f,"),
    ENTRY("opttime", ZK_DINFO_MIP_OPT_TIME, " %.2f,"),
    ENTRY("heutime", ZK_DINFO_MIP_HEU_TIME, " %.2f,"),
    ENTRY("nerr", ZK_IINFO_ERR_OPTIM, " %u"),
    END_OF_LIST,
};

// Report 5, continuous result row.
constexpr InfoReportEntry kReport5[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %-16s ,", " '%s',"),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%5d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%5d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%5d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%5d,"),
    ENTRY("nMETH", ZK_IINFO_METHOD, "%5d,"),
    ENTRY("dBEST_OBJ", ZK_DINFO_POBJ, "%22.12g,"),
    ENTRY("dPFEAS", ZK_DINFO_PINFEAS, "%12g,"),
    ENTRY("dDFEAS", ZK_DINFO_DINFEAS, "%12g,"),
    ENTRY("fTIME_TOT", ZK_IINFO_ELAPSED_TIME, "%9d,"),
    ENTRY("nSIM_ITER", ZK_IINFO_SIM_ITER, "%9d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_BAR_ITER, "%9d,"),
    ENTRY("nSTAT", ZK_IINFO_MODEL_STATUS, "%5d,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%5d"),
    END_OF_LIST,
};

// Report 6, continuous result row with nonlinear iterations.
constexpr InfoReportEntry kReport6[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %-16s ,", " '%s', "),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%5d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%5d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%5d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%5d,"),
    ENTRY("nMETH", ZK_IINFO_METHOD, "%5d,"),
    ENTRY("dBEST_OBJ", ZK_DINFO_POBJ, "%22.12g,"),
    ENTRY("dPFEAS", ZK_DINFO_PINFEAS, "%12g,"),
    ENTRY("dDFEAS", ZK_DINFO_DINFEAS, "%12g,"),
    ENTRY("fTOT_TIME", ZK_IINFO_ELAPSED_TIME, "%9d,"),
    ENTRY("nSIM_ITER", ZK_IINFO_SIM_ITER, "%9d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_BAR_ITER, "%9d,"),
    ENTRY("nNLP_ITER", ZK_IINFO_NLP_ITER, "%9d,"),
    ENTRY("nSTAT", ZK_IINFO_MODEL_STATUS, "%5d,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%5d"),
    END_OF_LIST,
};

// Report 7, global-optimizer result row.
constexpr InfoReportEntry kReport7[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %-16s ,", " '%s', "),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%5d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%5d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%5d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%5d,"),
    ENTRY("dBEST_OBJ", ZK_DINFO_GOP_OBJ, "%22.12g,"),
    ENTRY("dBEST_BND", ZK_DINFO_GOP_BESTBOUND, "%22.12g,"),
    ENTRY("fTIME_TOT", ZK_IINFO_GOP_TOT_TIME, "%9u,"),
    ENTRY("fTIME_FIRST", ZK_DINFO_GOP_FIRST_TIME, "%9.3f,"),
    ENTRY("fTIME_BEST", ZK_DINFO_GOP_BEST_TIME, "%9.3f,"),
    ENTRY("nSIM_ITER", ZK_IINFO_GOP_SIM_ITER, "%9d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_GOP_BAR_ITER, "%9d,"),
    ENTRY("nNLP_ITER", ZK_IINFO_GOP_NLP_ITER, "%9d,"),
    ENTRY("nLP_TOT", ZK_IINFO_GOP_LPCOUNT, "%9d,"),
    ENTRY("nNLP_TOT", ZK_IINFO_GOP_NLPCOUNT, "%9d,"),
    ENTRY("nMIP_TOT", ZK_IINFO_GOP_MIPCOUNT, "%9d,"),
    ENTRY("nBRAN_TOT", ZK_IINFO_GOP_MIPBRANCH, "%9u,"),
    ENTRY("nBOX_TOT", ZK_IINFO_GOP_BOX, "%9u,"),
    ENTRY("nACT_BOX", ZK_IINFO_GOP_ACTIVEBOXES, "%9u,"),
    ENTRY("nDEP_MAX", ZK_IINFO_GOP_MAXDEPTH, "%9u,"),
    ENTRY("nBB_ITER", ZK_IINFO_GOP_BBITER, "%9u,"),
    ENTRY("nSUB_ITER", ZK_IINFO_GOP_SUBITER, "%9u,"),
    ENTRY("nNEW_SOL", ZK_IINFO_GOP_NEWSOL, "%9u,"),
    ENTRY("nSTAT", ZK_IINFO_GOP_STATUS, "%5u,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%5d"),
    END_OF_LIST,
};

// Report 8, integer result row.
constexpr InfoReportEntry kReport8[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %-16s ,", " '%s', "),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%5d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%5d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%5d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%5d,"),
    ENTRY("dBEST_OBJ", ZK_DINFO_MIP_OBJ, "%22.12g,"),
    ENTRY("dBEST_BND", ZK_DINFO_MIP_BESTBOUND, "%22.12g,"),
    ENTRY("dPFEAS", ZK_DINFO_MIP_PFEAS, "%12g,"),
    ENTRY("dINT_PFEAS", ZK_DINFO_MIP_INTPFEAS, "%12g,"),
    ENTRY("fTIME_TOT", ZK_DINFO_MIP_TOT_TIME, "%9g,"),
    ENTRY("fTIME_HEU", ZK_DINFO_MIP_HEU_TIME, "%9g,"),
    ENTRY("fTIME_OPT", ZK_DINFO_MIP_OPT_TIME, "%9g,"),
    ENTRY("nSIM_ITER", ZK_IINFO_MIP_SIM_ITER, "%9d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_MIP_BAR_ITER, "%9d,"),
    ENTRY("nLP_TOT", ZK_IINFO_MIP_LPCOUNT, "%9u,"),
    ENTRY("nBRAN_TOT", ZK_IINFO_MIP_BRANCHCOUNT, "%9u,"),
    ENTRY("nCUTS_TOT", ZK_IINFO_MIP_NUM_TOTAL_CUTS, "%9u,"),
    ENTRY("nSTAT", ZK_IINFO_MIP_STATUS, "%5d,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%5d"),
    END_OF_LIST,
};

// Report 9, integer result row, second layout.
constexpr InfoReportEntry kReport9[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %-16s ,", " '%s', "),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%5d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%5d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%5d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%5d,"),
    ENTRY("nSTAT", ZK_IINFO_MIP_STATUS, "%5d,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%5d,"),
    ENTRY("dBEST_OBJ", ZK_DINFO_MIP_OBJ, "%22.12g,"),
    ENTRY("dBEST_BND", ZK_DINFO_MIP_BESTBOUND, "%22.12g,"),
    ENTRY("dPFEAS", ZK_DINFO_MIP_PFEAS, "%12g,"),
    ENTRY("dINT_PFEAS", ZK_DINFO_MIP_INTPFEAS, "%12g,"),
    ENTRY("fTIME_TOT", ZK_DINFO_MIP_TOT_TIME, "%9g,"),
    ENTRY("fTIME_HEU", ZK_DINFO_MIP_HEU_TIME, "%9g,"),
    ENTRY("fTIME_OPT", ZK_DINFO_MIP_OPT_TIME, "%9g,"),
    ENTRY("nSIM_ITER", ZK_IINFO_MIP_SIM_ITER, "%9d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_MIP_BAR_ITER, "%9d,"),
    ENTRY("nNLP_ITER", ZK_IINFO_MIP_NLP_ITER, "%9d,"),
    ENTRY("nNLP_TOT", ZK_IINFO_MIP_LPCOUNT, "%9u,"),
    ENTRY("nBRAN_TOT", ZK_IINFO_MIP_BRANCHCOUNT, "%9u,"),
    ENTRY("nCUTS_TOT", ZK_IINFO_MIP_NUM_TOTAL_CUTS, "%9u"),
    END_OF_LIST,
};

// Report 11, model statistics row (also report 12).
constexpr InfoReportEntry kReport11[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %s ,", " '%s', "),
    QUOTED("sSOURCE", ZK_SINFO_MODEL_SOURCE, " %s ,", " '%s', "),
    ENTRY("nOBJDIR", ZK_IINFO_OBJSENSE, "%d,"),
    ENTRY("nCONS", ZK_IINFO_NUM_CONS, "%d,"),
    ENTRY("nCONS_N", ZK_IINFO_NUM_CONS_N, "%d,"),
    ENTRY("nCONS_L", ZK_IINFO_NUM_CONS_L, "%d,"),
    ENTRY("nCONS_G", ZK_IINFO_NUM_CONS_G, "%d,"),
    ENTRY("nCONS_E", ZK_IINFO_NUM_CONS_E, "%d,"),
    ENTRY("nCONS_R", ZK_IINFO_NUM_CONS_R, "%d,"),
    ENTRY("nCONS_NL", ZK_IINFO_NUM_NLP_CONS, "%d,"),
    ENTRY("nVARS", ZK_IINFO_NUM_VARS, "%d,"),
    ENTRY("nVARS_L", ZK_IINFO_NUM_VARS_LB, "%d,"),
    ENTRY("nVARS_U", ZK_IINFO_NUM_VARS_UB, "%d,"),
    ENTRY("nVARS_LU", ZK_IINFO_NUM_VARS_LUB, "%d,"),
    ENTRY("nVARS_FR", ZK_IINFO_NUM_VARS_FR, "%d,"),
    ENTRY("nVARS_FX", ZK_IINFO_NUM_VARS_FX, "%d,"),
    ENTRY("nVARS_GI", ZK_IINFO_NUM_INT, "%d,"),
    ENTRY("nVARS_BI", ZK_IINFO_NUM_BIN, "%d,"),
    ENTRY("nVARS_CR", ZK_IINFO_NUM_VARS_CARD, "%d,"),
    ENTRY("nVARS_S1", ZK_IINFO_NUM_VARS_SOS1, "%d,"),
    ENTRY("nVARS_S2", ZK_IINFO_NUM_VARS_SOS2, "%d,"),
    ENTRY("nVARS_S3", ZK_IINFO_NUM_VARS_SOS3, "%d,"),
    ENTRY("nVARS_SC", ZK_IINFO_NUM_VARS_SCONT, "%d,"),
    ENTRY("nVARS_NL", ZK_IINFO_NUM_NLP_VARS, "%d,"),
    ENTRY("nCONES", ZK_IINFO_NUM_CONES, "%d,"),
    ENTRY("nNNZ_LP", ZK_IINFO_NUM_NONZ, "%d,"),
    ENTRY("nNNZ_NL", ZK_IINFO_NUM_NLP_NONZ, "%d,"),
    ENTRY("nNNZ_NLO", ZK_IINFO_NUM_NLPOBJ_NONZ, "%d,"),
    ENTRY("nNNZ_QC", ZK_IINFO_NUM_QC_NONZ, "%d,"),
    ENTRY("nNNZ_CONE", ZK_IINFO_NUM_CONE_NONZ, "%d,"),
    ENTRY("nSTAGES", ZK_IINFO_STOC_NUM_STAGES, "%d,"),
    ENTRY("nSPARS", ZK_IINFO_NUM_SPARS, "%d,"),
    ENTRY("nSCENS", ZK_DINFO_STOC_NUM_SCENARIOS, "%g,"),
    ENTRY("nCONSDEQ", ZK_DINFO_STOC_NUM_ROWS_DETEQI, "%g,"),
    ENTRY("nVARSDEQ", ZK_DINFO_STOC_NUM_COLS_DETEQI, "%g"),
    END_OF_LIST,
};

// Report 13, infeasibility-analysis row.
constexpr InfoReportEntry kReport13[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %s ,", " '%s', "),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%d,"),
    ENTRY("nNORM", ZK_IPARAM_IIS_INFEAS_NORM, "%d,"),
    ENTRY("nMETH", ZK_IPARAM_IIS_METHOD, "%d,"),
    ENTRY("fTIME_TOT", ZK_IINFO_IIS_TOT_TIME, "%d,"),
    ENTRY("nROWS_SUF", ZK_IINFO_NUM_SUF_ROWS, "%d,"),
    ENTRY("nROWS_IIS", ZK_IINFO_NUM_IIS_ROWS, "%d,"),
    ENTRY("nBNDS_SUF", ZK_IINFO_NUM_SUF_BNDS, "%d,"),
    ENTRY("nBNDS_IIS", ZK_IINFO_NUM_IIS_BNDS, "%d,"),
    ENTRY("nSIM_ITER", ZK_IINFO_IIS_SIM_ITER, "%d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_IIS_BAR_ITER, "%d,"),
    ENTRY("nNLP_ITER", ZK_IINFO_IIS_NLP_ITER, "%d,"),
    ENTRY("nLP_TOT", ZK_IINFO_IIS_LPCOUNT, "%d,"),
    ENTRY("nMIP_TOT", ZK_IINFO_IIS_MIPCOUNT, "%d,"),
    ENTRY("nNLP_TOT", ZK_IINFO_IIS_NLPCOUNT, "%d,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%d"),
    END_OF_LIST,
};

// Report 14, unboundedness-analysis row.
constexpr InfoReportEntry kReport14[] = {
    QUOTED("sNAME", ZK_SINFO_MODEL_FILENAME, " %s ,", " '%s', "),
    ENTRY("nMAJ", ZK_IPARAM_VER_MAJOR, "%d,"),
    ENTRY("nMIN", ZK_IPARAM_VER_MINOR, "%d,"),
    ENTRY("nBLD", ZK_IPARAM_VER_BUILD, "%d,"),
    ENTRY("nREV", ZK_IPARAM_VER_REVISION, "%d,"),
    ENTRY("fTIME_TOT", ZK_IINFO_IUS_TOT_TIME, "%d,"),
    ENTRY("nCOLS_SUF", ZK_IINFO_NUM_SUF_COLS, "%d,"),
    ENTRY("nCOLS_IUS", ZK_IINFO_NUM_IUS_COLS, "%d,"),
    ENTRY("nSIM_ITER", ZK_IINFO_IUS_SIM_ITER, "%d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_IUS_BAR_ITER, "%d,"),
    ENTRY("nNLP_ITER", ZK_IINFO_IUS_NLP_ITER, "%d,"),
    ENTRY("nLP_TOT", ZK_IINFO_IUS_LPCOUNT, "%d,"),
    ENTRY("nMIP_TOT", ZK_IINFO_IUS_MIPCOUNT, "%d,"),
    ENTRY("nNLP_TOT", ZK_IINFO_IUS_NLPCOUNT, "%d"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%d,"),
    END_OF_LIST,
};

// Report 15, stochastic result row.
constexpr InfoReportEntry kReport15[] = {
    QUOTED("sNAME", ZK_SINFO_STOC_FILENAME, " %-18s ,", " '%s', "),
    ENTRY("nMETHOD", ZK_IPARAM_STOC_METHOD, "%6d,"),
    ENTRY("dEVOBJ", ZK_DINFO_STOC_EVOBJ, "%22g,"),
    ENTRY("dEVPI", ZK_DINFO_STOC_EVPI, "%13g,"),
    ENTRY("dEVMU", ZK_DINFO_STOC_EVMU, "%13g,"),
    ENTRY("dPFEAS", ZK_DINFO_STOC_PINFEAS, "%13g,"),
    ENTRY("dDFEAS", ZK_DINFO_STOC_DINFEAS, "%13g,"),
    ENTRY("nSIM_ITER", ZK_IINFO_STOC_SIM_ITER, "%8d,"),
    ENTRY("nBAR_ITER", ZK_IINFO_STOC_BAR_ITER, "%8d,"),
    ENTRY("nNLP_ITER", ZK_IINFO_STOC_NLP_ITER, "%8d,"),
    ENTRY("nNBF_CUTS", ZK_IINFO_STOC_NUM_NBF_CUTS, "%8d,"),
    ENTRY("nNBO_CUTS", ZK_IINFO_STOC_NUM_NBO_CUTS, "%8d,"),
    ENTRY("fTIME_TOT", ZK_DINFO_STOC_TOTAL_TIME, "%8.2f,"),
    ENTRY("nSTAT", ZK_IINFO_STOC_STATUS, "%4d,"),
    ENTRY("nERR", ZK_IINFO_ERR_OPTIM, "%6d "),
    END_OF_LIST,
};
// clang-format on

#undef ENTRY
#undef QUOTED
#undef END_OF_LIST

// Report 12 prints the model statistics row of report 11.
constexpr const InfoReportEntry *kReports[kLastInfoReport + 1] = {
    kReport0, kReport1, kReport2, kReport3,  kReport4,  kReport5,  kReport6,  kReport7,
    kReport8, kReport9, nullptr,  kReport11, kReport11, kReport13, kReport14, kReport15,
};

}  // namespace

// The only access from outside to the lists, which are local to this file. The pointer leads to
// constant data that lives as long as the program, so the caller neither frees it nor copies it,
// and repeated calls give the same address. It carries no length: walk it until the entry with the
// empty name. Numbers 11 and 12 give the same list, so the pointer does not tell which of the two
// was asked for. NULL has two meanings, the parameter report and a number out of range; a caller
// that must tell them apart compares the number with kParamReport before the call.
const InfoReportEntry *info_report_list(int report) {
  // Both ends need a test because the number is signed: -1 would read before the table and 16
  // behind it. The upper limit and the size of kReports come from the same constant, so raising
  // kLastInfoReport moves them together. A slot that then has no initializer is filled with a null
  // pointer by the language, and the new number answers NULL until its list is entered.
  if (report < 0 || report > kLastInfoReport) return nullptr;
  // The position in kReports is the report number, so the nullptr at index 10 is a placeholder
  // that must stay: without it, report 11 would print the list of 13, since both kReport11 slots
  // would move down by one and index 12 would hold kReport13. For example, 9 gives kReport9, 10
  // gives NULL, and 13 gives kReport13. Add a new list at the index of its number, not simply at
  // the end of a row.
  return kReports[report];
}

// Here the position is the print order, and it is deliberately kept as listed instead of
// ascending: 368 stands between 59 and 51, 355 between 304 and 305, and 226 before 221. Sorting
// the ids would rearrange the report, and a binary search would not work on them. There is no
// closing entry, so loops must stop at kNumParamReportIds. Change that constant together with the
// list: an id too many does not compile, but an id too few leaves a trailing 0 that is taken for a
// parameter id. The array is visible to other files only because info_reports.h, included above,
// declares it extern; a const array is otherwise local to its file.
const int kParamReportIds[kNumParamReportIds] = {
    27,  29,  31,  32,  33,  34,  37,  40,  41,  59,  368, 51,   53,   54,  55,  56,  57,  58,
    200, 201, 202, 204, 205, 206, 207, 208, 209, 210, 211, 214,  216,  217, 218, 219, 220, 226,
    221, 223, 224, 303, 304, 355, 305, 306, 307, 308, 309, 310,  311,  312, 313, 314, 315, 317,
    318, 319, 324, 366, 367, 325, 326, 327, 328, 329, 331, 332,  333,  335, 336, 337, 338, 339,
    340, 343, 344, 345, 382, 346, 353, 347, 348, 349, 350, 351,  354,  352, 400, 401, 402, 403,
    404, 405, 407, 408, 409, 410, 411, 412, 413, 414, 415, 417,  419,  420, 421, 422, 423, 424,
    425, 428, 550, 551, 552, 553, 554, 561, 562, 556, 560, 4066, 4067,
};
