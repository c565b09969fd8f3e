#include "FWEGui/FWEHelpAboutDialog.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

static void fweInitLicenseResources()
{
  Q_INIT_RESOURCE(FWELicenses);
}

namespace
{
const char *const UNIT = "FWEGui/FWEHelpAboutDialog";
const char *const LICENSE_SUFFIX = "_License.txt";
} // namespace

FWEHelpAboutDialog::FWEHelpAboutDialog(const QString &title, QWidget *parent, const char *name)
    : QDialog(parent)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("FWEHelpAboutDialog"));
  setModal(true);
  resize(371, 325);
  auto *outer = new QGridLayout(this);
  outer->setObjectName(QStringLiteral("gridLayout_2"));
  auto *grid = new QGridLayout;
  grid->setObjectName(QStringLiteral("gridLayout"));
  outer->addLayout(grid, 0, 0);
  auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  outer->addWidget(buttonBox, 1, 0);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  myVersionLabel = new QLabel(this);
  myVersionLabel->setObjectName(QStringLiteral("versionLabel"));
  grid->addWidget(myVersionLabel, 0, 0, 1, 2, Qt::AlignHCenter);
  myCopyrightLabel = new QLabel(this);
  myCopyrightLabel->setObjectName(QStringLiteral("copyrightLabel"));
  myCopyrightLabel->setAlignment(Qt::AlignCenter);
  grid->addWidget(myCopyrightLabel, 2, 0, 1, 2, Qt::AlignHCenter);
  grid->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Minimum), 3, 0, 1, 2);
  auto *line = new QFrame(this);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  grid->addWidget(line, 4, 0, 1, 2);
  grid->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Minimum), 5, 0, 1, 2);
  auto *qtLabel = new QLabel(tr("This program uses Qt."), this);
  qtLabel->setObjectName(QStringLiteral("aboutQtLabel"));
  grid->addWidget(qtLabel, 6, 0, 2, 2);
  myAboutQtButton = new QPushButton(tr("About Qt..."), this);
  myAboutQtButton->setObjectName(QStringLiteral("aboutQtButton"));
  myAboutQtButton->setToolTip(tr("Show information about Qt"));
  myAboutQtButton->setLayoutDirection(Qt::LeftToRight);
  grid->addWidget(myAboutQtButton, 8, 0, 1, 2, Qt::AlignHCenter);
  grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 9, 0, 3, 2);
  auto *librariesLabel =
      new QLabel(tr("This program uses additional third-party libraries."), this);
  librariesLabel->setObjectName(QStringLiteral("label_5"));
  grid->addWidget(librariesLabel, 12, 0, 1, 2);
  myAboutLibrariesButton = new QPushButton(tr("About Other Libraries..."), this);
  myAboutLibrariesButton->setObjectName(QStringLiteral("aboutLibrariesButton"));
  grid->addWidget(myAboutLibrariesButton, 14, 0, 1, 2, Qt::AlignHCenter);
  grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding), 15, 0,
                1, 2);

  connect(myAboutQtButton, &QPushButton::clicked, this, &FWEHelpAboutDialog::onAboutQtClicked);
  connect(myAboutLibrariesButton, &QPushButton::clicked, this,
          &FWEHelpAboutDialog::onAboutLibrariesClicked);
  setWindowTitle(title);
  myVersionLabel->setText(
      QStringLiteral("Version %1%2").arg(KxQEnv::getIt()->version(), tr(" (64-bit)")));
  myCopyrightLabel->setText(tr("Floorwright fleet planning and supervision. %1 The Floorwright "
                               "developers.")
                                .arg(QChar(169)));
}

FWEHelpAboutDialog::~FWEHelpAboutDialog() = default;

void FWEHelpAboutDialog::onAboutQtClicked()
{
  QMessageBox::aboutQt(this, KxQEnv::getIt()->appName());
}

