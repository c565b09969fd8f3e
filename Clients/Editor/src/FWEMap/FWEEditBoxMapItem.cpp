#include "FWEMap/FWEEditBoxMapItem.h"

#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWECmdTaskList.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWECoordEdit.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEEditWidgetMapItem.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgTreeProxyModel.h"
#include "KxQArgModel/KxQArgValidateParamsVisitor.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQScrollLabel.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QRegExpValidator>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEMap/FWEEditBoxMapItem";

/// Role of the parameter model's root: the robot ids parameter editors read.
const int REMOTE_ROBOT_ID_ROLE = 266;
const int LOCAL_ROBOT_ID_ROLE = 267;
/// The parameter views' standard edit triggers: current changed, double
/// click, selected click and any key pressed.
const QAbstractItemView::EditTriggers PARAM_EDIT_TRIGGERS(23);

const char *const NAME_PATTERN = "[^#;%\"]*";
const char *const NAME_PATTERN_NO_BLANKS = "[^ #;%\"]*";

bool sameText(const QString &a, const QString &b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Whether two prototypes' parameter models differ in layout: count, and
/// per row type, name and display hint.
bool isParamLayoutDifferent(KxQArgModel *oldParams, KxQArgModel *newParams)
{
  if (oldParams == nullptr || newParams == nullptr)
    return oldParams != nullptr && oldParams->rowCount() > 0;
  const std::list<KxConfigArg> &oldArgs = oldParams->args();
  const std::list<KxConfigArg> &newArgs = newParams->args();
  if (oldArgs.size() != newArgs.size())
    return true;
  auto o = oldArgs.begin();
  auto n = newArgs.begin();
  for (; o != oldArgs.end(); ++o, ++n)
  {
    if (o->getType() != n->getType())
      return true;
    const QString oldName = QString::fromUtf8(o->getName());
    const QString newName = QString::fromUtf8(n->getName());
    if (!sameText(oldName, newName))
      return true;
    const QString oldHint = QString::fromUtf8(o->getDisplayHint());
    const QString newHint = QString::fromUtf8(n->getDisplayHint());
    if (oldHint.isEmpty() != newHint.isEmpty() || !sameText(oldHint, newHint))
      return true;
  }
  return false;
}

/// Whether two prototypes' task lists differ: their number, a label at the
/// same place, or the ids of the old lists missing from the new ones.
bool isTaskListLayoutDifferent(KxQCoordDataSubject *oldProto, KxQCoordDataSubject *newProto)
{
  if (oldProto->taskListCount() != newProto->taskListCount())
    return true;
  const QStringList oldNames = oldProto->taskListNames();
  const QStringList newNames = newProto->taskListNames();
  for (int i = 0; i < oldNames.size(); ++i)
    if (oldNames.value(i) != newNames.value(i))
      return true;
  const QStringList oldIds = oldProto->taskListIds();
  const QStringList newIds = newProto->taskListIds();
  if (oldIds.isEmpty())
    return !newIds.isEmpty();
  if (newIds.isEmpty())
    return false;
  for (const QString &id : oldIds)
    if (!newIds.contains(id, Qt::CaseSensitive))
      return true;
  return false;
}
} // namespace

FWEEditBoxMapItem::FWEEditBoxMapItem(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                                     FWEUndoStack *undoStack, QWidget *parent,
                                     FWEEditWidgetMapItem *editWidget, bool hasTypeRow,
                                     bool hasNameRow, bool hasDescRow, bool hasStretchRow)
    : QWidget(parent), myPreviewStack(nullptr), myTypeCombo(nullptr), myNameEdit(nullptr),
      myDescEdit(nullptr), myDescLabel(nullptr), myEditWidget(editWidget), myIsMultiEdit(false),
      myBulkEditField(NONE), myIsConnected(false), myIsEdited(false), myIsNameTyped(false),
      myIsUpdating(false), myIsValid(true), myIsWarningShown(false), myGridLayout(nullptr),
      myNameLabel(nullptr), myParamSplitter(nullptr), myParamLabel(nullptr),
      myParamHelpFrame(nullptr), myUndoStackPtr(undoStack), myParamTreeView(nullptr),
      myRemoteRobotId(0), myLocalRobotId(0), myHelpTitleLabel(nullptr), myHelpText(nullptr),
      myIsTypeChanged(false), myIsTaskDiffConfirmed(false), myIsParamDiffConfirmed(false),
      myIsApplying(false)
{
  setEnabled(false);
  myGridLayout = new QGridLayout(this);
  const int margin = subject == nullptr ? 8 : 0;
  myGridLayout->setContentsMargins(margin, margin, margin, margin);
  myGridLayout->setSpacing(6);

  // Previews only: no owner, so they never mark a configuration.
  myPreviewStack = new FWEUndoStack(nullptr, this, "Preview Stack");
  myMapViewPtr = mapView;
  KXQ_ASSERT_TEXT(mapView != nullptr, "myMapViewPtr", UNIT);

  if (hasNameRow)
  {
    myNameLabel = new KxQLabel(tr("Name:"), this);
    myNameEdit = new KxQLineEdit(this, "Name Edit");
    myGridLayout->addWidget(myNameLabel, 0, 0);
    myGridLayout->addWidget(myNameEdit, 0, 1, 1, 6);
    connect(myNameEdit, SIGNAL(textChanged(QString)), this, SLOT(handleEdited()));
    connect(myNameEdit, SIGNAL(textChanged(QString)), this, SLOT(handleNameTextChanged(QString)));
    watchFocusOut(myNameEdit);
  }
  if (hasDescRow)
  {
    const int row = myGridLayout->rowCount();
    myDescLabel = new KxQLabel(tr("Description:"), this);
    myDescLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    myDescEdit = new KxQLineEdit(this, "Description Edit");
    myDescEdit->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(NAME_PATTERN)), myDescEdit));
    myGridLayout->addWidget(myDescLabel, row, 0);
    myGridLayout->addWidget(myDescEdit, row, 1, 1, 6);
    connect(myDescEdit, SIGNAL(textChanged(QString)), this, SLOT(handleEdited()));
    watchFocusOut(myDescEdit);
  }
  if (hasTypeRow)
  {
    addSpacingRow();
    addComboRow(tr("Type:"), &myTypeCombo, false);
    myTypeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  myGridLayout->setColumnMinimumWidth(6, 0);
  myGridLayout->setColumnStretch(6, 3);
  if (hasStretchRow)
  {
    const int row = myGridLayout->rowCount();
    myGridLayout->addWidget(new QWidget(this), row, 0);
    myGridLayout->setRowStretch(row, 3);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

FWEEditBoxMapItem::~FWEEditBoxMapItem() = default;

// ---------------------------------------------------------------------------
// Row builders

void FWEEditBoxMapItem::watchFocusOut(QWidget *field)
{
  if (field != nullptr)
    field->installEventFilter(this);
}

bool FWEEditBoxMapItem::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::FocusOut)
    handleInterimChanges(watched);
  return QWidget::eventFilter(watched, event);
}

