#ifndef KXQWIDGETACTIONTOGGLEBUTTON_H
#define KXQWIDGETACTIONTOGGLEBUTTON_H

#include <QPointer>
#include <QString>
#include <QWidgetAction>

class KxQRobotCommander;

/// An action shown as a checkable tool button in every tool bar or menu
/// that holds it; all its buttons share one checked state, and its enabled
/// state can follow one robot command of one robot.
class KxQWidgetActionToggleButton : public QWidgetAction
{
  Q_OBJECT

public:
  KxQWidgetActionToggleButton(const QString &iconFileName, const QString &iconFolder,
                              const QString &text, const QString &toolTip, QObject *parent);
  ~KxQWidgetActionToggleButton() override;

public slots:
  virtual void handleToggled(bool isOn);
  virtual void handleChanged();
  virtual void bindRobotCommand(int robotId, int commandId);

protected slots:
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled);

protected:
  QWidget *createWidget(QWidget *parent) override;
  void deleteWidget(QWidget *widget) override;

private:
  QString myIconFileName;
  QString myIconFolder;
  QString myText;
  QString myToolTip;
  bool myIsOn;
  int myRobotId;
  int myCommandId;
  bool myIsUserEnabled;
  bool myIsCommandEnabled;
  QPointer<KxQRobotCommander> myCommander;
};

#endif // KXQWIDGETACTIONTOGGLEBUTTON_H
