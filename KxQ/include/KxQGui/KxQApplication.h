#ifndef KXQAPPLICATION_H
#define KXQAPPLICATION_H

#include <QApplication>
#include <QPointer>
#include <QWidget>

/// The client's application object: delivers every event inside a
/// catch-all, and knows the main window and its document area.
class KxQApplication : public QApplication
{
  Q_OBJECT

public:
  KxQApplication(int &argc, char **argv);
  ~KxQApplication() override;

  /// The running application when it is a KxQApplication, else null.
  static KxQApplication *getIt();
  /// The main widget of getIt(), or null.
  static QWidget *getMainWidget();

  virtual QWidget *mainWidget();
  virtual void setMainWidget(QWidget *widget);
  virtual QWidget *documentArea();
  virtual void setDocumentArea(QWidget *area);

  /// Logs and swallows an exception thrown by an event handler; the event
  /// then counts as not handled.
  bool notify(QObject *receiver, QEvent *event) override;

  /// For the handler of an event a loop delivered (a timer, a posted
  /// event, a notifier): whether that loop is the top-level one, not a
  /// loop run from inside another event's handler (a map build that
  /// yields, a box's own loop), whose caller goes on once it returns.
  /// Also false in the handler of an event sent from another's. True
  /// where the application is not a KxQApplication.
  static bool isTopLevelTurn();

signals:
  void mainWidgetSet();

private:
  // Guarded: neither widget is owned, and a deleted one reads as null.
  QPointer<QWidget> myMainWidget;
  QPointer<QWidget> myDocumentArea;
};

#endif // KXQAPPLICATION_H
