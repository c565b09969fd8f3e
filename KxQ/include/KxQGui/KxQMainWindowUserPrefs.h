#ifndef KXQMAINWINDOWUSERPREFS_H
#define KXQMAINWINDOWUSERPREFS_H

#include "KxQGui/KxQWidgetUserPrefs.h"

/// Preferences of an application's main window under "/MainWindow": its
/// geometry, the settings file name and the look and feel. Subclasses add
/// keys of their own inside "/LookAndFeel" through two hooks.
class KxQMainWindowUserPrefs : public KxQWidgetUserPrefs
{
  Q_OBJECT

public:
  explicit KxQMainWindowUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                  const char *name = nullptr);
  ~KxQMainWindowUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual QString settingsFileName();
  virtual bool isMaximized();
  virtual bool isShowToolBarLabels();
  virtual bool isShowLargeIcons();
  virtual int coordDisplay();
  virtual bool isHorizontalCameraButtons();
  virtual int videoWarningThreshold();
  virtual bool isMinimizeMemory();
  virtual int animationTimeout();

public slots:
  virtual void setSettingsFileName(const QString &name);
  virtual void setMaximized(bool isMaximized);
  virtual void setShowToolBarLabels(bool isShowLabels);
  virtual void setShowLargeIcons(bool isShowLargeIcons);
  virtual void setCoordDisplay(int cd);
  virtual void setHorizontalCameraButtons(bool isHorizontal);
  virtual void setVideoWarningThreshold(int msecs);
  virtual void setMinimizeMemory(bool isMinimize);
  virtual void setAnimationTimeout(int msecs);
  QString settingsGroup() override;

protected:
  virtual void doSaveLookAndFeel(QSettings *settings);
  virtual void doReadLookAndFeel(QSettings *settings);
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QString mySettingsFileName;
  bool myIsMaximized;
  bool myIsShowLabels;
  bool myIsShowLargeIcons;
  int myCoordDisplay;
  bool myIsHorizCameraButtons;
  int myVideoWarning;
  bool myIsMinimizeMemory;
  int myAnimationTimeout;
};

#endif // KXQMAINWINDOWUSERPREFS_H
