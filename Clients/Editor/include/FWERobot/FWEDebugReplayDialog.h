#ifndef FWEDEBUGREPLAYDIALOG_H
#define FWEDEBUGREPLAYDIALOG_H

#include "KxQGui/KxQDialogWithRobotId.h"

#include <QPointer>

class KxQDebugReplayData;
class QGroupBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QSlider;
class QTimeEdit;
class QTimer;
class QToolButton;

/// The transport panel of a recorded run that a robot server replays:
/// play, pause, return to zero, skips, a position slider, an absolute time
/// jump and the recording's file information. After each jump the controls
/// wait until the replay has settled.
class FWEDebugReplayDialog : public KxQDialogWithRobotId
{
  Q_OBJECT

public:
  enum TransportCommand
  {
    NONE = 0,
    END_OF_FILE = 1,
    RTZ = 2,
    PLAY = 3,
    PAUSE = 4,
    SKIP_BACK = 5,
    SKIP_FORWARD = 6,
    SLIDER_SCRUB = 7,
    JUMP_ABSOLUTE = 8,
    LAST_COMMAND = 8
  };
  Q_ENUM(TransportCommand)

  enum Transitions
  {
    NOWHERE_STATE = 0,
    START_STATE = 1,
    ESCAPE_STATE = 2,
    RTZ_STATE = 3,
    SKIP_BACKWARD_STATE = 4,
    SKIP_FORWARD_STATE = 5,
    PLAY_STATE = 6,
    PAUSE_STATE = 7,
    ENTER_EDIT_ABSOLUTE_JUMP_STATE = 8,
    LEAVE_EDIT_ABSOLUTE_JUMP_BACKWARD_STATE = 9,
    LEAVE_EDIT_ABSOLUTE_JUMP_FORWARD_STATE = 10,
    ENTER_EDIT_RELATIVE_JUMP_STATE = 11,
    LEAVE_EDIT_RELATIVE_JUMP_FORWARD_STATE = 12,
    LEAVE_EDIT_RELATIVE_JUMP_BACKWARD_STATE = 13,
    SCRUB_BACKWARD_STATE = 14,
    LAST_TRANSITION = 14
  };
  Q_ENUM(Transitions)

  explicit FWEDebugReplayDialog(QWidget *parent = nullptr);
  ~FWEDebugReplayDialog() override;

  /// Makes the robot tools' dialog of this kind (main window as parent).
  static KxQDialogWithRobotId *create(QWidget *parent);

  bool isWaiting() const { return myIsWaiting; }
  int skipSeconds() const { return mySkipSeconds; }
  int lastCommand() const { return myLastCommand; }
  int transition() const { return myTransition; }
  /// The first wait after a jump, in ms (tests shorten it).
  void setSettleMs(int firstMs, int againMs);

public slots:
  void setRobotId(int newRobotId) override;

protected slots:
  void init();
  void onConfigDownloadComplete();
  void enableButtons(bool isEnable = true, bool complementRTZ = false);
  void onReplayMetaDataChanged();
  void onReplayPositionChanged();
  void onReplayStateChanged();
  void onSubjectChanged();
  QString formatTimeString(int seconds);
  void updateSliderValue(int newValue);
  void onSliderActionTriggered(int actionType);

private slots:
  void on_toolButtonPlay_clicked();
  void on_toolButtonPause_clicked();
  void on_toolButtonRTZ_clicked();
  void on_toolButtonSkipBackward_clicked();
  void on_toolButtonSkipForward_clicked();
  void on_lineEditJump_returnPressed();
  void on_sliderPositionScrub_sliderPressed();
  void on_sliderPositionScrub_sliderReleased();
  void on_sliderPositionScrub_valueChanged(int value);
  void on_timeEditJumpAbsolute_editingFinished();
  void on_lineEditJump_textChanged(QString text);

protected:
  virtual void doTransition(int transition);
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void buildForm();
  void setSkipSeconds(int seconds);
  void updateFileInfo();
  void showPauseButton(bool isPlaying);
  void handleEndReached();
  void waitForReplay();
  int skipFieldNumber();
  void setSixControlsEnabled(bool isEnabled);
  KxQDebugReplayData *replayData();

  QPointer<KxQDebugReplayData> myDebugReplayData;
  int myLastPosition = -1;
  int mySkipSeconds = 1;
  bool myIsScrubbing = false;
  int myLastCommand = NONE;
  int myTransition = NOWHERE_STATE;
  QTimer *mySettleTimer = nullptr;
  qint64 myWaitStart = 0;
  bool myIsWaiting = false;
  int myScrubCursorY = 0;
  QIntValidator *mySkipValidator = nullptr;
  int mySettleFirstMs = 1000;
  int mySettleAgainMs = 250;
  bool myIsConnected = false;

public:
  QLineEdit *lineEditReadOnlyCurrentTime = nullptr;
  QTimeEdit *timeEditJumpAbsolute = nullptr;
  QSlider *sliderPositionScrub = nullptr;
  QLabel *labelDebugReplayLength = nullptr;
  QToolButton *toolButtonPlay = nullptr;
  QToolButton *toolButtonPause = nullptr;
  QToolButton *toolButtonRTZ = nullptr;
  QToolButton *toolButtonSkipBackward = nullptr;
  QLineEdit *lineEditJump = nullptr;
  QToolButton *toolButtonSkipForward = nullptr;
  QGroupBox *verticalGroupBoxFileInfo = nullptr;
  QLabel *labelSourceIP = nullptr;
  QLabel *labelVersionZorm = nullptr;
  QLabel *labelFileName = nullptr;
};

#endif // FWEDEBUGREPLAYDIALOG_H
