#ifndef KXQPOLYDATA_H
#define KXQPOLYDATA_H

#include "KxQCore/KxQCoordDataSubject.h"

#include <QVector>

/// A map object made of any number of points, in order.
class KxQPolyData : public KxQCoordDataSubject
{
  Q_OBJECT

public:
  KxQPolyData(int robotId = 0, QObject *parent = nullptr, const char *objectName = nullptr,
              QObject *producer = nullptr, bool productionOnDemand = false);

  bool isPoly() override;
  KxQCoordDataSubject *clone(const char *newTag) override;

  virtual void appendPoints(const QVector<QPoint> &points);
  virtual void setPoints(const QVector<QPoint> &points);
};

#endif // KXQPOLYDATA_H
