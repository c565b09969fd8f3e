#include "FWEMap/FWEImagePrefsDialog.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEImagePrefsBox.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEMap/FWEImagePrefsDialog";
}

FWEImagePrefsDialog::FWEImagePrefsDialog(const QString &title, FWEImageUserPrefs *prefs,
                                         QWidget *parent, const char *name, bool,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEImagePrefsDialog"));
  setModal(true);
  setWindowTitle(title);
  setSizeGripEnabled(false);
  QObject *map = nullptr;
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  auto *mapWindow = qobject_cast<FWEEditMapWindow *>(
      mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr);
  if (KXQ_ASSERT_TEXT(mapWindow != nullptr, "mapWindow != NULL", UNIT) &&
      mapWindow->mapViewWidget() != nullptr)
    map = mapWindow->mapViewWidget()->map();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  myBox = new FWEImagePrefsBox(prefs, map, this);
  layout->addWidget(myBox);
  auto *buttons = new QWidget(this);
  auto *row = new QHBoxLayout(buttons);
  row->setSpacing(10);
  row->setContentsMargins(0, 0, 0, 0);
  auto *ok = new KxQPushButton(tr("&OK"), buttons);
  ok->setDefault(true);
  auto *cancel = new KxQPushButton(tr("&Cancel"), buttons);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, this, &FWEImagePrefsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &FWEImagePrefsDialog::reject);
  adjustSize();
}

FWEImagePrefsDialog::~FWEImagePrefsDialog() = default;

void FWEImagePrefsDialog::accept()
{
  myBox->savePrefs();
  QDialog::accept();
}

void FWEImagePrefsDialog::reject()
{
  myBox->resetPrefs();
  QDialog::reject();
}