void FWEHelpAboutDialog::onAboutLibrariesClicked()
{
  if (myLibrariesDialogPtr.isNull())
    myLibrariesDialogPtr = new FWEHelpAboutOtherLibrariesDialog(KxQEnv::getIt()->appName(), this);
  myLibrariesDialogPtr->show();
}

FWEHelpAboutOtherLibrariesDialog::FWEHelpAboutOtherLibrariesDialog(const QString &title,
                                                                   QWidget *parent,
                                                                   const char *name)
    : QDialog(parent)
{
  fweInitLicenseResources();
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEHelpAboutOtherLibrariesDialog"));
  setModal(true);
  resize(532, 424);
  auto *grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  auto *column = new QVBoxLayout;
  column->setObjectName(QStringLiteral("verticalLayout_2"));
  grid->addLayout(column, 0, 0);
  auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttonBox, 1, 0);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *label = new QLabel(tr("Third-Party License Information"), this);
  label->setObjectName(QStringLiteral("label"));
  column->addWidget(label);
  myLicenseList = new QListWidget(this);
  myLicenseList->setObjectName(QStringLiteral("licenseList"));
  QSizePolicy listPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  listPolicy.setVerticalStretch(1);
  myLicenseList->setSizePolicy(listPolicy);
  column->addWidget(myLicenseList);
  myLicenseTextEdit = new QTextEdit(this);
  myLicenseTextEdit->setObjectName(QStringLiteral("licenseTextEdit"));
  QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  textPolicy.setVerticalStretch(3);
  myLicenseTextEdit->setSizePolicy(textPolicy);
  column->addWidget(myLicenseTextEdit);
  setWindowTitle(title);

  const QString suffix = QLatin1String(LICENSE_SUFFIX);
  QDir folder(QStringLiteral(":/deploy/Licenses"));
  const QFileInfoList entries = folder.entryInfoList(QDir::NoFilter, QDir::Unsorted);
  for (const QFileInfo &info : entries)
  {
    if (info.isDir())
      continue;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
      continue;
    QString name = info.fileName();
    if (name.endsWith(suffix))
      name.chop(suffix.size());
    // Read whole: lines longer than any buffer arrive complete.
    const QString text = QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    if (name.isEmpty())
      continue;
    if (!myLibraryNameToLicenseTypeMap.contains(name))
      myLicenseList->addItem(name);
    myLibraryNameToLicenseTypeMap.insert(name, text);
  }
  myLicenseTextEdit->setReadOnly(true);
  connect(myLicenseList, &QListWidget::itemSelectionChanged, this,
          &FWEHelpAboutOtherLibrariesDialog::onLibraryNameSelectionChanged);
  myLicenseList->setCurrentRow(0);
}

FWEHelpAboutOtherLibrariesDialog::~FWEHelpAboutOtherLibrariesDialog() = default;

void FWEHelpAboutOtherLibrariesDialog::onLibraryNameSelectionChanged()
{
  QListWidgetItem *item = myLicenseList->currentItem();
  if (!KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
  {
    myLicenseTextEdit->clear();
    return;
  }
  const QString name = item->text();
  if (!KXQ_ASSERT_TEXT(!name.isEmpty(), "!KxQ::isStringEmpty(curLibraryName)", UNIT))
  {
    myLicenseTextEdit->clear();
    return;
  }
  auto iter = myLibraryNameToLicenseTypeMap.constFind(name);
  if (!KXQ_ASSERT_TEXT(iter != myLibraryNameToLicenseTypeMap.constEnd(),
                       "iter != myLibraryNameToLicenseTypeMap.end()", UNIT))
  {
    myLicenseTextEdit->clear();
    return;
  }
  myLicenseTextEdit->setPlainText(iter.value());
  QTextCursor cursor = myLicenseTextEdit->textCursor();
  cursor.movePosition(QTextCursor::Start);
  myLicenseTextEdit->setTextCursor(cursor);
  myLicenseTextEdit->ensureCursorVisible();
}
