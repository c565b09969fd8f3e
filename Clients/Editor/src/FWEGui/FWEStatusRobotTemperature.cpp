#include "FWEGui/FWEStatusRobotTemperature.h"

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
const char* UNIT = "FWEGui/FWEStatusRobotTemperature";
const int TEMP_UNKNOWN = -128;
const int TEMP_BLINK_LEVEL = 3;
const int TEMP_BLINK_STEPS = 30;
const int TEMP_BLINK_MS = 500;
} // namespace

FWEStatusRobotTemperature::FWEStatusRobotTemperature(int robotId, QWidget* parent,
                                                     bool isFollowingCurrentRobot,
                                                     bool showDetails)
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
  myTimer->setInterval(TEMP_BLINK_MS);
  myTimer->setObjectName(QStringLiteral("TemperatureTimer"));
  qDebug("FWEStatusRobotTemperature::ctor() created QTimer: name = %s, id = %i",
         qPrintable(myTimer->objectName()), myTimer->timerId());
  connect(myTimer, &QTimer::timeout, this, &FWEStatusRobotTemperature::handleTimeout);

  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
  else
    setRobotId(robotId);
  adjustSize();
}

FWEStatusRobotTemperature::~FWEStatusRobotTemperature()
{
  qDebug("%sFWEStatusRobotTemperature::dtor stopping timer %s id = %i",
         KxQ::robotName(myRobotId), qPrintable(myTimer->objectName()), myTimer->timerId());
  myTimer->stop();
}

double FWEStatusRobotTemperature::displayedTemperature()
{
  return myTemperature;
}

QString FWEStatusRobotTemperature::toolTipText() const
{
  return tr(" %1%2C   ").arg(QString::number(double(myTemperature), 'g')).arg(QChar(0x00B0));
}

void FWEStatusRobotTemperature::setShowDetails(bool isShow)
{
  myIsShowDetails = isShow;
  myDetailsLabel->setVisible(isShow);
  if (isShow)
    handleSubjectChanged();
  updateGeometry();
}

void FWEStatusRobotTemperature::setRobotId(int robotId)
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
  myTemperature = 0;
  if (robotId == 0)
  {
    setIcon(QStringLiteral("temp_empty.png"));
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

void FWEStatusRobotTemperature::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", UNIT))
    return;
  if (!myRobotDataPtr->hasTemperature())
  {
    hide();
    return;
  }
  show();
  disconnect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
             &FWEStatusRobotTemperature::handleSubjectChanged);
  connect(myRobotDataPtr.data(), &KxQDataSubject::subjectChanged, this,
          &FWEStatusRobotTemperature::handleSubjectChanged);
  handleSubjectChanged();
}

void FWEStatusRobotTemperature::handleSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(!myRobotDataPtr.isNull(), "myRobotDataPtr", UNIT))
    return;
  refresh();
}

void FWEStatusRobotTemperature::setDetailsText(const QString& text)
{
  myDetailsLabel->setText(text);
  myDetailsLabel->adjustSize();
  // The text never gets narrower.
  if (myDetailsLabel->minimumWidth() < myDetailsLabel->width())
    myDetailsLabel->setMinimumWidth(myDetailsLabel->width());
}

void FWEStatusRobotTemperature::setDetailsColor(const QColor& color)
{
  QPalette palette = myDetailsLabel->palette();
  palette.setColor(QPalette::All, QPalette::WindowText, color);
  myDetailsLabel->setPalette(palette);
}

void FWEStatusRobotTemperature::refresh()
{
  if (myRobotDataPtr.isNull())
    return;
  const int temperature = myRobotDataPtr->temperature();
  const int high = myRobotDataPtr->highTemperature();
  const int disabled = myRobotDataPtr->disabledMotorsTemperature();
  if (temperature == myTemperature && high == myHighTemperature &&
      disabled == myDisabledMotorsTemperature)
    return;
  myTemperature = temperature;
  myHighTemperature = high;
  myDisabledMotorsTemperature = disabled;

  if (temperature == TEMP_UNKNOWN)
    setDetailsText(tr("     "));
  else
    setDetailsText(tr(" %1%2C").arg(temperature).arg(QChar(0x00B0)));

  int midpoint = TEMP_UNKNOWN;
  if (high != TEMP_UNKNOWN && disabled != TEMP_UNKNOWN)
    midpoint = int((disabled - high) * 0.5 + high);

  int level = 1;
  if (temperature == TEMP_UNKNOWN)
    level = 0;
  else if (disabled != TEMP_UNKNOWN && temperature >= disabled)
    level = 4;
  else if (midpoint != TEMP_UNKNOWN && temperature >= midpoint)
    level = 3;
  else if (high != TEMP_UNKNOWN && temperature >= high)
    level = 2;

  if (level == myLevel)
    return;
  myLevel = level;
  static const char* const ICONS[] = {"temp_empty.png", "temp_low.png", "temp_med.png",
                                      "temp_high.png", "temp_high.png"};
  setIcon(QLatin1String(ICONS[level]));

  FWEMainWindow* mainWindow = FWEMainWindow::existingIt();
  if (level >= 3)
  {
    myBlinkCount = 0;
    myTimer->start();
    if (mainWindow != nullptr)
      mainWindow->showHighTemperatureMessage(myRobotDataPtr->robotId(),
                                             myRobotDataPtr->disabledMotorsTemperature(),
                                             level == 4);
    return;
  }
  setDetailsColor(Qt::black);
  if (level <= 1 && mainWindow != nullptr)
    mainWindow->hideTemperatureMessage(myRobotDataPtr->robotId());
}

void FWEStatusRobotTemperature::handleTimeout()
{
  if (myLevel != TEMP_BLINK_LEVEL)
  {
    myBlinkCount = 0;
    myTimer->stop();
    return;
  }
  if (myBlinkCount == TEMP_BLINK_STEPS)
  {
    myBlinkCount = 0;
    myTimer->stop();
    setIcon(QStringLiteral("temp_high.png"));
    setDetailsColor(Qt::red);
    return;
  }
  const bool isOdd = (myBlinkCount % 2) != 0;
  ++myBlinkCount;
  if (isOdd)
  {
    setIcon(QStringLiteral("temp_high.png"));
    setDetailsColor(Qt::red);
  }
  else
  {
    setIcon(QStringLiteral("temp_empty.png"));
    setDetailsColor(Qt::black);
  }
}

void FWEStatusRobotTemperature::setIcon(const QString& fileName)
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

void FWEStatusRobotTemperature::refreshPixmaps()
{
  if (myTimer->isActive())
    return;
  myLevel = 0;
  if (!myRobotDataPtr.isNull())
    handleSubjectChanged();
}

bool FWEStatusRobotTemperature::event(QEvent* event)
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
