#include "KxQGui/KxQToolRobotThrottle.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPixmapSlider.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QStyle>

namespace
{
const char *const UNIT = "KxQGui/KxQToolRobotThrottle";
} // namespace

KxQToolRobotThrottle::KxQToolRobotThrottle(int robotId, const QString &text, const QIcon &icon,
                                           QMainWindow *mainWindow, QWidget *parent,
                                           const char *name, bool isRobotIdListener)
    : QWidget(parent), myRobotId(robotId), myText(text), myIcon(icon), mySlider(nullptr),
      myLabel(nullptr), myIsUpdatingFromPrefs(false), myLabelHeight(0)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  QGridLayout *layout = new QGridLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);

  mySlider = new KxQPixmapSlider(this, "throttleSlider");
  mySlider->setOrientation(Qt::Horizontal);
  mySlider->setFocusPolicy(Qt::TabFocus);
  mySlider->setTickPosition(QSlider::NoTicks);
  mySlider->setRange(0, 100);
  mySlider->setPageStep(10);
  mySlider->setFixedWidth(60);
  connect(mySlider, SIGNAL(valueChanged(int)), this, SLOT(handleSliderValueChanged(int)));
  layout->addWidget(mySlider, 0, 0, 1, 3, Qt::AlignCenter);

  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  KxQLabel *iconLabel = new KxQLabel(this, "iconLabel");
  iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
  layout->addWidget(iconLabel, 0, 3);

  myLabel = new KxQLabel(text, this, "textLabel");
  layout->addWidget(myLabel, 1, 1, Qt::AlignHCenter | Qt::AlignBottom);
  myLabelHeight = myLabel->sizeHint().height();

  adjustSize();
  setFixedWidth(width());

  if (KXQ_ASSERT_TEXT(mainWindow != nullptr, "mainWindow != NULL", UNIT))
  {
    setToolButtonStyle(mainWindow->toolButtonStyle());
    connect(mainWindow, SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), this,
            SLOT(setToolButtonStyle(Qt::ToolButtonStyle)));
  }
  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQToolRobotThrottle::~KxQToolRobotThrottle() = default;

int KxQToolRobotThrottle::robotId() const
{
  return myRobotId;
}

QString KxQToolRobotThrottle::text()
{
  return myText;
}

QPixmap KxQToolRobotThrottle::pixmap()
{
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
  return myIcon.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off);
}

void KxQToolRobotThrottle::setRobotId(int robotId)
{
  if (myRobotId != KxQ::NULL_ROBOT_ID && !myCmdPrefsPtr.isNull())
  {
    disconnect(myCmdPrefsPtr.data(), nullptr, this, nullptr);
    myCmdPrefsPtr = nullptr;
  }
  myRobotId = robotId;
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId);
  if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::RATIO_DRIVE))
    myCmdPrefsPtr = commander->userPrefs(true);
  else
    myCmdPrefsPtr = nullptr;
  if (!myCmdPrefsPtr.isNull())
  {
    connect(myCmdPrefsPtr.data(), SIGNAL(prefsChanged()), this, SLOT(handlePrefsChanged()),
            Qt::UniqueConnection);
    handlePrefsChanged();
  }
  mySlider->setEnabled(!myCmdPrefsPtr.isNull());
}

void KxQToolRobotThrottle::handlePrefsChanged()
{
  if (!KXQ_ASSERT_TEXT(myCmdPrefsPtr && (mySlider != nullptr),
                       "myCmdPrefsPtr && (mySlider != NULL)", UNIT))
    return;
  myIsUpdatingFromPrefs = true;
  mySlider->setValue(myCmdPrefsPtr->keyThrottleRatio());
  myIsUpdatingFromPrefs = false;
}

void KxQToolRobotThrottle::handleSliderValueChanged(int v)
{
  if (myIsUpdatingFromPrefs || myCmdPrefsPtr.isNull())
    return;
  myCmdPrefsPtr->setKeyThrottleRatio(v);
}

void KxQToolRobotThrottle::setToolButtonStyle(Qt::ToolButtonStyle style)
{
  if (!KXQ_ASSERT_TEXT(myLabel != nullptr, "myLabel != NULL", UNIT))
    return;
  if (style == Qt::ToolButtonIconOnly)
  {
    myLabel->hide();
    myLabel->setFixedHeight(0);
  }
  else
  {
    myLabel->setFixedHeight(myLabelHeight);
    myLabel->show();
  }
  updateGeometry();
}
