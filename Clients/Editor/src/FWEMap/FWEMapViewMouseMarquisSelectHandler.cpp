#include "FWEMap/FWEMapViewMouseMarquisSelectHandler.h"

#include "FWEMap/FWEMapMarquisRect.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRectUpdater.h"
#include "KxQMap/KxQMapView.h"

#include <QMetaObject>
#include <climits>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseMarquisSelectHandler";
const int MARQUIS_LAYER = 200;
} // namespace

FWEMapViewMouseMarquisSelectHandler::FWEMapViewMouseMarquisSelectHandler(KxQMapView *view,
                                                                         int button, int state,
                                                                         QObject *parent,
                                                                         const char *name)
    : KxQMapViewMouseSetItemHandler(view, button, state, parent, name), myIsCtrlPress(false),
      myPrefs(nullptr), myEditorPrefs(nullptr), myRectUpdater(nullptr)
{
  auto *rect = new KxQRectData();
  rect->setInitialized(true);
  myRectDataPtr = rect;
  myPrefs = new KxQMapItemUserPrefs(QStringLiteral("marquis"), QColor(Qt::green), 0, false, this);
  myPrefs->setBrushStyle(Qt::NoBrush);
  myEditorPrefs = new KxQMapItemEditorUserPrefs(myPrefs, false, this);
  myEditorPrefs->itemPrefs(1)->setColor(KxQMapItemUserPrefs::COLOR, QColor(Qt::green));
  KxQMapItemUserPrefs *outside = myEditorPrefs->itemPrefs(2);
  for (int c = 0; c < KxQMapItemUserPrefs::COLOR_COUNT; ++c)
    outside->setColor(c, QColor(Qt::gray));
  outside->setBrushStyle(Qt::NoBrush);
  ensureRubberBand();
  connect(rect, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()));
}

FWEMapViewMouseMarquisSelectHandler::~FWEMapViewMouseMarquisSelectHandler()
{
  if (!myMarquisRectPtr.isNull())
  {
    if (KxQMap *map = myMarquisRectPtr->map())
      map->takeItem(myMarquisRectPtr.data());
    delete myMarquisRectPtr.data();
  }
  // A scene deletes the updaters still registered when it goes.
  if (!myUpdaterMapPtr.isNull())
    delete myRectUpdater;
  myUpdater = nullptr;
  delete myRectDataPtr.data();
}

FWEMapMarquisRect *FWEMapViewMouseMarquisSelectHandler::marquisRect() const
{
  return myMarquisRectPtr.data();
}

KxQRectData *FWEMapViewMouseMarquisSelectHandler::rectData() const
{
  return myRectDataPtr.data();
}

bool FWEMapViewMouseMarquisSelectHandler::ensureRubberBand()
{
  KxQMapView *view = mapView();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (map == nullptr || myRectDataPtr.isNull())
    return false;
  if (!myMarquisRectPtr.isNull() && myMarquisRectPtr->map() == map)
    return true;
  if (!myMarquisRectPtr.isNull())
  {
    if (KxQMap *old = myMarquisRectPtr->map())
      old->takeItem(myMarquisRectPtr.data());
    delete myMarquisRectPtr.data();
  }
  auto *band = new FWEMapMarquisRect(myRectDataPtr.data(), myPrefs, nullptr, MARQUIS_LAYER);
  if (!map->addItem(band, MARQUIS_LAYER))
  {
    delete band;
    return false;
  }
  band->setEditable(false);
  band->setVisible(false);
  band->update();
  myMarquisRectPtr = band;
  if (!myUpdaterMapPtr.isNull())
    delete myRectUpdater;
  myRectUpdater = new KxQMapRectUpdater(map);
  myUpdaterMapPtr = map;
  connect(map, &QObject::destroyed, this,
          [this]
          {
            // The scene took its updaters with it.
            myRectUpdater = nullptr;
            myUpdater = nullptr;
          });
  myRectUpdater->setItem(band);
  myRectUpdater->setEditorPrefs(myEditorPrefs);
  setUpdater(myRectUpdater);
  return true;
}

void FWEMapViewMouseMarquisSelectHandler::handleMousePressed(const QPoint &pt, int state,
                                                             int button)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "(mapView()) && (mapView()->map() != NULL)", UNIT))
    return;
  endGesture();
  myIsCtrlPress = state == int(Qt::ControlModifier);
  if (myIsCtrlPress)
    state = 0;
  KxQMap *map = view->map();
  KxQMapItem *picked = view->findItemAt(pt, 2, !myIsCtrlPress, nullptr);
  if (picked != nullptr)
  {
    if (myIsCtrlPress)
      map->selectItem(picked, true, nullptr, true);
    else
      map->selectOnly(picked, true);
    return;
  }
  if (button == myButton)
    map->clearSelection(true);
  if (!ensureRubberBand())
    return;
  KxQMapViewMouseSetItemHandler::handleMousePressed(pt, state, button);
}

void FWEMapViewMouseMarquisSelectHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  if (isPlacing() && (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0)
  {
    endGesture();
    return;
  }
  KxQMapViewMouseSetItemHandler::handleMouseMoved(pt, state, buttons);
}

void FWEMapViewMouseMarquisSelectHandler::handleMouseDoubleClicked(const QPoint &pt, int state, int)
{
  handleMouseReleased(pt, state, myButton);
}

bool FWEMapViewMouseMarquisSelectHandler::completeMark(KxQMapItem *item)
{
  // The band's last change may still be on its way: the release applies it.
  applyBand();
  if (item != nullptr)
  {
    item->setVisible(false);
    item->update();
  }
  return true;
}

void FWEMapViewMouseMarquisSelectHandler::endGesture()
{
  if (isPlacing() && myUpdater != nullptr && markItem() != nullptr)
    updateMark(QPoint(INT_MIN / 2, INT_MIN / 2), 0, myButton, true);
}

void FWEMapViewMouseMarquisSelectHandler::disconnectFromView(KxQMapView *view)
{
  endGesture();
  KxQMapViewMouseSetItemHandler::disconnectFromView(view);
}

void FWEMapViewMouseMarquisSelectHandler::handleSubjectChanged()
{
  // A change that arrives after the gesture ended (they are posted) must not
  // undo what was selected since.
  if (!isPlacing())
    return;
  applyBand();
}

void FWEMapViewMouseMarquisSelectHandler::applyBand()
{
  KxQMapView *view = mapView();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (!KXQ_ASSERT_TEXT(!myRectDataPtr.isNull(), "myRectDataPtr", UNIT) ||
      !KXQ_ASSERT_TEXT(view != nullptr, "mapView() != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(map != nullptr, "map != NULL", UNIT))
    return;
  map->setUpdatesEnabled(false, false);
  if (!myMarquisRectPtr.isNull())
  {
    myMarquisRectPtr->calcBoundingRect();
    myMarquisRectPtr->update();
  }
  const QPoint a = myRectDataPtr->corner(0);
  const QPoint c = myRectDataPtr->corner(2);
  const KxQDoubleRect band = KxQDoubleRect::fromCorners(qMin(a.x(), c.x()), qMin(a.y(), c.y()),
                                                        qMax(a.x(), c.x()), qMax(a.y(), c.y()));
  map->selectItemsInRect(view, band, true, myIsCtrlPress);
  map->setUpdatesEnabled(true, true);
}
