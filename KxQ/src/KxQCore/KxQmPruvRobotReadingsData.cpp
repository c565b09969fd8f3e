#include "KxQCore/KxQmPruvRobotReadingsData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"

#include <mutex>

namespace
{
typedef std::lock_guard<KxQDataSubject> Guard;
}

KxQmPruvRobotReadingsData::KxQmPruvRobotReadingsData(int readingNumber, bool excluded)
    : KxQPolyPlusPoseZData(0, nullptr, nullptr, nullptr, false), myReadingNumber(readingNumber),
      myIsExcluded(excluded)
{
}

bool KxQmPruvRobotReadingsData::isExcluded()
{
  Guard guard(*this);
  return myIsExcluded;
}

int KxQmPruvRobotReadingsData::readingNumber()
{
  Guard guard(*this);
  return myReadingNumber;
}

void KxQmPruvRobotReadingsData::setReadingNumber(int number)
{
  {
    Guard guard(*this);
    myReadingNumber = number;
  }
  postSubjectChanged();
}

void KxQmPruvRobotReadingsData::setTag(const QString &tag)
{
  {
    Guard guard(*this);
    const QString prefix = KxQReadingsTypeRegistry::findReadingsTypeName(myType, myIsExcluded);
    setReadingNumber(KxQReadingsTypeRegistry::parseObjectNumber(prefix, tag));
  }
  KxQPolyPlusPoseZData::setTag(tag);
}

KxQCoordDataSubject *KxQmPruvRobotReadingsData::clone(const char *newTag)
{
  return fillClone(new KxQmPruvRobotReadingsData(-1, false), newTag);
}

void KxQmPruvRobotReadingsData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQmPruvRobotReadingsData *targetReadings = dynamic_cast<KxQmPruvRobotReadingsData *>(target);
  if (!KXQ_ASSERT(targetReadings != NULL, "KxQCore/KxQmPruvRobotReadingsData"))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQPolyPlusPoseZData::copyDataTo(target, newTag);
  Guard guard(*this);
  {
    Guard targetGuard(*targetReadings);
    targetReadings->myIsExcluded = myIsExcluded;
  }
  if (newTag == nullptr || newTag[0] == '\0')
    targetReadings->setReadingNumber(myReadingNumber);
  else
  {
    targetReadings->setReadingNumber(-1);
    targetReadings->setTag(QString::fromUtf8(newTag));
  }
}
