#ifndef KXQCLIENTDISTANCEREMAININGDATA_H
#define KXQCLIENTDISTANCEREMAININGDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

/// The distance remaining to the goal: of the robot itself (one entry, no
/// robot names), or of every robot behind a central server.
class KxQClientDistanceRemainingData : public KxQDataSubject
{
  Q_OBJECT

public:
  KxQClientDistanceRemainingData(int robotId, QObject *producer);
  ~KxQClientDistanceRemainingData() override;

  int robotId() const override;
  QMutex *mutex() override;

  /// The goal text of a robot (or the only one); false and unchanged when
  /// there is none.
  virtual bool getGoalText(QString *goalText, const QString &robotName);
  virtual bool getDistance(int *distance, const QString &robotName);
  virtual void setDistance(const QString &goalText, int distance);
  virtual void setDistances(const QStringList &robotNames, const QStringList &goalTexts,
                            const QList<int> &distances);

private:
  /// Index of a robot's entry; -1 for none. Lock held.
  int indexOf(const QString &robotName, int listSize);
  void markAndPost();

  QMutex myMutex;
  int myRobotId;
  QStringList myRobotNames;
  QStringList myGoalTexts;
  QList<int> myDistances;
};

#endif // KXQCLIENTDISTANCEREMAININGDATA_H
