#ifndef FWEDIALOGUSERPREFS_H
#define FWEDIALOGUSERPREFS_H

#include "KxQGui/KxQWidgetUserPrefs.h"

/// Position and size of one of the application's dialogs, under
/// "/Dialog/" + sub-group. Copies accept only this family; clones and
/// defaults are of this class.
class FWEDialogUserPrefs : public KxQDialogUserPrefs
{
  Q_OBJECT

public:
  FWEDialogUserPrefs(const QString &subGroup, int width, int height, bool isRead,
                     QObject *parent = nullptr, const char *name = nullptr);
  /// No size: the dialog keeps its own.
  FWEDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                     const char *name = nullptr);
  ~FWEDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
};

#endif // FWEDIALOGUSERPREFS_H
