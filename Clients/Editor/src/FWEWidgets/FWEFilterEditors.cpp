#include "FWEWidgets/FWEFilterEditors.h"

#include "KxQArgModel/KxQSortFilterProxyModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQRobot/KxQDataStoreData.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace
{
const char *const UNIT = "FWEGui/FWEFilterEditors";
}

namespace fwe_filter_editors
{
const int ALL_MIN = -2147483647;
const int ALL_MAX = 2147483647;
const QTime START_OF_DAY(0, 0, 0, 0);
const QTime END_OF_DAY(23, 59, 59, 999);
const QString TEXT_ALL = QStringLiteral("*");
const QString TEXT_NONE = QStringLiteral("(none)");
const int HISTORY_MAX = 10;

QFrame *sunkenLine(QWidget *parent, const QString &name = QString())
{
  auto *line = new QFrame(parent);
  if (!name.isEmpty())
    line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

/// A row of a label, a small gap and a control.
QWidget *labelledRow(QWidget *parent, const QString &text, QWidget *control,
                     QWidget *extra = nullptr)
{
  auto *row = new QWidget(parent);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(text, row));
  layout->addSpacerItem(new QSpacerItem(10, 10));
  control->setParent(row);
  layout->addWidget(control);
  if (extra != nullptr)
  {
    extra->setParent(row);
    layout->addWidget(extra);
  }
  return row;
}

/// The menu's widget: holds the editor and gives it back when it goes, so
/// that the editor outlives every menu it is shown in.
class EditorHolder : public QWidget
{
public:
  explicit EditorHolder(QWidget *editor) : myEditor(editor)
  {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    editor->setParent(this);
    layout->addWidget(editor);
    editor->show();
  }
  ~EditorHolder() override { release(); }
  void release()
  {
    if (!myEditor.isNull() && myEditor->parentWidget() == this)
    {
      myEditor->hide();
      myEditor->setParent(nullptr);
    }
  }

private:
  QPointer<QWidget> myEditor;
};
} // namespace fwe_filter_editors

using namespace fwe_filter_editors;

// ---------------------------------------------------------------- base

FWEFilterEditorBase::FWEFilterEditorBase(KxQSortFilterProxyModel *proxyModel, int column,
                                         const QString &title, QWidget *parent)
    : QWidget(parent), myProxyModelPtr(proxyModel), myColumn(column)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEFilterEditorBase"));
  resize(200, 200);
  auto *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(9, 9, 9, 9);
  myTitleLabel = new QLabel(title, this);
  myTitleLabel->setObjectName(QStringLiteral("titleLabel"));
  myTitleLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(myTitleLabel);
  myResetButton = new QPushButton(tr("Clear"), this);
  myResetButton->setObjectName(QStringLiteral("pushButtonReset"));
  layout->addWidget(myResetButton);
  myAllCheckBox = new QCheckBox(tr("(All)"), this);
  myAllCheckBox->setObjectName(QStringLiteral("allCheckBox"));
  layout->addWidget(myAllCheckBox);
  myAllLine = sunkenLine(this, QStringLiteral("allLine"));
  layout->addWidget(myAllLine);
  myOptionsContainer = new QWidget(this);
  myOptionsContainer->setObjectName(QStringLiteral("optionsContainerWidget"));
  myOptionsLayout = new QVBoxLayout(myOptionsContainer);
  myOptionsLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myOptionsContainer);
  layout->addSpacerItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Expanding));
  QFrame *levelLine = sunkenLine(this, QStringLiteral("levelLine"));
  layout->addWidget(levelLine);
  myLevelLabel = new QLabel(tr("Applies to:"), this);
  myLevelLabel->setObjectName(QStringLiteral("levelLabel"));
  layout->addWidget(myLevelLabel);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  if (!KXQ_ASSERT_TEXT(!myProxyModelPtr.isNull(), "myProxyModelPtr", UNIT))
  {
    levelLine->hide();
    myLevelLabel->hide();
    layout->addWidget(buttons);
    return;
  }
  for (const QString &level : myProxyModelPtr->rowLevelNames())
  {
    auto *box = new QCheckBox(level, this);
    connect(box, &QCheckBox::clicked, this, &FWEFilterEditorBase::onApplyFilterClicked);
    layout->addWidget(box);
    myLevelCheckBoxes << box;
  }
  levelLine->setVisible(!myLevelCheckBoxes.isEmpty());
  myLevelLabel->setVisible(!myLevelCheckBoxes.isEmpty());
  layout->addWidget(buttons);
  myResetButton->setToolTip(tr("Clear the filter and display all values."));
  myAllCheckBox->setToolTip(tr("Toggle all value checkboxes."));
  connect(myResetButton, &QPushButton::clicked, this, &FWEFilterEditorBase::onResetClicked);
  connect(myAllCheckBox, &QCheckBox::clicked, this, &FWEFilterEditorBase::onAllClicked);
  connect(buttons, &QDialogButtonBox::accepted, this, &FWEFilterEditorBase::onAccepted);
  connect(buttons, &QDialogButtonBox::rejected, this, &FWEFilterEditorBase::onRejected);
}