QGridLayout *FWEEditBoxMapItem::gridLayout()
{
  return myGridLayout;
}

void FWEEditBoxMapItem::addComboRow(const QString &text, KxQComboBox **comboBox, bool isEditable)
{
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  const int row = myGridLayout->rowCount();
  auto *label = new KxQLabel(text, this);
  label->resize(label->sizeHint());
  auto *combo = new KxQComboBox(isEditable, this);
  myGridLayout->addWidget(label, row, 0);
  myGridLayout->addWidget(combo, row, 1, 1, 6);
  connect(combo, SIGNAL(activated(int)), this, SLOT(handleEdited()));
  connect(combo, SIGNAL(currentTextChanged(QString)), this, SLOT(handleEdited()));
  connect(combo, SIGNAL(activated(int)), this, SLOT(handleInterimChanges()));
  if (comboBox != nullptr)
    *comboBox = combo;
  adjustSize();
}

void FWEEditBoxMapItem::addDegreesRow(const QString &text, KxQDegreesSpinBox **spinBox)
{
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  const int row = myGridLayout->rowCount();
  auto *label = new KxQLabel(text, this);
  label->resize(label->sizeHint());
  auto *spin = new KxQDegreesSpinBox(this, nullptr, 1);
  myGridLayout->addWidget(label, row, 0);
  myGridLayout->addWidget(spin, row, 1, 1, 6);
  connect(spin, SIGNAL(degreesChanged(double, bool)), this, SLOT(handleEdited()));
  if (spinBox != nullptr)
    *spinBox = spin;
  adjustSize();
}

void FWEEditBoxMapItem::addHeadingRow(const QString &text, KxQCheckBox **checkBox,
                                      KxQDegreesSpinBox **spinBox, bool hasCheckBox)
{
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  const int row = myGridLayout->rowCount();
  auto *label = new KxQLabel(text, this);
  label->resize(label->sizeHint());
  myGridLayout->addWidget(label, row, 0);
  int column = 1;
  if (hasCheckBox)
  {
    auto *check = new KxQCheckBox(this);
    myGridLayout->addWidget(check, row, column++);
    connect(check, SIGNAL(toggled(bool)), this, SLOT(handleEdited()));
    connect(check, SIGNAL(toggled(bool)), this, SLOT(handleInterimChanges()));
    if (checkBox != nullptr)
      *checkBox = check;
  }
  auto *spin = new KxQDegreesSpinBox(this, nullptr, 1);
  myGridLayout->addWidget(spin, row, column, 1, 7 - column);
  connect(spin, SIGNAL(degreesChanged(double, bool)), this, SLOT(handleEdited()));
  connect(spin, SIGNAL(valueChanged(QString)), this, SLOT(handleEdited()));
  if (spinBox != nullptr)
    *spinBox = spin;
  adjustSize();
}

void FWEEditBoxMapItem::addPointRow(const QString &text, FWECoordEdit **xEdit, FWECoordEdit **yEdit)
{
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  const int row = myGridLayout->rowCount();
  auto *label = new KxQLabel(text, this);
  label->resize(label->sizeHint());
  myGridLayout->addWidget(label, row, 0);
  myGridLayout->addWidget(new KxQLabel(tr("X:"), this), row, 1);
  auto *x = new FWECoordEdit(this, nullptr, 10);
  myGridLayout->addWidget(x, row, 2);
  myGridLayout->setColumnMinimumWidth(3, 3);
  myGridLayout->addWidget(new KxQLabel(tr("Y:"), this), row, 4);
  auto *y = new FWECoordEdit(this, nullptr, 10);
  myGridLayout->addWidget(y, row, 5);
  for (FWECoordEdit *edit : {x, y})
  {
    connect(edit, SIGNAL(textChanged(QString)), this, SLOT(handleEdited()));
    watchFocusOut(edit);
  }
  if (xEdit != nullptr)
    *xEdit = x;
  if (yEdit != nullptr)
    *yEdit = y;
  adjustSize();
}

void FWEEditBoxMapItem::addSpacingRow()
{
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  myGridLayout->setRowMinimumHeight(myGridLayout->rowCount(), 6);
}

void FWEEditBoxMapItem::addStretchRow()
{
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  myGridLayout->setRowStretch(myGridLayout->rowCount(), 3);
}

