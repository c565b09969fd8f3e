#ifndef KXQTOOLBARUSERPREFS_H
#define KXQTOOLBARUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QStringList>

class QWidget;

/// Whether a tool bar is visible and which of its buttons the user hid,
/// under the tool bar's own settings group ("/isVisible", "/HiddenButtons").
class KxQToolBarUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  /// Reads nothing: the tool bar decides when to read and save.
  KxQToolBarUserPrefs(const QString &settingsGroup, QWidget *parent = nullptr,
                      const char *name = nullptr);
  ~KxQToolBarUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;

  virtual bool isVisible() const;
  virtual QStringList hiddenButtons() const;
  /// Both setters signal prefsChanged, also when nothing changed.
  virtual void setVisible(bool isVisible);
  virtual void setHiddenButtons(const QStringList &names);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QString mySettingsGroup;
  bool myIsVisible;
  QStringList myHiddenButtons;
};

#endif // KXQTOOLBARUSERPREFS_H
