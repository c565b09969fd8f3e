#include "FWERobot/FWETeskTelnetDialogUserPrefs.h"

#include <QSettings>

FWETeskTelnetDialogUserPrefs::FWETeskTelnetDialogUserPrefs(const QString &subGroup, bool isRead,
                                                           QObject *parent, const char *name)
    : FWEDialogUserPrefs(subGroup, 700, 500, false, parent, name)
{
  if (isRead)
    readState();
}

FWETeskTelnetDialogUserPrefs::~FWETeskTelnetDialogUserPrefs() = default;

bool FWETeskTelnetDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWETeskTelnetDialogUserPrefs *>(other);
  if (prefs == nullptr || !FWEDialogUserPrefs::setPrefs(other))
    return false;
  setFavoritesVisible(prefs->myIsFavoritesVisible);
  return true;
}

KxQUserPrefs *FWETeskTelnetDialogUserPrefs::clone()
{
  auto *copy = new FWETeskTelnetDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWETeskTelnetDialogUserPrefs::createDefault()
{
  return new FWETeskTelnetDialogUserPrefs(QString(), false);
}

bool FWETeskTelnetDialogUserPrefs::isFavoritesVisible() const
{
  return myIsFavoritesVisible;
}

void FWETeskTelnetDialogUserPrefs::setFavoritesVisible(bool isVisible)
{
  if (myIsFavoritesVisible == isVisible)
    return;
  myIsFavoritesVisible = isVisible;
  emit prefsChanged();
}

void FWETeskTelnetDialogUserPrefs::doSaveState(QSettings *settings)
{
  FWEDialogUserPrefs::doSaveState(settings);
  settings->beginGroup(QStringLiteral("/Config"));
  settings->setValue(QStringLiteral("/isFavoritesVisible"), myIsFavoritesVisible);
  settings->endGroup();
}

void FWETeskTelnetDialogUserPrefs::doReadState(QSettings *settings)
{
  FWEDialogUserPrefs::doReadState(settings);
  settings->beginGroup(QStringLiteral("/Config"));
  myIsFavoritesVisible =
      settings->value(QStringLiteral("/isFavoritesVisible"), myIsFavoritesVisible).toBool();
  settings->endGroup();
}
