/*
 * Carries out the application-wide menu commands and keeps the recent-file list in a settings
 * file. Register gives the frame a handler for each command, and the handlers work through the
 * app, frame and host passed to the constructor. Opening and importing share their steps: a lone
 * blank window is found first, it is deleted only once the file has been read, and the name goes
 * to RecentFileList, which saves itself on every Add. The log file is owned here while the host
 * holds a plain pointer to it, so the host is told before an old file is destroyed.
 */
#include "gui/app_commands.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <cstring>
#include <new>
#include <string>

#include "gui/app_dialogs.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/engine_host.h"
#include "gui/front_end_errors.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/model_commands.h"
#include "gui/model_window.h"
#include "gui/rich_text_bridge.h"
#include "gui/tarpo_app.h"
#include "gui/text_document.h"
#include "gui/text_view.h"
#include "tarpf.h"

namespace {

// Pairs of description and pattern, counted from 1. kScriptFilter (4) and kAllFilesFilter (6) are
// positions in this list, so a new entry before either one means changing the constant too.
constexpr char kTakeFilter[] =
    "Tarpo Models (*.qx4)|*.qx4|Tarpo Text Models (*.tpo)|*.tpo|Tarpo Data (*.tdt)|*.tdt|Tarpo "
    "Script (*.tsx)|*.tsx|Tarpo Report (*.qxr)|*.qxr|All Files (*.*)|*.*||";
constexpr char kEnginePrompt[] = ": ";

// The menu that holds the action.
QMenu *menuOf(QAction *action) {
  // An action can sit in toolbars as well as menus; the first menu found is taken, and null means
  // it is in none. The action itself must not be null.
  for (QObject *holder : action->associatedObjects()) {
    if (auto *menu = qobject_cast<QMenu *>(holder)) return menu;
  }
  return nullptr;
}

void putText(CTextDoc *document, const QString &text) {
  CTextView *view = document->GetEditorView();
  // setPlainText also drops the undo history, so Undo cannot take an imported model back to an
  // empty window.
  view->setPlainText(text);
  view->ResetTextFormat();
}

}  // namespace

namespace {

constexpr char kRecentGroup[] = "Recent File List";

}  // namespace

QString RecentFileList::SettingsFile() {
  // Set but empty differs from not set: the empty name is returned, and Load and Save then touch
  // no file.
  if (qEnvironmentVariableIsSet("TARPO64_12_SETTINGS_FILE")) {
    return qEnvironmentVariable("TARPO64_12_SETTINGS_FILE");
  }
  // This QSettings object is built only to ask Qt where the user's file lies; nothing is read or
  // written through it.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarpo"),
                   QStringLiteral("TARPO64_12"))
      .fileName();
}

void RecentFileList::Load(const QString &settingsFile) {
  settingsFile_ = settingsFile;
  files_.clear();
  if (settingsFile_.isEmpty()) return;
  QSettings settings(settingsFile_, QSettings::IniFormat);
  settings.beginGroup(QLatin1String(kRecentGroup));
  // Gaps and repeats are closed up: File1=a, File2 empty, File3=a, File4=b loads as a, b. The file
  // itself stays as it is until the next Add.
  for (int k = 1; k <= kSize; ++k) {
    const QString path = settings.value(QStringLiteral("File%1").arg(k)).toString();
    if (!path.isEmpty() && !files_.contains(path)) files_.append(path);
  }
}

void RecentFileList::Add(const QString &path) {
  // Removing first makes a known name move up instead of appearing twice: with a, b, c, d, adding
  // c gives c, a, b, d, while adding e gives e, a, b, c and drops d.
  files_.removeAll(path);
  files_.prepend(path);
  while (files_.size() > kSize) files_.removeLast();
  Save();
}

void RecentFileList::Save() const {
  if (settingsFile_.isEmpty()) return;
  QSettings settings(settingsFile_, QSettings::IniFormat);
  // The old group goes first, because Load may have shortened the list. File1=a, File2=a, File3=b,
  // File4=b loads as a, b; adding c then writes three entries, and the old File4 would otherwise
  // remain.
  settings.remove(QLatin1String(kRecentGroup));
  settings.beginGroup(QLatin1String(kRecentGroup));
  for (qsizetype k = 0; k < files_.size(); ++k) {
    settings.setValue(QStringLiteral("File%1").arg(k + 1), files_[k]);
  }
}

// The frame becomes the QObject parent and so deletes this object with itself. The list is loaded
// before any Add can run, since Save writes nothing while settingsFile_ is empty.
ApplicationCommands::ApplicationCommands(CTARPOApp *app, CMainFrame *frame, CEngineHost *host)
    : QObject(frame), app_(app), frame_(frame), host_(host) {
  recent_.Load(RecentFileList::SettingsFile());
}

