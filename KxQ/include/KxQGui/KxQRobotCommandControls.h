#ifndef KXQROBOTCOMMANDCONTROLS_H
#define KXQROBOTCOMMANDCONTROLS_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class KxQComboBox;
class QPixmap;
class QWidget;

/// The logic of sending a robot's custom commands: a list of the command
/// names, an editable parameter field with a history, whether Send is
/// possible, and the sending through the robot's commander.
class KxQRobotCommandControls : public QObject, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    MAX_PARAM_HISTORY = 10,
    MAX_PARAM_LENGTH = 512
  };

  /// pixmaps: the plain command's and the command with a parameter's.
  KxQRobotCommandControls(QObject *parent, const QPixmap *pixmaps, bool hasEmptyEntry,
                          const char *name = nullptr);
  ~KxQRobotCommandControls() override;

  int robotId() const override;

  virtual KxQComboBox *commandCombo();
  virtual KxQComboBox *paramCombo();
  virtual bool isSendEnabled();
  virtual QWidget *parentWidget();

  QStringList paramHistory() const { return myParamHistory; }

signals:
  void descriptionChanged(const QString &description);
  void isSendEnabledChanged(bool isEnabled);
  void returnPressed();

public slots:
  void setRobotId(int robotId) override;
  virtual void handleSend();
  virtual void handleCombo();
  virtual void handleReturnPressed();

protected:
  virtual void setSendEnabled(bool isEnabled);

private:
  void connectCombo(KxQComboBox *combo);

  int myRobotId;
  bool myHasEmptyEntry;
  QIcon myCommandIcons[2];
  KxQComboBox *myCommandCombo;
  KxQComboBox *myParamCombo;
  bool myIsSendEnabled;
  QString myCommand;
  QString myLastParam;
  QStringList myParamHistory;
  QSize myIconSize;
};

#endif // KXQROBOTCOMMANDCONTROLS_H