FWEFilterEditorBase::~FWEFilterEditorBase() = default;

QMenu *FWEFilterEditorBase::createMenu(QWidget *parent)
{
  releaseFromMenu();
  auto *menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  myMenuPtr = menu;
  auto *action = new QWidgetAction(menu);
  auto *holder = new EditorHolder(this);
  action->setDefaultWidget(holder);
  myHolderPtr = holder;
  menu->addAction(action);
  readFilter();
  return menu;
}

void FWEFilterEditorBase::releaseFromMenu()
{
  if (!myHolderPtr.isNull())
    static_cast<EditorHolder *>(myHolderPtr.data())->release();
  myHolderPtr = nullptr;
}

void FWEFilterEditorBase::checkAll()
{
  for (QCheckBox *box : myLevelCheckBoxes)
    if (KXQ_ASSERT_TEXT(box != nullptr, "checkBox != NULL", UNIT))
      box->setChecked(true);
}

void FWEFilterEditorBase::uncheckAll() {}

bool FWEFilterEditorBase::isAllChecked()
{
  for (QCheckBox *box : myLevelCheckBoxes)
    if (box != nullptr && !box->isChecked())
      return false;
  return true;
}

bool FWEFilterEditorBase::isNoneChecked()
{
  return false;
}

bool FWEFilterEditorBase::isNoLevelChecked()
{
  for (QCheckBox *box : myLevelCheckBoxes)
    if (box != nullptr && box->isChecked())
      return false;
  return true;
}

void FWEFilterEditorBase::readFilter()
{
  if (!KXQ_ASSERT_TEXT(!myProxyModelPtr.isNull(), "myProxyModelPtr", UNIT))
    return;
  for (int i = 0; i < myLevelCheckBoxes.size(); ++i)
    if (KXQ_ASSERT_TEXT(myLevelCheckBoxes[i] != nullptr, "checkBox != NULL", UNIT))
      myLevelCheckBoxes[i]->setChecked(!myProxyModelPtr->isIgnoreFilterForRowLevel(myColumn, i));
  switch (myProxyModelPtr->filterType(myColumn))
  {
  case KxQSortFilterProxyModel::AcceptAll:
    checkAll();
    break;
  case KxQSortFilterProxyModel::AcceptNone:
    uncheckAll();
    break;
  default:
    loadKindFilter();
    updateAllCheckState();
    break;
  }
}

void FWEFilterEditorBase::writeFilter()
{
  if (!KXQ_ASSERT_TEXT(!myProxyModelPtr.isNull(), "myProxyModelPtr", UNIT))
    return;
  for (int i = 0; i < myLevelCheckBoxes.size(); ++i)
    if (KXQ_ASSERT_TEXT(myLevelCheckBoxes[i] != nullptr, "checkBox != NULL", UNIT))
      myProxyModelPtr->setIgnoreFilterForRowLevel(myColumn, i, !myLevelCheckBoxes[i]->isChecked());
  storeKindFilter();
}

void FWEFilterEditorBase::storeKindFilter()
{
  switch (myAllCheckBox->checkState())
  {
  case Qt::Checked:
    myProxyModelPtr->setAcceptAllFilter(myColumn);
    break;
  case Qt::Unchecked:
    myProxyModelPtr->setAcceptNoneFilter(myColumn);
    break;
  default:
    break;
  }
}

