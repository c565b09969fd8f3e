#ifndef FWEEDITPORTALISWINDOWUSERPREFS_H
#define FWEEDITPORTALISWINDOWUSERPREFS_H

#include "KxQCore/KxQUserNameUserPrefs.h"

/// The user names typed for one robot's web configuration interface
/// (group "/Portalis/<host>"). Passwords are never kept here.
class FWEEditPortalisWindowUserPrefs : public KxQUserNameUserPrefs
{
  Q_OBJECT

public:
  FWEEditPortalisWindowUserPrefs(const QString &host, bool isRead, QObject *parent);
  ~FWEEditPortalisWindowUserPrefs() override;

  QString settingsGroup() override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

private:
  QString myHost;
};

#endif // FWEEDITPORTALISWINDOWUSERPREFS_H