void FWEEditBoxMapItem::addParamTree()
{
  if (!KXQ_ASSERT_TEXT(myParamTreeView == NULL, "myParamTreeView == NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myGridLayout != NULL, "layout != NULL", UNIT))
    return;
  int row = myGridLayout->rowCount();
  myParamLabel = new QLabel(tr("Parameters:"), this);
  QFont bold = myParamLabel->font();
  bold.setBold(true);
  myParamLabel->setFont(bold);
  myGridLayout->addWidget(myParamLabel, row++, 0, 1, 7);
  myParamSplitter = new QSplitter(Qt::Vertical, this);
  myParamSplitter->setContentsMargins(0, 0, 0, 0);
  myGridLayout->addWidget(myParamSplitter, row, 0, 1, 7);
  myGridLayout->setRowStretch(row, 3);

  auto *upper = new QWidget(myParamSplitter);
  auto *upperLayout = new QHBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  myParamTreeView = new KxQArgTreeView(upper);
  auto *header = new QHeaderView(Qt::Horizontal, myParamTreeView);
  header->setDefaultAlignment(Qt::AlignLeft);
  myParamTreeView->setHeader(header);
  myParamTreeView->setSizePolicy(QSizePolicy::Expanding,
                                 myParamTreeView->sizePolicy().verticalPolicy());
  myParamTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myParamTreeView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  upperLayout->addWidget(myParamTreeView);
  myParamSplitter->addWidget(upper);
  myParamSplitter->setStretchFactor(0, 5);
  myParamSplitter->setCollapsible(0, false);

  myParamHelpFrame = new QFrame(myParamSplitter);
  myParamHelpFrame->setFrameShape(QFrame::Box);
  myParamHelpFrame->setFrameShadow(QFrame::Sunken);
  auto *helpLayout = new QVBoxLayout(myParamHelpFrame);
  helpLayout->setContentsMargins(2, 2, 2, 2);
  helpLayout->setSpacing(2);
  myHelpTitleLabel = new QLabel(myParamHelpFrame);
  myHelpTitleLabel->setFont(bold);
  KxQ::showAsPlainText(myHelpTitleLabel);
  myHelpText = new KxQScrollLabel(myParamHelpFrame);
  helpLayout->addWidget(myHelpTitleLabel);
  helpLayout->addWidget(myHelpText);
  myParamHelpFrame->setMinimumHeight(30);
  myParamSplitter->addWidget(myParamHelpFrame);
  myParamSplitter->setStretchFactor(1, 1);
  myParamSplitter->setCollapsible(1, true);

  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr && mainWindow->activeEditWindow() != nullptr)
  {
    FWEEditWindow *window = mainWindow->activeEditWindow();
    connect(window, SIGNAL(filePathNameChanged(QString, QString)), this,
            SLOT(handleFilePathNameChanged(QString, QString)));
    handleFilePathNameChanged(window->filePathName(), QString());
  }
  adjustSize();
}

// ---------------------------------------------------------------------------
// Fields

bool FWEEditBoxMapItem::isLineEditEmpty(QLineEdit *lineEdit)
{
  if (lineEdit == nullptr)
    return false;
  return lineEdit->text().trimmed().isEmpty();
}

bool FWEEditBoxMapItem::validateCoords(const QList<FWECoordEdit *> &edits, const QString &emptyText,
                                       const QStringList &badTexts, QString *errorText)
{
  for (FWECoordEdit *edit : edits)
    if (isLineEditEmpty(edit))
    {
      if (errorText != nullptr)
        *errorText = emptyText;
      return false;
    }
  for (int i = 0; i < edits.size() && i < badTexts.size(); ++i)
  {
    bool ok = false;
    coord(edits[i], &ok);
    if (!ok)
    {
      if (errorText != nullptr)
        *errorText = badTexts[i].arg(edits[i]->text());
      return false;
    }
  }
  return true;
}

void FWEEditBoxMapItem::showPosition(FWECoordEdit *xEdit, FWECoordEdit *yEdit, int x, int y,
                                     int *lastX, int *lastY)
{
  if (!isConnected() || x != *lastX)
  {
    *lastX = x;
    setCoord(xEdit, x);
  }
  if (!isConnected() || y != *lastY)
  {
    *lastY = y;
    setCoord(yEdit, y);
  }
  xEdit->setEnabled(!isMultiEdit() || bulkEditField() == X);
  yEdit->setEnabled(!isMultiEdit() || bulkEditField() == Y);
}

bool FWEEditBoxMapItem::validatePosition(FWECoordEdit *xEdit, FWECoordEdit *yEdit,
                                         QString *errorText)
{
  return validateCoords(
      {xEdit, yEdit}, tr("All of the Position fields must be entered."),
      {tr("The Position X text (%1) could not be converted to a valid coordinate."),
       tr("The Position Y text (%1) could not be converted to a valid coordinate.")},
      errorText);
}

int FWEEditBoxMapItem::bulkPosition(FWECoordEdit *xEdit, FWECoordEdit *yEdit, bool *ok)
{
  *ok = false;
  if (bulkEditField() == X)
    return coord(xEdit, ok);
  if (bulkEditField() == Y)
    return coord(yEdit, ok);
  return 0;
}

void FWEEditBoxMapItem::clearEdits(const QList<QLineEdit *> &edits)
{
  for (QLineEdit *edit : edits)
    if (edit != nullptr)
    {
      edit->clear();
      edit->clearFocus();
    }
}

void FWEEditBoxMapItem::clearTypeCombo()
{
  if (myTypeCombo == nullptr)
    return;
  const QSignalBlocker blocker(myTypeCombo);
  myTypeCombo->setEnabled(false);
  myTypeCombo->clear();
  myTypeCombo->clearFocus();
}

void FWEEditBoxMapItem::pushCommand(FWEUndoStack *undoStack, QUndoCommand *command)
{
  undoStack->push(command);
}

void FWEEditBoxMapItem::setCoord(FWECoordEdit *edit, int mm)
{
  if (!KXQ_ASSERT_TEXT(edit != NULL, "lineEdit != NULL", UNIT))
    return;
  edit->setCoord(mm);
}

int FWEEditBoxMapItem::coord(FWECoordEdit *edit, bool *ok)
{
  if (!KXQ_ASSERT_TEXT(edit != NULL, "lineEdit != NULL", UNIT))
  {
    if (ok != nullptr)
      *ok = false;
    return 0;
  }
  return edit->getCoord(ok);
}

void FWEEditBoxMapItem::setNumber(QLineEdit *lineEdit, double value)
{
  if (!KXQ_ASSERT_TEXT(lineEdit != NULL, "lineEdit != NULL", UNIT))
    return;
  lineEdit->deselect();
  lineEdit->setText(QString::number(value, 'g', 6));
}

double FWEEditBoxMapItem::number(QLineEdit *lineEdit)
{
  if (!KXQ_ASSERT_TEXT(lineEdit != NULL, "lineEdit != NULL", UNIT))
    return 0;
  if (lineEdit->text().isEmpty())
    return 0;
  bool ok = false;
  const double value = lineEdit->text().toDouble(&ok);
  KXQ_ASSERT_TEXT(ok, "ok", UNIT);
  return ok ? value : 0;
}

KxQMapViewWidget *FWEEditBoxMapItem::mapView()
{
  return myMapViewPtr.data();
}

KxQMap *FWEEditBoxMapItem::map()
{
  return myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
}

KxQMapData *FWEEditBoxMapItem::mapData()
{
  KxQMap *scene = map();
  return scene != nullptr ? scene->mapData() : nullptr;
}

// ---------------------------------------------------------------------------
// Binding

QList<KxQCoordDataSubject *> FWEEditBoxMapItem::bulkSubjects() const
{
  QList<KxQCoordDataSubject *> subjects;
  for (const QPointer<KxQCoordDataSubject> &s : myBulkSubjects)
    subjects.append(s.data());
  return subjects;
}

FWEUndoStack *FWEEditBoxMapItem::paramUndoStack() const
{
  return myUndoStackPtr.data();
}

KxQCoordDataSubject *FWEEditBoxMapItem::subject()
{
  return mySubjectPtr.data();
}

bool FWEEditBoxMapItem::isValid()
{
  return myIsValid;
}

bool FWEEditBoxMapItem::isEdited()
{
  return myIsEdited;
}

void FWEEditBoxMapItem::setEditEnabled(bool isEnabled)
{
  setEnabled(isEnabled);
}

void FWEEditBoxMapItem::setInitialFocus()
{
  if (myNameEdit != nullptr && !myIsMultiEdit)
    myNameEdit->setFocus(Qt::OtherFocusReason);
}

void FWEEditBoxMapItem::setSubject(KxQCoordDataSubject *subject)
{
  myIsMultiEdit = false;
  myBulkEditField = NONE;
  myBulkParamName.clear();
  myBulkSubjects.clear();
  doSetSubject(subject);
}

void FWEEditBoxMapItem::setMultiEdit(KxQCoordDataSubject *shown,
                                     const QList<KxQCoordDataSubject *> &subjects, int field,
                                     const QString &paramName)
{
  myIsMultiEdit = true;
  myBulkEditField = field;
  myBulkParamName = paramName;
  myBulkSubjects.clear();
  for (KxQCoordDataSubject *s : subjects)
    myBulkSubjects.append(QPointer<KxQCoordDataSubject>(s));
  doSetSubject(shown);
}

void FWEEditBoxMapItem::doSetSubject(KxQCoordDataSubject *subject)
{
  myIsEdited = false;
  myIsNameTyped = false;
  myIsTypeChanged = false;
  myIsTaskDiffConfirmed = false;
  myIsParamDiffConfirmed = false;
  myIsUpdating = true;
  // Dropped, not undone: whoever leaves an edit applies or cancels first.
  myPreviewStack->clear();
  KxQCoordDataSubject *old = mySubjectPtr.data();
  if (myTypeCombo != nullptr)
    fillTypeList(subject);
  if (subject != nullptr && subject == old)
  {
    myIsUpdating = false;
    return;
  }
  if (old != nullptr)
    disconnect(old, nullptr, this, nullptr);
  saveColumnWidths();
  mySubjectPtr = subject;
  if (subject != nullptr)
  {
    if (KXQ_ASSERT_TEXT(subject->params() != NULL, "mySubjectPtr->params() != NULL", UNIT))
    {
      subject->params()->setData(QModelIndex(), myRemoteRobotId, REMOTE_ROBOT_ID_ROLE);
      subject->params()->setData(QModelIndex(), myLocalRobotId, LOCAL_ROBOT_ID_ROLE);
    }
  }
  myIsConnected = false;
  if (subject != nullptr)
  {
    handleSubjectChanged();
    myIsConnected = true;
    connect(subject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()));
    if (myNameEdit != nullptr)
    {
      KxQMapData *data = mapData();
      const bool isDataLine = data != nullptr && data->isDataLineType(subject->type());
      myNameLabel->setVisible(!isDataLine);
      myNameEdit->setVisible(!isDataLine);
      if (!isDataLine && !myIsMultiEdit)
      {
        myNameEdit->selectAll();
        myNameEdit->setFocus(Qt::OtherFocusReason);
      }
    }
    setUpParamTree();
    const QList<int> sizes = mySplitterSizes.value(subject->type());
    if (myParamSplitter != nullptr && !sizes.isEmpty())
      myParamSplitter->setSizes(sizes);
    setEnabled(true);
  }
  else
  {
    setParamAreaVisible(false);
    clearFields();
    setEnabled(false);
  }
  // A new subject starts valid; its own checks follow the fields.
  setValid(true);
  myIsUpdating = false;
}

