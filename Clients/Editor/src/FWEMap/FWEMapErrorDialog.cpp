#include "FWEMap/FWEMapErrorDialog.h"

#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQKestrixMapProducer.h"
#include "KxQMap/KxQMapData.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

FWEMapErrorDialog::FWEMapErrorDialog(const QString &message, KxQMapData *mapData,
                                     const QString &caption, QWidget *parent, const char *name,
                                     bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myMessageLabel(nullptr), myDetailsView(nullptr),
      myDetailsButton(nullptr), myOkButton(nullptr)
{
  setObjectName(name != nullptr ? QString::fromUtf8(name) : QStringLiteral("FWEMapErrorDialog"));
  setModal(isModal);
  setWindowTitle(caption);
  setSizeGripEnabled(true);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(0);
  myMessageLabel = new KxQLabel(message, this);
  myMessageLabel->setWordWrap(true);
  // The caller escapes what came from the file (the file name).
  myMessageLabel->setTextFormat(Qt::RichText);
  layout->addWidget(myMessageLabel);
  layout->addSpacing(15);
  layout->addStretch(3);
  QHBoxLayout *row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  myOkButton = new KxQPushButton(tr("&OK"), this);
  myOkButton->setAutoDefault(true);
  myOkButton->setDefault(true);
  myOkButton->setFocus();
  connect(myOkButton, &QPushButton::clicked, this, &QDialog::accept);
  row->addStretch(1);
  row->addWidget(myOkButton);

  QStringList unrecognized;
  QStringList unparsed;
  if (mapData != nullptr)
  {
    unrecognized = mapData->remainderLines();
    if (auto *producer = qobject_cast<KxQKestrixMapProducer *>(mapData->mapProducer()))
      unparsed = producer->unparsedLines();
  }
  if (!unrecognized.isEmpty() || !unparsed.isEmpty())
  {
    myDetailsButton = new KxQPushButton(tr("&Details"), this);
    myDetailsButton->setCheckable(true);
    row->addWidget(myDetailsButton);
    connect(myDetailsButton, &QPushButton::toggled, this, &FWEMapErrorDialog::showExtension);
    myDetailsView = new QTextEdit(this);
    myDetailsView->setReadOnly(true);
    myDetailsView->setTabChangesFocus(true);
    myDetailsView->setAcceptRichText(false);
    myDetailsView->document()->setMaximumBlockCount(MAX_BLOCKS);
    layout->addWidget(myDetailsView);
    // The lines come from the file: they are shown as text, never as markup.
    QStringList text;
    int listed = 0;
    if (!unrecognized.isEmpty())
    {
      text << QStringLiteral("UNRECOGNIZED LINES:") << QStringLiteral(" ");
      for (int i = 0; i < unrecognized.size() && listed < MAX_LISTED_LINES; ++i, ++listed)
        text << unrecognized.at(i);
      text << QStringLiteral(" ");
    }
    if (!unparsed.isEmpty())
    {
      text << QStringLiteral("UNPARSED LINES:") << QStringLiteral(" ");
      for (int i = 0; i < unparsed.size() && listed < MAX_LISTED_LINES; ++i, ++listed)
        text << unparsed.at(i);
    }
    myDetailsView->setPlainText(text.join(QLatin1Char('\n')));
    myDetailsView->moveCursor(QTextCursor::Start);
    myDetailsView->ensureCursorVisible();
    myDetailsButton->setText(tr("&Details >>>"));
    myDetailsView->hide();
  }
  adjustSize();
  if (width() < 300)
    resize(300, height());
}

FWEMapErrorDialog::~FWEMapErrorDialog() = default;

void FWEMapErrorDialog::show()
{
  QDialog::show();
}

void FWEMapErrorDialog::showExtension(bool isShow)
{
  if (myDetailsButton != nullptr)
    myDetailsButton->setText(isShow ? tr("&Details <<<") : tr("&Details >>>"));
  if (myDetailsView == nullptr || myDetailsView->isVisible() == isShow)
    return;
  if (isShow)
    mySizeWithoutDetails = size();
  myDetailsView->setVisible(isShow);
  // A window's minimum size leaves out the height its word-wrapped message
  // needs at its width: the window grows to hold the message and the list,
  // else the list takes its height from the message and cuts its end.
  QLayout *box = layout();
  box->activate();
  if (!isShow)
  {
    if (mySizeWithoutDetails.isValid())
      resize(mySizeWithoutDetails);
    return;
  }
  const int need =
      box->hasHeightForWidth() ? box->totalHeightForWidth(width()) : box->totalSizeHint().height();
  if (height() < need)
    resize(width(), need);
}
