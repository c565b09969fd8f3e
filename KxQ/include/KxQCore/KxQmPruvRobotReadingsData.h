#ifndef KXQMPRUVROBOTREADINGSDATA_H
#define KXQMPRUVROBOTREADINGSDATA_H

#include "KxQCore/KxQPolyPlusPoseData.h"

/// Where the robot was and which ceiling lights its camera saw. The reading
/// number follows the tag: the type's registered prefix and the number.
class KxQmPruvRobotReadingsData : public KxQPolyPlusPoseZData
{
  Q_OBJECT

public:
  KxQmPruvRobotReadingsData(int readingNumber = -1, bool excluded = false);

  /// Also reads the reading number from the tag.
  void setTag(const QString &tag) override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual bool isExcluded();
  virtual int readingNumber();
  virtual void setReadingNumber(int number);

protected:
  int myReadingNumber;
  bool myIsExcluded;
};

#endif // KXQMPRUVROBOTREADINGSDATA_H