void FWEEditBoxMapItem::handleSubjectChanged()
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (!KXQ_ASSERT_TEXT(subject != NULL, "mySubjectPtr", UNIT))
    return;
  const bool wasUpdating = myIsUpdating;
  myIsUpdating = true;
  if (myNameEdit != nullptr)
  {
    auto *group = qobject_cast<KxQGroupData *>(subject);
    const bool noBlanks = group != nullptr && group->childObjects().isEmpty();
    myNameEdit->setValidator(new QRegExpValidator(
        QRegExp(QString::fromLatin1(noBlanks ? NAME_PATTERN_NO_BLANKS : NAME_PATTERN)),
        myNameEdit));
    if (myNameEdit->text() != subject->tag())
    {
      myNameEdit->setText(subject->tag());
      myNameEdit->deselect();
    }
    myNameEdit->setEnabled(!myIsMultiEdit);
  }
  if (myDescEdit != nullptr)
  {
    if (myDescEdit->text() != subject->description())
      myDescEdit->setText(subject->description());
    myDescEdit->deselect();
    myDescEdit->setEnabled(!myIsMultiEdit || myBulkEditField == DESCRIPTION);
  }
  updateTypeCombo(subject);
  myIsUpdating = wasUpdating;
}

void FWEEditBoxMapItem::clearFields()
{
  clearEdits({myNameEdit, myDescEdit});
}

int FWEEditBoxMapItem::findType(const QString &type)
{
  const int index = myDisplayedSiblings.indexOf(type);
  if (index >= 0)
    return index;
  qDebug("FWEEditBoxMapItem::findType() cannot find %s in:", qUtf8Printable(type));
  for (int i = 0; i < myDisplayedSiblings.size(); ++i)
    qDebug("  [%i] : %s", i, qUtf8Printable(myDisplayedSiblings.at(i)));
  return -1;
}

void FWEEditBoxMapItem::updateTypeCombo(KxQCoordDataSubject *subject)
{
  if (myTypeCombo == nullptr || subject == nullptr)
    return;
  const QSignalBlocker blocker(myTypeCombo);
  const int index = findType(subject->type());
  if (index >= 0)
  {
    myTypeCombo->setCurrentIndex(index);
    myTypeCombo->setEnabled(!myIsMultiEdit);
    return;
  }
  qDebug("FWEEditBoxMapItem::updateTypeCombo() object %s type %s not found",
         qUtf8Printable(subject->tag()), qUtf8Printable(subject->type()));
  myTypeCombo->clear();
  myTypeCombo->setEnabled(false);
}

