#include "FWERobot/FWEDebugReplayDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QStyle>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWEDebugReplayDialog";
const int MAX_WAIT_SECS = 30;

QToolButton *makeToolButton(QWidget *parent, const char *name, int minSide, int minHeight,
                            QStyle::StandardPixmap icon)
{
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  button->setMinimumSize(minSide, minHeight);
  button->setText("...");
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return button;
}
} // namespace

FWEDebugReplayDialog::FWEDebugReplayDialog(QWidget *parent) : KxQDialogWithRobotId(parent)
{
  buildForm();
  toolButtonPause->hide();
  timeEditJumpAbsolute->hide();
  setSixControlsEnabled(true);
  sliderPositionScrub->setPageStep(0);
  lineEditReadOnlyCurrentTime->installEventFilter(this);
  lineEditJump->installEventFilter(this);
  mySettleTimer = new QTimer(this);
  mySettleTimer->setSingleShot(true);
  connect(mySettleTimer, &QTimer::timeout, this, &FWEDebugReplayDialog::onConfigDownloadComplete);
  mySkipValidator = new QIntValidator(-59, 59, this);
  QMetaObject::connectSlotsByName(this);
}

FWEDebugReplayDialog::~FWEDebugReplayDialog() = default;

KxQDialogWithRobotId *FWEDebugReplayDialog::create(QWidget *parent)
{
  return new FWEDebugReplayDialog(parent);
}

void FWEDebugReplayDialog::setSettleMs(int firstMs, int againMs)
{
  mySettleFirstMs = firstMs;
  mySettleAgainMs = againMs;
}

