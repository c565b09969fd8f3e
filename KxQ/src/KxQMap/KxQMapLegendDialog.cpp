#include "KxQMap/KxQMapLegendDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapLegendBox.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapLegendDialog";
} // namespace

KxQMapLegendDialog::KxQMapLegendDialog(const QString &title, KxQMapView *mapView, QWidget *parent,
                                       const char *name, bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myMapView(nullptr), myCaptionLabel(nullptr), myLegendBox(nullptr),
      myOkButton(nullptr)
{
  setObjectName(name != nullptr ? QString(name) : QStringLiteral("KxQMapLegendDialog"));
  setModal(isModal);
  setWindowTitle(title);
  setSizeGripEnabled(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  myLegendBox = new KxQMapLegendBox(mapView, this, nullptr, Qt::WindowFlags(), true);
  layout->addWidget(myLegendBox, 2);
  auto *row = new QWidget(this);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setSpacing(0);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  myOkButton = new QPushButton(tr("&OK"), row);
  myOkButton->setDefault(true);
  rowLayout->addWidget(myOkButton);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(close()));
  row->adjustSize();
  row->setFixedHeight(row->height());
  layout->addWidget(row, 5);
  adjustSize();
  if (mapView != nullptr)
    setMapView(mapView);
  resize(450, 400);
}

KxQMapLegendDialog::~KxQMapLegendDialog() {}

KxQMapView *KxQMapLegendDialog::mapView()
{
  return myMapViewPtr.isNull() ? nullptr : myMapView;
}

void KxQMapLegendDialog::setMapView(KxQMapView *view)
{
  myLegendBox->setMapView(view);
  if (view == mapView() && (view == nullptr || !myMapViewPtr.isNull()))
    return;
  if (KxQMapView *old = mapView())
    if (old->map() != nullptr)
      disconnect(old->map(), nullptr, this, nullptr);
  myMapView = view;
  myMapViewPtr = view != nullptr ? view->toQObject() : nullptr;
  if (view != nullptr && view->map() != nullptr)
    connect(view->map(), SIGNAL(mapDataSet()), this, SLOT(handleMapDataSet()),
            Qt::UniqueConnection);
  handleMapDataSet();
}

void KxQMapLegendDialog::handleWindowActivated(QWidget *widget)
{
  setMapView(qobject_cast<KxQMapViewWidget *>(widget));
  myLegendBox->handleWindowActivated(widget);
  myOkButton->setFocus(Qt::OtherFocusReason);
}

void KxQMapLegendDialog::handleMapDataSet()
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "(myMapViewPtr) && (myMapViewPtr->map())", UNIT))
    return;
  KxQMapData *data = view->map()->mapData();
  if (data != nullptr && data->connectInitialized(this, SLOT(handleMapDataInitialized()), nullptr))
    handleMapDataInitialized();
}

void KxQMapLegendDialog::handleMapDataInitialized()
{
  // The legend box follows the map data itself; nothing in the dialog
  // depends on it.
}