void FWEEditBoxMapItem::fillTypeList(KxQCoordDataSubject *subject)
{
  if (myTypeCombo == nullptr)
    return;
  const QSignalBlocker blocker(myTypeCombo);
  myTypeCombo->clear();
  myParentType = QString();
  myDisplayedSiblings.clear();
  int tallest = 0;
  KxQMapData *data = mapData();
  QStringList siblings;
  if (data != nullptr && subject != nullptr)
  {
    KxQMapPrototypeMgr *mgr = data->prototypeMgr();
    const QString type = subject->type();
    const QString parent = mgr->parentType(type);
    const QString overrideParent = mgr->overrideParentType(type);
    if (sameText(parent, overrideParent) && mgr->hasSiblings(type, true))
    {
      myParentType = parent;
      siblings = mgr->siblings(type, true);
    }
    // One entry per display text: a later sibling of the same text wins.
    QStringList texts;
    QMap<QString, int> positionOf;
    for (int s = 0; s < siblings.size(); ++s)
    {
      const QString &sibling = siblings.at(s);
      if (!sameText(mgr->overrideParentType(sibling), myParentType))
        continue;
      QString text = mgr->toDisplay(sibling);
      if (text.isEmpty())
        text = sibling;
      if (!positionOf.contains(text))
        texts.append(text);
      positionOf.insert(text, s);
    }
    KxQ::sortLocaleAware(&texts);
    for (const QString &text : texts)
    {
      const int s = positionOf.value(text, -1);
      if (!KXQ_ASSERT_TEXT((s >= 0) && (s < siblings.count()),
                           "(s >= 0) && (s < tempSiblings.count())", UNIT))
        continue;
      const QString curType = siblings.at(s);
      if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(curType), "!KxQ::isStringEmpty(curType)", UNIT))
        continue;
      if (mgr->visibility(curType) == KxQMapPrototypeMgr::ALWAYS_OFF ||
          mgr->isMapDataItem(curType) || !mgr->isUseProxy(curType))
        continue;
      myDisplayedSiblings.append(curType);
      const QPixmap pixmap = mgr->pixmap(curType);
      if (pixmap.isNull())
        myTypeCombo->addItem(text, curType);
      else
        myTypeCombo->addItem(QIcon(pixmap), text, curType);
      tallest = qMax(tallest, pixmap.height());
    }
  }
  connect(myTypeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(handleTypeSelected(int)),
          Qt::UniqueConnection);
  if (myTypeCombo->height() < tallest + 3)
    myTypeCombo->setFixedHeight(tallest + 3);
  myTypeCombo->setEnabled(myTypeCombo->count() > 0 && !myIsMultiEdit);
}

// ---------------------------------------------------------------------------
// Parameter area

void FWEEditBoxMapItem::setUpParamTree()
{
  if (myParamTreeView == nullptr)
    return;
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (subject == nullptr)
    return;
  const bool wasUpdating = myIsUpdating;
  myIsUpdating = true;
  const bool isEditable = !myIsMultiEdit || myBulkEditField == PARAMS;
  QAbstractItemModel *oldModel = myParamTreeView->model();
  KxQArgModel *params = subject->params();
  if (params != nullptr)
  {
    auto *proxy = new KxQArgTreeProxyModel(nullptr, myParamTreeView);
    proxy->setDynamicSortFilter(true);
    if (!myUndoStackPtr.isNull())
    {
      auto *undoProxy = new FWEUndoProxyModel(myUndoStackPtr.data(), proxy);
      undoProxy->setSourceModel(params);
      proxy->setSourceModel(undoProxy);
    }
    else
      proxy->setSourceModel(params);
    myParamTreeView->setModel(proxy);
  }
  else
    myParamTreeView->setModel(nullptr);
  if (oldModel != nullptr && oldModel->parent() == myParamTreeView)
    oldModel->deleteLater();
  if (KXQ_ASSERT_TEXT(myParamTreeView->model() != NULL, "myParamTreeView->model() != NULL", UNIT) &&
      KXQ_ASSERT_TEXT(myParamTreeView->selectionModel() != NULL,
                      "myParamTreeView->selectionModel() != NULL", UNIT))
  {
    connect(myParamTreeView->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)),
            this, SLOT(onCurrentParamChanged(QModelIndex, QModelIndex)), Qt::UniqueConnection);
    onCurrentParamChanged(myParamTreeView->currentIndex(), QModelIndex());
  }
  QHeaderView *header = myParamTreeView->header();
  if (header->count() > 0)
  {
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (header->count() > 7)
      header->setSectionResizeMode(7, QHeaderView::Stretch);
    for (int column : {1, 2, 3, 5, 8, 9})
      if (column < header->count())
        myParamTreeView->hideColumn(column);
  }
  myParamTreeView->setEditTriggers(isEditable ? PARAM_EDIT_TRIGGERS
                                              : QAbstractItemView::NoEditTriggers);
  subject->createFullParams(mapData(), true);
  if (subject->hasParams())
  {
    const QList<int> widths = myColumnWidths.value(subject->type());
    if (!widths.isEmpty())
    {
      for (int i = 0; i < widths.size() && i < header->count(); ++i)
        header->resizeSection(i, widths.at(i));
    }
    else
    {
      int width = 0;
      for (int i = 0; i < 9 && i < header->count(); ++i)
        if (!header->isSectionHidden(i))
          width += header->sectionSize(i);
      myParamTreeView->setMinimumWidth(width);
    }
    myParamTreeView->setMinimumHeight(header->height());
    setParamAreaVisible(true);
  }
  else
    setParamAreaVisible(false);
  myIsUpdating = wasUpdating;
}

void FWEEditBoxMapItem::onCurrentParamChanged(const QModelIndex &current, const QModelIndex &)
{
  if (myHelpTitleLabel == nullptr || myHelpText == nullptr)
    return;
  if (!current.isValid())
  {
    myHelpTitleLabel->clear();
    myHelpText->clear();
    return;
  }
  const QModelIndex parent = current.parent();
  myHelpText->setPlainText(current.sibling(current.row(), 8).data().toString());
  myHelpTitleLabel->setText(current.sibling(current.row(), 0).data().toString());
  Q_UNUSED(parent);
}

void FWEEditBoxMapItem::handleFilePathNameChanged(const QString &, const QString &)
{
  if (!KXQ_ASSERT_TEXT(myParamTreeView != NULL, "myParamTreeView != NULL", UNIT))
    return;
  myRemoteRobotId = 0;
  myLocalRobotId = 0;
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  auto *window = mainWindow != nullptr
                     ? qobject_cast<FWEEditMapWindow *>(mainWindow->activeEditWindow())
                     : nullptr;
  if (window != nullptr)
  {
    myLocalRobotId = window->localRobotId();
    myRemoteRobotId = window->findRemoteRobotId(true);
  }
}

void FWEEditBoxMapItem::setParamAreaVisible(bool isVisible)
{
  if (myParamSplitter == nullptr)
    return;
  const int heightBefore = height();
  const int widgetHeightBefore = myEditWidget != nullptr ? myEditWidget->height() : 0;
  myParamSplitter->setVisible(isVisible);
  myParamTreeView->setVisible(isVisible);
  myParamLabel->setVisible(isVisible);
  myParamHelpFrame->setVisible(isVisible);
  setMinimumHeight(minimumSizeHint().height());
  QApplication::sendPostedEvents(this, QEvent::LayoutRequest);
  if (QWidget *parent = parentWidget())
    parent->resize(width(), minimumHeight());
  if (myEditWidget != nullptr)
  {
    int extra = 0;
    if (heightBefore > 100 && heightBefore < widgetHeightBefore)
      extra = widgetHeightBefore - heightBefore;
    myEditWidget->resize(width(), minimumHeight() + extra);
  }
}

