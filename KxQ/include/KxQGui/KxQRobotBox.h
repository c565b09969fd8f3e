#ifndef KXQROBOTBOX_H
#define KXQROBOTBOX_H

#include <QPointer>
#include <QWidget>

class KxQLineEdit;
class KxQPopupMenu;
class KxQRobotData;
class KxQRobotStatusData;
class KxQTextEdit;
class KxQToolButton;

/// Read-only panel of one robot's live state: status (with a waiting
/// countdown and an extended status on request), mode, position, heading,
/// velocity and voltage; the caller picks the groups of fields.
class KxQRobotBox : public QWidget
{
  Q_OBJECT

public:
  enum DisplayFlags
  {
    STATUS = 1,
    MODE = 2,
    POSITION = 4,
    VOLTAGE = 8
  };
  enum OptionFlags
  {
    HEADING_IN_DEGREES = 1,
    SHOW_WAIT_TIME = 2,
    EXTENDED_STATUS_BUTTON = 4,
    EXTENDED_STATUS_SHOWN = 8
  };

  KxQRobotBox(KxQRobotData *robotData, QWidget *parent, const char *name, Qt::WindowFlags flags,
              int displayFlags, int optionFlags, const QString &statusCaption = QString(),
              int margin = 0);
  ~KxQRobotBox() override;

  virtual KxQRobotData *robotData();
  virtual void setRobotData(KxQRobotData *data);

  /// The countdown form of a status text for the seconds left.
  static QString withWaitTime(const QString &text, int seconds);

  KxQLineEdit *statusField() const { return myStatusField; }
  KxQTextEdit *extendedStatusField() const { return myExtendedStatusField; }
  KxQLineEdit *modeField() const { return myModeField; }
  KxQLineEdit *xField() const { return myXField; }
  KxQLineEdit *yField() const { return myYField; }
  KxQLineEdit *headingField() const { return myHeadingField; }
  KxQLineEdit *velocityField() const { return myVelocityField; }
  KxQLineEdit *voltageField() const { return myVoltageField; }
  KxQToolButton *extendedStatusButton() const { return myShowExtendedStatusButton; }
  KxQPopupMenu *popupMenu() const { return myPopupMenu; }
  int waitSeconds() const { return myWaitSeconds; }

signals:
  void aboutToToggleShowExtendedStatus(bool newIsOn);
  void showExtendedStatusToggled(bool isOn);

public slots:
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void clear();

protected slots:
  virtual void handleStatusInitialized();
  virtual void handleStatusDataDestroyed();
  virtual void handleShowExtendedStatusButtonToggled(bool isOn);
  virtual void handleWaitStarted(int waitType, int state);
  virtual void handleWaitComplete(int waitType, int state);
  virtual void handleWaitRemainingChanged(int sec);
  virtual void handleCopyCurrent();
  virtual void handleCopyAll();

protected:
  virtual void updateStatusFields();

private:
  KxQLineEdit *makeField(int charWidth = 0);

  QPointer<KxQRobotData> myRobotData;
  QPointer<KxQRobotStatusData> myStatusData;
  int myWaitSeconds;
  int myDisplayFlags;
  int myOptionFlags;
  KxQToolButton *myShowExtendedStatusButton;
  QString myStatusCaption;
  KxQLineEdit *myStatusField;
  KxQTextEdit *myExtendedStatusField;
  KxQLineEdit *myModeField;
  KxQLineEdit *myXField;
  KxQLineEdit *myYField;
  KxQLineEdit *myHeadingField;
  KxQLineEdit *myVelocityField;
  KxQLineEdit *myVoltageField;
  QString myLastStatus;
  QString myLastMode;
  KxQPopupMenu *myPopupMenu;
};

#endif // KXQROBOTBOX_H
