#include "KxQMap/KxQMapUserPrefs.h"

#include <QCoreApplication>

KxQMapUserPrefs::KxQMapUserPrefs(const QString &group, bool readState, QObject *parent)
    : KxQUserPrefs(parent), myGroup(group.isEmpty() ? QStringLiteral("/MapPrefs") : group),
      myBackgroundColor(Qt::white), myGridColor(Qt::gray)
{
  if (readState)
  {
    this->readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQMapUserPrefs::~KxQMapUserPrefs() = default;

bool KxQMapUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const KxQMapUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myGroup = prefs->myGroup;
  myBackgroundColor = prefs->myBackgroundColor;
  myGridColor = prefs->myGridColor;
  return true;
}

KxQUserPrefs *KxQMapUserPrefs::clone()
{
  auto *copy = new KxQMapUserPrefs(myGroup, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQMapUserPrefs::createDefault()
{
  return new KxQMapUserPrefs(myGroup, false);
}

QString KxQMapUserPrefs::settingsGroup()
{
  return myGroup;
}

void KxQMapUserPrefs::doSaveState(QSettings *) {}

void KxQMapUserPrefs::doReadState(QSettings *) {}

QColor KxQMapUserPrefs::backgroundColor()
{
  return myBackgroundColor;
}

QColor KxQMapUserPrefs::gridColor()
{
  return myGridColor;
}

void KxQMapUserPrefs::setBackgroundColor(QColor color)
{
  if (color == myBackgroundColor)
    return;
  myBackgroundColor = color;
  emit backgroundColorChanged(color);
}

void KxQMapUserPrefs::setGridColor(QColor color)
{
  if (color == myGridColor)
    return;
  myGridColor = color;
  emit gridColorChanged(color);
}
