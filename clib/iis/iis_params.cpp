// Default values of the analyses' parameters.
#include "iis/iis_params.h"

#include "core/param_defaults.h"

// Holds the values that iisius_create_param_block gives a new block; designated initializers must
// follow the field order of IisParamBlock, which differs from id order (555 precedes 554).
const IisParamBlock kIisParamDefaults = {
    .iis_topopt = 0,
    .iis_reopt = 0,
    .iis_print_level = 2,
    .iis_use_sfilter = 1,
    .iis_use_efilter = 0,
    .iis_infeas_norm = 0,
    .iis_iter_limit = -1.0,
    .iis_time_limit = -1,
    .iis_analyze_level = 1,
    .ius_analyze_level = 2,
    .iis_method = 0,
    .iis_use_gop = 0,
};

int iisius_create_param_block(IisParamBlock **block) {
  return param_block_make(kIisParamDefaults, block);
}
