#include "FWEPortalis/FWEEditPortalisWindowUserPrefs.h"

#include <QCoreApplication>

FWEEditPortalisWindowUserPrefs::FWEEditPortalisWindowUserPrefs(const QString &host, bool isRead,
                                                               QObject *parent)
    : KxQUserNameUserPrefs(false, parent, nullptr), myHost(host)
{
  // The base reads before this group is known: read and save here.
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

FWEEditPortalisWindowUserPrefs::~FWEEditPortalisWindowUserPrefs() = default;

QString FWEEditPortalisWindowUserPrefs::settingsGroup()
{
  return QStringLiteral("/Portalis/") + myHost;
}

KxQUserPrefs *FWEEditPortalisWindowUserPrefs::clone()
{
  FWEEditPortalisWindowUserPrefs *copy = new FWEEditPortalisWindowUserPrefs(myHost, false, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEEditPortalisWindowUserPrefs::createDefault()
{
  return new FWEEditPortalisWindowUserPrefs(myHost, false, nullptr);
}
