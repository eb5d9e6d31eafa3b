// The core file of an SMPS or SMPI file set: read by the MPS or MPI reader with the LP log
// quietened, then given the names the TIME and STOCH files refer to and reported by size.
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "dispatch/mpi_read.h"
#include "io/mpsread.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "stochastic/smps_lines.h"
#include "stochastic/smps_read.h"
#include "zunka.h"

namespace {

// Below this stochastic print level the core's reader keeps quiet.
constexpr int kCoreReaderLogLevel = 10;

// The query's return code is dropped; level starts at 0, so a query that writes nothing counts as
// the quietest setting.
int stoc_print_level(const StocData *sd) {
  int level = 0;
  spex_get_int_param(sd, ZK_IPARAM_STOC_PRINT_LEVEL, &level);
  return level;
}

// The LP print level lowered for the core's read and put back whatever the read gives.
class QuietCoreRead {
 public:
  QuietCoreRead(SolverModel *model, const StocData *sd) : model_(model) {
    // A saved_ of -1 marks a level that could not be read, and then neither constructor nor
    // destructor sets the parameter. With a stochastic print level of 2 the LP level is 0 during
    // the read; with 10 it stays as it is.
    if (model_get_int_param(model, ZK_IPARAM_LP_PRINTLEVEL, &saved_) != 0) saved_ = -1;
    if (saved_ >= 0 && stoc_print_level(sd) < kCoreReaderLogLevel)
      model_set_int_param(model, ZK_IPARAM_LP_PRINTLEVEL, 0);
  }
  ~QuietCoreRead() {
    if (saved_ >= 0) model_set_int_param(model_, ZK_IPARAM_LP_PRINTLEVEL, saved_);
  }
  // A copy would put the level back a second time when it ends, so copying is ruled out.
  QuietCoreRead(const QuietCoreRead &) = delete;
  QuietCoreRead &operator=(const QuietCoreRead &) = delete;

 private:
  SolverModel *model_;
  int saved_ = -1;
};

int give_default_name(char **name, const char *text) {
  if (*name && **name) return 0;
  char *copy = nullptr;
  // Eight bytes hold seven characters and the terminator, so a longer default needs a larger
  // block. The old string is freed only after this allocation succeeds; a failure leaves the name
  // as it was.
  ZK_CALL(mem_alloc_bytes(&copy, 8, __FILE__, __LINE__));
  std::strcpy(copy, text);
  mem_free_and_null(name);
  *name = copy;
  return 0;
}

int note_core(SolverModel *model, const char *path) {
  StocData *sd = model->stoc_data;
  spexio_split_path(path, &sd->core_dir, &sd->core_file);
  // The STOCH reader's resolve_position compares line fields with these two names, so a core that
  // names neither still matches lines that say RHS or OBJ.
  ZK_CALL(give_default_name(&model->rhs_name, "RHS"));
  return give_default_name(&model->obj_name, "OBJ");
}

struct CoreSizes {
  int rows = 0, cols = 0, continuous = 0, nonzeros = 0;
};

int core_sizes(SolverModel *model, CoreSizes *sizes) {
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_VARS, &sizes->cols));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_CONS, &sizes->rows));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_CONT, &sizes->continuous));
  return model_get_info(model, ZK_IINFO_NUM_NONZ, &sizes->nonzeros);
}

// The comparison adds 1 for an MPI file error and 0 for an MPS one, which relies on the MPI code
// directly following the MPS code. Other codes, 0 included, pass through.
int core_read_code(int rc, int file_error) {
  if (rc == file_error) return ZKERR_STOC_CORE_MPS_ERROR + (file_error == ZKERR_MPI_FILE_ERROR);
  if (rc == ZKERR_CANNOT_OPEN_FILE) return ZKERR_STOC_CANNOT_OPEN_CORE;
  return rc;
}

}  // namespace

int spexio_read_smps_core(SolverModel *model, const char *path, int mps_format) {
  if (!model_is_valid(model) || !model->stoc_data || !path) return ZKERR_NULL_POINTER;
  StocData *sd = model->stoc_data;
  spex_log(sd, 2, "\nReading core model in MPS format from %s\n", path);
  {
    // The guard dies with this block, so the LP print level is back before the names and sizes are
    // handled, and also when ZK_CALL returns early.
    QuietCoreRead quiet(model, sd);
    ZK_CALL(
        core_read_code(mpsread_load_model(model, path, mps_format, 0, 0), ZKERR_MPS_FILE_ERROR));
  }
  ZK_CALL(note_core(model, path));
  CoreSizes n;
  ZK_CALL(core_sizes(model, &n));
  spex_log(sd, 2, "Core model has %d cons, %d vars, %d nzs and %d integers.\n", n.rows, n.cols,
           n.nonzeros, n.cols - n.continuous);
  return 0;
}

int spexio_read_smpi_core(SolverModel *model, const char *path) {
  if (!model_is_valid(model) || !model->stoc_data || !path) return ZKERR_NULL_POINTER;
  spex_log(model->stoc_data, 2, "\nReading core model in MPI format from %s\n", path);
  int linearz = -1;
  {
    QuietCoreRead quiet(model, model->stoc_data);
    ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_LINEARZ, &linearz));
    int rc = model_set_int_param(model, ZK_IPARAM_NLP_LINEARZ, 1);
    if (rc == 0) rc = model_set_int_param(model, ZK_IPARAM_INSTRUCT_LOADTYPE, 1);
    // The reader drops the stochastic data of a core without stochastic parameters.
    if (rc == 0) rc = core_read_code(mpiread_load_model(model, path), ZKERR_MPI_FILE_ERROR);
    // Put back before ZK_CALL looks at rc, since that returns on failure. The steps above chain on
    // rc instead of returning so that this line is reached.
    model_set_int_param(model, ZK_IPARAM_NLP_LINEARZ, linearz);
    ZK_CALL(rc);
  }
  // The pointer is fetched from the model again after the read; a local copy taken before it could
  // be stale.
  if (!model->stoc_data) return ZKERR_STOC_NO_CORE_PARAMS;
  ZK_CALL(note_core(model, path));
  CoreSizes n;
  ZK_CALL(core_sizes(model, &n));
  int nlp_nonzeros = 0, nlp_objective_nonzeros = 0, stoc_pars = 0;
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_NLP_NONZ, &nlp_nonzeros));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_NLPOBJ_NONZ, &nlp_objective_nonzeros));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_SPARS, &stoc_pars));
  spex_log(model->stoc_data, 2,
           "Core model has %d cons, %d vars, %d lp nzs, %d+%d nlp nzs, %d spars and %d ints.\n",
           n.rows, n.cols, n.nonzeros, nlp_objective_nonzeros, nlp_nonzeros, stoc_pars,
           n.cols - n.continuous);
  return 0;
}