void FWEDebugReplayDialog::buildForm()
{
  if (objectName().isEmpty())
    setObjectName("FWEDebugReplayDialog");
  resize(530, 110);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMinimumSize(498, 110);
  setMaximumSize(2048, 110);
  setWindowTitle(tr("Floorwright Debug Replay"));

  auto *grid3 = new QGridLayout(this);
  grid3->setObjectName("gridLayout_3");
  grid3->setContentsMargins(2, 2, 2, 2);
  auto *vertical2 = new QVBoxLayout();
  vertical2->setObjectName("verticalLayout_2");
  vertical2->setSpacing(0);
  vertical2->setContentsMargins(5, 0, 5, 0);
  grid3->addLayout(vertical2, 0, 0);

  QFont small = font();
  small.setPointSize(10);
  auto *row1 = new QHBoxLayout();
  row1->setObjectName("horizontalLayout_2");
  row1->setSpacing(10);
  lineEditReadOnlyCurrentTime = new QLineEdit(this);
  lineEditReadOnlyCurrentTime->setObjectName("lineEditReadOnlyCurrentTime");
  lineEditReadOnlyCurrentTime->setFixedSize(72, 27);
  lineEditReadOnlyCurrentTime->setFont(small);
  lineEditReadOnlyCurrentTime->setReadOnly(true);
  lineEditReadOnlyCurrentTime->setStyleSheet("QLineEdit { border: none }");
  row1->addWidget(lineEditReadOnlyCurrentTime);
  timeEditJumpAbsolute = new QTimeEdit(this);
  timeEditJumpAbsolute->setObjectName("timeEditJumpAbsolute");
  timeEditJumpAbsolute->setFixedSize(72, 27);
  timeEditJumpAbsolute->setFont(small);
  timeEditJumpAbsolute->setDisplayFormat("HH:mm:ss");
  timeEditJumpAbsolute->setWrapping(true);
  timeEditJumpAbsolute->setCursor(Qt::IBeamCursor);
  timeEditJumpAbsolute->setStyleSheet(
      "QTimeEdit::up-arrow {width: 0;} QTimeEdit::down-arrow {width: 0;} QTimeEdit::up-button "
      "{width: 0;}QTimeEdit::down-button {width: 0;}");
  row1->addWidget(timeEditJumpAbsolute);
  sliderPositionScrub = new QSlider(Qt::Horizontal, this);
  sliderPositionScrub->setObjectName("sliderPositionScrub");
  sliderPositionScrub->setValue(0);
  sliderPositionScrub->setTracking(true);
  row1->addWidget(sliderPositionScrub);
  labelDebugReplayLength = new QLabel("00:00:00", this);
  labelDebugReplayLength->setObjectName("labelDebugReplayLength");
  labelDebugReplayLength->setFixedSize(72, 33);
  labelDebugReplayLength->setFont(small);
  labelDebugReplayLength->setToolTip(
      tr("<html><head/><body><p>Debug Replay Duration</p></body></html>"));
  row1->addWidget(labelDebugReplayLength);
  vertical2->addLayout(row1);

  auto *grid = new QGridLayout();
  grid->setObjectName("gridLayout");
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(1);
  toolButtonPlay = makeToolButton(this, "toolButtonPlay", 72, 40, QStyle::SP_MediaPlay);
  grid->addWidget(toolButtonPlay, 0, 1);
  toolButtonPause = makeToolButton(this, "toolButtonPause", 72, 40, QStyle::SP_MediaPause);
  grid->addWidget(toolButtonPause, 0, 2);
  grid->addItem(new QSpacerItem(8, 10), 0, 3);
  toolButtonRTZ = makeToolButton(this, "toolButtonRTZ", 32, 32, QStyle::SP_MediaSkipBackward);
  grid->addWidget(toolButtonRTZ, 0, 4);
  toolButtonSkipBackward =
      makeToolButton(this, "toolButtonSkipBackward", 32, 32, QStyle::SP_MediaSeekBackward);
  grid->addWidget(toolButtonSkipBackward, 0, 5);
  lineEditJump = new QLineEdit(this);
  lineEditJump->setObjectName("lineEditJump");
  lineEditJump->setMaximumSize(40, 27);
  lineEditJump->setAlignment(Qt::AlignCenter);
  lineEditJump->setStyleSheet("QLineEdit { border: none }");
  grid->addWidget(lineEditJump, 0, 6);
  toolButtonSkipForward =
      makeToolButton(this, "toolButtonSkipForward", 32, 32, QStyle::SP_MediaSeekForward);
  grid->addWidget(toolButtonSkipForward, 0, 7);
  grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding), 0, 8);
  verticalGroupBoxFileInfo = new QGroupBox(this);
  verticalGroupBoxFileInfo->setObjectName("verticalGroupBoxFileInfo");
  verticalGroupBoxFileInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto *info = new QVBoxLayout(verticalGroupBoxFileInfo);
  info->setObjectName("verticalLayout");
  info->setSpacing(0);
  info->setContentsMargins(1, 1, 3, 1);
  auto makeInfoLabel = [&](const char *name, const QString &tip)
  {
    auto *label = new QLabel(verticalGroupBoxFileInfo);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setToolTip(tip);
    // File information comes from the recording: never markup.
    KxQ::showAsPlainText(label);
    info->addWidget(label);
    return label;
  };
  labelSourceIP = makeInfoLabel("labelSourceIP", tr("Source IP address"));
  labelVersionZorm = makeInfoLabel("labelVersionZorm", tr("Source ZORM version"));
  labelFileName = makeInfoLabel("labelFileName", tr("Debug Replay file name"));
  labelFileName->setMargin(0);
  grid->addWidget(verticalGroupBoxFileInfo, 0, 9);
  vertical2->addLayout(grid);
}

KxQDebugReplayData *FWEDebugReplayDialog::replayData()
{
  if (!KXQ_ASSERT_TEXT(myDebugReplayData != nullptr, "myDebugReplayData != NULL", UNIT))
    return nullptr;
  return myDebugReplayData.data();
}

void FWEDebugReplayDialog::setSixControlsEnabled(bool isEnabled)
{
  for (QWidget *w :
       {static_cast<QWidget *>(toolButtonPlay), static_cast<QWidget *>(toolButtonPause),
        static_cast<QWidget *>(toolButtonRTZ), static_cast<QWidget *>(toolButtonSkipBackward),
        static_cast<QWidget *>(lineEditJump), static_cast<QWidget *>(toolButtonSkipForward)})
    w->setEnabled(isEnabled);
}

