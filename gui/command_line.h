// CXCommandLineInfo: the program's own command-line switches, -o (model file to open), -l (log
// file) and -t (take file to run), each with its value attached to the letter in the same
// argument ("-o%f" from the desktop entry). Every other argument is left to the general parser.
#ifndef GUI_COMMAND_LINE_H
#define GUI_COMMAND_LINE_H

#include <QString>
#include <QStringList>

class CXCommandLineInfo {
 public:
  // Takes the arguments after the program's name. A switch starts with "-"; "/" would also begin
  // every absolute path here, so it introduces none. A later value of the same switch replaces
  // the earlier one; a value keeps its whole length.
  void Parse(const QStringList &arguments);

  const QString &modelFile() const { return modelFile_; }
  const QString &logFile() const { return logFile_; }
  const QString &takeFile() const { return takeFile_; }
  // The arguments that are none of the three switches, in their order.
  const QStringList &otherArguments() const { return others_; }

 private:
  // Stores the value of -o, -l or -t from the argument without its "-"; false for any other.
  bool ParseParam(const QString &parameter);

  QString modelFile_;
  QString logFile_;
  QString takeFile_;
  QStringList others_;
};

#endif
