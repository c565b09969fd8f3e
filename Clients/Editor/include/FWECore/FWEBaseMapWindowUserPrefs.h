#ifndef FWEBASEMAPWINDOWUSERPREFS_H
#define FWEBASEMAPWINDOWUSERPREFS_H

#include "KxQMap/KxQMapViewUserPrefs.h"

#include <QList>
#include <QString>

/// What a window with a map view and panes keeps between runs besides its
/// view's settings: the current tab, the pane sizes and the extended status.
class FWEBaseMapWindowUserPrefs : public KxQMapViewUserPrefs
{
  Q_OBJECT

public:
  FWEBaseMapWindowUserPrefs(const QString &settingsGroup, bool read, QObject *parent = nullptr,
                            const char *name = nullptr);
  ~FWEBaseMapWindowUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  QString currentTab() const;
  QList<int> paneSizes() const;
  bool isShowExtendedStatus() const;

public slots:
  void setCurrentTab(const QString &tab);
  void setPaneSizes(const QList<int> &sizes);
  void setShowExtendedStatus(bool isShow);

private:
  QString myCurrentTab;
  QList<int> myPaneSizes;
  bool myIsShowExtendedStatus;
};

#endif // FWEBASEMAPWINDOWUSERPREFS_H
