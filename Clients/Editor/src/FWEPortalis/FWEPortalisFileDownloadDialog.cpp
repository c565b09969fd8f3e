#include "FWEPortalis/FWEPortalisFileDownloadDialog.h"

#include "FWEWidgets/FWEGui.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "FWEPortalis/FWEPortalisFileDownloadDialog";

QString megabytes(qint64 bytes)
{
  return KxQ::toDoubleString(double(bytes) / 1048576.0, 'f', 1);
}
} // namespace

FWEPortalisFileDownloadDialog::FWEPortalisFileDownloadDialog(const QString &serverName,
                                                             QWidget *parent)
    : QDialog(parent)
{
  resize(398, 205);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QGridLayout *grid = new QGridLayout(this);
  QVBoxLayout *box = new QVBoxLayout();
  myStatusLabel = new QLabel(tr("Downloading...."), this);
  myStatusLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  myStatusLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  box->addWidget(myStatusLabel);
  myFileLabel = new QLabel(QStringLiteral("FileNameWithPath"), this);
  myFileLabel->setAlignment(Qt::AlignCenter);
  KxQ::showAsPlainText(myFileLabel);
  myFileLabel->setWordWrap(false);
  myFileLabel->setIndent(5);
  myFileLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  box->addWidget(myFileLabel);
  myProgressBar = new QProgressBar(this);
  myProgressBar->setMaximum(0);
  myProgressBar->setValue(-1);
  myProgressBar->setTextVisible(false);
  myProgressBar->setFormat(QStringLiteral("%p%"));
  box->addWidget(myProgressBar);
  box->addItem(new QSpacerItem(20, 20));
  grid->addLayout(box, 0, 0);
  QHBoxLayout *buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  myOpenFolderButton = new QPushButton(tr("Open Folder"), this);
  myCloseButton = new QPushButton(tr("Close"), this);
  buttons->addWidget(myOpenFolderButton);
  buttons->addWidget(myCloseButton);
  grid->addLayout(buttons, 1, 0);

  myCloseButton->setEnabled(false);
  connect(myCloseButton, &QPushButton::clicked, this, &QDialog::accept);
  myOpenFolderButton->setEnabled(false);
  connect(myOpenFolderButton, &QPushButton::clicked, this,
          &FWEPortalisFileDownloadDialog::openDownloadFolder);
  setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("%1 - %2").arg(KxQEnv::getIt()->appName(), serverName));
}

FWEPortalisFileDownloadDialog::~FWEPortalisFileDownloadDialog() = default;

void FWEPortalisFileDownloadDialog::setDownloadFileName(const QString &fileName)
{
  if (fileName == myDownloadFileName)
    return;
  myDownloadFileName = fileName;
  updateFileNameLabel();
}

void FWEPortalisFileDownloadDialog::setBytesReceived(qint64 receivedSize, qint64 totalSize)
{
  if (totalSize != myTotalBytes && receivedSize != totalSize)
  {
    myTotalBytes = totalSize;
    if (totalSize > 0)
      myProgressBar->setRange(0, int(qMin<qint64>(totalSize, INT_MAX)));
  }
  if (receivedSize == myBytesReceived)
    return;
  myBytesReceived = receivedSize;
  updateStatusText(myTotalBytes);
  myProgressBar->setValue(int(qMin<qint64>(receivedSize, INT_MAX)));
}

void FWEPortalisFileDownloadDialog::setComplete(bool isComplete)
{
  myCloseButton->setEnabled(isComplete);
  myOpenFolderButton->setEnabled(isComplete);
  if (!isComplete)
    return;
  myProgressBar->setRange(0, int(qMin<qint64>(myBytesReceived, INT_MAX)));
  myProgressBar->setValue(int(qMin<qint64>(myBytesReceived, INT_MAX)));
  updateStatusText(myTotalBytes > 0 ? myTotalBytes : myBytesReceived);
}

void FWEPortalisFileDownloadDialog::updateStatusText(qint64 completeSize)
{
  QString text;
  if (myBytesReceived < 1 && completeSize != myBytesReceived)
    text = tr("Downloading...");
  else if (myBytesReceived == completeSize && myTotalBytes > 0)
    text = tr("Download complete (%1/%2 MB)...")
               .arg(megabytes(myBytesReceived), megabytes(myTotalBytes));
  else if (myBytesReceived == completeSize)
    text = tr("Download complete (%1 MB)").arg(megabytes(myBytesReceived));
  else if (myTotalBytes < 1)
    text = tr("Downloading (%1 MB)...").arg(megabytes(myBytesReceived));
  else
    text = tr("Downloading (%1/%2 MB)...").arg(megabytes(myBytesReceived), megabytes(myTotalBytes));
  myStatusLabel->setText(text);
}

void FWEPortalisFileDownloadDialog::updateFileNameLabel()
{
  myFileLabel->setText(
      myFileLabel->fontMetrics().elidedText(myDownloadFileName, Qt::ElideLeft, width() - 40));
}

void FWEPortalisFileDownloadDialog::resizeEvent(QResizeEvent *event)
{
  QDialog::resizeEvent(event);
  updateFileNameLabel();
}

void FWEPortalisFileDownloadDialog::openDownloadFolder()
{
  if (!KXQ_ASSERT_TEXT(!myDownloadFileName.isEmpty(), "!KxQ::isStringEmpty(myDownloadFileName)",
                       UNIT))
  {
    FWEGui::beep();
    return;
  }
  // No shell here: the desktop's own handler opens the folder.
  QDesktopServices::openUrl(QUrl::fromLocalFile(KxQ::pathDirName(myDownloadFileName)));
}