void FWEDebugReplayDialog::setRobotId(int newRobotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(newRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  const int id = toolkit->isSubRobot() ? toolkit->parentRobotId() : newRobotId;
  if (id == robotId())
    return;
  KxQDialogWithRobotId::setRobotId(id);
  if (id != 0)
    init();
}

void FWEDebugReplayDialog::init()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId());
  myDebugReplayData = toolkit != nullptr ? toolkit->getDebugReplayData() : nullptr;
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && myDebugReplayData != nullptr,
                       "myDebugReplayData != NULL", UNIT))
    return;
  setWindowTitle(tr("Floorwright Replay"));
  KxQDebugReplayData *data = myDebugReplayData.data();
  connect(data, &KxQDataSubject::subjectChanged, this, &FWEDebugReplayDialog::onSubjectChanged,
          Qt::UniqueConnection);
  // The data announces a new position with a signal of its own.
  connect(data, &KxQDebugReplayData::replayPositionChanged, this,
          &FWEDebugReplayDialog::onReplayPositionChanged, Qt::UniqueConnection);
  connect(data, &KxQDebugReplayData::replayMetaDataChanged, this,
          &FWEDebugReplayDialog::onReplayMetaDataChanged, Qt::UniqueConnection);
  connect(data, &KxQDebugReplayData::replayStateChanged, this,
          &FWEDebugReplayDialog::onReplayStateChanged, Qt::UniqueConnection);
  connect(sliderPositionScrub, &QAbstractSlider::actionTriggered, this,
          &FWEDebugReplayDialog::onSliderActionTriggered, Qt::UniqueConnection);
  labelDebugReplayLength->setText(formatTimeString(data->replayDuration()));
  updateFileInfo();
  toolButtonSkipBackward->setToolTip(tr("Skip backward"));
  toolButtonSkipForward->setToolTip(tr("Skip forward"));
  toolButtonPause->setToolTip(tr("Pause"));
  toolButtonPlay->setToolTip(tr("Play"));
  toolButtonRTZ->setToolTip(tr("Return to zero"));
  lineEditJump->setToolTip(tr("Seconds to skip"));
  lineEditReadOnlyCurrentTime->setToolTip(tr("Jump to time"));
  lineEditJump->setValidator(mySkipValidator);
  setSkipSeconds(5);
  lineEditJump->setText(QString("%1s").arg(mySkipSeconds));
  sliderPositionScrub->setMaximum(data->replayDuration());
  sliderPositionScrub->setValue(data->currentTimeSecs());
  if (data->replayState() == KxQDebugReplayData::ReplayState::STOPPING)
    onReplayStateChanged();
  else
    onReplayPositionChanged();
}

void FWEDebugReplayDialog::setSkipSeconds(int seconds)
{
  mySkipSeconds = qAbs(seconds);
  const QString plural = mySkipSeconds == 1 ? QString() : QString("s");
  toolButtonSkipBackward->setToolTip(
      tr("Skip backward %1 second%2").arg(mySkipSeconds).arg(plural));
  toolButtonSkipForward->setToolTip(tr("Skip forward %1 second%2").arg(mySkipSeconds).arg(plural));
  sliderPositionScrub->setSingleStep(mySkipSeconds);
}

QString FWEDebugReplayDialog::formatTimeString(int seconds)
{
  const QTime time(seconds / 3600, (seconds % 3600) / 60, seconds % 60);
  return time.toString("hh:mm:ss");
}

void FWEDebugReplayDialog::updateSliderValue(int newValue)
{
  sliderPositionScrub->setValue(newValue);
}

void FWEDebugReplayDialog::enableButtons(bool isEnable, bool complementRTZ)
{
  toolButtonPause->setEnabled(isEnable);
  toolButtonSkipForward->setEnabled(isEnable);
  toolButtonPlay->setEnabled(isEnable);
  const bool other = complementRTZ ? !isEnable : isEnable;
  lineEditJump->setEnabled(other);
  toolButtonRTZ->setEnabled(other);
  toolButtonSkipBackward->setEnabled(other);
}

