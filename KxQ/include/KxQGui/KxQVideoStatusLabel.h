#ifndef KXQVIDEOSTATUSLABEL_H
#define KXQVIDEOSTATUSLABEL_H

#include <QLabel>
#include <QPixmap>
#include <QPointer>

class KxQOptionalMessageBox;
class KxQVideoData;
class KxQVideoWindow;
class QTimer;

/// Watches one camera's pictures: when none has come for the alert delay,
/// shows a warning icon, an orange border round the video window and,
/// once per stall, a message box that counts the time; says so when the
/// pictures come again or the robot disconnects.
class KxQVideoStatusLabel : public QLabel
{
  Q_OBJECT

public:
  enum State
  {
    STATE_NORMAL = 0,
    STATE_PAUSED = 1,
    STATE_ALARM = 2
  };

  /// An alert delay of 0 or less switches the alarm off.
  KxQVideoStatusLabel(KxQVideoData *videoData, int alertDelay, QWidget *parent = nullptr);
  ~KxQVideoStatusLabel() override;

  /// "59 seconds", "1 minute", "2 minutes".
  static QString durationText(int msecs);

  virtual KxQVideoData *videoData();
  virtual int videoState();
  virtual void setVideoWindow(QWidget *videoWindow);
  void setVideoData(KxQVideoData *videoData);

  /// The alert box, null before the first alarm.
  KxQOptionalMessageBox *alertBox() const { return myAlertBox; }

protected slots:
  virtual void handleTimeout();
  virtual void handleConnectionChanged(bool isConnected);

protected:
  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void setVideoWindowAlarm(bool isAlarm);

  QPointer<KxQVideoWindow> myVideoWindow;
  QPointer<KxQVideoData> myVideoData;
  int myAlertDelay;
  QTimer *myTimer;
  QPixmap myBlankIcon;
  QPixmap myCriticalIcon;
  int myState;
  bool myIsShowAlert;
  KxQOptionalMessageBox *myAlertBox;
  bool myIsAlertShown;
  QString myCameraDisplayName;
};

#endif // KXQVIDEOSTATUSLABEL_H
