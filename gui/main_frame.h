// CMainFrame, the program's main window: the MDI area that holds the document windows, the menus
// and the toolbar of the program's commands, the status bar with its indicators, the progress
// bar that the engine drives and the clock. It decides which commands are enabled, since most
// depend on the active document window and on whether the engine is busy; it maps every help
// request to a topic of the help pages; and it is where the engine's command loop is entered
// once start-up has finished (start-up queues a call of runEngine, so that the loop starts only
// when the event loop runs).
//
// Commands are numbers (gui/command_ids.h). A command runs the handler registered for it; one
// without a handler is disabled, as are the commands the enabling rules refuse. The rules and
// the indicators are refreshed whenever the program goes idle and before a menu opens.
#ifndef GUI_MAIN_FRAME_H
#define GUI_MAIN_FRAME_H

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <functional>

#include "gui/tarpo_stat_bar.h"

class CTARPOApp;
class CTileDlg;
class EngineWindows;
class QAction;
class QMenu;

class QToolBar;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // Shows front-end error 1003 (a request while the engine is busy) in the error window.
  static void ShowBusyError();
  static constexpr int kClockPeriodMs = 4000;
  // The progress bar moves this many times over its whole range.
  static constexpr int kProgressMarks = 40;
  // The largest range the progress bar is given; larger totals are divided down.
  static constexpr int kMaxProgressRange = 65535;
  // The help context of the frame itself (131,072 plus its resource number).
  static constexpr int kFrameHelpContext = 131072 + 128;

  // Builds the menus, the toolbar (shown when the option TOOLBR is on), the status bar (shown by
  // STABAR), the splash window (when SPLASH is on) and starts the clock's timer.
  explicit CMainFrame(QWidget *parent = nullptr);
  ~CMainFrame() override;

  QMdiArea *mdiArea() const { return mdi_; }
  CTARPOStatBar *statusPanes() const { return statusBar_; }
  QToolBar *toolBar() const { return toolBar_; }
  // The action of a command of the menus or the toolbar; null for another number.
  QAction *action(int command) const { return actions_.value(command); }

  // The smallest size a new document window opens at; a larger area gives it two thirds of its
  // own size.
  static constexpr int kMinimumWindowWidth = 480;
  static constexpr int kMinimumWindowHeight = 360;

  // Puts a new document window into the MDI area at its default size, for its caller to show: it
  // is deleted when it closes, so that a closed window never stays behind hidden.
  void AddDocumentWindow(QMdiSubWindow *window);
  // The document windows (minimised ones too).
  int CountDocumentWindows() const;
  // The topmost document window; null when none.
  QMdiSubWindow *ActiveChildFrame() const;

  // Runs `handler` for the command from now on, which enables it where its rule allows.
  void setCommandHandler(int command, std::function<void()> handler);
  // The command's check mark follows `checked` from now on (for a command whose state another
  // module keeps, as the output log of Log Output).
  void setCheckedRule(int command, std::function<bool()> checked);
  // Runs a command as the menus and the toolbar do: it is recorded as the last command, then run
  // by its handler (or, in context-help mode, its help is shown instead).
  void OnCommand(int command);
  int lastCommand() const { return lastCommand_; }

  // The windows that report the engine's progress, which Close All and the Status Window
  // command reach, and the engine's values the result rule reads. The status window's request
  // to redraw the solve buttons refreshes the commands.
  void setEngineWindows(EngineWindows *windows);
  // A solve runs (the SOLVE indicator, the Solve button's check and the idle prompt follow it).
  void setSolveRunning(bool running) { solveRunning_ = running; }
  bool isSolveRunning() const { return solveRunning_; }

  // The progress bar in pane 1. StartProgress gives false when one runs already or none could be
  // made; StepProgress moves it only at its marks; EndProgress fills and removes it.
  bool StartProgress(int total, const QString &text);
  void StepProgress(int position);
  void EndProgress();
  QProgressBar *progressControl() const { return progress_; }

  // Writes the time of the application's clock into the clock pane when its minute changed.
  void UpdateClock();
  // When `hideStatus` is set the status window is hidden; then every window titled "Find" or
  // "Replace" is cancelled.
  void CloseFindAndReplace(bool hideStatus);
  // Every toolbar button greyed (false) or back to its own state (true).
  void SetToolbarGreyed(bool enabled);
  // Opens the help topic of a help context (65,536 + command, 131,072 + dialog).
  void WinHelp(int context);
  bool isContextHelpMode() const { return contextHelpMode_; }
  // Browser is checked while the active model window shows its browser column.
  void UpdateBrowserButton();
  // The enabling rules and the indicators, as they are refreshed when the program goes idle.
  void UpdateCommandUI();

  // What runEngine calls: the engine's command loop, which returns when the user quits; then
  // engineLoopEnded asks for the program's exit.
  void setEngineLoop(std::function<void()> loop) { engineLoop_ = std::move(loop); }
  bool engineLoopEntered() const { return engineLoopEntered_; }
  // The frame was closed: the engine's wait for input is to end.
  bool stopRequested() const { return stopRequested_; }

 public slots:
  // Runs the engine loop once, then the program's exit.
  void runEngine();
  // The clock's timer: the clock, and the update check at the first tick.
  void OnTimer();

 signals:
  void engineLoopEnded();
  void quitRequested();

 protected:
  bool event(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct ProgressState {
    int total = 0;
    int divisor = 1;
    int step = 1;
    int nextMark = 0;
  };

  void createCommands();
  void createMenus();
  void createToolBar();
  void registerOwnCommands();
  struct ActiveDocument;
  ActiveDocument activeDocument() const;
  bool isEnabledByRule(int command, const ActiveDocument &document) const;
  bool isCheckedByRule(int command, const ActiveDocument &document) const;
  void updateIndicators(const ActiveDocument &document);
  void yieldKeysToTheEditor(const ActiveDocument &document);
  void showIdlePrompt(const QString &tip);
  void OnCloseAll();
  void OnFileClose();
  void OnTile();
  void fillWindowList(QMenu *menu);
  void OnSendToBack();
  void OnDatabaseUserInfo();
  void OnStatusWindow();
  void enterContextHelpMode();
  void leaveContextHelpMode();
  void endContextHelpMode();
  bool isMenuHelpKey(QObject *watched, QEvent *event);
  bool isContextHelpInput(QObject *watched, QEvent *event);

  CTARPOApp *app_;
  QMdiArea *mdi_;
  CTARPOStatBar *statusBar_;
  QToolBar *toolBar_ = nullptr;
  QHash<int, QAction *> actions_;
  QHash<int, std::function<void()>> handlers_;
  QHash<int, std::function<bool()>> checkedRules_;
  EngineWindows *windows_ = nullptr;
  // Made at the first Tile and kept, so that the chosen style stays.
  CTileDlg *tileDialog_ = nullptr;
  QTimer clockTimer_;
  QPointer<QProgressBar> progress_;
  ProgressState progressState_;
  int lastCommand_ = 0;
  int lastClockHour_ = -1;
  int lastClockMinute_ = -1;
  bool firstTimerDone_ = false;
  bool solveRunning_ = false;
  bool contextHelpMode_ = false;
  bool stopRequested_ = false;
  std::function<void()> engineLoop_;
  bool engineLoopEntered_ = false;
};

#endif
