#include "FWETransfer/FWEFileTransferConfirmDialog.h"

#include "KxQCore/KxQFileData.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQDirData.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

FWEFileTransferConfirmDialog::FWEFileTransferConfirmDialog(const QString &title,
                                                           KxQDirData *dirData,
                                                           const QList<KxQFileData *> &fileList,
                                                           const QVector<bool> &marks, int mode,
                                                           QWidget *parent, const char *name,
                                                           bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myDirData(dirData), myAllList(fileList)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEFileTransferConfirmDialog"));
  setModal(modal);
  for (int i = 0; i < myAllList.size(); ++i)
  {
    if (i < marks.size() && marks.at(i))
      myMarkedList.append(myAllList.at(i));
    else
      myResultList.append(myAllList.at(i));
  }
  if (myMarkedList.isEmpty())
  {
    myAllList.clear();
    myResultList.clear();
    // Nothing to ask.
    QDialog::reject();
    return;
  }
  setWindowTitle(title);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);

  const QString path = myDirData.isNull() ? QString() : QDir::toNativeSeparators(myDirData->path());
  QString text;
  if (myMarkedList.size() == 1)
  {
    const QString fileName = myMarkedList.first()->fileName();
    if (mode == OVERWRITE_MODE && !path.isEmpty())
      text = tr("The file %1 already exists in %2\n%3.\n\n\tOverwrite the file?\n")
                 .arg(fileName, folderText(), path);
    else if (mode == OVERWRITE_MODE)
      text = tr("The file %1 already exists in the top %2.\n\n\tOverwrite the file?\n")
                 .arg(fileName, folderText());
    else if (mode == DELETE_MODE)
      text = tr("Are you sure you want to delete %1?\n").arg(fileName);
    myMessageLabel = new QLabel(text, this);
    layout->addWidget(myMessageLabel);
  }
  else
  {
    if (mode == OVERWRITE_MODE && !path.isEmpty())
      text = tr("The following files already exist in %1\n%2:\n").arg(folderText(), path);
    else if (mode == OVERWRITE_MODE)
      text = tr("The following files already exist in the top %1:\n").arg(folderText());
    else if (mode == DELETE_MODE)
      text = tr("Are you sure you want to delete the following files?\n");
    myMessageLabel = new QLabel(text, this);
    layout->addWidget(myMessageLabel);
    myListBox = new KxQListBox(this);
    myListBox->setSelectionMode(QAbstractItemView::NoSelection);
    for (KxQFileData *fileData : myMarkedList)
      myListBox->addItem(fileData->fileName());
    layout->addWidget(myListBox, 2);
    if (mode == OVERWRITE_MODE)
      layout->addWidget(new QLabel(tr("\nContinue and overwrite all of these files?\n"), this));
  }

  KxQPushButtonBar *bar = new KxQPushButtonBar(this);
  myYesButton = new KxQPushButton(tr("&Yes"), bar);
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar);
  myYesButton->setAutoDefault(false);
  connect(myYesButton, &QPushButton::clicked, this, &FWEFileTransferConfirmDialog::accept);
  connect(myCancelButton, &QPushButton::clicked, this, &FWEFileTransferConfirmDialog::reject);
  myCancelButton->setDefault(true);
  myCancelButton->setFocus();
  layout->addWidget(bar);

  setMinimumWidth(280);
  setMaximumHeight(480);
  const QSize hint = sizeHint();
  resize(std::max(hint.width(), 280), std::min(hint.height(), 480));
}

FWEFileTransferConfirmDialog::~FWEFileTransferConfirmDialog() = default;

QList<KxQFileData *> FWEFileTransferConfirmDialog::fileList()
{
  return myResultList;
}

QString FWEFileTransferConfirmDialog::folderText()
{
  return tr("folder");
}

void FWEFileTransferConfirmDialog::accept()
{
  myResultList = myAllList;
  QDialog::accept();
}

void FWEFileTransferConfirmDialog::reject()
{
  myAllList.clear();
  myResultList.clear();
  myMarkedList.clear();
  QDialog::reject();
}
