/*
 * Builds the main window and routes its commands: one table yields a QAction per command, shared
 * by menus, toolbar and shortcuts, and OnCommand passes a triggered one to the handler registered
 * under its number. UpdateCommandUI, run on idle and before a menu opens, takes a snapshot of the
 * active document and derives enabling, check marks and status panes from it. Context-help mode
 * uses the same path, with OnCommand showing help instead of running the handler. The frame also
 * runs a progress bar, a clock, the window commands and the closing sequence, which refuses to
 * start while the engine is busy.
 */
#include "gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "gui/command_ids.h"
#include "gui/engine_windows.h"
#include "gui/front_end_errors.h"
#include "gui/gui_helpers.h"
#include "gui/help_topics.h"
#include "gui/request_dialogs.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/splitter_frame.h"
#include "gui/tarpo_app.h"
#include "gui/toolbar_icons.h"

namespace {

// Options of the record that the frame reads when it is made.
constexpr int kSplashOption = 25;
constexpr int kStatusBarOption = 29;
constexpr int kToolbarOption = 31;
// LINKTOTARP codes: variables and rows of the engine's generated model.
constexpr int32_t kRowCountCode = 6;
constexpr int32_t kVariableCountCode = 7;
constexpr char kIdlePrompt[] = "Ready";

// A command of the menus or the toolbar: its menu text (a tab before the key it shows), the
// prompt the status bar shows while it is highlighted, and its key.
struct CommandEntry {
  // The number is the key that joins the tables: menus, toolbar, handlers, checked rules and help
  // contexts all refer to a command by it.
  int id;
  const char *text;
  const char *prompt;
  const char *key;
};

// The key after the tab is display text, while the last column is what becomes the shortcut, and
// the two can belong to different entries. The File menu's New shows F2, but F2 itself triggers
// the separate kNew entry, which is in the toolbar and in no menu. An empty last column means no
// shortcut.
constexpr CommandEntry kCommands[] = {
    {command::kFileNewDialog, "&New\tF2", "Create a new document of a chosen type", ""},
    {command::kNew, "New", "Create a new model", "F2"},
    {command::kOpen, "&Open...\tCtrl+O", "Open an existing document", "Ctrl+O"},
    {command::kClose, "&Close", "Close the active document", ""},
    {command::kSave, "&Save\tCtrl+S", "Save the active document", "Ctrl+S"},
    {command::kSaveAs, "Save &As...\tF5", "Save the active document with a new name", "F5"},
    {command::kTakeCommands, "&Take Commands...\tF11", "Run the commands of a script file", "F11"},
    {command::kImportScript, "Import Zunka File", "Import a Zunka file in 'TAKE' format", "F12"},
    {command::kImportMps, "Import MPS file", "Import a model in MPS format", ""},
    {command::kLogOutput, "&Log Output...\tF9", "Send the output to a log file", "F9"},
    {command::kPrint, "&Print...\tCtrl+P", "Print the active document", "Ctrl+P"},
    {command::kPrintSetup, "P&rint Setup...\tF8", "Change the printer and its options", "F8"},
    {command::kPrintPreview, "Print Pre&view\tShift+F8", "Show the pages as they will print",
     "Shift+F8"},
    {command::kDatabaseUserInfo, "Data&base User Info...",
     "Set the user id and password of the database link", ""},
    {command::kExit, "E&xit\tF10", "Quit the program", "F10"},
    {command::kUndo, "&Undo\tCtrl+Z", "Undo the last edit", "Ctrl+Z"},
    {command::kRedo, "&Redo\tCtrl+Y", "Redo the edit undone last", "Ctrl+Y"},
    {command::kCut, "Cu&t\tCtrl+X", "Cut the selection to the clipboard", "Ctrl+X"},
    {command::kCopy, "&Copy\tCtrl+C", "Copy the selection to the clipboard", "Ctrl+C"},
    {command::kPaste, "&Paste\tCtrl+V", "Insert the clipboard's contents", "Ctrl+V"},
    {command::kPasteSpecial, "Paste &Special...",
     "Insert the clipboard's contents in a chosen form", ""},
    {command::kSelectAll, "Select A&ll\tCtrl+A", "Select the whole text", "Ctrl+A"},
    {command::kFind, "&Find...\tCtrl+F", "Find a text", "Ctrl+F"},
    {command::kReplace, "R&eplace...\tCtrl+H", "Replace a text with another", "Ctrl+H"},
    {command::kGoToLine, "&Go To Line...\tCtrl+T", "Move to a line of the text", "Ctrl+T"},
    {command::kMatchParenthesis, "&Match Parenthesis", "Select up to the matching parenthesis", ""},
    {command::kSelectFont, "Select F&ont...\tCtrl+J", "Change the font of the selection", "Ctrl+J"},
    {command::kSolve, "&Solve\tCtrl+U", "Solve the active model", "Ctrl+U"},
    {command::kSolution, "S&olution...\tCtrl+W", "Report the solution", "Ctrl+W"},
    {command::kRange, "&Range\tCtrl+R", "Report the ranges of the solution", "Ctrl+R"},
    {command::kOptions, "O&ptions...\tCtrl+I", "Change the program's options", "Ctrl+I"},
    {command::kDisplayModel, "Display model\tCtrl+G", "Generate the model and show it", "Ctrl+G"},
    {command::kDontDisplayModel, "Don't display model\tCtrl+Q",
     "Generate the model without showing it", "Ctrl+Q"},
    {command::kDisplayNonlinearRows, "Display nonlinear rows",
     "Generate the model and show its nonlinear rows", ""},
    {command::kDualModel, "Dual model", "Generate the model's dual and show it", ""},
    {command::kExplicitDeteq, "Explicit Deteq", "Show the deterministic equivalent", ""},
    {command::kScenario, "Scenario", "Show the model of one scenario", ""},
    {command::kMpsFormat, "MPS Format...", "Export the generated model as an MPS file", ""},
    {command::kMpiFormat, "MPI Format...", "Export the generated model as an MPI file", ""},
    {command::kSpreadsheetFileExport, "Spreadsheet &File...",
     "Write the model's export table to a spreadsheet file", ""},
    {command::kSpreadsheetLinkExport, "&Spreadsheet Link",
     "Send the solution to the linked spreadsheet", ""},
    {command::kDatabaseExport, "&Database...", "Send the solution to the database", ""},
    {command::kPicture, "P&icture\tCtrl+K", "Show a picture of the model's matrix", "Ctrl+K"},
    {command::kDebug, "&Debug\tCtrl+D", "Find the cause of an infeasible or unbounded model",
     "Ctrl+D"},
    {command::kModelStatistics, "&Model Statistics\tCtrl+E", "Report the model's statistics",
     "Ctrl+E"},
    {command::kLook, "&Look...\tCtrl+L", "List the model's formulation", "Ctrl+L"},
    {command::kCommandWindow, "&Command Window\tCtrl+1", "Show the command window", "Ctrl+1"},
    {command::kBrowser, "&Browser", "Show or hide the model browser beside the editor", ""},
    {command::kStatusWindow, "&Status Window\tCtrl+2", "Show or hide the solver status window",
     "Ctrl+2"},
    {command::kSendToBack, "Send to &Back\tCtrl+B", "Put the active window behind the others",
     "Ctrl+B"},
    {command::kCloseAll, "Close &All\tCtrl+3", "Close every window", "Ctrl+3"},
    {command::kTile, "&Tile\tCtrl+4", "Arrange the windows side by side", "Ctrl+4"},
    {command::kHelpTopics, "&Help Topics", "Open the help", ""},
    {command::kHelp, "Help", "Help on what is active", "F1"},
    {command::kContextHelp, "&What's This?\tShift+F1", "Help on the next command or window chosen",
     "Shift+F1"},
    {command::kAutoUpdate, "Auto&Update", "Look for a newer version", ""},
    {command::kAbout, "&About Tarpo...", "Show the program's version", ""},
};

// Menu layout: command numbers, 0 for a separator, and the submenus below.
constexpr int kGenerateMenu = -1;
constexpr int kExportMenu = -2;
struct MenuLayout {
  const char *title;
  std::vector<int> items;
};

// The position of a layout matters as well as its contents: createMenus takes index 3 as the
// Window menu and keeps the last two layouts off the menu bar. Inserting or moving a menu means
// changing that code too. The list is built on the first call and shared afterwards.
const std::vector<MenuLayout> &menuLayouts() {
  static const std::vector<MenuLayout> layouts = {
      {"&File",
       {command::kFileNewDialog, command::kOpen, command::kClose, command::kSave, command::kSaveAs,
        0, command::kTakeCommands, command::kLogOutput, 0, command::kPrint, command::kPrintSetup,
        command::kPrintPreview, 0, command::kDatabaseUserInfo, 0, command::kExit}},
      {"&Edit",
       {command::kUndo, command::kRedo, 0, command::kCut, command::kCopy, command::kPaste,
        command::kPasteSpecial, command::kSelectAll, 0, command::kFind, command::kReplace,
        command::kGoToLine, command::kMatchParenthesis, 0, command::kSelectFont}},
      {"&Solver",
       {command::kSolve, command::kSolution, command::kRange, 0, command::kOptions, 0,
        kGenerateMenu, kExportMenu, command::kPicture, command::kDebug, command::kModelStatistics,
        command::kLook}},
      {"&Window",
       {command::kCommandWindow, command::kStatusWindow, command::kBrowser, 0, command::kSendToBack,
        command::kCloseAll, command::kTile}},
      {"&Help",
       {command::kHelpTopics, command::kContextHelp, 0, command::kAutoUpdate, command::kAbout}},
      {"&Generate",
       {command::kDisplayModel, command::kDontDisplayModel, command::kDisplayNonlinearRows,
        command::kDualModel, command::kExplicitDeteq, command::kScenario}},
      {"E&xport",
       {command::kMpsFormat, command::kMpiFormat, 0, command::kSpreadsheetFileExport,
        command::kSpreadsheetLinkExport, command::kDatabaseExport}},
  };
  return layouts;
}

// Toolbar 128, in order; 0 is a separator.
constexpr int kToolbarButtons[] = {
    command::kNew,
    command::kOpen,
    command::kSave,
    command::kPrint,
    0,
    command::kCut,
    command::kCopy,
    command::kPaste,
    0,
    command::kUndo,
    command::kRedo,
    0,
    command::kFind,
    command::kGoToLine,
    command::kMatchParenthesis,
    0,
    command::kSolve,
    command::kSolution,
    command::kPicture,
    command::kOptions,
    0,
    command::kSendToBack,
    command::kCloseAll,
    command::kTile,
    0,
    command::kHelpTopics,
    command::kContextHelp,
};

// The tooltip of a command: its menu text without mnemonics and shown key.
QString tooltipOf(const char *text) {
  // For example "Save &As...\tF5" is cut at the tab to "Save &As...", loses the ampersand, and
  // then loses its three dots to give "Save As".
  QString tip = QString::fromLatin1(text).section(u'\t', 0, 0);
  tip.remove(u'&');
  return tip.endsWith(QLatin1String("...")) ? tip.chopped(3) : tip;
}

// What the enabling rules read of a model editor; both editor classes the model windows use
// answer the same questions.
struct EditorState {
  // The defaults describe the absence of an editor, so a rule that asks for a selection or a
  // modified text fails by itself when there is none. Line and column count from 1 once an editor
  // exists.
  bool exists = false;
  bool empty = true;
  bool overwrite = false;
  bool modified = false;
  bool selection = false;
  int line = 0;
  int column = 0;
};

template <class Editor>
EditorState stateOf(const Editor *editor) {
  const QTextCursor cursor = editor->textCursor();
  return {true,
          editor->document()->isEmpty(),
          editor->overwriteMode(),
          editor->document()->isModified(),
          cursor.hasSelection(),
          cursor.blockNumber() + 1,
          cursor.positionInBlock() + 1};
}

// A null view, or one of another class, fails both casts and gives the default state with exists
// false.
EditorState editorStateOf(const QWidget *view) {
  if (auto *plain = qobject_cast<const QPlainTextEdit *>(view)) return stateOf(plain);
  if (auto *rich = qobject_cast<const QTextEdit *>(view)) return stateOf(rich);
  return {};
}

// Kind 16 passes here but not in isBrowsableKind, so its windows can be solved and reported on
// while the Browser command stays disabled for them.
bool isModelKind(int kind) {
  return kind == 1 || kind == 11 || kind == 16;
}

// The models whose window has a browser: rich and plain text models.
bool isBrowsableKind(int kind) {
  return kind == 1 || kind == 11;
}

// Save, Save As and Paste are disabled for a document of this kind.
constexpr int kGraphicKind = 12;

}  // namespace

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent),
      app_(CTARPOApp::instance()),
      mdi_(new QMdiArea(this)),
      statusBar_(new CTARPOStatBar(this)) {
  setObjectName(QStringLiteral("mainFrame"));
  setWindowTitle(QStringLiteral("Tarpo"));
  // The program's own picture, which the document windows without one of their own show too
  // (the toolkit's logo otherwise).
  setWindowIcon(ToolbarIcon(command::kSolve));
  setCentralWidget(mdi_);
  // The order of these calls matters. The menus and the toolbar look their actions up in the map
  // that createCommands fills, and would get null pointers from an empty one.
  createCommands();
  createMenus();
  createToolBar();
  setStatusBar(statusBar_);
  statusBar_->setVisible(app_->options().integer(kStatusBarOption) != 0);
  statusBar_->SetMessageText(QLatin1String(kIdlePrompt));
  // The handlers must be in place before the first UpdateCommandUI at the end of the constructor,
  // since a command without a handler is disabled there.
  registerOwnCommands();
  connect(app_, &CTARPOApp::idle, this, &CMainFrame::UpdateCommandUI);
  // The toolbar is greyed as a whole while an error box is up and comes back when the box is gone;
  // the signal's flag is inverted because SetToolbarGreyed takes the enabled state.
  connect(app_, &CTARPOApp::errorBoxShown, this, [this](bool shown) { SetToolbarGreyed(!shown); });
  if (app_->options().integer(kSplashOption) != 0) CSplashWnd::ShowSplash(this);
  clockTimer_.setInterval(kClockPeriodMs);
  connect(&clockTimer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
  clockTimer_.start();
  UpdateCommandUI();
}

// A progress display still running ends with the frame.
CMainFrame::~CMainFrame() {
  EndProgress();
  // The event filter and the override cursor belong to the application and would outlast the
  // frame, so they are undone here. leaveContextHelpMode would in addition refresh the commands of
  // a frame that is being destroyed.
  if (contextHelpMode_) endContextHelpMode();
  // The window area outlives this part of the frame: hiding its windows as the base classes go
  // activates others, and the handlers connected here must not see a frame that is half gone.
  mdiArea()->disconnect(this);
}

void CMainFrame::createCommands() {
  for (const CommandEntry &entry : kCommands) {
    auto *action = new QAction(QString::fromLatin1(entry.text), this);
    action->setObjectName(QStringLiteral("command%1").arg(entry.id));
    action->setStatusTip(QString::fromLatin1(entry.prompt));
    action->setToolTip(tooltipOf(entry.text));
    // An empty key leaves the action without a shortcut, to be reached from a menu or the toolbar.
    if (entry.key[0] != '\0') action->setShortcut(QKeySequence(QLatin1String(entry.key)));
    const int id = entry.id;
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_.insert(id, action);
    // Adding the action to the frame itself makes its shortcut work even when no menu or toolbar
    // holds it, as with F1 for Help and F12 for the script import.
    addAction(action);
  }
  // Solve shows whether a run is in progress; it starts pressed and disabled.
  QAction *solve = actions_.value(command::kSolve);
  // These are starting values. The refresh at the end of the constructor replaces them with what
  // the rules say.
  solve->setCheckable(true);
  solve->setChecked(true);
  solve->setEnabled(false);
  // A checkable action flips its own mark when it is triggered, whether or not the command
  // succeeded. The mark is therefore provisional until UpdateCommandUI sets it again from
  // isCheckedByRule.
  actions_.value(command::kStatusWindow)->setCheckable(true);
  actions_.value(command::kBrowser)->setCheckable(true);
  actions_.value(command::kAutoUpdate)->setCheckable(true);
  actions_.value(command::kLogOutput)->setCheckable(true);
}

void CMainFrame::createMenus() {
  const std::vector<MenuLayout> &layouts = menuLayouts();
  std::vector<QMenu *> menus;
  // Every menu is created before any is filled, because the Solver menu refers to submenus that
  // stand later in the list.
  for (const MenuLayout &layout : layouts) {
    auto *menu = new QMenu(QString::fromLatin1(layout.title), this);
    // Refreshing as the menu opens means that it shows the present state and not that of the last
    // idle moment.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    // The filter lets isMenuHelpKey see F1 while a menu is open. It stays for the life of the
    // menu, apart from the application-wide filter of context-help mode.
    menu->installEventFilter(this);
    menus.push_back(menu);
  }
  // The Window menu ends with the list of the open windows, made afresh as it opens.
  QMenu *windowMenu = menus[3];
  connect(windowMenu, &QMenu::aboutToShow, this,
          [this, windowMenu] { fillWindowList(windowMenu); });
  for (size_t m = 0; m < layouts.size(); ++m) {
    for (int item : layouts[m].items) {
      if (item == 0) {
        menus[m]->addSeparator();
      } else if (item < 0) {
        menus[m]->addMenu(menus[layouts.size() + static_cast<size_t>(item)]);
      } else {
        // A number missing from kCommands would give a null action here, so an entry has to be
        // added to that table before a layout can use it.
        menus[m]->addAction(actions_.value(item));
      }
    }
  }
  // The two submenus are the last layouts; the menu bar holds the others.
  for (size_t m = 0; m + 2 < layouts.size(); ++m) menuBar()->addMenu(menus[m]);
}

void CMainFrame::createToolBar() {
  toolBar_ = new QToolBar(QStringLiteral("TARPO"), this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setIconSize(kToolbarButtonSize);
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  for (int button : kToolbarButtons) {
    if (button == 0) {
      toolBar_->addSeparator();
      continue;
    }
    // This is the same action that the menus hold, so enabling, check mark and tooltip need
    // setting once for both places. As in the menus, the number must exist in kCommands.
    QAction *action = actions_.value(button);
    action->setIcon(ToolbarIcon(button));
    toolBar_->addAction(action);
  }
  addToolBar(Qt::TopToolBarArea, toolBar_);
  toolBar_->setVisible(app_->options().integer(kToolbarOption) != 0);
}

// Registers the commands that the frame can carry out itself or hand straight to the application
// object. The others stay disabled until a handler is set for them through setCommandHandler.
void CMainFrame::registerOwnCommands() {
  setCommandHandler(command::kClose, [this] { OnFileClose(); });
  setCommandHandler(command::kCloseAll, [this] { OnCloseAll(); });
  setCommandHandler(command::kTile, [this] { OnTile(); });
  setCommandHandler(command::kSendToBack, [this] { OnSendToBack(); });
  setCommandHandler(command::kDatabaseUserInfo, [this] { OnDatabaseUserInfo(); });
  setCommandHandler(command::kStatusWindow, [this] { OnStatusWindow(); });
  setCommandHandler(command::kHelpTopics, [this] { app_->WinHelp(kGeneralHelpTopic); });
  setCommandHandler(command::kHelp, [this] { WinHelp(kFrameHelpContext); });
  setCommandHandler(command::kContextHelp, [this] { enterContextHelpMode(); });
  setCommandHandler(command::kOpen, [this] { app_->OnFileOpen(); });
  setCommandHandler(command::kAbout, [this] { app_->OnAppAbout(); });
  setCommandHandler(command::kAutoUpdate, [this] { app_->OnAutoUpdate(); });
}

// The windows must not be null, as the status window is used at once. Before this call the rules
// take it that there are no results and that no status window is shown. A second call would
// connect the refresh again.
void CMainFrame::setEngineWindows(EngineWindows *windows) {
  windows_ = windows;
  connect(windows_->statusWindow(), &CStatDlg::solveButtonsUpdate, this,
          &CMainFrame::UpdateCommandUI);
}

// A later handler for the same command replaces the earlier one. The command becomes available at
// the next UpdateCommandUI, not at once.
void CMainFrame::setCommandHandler(int command, std::function<void()> handler) {
  handlers_.insert(command, std::move(handler));
}

// The rule is consulted only for checkable actions, and only for commands that isCheckedByRule
// does not decide itself: a rule set for Browser, Solve, the status window or AutoUpdate has no
// effect.
void CMainFrame::setCheckedRule(int command, std::function<bool()> checked) {
  checkedRules_.insert(command, std::move(checked));
}

void CMainFrame::OnCommand(int command) {
  lastCommand_ = command;
  // In context-help mode the choice is answered with help and the handler is not run. The mode is
  // left first, so that the filter and the special cursor are gone before the help opens. Choosing
  // the context-help command again therefore shows its own help and does not enter the mode twice.
  if (contextHelpMode_) {
    leaveContextHelpMode();
    WinHelp(command::kCommandHelpBase + command);
    return;
  }
  // A command without a handler is ignored.
  const auto handler = handlers_.constFind(command);
  if (handler != handlers_.constEnd()) (*handler)();
}

void CMainFrame::AddDocumentWindow(QMdiSubWindow *window) {
  // Closing the window destroys it, so a pointer kept across a close must be a QPointer or be used
  // for comparison alone.
  window->setAttribute(Qt::WA_DeleteOnClose);
  mdi_->addSubWindow(window);
  const QSize area = mdi_->viewport()->size();
  // A new window takes two thirds of the area each way, but no less than the minimum. An area 900
  // pixels wide gives 600, unless the minimum width is larger.
  window->resize(std::max(area.width() * 2 / 3, kMinimumWindowWidth),
                 std::max(area.height() * 2 / 3, kMinimumWindowHeight));
}

int CMainFrame::CountDocumentWindows() const {
  return static_cast<int>(mdi_->subWindowList().size());
}

QMdiSubWindow *CMainFrame::ActiveChildFrame() const {
  // QMdiArea can have windows and yet no active one. The stacking order runs from bottom to top,
  // so the last entry is the window on top; null is returned only when there is no window at all.
  if (QMdiSubWindow *active = mdi_->activeSubWindow()) return active;
  const QList<QMdiSubWindow *> windows = mdi_->subWindowList(QMdiArea::StackingOrder);
  return windows.isEmpty() ? nullptr : windows.last();
}

// ---- Enabling rules -------------------------------------------------------------------------

namespace {

// The title must match exactly and the window must be visible. CloseFindAndReplace looks for the
// same two titles, so a dialog renamed elsewhere would be missed by both.
bool isTopLevelTitled(const QString &title) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(), [&title](const QWidget *window) {
    return window->isVisible() && window->windowTitle() == title;
  });
}

}  // namespace

