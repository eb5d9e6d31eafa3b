// The program's help: a topic number (65,536 + command for commands, 131,072 + dialog for
// dialogs, the error topics of the error window) opens our own page "<topic>.html" from the help
// folder in a help window. A topic without a page opens nothing and is only reported through
// topicMissing, so that a Help button never interrupts the user with a box.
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
  // Shows the topic's page; false (and topicMissing) when the folder has none.
  bool showTopic(int topic);
  // The help window, null until a page was shown.
  QTextBrowser *window() const { return window_; }
  const QString &folder() const { return folder_; }

 signals:
  void topicMissing(int topic);

 private:
  QString folder_;
  QPointer<QTextBrowser> window_;
};

#endif
