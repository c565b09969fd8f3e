#ifndef FWEEDITMAPWINDOWUSERPREFS_H
#define FWEEDITMAPWINDOWUSERPREFS_H

#include "FWECore/FWEBaseMapWindowUserPrefs.h"

/// The preferences of one map edit window: its base's and whether the
/// Route Builder and the robot pane are to be shown.
class FWEEditMapWindowUserPrefs : public FWEBaseMapWindowUserPrefs
{
  Q_OBJECT

public:
  FWEEditMapWindowUserPrefs(const QString &settingsGroup, bool read, QObject *parent = nullptr,
                            const char *name = nullptr);
  ~FWEEditMapWindowUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  bool isRoutePaneVisible() const;
  bool isRobotPaneVisible() const;

public slots:
  void setRoutePaneVisible(bool isVisible);
  void setRobotPaneVisible(bool isVisible);

private:
  bool myIsRoutePaneVisible;
  bool myIsRobotPaneVisible;
};

#endif // FWEEDITMAPWINDOWUSERPREFS_H
