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

signals:
  void mainWidgetSet();

private:
  // Guarded: neither widget is owned, and a deleted one reads as null.
  QPointer<QWidget> myMainWidget;
  QPointer<QWidget> myDocumentArea;
};

#endif // KXQAPPLICATION_H