void FWEEditBoxMapItem::saveColumnWidths()
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (myParamTreeView == nullptr || subject == nullptr)
    return;
  QHeaderView *header = myParamTreeView->header();
  if (header->count() == 0)
    return;
  QList<int> widths;
  for (int i = 0; i < header->count(); ++i)
    widths.append(header->sectionSize(i));
  myColumnWidths.insert(subject->type(), widths);
}

void FWEEditBoxMapItem::saveSplitterSizes()
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (myParamSplitter == nullptr || subject == nullptr || subject->type().isEmpty())
    return;
  mySplitterSizes.insert(subject->type(), myParamSplitter->sizes());
}

void FWEEditBoxMapItem::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
}

void FWEEditBoxMapItem::hideEvent(QHideEvent *event)
{
  saveColumnWidths();
  saveSplitterSizes();
  QWidget::hideEvent(event);
}

// ---------------------------------------------------------------------------
// Checking and applying

void FWEEditBoxMapItem::setValid(bool isValid)
{
  if (isValid == myIsValid)
    return;
  myIsValid = isValid;
  emit validChanged(isValid);
}

void FWEEditBoxMapItem::handleEdited()
{
  if (myIsUpdating)
    return;
  myIsEdited = true;
  myIsWarningShown = false;
  emit editedChanged();
}

void FWEEditBoxMapItem::handleNameTextChanged(const QString &)
{
  if (myIsUpdating)
    return;
  myIsNameTyped = true;
  if (myNameEdit != nullptr && myNameEdit->text().isEmpty())
    setValid(validate(nullptr));
  else
    setValid(true);
}

void FWEEditBoxMapItem::handlePositionTextChanged(const QString &) {}

void FWEEditBoxMapItem::handleHeadingTextChanged(const QString &)
{
  if (myIsUpdating)
    return;
  setValid(validate(nullptr));
}

void FWEEditBoxMapItem::handleTypeSelected(int index)
{
  if (!KXQ_ASSERT_TEXT(myTypeCombo != NULL, "myTypeCombo != NULL", UNIT))
    return;
  if (myIsUpdating)
    return;
  const bool isInside = index >= 0 && index < myTypeCombo->count();
  const QString newType =
      isInside ? myTypeCombo->itemData(index, Qt::UserRole).toString() : QString();
  doChangeType(newType, isInside ? findType(newType) : -1);
}

bool FWEEditBoxMapItem::validate(QString *errorText)
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  KxQMapData *data = mapData();
  if (subject == nullptr || mapView() == nullptr || data == nullptr)
    return true;
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  if (myNameEdit != nullptr)
  {
    const QString trimmed = myNameEdit->text().trimmed();
    if (trimmed != myNameEdit->text())
    {
      const bool wasUpdating = myIsUpdating;
      myIsUpdating = true;
      myNameEdit->setText(trimmed);
      myIsUpdating = wasUpdating;
    }
  }
  const bool isNameEmpty = myNameEdit != nullptr && isLineEditEmpty(myNameEdit);
  auto displayOf = [mgr](const QString &type)
  {
    const QString text = mgr->toDisplay(type);
    return text.isEmpty() ? type : text;
  };
  if (subject->isTagRequired() && !myIsTypeChanged && isNameEmpty)
  {
    if (errorText != nullptr)
      *errorText = tr("Objects of type %1 must have a name.\n").arg(displayOf(subject->type()));
    return false;
  }
  if (isNameEmpty)
  {
    if (!myIsApplying)
      return true;
    if (myIsTypeChanged && myTypeCombo != nullptr)
    {
      const QString newType = myTypeCombo->currentData(Qt::UserRole).toString();
      KxQCoordDataSubject *prototype = mgr->subjectPrototype(newType);
      if (prototype != nullptr && prototype->isTagRequired())
      {
        if (errorText != nullptr)
          *errorText = tr("Objects of type %1 must have a name.\n").arg(displayOf(newType));
        return false;
      }
    }
  }
  else if (myNameEdit != nullptr)
  {
    const QString name = myNameEdit->text();
    QString holder;
    if (data->isNameExists(name, &holder, subject, subject->objectTask()))
    {
      if (!holder.isEmpty() && !holder.startsWith(QLatin1String(" (")))
        holder = QStringLiteral(" (") + holder + QStringLiteral(")");
      if (errorText != nullptr)
        *errorText =
            tr("\"%1\"%2 already exists.\n\nPlease select another name.").arg(name, holder);
      return false;
    }
  }
  if (myIsApplying)
    return validateParams(true);
  return true;
}

bool FWEEditBoxMapItem::validateParams(bool isShowError)
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (subject == nullptr || subject->params() == nullptr || myParamTreeView == nullptr)
    return true;
  auto *visitor = new KxQArgValidateParamsVisitor(myRemoteRobotId);
  subject->params()->visit(visitor);
  const bool hasError = visitor->hasError();
  const QString text = visitor->errorText();
  visitor->deleteLater();
  if (!hasError)
    return true;
  if (isShowError)
  {
    QMessageBox box(QMessageBox::Warning, tr("Invalid Parameter"), text, QMessageBox::NoButton,
                    KxQApplication::getMainWidget());
    KxQ::showAsPlainText(&box);
    box.addButton(tr("&OK"), QMessageBox::AcceptRole);
    box.exec();
  }
  return false;
}

bool FWEEditBoxMapItem::showWarning(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  FWEMainWindowServices::existingWindow());
  // Names in the text come from map files.
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  return KxQModalGuard::exec(box, this);
}

void FWEEditBoxMapItem::handleInterimChanges()
{
  handleInterimChanges(sender());
}

void FWEEditBoxMapItem::handleInterimChanges(QObject *sender)
{
  if (myIsApplying)
    return;
  if (sender != nullptr && sender == myTypeCombo)
  {
    // Its question may be up when this box's window goes.
    KxQModalGuard guard(this);
    handleTypeSelected(myTypeCombo->currentIndex());
    if (!guard.isAlive())
      return;
  }
  if (myIsUpdating || !myIsEdited || !myIsValid)
    return;
  if (!KXQ_ASSERT_TEXT(!mySubjectPtr.isNull() && (FWEUndoStack::getIt() != NULL),
                       "(mySubjectPtr) && (FWEUndoStack::getIt() != NULL)", UNIT))
    return;
  QString errorText;
  if (validate(&errorText))
  {
    myIsWarningShown = false;
    myPreviewStack->beginMacro(tr("Edit %1").arg(mySubjectPtr->type()));
    addEditCommands(myPreviewStack);
    myPreviewStack->endMacro();
    setUpParamTree();
    return;
  }
  if (!errorText.isEmpty() && !myIsWarningShown)
  {
    myIsWarningShown = true;
    showWarning(errorText);
  }
}

