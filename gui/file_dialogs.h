// The program's file dialogs: CFileDialog2 (Qt's own dialog, not the desktop's, so that the MPS
// and log dialogs can carry their extra controls and look the same everywhere), the conversion
// of the filter strings ("Description|pattern|...|") to Qt's name filters, and the rule by which
// a typed file name follows a change of the file type.
#ifndef GUI_FILE_DIALOGS_H
#define GUI_FILE_DIALOGS_H

#include <QFileDialog>
#include <QStringList>
#include <functional>

class CFileDialog2 : public QFileDialog {
  Q_OBJECT

 public:
  // An open or save dialog (a save asks before overwriting) with the filter string, the filter
  // of `filterIndex` (1-based, as the filter string counts) chosen, and `path` as file name.
  CFileDialog2(bool open, const QString &title, const QString &path,
               const QString &defaultExtension, const QString &filter, int filterIndex,
               QWidget *parent = nullptr);
  // The 1-based index of the chosen filter.
  int chosenFilterIndex() const;
  // The dialog's grid, for the extra controls of the MPS and log dialogs.
  void addExtraRow(QWidget *controls);
  // A "&Help" button beside OK and Cancel, and F1, both calling showHelp.
  void addHelp(std::function<void()> showHelp);

 private:
  void followFileType(const QString &nameFilter);

  QStringList nameFilters_;
};

// "Description|pattern|..." as Qt's name filters "Description (pattern)".
QStringList qtNameFilters(const QString &filter);
// The file name after the type changed to `pattern`: the extension of a typed name with a file
// name and an extension becomes the pattern's, when the pattern is "*.x" with an extension of
// fewer than 5 characters (dot included) and the name holds no quote; else the name unchanged.
QString followedFileName(const QString &name, const QString &pattern);

#endif