// The active document window as the rules see it: its kind, and for a model window (a splitter)
// its editor.
struct CMainFrame::ActiveDocument {
  bool exists = false;
  bool modelWindow = false;
  bool editorHasFocus = false;
  bool viewHasFocus = false;  // the editor or the browser
  bool browserShown = false;
  int kind = 0;
  EditorState editor;
};

CMainFrame::ActiveDocument CMainFrame::activeDocument() const {
  ActiveDocument document;
  // This asks for the truly active window, without the fallback of ActiveChildFrame. With windows
  // open but none active the result is an empty document, while CountDocumentWindows is still
  // above zero.
  const QMdiSubWindow *child = mdi_->activeSubWindow();
  if (!child) return document;
  document.exists = true;
  // A window without the property reads as kind 0, which is none of the model kinds.
  document.kind = child->property("documentKind").toInt();
  int viewKind = 0;
  QWidget *view = GetActiveChildView(mdi_, &viewKind);
  // A view of kind 0 marks a model window; for the others the editor state keeps its defaults even
  // if they hold text.
  document.modelWindow = view && viewKind == 0;
  if (document.modelWindow) document.editor = editorStateOf(view);
  QWidget *focus = QApplication::focusWidget();
  document.editorHasFocus = document.editor.exists && focus == view;
  if (const auto *frame = qobject_cast<const CSplitterFrame *>(child)) {
    const CSplitterWndEx *splitter = frame->splitter();
    // Focus on any widget inside the splitter counts, so moving from the editor to the browser
    // keeps the Browser command enabled.
    document.viewHasFocus = focus && splitter->isAncestorOf(focus);
    document.browserShown = splitter->hiddenColumn() != CSplitterFrame::kBrowserColumn;
  }
  return document;
}