void FWEDebugReplayDialog::updateFileInfo()
{
  KxQDebugReplayData *data = myDebugReplayData.data();
  const QString address = data != nullptr ? data->sourceAddress() : QString();
  labelSourceIP->setText(address.isEmpty() ? tr("unknown IP address") : address);
  const int width = verticalGroupBoxFileInfo->width();
  const QString version = data != nullptr ? data->sourceVersion() : QString();
  labelVersionZorm->setText(version.isEmpty() ? tr("unknown ZORM version")
                                              : labelVersionZorm->fontMetrics().elidedText(
                                                    version, Qt::ElideLeft, width));
  const QString file = data != nullptr ? data->replayFileName() : QString();
  labelFileName->setText(file.isEmpty()
                             ? tr("no file name")
                             : labelFileName->fontMetrics().elidedText(file, Qt::ElideLeft, width));
}

void FWEDebugReplayDialog::resizeEvent(QResizeEvent *event)
{
  KxQDialogWithRobotId::resizeEvent(event);
  updateFileInfo();
}

void FWEDebugReplayDialog::onSubjectChanged()
{
  onReplayPositionChanged();
}

void FWEDebugReplayDialog::onReplayPositionChanged()
{
  KxQDebugReplayData *data = myDebugReplayData.data();
  if (data == nullptr)
    return;
  const int p = myLastCommand == END_OF_FILE ? data->replayDuration() : data->currentTimeSecs();
  lineEditReadOnlyCurrentTime->setText(formatTimeString(p));
  if (p == myLastPosition)
    return;
  if (!myIsWaiting)
  {
    if (myLastPosition == 0)
    {
      toolButtonRTZ->setEnabled(true);
      toolButtonSkipBackward->setEnabled(true);
    }
    if (p > myLastPosition)
      toolButtonPause->setEnabled(true);
  }
  myLastPosition = p;
  sliderPositionScrub->setValue(p);
  if (p == 0 && myLastCommand != NONE)
    waitForReplay();
  else if (p == data->replayDuration())
    handleEndReached();
}

void FWEDebugReplayDialog::onReplayStateChanged()
{
  KxQDebugReplayData *data = myDebugReplayData.data();
  if (data == nullptr)
    return;
  switch (data->replayState())
  {
  case KxQDebugReplayData::ReplayState::RUNNING:
    showPauseButton(true);
    break;
  case KxQDebugReplayData::ReplayState::PAUSED:
    showPauseButton(false);
    break;
  case KxQDebugReplayData::ReplayState::STOPPING:
    myLastCommand = END_OF_FILE;
    onReplayPositionChanged();
    break;
  default:
    break;
  }
}

void FWEDebugReplayDialog::onReplayMetaDataChanged()
{
  KxQDebugReplayData *data = myDebugReplayData.data();
  if (data == nullptr || data->isMetaDataEmpty())
  {
    labelFileName->clear();
    labelSourceIP->clear();
    labelVersionZorm->clear();
  }
  else
  {
    labelFileName->setText(data->replayFileName());
    labelSourceIP->setText(data->sourceAddress());
    labelVersionZorm->setText(data->sourceVersion());
  }
  setSixControlsEnabled(true);
}

void FWEDebugReplayDialog::showPauseButton(bool isPlaying)
{
  myLastCommand = isPlaying ? PLAY : PAUSE;
  toolButtonPause->setVisible(isPlaying);
  toolButtonPlay->setVisible(!isPlaying);
  if (myIsWaiting)
    return;
  if (isPlaying)
    toolButtonPause->setEnabled(true);
  else
  {
    for (QWidget *w :
         {static_cast<QWidget *>(toolButtonPlay), static_cast<QWidget *>(toolButtonRTZ),
          static_cast<QWidget *>(toolButtonSkipBackward),
          static_cast<QWidget *>(toolButtonSkipForward), static_cast<QWidget *>(lineEditJump),
          static_cast<QWidget *>(lineEditReadOnlyCurrentTime)})
      w->setEnabled(true);
  }
}

void FWEDebugReplayDialog::handleEndReached()
{
  showPauseButton(false);
  toolButtonPause->setEnabled(false);
  toolButtonSkipForward->setEnabled(false);
  toolButtonPlay->setEnabled(false);
  lineEditJump->setEnabled(true);
  toolButtonRTZ->setEnabled(true);
  toolButtonSkipBackward->setEnabled(true);
}

