// CTARPOApp, the application object of the graphical program, and the services that start-up,
// the commands, the editor and the host callbacks share: the start-up trace, the check of the
// program's libraries, the update check, the program folder, the work memory, the initialisation
// error box, the take service and the engine-busy count, the keyword table of the colouring, the
// error window, the file dialogs, the event filters of the message loop with the idle hook, the
// application commands About, File Open and Auto Update, and the teardown.
//
// The application pins LC_NUMERIC to "C" right after Qt starts (Qt sets the whole locale from
// the environment), so that the engine and the solver library read and write numbers with a dot.
#ifndef GUI_TARPO_APP_H
#define GUI_TARPO_APP_H

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/app_clock.h"
#include "gui/command_line.h"
#include "gui/engine_state.h"
#include "gui/keyword_table.h"
#include "gui/option_record.h"
#include "gui/small_dialogs.h"
#include "gui/work_memory.h"

class CGraph;
class HelpService;

class CTARPOApp : public QApplication {
  Q_OBJECT

 public:
  // The update check's answer that ends the program.
  static constexpr int kUpdateEndsProgram = -1;
  using UpdateCheck =
      std::function<int(const char *product, const char *version, int interactive, int reserved)>;

  CTARPOApp(int &argc, char **argv);
  ~CTARPOApp() override;

  static CTARPOApp *instance() { return qobject_cast<CTARPOApp *>(qApp); }

  // Start-up trace: on when the file TARPO.TRC is in the trace folder (TARPO_TRACE_DIR, else the
  // current folder) when StartTrace is called; each step then appends its number to Tarpo.log
  // there, step 100 emptying it first. A log that cannot be written skips the step.
  void StartTrace();
  void TraceStep(int step) const;

  // The libraries the program was linked with are the ones loaded: a missing one shows
  // "Unable to load: <name>" and gives false. UnloadLibraries drops what the check held.
  bool PreloadLibraries(const QStringList &libraries = defaultLibraries());
  void UnloadLibraries();
  static QStringList defaultLibraries();

  // Asks the update check (stored as the Auto Update check state) and returns its answer.
  int CheckForUpdates(bool interactive);
  void setUpdateCheck(UpdateCheck check) { updateCheck_ = std::move(check); }

  // m_programFolder := the program's folder with a trailing "/"; false when unknown.
  bool FindProgramFolder();

  // The work memory for the engine (see work_memory.h); kept until the application ends.
  int64_t AllocateWorkMemory(int64_t request, void **address);
  void setWorkMemoryAllocator(WorkMemoryAllocator allocator) { allocator_ = std::move(allocator); }

  // "Unable to initialize the Tarpo application (<code>). ..." in a box.
  void ShowInitError(int code);

  // Pushes the file onto the engine's take stack; its commands are read next.
  void TakeFile(const QString &name);
  bool IsEngineIdle() const { return m_busyCount <= 0; }
  void ChangeBusyCount(bool up);

  void GetKeywordTableSize(int *width, int *count) const;
  void FillKeywordTable(char *const entries[KeywordTable::kCount]) const;
  bool IsKeyword(char *word) const { return keywords_.IsKeyword(word); }

  // The error window for the message over the main window; errorBoxShown brackets it.
  void ShowErrorBox(int number, const QString &text);

  // A file dialog: 1 for OK (path chosen) or Cancel (path empty), 0 when it could not be shown.
  int RunFileDialog(bool open, QString *path, const QString &title, int helpId,
                    const QString &defaultExtension, int filterIndex, const QString &filter);
  // The MPS import and log output dialogs with their extra controls; true when a file was chosen.
  bool AskMpsImportFile(QString *path);
  bool AskLogFile(QString *path);

  // Help for a topic through the help service.
  void WinHelp(int topic);

  // While the splash window exists, a key or mouse-button press closes it and is swallowed.
  void setSplashWindow(QWidget *splash) { splash_ = splash; }
  // Whether an event counts as activity after which idle work is due: not paints, timers, or a
  // mouse move that repeats the previous one.
  bool IsIdleMessage(const QEvent *event);
  // Emits idle(); the event loop calls it when it runs out of events after activity, and the
  // engine's input loop may call it too.
  void RunIdleHook();

  // Application commands.
  void OnFileOpen();
  void OnAppAbout();
  void OnAutoUpdate();

  // The engine, the option record read at start-up, the parsed switches and the services.
  EngineState &engine() { return engine_; }
  CTARPOTolerances &options() { return options_; }
  CXCommandLineInfo &commandLine() { return commandLine_; }
  HelpService *help() const { return help_; }
  const AppClock &clock() const { return clock_; }
  void setClock(AppClock clock) { clock_ = std::move(clock); }
  void setAboutTexts(AboutTexts texts) { about_ = std::move(texts); }
  AboutTexts aboutTexts() const;
  void setMainWindow(QWidget *window) { mainWindow_ = window; }

  QString m_programFolder;
  int m_busyCount = 0;
  int m_updateState = 0;
  int m_dialogHelpId = 0;
  int m_lastFilterIndex = 1;
  int m_mpsFixedFormat = 1;
  bool m_echoToScreen = false;
  bool m_appendLog = false;
  bool m_takePending = false;

 signals:
  void idle();
  void errorBoxShown(bool shown);
  void openDocumentRequested(const QString &path);
  void exitRequested();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QWidget *dialogParent() const;
  QString traceLog() const;

  EngineState engine_;
  CTARPOTolerances options_;
  CXCommandLineInfo commandLine_;
  KeywordTable keywords_;
  WorkMemoryAllocator allocator_ = WorkMemoryAllocator::system();
  void *workMemory_ = nullptr;
  std::unique_ptr<CGraph> chart_;
  HelpService *help_;
  AppClock clock_;
  std::optional<AboutTexts> about_;
  UpdateCheck updateCheck_;
  QPointer<QWidget> splash_;
  QPointer<QWidget> mainWindow_;
  QString traceFolder_;
  bool traceOn_ = false;
  std::vector<void *> libraries_;
  bool activitySinceIdle_ = false;
  int lastMouseType_ = 0;
  QPoint lastMousePosition_;
};

#endif
