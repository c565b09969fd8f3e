#include "FWEMap/FWEEditBoxMapGroup.h"

#include "FWEMap/FWEEditWidgetMapItem.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQGui/KxQModalGuard.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>

namespace
{
const char *const UNIT = "FWEMap/FWEEditBoxMapGroup";
}

FWEEditBoxMapGroup::FWEEditBoxMapGroup(FWEEditMapWindow *window, KxQCoordDataSubject *subject,
                                       KxQMapViewWidget *mapView, FWEUndoStack *undoStack,
                                       QWidget *parent, FWEEditWidgetMapItem *editWidget)
    : FWEEditBoxMapItem(subject, mapView, undoStack, parent, editWidget, false, false, false,
                        false),
      myMapWindow(window), myTreeWidget(nullptr), myWidgetStack(nullptr)
{
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QGridLayout *layout = gridLayout();
  if (KXQ_ASSERT_TEXT(layout != NULL, "layout != NULL", UNIT))
  {
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    myTreeWidget = new QTreeWidget(splitter);
    myTreeWidget->setObjectName(QStringLiteral("Member Tree"));
    myTreeWidget->setHeaderHidden(true);
    myTreeWidget->setItemsExpandable(false);
    myTreeWidget->setRootIsDecorated(false);
    myTreeWidget->setSortingEnabled(true);
    connect(myTreeWidget, SIGNAL(itemSelectionChanged()), this, SLOT(onItemSelectionChanged()));
    myWidgetStack = new QStackedWidget(splitter);
    splitter->addWidget(myTreeWidget);
    splitter->addWidget(myWidgetStack);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    layout->addWidget(splitter, layout->rowCount(), 0, 1, 7);
    setMinimumHeight(240);
  }
  setSubject(subject);
}

FWEEditBoxMapGroup::~FWEEditBoxMapGroup()
{
  removeMemberWidgets();
}

KxQGroupData *FWEEditBoxMapGroup::group()
{
  return qobject_cast<KxQGroupData *>(mySubjectPtr.data());
}

void FWEEditBoxMapGroup::removeMemberWidgets()
{
  if (myWidgetStack == nullptr)
    return;
  while (myWidgetStack->count() > 0)
  {
    auto *editor = qobject_cast<FWEEditWidgetMapItem *>(myWidgetStack->widget(0));
    if (!KXQ_ASSERT_TEXT(editor != NULL, "editWidgetMapItem != NULL", UNIT))
      return;
    FWEEditBoxMapItem *topBox = editor->currentBox();
    if (!KXQ_ASSERT_TEXT(topBox != NULL, "topBox != NULL", UNIT))
      return;
    disconnect(topBox, nullptr, this, nullptr);
    myWidgetStack->removeWidget(editor);
    editor->hide();
    editor->deleteLater();
  }
}

void FWEEditBoxMapGroup::doSetSubject(KxQCoordDataSubject *subject)
{
  removeMemberWidgets();
  auto *g = qobject_cast<KxQGroupData *>(subject);
  if (g == nullptr)
  {
    // The base empties the box for null; any other kind is not a group.
    if (subject == nullptr)
      FWEEditBoxMapItem::doSetSubject(nullptr);
    return;
  }
  int tallest = 0;
  for (const QString &tag : g->childObjectTags())
  {
    KxQCoordDataSubject *child = g->findChildObjectWithTag(tag);
    if (!KXQ_ASSERT_TEXT(child != NULL, "child != NULL", UNIT))
      return;
    const int index = addMemberWidget(child);
    if (index >= 0)
      tallest = qMax(tallest, myWidgetStack->widget(index)->sizeHint().height());
  }
  if (myWidgetStack != nullptr)
    myWidgetStack->adjustSize();
  FWEEditBoxMapItem::doSetSubject(subject);
  updateMemberTree();
  adjustSize();
  setMinimumHeight(qMax(minimumSizeHint().height(), tallest));
}