ApplicationCommands::~ApplicationCommands() {
  // logFile_ is destroyed right after this body, so the host must let go of it here. A log that
  // the host got from elsewhere is left alone, and a host that is not null must still exist.
  if (host_ && host_->logFile() == logFile_.get()) host_->setLogFile(nullptr);
}

void ApplicationCommands::Register() {
  using namespace command;
  frame_->setCommandHandler(kFileNewDialog, [this] { OnFileNew(); });
  frame_->setCommandHandler(kTakeCommands, [this] { OnTakeCommands(); });
  frame_->setCommandHandler(kImportScript, [this] { OnImportScript(); });
  frame_->setCommandHandler(kImportMps, [this] { OnImportMps(); });
  frame_->setCommandHandler(kLogOutput, [this] { OnLogOutput(); });
  frame_->setCheckedRule(kLogOutput, [this] { return logFile_ != nullptr; });
  frame_->setCommandHandler(kCommandWindow, [this] {
    if (!ShowCommandWindow(true)) ReportFrontEndError(frontend_error::kNoWindow);
  });
  frame_->setCommandHandler(kExit, [this] { OnExit(); });
  frame_->setCommandHandler(kPrintSetup, [this] { OnPrintSetup(); });
  frame_->setCommandHandler(kPrint, [this] { OnPrint(); });
  connect(app_, &CTARPOApp::exitRequested, this, &ApplicationCommands::OnExit);
  // The Exit action must already be in its menu when this runs, or the recent files are never
  // listed.
  if (QMenu *file = menuOf(frame_->action(kExit))) {
    connect(file, &QMenu::aboutToShow, this, &ApplicationCommands::UpdateRecentFileMenu);
  }
  connect(app_, &CTARPOApp::openDocumentRequested, this,
          [this](const QString &path) { OpenDocumentFile(path); });
}

// The entries and a separator of their own go just above Exit.
void ApplicationCommands::UpdateRecentFileMenu() {
  QAction *exit = frame_->action(command::kExit);
  QMenu *file = menuOf(exit);
  if (!file) return;
  // The entries are built afresh each time the menu opens. Deleting a QAction also takes it out of
  // the menu, so no old entry stays behind.
  qDeleteAll(recentActions_);
  recentActions_.clear();
  const QStringList &files = recent_.files();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    // The number is filled in first and the path last, so a percent sign followed by a digit in a
    // path is not taken for a placeholder.
    auto *entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), file);
    entry->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
    // The path is captured by value, because opening the file reorders the list that it came from.
    connect(entry, &QAction::triggered, this, [this, path] { OpenDocumentFile(path); });
    // Each entry goes directly before Exit and so after the ones already inserted: files a and b
    // give "1 a", "2 b", the separator, then Exit.
    file->insertAction(exit, entry);
    recentActions_.append(entry);
  }
  if (files.isEmpty()) return;
  auto *separator = new QAction(file);
  separator->setSeparator(true);
  file->insertAction(exit, separator);
  recentActions_.append(separator);
}

CTextDoc *ApplicationCommands::CreateDocumentOfKind(int kind) {
  CChildFrame *window = OpenModelWindow(frame_, kind);
  if (!window) return nullptr;
  // OpenDocumentFile returns the active document after an import, so it relies on this activation.
  frame_->mdiArea()->setActiveSubWindow(window);
  return DocumentOfWindow(window);
}

// The one window open is an untitled model window with no text.
QMdiSubWindow *ApplicationCommands::replaceableWindow() const {
  const QList<QMdiSubWindow *> windows = frame_->mdiArea()->subWindowList();
  if (windows.size() != 1) return nullptr;
  CTextDoc *document = DocumentOfWindow(windows.front());
  // The null check comes first because the later tests use the document. Only the text counts, not
  // the modified mark: a window whose typing was deleted again can be replaced.
  const bool replaceable = document && IsModelDocumentKind(document->kind()) &&
                           document->pathName().isEmpty() &&
                           document->GetEditorView()->document()->isEmpty();
  return replaceable ? windows.front() : nullptr;
}

void ApplicationCommands::closeReplaced(QMdiSubWindow *window) {
  if (!window) return;
  // The window is deleted directly, not closed, so no close event runs that could ask about
  // saving. That suits only windows from replaceableWindow, which hold no text.
  frame_->mdiArea()->removeSubWindow(window);
  delete window;
}

