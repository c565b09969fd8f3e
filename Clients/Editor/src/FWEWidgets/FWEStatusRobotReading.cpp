#include "FWEWidgets/FWEStatusRobotReading.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

namespace
{
const int READING_BLINK_LEVEL = 3;
const int READING_BLINK_STEPS = 30;
const int READING_BLINK_MS = 500;
} // namespace

FWEStatusRobotReading::FWEStatusRobotReading(QWidget *parent, bool showDetails, const char *unit,
                                             const QString &timerName)
    : QWidget(parent), myUnit(unit), myIsShowDetails(showDetails)
{
  auto *layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(1, 1, 1, 1);
  myIconLabel = new QLabel(this);
  myIconLabel->setMargin(0);
  layout->addWidget(myIconLabel);
  myDetailsLabel = new QLabel(this);
  if (parent != nullptr)
    myDetailsLabel->setFont(parent->font());
  myDetailsLabel->setMargin(0);
  myDetailsLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  myDetailsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(myDetailsLabel);

  myTimer = new QTimer(this);
  myTimer->setInterval(READING_BLINK_MS);
  myTimer->setObjectName(timerName);
  qDebug("%s::ctor() created QTimer: name = %s, id = %i", myUnit, qPrintable(myTimer->objectName()),
         myTimer->timerId());
  connect(myTimer, &QTimer::timeout, this, &FWEStatusRobotReading::handleTimeout);
}

FWEStatusRobotReading::~FWEStatusRobotReading()
{
  qDebug("%s%s::dtor stopping timer %s id = %i", KxQ::robotName(myRobotId), myUnit,
         qPrintable(myTimer->objectName()), myTimer->timerId());
  myTimer->stop();
}

void FWEStatusRobotReading::start(int robotId, bool isFollowingCurrentRobot)
{
  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

void FWEStatusRobotReading::setShowDetails(bool isShow)
{
  myIsShowDetails = isShow;
  myDetailsLabel->setVisible(isShow);
  if (isShow)
  {
    // Without a robot, or with a lost one, there is nothing to read.
    if (!myRobotDataPtr.isNull())
      handleSubjectChanged();
    fitDetails();
  }
  updateGeometry();
}

void FWEStatusRobotReading::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (!myToolkitPtr.isNull())
    disconnect(myToolkitPtr.data(), nullptr, this, nullptr);
  myToolkitPtr.clear();
  releaseRobotData();
  myRobotId = robotId;
  myLevel = 0;
  clearReadings();
  if (robotId == 0)
  {
    showNoReading();
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", myUnit))
    return;
  // A lost robot's windows, and so its id here, stay until the user has
  // answered for them: its last readings are not shown meanwhile.
  myToolkitPtr = toolkit;
  connect(toolkit, qOverload<int, bool>(&KxQRobotToolkit::connectionChanged), this,
          &FWEStatusRobotReading::handleConnectionChanged);
  if (toolkit->connectionState() == KxQRobotToolkit::STATE_DISCONNECTED)
    showNoReading();
  else
    bindRobotData(toolkit);
}

void FWEStatusRobotReading::bindRobotData(KxQRobotToolkit *toolkit)
{
  myRobotDataPtr = toolkit->getRobotData();
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", myUnit))
    return;
  if (myRobotDataPtr->connectInitialized(this, "1handleInitialized()", nullptr))
    handleInitialized();
}

void FWEStatusRobotReading::releaseRobotData()
{
  if (!myRobotDataPtr.isNull())
    disconnect(myRobotDataPtr.data(), nullptr, this, nullptr);
  myRobotDataPtr.clear();
  myTimer->stop();
}

void FWEStatusRobotReading::showNoReading()
{
  myLevel = 0;
  clearReadings();
  setIcon(idleIconName());
  setDetailsText(QString());
  setDetailsColor(Qt::black);
}

void FWEStatusRobotReading::handleConnectionChanged(int robotId, bool isConnected)
{
  if (robotId != myRobotId || myToolkitPtr.isNull())
    return;
  if (!isConnected)
  {
    releaseRobotData();
    showNoReading();
    return;
  }
  if (myRobotDataPtr.isNull())
    bindRobotData(myToolkitPtr.data());
}

void FWEStatusRobotReading::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", myUnit))
    return;
  if (!hasReading())
    return;
  disconnect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
             &FWEStatusRobotReading::handleSubjectChanged);
  connect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
          &FWEStatusRobotReading::handleSubjectChanged);
  handleSubjectChanged();
}

