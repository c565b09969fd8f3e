#include "FWEGui/FWEStatusRobotVoltage.h"

#include "FWEGui/FWEMainWindow.h"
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
const char* UNIT = "FWEGui/FWEStatusRobotVoltage";
const int VOLT_BLINK_LEVEL = 3;
const int VOLT_BLINK_STEPS = 30;
const int VOLT_BLINK_MS = 500;
} // namespace

FWEStatusRobotVoltage::FWEStatusRobotVoltage(int robotId, QWidget* parent,
                                             bool isFollowingCurrentRobot, bool showDetails)
  : QWidget(parent), myIsFollowingCurrentRobot(isFollowingCurrentRobot),
    myIsShowDetails(showDetails)
{
  auto* layout = new QHBoxLayout(this);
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
  myTimer->setInterval(VOLT_BLINK_MS);
  myTimer->setObjectName(QStringLiteral("VoltageTimer"));
  qDebug("FWEStatusRobotVoltage::ctor() created QTimer: name = %s, id = %i",
         qPrintable(myTimer->objectName()), myTimer->timerId());
  connect(myTimer, &QTimer::timeout, this, &FWEStatusRobotVoltage::handleTimeout);

  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

FWEStatusRobotVoltage::~FWEStatusRobotVoltage()
{
  qDebug("%sFWEStatusRobotVoltage::dtor stopping timer %s id = %i", KxQ::robotName(myRobotId),
         qPrintable(myTimer->objectName()), myTimer->timerId());
  myTimer->stop();
}

int FWEStatusRobotVoltage::displayedVoltageType()
{
  return myVoltageType;
}

double FWEStatusRobotVoltage::displayedVoltage()
{
  return myVoltage;
}

double FWEStatusRobotVoltage::displayedStateOfCharge()
{
  return myStateOfCharge;
}

QString FWEStatusRobotVoltage::toolTipText() const
{
  const bool isCharge = myVoltageType == KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE;
  return tr(" %1%2   ")
    .arg(isCharge ? myStateOfCharge : myVoltage, 4, 'f', 1)
    .arg(isCharge ? tr("%") : tr("V"));
}

void FWEStatusRobotVoltage::setShowDetails(bool isShow)
{
  myIsShowDetails = isShow;
  myDetailsLabel->setVisible(isShow);
  if (isShow)
    handleSubjectChanged();
  updateGeometry();
}

void FWEStatusRobotVoltage::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != 0)
  {
    if (!myRobotDataPtr.isNull())
      disconnect(myRobotDataPtr.data(), nullptr, this, nullptr);
    myTimer->stop();
  }
  myRobotId = robotId;
  myRobotDataPtr.clear();
  myLevel = 0;
  myVoltageType = 0;
  myVoltage = 0;
  myStateOfCharge = 0;
  if (robotId == 0)
  {
    setIcon(QStringLiteral("disabled_battery_empty.png"));
    setDetailsText(QString());
    return;
  }
  KxQRobotToolkit* toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  myRobotDataPtr = toolkit->getRobotData();
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", UNIT))
    return;
  if (myRobotDataPtr->connectInitialized(this, "1handleInitialized()", nullptr))
    handleInitialized();
}

void FWEStatusRobotVoltage::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", UNIT))
    return;
  disconnect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
             &FWEStatusRobotVoltage::handleSubjectChanged);
  connect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
          &FWEStatusRobotVoltage::handleSubjectChanged);
  handleSubjectChanged();
}

void FWEStatusRobotVoltage::handleSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", UNIT))
    return;
  refresh();
}

void FWEStatusRobotVoltage::setDetailsText(const QString& text)
{
  myDetailsLabel->setText(text);
  myDetailsLabel->adjustSize();
  if (myDetailsLabel->minimumWidth() < myDetailsLabel->width())
    myDetailsLabel->setMinimumWidth(myDetailsLabel->width());
}

