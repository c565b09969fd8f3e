#ifndef KXQMINITOOLBAR_H
#define KXQMINITOOLBAR_H

#include "KxQGui/KxQHasToolButtons.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KxQTool;
class KxQToolBarUserPrefs;
class KxQToolButton;

/// A light tool bar: a box layout of auto-raised tool buttons, separators
/// and tool widgets, whose user-hidden buttons are kept in its settings group.
class KxQMiniToolBar : public QWidget, public KxQHasToolButtons
{
  Q_OBJECT

public:
  KxQMiniToolBar(const QString &settingsGroup, Qt::Orientation orientation,
                 QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQMiniToolBar() override;

  virtual Qt::Orientation orientation();
  virtual void setOrientation(Qt::Orientation o);
  virtual void addSeparator();
  virtual bool isPrefsVisible();
  virtual bool isButtonEnabled(int index);
  virtual int indexOfButton(const QWidget *button);
  virtual void addButton(QWidget *btn);
  virtual KxQToolButton *addToolButton(const QString &iconName, const QString &iconRelativePath,
                                       const QString &name, const QString &toolTip,
                                       QObject *receiver, const char *member);
  virtual KxQToolButton *addToggleToolButton(const QString &iconName,
                                             const QString &iconRelativePath, const QString &name,
                                             const QString &toolTip, QObject *receiver,
                                             const char *member);
  virtual void addTool(KxQTool *tool);
  virtual QString settingsGroup();

  KxQToolBarUserPrefs *userPrefs() const { return myUserPrefs; }

  int buttonCount() override;
  QPixmap buttonPixmap(int index) override;
  QString buttonText(int index) override;
  bool isButtonCustomizable(int index) override;
  bool isButtonVisible(int index) override;
  bool isButtonHiddenByUser(int index) override;
  bool isButtonHiddenByApp(int index) override;
  void setButtonCustomizable(int index, bool isCustomizable) override;
  void updateSeparators() override;

signals:
  void orientationChanged(Qt::Orientation o);
  void layoutChanged();

public slots:
  void setButtonVisible(int index, bool isVisible) override;
  void setButtonHiddenByUser(int index, bool isHidden) override;
  void setButtonHiddenByApp(int index, bool isHidden) override;
  virtual void setButtonEnabled(int index, bool isEnabled);
  void saveState() override;
  void readState() override;

private:
  bool isValidIndex(int index);
  /// The button of a valid index; null (after the warning) otherwise.
  QWidget *buttonAt(int index);
  KxQToolButton *makeToolButton(const QString &iconName, const QString &iconRelativePath,
                                const QString &name, const QString &toolTip, bool isToggle,
                                QObject *receiver, const char *member);
  void showOrHide(int index);

  Qt::Orientation myOrientation;
  QString mySettingsGroup;
  KxQToolBarUserPrefs *myUserPrefs;
  // Guarded: a button deleted by its owner reads as null.
  QList<QPointer<QWidget>> myButtons;
  QList<bool> myIsHiddenByUser;
  QList<bool> myIsHiddenByApp;
  QList<bool> myIsCustomizable;
  bool myIsPrefsVisible;
};

#endif // KXQMINITOOLBAR_H