// Judges one command against the snapshot that the caller took. The answer is only half of the
// decision, since UpdateCommandUI also requires a handler.
bool CMainFrame::isEnabledByRule(int command, const ActiveDocument &document) const {
  const bool idle = app_->IsEngineIdle();
  const bool modelWithText = document.modelWindow && isModelKind(document.kind) &&
                             document.editor.exists && !document.editor.empty;
  // Kept as a lambda so that the engine is asked only when it is called, which below happens after
  // the idle test has passed. Either count above zero is enough for results to be reported.
  const auto resultsExist = [this] {
    return windows_ && (windows_->engineValue(kVariableCountCode) > 0 ||
                        windows_->engineValue(kRowCountCode) > 0);
  };
  const bool statusShown = windows_ && windows_->statusWindow()->isVisible();
  switch (command) {
    case command::kSolve:
      // Solve does not ask for an idle engine, unlike the commands below. During a run it stays
      // enabled whichever window is active or even when none is.
      return solveRunning_ || modelWithText;
    case command::kDisplayModel:
    case command::kDontDisplayModel:
    case command::kDisplayNonlinearRows:
    case command::kDualModel:
    case command::kExplicitDeteq:
    case command::kScenario:
    case command::kLook:
    case command::kPicture:
    case command::kModelStatistics:
    case command::kDebug:
    case command::kMpsFormat:
    case command::kMpiFormat:
    case command::kSpreadsheetFileExport:
      // These generate or examine the model from its text, so they need a text that is not empty
      // and an engine free to work on it.
      return modelWithText && idle;
    case command::kSolution:
    case command::kRange:
    case command::kSpreadsheetLinkExport:
    case command::kDatabaseExport:
      // Reports and transfers draw on what the engine already holds. An emptied editor therefore
      // does not disable them, but missing rows and variables do.
      return document.modelWindow && isModelKind(document.kind) && idle && resultsExist();
    case command::kGoToLine:
    case command::kMatchParenthesis:
    case command::kFind:
    case command::kReplace:
      return document.modelWindow && document.editor.exists && !document.editor.empty;
    case command::kSelectFont:
      return document.modelWindow && document.editor.selection;
    case command::kSave:
    case command::kPaste:
      return CountDocumentWindows() > 0 && document.kind != kGraphicKind;
    case command::kSaveAs:
      return document.kind != kGraphicKind;
    case command::kPrintSetup:
    case command::kPrintPreview:
      // Having the editor is not enough here: the keyboard focus must be in it. With the focus in
      // the browser both commands are disabled, while Print stays available.
      return document.editorHasFocus;
    case command::kPrint:
      return document.editor.exists;
    case command::kPasteSpecial:
      return document.modelWindow && document.kind == 1;
    case command::kBrowser:
      return document.viewHasFocus && isBrowsableKind(document.kind);
    case command::kSendToBack:
    case command::kTile:
      // With fewer than two windows there is nothing to arrange or to put behind.
      return CountDocumentWindows() >= 2;
    case command::kClose:
      return CountDocumentWindows() > 0;
    case command::kCloseAll:
      // OnCloseAll also hides the status window and closes the Find and Replace dialogs, so one of
      // these alone is reason enough to enable the command.
      return CountDocumentWindows() > 0 || statusShown ||
             isTopLevelTitled(QStringLiteral("Find")) ||
             isTopLevelTitled(QStringLiteral("Replace"));
    case command::kOptions:
    case command::kTakeCommands:
    case command::kImportScript:
      return idle;
    default:
      // A command not named above depends on its handler alone.
      return true;
  }
}