void FWEDebugReplayDialog::waitForReplay()
{
  myIsWaiting = true;
  for (QWidget *w :
       {static_cast<QWidget *>(toolButtonPause), static_cast<QWidget *>(toolButtonSkipForward),
        static_cast<QWidget *>(lineEditJump), static_cast<QWidget *>(toolButtonPlay),
        static_cast<QWidget *>(toolButtonRTZ), static_cast<QWidget *>(toolButtonSkipBackward),
        static_cast<QWidget *>(lineEditReadOnlyCurrentTime),
        static_cast<QWidget *>(sliderPositionScrub)})
    w->setEnabled(false);
  myWaitStart = QDateTime::currentSecsSinceEpoch();
  mySettleTimer->start(mySettleFirstMs);
}

void FWEDebugReplayDialog::onConfigDownloadComplete()
{
  if (QDateTime::currentSecsSinceEpoch() - myWaitStart < MAX_WAIT_SECS)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId());
    if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    {
      KxQDownloadStatusData *downloads = toolkit->getDownloadStatusData();
      if (downloads != nullptr && downloads->isInProgress())
      {
        mySettleTimer->start(mySettleAgainMs);
        return;
      }
    }
  }
  setSixControlsEnabled(true);
  toolButtonRTZ->setEnabled(myLastPosition > 0);
  toolButtonSkipBackward->setEnabled(myLastPosition > 0);
  lineEditReadOnlyCurrentTime->setEnabled(true);
  lineEditReadOnlyCurrentTime->show();
  timeEditJumpAbsolute->hide();
  lineEditJump->setEnabled(true);
  sliderPositionScrub->setEnabled(true);
  myIsWaiting = false;
}

int FWEDebugReplayDialog::skipFieldNumber()
{
  QString text = lineEditJump->text();
  const int s = text.lastIndexOf('s');
  if (s >= 0)
    text = text.left(s);
  return text.trimmed().toInt();
}

void FWEDebugReplayDialog::doTransition(int t)
{
  myTransition = t;
  switch (t)
  {
  case ESCAPE_STATE:
    setSixControlsEnabled(true);
    timeEditJumpAbsolute->hide();
    lineEditReadOnlyCurrentTime->show();
    lineEditReadOnlyCurrentTime->setEnabled(true);
    lineEditJump->setEnabled(true);
    lineEditJump->setText(QString("%1s").arg(mySkipSeconds));
    timeEditJumpAbsolute->setEnabled(true);
    break;
  case RTZ_STATE:
  case SKIP_BACKWARD_STATE:
  case LEAVE_EDIT_ABSOLUTE_JUMP_BACKWARD_STATE:
    waitForReplay();
    break;
  case SKIP_FORWARD_STATE:
  case LEAVE_EDIT_ABSOLUTE_JUMP_FORWARD_STATE:
    setSixControlsEnabled(true);
    showPauseButton(false);
    timeEditJumpAbsolute->hide();
    lineEditReadOnlyCurrentTime->show();
    lineEditJump->setEnabled(true);
    toolButtonPlay->setFocus(Qt::OtherFocusReason);
    break;
  case PLAY_STATE:
    showPauseButton(true);
    toolButtonPause->setEnabled(false);
    break;
  case PAUSE_STATE:
    showPauseButton(false);
    break;
  case ENTER_EDIT_ABSOLUTE_JUMP_STATE:
    setSixControlsEnabled(false);
    lineEditReadOnlyCurrentTime->hide();
    timeEditJumpAbsolute->show();
    timeEditJumpAbsolute->setEnabled(true);
    timeEditJumpAbsolute->setTime(QTime(0, 0, 0).addSecs(sliderPositionScrub->value()));
    timeEditJumpAbsolute->setFocus(Qt::OtherFocusReason);
    break;
  case ENTER_EDIT_RELATIVE_JUMP_STATE:
  {
    setSixControlsEnabled(false);
    timeEditJumpAbsolute->setEnabled(false);
    lineEditReadOnlyCurrentTime->setEnabled(false);
    lineEditJump->setEnabled(true);
    toolButtonSkipBackward->setEnabled(true);
    toolButtonSkipForward->setEnabled(true);
    QString text = lineEditJump->text();
    const int s = text.lastIndexOf('s');
    if (s >= 0)
      text = text.left(s);
    lineEditJump->setText(text);
    lineEditJump->setFocus(Qt::OtherFocusReason);
    break;
  }
  case LEAVE_EDIT_RELATIVE_JUMP_FORWARD_STATE:
    setSixControlsEnabled(true);
    lineEditReadOnlyCurrentTime->setEnabled(true);
    lineEditJump->setText(QString("%1s").arg(mySkipSeconds));
    toolButtonPlay->setFocus(Qt::OtherFocusReason);
    break;
  case LEAVE_EDIT_RELATIVE_JUMP_BACKWARD_STATE:
    waitForReplay();
    lineEditJump->setText(QString("%1s").arg(qAbs(skipFieldNumber())));
    break;
  case SCRUB_BACKWARD_STATE:
    toolButtonPlay->setFocus(Qt::OtherFocusReason);
    waitForReplay();
    break;
  default:
    break;
  }
}