void FWEStatusRobotVoltage::setDetailsColor(const QColor& color)
{
  QPalette palette = myDetailsLabel->palette();
  palette.setColor(QPalette::All, QPalette::WindowText, color);
  myDetailsLabel->setPalette(palette);
}

void FWEStatusRobotVoltage::refresh()
{
  if (myRobotDataPtr.isNull())
    return;
  const int type = int(myRobotDataPtr->voltageType());
  double value = 0;
  double low = 0;
  double shutdown = 0;
  if (type == KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE)
  {
    value = myRobotDataPtr->stateOfCharge();
    if (value == myStateOfCharge && type == myVoltageType)
      return;
    myVoltageType = type;
    myStateOfCharge = value;
    low = myRobotDataPtr->lowStateOfCharge();
    shutdown = myRobotDataPtr->shutdownStateOfCharge();
    setDetailsText(tr(" %1% ").arg(value, 4, 'f', 1));
  }
  else
  {
    value = myRobotDataPtr->voltage();
    if (value == myVoltage && type == myVoltageType)
      return;
    myVoltageType = type;
    myVoltage = value;
    low = myRobotDataPtr->lowVoltage();
    shutdown = myRobotDataPtr->shutdownVoltage();
    setDetailsText(tr(" %1V ").arg(value, 4, 'f', 1));
  }

  int level = 1;
  if (value <= low)
    level = value <= low - (low - shutdown) * 0.5 ? 3 : 2;
  if (level == myLevel)
    return;
  myLevel = level;
  static const char* const ICONS[] = {"", "battery_high.png", "battery_medium.png",
                                      "battery_low.png"};
  setIcon(QLatin1String(ICONS[level]));

  FWEMainWindow* mainWindow = FWEMainWindow::existingIt();
  if (level == 3)
  {
    myBlinkCount = 0;
    myTimer->start();
    if (mainWindow != nullptr)
      mainWindow->showLowVoltageMessage(myRobotDataPtr->robotId(),
                                        KxQRobotData::VoltageType(myVoltageType), shutdown);
    return;
  }
  setDetailsColor(Qt::black);
  if (level == 1 && mainWindow != nullptr)
    mainWindow->hideLowVoltageMessage(myRobotDataPtr->robotId());
}

void FWEStatusRobotVoltage::handleTimeout()
{
  if (myLevel != VOLT_BLINK_LEVEL)
  {
    myBlinkCount = 0;
    myTimer->stop();
    return;
  }
  if (myBlinkCount == VOLT_BLINK_STEPS)
  {
    myBlinkCount = 0;
    myTimer->stop();
    setIcon(QStringLiteral("battery_low.png"));
    setDetailsColor(Qt::red);
    return;
  }
  const bool isOdd = (myBlinkCount % 2) != 0;
  ++myBlinkCount;
  if (isOdd)
  {
    setIcon(QStringLiteral("battery_low.png"));
    setDetailsColor(Qt::red);
  }
  else
  {
    setIcon(QStringLiteral("battery_empty.png"));
    setDetailsColor(Qt::black);
  }
}

void FWEStatusRobotVoltage::setIcon(const QString& fileName)
{
  myIconName = fileName;
  KxQEnv* env = KxQEnv::getIt();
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

void FWEStatusRobotVoltage::refreshPixmaps()
{
  if (myTimer->isActive())
    return;
  myLevel = 0;
  if (!myRobotDataPtr.isNull())
    handleSubjectChanged();
}

bool FWEStatusRobotVoltage::event(QEvent* event)
{
  if (event->type() == QEvent::ToolTip)
  {
    auto* helpEvt = dynamic_cast<QHelpEvent*>(event);
    if (!KXQ_ASSERT_TEXT(helpEvt != nullptr, "helpEvt != NULL", UNIT))
      return true;
    QToolTip::showText(helpEvt->globalPos(), toolTipText(), this, rect());
  }
  return QWidget::event(event);
}
