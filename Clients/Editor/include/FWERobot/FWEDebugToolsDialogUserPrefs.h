#ifndef FWEDEBUGTOOLSDIALOGUSERPREFS_H
#define FWEDEBUGTOOLSDIALOGUSERPREFS_H

#include "FWECore/FWEDialogUserPrefs.h"

/// The debug tools window's position and size.
class FWEDebugToolsDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWEDebugToolsDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                               const char *name = nullptr);
  ~FWEDebugToolsDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
};

#endif // FWEDEBUGTOOLSDIALOGUSERPREFS_H
