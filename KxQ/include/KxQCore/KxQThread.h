#ifndef KXQTHREAD_H
#define KXQTHREAD_H

#include <QThread>

/// Base of the Qt worker threads. When the application is about to quit the
/// quitting flag is set; the subclass's run() loop polls isQuitting() and ends.
/// Destroying a running thread sets the flag and waits for run() to end; a
/// subclass whose run() uses its own members stops it in its own destructor.
class KxQThread : public QThread
{
  Q_OBJECT

public:
  explicit KxQThread(QObject *parent = nullptr);
  ~KxQThread() override;

  virtual bool isQuitting();

public slots:
  virtual void handleQuit();

private:
  QAtomicInt myIsQuitting;
};

#endif // KXQTHREAD_H
