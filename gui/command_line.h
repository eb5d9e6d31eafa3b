// CXCommandLineInfo: the program's own command-line switches, -o (model file to open), -l (log
// file) and -t (take file to run), each with its value attached to the letter in the same
// argument ("-o%f" from the desktop entry) or, when the letter stands alone, in the next argument
// ("-o model.tpo"). Every other argument is left to the general parser, whose first argument that
// is no switch names a file to open, as a file manager starts the program ("TARPO64_12 model.tpo").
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
  // The first argument that is no switch and no switch's value; empty when there is none.
  const QString &fileToOpen() const { return fileToOpen_; }
  // The arguments that are none of the three switches, in their order.
  const QStringList &otherArguments() const { return others_; }

 private:
  // Stores the value of -o, -l or -t from the argument without its "-"; false for any other. A
  // switch without a value takes `next` (when it is no switch itself) and sets *usedNext.
  bool ParseParam(const QString &parameter, const QString *next, bool *usedNext);

  QString modelFile_;
  QString logFile_;
  QString takeFile_;
  QString fileToOpen_;
  QStringList others_;
};

#endif
