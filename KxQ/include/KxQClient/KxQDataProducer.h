#ifndef KXQDATAPRODUCER_H
#define KXQDATAPRODUCER_H

#include <QMutex>
#include <QObject>

/// Base of the producers that keep one data subject filled from a robot.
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

private:
  QMutex myMutex;
};

#endif // KXQDATAPRODUCER_H