bool CMainFrame::isCheckedByRule(int command, const ActiveDocument &document) const {
  switch (command) {
    case command::kBrowser:
      return isBrowsableKind(document.kind) && document.browserShown;
    case command::kSolve:
      return solveRunning_;
    case command::kStatusWindow:
      return windows_ && windows_->statusWindow()->isVisible();
    case command::kAutoUpdate:
      return app_->m_updateState == 1;
    default: {
      // The remaining checkable commands, such as Log Output, take their mark from a rule set from
      // outside and stay unmarked without one.
      const auto rule = checkedRules_.constFind(command);
      return rule != checkedRules_.constEnd() && (*rule)();
    }
  }
}

// A model editor's own key comes before the frame's: while one has the focus, Ctrl+P is its
// Match Parenthesis, and Print is chosen from the menu or the toolbar.
void CMainFrame::yieldKeysToTheEditor(const ActiveDocument &document) {
  const QKeySequence printKey(QStringLiteral("Ctrl+P"));
  actions_.value(command::kPrint)->setShortcut(document.editorHasFocus ? QKeySequence() : printKey);
}

// In context-help mode every command can be chosen, so that its help can be asked for.
void CMainFrame::UpdateCommandUI() {
  // One snapshot serves the whole pass, so that the commands and the indicators are judged by the
  // same state.
  const ActiveDocument document = activeDocument();
  // This comes before the test of the help mode, so the key follows the focus in that mode as
  // well.
  yieldKeysToTheEditor(document);
  if (!contextHelpMode_) {
    for (auto entry = actions_.constBegin(); entry != actions_.constEnd(); ++entry) {
      QAction *action = entry.value();
      action->setEnabled(handlers_.contains(entry.key()) && isEnabledByRule(entry.key(), document));
      // Setting the mark from code emits toggled but not triggered, so a refresh does not run the
      // command through OnCommand.
      if (action->isCheckable()) action->setChecked(isCheckedByRule(entry.key(), document));
    }
  }
  updateIndicators(document);
}