void FWEStatusRobotReading::handleSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", myUnit))
    return;
  refresh();
}

void FWEStatusRobotReading::setDetailsText(const QString &text)
{
  // A reading comes with every robot's update: a fleet's tiles are laid
  // out again only when their text changes.
  if (myDetailsLabel->text() == text)
    return;
  myDetailsLabel->setText(text);
  // Hidden details (a fleet tile's, unless asked for) are sized once shown:
  // sizing the text with every update of a thousand robots held the GUI
  // thread.
  if (myIsShowDetails)
    fitDetails();
}

void FWEStatusRobotReading::fitDetails()
{
  myDetailsLabel->adjustSize();
  // The text never gets narrower.
  if (myDetailsLabel->minimumWidth() < myDetailsLabel->width())
    myDetailsLabel->setMinimumWidth(myDetailsLabel->width());
}

void FWEStatusRobotReading::setDetailsColor(const QColor &color)
{
  QPalette palette = myDetailsLabel->palette();
  palette.setColor(QPalette::All, QPalette::WindowText, color);
  myDetailsLabel->setPalette(palette);
}

void FWEStatusRobotReading::applyLevel(int level, const QString &iconName)
{
  if (level == myLevel)
    return;
  myLevel = level;
  setIcon(iconName);
  if (level >= READING_BLINK_LEVEL)
  {
    myBlinkCount = 0;
    myTimer->start();
    fileNotice(level);
    return;
  }
  setDetailsColor(Qt::black);
  if (level <= 1)
    withdrawNotice();
}

void FWEStatusRobotReading::handleTimeout()
{
  if (myLevel != READING_BLINK_LEVEL)
  {
    myBlinkCount = 0;
    myTimer->stop();
    return;
  }
  if (myBlinkCount == READING_BLINK_STEPS)
  {
    myBlinkCount = 0;
    myTimer->stop();
    setIcon(blinkOnIconName());
    setDetailsColor(Qt::red);
    return;
  }
  const bool isOdd = (myBlinkCount % 2) != 0;
  ++myBlinkCount;
  if (isOdd)
  {
    setIcon(blinkOnIconName());
    setDetailsColor(Qt::red);
  }
  else
  {
    setIcon(blinkOffIconName());
    setDetailsColor(Qt::black);
  }
}

void FWEStatusRobotReading::setIcon(const QString &fileName)
{
  myIconName = fileName;
  KxQEnv *env = KxQEnv::getIt();
  if (!myIsIconRefreshConnected)
  {
    myIsIconRefreshConnected = true;
    myIconLabel->setPixmap(
        env->pixmap(fileName, QStringLiteral("status/"), this, "1refreshPixmaps()"));
  }
  else
  {
    myIconLabel->setPixmap(env->pixmap(fileName, QStringLiteral("status/")));
  }
}

void FWEStatusRobotReading::refreshPixmaps()
{
  if (myTimer->isActive())
    return;
  myLevel = 0;
  if (!myRobotDataPtr.isNull())
    handleSubjectChanged();
}

bool FWEStatusRobotReading::event(QEvent *event)
{
  if (event->type() == QEvent::ToolTip)
  {
    auto *helpEvt = dynamic_cast<QHelpEvent *>(event);
    if (!KXQ_ASSERT_TEXT(helpEvt != nullptr, "helpEvt != NULL", myUnit))
      return true;
    QToolTip::showText(helpEvt->globalPos(), toolTipText(), this, rect());
  }
  return QWidget::event(event);
}
