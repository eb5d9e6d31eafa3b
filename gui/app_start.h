// The program's start-up: the steps that bring the engine up inside the graphical process, build
// the main frame and its tool windows, read the switches, open or run what they name, and queue
// the engine's command loop on the main frame. Each step writes its number to the start-up trace
// (CTARPOApp::TraceStep), so that a failed start shows how far it got; a failure shows the
// initialisation error box with its code and ends the start.
//
// The platform's document server and shell registration have no place here; their steps only
// write their trace numbers, so that a trace reads the same on every platform. Automation clients
// in other processes reach the program over the session bus (script_bus.h), which start-up
// publishes once the commands are registered. A start for embedding or automation ("-Embedding",
// "-Automation") shows no window and opens nothing by itself.
#ifndef GUI_APP_START_H
#define GUI_APP_START_H

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "gui/app_commands.h"
#include "gui/engine_host.h"
#include "gui/engine_windows.h"
#include "gui/main_frame.h"
#include "gui/next_best_window.h"
#include "gui/script_automation.h"
#include "gui/script_bus.h"

class CTARPOApp;

class StartUp {
 public:
  // Codes of the initialisation error box, by what could not be had.
  static constexpr int kStateFailed = 1;
  static constexpr int kMemoryFailed = 6;
  static constexpr int kLineBufferFailed = 7;
  static constexpr int kFrameFailed = 10;
  static constexpr int kStatusWindowFailed = 12;
  static constexpr int kNextBestFailed = 14;
  // The output line buffer: capacity in characters, and one more byte for its end.
  static constexpr int kOutputCapacity = 1600;

  explicit StartUp(CTARPOApp &app);
  ~StartUp();
  StartUp(const StartUp &) = delete;
  StartUp &operator=(const StartUp &) = delete;

  // Runs every step over the program's arguments (without its name); true when the program may
  // run, false after a failure (its box shown).
  bool InitInstance(const QStringList &arguments);

  // Whether the resource whose failure gives `code` can be had (tests refuse one); by default
  // every one can, and a real failure (a null allocation) fails all the same.
  void setAvailable(std::function<bool(int code)> available) { available_ = std::move(available); }

  CMainFrame *frame() const { return frame_; }
  EngineWindows *windows() const { return windows_.get(); }
  CEngineHost *host() const { return host_.get(); }
  ScriptAutomation *automation() const { return automation_.get(); }
  // The automation methods on the session bus; null until start-up made them.
  ScriptBus *bus() const { return bus_.get(); }
  // The engine's command loop behind the command window (the main frame's engine loop): returns
  // when the engine quits.
  void RunCommandLoop();
  CNextBestDlg *nextBestWindow() const { return nextBest_; }
  QFile *logFile() const { return commands_ ? commands_->logFile() : nullptr; }
  ApplicationCommands *commands() const { return commands_; }
  char *outputLine() const { return outputLine_.get(); }
  bool automationStarted() const { return automationStarted_; }
  bool showSplash() const { return showSplash_; }
  const QString &workingFolder() const { return workingFolder_; }
  const QString &moduleFolder() const { return moduleFolder_; }
  bool largeFileWarning() const { return largeFileWarning_; }

 private:
  bool fail(int code);
  bool available(int code) const { return available_(code); }
  bool startEngine();
  void readConfiguration();
  bool attachWorkMemory();
  bool createFrame();
  bool createToolWindows();
  void connectOptionsCommand();
  void startForAutomation();
  void openNamedFiles();
  void openNewModelWindow();
  void queueEngineLoop();

  CTARPOApp &app_;
  std::function<bool(int)> available_ = [](int) { return true; };
  std::unique_ptr<char[]> outputLine_;
  std::unique_ptr<EngineWindows> windows_;
  std::unique_ptr<CEngineHost> host_;
  std::unique_ptr<ScriptAutomation> automation_;
  std::unique_ptr<ScriptBus> bus_;
  QPointer<CMainFrame> frame_;
  QPointer<CNextBestDlg> nextBest_;
  QPointer<ApplicationCommands> commands_;
  QString workingFolder_;
  QString moduleFolder_;
  int memoryLimit_ = 0;
  bool automationStarted_ = false;
  bool showSplash_ = true;
  bool largeFileWarning_ = false;
};

#endif