// Sets the one mark without touching the enabling of commands, and works during context-help mode
// too, when UpdateCommandUI leaves marks alone.
void CMainFrame::UpdateBrowserButton() {
  actions_.value(command::kBrowser)
      ->setChecked(isCheckedByRule(command::kBrowser, activeDocument()));
}

// CAP and NUM stay blank: the window system gives no portable reading of the lock keys.
void CMainFrame::updateIndicators(const ActiveDocument &document) {
  const EditorState &editor = document.editor;
  statusBar_->SetIndicator(CTARPOStatBar::kOverwritePane, editor.overwrite, QStringLiteral("OVR"));
  statusBar_->SetIndicator(CTARPOStatBar::kModifiedPane, editor.modified, QStringLiteral("MOD"));
  statusBar_->SetIndicator(CTARPOStatBar::kSolvePane, solveRunning_, QStringLiteral("SOLVE"));
  // The position is shown only without a selection. A cursor in the first block after four
  // characters gives "Ln 1, Col 5".
  statusBar_->SetIndicator(CTARPOStatBar::kPositionPane, editor.exists && !editor.selection,
                           QStringLiteral("Ln %1, Col %2").arg(editor.line).arg(editor.column));
  UpdateClock();
}

// ---- Progress -------------------------------------------------------------------------------