int FWEEditBoxMapGroup::addMemberWidget(KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT(subject != NULL, "subject != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return -1;
  setMinimumHeight(0);
  auto *editor = new FWEEditWidgetMapItem(subject, myMapWindow, paramUndoStack(), mapView(),
                                          "Edit Item Widget");
  editor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  FWEEditBoxMapItem *topBox = editor->currentBox();
  if (!KXQ_ASSERT_TEXT(topBox != NULL, "topBox != NULL", UNIT))
  {
    delete editor;
    return -1;
  }
  topBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  topBox->adjustSize();
  myWidgetStack->adjustSize();
  connect(topBox, SIGNAL(editedChanged()), this, SLOT(onEditedChanged()));
  return myWidgetStack->addWidget(editor);
}

void FWEEditBoxMapGroup::updateMemberTree()
{
  KxQGroupData *g = group();
  if (!KXQ_ASSERT_TEXT(myTreeWidget != NULL, "myTreeWidget != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myTreeWidget->selectionModel() != NULL,
                       "myTreeWidget->selectionModel() != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(g != NULL, "group != NULL", UNIT))
    return;
  {
    const QSignalBlocker blocker(myTreeWidget);
    myTreeWidget->clear();
    auto *top = new QTreeWidgetItem(myTreeWidget, QStringList(g->tag()));
    QTreeWidgetItem *chosen = nullptr;
    for (const QString &tag : g->childObjectTags())
    {
      auto *item = new QTreeWidgetItem(top, QStringList(tag));
      KxQCoordDataSubject *child = g->findChildObjectWithTag(tag);
      if (!KXQ_ASSERT_TEXT(child != NULL, "child != NULL", UNIT))
        continue;
      if (child == mySelectedSubject.data())
        chosen = item;
    }
    myTreeWidget->expandAll();
    myTreeWidget->setCurrentItem(chosen != nullptr ? chosen : top);
  }
  onItemSelectionChanged();
}

KxQCoordDataSubject *FWEEditBoxMapGroup::selectedSubject()
{
  KxQGroupData *g = group();
  if (myTreeWidget == nullptr || g == nullptr)
    return nullptr;
  const QList<QTreeWidgetItem *> selected = myTreeWidget->selectedItems();
  if (selected.size() != 1)
    return nullptr;
  QTreeWidgetItem *item = selected.first();
  if (item->parent() != nullptr)
    return g->findChildObjectWithTag(item->text(0));
  return g;
}

void FWEEditBoxMapGroup::onItemSelectionChanged()
{
  if (!KXQ_ASSERT_TEXT(myTreeWidget != NULL, "myTreeWidget != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(group() != NULL, "group != NULL", UNIT))
    return;
  KxQCoordDataSubject *selected = selectedSubject();
  mySelectedSubject = selected;
  if (selected != nullptr)
    showSubject(selected);
}

int FWEEditBoxMapGroup::indexOfSubjectWidget(KxQCoordDataSubject *subject)
{
  if (myWidgetStack == nullptr)
    return -1;
  for (int i = 0; i < myWidgetStack->count(); ++i)
  {
    auto *editor = qobject_cast<FWEEditWidgetMapItem *>(myWidgetStack->widget(i));
    if (!KXQ_ASSERT_TEXT(editor != NULL, "editWidgetMapItem != NULL", UNIT))
      return 0;
    if (editor->subject() == subject)
      return i;
  }
  return -1;
}

void FWEEditBoxMapGroup::showSubject(KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return;
  int index = indexOfSubjectWidget(subject);
  if (index < 0)
    index = addMemberWidget(subject);
  if (index >= 0)
    myWidgetStack->setCurrentIndex(index);
}

void FWEEditBoxMapGroup::handleSubjectChanged()
{
  FWEEditBoxMapItem::handleSubjectChanged();
  if (isVisible())
    updateMemberTree();
}

void FWEEditBoxMapGroup::handleParamsChanged()
{
  updateMemberTree();
}

void FWEEditBoxMapGroup::onEditedChanged()
{
  bool isAnyEdited = false;
  for (FWEEditBoxMapItem *box : memberBoxes())
    isAnyEdited = isAnyEdited || box->isEdited();
  setEditedFlag(isAnyEdited);
}

QList<FWEEditBoxMapItem *> FWEEditBoxMapGroup::memberBoxes()
{
  QList<FWEEditBoxMapItem *> boxes;
  if (!KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return boxes;
  for (int i = 0; i < myWidgetStack->count(); ++i)
  {
    auto *editor = qobject_cast<FWEEditWidgetMapItem *>(myWidgetStack->widget(i));
    if (!KXQ_ASSERT_TEXT(editor != NULL, "editWidgetMapItem != NULL", UNIT))
      continue;
    FWEEditBoxMapItem *topBox = editor->currentBox();
    if (KXQ_ASSERT_TEXT(topBox != NULL, "topBox != NULL", UNIT))
      boxes.append(topBox);
  }
  return boxes;
}

bool FWEEditBoxMapGroup::validate(QString *errorText)
{
  if (!FWEEditBoxMapItem::validate(errorText))
    return false;
  if (!KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return true;
  for (int i = 0; i < myWidgetStack->count(); ++i)
  {
    auto *editor = qobject_cast<FWEEditWidgetMapItem *>(myWidgetStack->widget(i));
    FWEEditBoxMapItem *box = editor != nullptr ? editor->currentBox() : nullptr;
    if (box != nullptr && !box->validateParams(false))
    {
      myWidgetStack->setCurrentIndex(i);
      box->validateParams(true);
      return false;
    }
  }
  for (int i = 0; i < myWidgetStack->count(); ++i)
  {
    auto *editor = qobject_cast<FWEEditWidgetMapItem *>(myWidgetStack->widget(i));
    FWEEditBoxMapItem *box = editor != nullptr ? editor->currentBox() : nullptr;
    if (box != nullptr && !box->validate(errorText))
    {
      myWidgetStack->setCurrentIndex(i);
      return false;
    }
  }
  return true;
}

bool FWEEditBoxMapGroup::apply()
{
  if (!KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return false;
  setApplying(true);
  // The boxes below may be up when this box's window goes.
  KxQModalGuard guard(this);
  bool result = true;
  QString errorText;
  if (validate(&errorText))
  {
    for (FWEEditBoxMapItem *box : memberBoxes())
      if (!box->apply())
      {
        result = false;
        break;
      }
  }
  else
  {
    result = false;
    if (guard.isAlive() && !errorText.isEmpty())
    {
      setWarningShown(true);
      showWarning(errorText);
    }
  }
  if (!guard.isAlive())
    return false;
  setApplying(false);
  return result;
}

void FWEEditBoxMapGroup::cancel()
{
  FWEEditBoxMapItem::cancel();
  for (FWEEditBoxMapItem *box : memberBoxes())
    box->cancel();
}

void FWEEditBoxMapGroup::clearFields()
{
  FWEEditBoxMapItem::clearFields();
  if (myWidgetStack == nullptr)
    return;
  for (FWEEditBoxMapItem *box : memberBoxes())
    box->clearFields();
}
