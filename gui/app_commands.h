// The commands the application handles whatever window is active: new documents (F2 and the
// File New dialog), opening a file by name (models, plain text, and MPS and MPI files, which are
// imported), Take Commands and the import of a script in take format, Log Output, the command
// window, Print Setup, Auto Update and Exit; and the recent-file list the opened files go into.
#ifndef GUI_APP_COMMANDS_H
#define GUI_APP_COMMANDS_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class CEngineHost;
class CMainFrame;
class CTARPOApp;
class CTextDoc;
class QAction;
class QFile;
class QMdiSubWindow;
class QPrinter;

// The files opened last, the newest first, each once (names compared as given, since file names
// are case-sensitive here), kept across runs in the program's settings file.
class RecentFileList {
 public:
  static constexpr int kSize = 4;
  // The program's settings file: TARPO64_12_SETTINGS_FILE when it is set (empty: none, the list
  // then lives for the run only), else the user's settings of the program.
  static QString SettingsFile();

  // Reads the list kept in `settingsFile` (none when it is empty); later changes are written
  // back to it.
  void Load(const QString &settingsFile);
  void Add(const QString &path);
  const QStringList &files() const { return files_; }

 private:
  void Save() const;

  QString settingsFile_;
  QStringList files_;
};

class ApplicationCommands : public QObject {
  Q_OBJECT

 public:
  // The script entry is chosen first by Take Commands, All Files by the import.
  static constexpr int kScriptFilter = 4;
  static constexpr int kAllFilesFilter = 6;

  ApplicationCommands(CTARPOApp *app, CMainFrame *frame, CEngineHost *host);
  ~ApplicationCommands() override;

  // Registers the frame's handlers of these commands.
  void Register();

  // A new document window of `kind`, empty, shown and active; null when it cannot be made.
  CTextDoc *CreateDocumentOfKind(int kind);

  // Opens the file: an MPS or MPI file (by its extension, in any case) is imported and the
  // active document returned; anything else opens in a new window, replacing a lone empty
  // untitled model window. Error 1006 and null when the file cannot be read.
  CTextDoc *OpenDocumentFile(const QString &path);
  // Imports the MPS (format 1) or MPI (2) file through the engine into a new, modified rich
  // model window titled by the file's base name, whose file is the same name ending in .qx4;
  // the imported file goes into the recent-file list. False when the engine refused the file
  // (it has reported why).
  bool ImportMpsModel(const QString &path, int format);
  // The output log: opened for writing (kept and continued with `append`, else emptied), error
  // 1005 when it cannot be; closed by the next Log Output command.
  bool OpenLogFile(const QString &path, bool append);
  void OnLogOutput();
  QFile *logFile() const { return logFile_.get(); }

  // The command window comes to the top, made when there is none (with `withPrompt`, holding
  // the engine's prompt); false when it cannot be.
  bool ShowCommandWindow(bool withPrompt);

  // Exit: refused with error 1003 while the engine is busy; every document may ask to be
  // saved (Cancel keeps the program); then the engine's model is released and the frame closes,
  // which ends the engine's wait for input, so the program ends once the engine's loop returns.
  void OnExit();
  void OnFileNew();
  void OnTakeCommands();
  void OnImportScript();
  void OnImportMps();
  // The printer's page setup, kept for the program's run.
  void OnPrintSetup();
  // Print: the print dialog over the printer of the page setup, then the text of the active text
  // window on its pages. False when nothing was printed.
  bool OnPrint();
  // The printer that Print Setup and Print share, made at the first use.
  QPrinter *printer();

  RecentFileList &recentFiles() { return recent_; }
  // The File menu lists the recent files above Exit ("&1 <path>", ...); choosing one opens it.
  void UpdateRecentFileMenu();
  // The name the Take, Import and MPS import dialogs chose last.
  const QString &lastFileName() const { return lastFileName_; }

 private:
  QMdiSubWindow *replaceableWindow() const;
  void closeReplaced(QMdiSubWindow *window);
  void takeChosenFile(const QString &title, int helpContext, int filterIndex);
  bool saveAllModified();

  CTARPOApp *app_;
  QPointer<CMainFrame> frame_;
  CEngineHost *host_;
  std::unique_ptr<QFile> logFile_;
  RecentFileList recent_;
  QList<QAction *> recentActions_;
  std::unique_ptr<QPrinter> printer_;
  QString lastFileName_;
};

#endif
