#ifndef KXQDATAPRODUCER_H
#define KXQDATAPRODUCER_H

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class KxClientBase;

/// Base of the producers that keep one data subject filled from a robot.
/// Life-cycle operations run on the GUI thread, packet handlers on the
/// thread that services the connection; the producer lock (recursive)
/// guards what both touch and is never held across a call into the
/// connection from the GUI thread.
///
/// The initialized flag lives here: handlers drop packets while it is
/// clear. startProduction sets it (markInitialized) once its subject is
/// attached and before it adds its first handler or sends its first
/// request, since the connection may be served already and a reply handled
/// before startProduction returns.
class KxQDataProducer : public QObject
{
  Q_OBJECT

public:
  explicit KxQDataProducer(QObject *parent = nullptr);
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
  static QString makeLogPrefix(KxClientBase *client, int robotId, const char *className);

  /// The producer lock, for std::lock_guard.
  QMutex &producerMutex() { return myMutex; }

  /// Whether the handlers take packets: set by startProduction before it
  /// asks for anything, cleared by producers that can start again.
  bool isInitialized() const { return myIsInitialized.load(); }
  /// Opens the handlers to packets; startProduction (or the request helper
  /// it hands the start to) calls it with the subject attached, before the
  /// first addHandler or request.
  void markInitialized() { myIsInitialized.store(true); }
  /// Closes them again (a stopped producer that may start anew).
  void clearInitialized() { myIsInitialized.store(false); }

private:
  QMutex myMutex;
  std::atomic<bool> myIsInitialized{false};
};

#endif // KXQDATAPRODUCER_H