void FWEEditBoxMapItem::undoPreviews()
{
  while (myPreviewStack->canUndo())
    myPreviewStack->undo();
  myPreviewStack->clear();
}

void FWEEditBoxMapItem::cancel()
{
  undoPreviews();
}

bool FWEEditBoxMapItem::hasTasks()
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (subject == nullptr)
    return false;
  for (int i = 0; i < subject->taskListCount(); ++i)
    if (!subject->isTaskListEmpty(i))
      return true;
  return false;
}

bool FWEEditBoxMapItem::apply()
{
  myIsApplying = true;
  if (!myIsValid)
  {
    myIsApplying = false;
    return false;
  }
  FWEUndoStack *windowStack = FWEUndoStack::getIt();
  if (!KXQ_ASSERT_TEXT(!mySubjectPtr.isNull() && (windowStack != NULL),
                       "(mySubjectPtr) && (FWEUndoStack::getIt() != NULL)", UNIT))
  {
    myIsApplying = false;
    return true;
  }
  // A box below may be up when this box's window goes.
  KxQModalGuard guard(this);
  QString errorText;
  if (!validate(&errorText))
  {
    if (!guard.isAlive())
      return false;
    if (!errorText.isEmpty())
    {
      myIsWarningShown = true;
      if (!showWarning(errorText))
        return false;
    }
    myIsApplying = false;
    return false;
  }
  if (myNameEdit != nullptr && myNameEdit->text().isEmpty() && !mySubjectPtr->tag().isEmpty() &&
      hasTasks())
  {
    QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                    tr("There are currently tasks associated with this map object.\nIf the name is "
                       "empty, then the task lists will be cleared.\n\nContinue to clear the name "
                       "and associated tasks?"),
                    QMessageBox::Yes | QMessageBox::No, FWEMainWindowServices::existingWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Escape declines: closing the box never clears task lists.
    box.setEscapeButton(QMessageBox::No);
    int answer = QMessageBox::No;
    if (!guard.exec(box, &answer))
      return false;
    if (answer != QMessageBox::Yes)
    {
      myIsApplying = false;
      return false;
    }
  }
  for (int pass = 0; pass < 2; ++pass)
  {
    undoPreviews();
    if (mySubjectPtr.isNull())
      break;
    const QString type = mySubjectPtr->type();
    if (myIsEdited || myIsMultiEdit)
    {
      if (myIsMultiEdit)
      {
        windowStack->beginMacro(tr("Change Selected %1s").arg(type));
        addBulkEditCommands(windowStack);
      }
      else
      {
        // Typed back to what it was: no empty step on the window's stack.
        addEditCommands(myPreviewStack);
        const bool differs = !myPreviewStack->isClean();
        undoPreviews();
        if (!differs || mySubjectPtr.isNull())
          break;
        windowStack->beginMacro(tr("Edit %1").arg(type));
        addEditCommands(windowStack);
      }
      windowStack->endMacro();
      break;
    }
    // Nothing seen edited yet: something may still differ.
    addEditCommands(myPreviewStack);
    if (myPreviewStack->isClean())
      break;
    myIsEdited = true;
    emit editedChanged();
  }
  myIsApplying = false;
  return true;
}

void FWEEditBoxMapItem::addEditCommands(FWEUndoStack *undoStack)
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (!KXQ_ASSERT_TEXT(subject != NULL, "mySubjectPtr", UNIT) || undoStack == nullptr)
    return;
  KxQMap *scene = map();
  if (myNameEdit != nullptr && myNameEdit->text() != subject->tag())
  {
    const QString oldName = subject->tag();
    const QString newName = myNameEdit->text();
    const bool clearsTasks =
        newName.isEmpty() && !oldName.isEmpty() && subject->taskListCount() > 0;
    if (clearsTasks)
    {
      undoStack->beginMacro(tr("Rename %1").arg(oldName));
      KxQTaskModel *tasks = subject->taskModel();
      if (tasks != nullptr)
      {
        const QModelIndex first = tasks->index(0, 0, QModelIndex());
        if (first.isValid())
          undoStack->push(new FWECmdTaskListClearModel(first));
      }
    }
    auto *rename = new FWECmdMapItemRename(scene, subject, newName);
    if (auto *window = qobject_cast<FWEEditMapWindow *>(undoStack->owner()))
      window->markConfigWindowEdited(oldName, KxQConfigData::REFERENCE_MAP_ITEM, rename->text());
    undoStack->push(rename);
    if (clearsTasks)
      undoStack->endMacro();
  }
  if (myDescEdit != nullptr && !mySubjectPtr.isNull() &&
      myDescEdit->text() != mySubjectPtr->description())
    undoStack->push(new FWECmdMapItemSetDescription(scene, subject, myDescEdit->text()));
  if (myTypeCombo != nullptr && !mySubjectPtr.isNull())
  {
    const int index = myTypeCombo->currentIndex();
    if (!KXQ_ASSERT_TEXT((index >= 0) && (index < myDisplayedSiblings.count()),
                         "(index >= 0) && (index < myDisplayedSiblings.count())", UNIT))
      return;
    const QString newType = myDisplayedSiblings.at(index);
    if (newType != subject->type())
    {
      if (FWECommand *command = createSetTypeCommand(scene, subject, newType))
        undoStack->push(command);
      // Objects added next for this parent type take the new type; the
      // mode manager answers once the window has one.
      FWEEditMapWindow *window = myEditWidget != nullptr ? myEditWidget->editMapWindow() : nullptr;
      QObject *modeManager = window != nullptr ? window->editableModeManager() : nullptr;
      if (modeManager != nullptr && !myParentType.isEmpty())
        QMetaObject::invokeMethod(modeManager, "setActiveSubType", Qt::DirectConnection,
                                  Q_ARG(QString, myParentType), Q_ARG(QString, newType),
                                  Q_ARG(bool, true));
    }
  }
}

FWECommand *FWEEditBoxMapItem::createSetTypeCommand(KxQMap *scene, KxQCoordDataSubject *coordData,
                                                    const QString &newType)
{
  if (!KXQ_ASSERT_TEXT(coordData != NULL, "coordData != NULL", UNIT))
    return nullptr;
  return new FWECmdMapItemSetType(scene, coordData, newType);
}

