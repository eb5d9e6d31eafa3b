// TARPO64_12, the graphical program: the application object, its switches, the check of the
// libraries it was linked with, the windows the engine's callbacks reach, the engine state and
// its work memory. The main frame and the engine's command loop join here as they are built.
#include "gui/engine_state.h"
#include "gui/engine_windows.h"
#include "gui/tarpo_app.h"

namespace {

// Codes of the initialisation error box.
constexpr int kStateFailed = 1;
constexpr int kMemoryFailed = 6;

}  // namespace

int main(int argc, char **argv) {
  CTARPOApp app(argc, argv);
  app.commandLine().Parse(app.arguments().mid(1));
  app.StartTrace();
  app.TraceStep(100);
  if (!app.PreloadLibraries()) return 1;
  // The status window, the pause window and the chart's buffer live as long as the program.
  EngineWindows windows(&app);
  HOSTCALLBACKS callbacks{};
  windows.fillCallbacks(&callbacks);
  if (!app.engine().start(callbacks)) {
    app.ShowInitError(kStateFailed);
    return 1;
  }
  app.options().FillFromEngine(app.engine().state());
  const int64_t request = int64_t{app.options().integer(CTARPOTolerances::kMxmemb)} << 20;
  void *memory = nullptr;
  const int64_t granted = app.AllocateWorkMemory(request, &memory);
  if (granted == 0) {
    app.ShowInitError(kMemoryFailed);
    return 1;
  }
  app.engine().attachWorkMemory(static_cast<WORKAREA *>(memory), granted);
  return 0;
}