void FWEDebugReplayDialog::on_toolButtonPlay_clicked()
{
  if (!KXQ_ASSERT_TEXT(KxQRobotToolkit::getIt(robotId()) != nullptr, "toolkit != NULL", UNIT))
    return;
  doTransition(PLAY_STATE);
  if (KxQDebugReplayData *data = replayData())
    data->play();
}

void FWEDebugReplayDialog::on_toolButtonPause_clicked()
{
  if (!KXQ_ASSERT_TEXT(KxQRobotToolkit::getIt(robotId()) != nullptr, "toolkit != NULL", UNIT))
    return;
  doTransition(PAUSE_STATE);
  if (KxQDebugReplayData *data = replayData())
    data->pause();
}

void FWEDebugReplayDialog::on_toolButtonRTZ_clicked()
{
  myLastCommand = RTZ;
  doTransition(RTZ_STATE);
  if (KxQDebugReplayData *data = replayData())
    data->setReplayTime(0);
}

void FWEDebugReplayDialog::on_toolButtonSkipBackward_clicked()
{
  if (myTransition == ENTER_EDIT_RELATIVE_JUMP_STATE)
  {
    setSkipSeconds(skipFieldNumber());
    doTransition(LEAVE_EDIT_RELATIVE_JUMP_BACKWARD_STATE);
  }
  myLastCommand = SKIP_BACK;
  const int v = sliderPositionScrub->value();
  KxQDebugReplayData *data = replayData();
  if (v - mySkipSeconds < 0)
  {
    doTransition(RTZ_STATE);
    if (data != nullptr)
      data->setReplayTime(0);
  }
  else
  {
    doTransition(myLastPosition < v - mySkipSeconds ? SKIP_FORWARD_STATE : SKIP_BACKWARD_STATE);
    if (data != nullptr)
      data->adjustReplayTime(-mySkipSeconds);
  }
}

void FWEDebugReplayDialog::on_toolButtonSkipForward_clicked()
{
  if (myTransition == ENTER_EDIT_RELATIVE_JUMP_STATE)
  {
    setSkipSeconds(skipFieldNumber());
    doTransition(LEAVE_EDIT_RELATIVE_JUMP_FORWARD_STATE);
  }
  myLastCommand = SKIP_FORWARD;
  const int v = sliderPositionScrub->value();
  KxQDebugReplayData *data = replayData();
  if (sliderPositionScrub->maximum() < v + mySkipSeconds)
  {
    handleEndReached();
    if (data != nullptr)
      data->setReplayTime(sliderPositionScrub->maximum());
  }
  else if (data != nullptr)
    data->adjustReplayTime(mySkipSeconds);
}

void FWEDebugReplayDialog::onSliderActionTriggered(int actionType)
{
  if (actionType == QAbstractSlider::SliderSingleStepSub)
    on_toolButtonSkipBackward_clicked();
  else if (actionType == QAbstractSlider::SliderSingleStepAdd)
    on_toolButtonSkipForward_clicked();
}