CTextDoc *ApplicationCommands::OpenDocumentFile(const QString &path) {
  const QString extension = GetExtensionLower(path);
  if (extension == QLatin1String("mps") || extension == QLatin1String("mpi")) {
    ImportMpsModel(path, extension == QLatin1String("mps") ? kModelFileMps : kModelFileMpi);
    // The import's result is not looked at, so after a refused file this is whichever document was
    // active before, or null.
    return GetActiveChildDocument(frame_);
  }
  CTARPOStatBar *panes = frame_->statusPanes();
  panes->SetPaneText(CTARPOStatBar::kMessagePane, QStringLiteral("Reading document..."));
  // This has to be asked before the file is opened: with the new window there would be two, and
  // none would count as replaceable.
  QMdiSubWindow *replaced = replaceableWindow();
  // A directory or a missing name ends in the same error as a file that cannot be read, without a
  // window being tried.
  CTextDoc *document = QFileInfo(path).isFile() ? OpenModelFile(frame_, path) : nullptr;
  if (!document) {
    panes->SetPaneText(CTARPOStatBar::kMessagePane, QString());
    ReportFrontEndError(frontend_error::kOpenFile, path);
    return nullptr;
  }
  recent_.Add(document->pathName());
  // Only now is the blank window given up; after a failed open it is still there.
  closeReplaced(replaced);
  auto *window = qobject_cast<QMdiSubWindow *>(document->parent());
  frame_->mdiArea()->setActiveSubWindow(window);
  // The replaced window is already gone from the count, so a file opened over a blank window also
  // lands in the top left corner.
  if (frame_->CountDocumentWindows() == 1 && !window->isMaximized()) window->move(0, 0);
  panes->SetPaneText(CTARPOStatBar::kMessagePane, QString());
  return document;
}

bool ApplicationCommands::ImportMpsModel(const QString &path, int format) {
  EngineState &engine = app_->engine();
  QMdiSubWindow *replaced = replaceableWindow();
  const QByteArray name = path.toLocal8Bit();
  const auto nameLength = static_cast<int32_t>(name.size());
  const int32_t kind = format;
  const int32_t layout = app_->m_mpsFixedFormat != 0 ? kMpsLayoutFixed : kMpsLayoutFree;
  int32_t result = 0;
  LOADMPFILE(engine.work(), engine.state(), name.constData(), &nameLength, &kind, &layout, &result);
  // Returning here, before closeReplaced, keeps the blank window when the engine refuses the file.
  if (result != kLoadDone) return false;
  int32_t size = 0;
  GETMODELSIZE(engine.work(), engine.state(), &size);
  std::string text;
  try {
    // At least one byte is allocated, so a reported size of 0 still gives GETMODEL a buffer to
    // write to.
    text.assign(static_cast<size_t>(std::max(size, 1)), '\0');
  } catch (const std::bad_alloc &) {
    ReportFrontEndError(frontend_error::kNoMemory);
    return false;
  }
  GETMODEL(engine.work(), engine.state(), text.data(), &size);
  // Cuts the text at its first zero byte: a buffer of 100 holding 60 characters and then a zero
  // becomes 60 long. A completely filled buffer keeps its size, since the string ends itself with
  // a zero.
  text.resize(std::strlen(text.c_str()));
  closeReplaced(replaced);
  CTextDoc *document = CreateDocumentOfKind(kRichModelKind);
  if (!document) return false;
  QString modelPath = path;
  ReplaceExtension(&modelPath, QStringLiteral(".qx4"));
  document->setPathName(modelPath);
  document->RefreshTitle();
  putText(document, EditorTextOfEngine(text));
  // Set after the text is in, because the model exists only in the window so far: nothing has been
  // written under the .qx4 name.
  document->GetEditorView()->document()->setModified(true);
  // The imported file is listed, not the .qx4 name, so choosing the entry runs the import again.
  recent_.Add(QFileInfo(path).absoluteFilePath());
  return true;
}

bool ApplicationCommands::OpenLogFile(const QString &path, bool append) {
  auto file = std::make_unique<QFile>(path);
  const QIODevice::OpenMode mode =
      QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
  if (!file->open(mode)) {
    ReportFrontEndError(frontend_error::kLogOpen);
    return false;
  }
  // The host switches to the new file before the next line destroys the previous one; in the other
  // order it would briefly point to a deleted file.
  if (host_) host_->setLogFile(file.get());
  logFile_ = std::move(file);
  return true;
}

// A second Log Output closes the log without asking anything.
void ApplicationCommands::OnLogOutput() {
  if (logFile_) {
    if (host_) {
      // Flushing comes while the host still has the log, and the file is destroyed only after the
      // host has dropped it.
      host_->FlushOutput();
      host_->setLogFile(nullptr);
    }
    logFile_.reset();
    return;
  }
  QString path;
  if (!app_->AskLogFile(&path)) return;
  OpenLogFile(path, app_->m_appendLog);
}

