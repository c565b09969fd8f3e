#ifndef FWEMAPSCANNERPROCESSUSERPREFS_H
#define FWEMAPSCANNERPROCESSUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

/// The scan controller's redraw tuning, under "/2dScanProcess". No dialog
/// edits it; the controller reads the members directly.
class FWEMapScannerProcessUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  explicit FWEMapScannerProcessUserPrefs(bool readState = true, QObject *parent = nullptr,
                                         const char *name = nullptr);
  ~FWEMapScannerProcessUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  bool myIsRedrawOnTimer;
  bool myIsRedrawAllOnTimer;
  int myRedrawInterval;
  int myRedrawAllThreshold;
  int myRedrawPeriod;
  int myRedrawAllPeriod;
  int myMaxPendingCount;
  int myMaxSkipCount;
  bool myIsFlushX;
  bool myIsSyncX;
  bool myIsWakeupGuiThread;
};

#endif // FWEMAPSCANNERPROCESSUSERPREFS_H