// The bar's range fits 16 bits: positions are divided by the divisor, and it moves at 40 marks.
bool CMainFrame::StartProgress(int total, const QString &text) {
  // Only one display can run at a time. A caller that gets false has not started one and should
  // not call EndProgress, which would end the display of another.
  if (progress_) return false;
  QLabel *pane = statusBar_->pane(CTARPOStatBar::kProgressPane);
  progress_ = new QProgressBar(pane);
  progress_->setObjectName(QStringLiteral("progressControl"));
  progress_->setTextVisible(false);
  progress_->setGeometry(pane->contentsRect());
  // The divisor is one more than the rounded-down quotient, which keeps the scaled total below the
  // maximum range. The step is the distance between marks: with 40 of them a total of 1000 gives
  // 25, and a total of 30 would give 0, which is raised to 1. The last member, the next mark, is
  // filled in below.
  progressState_ = {total, total / kMaxProgressRange + 1, std::max(total / kProgressMarks, 1), 0};
  progressState_.nextMark = progressState_.step;
  // With a total of 0 the range is 0 to 0, which Qt draws as a busy indicator without a value.
  progress_->setRange(0, total / progressState_.divisor);
  progress_->setValue(0);
  progress_->show();
  statusBar_->SetPane0Locked(text);
  return true;
}

// The window system runs first, so that the program stays alive during a long step.
void CMainFrame::StepProgress(int position) {
  // Events are handled at every call, even between marks, but only on the frame's own thread.
  // Handlers can run inside this call, so a caller must be ready for state to change across it.
  if (QThread::currentThread() == thread()) QCoreApplication::processEvents();
  // The pointer is tested after the events have run, because one of them may have ended the
  // progress.
  if (position < progressState_.nextMark || !progress_) return;
  progress_->setValue(position / progressState_.divisor);
  // The cap at the total makes the last position move the bar. With a total of 1000 and a step of
  // 25, a call at 990 would put the next mark at 1015, which is never reached; it becomes 1000.
  progressState_.nextMark = std::min(progressState_.total, position + progressState_.step);
}

void CMainFrame::EndProgress() {
  // Ending without a running display is allowed, and the destructor relies on this.
  if (!progress_) return;
  progress_->setValue(progressState_.total / progressState_.divisor);
  delete progress_;
  statusBar_->SetPane0Unlocked(QString());
}

// ---- Clock ----------------------------------------------------------------------------------

