#include "KxQArgModel/KxQArgDisplay.h"

#include <QtDebug>

KxQArgDisplay *KxQArgDisplay::getIt()
{
  static KxQArgDisplay *ourInstance = new KxQArgDisplay();
  return ourInstance;
}

KxQArgDisplay::KxQArgDisplay() : QObject(nullptr)
{
  myTypeTexts.insert(1, tr("Integer"));
  myTypeTexts.insert(2, tr("Double"));
  myTypeTexts.insert(3, tr("Text"));
  myTypeTexts.insert(4, tr("Boolean"));
  myTypeTexts.insert(6, tr("Description-Only"));
  myTypeTexts.insert(7, tr("Display-Only"));
  myTypeTexts.insert(8, tr("Separator"));
  myTypeTexts.insert(10, tr("List"));

  myPriorityTexts.insert(0, tr("Basic"));
  myPriorityTexts.insert(1, tr("Intermediate"));
  myPriorityTexts.insert(2, tr("Advanced"));
  myPriorityTexts.insert(3, tr("Expert"));
  myPriorityTexts.insert(4, tr("Factory"));
  myPriorityTexts.insert(5, tr("Calibration"));
}

KxQArgDisplay::~KxQArgDisplay()
{
  qDebug("KxQArgDisplay::~KxQArgDisplay()");
}

namespace
{
int keyOf(const QMap<qint32, QString> &map, const QString &text, int fallback)
{
  if (text.isEmpty())
    return fallback;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    if (it.value() == text)
      return it.key();
  return fallback;
}
} // namespace

int KxQArgDisplay::typeFromText(const QString &text)
{
  return keyOf(myTypeTexts, text, 0);
}

int KxQArgDisplay::priorityFromText(const QString &text)
{
  return keyOf(myPriorityTexts, text, 5);
}

QString KxQArgDisplay::priorityText(int priority)
{
  return myPriorityTexts.value(priority, QString(QLatin1String("")));
}

QString KxQArgDisplay::typeText(int type)
{
  return myTypeTexts.value(type, QString(QLatin1String("")));
}
