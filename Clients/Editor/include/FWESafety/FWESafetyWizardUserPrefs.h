#ifndef FWESAFETYWIZARDUSERPREFS_H
#define FWESAFETYWIZARDUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QString>

/// The safety wizard's settings, group "/SafetyWizard": per safety system
/// ("/eStop", "/safetyLaser") the certificate's file name and folder.
class FWESafetyWizardUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  explicit FWESafetyWizardUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                    const char *name = nullptr);
  ~FWESafetyWizardUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual QString certificateFileName(int system);
  virtual QString certificateDirName(int system);
  virtual void setCertificateFileName(int system, const QString &name);
  virtual void setCertificateDirName(int system, const QString &dir);
  /// The first folder set, ESTOP's before the safety laser's; null when
  /// neither is.
  virtual QString lastCertificateDirName();

private:
  static bool isSystem(int system);

  QString myCertificateFileName[2];
  QString myCertificateDirName[2];
};

#endif // FWESAFETYWIZARDUSERPREFS_H
