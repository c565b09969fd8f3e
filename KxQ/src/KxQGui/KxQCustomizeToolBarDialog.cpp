#include "KxQGui/KxQCustomizeToolBarDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQHasToolButtons.h"
#include "KxQGui/KxQListDefnBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMainWindow>
#include <QSizeGrip>

namespace
{
const char *const UNIT = "KxQGui/KxQCustomizeToolBarDialog";
} // namespace

KxQListBoxToolButton2::KxQListBoxToolButton2(KxQHasToolButtons *toolBar, int index)
    : QListWidgetItem(), myToolBar(toolBar), myIndex(index)
{
  if (toolBar == nullptr)
    return;
  setIcon(QIcon(toolBar->buttonPixmap(index)));
  // Shown without the mnemonic marks ("&&" stays one "&").
  QString text = toolBar->buttonText(index);
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
  setText(text.replace(QLatin1Char('\x01'), QLatin1Char('&')));
}

KxQCustomizeToolBarDialog::KxQCustomizeToolBarDialog(const QString &title,
                                                     const QList<KxQHasToolButtons *> &toolBars,
                                                     QWidget *parent, const char *name,
                                                     bool isLabelsOption)
    : QDialog(parent), myTitle(title), myToolBars(toolBars), myIsLabelsOption(isLabelsOption),
      myListBox(nullptr), myLabelsCheckBox(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(true);
  resize(440, 360);
  setWindowTitle(title);
  setSizeGripEnabled(true);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(8);
  myListBox = new KxQListDefnBox(tr("Available toolbar buttons:"), tr("Current toolbar buttons:"),
                                 this, "toolBarListBox", Qt::WindowFlags(), true);
  myListBox->resize(420, 200);
  layout->addWidget(myListBox);

  QMainWindow *window = mainWindow();
  if (myIsLabelsOption && window != nullptr)
  {
    QWidget *row = new QWidget(this);
    QVBoxLayout *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(5, 5, 5, 5);
    rowLayout->setSpacing(5);
    myLabelsCheckBox = new KxQCheckBox(tr("Show toolbar labels"), row, "labelsCheckBox");
    rowLayout->addWidget(myLabelsCheckBox);
    layout->addWidget(row);
    connect(window, SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), this,
            SLOT(handleToolButtonStyleChanged(Qt::ToolButtonStyle)));
    handleToolButtonStyleChanged(window->toolButtonStyle());
  }
  adjustSize();
  fillLists();

  KxQPushButtonBar *bar = new KxQPushButtonBar(this, "buttonBar", true);
  KxQPushButton *ok = new KxQPushButton(tr("&OK"), bar, "okButton");
  ok->setDefault(true);
  connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
  KxQPushButton *cancel = new KxQPushButton(tr("&Cancel"), bar, "cancelButton");
  connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
  layout->addWidget(bar);
  resize(440, 360);
}

KxQCustomizeToolBarDialog::~KxQCustomizeToolBarDialog() = default;

QMainWindow *KxQCustomizeToolBarDialog::mainWindow()
{
  QWidget *mainWidget = KxQApplication::getMainWidget();
  if (mainWidget == nullptr)
    return nullptr;
  if (QMainWindow *window = qobject_cast<QMainWindow *>(mainWidget))
    return window;
  return qobject_cast<QMainWindow *>(mainWidget->window());
}

void KxQCustomizeToolBarDialog::fillLists()
{
  if (!KXQ_ASSERT_TEXT(myListBox != nullptr, "myListBox != NULL", UNIT))
    return;
  for (KxQHasToolButtons *toolBar : myToolBars)
  {
    if (!KXQ_ASSERT_TEXT(toolBar != nullptr, "toolBar != NULL", UNIT))
      continue;
    for (int i = 0; i < toolBar->buttonCount(); ++i)
    {
      if (!toolBar->isButtonCustomizable(i))
        continue;
      myListBox->insertItem(toolBar->isButtonVisible(i) ? 1 : 0,
                            new KxQListBoxToolButton2(toolBar, i), -1);
    }
  }
}

void KxQCustomizeToolBarDialog::showEvent(QShowEvent *event)
{
  if (KXQ_ASSERT_TEXT(myListBox != nullptr, "myListBox != NULL", UNIT))
  {
    myListBox->clear();
    fillLists();
    QMainWindow *window = mainWindow();
    if (myLabelsCheckBox != nullptr && window != nullptr)
      myLabelsCheckBox->setChecked(window->toolButtonStyle() != Qt::ToolButtonIconOnly);
  }
  QDialog::showEvent(event);
}

void KxQCustomizeToolBarDialog::accept()
{
  if (!KXQ_ASSERT_TEXT(myListBox != nullptr, "myListBox != NULL", UNIT))
    return;
  for (int row = 0; row < myListBox->count(0); ++row)
  {
    auto *item = dynamic_cast<KxQListBoxToolButton2 *>(myListBox->item(0, row));
    if (item != nullptr && item->toolBar() != nullptr)
      item->toolBar()->setButtonHiddenByUser(item->index(), true);
  }
  QCoreApplication::processEvents();
  for (int row = 0; row < myListBox->count(1); ++row)
  {
    auto *item = dynamic_cast<KxQListBoxToolButton2 *>(myListBox->item(1, row));
    if (item != nullptr && item->toolBar() != nullptr)
      item->toolBar()->setButtonHiddenByUser(item->index(), false);
  }
  for (KxQHasToolButtons *toolBar : myToolBars)
  {
    if (!KXQ_ASSERT_TEXT(toolBar != nullptr, "toolBar != NULL", UNIT))
      continue;
    toolBar->updateSeparators();
    toolBar->saveState();
  }
  QMainWindow *window = mainWindow();
  if (window != nullptr && myLabelsCheckBox != nullptr)
    window->setToolButtonStyle(myLabelsCheckBox->isChecked() ? Qt::ToolButtonTextUnderIcon
                                                             : Qt::ToolButtonIconOnly);
  QDialog::accept();
}

void KxQCustomizeToolBarDialog::reject()
{
  QDialog::reject();
}

void KxQCustomizeToolBarDialog::handleToolButtonStyleChanged(Qt::ToolButtonStyle style)
{
  if (myLabelsCheckBox == nullptr)
    return;
  const bool isLabels = style != Qt::ToolButtonIconOnly;
  if (myLabelsCheckBox->isChecked() != isLabels)
    myLabelsCheckBox->setChecked(isLabels);
}
