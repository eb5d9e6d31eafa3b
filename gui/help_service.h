// The program's help: a topic number (65,536 + command for commands, 131,072 + dialog for
// dialogs, the error topics of the error window) opens our own page "<topic>.html" from the help
// folder in a help window. A topic without a page shows the help window with a note that says so
// and a link to the contents (never a box that interrupts the user), and is reported through
// topicMissing.
#ifndef GUI_HELP_SERVICE_H
#define GUI_HELP_SERVICE_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

class HelpService : public QObject {
  Q_OBJECT

 public:
  explicit HelpService(QString folder, QObject *parent = nullptr);
  ~HelpService() override;

  // The page file of the topic (whether it exists or not).
  QString pageOf(int topic) const;
  // Shows the topic's page; false (topicMissing, and the note) when the folder has none.
  bool showTopic(int topic);
  // The help window, null until a page was shown.
  QTextBrowser *window() const { return window_; }
  const QString &folder() const { return folder_; }

 signals:
  void topicMissing(int topic);

 private:
  QTextBrowser *helpWindow();

  QString folder_;
  QPointer<QTextBrowser> window_;
};

#endif
