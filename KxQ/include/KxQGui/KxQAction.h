#ifndef KXQACTION_H
#define KXQACTION_H

#include "KxQGui/KxQRobotCommandBindable.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QPointer>

class KxQToolButton;

/// An action with a settings key, tool tips for its checked and unchecked
/// state, and an optional binding to a robot command.
class KxQAction : public QAction, public KxQRobotCommandBindable
{
  Q_OBJECT

public:
  KxQAction(const QIcon &icon, const QString &text, const QKeySequence &shortcut, QObject *parent,
            const char *name = nullptr);
  KxQAction(const QString &text, const QKeySequence &shortcut, QObject *parent,
            const char *name = nullptr);
  KxQAction(QObject *parent, const char *name = nullptr);
  ~KxQAction() override;

  virtual void setToggleAction(bool isToggle);
  virtual bool addTo(QWidget *w);
  virtual bool removeFrom(QWidget *w);
  virtual QWidget *currentButton();
  virtual bool isCommandEnabled();

  QString key() const { return myKey; }

public slots:
  virtual void setEnabled(bool isEnabled);
  virtual void setOn(bool isOn);
  virtual void setTextLabel(const QString &text);
  virtual void setMenuTextLabel(const QString &text);
  virtual void setToolTipLabel(const QString &text);
  virtual void setKey(const QString &key);
  virtual void setToggleToolTips(const QString &onToolTip, const QString &offToolTip);
  virtual QString onToggleToolTip();
  virtual QString offToggleToolTip();
  virtual void handleToggleToolTips(bool isOn);
  virtual void updateButtons();
  void bindRobotCommand(int robotId, int commandId) override;

protected slots:
  void handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled) override;

signals:
  void enabledChanged(bool enabled);

protected:
  /// A button shown for the action in a container widget.
  struct ButtonRecord
  {
    QPointer<QWidget> button;
    QPointer<QWidget> container;
  };

  void applyEnabled() override;

  QString myKey;
  QString myOnToolTip;
  QString myOffToolTip;
  /// Tool buttons that mirror the action's enabled and checked state; owners
  /// register them, the action does not own them.
  QList<QPointer<KxQToolButton>> myButtons;
  QList<ButtonRecord *> myButtonRecords;
  ButtonRecord *myCurrentRecord;
};

#endif // KXQACTION_H
