#include "FWEScan/FWEMapScanProcessingPrefsBox.h"

#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQRadioButton.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

FWEMapScanProcessingPrefsBox::FWEMapScanProcessingPrefsBox(FWEMapScannerUserPrefs *prefs,
                                                           QWidget *parent, const char *name)
    : FWEMapScanPrefsBox(prefs, parent, name)
{
  prefs = prefsOrWorkingCopy(prefs);
  setPageMargins();
  QBoxLayout *pageLayout = static_cast<QBoxLayout *>(layout());

  QFrame *frame = new QFrame(this);
  frame->setFrameShape(QFrame::NoFrame);
  pageLayout->addWidget(frame);
  QGridLayout *grid = new QGridLayout(frame);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(10);
  grid->setColumnStretch(2, 3);
  grid->setRowMinimumHeight(0, 20);

  grid->addWidget(new KxQLabel(tr("Automatically..."), frame), 0, 0, 1, 3);
  myAutoStartCheckBox = new KxQCheckBox(tr("Start scan when file opened"), frame);
  grid->addWidget(myAutoStartCheckBox, 1, 1, 1, 2);
  myAutoCleanCheckBox = new KxQCheckBox(tr("Clean after scans registered"), frame);
  grid->addWidget(myAutoCleanCheckBox, 2, 1, 1, 2);
  myAutoSaveCheckBox = new KxQCheckBox(tr("Prompt to save after scan complete"), frame);
  grid->addWidget(myAutoSaveCheckBox, 3, 1, 1, 2);
  grid->addItem(new QSpacerItem(6, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 4, 0);
  grid->addWidget(new KxQLabel(tr("When multiple scan files are open..."), frame), 5, 0, 1, 3);
  myBatchModeCheckBox = new KxQCheckBox(tr("Run in batch mode"), frame);
  grid->addWidget(myBatchModeCheckBox, 6, 1, 1, 2);
  myBatchNameLabel =
      new KxQLabel(tr("In batch mode, save the map file from each <fileName>.2d as..."), frame);
  KxQ::showAsPlainText(myBatchNameLabel);
  grid->addWidget(myBatchNameLabel, 7, 0, 1, 3);
  myOverwriteRadioButton =
      new KxQRadioButton(tr("<fileName>.map, overwriting any existing files"), frame);
  grid->addWidget(myOverwriteRadioButton, 8, 1, 1, 2);
  myAppendDateTimeRadioButton =
      new KxQRadioButton(tr("<fileName>_<currentDateTime>.map, less risk of overwrite"), frame);
  grid->addWidget(myAppendDateTimeRadioButton, 9, 1, 1, 2);
  grid->setRowStretch(10, 3);
  QButtonGroup *group = new QButtonGroup(this);
  group->setExclusive(true);
  group->addButton(myOverwriteRadioButton);
  group->addButton(myAppendDateTimeRadioButton);

  for (QWidget *w :
       {static_cast<QWidget *>(myBatchNameLabel), static_cast<QWidget *>(myOverwriteRadioButton),
        static_cast<QWidget *>(myAppendDateTimeRadioButton)})
  {
    w->setEnabled(false);
    connect(myBatchModeCheckBox, &QAbstractButton::toggled, w, &QWidget::setEnabled);
  }

  for (QObject *sender :
       {static_cast<QObject *>(myAutoStartCheckBox), static_cast<QObject *>(myAutoCleanCheckBox),
        static_cast<QObject *>(myAutoSaveCheckBox), static_cast<QObject *>(myBatchModeCheckBox),
        static_cast<QObject *>(myAppendDateTimeRadioButton)})
    addPrefsSender(sender);

  setScanPrefs(prefs);
  // The base's fixed minimum would let the tab clip the longer texts.
  setMinimumSize(minimumSizeHint().width(), sizeHint().height());
}

FWEMapScanProcessingPrefsBox::~FWEMapScanProcessingPrefsBox() = default;

QString FWEMapScanProcessingPrefsBox::title()
{
  return tr("&Processing");
}

void FWEMapScanProcessingPrefsBox::connectPrefs(FWEMapScannerUserPrefs *prefs)
{
  connect(myAutoStartCheckBox, SIGNAL(toggled(bool)), prefs, SLOT(setAutoStart(bool)));
  connect(myAutoCleanCheckBox, SIGNAL(toggled(bool)), prefs, SLOT(setAutoClean(bool)));
  connect(myAutoSaveCheckBox, SIGNAL(toggled(bool)), prefs, SLOT(setAutoSave(bool)));
  connect(myBatchModeCheckBox, SIGNAL(toggled(bool)), prefs, SLOT(setBatchMode(bool)));
  connect(myAppendDateTimeRadioButton, SIGNAL(toggled(bool)), prefs,
          SLOT(setAppendDateTimeInBatchMode(bool)));
}

void FWEMapScanProcessingPrefsBox::handlePrefsChanged()
{
  FWEMapScannerUserPrefs *prefs = scanPrefs();
  if (prefs == nullptr)
    return;
  myAutoStartCheckBox->setChecked(prefs->isAutoStart());
  myAutoCleanCheckBox->setChecked(prefs->isAutoClean());
  myAutoSaveCheckBox->setChecked(prefs->isAutoSave());
  myBatchModeCheckBox->setChecked(prefs->isBatchMode());
  const bool isAppend = prefs->isAppendDateTimeInBatchMode();
  myOverwriteRadioButton->setChecked(!isAppend);
  myAppendDateTimeRadioButton->setChecked(isAppend);
}