void FWEEditBoxMapItem::doChangeType(const QString &newType, int index)
{
  KxQCoordDataSubject *subject = mySubjectPtr.data();
  if (!KXQ_ASSERT_TEXT(subject && (myTypeCombo != NULL), "mySubjectPtr && (myTypeCombo != NULL)",
                       UNIT))
    return;
  KxQMapData *data = mapData();
  if (!KXQ_ASSERT_TEXT(data != NULL, "(mapView() != NULL) && (mapView()->mapData() != NULL)", UNIT))
    return;
  if (newType.isEmpty())
    return;
  if (!KXQ_ASSERT_TEXT((index >= 0) && (index < myDisplayedSiblings.count()),
                       "(index >= 0) && (index < myDisplayedSiblings.count())", UNIT))
    return;
  if (newType == subject->type())
    return;
  myIsTypeChanged = true;
  bool isNameGenerated = false;
  QString typedName;
  if (!myIsNameTyped && myNameEdit != nullptr)
  {
    typedName = myNameEdit->text();
    const QString generated = data->autoGenerateObjectName(newType, typedName);
    if (!generated.isEmpty())
    {
      const bool wasUpdating = myIsUpdating;
      myIsUpdating = true;
      myNameEdit->setText(generated);
      myIsUpdating = wasUpdating;
      myIsNameTyped = false;
      isNameGenerated = true;
    }
  }
  if (myIsTaskDiffConfirmed && myIsParamDiffConfirmed)
    return;
  const int origTypeIndex = myDisplayedSiblings.indexOf(subject->type());
  if (!KXQ_ASSERT_TEXT((origTypeIndex >= 0) && (origTypeIndex < myDisplayedSiblings.count()),
                       "(origTypeIndex >= 0) && (origTypeIndex < myDisplayedSiblings.count())",
                       UNIT))
    return;
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  KxQCoordDataSubject *oldProto = mgr->subjectPrototype(subject->type());
  KxQCoordDataSubject *newProto = mgr->subjectPrototype(newType);
  if (oldProto == nullptr || newProto == nullptr || oldProto == newProto)
    return;
  const QString newText = myTypeCombo->itemText(index);
  const QString oldText = myTypeCombo->itemText(origTypeIndex);
  QString taskText;
  bool isTaskDiff = false;
  if (!myIsTaskDiffConfirmed && hasTasks() && isTaskListLayoutDifferent(oldProto, newProto))
  {
    isTaskDiff = true;
    taskText = tr("%1 has associated tasks, but the task list\ndefinitions of %2 objects are "
                  "different than\nthose of %3 objects.\n\nIf the type is changed, then the task "
                  "associations\nmay become invalid.  These will need to be checked\nmanually.\n\n")
                   .arg(subject->tag(), newText, oldText);
  }
  QString paramText;
  bool isParamDiff = false;
  if (!myIsParamDiffConfirmed && isParamLayoutDifferent(oldProto->params(), newProto->params()))
  {
    isParamDiff = true;
    paramText = tr("The parameters of %2 objects are different than\nthose of %3 objects.\n\nIf "
                   "the type is changed, then the current parameter\nvalues may be lost.\n\n")
                    .arg(newText, oldText);
  }
  if (!isTaskDiff && !isParamDiff)
    return;
  QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                  tr("%1%2Continue to change the type?").arg(taskText, paramText),
                  QMessageBox::Yes | QMessageBox::No, this);
  KxQ::showAsPlainText(&box);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  int answer = QMessageBox::No;
  if (!KxQModalGuard::exec(box, this, &answer))
    return;
  if (answer == QMessageBox::Yes)
  {
    if (isTaskDiff)
      myIsTaskDiffConfirmed = true;
    if (isParamDiff)
      myIsParamDiffConfirmed = true;
    return;
  }
  {
    const QSignalBlocker blocker(myTypeCombo);
    myTypeCombo->setCurrentIndex(origTypeIndex);
  }
  if (isNameGenerated)
  {
    const bool wasUpdating = myIsUpdating;
    myIsUpdating = true;
    myNameEdit->setText(typedName);
    myIsUpdating = wasUpdating;
    myIsNameTyped = false;
  }
}

void FWEEditBoxMapItem::addBulkEditCommands(FWEUndoStack *undoStack)
{
  if (!KXQ_ASSERT_TEXT(isMultiEdit(), "isMultiEdit()", UNIT) || undoStack == nullptr)
    return;
  KxQMap *scene = map();
  if (myBulkEditField == DESCRIPTION)
  {
    if (!KXQ_ASSERT_TEXT(myDescEdit != NULL, "myDescEdit != NULL", UNIT))
      return;
    for (const QPointer<KxQCoordDataSubject> &cur : myBulkSubjects)
      if (KXQ_ASSERT_TEXT(cur != NULL, "curSubject != NULL", UNIT))
        undoStack->push(new FWECmdMapItemSetDescription(scene, cur.data(), myDescEdit->text()));
    return;
  }
  if (myBulkEditField != PARAMS)
    return;
  KxQCoordDataSubject *shown = mySubjectPtr.data();
  const bool isParamSuccess =
      myParamTreeView != nullptr && shown != nullptr && shown->params() != nullptr;
  if (!isParamSuccess)
  {
    KXQ_ASSERT_TEXT(isParamSuccess || !myIsApplying, "isParamSuccess || !myIsApplying", UNIT);
    return;
  }
  FWEParamList newParams = shown->params()->args();
  if (myBulkParamName.isEmpty())
  {
    for (const QPointer<KxQCoordDataSubject> &cur : myBulkSubjects)
    {
      if (!KXQ_ASSERT_TEXT(cur != NULL, "curSubject != NULL", UNIT))
        continue;
      undoStack->push(new FWECmdMapItemSetParams(scene, cur.data(), newParams));
      cur->postParamsChanged();
    }
    return;
  }
  FWEParamList named;
  for (const KxConfigArg &arg : newParams)
    if (QString::fromUtf8(arg.getName()) == myBulkParamName)
      named.push_back(arg);
  if (!KXQ_ASSERT_TEXT(named.size() == 1, "newParamList.size() == 1", UNIT))
    return;
  for (const QPointer<KxQCoordDataSubject> &cur : myBulkSubjects)
    if (KXQ_ASSERT_TEXT(cur != NULL, "curSubject != NULL", UNIT))
      undoStack->push(new FWECmdMapItemChangeParam(scene, cur.data(), named.front()));
}
