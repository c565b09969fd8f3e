#include "KxQGui/KxQDirDialog.h"

#include "KxQCore/KxQFileData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLocalDirData.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "KxQGui/KxQDirDialog";
}

KxQDirDialog::KxQDirDialog(const QString &title, int robotId, const QString &okText,
                           const QString &specialText, const QString *unused, QWidget *parent,
                           const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myMode(MODE_EXISTING_NAME), myRobotId(robotId),
      myHeaderLabel(nullptr), myDirBox(nullptr), mySpecialButton(nullptr), myOkButton(nullptr),
      myCancelButton(nullptr)
{
  Q_UNUSED(unused);
  setObjectName(QString::fromUtf8(name != nullptr ? name : "KxQDirDialog"));
  setModal(modal);
  setWindowTitle(title);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  myDirBox = new KxQDirBox(nullptr, false,
                           KxQDirBox::PART_LOOK_IN | KxQDirBox::PART_UP_BUTTON |
                               KxQDirBox::PART_FILE_TABLE | KxQDirBox::PART_FILE_NAME |
                               KxQDirBox::PART_FILE_TYPE,
                           this, "dirBox");
  layout->addWidget(myDirBox, 2);
  connect(myDirBox, SIGNAL(fileSelected(QString)), this, SLOT(handleFileSelected(QString)));
  layout->addSpacing(6);
  myHeaderLabel = new KxQLabel(this);
  layout->addWidget(myHeaderLabel, 0, Qt::AlignLeft | Qt::AlignTop);
  myHeaderLabel->hide();
  layout->addSpacing(6);

  QWidget *buttonRow = new QWidget(this);
  QHBoxLayout *buttons = new QHBoxLayout(buttonRow);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(20);
  if (!specialText.isEmpty())
  {
    mySpecialButton = new KxQPushButton(specialText, buttonRow, "KxQDirDialog_SpecialButton");
    buttons->addWidget(mySpecialButton);
    connect(mySpecialButton, SIGNAL(clicked()), this, SLOT(handleSpecial()));
  }
  buttons->addWidget(new QWidget(buttonRow), 3);
  myOkButton = new KxQPushButton(okText, buttonRow, "KxQDirDialog_OkButton");
  myOkButton->setDefault(true);
  buttons->addWidget(myOkButton);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(accept()));
  myCancelButton = new KxQPushButton(tr("&Cancel"), buttonRow, "KxQDirDialog_CancelButton");
  buttons->addWidget(myCancelButton);
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(reject()));
  buttonRow->adjustSize();
  buttonRow->setFixedHeight(buttonRow->sizeHint().height());
  layout->addWidget(buttonRow);

  KxQDirData *data = nullptr;
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    data = toolkit != nullptr ? toolkit->getDirData() : nullptr;
  }
  else
  {
    myLocalDirData = new KxQLocalDirData(this);
    data = myLocalDirData.data();
  }
  myDirBox->setDirData(data, true);
  adjustSize();
}

KxQDirDialog::~KxQDirDialog() = default;

QString KxQDirDialog::selectedFilePathName()
{
  return mySelectedFilePathName;
}

KxQDirData *KxQDirDialog::dirData()
{
  if (!KXQ_ASSERT_TEXT(myDirBox != nullptr, "myDirBox != NULL", UNIT))
    return nullptr;
  return myDirBox->dirData();
}

void KxQDirDialog::setMode(int mode)
{
  myMode = mode;
  if (KXQ_ASSERT_TEXT(myDirBox != nullptr, "myDirBox != NULL", UNIT))
    myDirBox->setSelectEditedFileMode(mode == MODE_EXISTING_NAME ? 1 : 0);
}

int KxQDirDialog::mode()
{
  return myMode;
}

void KxQDirDialog::setFileName(const QString &fileName)
{
  if (KXQ_ASSERT_TEXT(myDirBox != nullptr, "myDirBox != NULL", UNIT))
    myDirBox->setFileNameEdit(fileName);
}

int KxQDirDialog::defaultWidth()
{
  return 450;
}

int KxQDirDialog::defaultHeight()
{
  return 450;
}

void KxQDirDialog::setFilters(const QString &filters, const QString &strippedFilters)
{
  if (KXQ_ASSERT_TEXT(myDirBox != nullptr, "myDirBox != NULL", UNIT))
    myDirBox->setFilters(filters, strippedFilters);
}

void KxQDirDialog::setSelectedFilter(const QString &filter)
{
  if (KXQ_ASSERT_TEXT(myDirBox != nullptr, "myDirBox != NULL", UNIT))
    myDirBox->setSelectedFilter(filter);
}

void KxQDirDialog::setHeaderText(const QString &text)
{
  if (!KXQ_ASSERT_TEXT(myHeaderLabel != nullptr, "myHeaderLabel != NULL", UNIT))
    return;
  myHeaderLabel->setText(text);
  myHeaderLabel->setVisible(!text.isEmpty());
}

void KxQDirDialog::handleFileSelected(const QString &filePathName)
{
  // The check decides the path, from the box's name and selection.
  Q_UNUSED(filePathName);
  accept();
}

void KxQDirDialog::accept()
{
  if (checkSelection())
    QDialog::accept();
}

void KxQDirDialog::reject()
{
  QDialog::reject();
}

void KxQDirDialog::handleSpecial()
{
  done(SPECIAL_RESULT);
}

bool KxQDirDialog::checkSelection()
{
  if (!KXQ_ASSERT_TEXT(myDirBox != nullptr, "myDirBox != NULL", UNIT))
    return false;
  KxQDirData *data = myDirBox->dirData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "dirData != NULL", UNIT))
    return false;
  if (myMode != MODE_ANY_NAME && myMode != MODE_EXISTING_NAME)
    return false;
  const QString name = myDirBox->editedFileName();
  QString chosen;
  if (!name.isEmpty() && (myMode == MODE_ANY_NAME || data->exists(name, Qt::CaseInsensitive)))
  {
    chosen = myDirBox->joinPath(data->path(), name);
  }
  else
  {
    const QList<KxQFileData *> selected = myDirBox->selectedFiles();
    if (selected.isEmpty())
      return false;
    chosen = selected.first()->filePathName();
    qDeleteAll(selected);
  }
  mySelectedFilePathName = chosen;
  return true;
}