void FWEDebugReplayDialog::on_lineEditJump_textChanged(QString)
{
  bool ok = false;
  const int n = lineEditJump->text().toInt(&ok);
  if (ok && n != 0)
    setSkipSeconds(n);
}

void FWEDebugReplayDialog::on_lineEditJump_returnPressed()
{
  const int n = skipFieldNumber();
  setSkipSeconds(n);
  const int v = sliderPositionScrub->value();
  myLastCommand = n < 0 ? SKIP_BACK : SKIP_FORWARD;
  doTransition(n < 0 ? LEAVE_EDIT_RELATIVE_JUMP_BACKWARD_STATE
                     : LEAVE_EDIT_RELATIVE_JUMP_FORWARD_STATE);
  if (n == 0)
    return;
  KxQDebugReplayData *data = replayData();
  if (data == nullptr)
    return;
  if (n < 0)
  {
    if (n + v < 0)
      data->setReplayTime(0);
    else
      data->adjustReplayTime(n);
  }
  else if (sliderPositionScrub->maximum() < n + v)
    data->setReplayTime(sliderPositionScrub->maximum());
  else
    data->adjustReplayTime(n);
}

void FWEDebugReplayDialog::on_timeEditJumpAbsolute_editingFinished()
{
  if (myTransition == ESCAPE_STATE)
    return;
  myLastCommand = JUMP_ABSOLUTE;
  timeEditJumpAbsolute->setEnabled(false);
  const QTime time = timeEditJumpAbsolute->time();
  KxQDebugReplayData *data = replayData();
  const int duration = data != nullptr ? data->replayDuration() : 0;
  const int t = qBound(0, time.hour() * 3600 + time.minute() * 60 + time.second(), duration);
  doTransition(t < myLastPosition ? LEAVE_EDIT_ABSOLUTE_JUMP_BACKWARD_STATE
                                  : LEAVE_EDIT_ABSOLUTE_JUMP_FORWARD_STATE);
  if (data != nullptr)
    data->setReplayTime(t);
}

void FWEDebugReplayDialog::on_sliderPositionScrub_sliderPressed()
{
  on_toolButtonPause_clicked();
  myIsScrubbing = true;
  myScrubCursorY = QCursor::pos().y();
  QToolTip::showText(QPoint(QCursor::pos().x() - 34, myScrubCursorY - 48),
                     formatTimeString(sliderPositionScrub->value()), sliderPositionScrub);
}

void FWEDebugReplayDialog::on_sliderPositionScrub_valueChanged(int value)
{
  if (!(QApplication::mouseButtons() & Qt::LeftButton))
    return;
  if (!sliderPositionScrub->isSliderDown())
  {
    myLastCommand = SLIDER_SCRUB;
    if (KxQDebugReplayData *data = replayData())
      data->setReplayTime(value);
  }
  else
    QToolTip::showText(QPoint(QCursor::pos().x() - 34, myScrubCursorY - 48),
                       formatTimeString(value), sliderPositionScrub);
}

void FWEDebugReplayDialog::on_sliderPositionScrub_sliderReleased()
{
  const int value = sliderPositionScrub->value();
  if (value < myLastPosition)
    doTransition(SCRUB_BACKWARD_STATE);
  if (KxQDebugReplayData *data = replayData())
    data->setReplayTime(value);
  myIsScrubbing = false;
}

bool FWEDebugReplayDialog::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::MouseButtonPress)
  {
    if (watched == lineEditJump)
    {
      doTransition(ENTER_EDIT_RELATIVE_JUMP_STATE);
      return true;
    }
    if (watched == lineEditReadOnlyCurrentTime && !toolButtonPlay->isHidden())
    {
      doTransition(ENTER_EDIT_ABSOLUTE_JUMP_STATE);
      return true;
    }
  }
  return KxQDialogWithRobotId::eventFilter(watched, event);
}

void FWEDebugReplayDialog::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape)
  {
    doTransition(ESCAPE_STATE);
    event->accept();
    return;
  }
  KxQDialogWithRobotId::keyPressEvent(event);
}
