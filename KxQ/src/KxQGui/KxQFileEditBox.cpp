#include "KxQGui/KxQFileEditBox.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDirData.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>

namespace
{
const char *UNIT = "KxQGui/KxQFileEditBox";
}

KxQFileEditBox::KxQFileEditBox(const QString &filePathName, const QString &defaultPath,
                               const QString &filters, int dialogType, const QString &caption,
                               QWidget *parent, const char *name, int charWidth,
                               bool isReportAtOnce)
    : QWidget(parent), myDefaultPath(defaultPath), myFilters(filters), myDialogType(dialogType),
      myCaption(caption), myLineEdit(nullptr), myChooseButton(nullptr), myIsModified(false)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  QHBoxLayout *layout = new QHBoxLayout(this);
  layout->setSpacing(1);
  layout->setContentsMargins(0, 0, 0, 0);
  myLineEdit = new KxQLineEdit(filePathName, this, nullptr, charWidth);
  layout->addWidget(myLineEdit);
  myChooseButton = new KxQPushButton(tr("..."), this);
  myChooseButton->setFixedWidth(
      QFontMetrics(myChooseButton->font()).horizontalAdvance(myChooseButton->text()) + 14);
  myChooseButton->setToolTip(tr("Select file"));
  layout->addWidget(myChooseButton);
  connect(myChooseButton, SIGNAL(clicked()), this, SLOT(handleChooseButtonClicked()));
  if (isReportAtOnce)
  {
    connect(myLineEdit, SIGNAL(textChanged(QString)), this, SIGNAL(filePathNameChanged(QString)));
  }
  else
  {
    connect(myLineEdit, SIGNAL(textChanged(QString)), this, SLOT(handleTextChanged(QString)));
    myLineEdit->installEventFilter(this);
  }
}

KxQFileEditBox::~KxQFileEditBox() = default;

QString KxQFileEditBox::filePathName()
{
  if (!KXQ_ASSERT_TEXT(myLineEdit != nullptr, "myLineEdit != NULL", UNIT))
    return QString();
  return myLineEdit->text();
}

void KxQFileEditBox::setFilePathName(const QString &name)
{
  if (!KXQ_ASSERT_TEXT(myLineEdit != nullptr, "myLineEdit != NULL", UNIT))
    return;
  const bool wasBlocked = myLineEdit->blockSignals(true);
  myLineEdit->setText(name);
  myLineEdit->blockSignals(wasBlocked);
  emit filePathNameChanged(name);
  myIsModified = false;
}

void KxQFileEditBox::handleTextChanged(const QString &text)
{
  Q_UNUSED(text);
  myIsModified = true;
}

bool KxQFileEditBox::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == myLineEdit && event != nullptr && event->type() == QEvent::FocusOut &&
      myIsModified)
    QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_TEXT_EDITED));
  return QWidget::eventFilter(watched, event);
}

void KxQFileEditBox::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *emitEvent = static_cast<KxQEmitSignalEvent *>(event);
    if (emitEvent->mySignalCode == SIGNAL_TEXT_EDITED)
    {
      if (myLineEdit != nullptr && myIsModified)
      {
        myIsModified = false;
        emit filePathNameChanged(myLineEdit->text());
      }
    }
    else if (emitEvent->mySignalCode == SIGNAL_CHOOSE)
    {
      handleChooseButtonClicked();
    }
  }
  QWidget::customEvent(event);
}

void KxQFileEditBox::handleChooseButtonClicked()
{
  chooseLocalFile();
}

void KxQFileEditBox::chooseLocalFile()
{
  if (!KXQ_ASSERT_TEXT(myLineEdit != nullptr, "myLineEdit != NULL", UNIT))
    return;
  QString path = myLineEdit->text();
  if (KxQ::isStringEmpty(path))
    path = myDefaultPath;
  const QString dir = KxQ::expandTempPath(KxQ::pathDirName(path));
  const QString fileName = KxQ::pathFileName(path);
  const bool isOpen = myDialogType == 0;
  QPointer<KxQDirDialog> dialog =
      new KxQDirDialog(myCaption, KxQ::NULL_ROBOT_ID, isOpen ? tr("Open") : tr("Save"), QString(),
                       nullptr, parentWidget(), isOpen ? "OpenDirDialog" : "SaveDirDialog");
  dialog->setFilters(myFilters, myFilters);
  if (dialog->dirData() != nullptr)
    dialog->dirData()->setPath(dir);
  dialog->setFileName(fileName);
  if (myDialogType == 0)
    dialog->setMode(KxQDirDialog::MODE_EXISTING_NAME);
  else if (myDialogType == 1)
    dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
  dialog->setModal(true);
  dialog->exec();
  if (dialog.isNull())
    return;
  // Only a dialog that closed accepted has a path of this run.
  const QString chosen =
      dialog->result() == QDialog::Accepted ? dialog->selectedFilePathName() : QString();
  dialog->deleteLater();
  if (!chosen.isEmpty())
    setFilePathName(chosen);
}
