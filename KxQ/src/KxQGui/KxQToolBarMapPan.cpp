#include "KxQGui/KxQToolBarMapPan.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQTriangleButton.h"
#include "KxQGui/KxQTriangleButtonBox.h"
#include "KxQGui/KxQTriangleButtonInfo.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewKeyPanHandler.h"

#include <QLayout>

namespace
{
const char *UNIT = "KxQGui/KxQToolBarMapPan";

KxQTriangleButtonInfo panButtonInfo(const char *icon, const QString &toolTip, QObject *receiver,
                                    const char *pressed)
{
  KxQTriangleButtonInfo info;
  info.iconName = QString::fromLatin1(icon);
  info.iconRelativePath = QStringLiteral("map/");
  info.toolTip = toolTip;
  info.receiver = receiver;
  info.pressedSlot = QString::fromLatin1(pressed);
  return info;
}
} // namespace

KxQToolBarMapPan::KxQToolBarMapPan(KxQActionsMap *mapActions, const QString &name,
                                   QMainWindow *mainWindow, QWidget *parent)
    : KxQPaletteToolBar(name, mainWindow, parent), myButtonBox(nullptr)
{
  if (KXQ_ASSERT_TEXT(mapActions != nullptr, "mapActions", UNIT))
  {
    if (KxQMapView *view = mapActions->mapView())
    {
      myMapView = qobject_cast<QWidget *>(view->toQObject());
      connectToView();
    }
  }
  setWindowTitle(tr("  Pan Map"));
  myButtonBox = new KxQTriangleButtonBox(
      panButtonInfo("map_pan_up.png", tr("Pan map up (Up arrow key)"), this, SLOT(handlePanUp())),
      panButtonInfo("map_pan_down.png", tr("Pan map down (Down arrow key)"), this,
                    SLOT(handlePanDown())),
      panButtonInfo("map_pan_left.png", tr("Pan map left (Left arrow key)"), this,
                    SLOT(handlePanLeft())),
      panButtonInfo("map_pan_right.png", tr("Pan map right (Right arrow key)"), this,
                    SLOT(handlePanRight())),
      this);
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (KxQTriangleButton *button = myButtonBox->button(i))
      button->setAutoRepeat(true);
  setFocusProxy(myButtonBox);
  connect(myButtonBox, SIGNAL(focusChanged(bool)), this, SIGNAL(focusChanged(bool)));
  setWidget(myButtonBox);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  adjustSize();
  setFixedSize(size());
  setAllowedAreas(Qt::NoDockWidgetArea);
}

KxQToolBarMapPan::~KxQToolBarMapPan() = default;

KxQMapViewKeyPanHandler *KxQToolBarMapPan::keyPanHandler() const
{
  return myKeyPanHandler.data();
}

KxQMapView *KxQToolBarMapPan::mapView()
{
  return dynamic_cast<KxQMapView *>(myMapView.data());
}

QWidget *KxQToolBarMapPan::keyFocusWidget()
{
  return myButtonBox;
}

void KxQToolBarMapPan::setMapView(KxQMapView *view)
{
  if (!myMapView.isNull())
    disconnect(myMapView.data(), nullptr, this, nullptr);
  myMapView = view != nullptr ? qobject_cast<QWidget *>(view->toQObject()) : nullptr;
  connectToView();
}

void KxQToolBarMapPan::connectToView()
{
  if (myMapView.isNull())
    return;
  disconnect(myMapView.data(), nullptr, this, nullptr);
  delete myKeyPanHandler.data();
  if (KxQMapView *view = mapView())
  {
    myKeyPanHandler =
        new KxQMapViewKeyPanHandler(view, Qt::Key_Up, 0, Qt::Key_Down, 0, Qt::Key_Right, 0,
                                    Qt::Key_Left, 0, int(Qt::KeyboardModifierMask));
    myKeyPanHandler->setParent(this);
    connect(this, SIGNAL(keyPressed(QString, int, int)), myKeyPanHandler.data(),
            SLOT(handleKeyPressed(QString, int, int)));
    connect(this, SIGNAL(keyReleased(QString, int, int)), myKeyPanHandler.data(),
            SLOT(handleKeyReleased(QString, int, int)));
    connect(myKeyPanHandler.data(), SIGNAL(panDirectionKeyPressed(int)), this,
            SLOT(handlePanDirectionKeyPressed(int)));
    connect(myKeyPanHandler.data(), SIGNAL(panDirectionKeyReleased(int)), this,
            SLOT(handlePanDirectionKeyReleased(int)));
    connect(myMapView.data(), SIGNAL(trackingRobotChanged()), this,
            SLOT(handleTrackingRobotChanged()));
  }
  handleTrackingRobotChanged();
}

void KxQToolBarMapPan::handleWindowActivated(QWidget *w)
{
  QPointer<QWidget> previous = myMapView;
  myMapView = nullptr;
  if (auto *hasView = dynamic_cast<KxQHasMapView *>(w))
    if (KxQMapView *view = hasView->mapView())
      myMapView = qobject_cast<QWidget *>(view->toQObject());
  setButtonsEnabled(!myMapView.isNull());
  if (!previous.isNull())
    disconnect(previous.data(), nullptr, this, nullptr);
  connectToView();
}

void KxQToolBarMapPan::pan(int direction)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "view", UNIT))
    return;
  view->pan(direction, 0.05);
}

void KxQToolBarMapPan::handlePanUp()
{
  pan(1);
}

void KxQToolBarMapPan::handlePanDown()
{
  pan(3);
}

void KxQToolBarMapPan::handlePanLeft()
{
  pan(2);
}

void KxQToolBarMapPan::handlePanRight()
{
  pan(0);
}

void KxQToolBarMapPan::setButtonsEnabled(bool isEnabled)
{
  if (myButtonBox == nullptr)
    return;
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (KxQTriangleButton *button = myButtonBox->button(i))
      button->setEnabled(isEnabled);
}

void KxQToolBarMapPan::handleTrackingRobotChanged()
{
  KxQMapView *view = mapView();
  setButtonsEnabled(view == nullptr || view->trackingRobot() == nullptr);
}

QWidget *KxQToolBarMapPan::buttonOfDirection(int direction) const
{
  if (myButtonBox == nullptr)
    return nullptr;
  switch (direction)
  {
  case 0:
    return myButtonBox->button(3);
  case 1:
    return myButtonBox->button(0);
  case 2:
    return myButtonBox->button(2);
  case 3:
    return myButtonBox->button(1);
  default:
    return nullptr;
  }
}

void KxQToolBarMapPan::handlePanDirectionKeyPressed(int direction)
{
  auto *button = qobject_cast<KxQTriangleButton *>(buttonOfDirection(direction));
  if (button == nullptr)
    return;
  // setDown emits no pressed(): a key never pans twice.
  button->setDown(true);
  button->handlePressed();
}

void KxQToolBarMapPan::handlePanDirectionKeyReleased(int direction)
{
  auto *button = qobject_cast<KxQTriangleButton *>(buttonOfDirection(direction));
  if (button == nullptr)
    return;
  button->setDown(false);
  button->handleReleased();
}