bool ApplicationCommands::ShowCommandWindow(bool withPrompt) {
  if (!frame_ || !host_) return false;
  // An existing window is only brought forward; it gets no second prompt, whatever withPrompt
  // says.
  if (CTextDoc *existing = host_->FindCommandWindowDocument()) {
    frame_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(existing->parent()));
    return true;
  }
  CTextDoc *document = host_->ShowCommandWindow();
  if (!document) return false;
  document->setTitleBase(QStringLiteral("Command"));
  document->RefreshTitle();
  CTextView *view = document->GetEditorView();
  if (withPrompt) view->AppendOutputText(QLatin1String(kEnginePrompt));
  view->moveCursor(QTextCursor::End);
  frame_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parent()));
  return true;
}

// A document's question answered No is not asked again when its window then closes.
bool ApplicationCommands::saveAllModified() {
  // Two passes, so that Cancel undoes nothing: if the third document's question is cancelled, the
  // first two still carry their modified marks. The marks are cleared only when every document has
  // agreed.
  const QList<QMdiSubWindow *> windows = frame_->mdiArea()->subWindowList();
  for (QMdiSubWindow *window : windows) {
    CTextDoc *document = DocumentOfWindow(window);
    if (document && !document->SaveModified()) return false;
  }
  for (QMdiSubWindow *window : windows) {
    if (CTextDoc *document = DocumentOfWindow(window)) {
      document->GetEditorView()->document()->setModified(false);
    }
  }
  return true;
}

// The frame is only closed here; it is destroyed once the engine's loop has returned, so the
// loop never runs on a frame that is gone.
void ApplicationCommands::OnExit() {
  if (!app_->IsEngineIdle()) {
    ReportFrontEndError(frontend_error::kBusy);
    return;
  }
  if (!saveAllModified()) return;
  // The model is released only after the last chance to cancel, so a cancelled Exit leaves the
  // engine's state untouched.
  RECOVR(app_->engine().work(), app_->engine().state());
  frame_->close();
}

void ApplicationCommands::OnFileNew() {
  const int format = CTARPOTolerances(app_->engine().state()).integer(CTARPOTolerances::kFilfmt);
  CFileNewDlg dialog(format, app_->help(), frame_);
  // The choice is negative when OK was pressed with no row selected; no document is made then.
  if (dialog.exec() != QDialog::Accepted || dialog.choice() < 0) return;
  CreateDocumentOfKind(CFileNewDlg::KindOfChoice(dialog.choice()));
}

void ApplicationCommands::takeChosenFile(const QString &title, int helpContext, int filterIndex) {
  // A busy engine makes the command do nothing, without a message, unlike Exit.
  if (!app_->IsEngineIdle()) return;
  QString path = lastFileName_;
  app_->RunFileDialog(true, &path, title, helpContext, QString(), filterIndex,
                      QLatin1String(kTakeFilter));
  // With no name there is nothing to take, and the name remembered from the last dialog stays.
  if (path.isEmpty()) return;
  lastFileName_ = path;
  app_->TakeFile(path);
}

void ApplicationCommands::OnTakeCommands() {
  takeChosenFile(QStringLiteral("Take Commands..."),
                 command::kCommandHelpBase + command::kTakeCommands, kScriptFilter);
}

void ApplicationCommands::OnImportScript() {
  takeChosenFile(QStringLiteral("Import ZUNKA File..."),
                 command::kCommandHelpBase + command::kImportScript, kAllFilesFilter);
}

QPrinter *ApplicationCommands::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

void ApplicationCommands::OnPrintSetup() {
  // The dialog writes its settings straight into the shared printer, where OnPrint finds them, so
  // its result needs no handling.
  QPageSetupDialog dialog(printer(), frame_);
  dialog.exec();
}

// The text is printed in its own fonts and colours, page after page at the printer's page size.
bool ApplicationCommands::OnPrint() {
  CTextDoc *document = GetActiveChildDocument(frame_);
  if (!document) return false;
  QPrintDialog dialog(printer(), frame_);
  // Printing the selection is offered only when some text is selected.
  dialog.setOption(QAbstractPrintDialog::PrintSelection,
                   document->GetEditorView()->textCursor().hasSelection());
  if (dialog.exec() != QDialog::Accepted) return false;
  document->GetEditorView()->print(printer());
  return true;
}

void ApplicationCommands::OnImportMps() {
  QString path;
  if (!app_->AskMpsImportFile(&path) || path.isEmpty()) return;
  lastFileName_ = path;
  ImportMpsModel(path, kModelFileMps);
}
