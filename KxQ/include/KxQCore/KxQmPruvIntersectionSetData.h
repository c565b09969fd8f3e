#ifndef KXQMPRUVINTERSECTIONSETDATA_H
#define KXQMPRUVINTERSECTIONSETDATA_H

#include "KxQCore/KxQPoly3dData.h"

#include <vector>

/// 3-D points where light rays from two readings meet, each with the
/// readings it came from.
class KxQmPruvIntersectionSetData : public KxQPoly3dData
{
  Q_OBJECT

public:
  /// A reading and the index within it; (-1, -1) when unset.
  struct SourceReading
  {
    int myReadingNumber = -1;
    int myIndex = -1;

    SourceReading() = default;
    SourceReading(int readingNumber, int index) : myReadingNumber(readingNumber), myIndex(index) {}
    bool isSet() const { return myReadingNumber != -1 && myIndex != -1; }
    bool operator==(const SourceReading &other) const
    {
      return myReadingNumber == other.myReadingNumber && myIndex == other.myIndex;
    }
  };
  typedef std::vector<SourceReading> SourceReadings;

  KxQmPruvIntersectionSetData();

  void appendPoints(const QVector<QPoint> &points) override;
  void setPoints(const QVector<QPoint> &points) override;
  void setPoints3d(const std::vector<QVector3D> &points) override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual int number();
  virtual void setNumber(int number);
  virtual int count();
  /// One source per point in readings1, and in readings2 as many or none;
  /// otherwise false and nothing changes. Posts no notification.
  virtual bool setPoints3d(const std::vector<QVector3D> &points, const SourceReadings &readings1);
  virtual bool setPoints3d(const std::vector<QVector3D> &points, const SourceReadings &readings1,
                           const SourceReadings &readings2);

  SourceReading sourceReading1(int index);
  SourceReading sourceReading2(int index);
  SourceReadings sourceReadings1();
  SourceReadings sourceReadings2();

protected:
  /// After the points changed in number every source is forgotten.
  void fitReadings();

  int myNumber;
  SourceReadings mySourceReadings1;
  SourceReadings mySourceReadings2;
};

#endif // KXQMPRUVINTERSECTIONSETDATA_H