void FWEFilterEditorBase::setAllCheckState(int state)
{
  myAllCheckBox->setCheckState(Qt::CheckState(state));
  myResetButton->setEnabled(state != Qt::Checked);
}

void FWEFilterEditorBase::updateAllCheckState()
{
  bool levelsChecked = true;
  for (QCheckBox *box : myLevelCheckBoxes)
    if (box != nullptr && !box->isChecked())
      levelsChecked = false;
  if (levelsChecked && isAllChecked())
    setAllCheckState(Qt::Checked);
  else
    setAllCheckState(isNoneChecked() ? Qt::Unchecked : Qt::PartiallyChecked);
}

void FWEFilterEditorBase::onResetClicked()
{
  checkAll();
}

void FWEFilterEditorBase::onAllClicked()
{
  myAllCheckBox->setTristate(false);
  if (myAllCheckBox->isChecked())
    checkAll();
  else
    uncheckAll();
}

void FWEFilterEditorBase::onApplyFilterClicked()
{
  updateAllCheckState();
}

void FWEFilterEditorBase::onAccepted()
{
  if (!KXQ_ASSERT_TEXT(!myProxyModelPtr.isNull(), "myProxyModelPtr", UNIT))
    return;
  writeFilter();
  if (!myMenuPtr.isNull())
    myMenuPtr->hide();
  if (!myLevelCheckBoxes.isEmpty() && isNoLevelChecked())
  {
    const QString header =
        myProxyModelPtr->headerData(myColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString message =
        tr("<nobr>The \"%1\" section of the filter contains no selected values.</nobr>  <p>It will "
           "result in no filtering: all the values of the \"%2\" column will be accepted.")
            .arg(myLevelLabel->text().toHtmlEscaped(), header.toHtmlEscaped());
    qDebug() << "FWEFilterEditorBase::onAccepted() message:" << message;
    KxQOptionalMessageBox::information(QStringLiteral("/filterMsg"), this,
                                       KxQEnv::getIt()->appName(), message, tr("OK"));
  }
}

void FWEFilterEditorBase::onRejected()
{
  if (!myMenuPtr.isNull())
    myMenuPtr->hide();
}

// ---------------------------------------------------------------- list

FWEListFilterEditor::FWEListFilterEditor(KxQSortFilterProxyModel *proxyModel, int column,
                                         const QString &title, const QStringList &values,
                                         QWidget *parent)
    : FWEFilterEditorBase(proxyModel, column, title, parent), myValues(values)
{
  myResetButton->hide();
  for (const QString &value : values)
  {
    auto *box = new QCheckBox(value, myOptionsContainer);
    connect(box, &QCheckBox::clicked, this, &FWEListFilterEditor::onValueClicked);
    myOptionsLayout->addWidget(box);
    myValueCheckBoxes << box;
  }
  myOptionsLayout->addWidget(sunkenLine(myOptionsContainer));
  myIncludeEmptyCheckBox = new QCheckBox(tr("Include Empty Values"), myOptionsContainer);
  myIncludeEmptyCheckBox->setToolTip(
      tr("Use this check box to either accept or reject empty values."));
  connect(myIncludeEmptyCheckBox, &QCheckBox::clicked, this,
          &FWEListFilterEditor::onIncludeEmptyValuesClicked);
  myOptionsLayout->addWidget(myIncludeEmptyCheckBox);
}

FWEListFilterEditor::~FWEListFilterEditor() = default;

void FWEListFilterEditor::checkAll()
{
  FWEFilterEditorBase::checkAll();
  for (QCheckBox *box : myValueCheckBoxes)
    box->setChecked(true);
  myIncludeEmptyCheckBox->setChecked(true);
  setAllCheckState(Qt::Checked);
}

void FWEListFilterEditor::uncheckAll()
{
  for (QCheckBox *box : myValueCheckBoxes)
    box->setChecked(false);
  myIncludeEmptyCheckBox->setChecked(false);
  setAllCheckState(Qt::Unchecked);
}

bool FWEListFilterEditor::isAllChecked()
{
  for (QCheckBox *box : myValueCheckBoxes)
    if (!box->isChecked())
      return false;
  return myIncludeEmptyCheckBox->isChecked();
}

bool FWEListFilterEditor::isNoneChecked()
{
  for (QCheckBox *box : myValueCheckBoxes)
    if (box->isChecked())
      return false;
  return !myIncludeEmptyCheckBox->isChecked();
}

void FWEListFilterEditor::loadKindFilter()
{
  const QStringList parts = myProxyModelPtr->regExp(myColumn).pattern().split('|');
  for (QCheckBox *box : myValueCheckBoxes)
    box->setChecked(parts.contains(box->text(), Qt::CaseSensitive));
  myIncludeEmptyCheckBox->setChecked(parts.contains(QStringLiteral("^$")));
}

void FWEListFilterEditor::storeKindFilter()
{
  if (myAllCheckBox->checkState() != Qt::PartiallyChecked)
  {
    FWEFilterEditorBase::storeKindFilter();
    return;
  }
  QStringList parts;
  for (QCheckBox *box : myValueCheckBoxes)
    if (box->isChecked())
      parts << box->text();
  if (myIncludeEmptyCheckBox->isChecked())
    parts << QStringLiteral("^$");
  const QString pattern = parts.join('|');
  KXQ_ASSERT_TEXT(!pattern.isEmpty(), "pattern != \"\"", UNIT);
  myProxyModelPtr->setRegExpFilter(myColumn,
                                   QRegExp(pattern, Qt::CaseInsensitive, QRegExp::RegExp));
}

void FWEListFilterEditor::onValueClicked()
{
  updateAllCheckState();
}

void FWEListFilterEditor::onIncludeEmptyValuesClicked()
{
  updateAllCheckState();
}

// ---------------------------------------------------------------- time

FWETimeFilterEditor::FWETimeFilterEditor(KxQSortFilterProxyModel *proxyModel, int column,
                                         const QString &title, QWidget *parent)
    : FWEFilterEditorBase(proxyModel, column, title, parent)
{
  myAllCheckBox->hide();
  myAllLine->hide();
  myStartEdit = new QTimeEdit(myOptionsContainer);
  myStopEdit = new QTimeEdit(myOptionsContainer);
  for (QTimeEdit *edit : {myStartEdit, myStopEdit})
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  myStartNowButton = new QPushButton(tr("Now"), myOptionsContainer);
  myStartNowButton->setToolTip(
      tr("Use this button to set the start time to the current value of the server."));
  myStopNowButton = new QPushButton(tr("Now"), myOptionsContainer);
  myStopNowButton->setToolTip(
      tr("Use this button to set the stop time to the current value of the server."));
  myOptionsLayout->addWidget(
      labelledRow(myOptionsContainer, tr("After"), myStartEdit, myStartNowButton));
  myOptionsLayout->addWidget(
      labelledRow(myOptionsContainer, tr("Before"), myStopEdit, myStopNowButton));
  myOptionsLayout->addWidget(sunkenLine(myOptionsContainer));
  myIncludeEmptyCheckBox = new QCheckBox(tr("Include Empty Time"), myOptionsContainer);
  myIncludeEmptyCheckBox->setToolTip(
      tr("Use this check box to either accept or reject empty time values."));
  myOptionsLayout->addWidget(myIncludeEmptyCheckBox);
  myOptionsLayout->addWidget(sunkenLine(myOptionsContainer));
  myServerTimeLabel = new QLabel(myOptionsContainer);
  myServerTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  myOptionsLayout->addWidget(
      labelledRow(myOptionsContainer, tr("Current Server Time"), myServerTimeLabel));
  connect(myStartEdit, &QTimeEdit::dateTimeChanged, this, &FWETimeFilterEditor::onStartTimeChanged);
  connect(myStopEdit, &QTimeEdit::dateTimeChanged, this, &FWETimeFilterEditor::onStopTimeChanged);
  connect(myStartNowButton, &QPushButton::clicked, this, &FWETimeFilterEditor::onStartNowClicked);
  connect(myStopNowButton, &QPushButton::clicked, this, &FWETimeFilterEditor::onStopNowClicked);
  connect(myIncludeEmptyCheckBox, &QCheckBox::clicked, this,
          &FWETimeFilterEditor::onIncludeEmptyTimeClicked);
}

FWETimeFilterEditor::~FWETimeFilterEditor()
{
  disconnectDataStore();
}

void FWETimeFilterEditor::setDataStoreData(QObject *dataStore)
{
  disconnectDataStore();
  myDataStoreDataPtr = qobject_cast<KxQDataStoreData *>(dataStore);
  connectDataStore();
}

void FWETimeFilterEditor::checkAll()
{
  FWEFilterEditorBase::checkAll();
  myStartEdit->setTime(START_OF_DAY);
  myStopEdit->setTime(END_OF_DAY);
  myIncludeEmptyCheckBox->setChecked(true);
  setAllCheckState(Qt::Checked);
}

void FWETimeFilterEditor::uncheckAll()
{
  myStartEdit->setTime(START_OF_DAY);
  myStopEdit->setTime(START_OF_DAY);
  myIncludeEmptyCheckBox->setChecked(false);
  setAllCheckState(Qt::Unchecked);
}

bool FWETimeFilterEditor::isAllChecked()
{
  return myStartEdit->time() == START_OF_DAY && myStopEdit->time() == END_OF_DAY &&
         myIncludeEmptyCheckBox->isChecked();
}

bool FWETimeFilterEditor::isNoneChecked()
{
  return myStartEdit->time() == START_OF_DAY && myStopEdit->time() == START_OF_DAY &&
         !myIncludeEmptyCheckBox->isChecked();
}

void FWETimeFilterEditor::loadKindFilter()
{
  myStartEdit->setDateTime(myProxyModelPtr->minTime(myColumn));
  myStopEdit->setDateTime(myProxyModelPtr->maxTime(myColumn));
  myIncludeEmptyCheckBox->setChecked(myProxyModelPtr->isIncludeEmptyTime(myColumn));
}

void FWETimeFilterEditor::storeKindFilter()
{
  if (myAllCheckBox->checkState() != Qt::PartiallyChecked)
  {
    FWEFilterEditorBase::storeKindFilter();
    return;
  }
  myProxyModelPtr->setTimeFilter(myColumn, myStartEdit->dateTime(), myStopEdit->dateTime(),
                                 myIncludeEmptyCheckBox->isChecked());
}

void FWETimeFilterEditor::onStartTimeChanged()
{
  if (myStopEdit->time() < myStartEdit->time())
    myStopEdit->setTime(myStartEdit->time());
  updateAllCheckState();
}

void FWETimeFilterEditor::onStopTimeChanged()
{
  if (myStopEdit->time() < myStartEdit->time())
    myStartEdit->setTime(myStopEdit->time());
  updateAllCheckState();
}

void FWETimeFilterEditor::onStartNowClicked()
{
  const QTime time = QTime::fromString(myServerTimeLabel->text(), Qt::TextDate);
  if (time.isValid())
    myStartEdit->setTime(time);
}

void FWETimeFilterEditor::onStopNowClicked()
{
  const QTime time = QTime::fromString(myServerTimeLabel->text(), Qt::TextDate);
  if (time.isValid())
    myStopEdit->setTime(time);
}

void FWETimeFilterEditor::onIncludeEmptyTimeClicked()
{
  updateAllCheckState();
}

void FWETimeFilterEditor::onDataStoreDataChanged()
{
  updateServerTime();
}

void FWETimeFilterEditor::connectDataStore()
{
  if (!KXQ_ASSERT_TEXT(!myDataStoreDataPtr.isNull(), "myDataStoreDataPtr != NULL", UNIT))
    return;
  const QModelIndex index = myDataStoreDataPtr->findIndex(QStringLiteral("DateAndTime"));
  if (!index.isValid())
    return;
  myDataStoreDataPtr->addListener(this, index);
  connect(myDataStoreDataPtr.data(), &QAbstractItemModel::dataChanged, this,
          &FWETimeFilterEditor::onDataStoreDataChanged, Qt::UniqueConnection);
}

void FWETimeFilterEditor::disconnectDataStore()
{
  if (myDataStoreDataPtr.isNull())
    return;
  myDataStoreDataPtr->removeListener(this, QModelIndex());
  disconnect(myDataStoreDataPtr.data(), nullptr, this, nullptr);
}

void FWETimeFilterEditor::updateServerTime()
{
  if (!KXQ_ASSERT_TEXT(!myDataStoreDataPtr.isNull(), "myDataStoreDataPtr != NULL", UNIT))
    return;
  QModelIndex index = myDataStoreDataPtr->findIndex(QStringLiteral("DateAndTime"));
  if (!KXQ_ASSERT_TEXT(index.isValid(), "dateAndTimeIndex.isValid()", UNIT))
    return;
  // The value is in the value column of the item's row.
  const QModelIndex value = index.sibling(index.row(), 4);
  const QString text = (value.isValid() ? value : index).data(Qt::DisplayRole).toString();
  QDateTime dateTime = QDateTime::fromString(text, Qt::TextDate);
  if (!dateTime.isValid())
    return;
  myServerTimeLabel->setText(dateTime.time().toString(Qt::TextDate));
}

// ---------------------------------------------------------------- text

FWETextFilterEditor::FWETextFilterEditor(KxQSortFilterProxyModel *proxyModel, int column,
                                         const QString &title, QRegExp::PatternSyntax syntax,
                                         QWidget *parent)
    : FWEFilterEditorBase(proxyModel, column, title, parent), mySyntax(syntax)
{
  myAllCheckBox->hide();
  myAllLine->hide();
  myComboBox = new KxQComboBox(myOptionsContainer);
  myComboBox->setEditable(true);
  myComboBox->setMaxVisibleItems(10);
  myComboBox->setFocusPolicy(Qt::StrongFocus);
  myComboBox->setInsertPolicy(QComboBox::InsertAtTop);
  myComboBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  QString toolTip = tr("Enter text for filtering.\n") +
                    tr("Separate multiple values with commas, semicolons,\nor pipes (but no "
                       "spaces).\n");
  if (syntax == QRegExp::RegExp)
    toolTip += tr("Regular expressions can be entered.\n");
  else if (syntax == QRegExp::Wildcard)
    toolTip += tr("Wildcards (*, ?) can be used.\n");
  myComboBox->setToolTip(toolTip);
  myOptionsLayout->addWidget(myComboBox);
  loadHistory();
  myCaseCheckBox = new QCheckBox(tr("Case Sensitive"), myOptionsContainer);
  myOptionsLayout->addWidget(myCaseCheckBox);
  connect(myComboBox, &QComboBox::currentTextChanged, this, &FWETextFilterEditor::onTextChanged);
  connect(myComboBox, &KxQComboBox::returnPressed, this, &FWEFilterEditorBase::onAccepted);
  connect(myCaseCheckBox, &QCheckBox::clicked, this,
          &FWETextFilterEditor::onCaseSensitiveCheckBoxClicked);
}

FWETextFilterEditor::~FWETextFilterEditor() = default;

void FWETextFilterEditor::checkAll()
{
  FWEFilterEditorBase::checkAll();
  myComboBox->setEditText(TEXT_ALL);
  myCaseCheckBox->setChecked(false);
  setAllCheckState(Qt::Checked);
}

void FWETextFilterEditor::uncheckAll()
{
  myComboBox->setEditText(TEXT_NONE);
  myCaseCheckBox->setChecked(false);
  setAllCheckState(Qt::Unchecked);
}

bool FWETextFilterEditor::isAllChecked()
{
  return myComboBox->currentText() == TEXT_ALL;
}

bool FWETextFilterEditor::isNoneChecked()
{
  return myComboBox->currentText() == TEXT_NONE;
}

void FWETextFilterEditor::loadHistory()
{
  if (myProxyModelPtr.isNull())
    return;
  myHistory = myProxyModelPtr->textHistory(myColumn);
  const QString text = myComboBox->currentText();
  const bool wasBlocked = myComboBox->blockSignals(true);
  myComboBox->clear();
  myComboBox->addItems(myHistory);
  myComboBox->setEditText(text);
  myComboBox->blockSignals(wasBlocked);
}

void FWETextFilterEditor::saveHistory()
{
  const QString text = myComboBox->currentText();
  if (!myHistory.contains(text, Qt::CaseSensitive))
  {
    myHistory.prepend(text);
    while (myHistory.size() > HISTORY_MAX)
      myHistory.removeLast();
    const bool wasBlocked = myComboBox->blockSignals(true);
    myComboBox->clear();
    myComboBox->addItems(myHistory);
    myComboBox->setEditText(text);
    myComboBox->blockSignals(wasBlocked);
  }
  myProxyModelPtr->setTextHistory(myColumn, myHistory);
}

void FWETextFilterEditor::loadKindFilter()
{
  const QRegExp regExp = myProxyModelPtr->regExp(myColumn);
  myComboBox->setEditText(regExp.pattern());
  myCaseCheckBox->setChecked(regExp.caseSensitivity() == Qt::CaseSensitive);
}

void FWETextFilterEditor::storeKindFilter()
{
  saveHistory();
  if (myAllCheckBox->checkState() != Qt::PartiallyChecked)
  {
    FWEFilterEditorBase::storeKindFilter();
    return;
  }
  QString text = myComboBox->currentText();
  text.replace('|', ',');
  text.replace(';', ',');
  myProxyModelPtr->setMultiRegExpFilter(
      myColumn, QRegExp(text, myCaseCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive,
                        mySyntax));
}

void FWETextFilterEditor::onTextChanged()
{
  updateAllCheckState();
}

void FWETextFilterEditor::onCaseSensitiveCheckBoxClicked()
{
  updateAllCheckState();
}

// ---------------------------------------------------------------- value

FWEValueFilterEditor::FWEValueFilterEditor(KxQSortFilterProxyModel *proxyModel, int column,
                                           const QString &title, int minMinimum, int minMaximum,
                                           int minStep, int maxMinimum, int maxMaximum, int maxStep,
                                           QWidget *parent)
    : FWEFilterEditorBase(proxyModel, column, title, parent)
{
  myAllCheckBox->hide();
  myAllLine->hide();
  myMinSpinBox = new QSpinBox(myOptionsContainer);
  myMaxSpinBox = new QSpinBox(myOptionsContainer);
  myOptionsLayout->addWidget(labelledRow(myOptionsContainer, tr("Minimum"), myMinSpinBox));
  myOptionsLayout->addWidget(labelledRow(myOptionsContainer, tr("Maximum"), myMaxSpinBox));
  connect(myMinSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &FWEValueFilterEditor::onMinValueChanged);
  connect(myMaxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &FWEValueFilterEditor::onMaxValueChanged);
  myMaxSpinBox->setRange(maxMinimum, maxMaximum);
  myMaxSpinBox->setSingleStep(maxStep);
  myMinSpinBox->setRange(minMinimum, minMaximum);
  myMinSpinBox->setSingleStep(minStep);
}

FWEValueFilterEditor::~FWEValueFilterEditor() = default;

void FWEValueFilterEditor::checkAll()
{
  FWEFilterEditorBase::checkAll();
  myMinSpinBox->setValue(ALL_MIN);
  myMaxSpinBox->setValue(ALL_MAX);
  setAllCheckState(Qt::Checked);
}

void FWEValueFilterEditor::uncheckAll()
{
  myMinSpinBox->setValue(ALL_MIN);
  myMaxSpinBox->setValue(ALL_MIN);
  setAllCheckState(Qt::Unchecked);
}

bool FWEValueFilterEditor::isAllChecked()
{
  return myMinSpinBox->value() == ALL_MIN && myMaxSpinBox->value() == ALL_MAX;
}

bool FWEValueFilterEditor::isNoneChecked()
{
  return myMinSpinBox->value() == ALL_MIN && myMaxSpinBox->value() == ALL_MIN;
}

void FWEValueFilterEditor::loadKindFilter()
{
  myMinSpinBox->setValue(myProxyModelPtr->minValue(myColumn));
  myMaxSpinBox->setValue(myProxyModelPtr->maxValue(myColumn));
}

void FWEValueFilterEditor::storeKindFilter()
{
  if (myAllCheckBox->checkState() != Qt::PartiallyChecked)
  {
    FWEFilterEditorBase::storeKindFilter();
    return;
  }
  myProxyModelPtr->setValueFilter(myColumn, myMinSpinBox->value(), myMaxSpinBox->value());
}

void FWEValueFilterEditor::onMinValueChanged()
{
  if (myMaxSpinBox->value() < myMinSpinBox->value())
    myMaxSpinBox->setValue(myMinSpinBox->value());
  updateAllCheckState();
}

void FWEValueFilterEditor::onMaxValueChanged()
{
  if (myMaxSpinBox->value() < myMinSpinBox->value())
    myMinSpinBox->setValue(myMaxSpinBox->value());
  updateAllCheckState();
}
