// HELPTXT (see help_command.h).
#include "engine/commands/help_command.h"

#include <string>
#include <string_view>

#include "engine/commands/api_settings.h"
#include "engine/commands/help_catalogue.h"
#include "engine/core/line_output.h"
#include "engine/settings/engine_params.h"

namespace {

HelpParameterRow parameterRow(const TPOTYPE *tpo, int32_t k) {
  const PARMENTRY &p = PARMTABLE[k];
  HelpParameterRow row{k, std::string_view(p.name, 6), p.type, 0, 0.0, false};
  if (p.type == kParmInt) row.int_value = tpo->*p.iwork;
  if (p.type != kParmInt) row.real_value = tpo->*p.dwork;
  if (p.type == kParmSpecial) row.hurdle_set = tpo->*p.iwork != 0;
  return row;
}

void writeParameterTable(TPOTYPE *tpo, TPOUNIT unit) {
  for (int32_t k = 1; k <= kNumParms; ++k) {
    outputLine(tpo, unit, composeHelpParameterRow(parameterRow(tpo, k)));
  }
}

void writeItem(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, const HelpItem &item) {
  switch (item.kind) {
    case HelpItemKind::kText:
      outputListText(tpo, unit, item.text);
      break;
    case HelpItemKind::kBlankLine:
      outputBlankLine(tpo, unit);
      break;
    case HelpItemKind::kParameterTable:
      writeParameterTable(tpo, unit);
      break;
    case HelpItemKind::kApiSettings:
      outputBlankLine(tpo, tpo->SCRUNIT);
      writeApiSettings(work, tpo, tpo->SCRUNIT);
      outputBlankLine(tpo, tpo->SCRUNIT);
      break;
  }
}

void writeItems(WORKAREA *work, TPOTYPE *tpo, TPOUNIT unit, int32_t number) {
  for (const HelpItem &item : helpItems(number)) writeItem(work, tpo, unit, item);
}

}  // namespace

void HELPTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *number, const TPOUNIT *unit) {
  if (*number < 1) {
    writeItems(work, tpo, *unit, kGeneralHelpNumber);
    return;
  }
  outputBlankLine(tpo, *unit);
  writeItems(work, tpo, *unit, *number);
  outputBlankLine(tpo, *unit);
}