void CMainFrame::UpdateClock() {
  const QTime now = app_->clock().now().time();
  // Called on each refresh as well as by the timer, so it leaves early until the minute changes.
  if (now.hour() == lastClockHour_ && now.minute() == lastClockMinute_) return;
  lastClockHour_ = now.hour();
  lastClockMinute_ = now.minute();
  // Hours above 12 are reduced by 12 and noon stays 12: 15:07 becomes "3:07 pm" and 12:30 becomes
  // "12:30 pm".
  const int hour = lastClockHour_ > 12 ? lastClockHour_ - 12 : lastClockHour_;
  const QString suffix = lastClockHour_ < 12 ? QStringLiteral("am") : QStringLiteral("pm");
  QString text = QStringLiteral("%1:%2 %3")
                     .arg(hour)
                     .arg(lastClockMinute_, 2, 10, QLatin1Char('0'))
                     .arg(suffix);
  // A one-digit hour gives seven characters, as in "3:07 pm". The space in front brings it to the
  // eight of "12:30 pm".
  if (text.size() <= 7) text.prepend(u' ');
  statusBar_->SetPaneText(CTARPOStatBar::kClockPane, text);
}

void CMainFrame::OnTimer() {
  UpdateClock();
  if (firstTimerDone_) return;
  // Set before the call, so that a tick arriving while the check handles events does not start a
  // second one. Tying the check to the first tick delays it until events are being handled.
  firstTimerDone_ = true;
  app_->CheckForUpdates(false);
}

// ---- Window commands ------------------------------------------------------------------------

void CMainFrame::CloseFindAndReplace(bool hideStatus) {
  if (hideStatus && windows_) windows_->statusWindow()->hide();
  for (QWidget *window : QApplication::topLevelWidgets()) {
    const QString title = window->windowTitle();
    if (title != QLatin1String("Find") && title != QLatin1String("Replace")) continue;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
      // Rejecting ends a dialog by its cancel path, which also finishes a dialog that is being run
      // modally.
      dialog->reject();
    } else {
      window->close();
    }
  }
}

// The command window never asks to be saved; a window whose save question was cancelled stays,
// and with it the rest.
void CMainFrame::OnCloseAll() {
  CloseFindAndReplace(true);
  for (QMdiSubWindow *window : mdi_->subWindowList()) {
    auto *frame = qobject_cast<CChildFrame *>(window);
    if (frame && frame->isCommandWindow() && frame->widget()) {
      // Clearing the modified mark beforehand is what keeps the command window from asking.
      frame->widget()->setWindowModified(false);
    }
  }
  QMdiSubWindow *previous = nullptr;
  while (QMdiSubWindow *active = ActiveChildFrame()) {
    // Meeting the same window twice in a row means that closing it had no effect, and going on
    // would loop for ever.
    if (active == previous) break;
    previous = active;
    active->close();
    QCoreApplication::processEvents();
    // A window still listed has refused to close, so the loop ends and does not ask again. The
    // pointer may refer to a destroyed window by now; it is only compared here, not followed.
    if (mdi_->subWindowList().contains(active)) break;
  }
}

// The active window closes as its close box would close it (a model may ask to be saved).
void CMainFrame::OnFileClose() {
  if (QMdiSubWindow *active = ActiveChildFrame()) active->close();
}

void CMainFrame::OnTile() {
  // The dialog is made at first use and kept, with the frame as its parent.
  if (!tileDialog_) tileDialog_ = new CTileDlg(app_->help(), this);
  if (tileDialog_->exec() == QDialog::Accepted) tileDialog_->tile(mdi_);
}

// One entry a window, numbered in the order they were opened, the active one checked; choosing
// one brings its window to the top.
void CMainFrame::fillWindowList(QMenu *menu) {
  const QString windowEntry = QStringLiteral("window");
  // Entries from the last opening are known by the tag in their data. The loop runs over a copy of
  // the action list, so deleting an action, which also takes it out of the menu, does not disturb
  // it.
  for (QAction *action : menu->actions()) {
    if (action->data().toString() == windowEntry) delete action;
  }
  const QList<QMdiSubWindow *> windows = mdi_->subWindowList();
  if (windows.isEmpty()) return;
  if (menu->actions().isEmpty() || !menu->actions().back()->isSeparator()) {
    // The separator carries the tag too, so it disappears with the entries when the list is
    // rebuilt.
    menu->addSeparator()->setData(windowEntry);
  }
  for (qsizetype k = 0; k < windows.size(); ++k) {
    QMdiSubWindow *window = windows[k];
    // The first nine windows get their digit as a mnemonic, "&1" to "&9". From the tenth on the
    // number is plain, as a mnemonic is a single character.
    const QString number = k < 9 ? QStringLiteral("&%1").arg(k + 1) : QString::number(k + 1);
    QAction *entry = menu->addAction(number + u' ' + window->windowTitle());
    entry->setData(windowEntry);
    entry->setCheckable(true);
    entry->setChecked(window == mdi_->activeSubWindow());
    // The entry outlives the opening of the menu, and its window may be closed and destroyed in
    // the meantime. The QPointer turns null then, and choosing the entry does nothing.
    connect(entry, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
      if (window) mdi_->setActiveSubWindow(window);
    });
  }
}

// The window just below the active one comes to the top, and the active one goes to the bottom.
void CMainFrame::OnSendToBack() {
  QMdiSubWindow *active = ActiveChildFrame();
  const QList<QMdiSubWindow *> stack = mdi_->subWindowList(QMdiArea::StackingOrder);
  if (!active || stack.size() < 2) return;
  const qsizetype index = stack.indexOf(active);
  // The stack runs from bottom to top. With A, B, C and C active, index 2 leads to B; B is raised
  // and C lowered, which leaves C, A, B. An active window already at the bottom wraps round to the
  // top one.
  QMdiSubWindow *next = stack.at(index > 0 ? index - 1 : stack.size() - 1);
  mdi_->setActiveSubWindow(next);
  active->lower();
  int kind = 0;
  // The focus has to follow the new window, because several enabling rules ask where it is.
  if (QWidget *view = GetActiveChildView(mdi_, &kind)) view->setFocus();
}

