#include "KxQGui/KxQConfigSectionDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQSeparator.h"
#include "KxQRobot/KxQConfigData.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQGui/KxQConfigSectionDialog";
const char *SECTION_PREFIX = "Section ";
} // namespace

KxQConfigSectionDialog::KxQConfigSectionDialog(
    const QString &title, const QString &fileName, bool readFile, const QString &label,
    const QString &question, KxQConfigData *configData, KxQConfigUserPrefs *prefs,
    const QString &settingsKey, const QStringList &sectionNames,
    const QStringList &separatorSections, QWidget *parent)
    : QDialog(parent), myConfigDataPtr(configData), myPrefs(prefs), mySettingsKey(settingsKey),
      myOkButton(nullptr), myIsBulkChange(false)
{
  QStringList separators = separatorSections;
  setWindowTitle(title);
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);

  // The sections found in the file or in the configuration.
  QStringList found;
  bool isListPossible = true;
  bool isUnreadable = false;
  const QString shortName = KxQ::pathFileName(fileName);
  if (readFile)
  {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
    {
      // Whole lines: a name is never cut at a buffer size.
      while (!file.atEnd())
      {
        QString line = QString::fromLatin1(file.readLine());
        if (!line.startsWith(QLatin1String(SECTION_PREFIX)))
          continue;
        const QString name = line.mid(int(qstrlen(SECTION_PREFIX))).trimmed();
        qDebug("KxQConfigSectionDialog::ctor found section %s", name.toUtf8().constData());
        found.append(name);
      }
      file.close();
      if (found.isEmpty())
      {
        myMessage = tr("File %1 does not appear to be a valid configuration file.\n  No sections "
                       "were found.\n\n  %2\n\n")
                        .arg(shortName, question);
        isListPossible = false;
      }
    }
    else
    {
      myMessage = tr("File %1 could not be opened.").arg(shortName);
      isListPossible = false;
      isUnreadable = true;
    }
  }
  else if (sectionNames.isEmpty() && !myConfigDataPtr.isNull())
  {
    std::lock_guard<KxQDataSubject> locker(*myConfigDataPtr);
    found = myConfigDataPtr->sectionNames(QString());
  }
  else
    found = sectionNames;

  // The sections shown: those the configuration lets the user edit.
  if (!myConfigDataPtr.isNull())
  {
    std::lock_guard<KxQDataSubject> locker(*myConfigDataPtr);
    if (sectionNames.isEmpty())
    {
      for (const QString &name : found)
        if (myConfigDataPtr->isSectionEditable(name))
          myShownSections.append(name);
    }
    else
    {
      bool isSeparatorPending = false;
      for (const QString &name : sectionNames)
      {
        if (found.contains(name) && myConfigDataPtr->isSectionEditable(name))
        {
          myShownSections.append(name);
          if (isSeparatorPending)
          {
            separators.append(name);
            isSeparatorPending = false;
          }
        }
        else if (separatorSections.contains(name))
        {
          separators.removeAll(name);
          isSeparatorPending = true;
        }
      }
    }
  }
  if (isListPossible && myShownSections.isEmpty())
  {
    myMessage = tr("File %1 does not contain any sections that\nare valid for this robot "
                   "configuration.\n\n%2\n\n")
                    .arg(shortName, question);
  }

  if (!myShownSections.isEmpty())
  {
    KxQLabel *title = new KxQLabel(label, this);
    KxQ::showAsPlainText(title);
    grid->addWidget(title, 0, 0, 1, 2);
    QScrollArea *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    grid->addWidget(scroll, 1, 0, 1, 2);
    grid->setRowStretch(1, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnMinimumWidth(0, 50);
    QWidget *content = new QWidget(scroll);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Active, QPalette::Window, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Window, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
    content->setPalette(palette);
    QVBoxLayout *boxes = new QVBoxLayout(content);
    const QStringList preselected = !myPrefs.isNull() && !mySettingsKey.isEmpty()
                                        ? myPrefs->getSections(mySettingsKey)
                                        : QStringList();
    bool isAnyChecked = false;
    for (int i = 0; i < myShownSections.size(); ++i)
    {
      const QString &name = myShownSections.at(i);
      if (i > 0 && separators.contains(name))
        boxes->addWidget(new KxQSeparator(content, nullptr, Qt::WindowFlags(), 3));
      const QString displayName =
          !myConfigDataPtr.isNull() ? myConfigDataPtr->sectionDisplayNameOf(name) : name;
      KxQCheckBox *box = new KxQCheckBox(displayName, content);
      const bool isChecked = preselected.isEmpty() || preselected.contains(name);
      box->setChecked(isChecked);
      isAnyChecked = isAnyChecked || isChecked;
      connect(box, SIGNAL(toggled(bool)), this, SLOT(handleSectionToggled(bool)));
      boxes->addWidget(box);
      mySectionBoxes.append(box);
    }
    if (!isAnyChecked)
      for (QCheckBox *box : mySectionBoxes)
        box->setChecked(true);
    KxQLabel *filler = new KxQLabel(content);
    filler->setMinimumHeight(1);
    filler->setFixedHeight(1);
    boxes->addWidget(filler, 3);
    scroll->setWidget(content);

    QHBoxLayout *selectRow = new QHBoxLayout();
    selectRow->setSpacing(12);
    selectRow->setContentsMargins(0, 0, 0, 0);
    QPushButton *selectAll = new QPushButton(tr("Select All"), this);
    QPushButton *clearAll = new QPushButton(tr("Clear All"), this);
    connect(selectAll, SIGNAL(clicked()), this, SLOT(handleSelectAll()));
    connect(clearAll, SIGNAL(clicked()), this, SLOT(handleClearAll()));
    selectRow->addWidget(selectAll);
    selectRow->addWidget(clearAll);
    grid->addLayout(selectRow, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->setRowMinimumHeight(3, 10);
    QHBoxLayout *okRow = new QHBoxLayout();
    okRow->setSpacing(12);
    okRow->setContentsMargins(0, 0, 0, 0);
    myOkButton = new QPushButton(tr("OK"), this);
    myOkButton->setDefault(true);
    QPushButton *cancel = new QPushButton(tr("Cancel"), this);
    connect(myOkButton, SIGNAL(clicked()), this, SLOT(handleOk()));
    connect(cancel, SIGNAL(clicked()), this, SLOT(handleCancel()));
    okRow->addWidget(myOkButton);
    okRow->addWidget(cancel);
    grid->addLayout(okRow, 4, 1, 1, 2, Qt::AlignRight | Qt::AlignTop);
    return;
  }

  // A message instead of the list; the file's name is shown as plain text.
  KxQLabel *text = new KxQLabel(myMessage, this);
  KxQ::showAsPlainText(text);
  grid->addWidget(text, 0, 0);
  grid->setRowStretch(0, 3);
  if (isUnreadable)
  {
    myOkButton = new QPushButton(tr("OK"), this);
    myOkButton->setDefault(true);
    connect(myOkButton, SIGNAL(clicked()), this, SLOT(handleCancel()));
    grid->addWidget(myOkButton, 1, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    return;
  }
  QHBoxLayout *answerRow = new QHBoxLayout();
  answerRow->setSpacing(0);
  answerRow->setContentsMargins(0, 0, 0, 0);
  myOkButton = new QPushButton(KxQMessageBox::yesText(), this);
  myOkButton->setDefault(false);
  myOkButton->setAutoDefault(false);
  QPushButton *no = new QPushButton(KxQMessageBox::noText(), this);
  no->setDefault(true);
  no->setAutoDefault(true);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(handleOk()));
  connect(no, SIGNAL(clicked()), this, SLOT(handleCancel()));
  answerRow->addWidget(myOkButton);
  answerRow->addWidget(no);
  grid->addLayout(answerRow, 1, 0);
  no->setFocus();
}

KxQConfigSectionDialog::~KxQConfigSectionDialog() = default;

void KxQConfigSectionDialog::done(int r)
{
  QDialog::done(r);
}

QStringList KxQConfigSectionDialog::selectedSections()
{
  return mySelectedSections;
}

QPushButton *KxQConfigSectionDialog::okButton() const
{
  return myOkButton;
}

QList<QCheckBox *> KxQConfigSectionDialog::sectionBoxes() const
{
  return mySectionBoxes;
}

QString KxQConfigSectionDialog::message() const
{
  return myShownSections.isEmpty() ? myMessage : QString();
}

void KxQConfigSectionDialog::handleSelectAll()
{
  setAllChecked(true);
}

void KxQConfigSectionDialog::handleClearAll()
{
  setAllChecked(false);
}

void KxQConfigSectionDialog::handleSectionToggled(bool)
{
  if (myIsBulkChange || myOkButton == nullptr)
    return;
  bool isAny = false;
  for (QCheckBox *box : mySectionBoxes)
  {
    if (!KXQ_ASSERT_TEXT(box != nullptr, "cb != NULL", UNIT))
      continue;
    isAny = isAny || box->isChecked();
  }
  myOkButton->setEnabled(isAny);
}

void KxQConfigSectionDialog::handleOk()
{
  if (!KXQ_ASSERT_TEXT(!myConfigDataPtr.isNull(), "myConfigDataPtr", UNIT))
    return;
  if (myShownSections.isEmpty())
  {
    done(RESULT_WHOLE_FILE);
    return;
  }
  mySelectedSections.clear();
  bool isAllChecked = true;
  for (QCheckBox *box : mySectionBoxes)
  {
    if (!KXQ_ASSERT_TEXT(box != nullptr, "cb != NULL", UNIT))
      continue;
    if (box->isChecked())
      mySelectedSections.append(myConfigDataPtr->sectionNameOf(box->text()));
    else
      isAllChecked = false;
  }
  if (!myPrefs.isNull() && !mySettingsKey.isEmpty())
    myPrefs->setSections(mySettingsKey, isAllChecked ? QStringList() : mySelectedSections);
  done(RESULT_SECTIONS);
}

void KxQConfigSectionDialog::handleCancel()
{
  done(RESULT_CANCELLED);
}

void KxQConfigSectionDialog::setAllChecked(bool isChecked)
{
  myIsBulkChange = true;
  for (QCheckBox *box : mySectionBoxes)
    if (KXQ_ASSERT_TEXT(box != nullptr, "cb != NULL", UNIT))
      box->setChecked(isChecked);
  myIsBulkChange = false;
  if (myOkButton != nullptr)
    myOkButton->setEnabled(isChecked);
}
