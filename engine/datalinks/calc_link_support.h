// What the input and output routines of the calculation sections' data statements share
// (calc_links.h): the texts of their link arguments and the completed argument list of a
// workbook link.
#ifndef ENGINE_DATALINKS_CALC_LINK_SUPPORT_H
#define ENGINE_DATALINKS_CALC_LINK_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

// The NUL-ended text of the work-memory block of a link argument ("" for no live block).
std::string argumentText(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk);

// The status of sheetArguments when the descriptors could not be expanded.
inline constexpr int32_t kSheetDescriptorsNoMemory = -1;

// Completes the @OLE argument list (the workbook, then the ranges) for the objects or targets
// given by number, link kind, set (0 but for a set) and set class (0 but for a set: 4 primitive,
// 5 derived); a derived set takes one entry per parent set. *import is set for input. *entries
// gets the number of entries, *joined the number of objects once a derived set's entries are
// joined again. Returns the argument parser's status, or kSheetDescriptorsNoMemory.
int32_t sheetArguments(WORKAREA *work, TPOTYPE *tpo, bool import, std::vector<int32_t> objects,
                       std::vector<int32_t> kinds, std::vector<int32_t> sets,
                       std::vector<int32_t> classes, std::vector<std::string> *arguments,
                       int32_t *entries, int32_t *joined);

#endif
