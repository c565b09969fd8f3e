#include "FWEGui/FWEStatusCursorPosition.h"

#include "FWEGui/FWEStableLabel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace
{
const char *UNIT = "FWEGui/FWEStatusCursorPosition";
}

FWEStatusCursorPosition::FWEStatusCursorPosition(QStatusBar *statusBar) : FWEStatusMapItem(nullptr)
{
  if (!KXQ_ASSERT_TEXT(myBoxLayout != nullptr, "myBoxLayout != NULL", UNIT))
    return;
  myIconLabel = new QLabel(this);
  myIconLabel->setPixmap(
      KxQEnv::getIt()->pixmap(QStringLiteral("map_cursor.png"), QStringLiteral("status/")));
  myBoxLayout->addWidget(myIconLabel);
  myXIndex = addCoordField(tr("X:"));
  myYIndex = addCoordField(tr("Y:"));
  if (statusBar != nullptr)
  {
    setPermanent(true);
    statusBar->addPermanentWidget(this, 0);
  }
  keepWidth();
}

void FWEStatusCursorPosition::keepWidth()
{
  // A value that fits its field changes the field's text alone: the fields
  // are held at their size, so that a mouse move lays nothing out (the
  // status bar would measure every field anew). A wider one sizes them anew.
  const auto fits = [](const FieldInfo *info)
  {
    const QLabel *value = info->value;
    return value == nullptr || value->fontMetrics().horizontalAdvance(value->text()) <=
                                   value->contentsRect().width() - 2 * value->margin();
  };
  if (myIsFieldsHeld && std::all_of(mySimpleLabels.cbegin(), mySimpleLabels.cend(), fits))
    return;
  for (FieldInfo *info : qAsConst(mySimpleLabels))
    if (info->value != nullptr)
      info->value->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  adjustSize();
  if (minimumWidth() < width())
    setMinimumWidth(width());
  for (FieldInfo *info : qAsConst(mySimpleLabels))
    if (QLabel *value = info->value)
    {
      // Never narrower than before (nor than its sample), and a line high
      // while it is empty.
      const QSize hint = value->sizeHint();
      const int height =
          std::max(hint.height(), value->fontMetrics().height() + value->contentsMargins().top() +
                                      value->contentsMargins().bottom());
      value->setFixedSize(std::max(value->minimumWidth(), hint.width()), height);
    }
  myIsFieldsHeld = true;
}

bool FWEStatusCursorPosition::acceptsSubject(KxQCoordDataSubject *)
{
  return true;
}

void FWEStatusCursorPosition::handleSubjectChanged() {}

void FWEStatusCursorPosition::handleMapSelectionChanged()
{
  auto *view = qobject_cast<KxQMapViewWidget *>(myMapView.data());
  KxQMap *scene = view != nullptr ? view->map() : nullptr;
  if (scene == nullptr)
    return;
  const QList<KxQCoordDataSubject *> selected = scene->selectedSubjects();
  if (selected.size() == 1)
    mySubject = selected.first();
  else
    mySubject.clear();
}

void FWEStatusCursorPosition::setMapView(QWidget *view)
{
  auto *old = qobject_cast<KxQMapViewWidget *>(myMapView.data());
  if (old != nullptr)
  {
    disconnect(old, nullptr, this, nullptr);
    if (old->map() != nullptr)
      disconnect(old->map(), nullptr, this, nullptr);
  }
  myMapView = view;
  adjustSize();
  auto *widget = qobject_cast<KxQMapViewWidget *>(view);
  if (widget != nullptr)
  {
    if (widget->map() != nullptr)
      connect(widget->map(), &KxQMap::selectionChanged, this,
              &FWEStatusCursorPosition::handleMapSelectionChanged);
    connect(widget, &KxQMapViewWidget::mouseMoved, this,
            &FWEStatusCursorPosition::handleMouseMoved);
    connect(widget, &KxQMapViewWidget::mouseLeft, this, &FWEStatusCursorPosition::handleMouseLeft);
    show();
  }
  else
  {
    clearValues();
    hide();
  }
}

void FWEStatusCursorPosition::clearValues()
{
  // The width stays: the row beside the readout does not jump.
  for (FieldInfo *info : mySimpleLabels)
    info->value->clear();
}

void FWEStatusCursorPosition::handleMouseMoved(const QPoint &pt, int, int)
{
  auto *view = qobject_cast<KxQMapViewWidget *>(myMapView.data());
  if (view == nullptr)
    return;
  const QPointF map = view->screenPointToMap(QPointF(pt.x(), pt.y()));
  setCursorPosition(QPoint(int(std::trunc(map.x())), int(std::trunc(map.y()))));
}

void FWEStatusCursorPosition::handleMouseLeft()
{
  clearValues();
}

void FWEStatusCursorPosition::setCursorPosition(const QPoint &mapPoint)
{
  setCoordValue(myXIndex, mapPoint.x());
  setCoordValue(myYIndex, mapPoint.y());
  keepWidth();
}
