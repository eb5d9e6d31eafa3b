#include "gui/document_kinds.h"

#include <iterator>

QString TitleWordOfKind(int kind) {
  static constexpr const char *kWords[] = {"",
                                           "Tarpo Model",
                                           "Tarpo Report",
                                           "Command Window",
                                           "Solution Report",
                                           "Generated Model Report",
                                           "Range Report",
                                           "Export Summary Report",
                                           "Model Formulation Report",
                                           "Tarpo Data",
                                           "Tarpo Command Script",
                                           "Tarpo Model (Text Only)",
                                           "Tarpo Graph",
                                           "Tarpo Matrix Picture",
                                           "Tarpo Model Stats",
                                           "Tarpo Debug Report",
                                           "Zunka Model",
                                           "Grid Report",
                                           "Generated Dual Model Report",
                                           "Generated Deteq Model Report",
                                           "Generated Scenario Model Report",
                                           "Nonlinear Row Report"};
  if (kind < 0 || kind >= static_cast<int>(std::size(kWords))) return QString();
  return QLatin1String(kWords[kind]);
}

bool AsksToSaveOnClose(int kind) {
  return kind == kOtherKind || kind == kRichModelKind || kind == 9 || kind == 10 ||
         kind == kTextModelKind || kind == kZunkaModelKind;
}

EditorSession &editorSession() {
  static EditorSession session;
  return session;
}
