#ifndef KXQLOCATIONUSERPREFS_H
#define KXQLOCATIONUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QString>

/// Where the user's computer is (group "/Location"): its name, the nearest
/// goal, and whether the user was asked.
class KxQLocationUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  explicit KxQLocationUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~KxQLocationUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isUserPrompted();
  virtual QString getComputerName();
  virtual QString getNearestGoalName();

public slots:
  virtual void setUserPrompted(bool isPrompted);
  virtual void setComputerName(const QString &name);
  virtual void setNearestGoalName(const QString &name);

private:
  bool myIsUserPrompted;
  QString myComputerName;
  QString myNearestGoalName;
};

#endif // KXQLOCATIONUSERPREFS_H
