#include "KxQMap/KxQMapLegendDialog.h"

#include "KxQMap/KxQMapLegendBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

KxQMapLegendDialog::KxQMapLegendDialog(const QString& title, KxQMapView* mapView, QWidget* parent,
                                       const char* name, bool isModal, Qt::WindowFlags flags)
  : QDialog(parent, flags), myLegendBox(nullptr), myOkButton(nullptr)
{
  setObjectName(name != nullptr ? QString(name) : QStringLiteral("KxQMapLegendDialog"));
  setModal(isModal);
  setWindowTitle(title);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  myLegendBox = new KxQMapLegendBox(mapView, this, nullptr, Qt::WindowFlags(), true);
  layout->addWidget(myLegendBox, 2);
  auto* row = new QWidget(this);
  auto* rowLayout = new QHBoxLayout(row);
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
  resize(450, 400);
}

KxQMapLegendDialog::~KxQMapLegendDialog() {}

void KxQMapLegendDialog::setMapView(KxQMapView* mapView)
{
  myLegendBox->setMapView(mapView);
}