void CMainFrame::OnDatabaseUserInfo() {
  CDBUserDlg dialog(app_->engine().state(), app_->help(), this);
  dialog.exec();
}

void CMainFrame::OnStatusWindow() {
  if (!windows_) return;
  CStatDlg *status = windows_->statusWindow();
  status->setVisible(!status->isVisible());
}

// Greying leaves each command's own state alone: the buttons only look and act disabled.
void CMainFrame::SetToolbarGreyed(bool enabled) {
  // The argument is the enabled state: false greys the buttons, true brings them back.
  toolBar_->setEnabled(enabled);
}

// ---- Help -----------------------------------------------------------------------------------

void CMainFrame::WinHelp(int context) {
  app_->WinHelp(HelpTopicOfContext(context));
}

void CMainFrame::enterContextHelpMode() {
  contextHelpMode_ = true;
  // Actions without a handler are enabled as well. UpdateCommandUI leaves them so while the flag
  // is set, which is why the flag comes first.
  for (QAction *action : std::as_const(actions_)) action->setEnabled(true);
  // Override cursors form a stack, so this call must be matched by exactly one restore in
  // endContextHelpMode.
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  qApp->installEventFilter(this);
}

void CMainFrame::endContextHelpMode() {
  contextHelpMode_ = false;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

void CMainFrame::leaveContextHelpMode() {
  endContextHelpMode();
  // The flag is already cleared here, so this refresh restores the enabling that the mode had
  // overruled.
  UpdateCommandUI();
}

// F1 in an open menu asks for the help of its highlighted command.
bool CMainFrame::isMenuHelpKey(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto *key = static_cast<QKeyEvent *>(event);
  auto *menu = qobject_cast<QMenu *>(watched);
  if (!menu || key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  const QAction *active = menu->activeAction();
  // A lookup from action back to number. Submenu titles and the entries of the window list are not
  // in the map and give 0, and F1 is then left to the menu.
  const int command = active ? actions_.key(const_cast<QAction *>(active), 0) : 0;
  if (command == 0) return false;
  // A submenu and its parents are separate popups, so closing repeats until none is open. The help
  // is opened only after that.
  for (QWidget *popup = QApplication::activePopupWidget(); popup;
       popup = QApplication::activePopupWidget()) {
    popup->close();
  }
  WinHelp(command::kCommandHelpBase + command);
  return true;
}

// In context-help mode Escape leaves the mode, and a click outside the menus and the toolbar
// asks for the help of the frame; neither reaches its window.
bool CMainFrame::isContextHelpInput(QObject *watched, QEvent *event) {
  // While a popup is open Escape is left to it, so the key closes the menu and the mode goes on.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
      !QApplication::activePopupWidget()) {
    leaveContextHelpMode();
    return true;
  }
  // The filter sits on the application and sees the events of objects that are not widgets, so the
  // type is tested before the cast below.
  if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
  const auto *widget = static_cast<QWidget *>(watched);
  const bool commandArea = qobject_cast<const QMenu *>(widget) ||
                           qobject_cast<const QMenuBar *>(widget) || toolBar_->isAncestorOf(widget);
  // Clicks on menus and toolbar buttons must get through, since they trigger the command whose
  // help OnCommand then shows.
  if (commandArea) return false;
  leaveContextHelpMode();
  WinHelp(kFrameHelpContext);
  return true;
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event) {
  // The F1 test comes first and applies in either mode. Returning true consumes the event, so the
  // menu or window it was meant for does not get it.
  if (isMenuHelpKey(watched, event)) return true;
  if (contextHelpMode_ && isContextHelpInput(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

// ---- Frame events ---------------------------------------------------------------------------

// The prompt of a highlighted command goes to the message pane (unless it is locked); the idle
// prompt reads "Ready" while no solve runs, and empties the pane during one.
bool CMainFrame::event(QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    showIdlePrompt(static_cast<QStatusTipEvent *>(event)->tip());
    // The event counts as handled, which keeps QMainWindow from writing the tip to the status bar
    // in its own way.
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::showIdlePrompt(const QString &tip) {
  // An empty tip is what arrives when the highlight leaves a command.
  if (!tip.isEmpty()) {
    statusBar_->SetMessageText(tip);
  } else {
    statusBar_->SetMessageText(solveRunning_ ? QString() : QLatin1String(kIdlePrompt));
  }
}

void CMainFrame::ShowBusyError() {
  ReportFrontEndError(frontend_error::kBusy);
}

// Closing is refused while the engine is busy; otherwise every document window is closed (each
// may ask to be saved, and a cancelled question keeps the frame), the clock stops and the
// engine's wait for input is asked to end.
void CMainFrame::closeEvent(QCloseEvent *event) {
  if (!app_->IsEngineIdle()) {
    event->ignore();
    ShowBusyError();
    return;
  }
  mdi_->closeAllSubWindows();
  // Windows that are left show that a close was refused. The Find, Replace and status windows are
  // closed only after this test, so a cancelled exit leaves them open.
  if (!mdi_->subWindowList().isEmpty()) {
    event->ignore();
    return;
  }
  // The tool windows go with the frame: a status window left open would keep the program alive.
  CloseFindAndReplace(true);
  clockTimer_.stop();
  stopRequested_ = true;
  event->accept();
  emit quitRequested();
}

// The loop runs once: a second queued call (a re-posted start) finds it entered already. Without
// a loop the program runs on Qt's event loop alone and ends when its main window closes.
void CMainFrame::runEngine() {
  if (engineLoopEntered_) return;
  // Set before the loop is entered, because the loop can handle events and so deliver the second
  // call while it is still running. It is also set when there is no loop, so one supplied later
  // would not be run.
  engineLoopEntered_ = true;
  if (!engineLoop_) return;
  engineLoop_();
  // Emitted only after a loop has really run and returned.
  emit engineLoopEnded();
}
