// TARPO64_12, the graphical program: the application object and its start-up, which brings the
// engine up, builds the main frame and queues the engine's command loop on it; then the event
// loop runs until the program ends.
#include "gui/app_start.h"
#include "gui/tarpo_app.h"

int main(int argc, char **argv) {
  CTARPOApp app(argc, argv);
  StartUp startUp(app);
  if (!startUp.InitInstance(app.arguments().mid(1))) return 1;
  startUp.frame()->setEngineLoop([&startUp] { startUp.RunCommandLoop(); });
  QObject::connect(startUp.frame(), &CMainFrame::engineLoopEnded, &app, &QApplication::quit);
  return app.exec();
}
