#ifndef KXQDATAPRODUCER_H
#define KXQDATAPRODUCER_H

#include <QMutex>
#include <QObject>
#include <QString>

class KxClientBase;

/// Base of the producers that keep one data subject filled from a robot.
/// Life-cycle operations run on the GUI thread, packet handlers on the
/// thread that services the connection; the producer lock (recursive)
/// guards what both touch and is never held across a call into the
/// connection from the GUI thread.
class KxQDataProducer : public QObject
{
  Q_OBJECT

public:
  explicit KxQDataProducer(QObject* parent = nullptr);
  ~KxQDataProducer() override;

  virtual bool classFlag();
  virtual void restartProduction();
  virtual void pauseProduction();
  virtual void resumeProduction();
  virtual void stopProduction() = 0;
  virtual bool isPaused();
  virtual void lock();
  virtual void unlock();

  /// Whether an interval asks the server for data: a period above 0, or -1
  /// for "whenever it changes". 0 and other negative values ask for nothing.
  static bool isRequestInterval(int interval);
  /// "<robot name>[<robot id>]: <className>::", the robot name empty when
  /// the connection has none.
  static QString makeLogPrefix(KxClientBase* client, int robotId, const char* className);

  /// The producer lock, for std::lock_guard.
  QMutex& producerMutex() { return myMutex; }

private:
  QMutex myMutex;
};

#endif // KXQDATAPRODUCER_H
