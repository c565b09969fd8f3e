#include "FWEMap/FWEPaneDrawPalette.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQGui/KxQTool.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QActionGroup>
#include <QDebug>
#include <QGridLayout>
#include <QMap>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const char *UNIT = "src/FWEMap/FWEPaneDrawPalette";
const char *PALETTE_BAD_INDEX = "(index >= 0) && (index < (int) myButtons.count())";
const QString PALETTE_NULL_CATEGORY = QStringLiteral("___NULL___");

using PaletteMode = FWEMapViewModeManager::ModeType;

QPixmap paletteFirstPixmap(const QIcon &icon)
{
  const QList<QSize> sizes = icon.availableSizes();
  const QSize size = sizes.isEmpty() ? QSize(22, 22) : sizes.first();
  return icon.pixmap(size, QIcon::Normal, QIcon::Off);
}

/// One entry of a sub-type menu: its label and the sub-type it chooses.
struct PaletteEntry
{
  QString label;
  int subType;
};
} // namespace

FWEPaneDrawPalette::FWEPaneDrawPalette(QWidget *window, QWidget *parent)
    : FWEMainSplitterPane(window, parent, "FWEPaneDrawPalette")
{
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  scroll->setWidgetResizable(true);
  box->addWidget(scroll);
  myPalette = new QWidget(scroll->viewport());
  myPalette->setObjectName(QStringLiteral("DrawPaletteButtons"));
  myLayout = new QGridLayout(myPalette);

  FWEEditMapWindow *mapWin = mapWindow();
  KxQActionsMap *mapActions = mapWin != nullptr ? mapWin->mapActions() : nullptr;
  FWEActionsDraw *drawActions = mapWin != nullptr ? mapWin->drawActions() : nullptr;
  if (!KXQ_ASSERT_TEXT((mapActions != NULL) && (drawActions != NULL),
                       "(mapActions != NULL) && (drawActions != NULL)", UNIT))
  {
    scroll->setWidget(myPalette);
    return;
  }
  addButton(drawActions->selectAction(), 0, 0);
  addButton(drawActions->snapAction(), 0, 1);
  myPopupButtons[0] = addButton(drawActions->eraserAction(), 1, 0);
  myPopups[0] = createEraserSizeMenu(drawActions);
  if (myPopupButtons[0] != nullptr)
    setButtonMenu(myPopups[0], myPopupButtons[0]);
  addButton(drawActions->cutAction(), 1, 1);

  struct Cell
  {
    const char *type;
    int row;
    int col;
    int popup;
  };
  const Cell cells[] = {{"Goal", 2, 0, 2},           {"Dock", 2, 1, 3},
                        {"ForbiddenLine", 3, 0, -1}, {"ForbiddenArea", 3, 1, -1},
                        {"Location", 4, 0, 4},       {"Boundary", 4, 1, 5},
                        {"Sector", 5, 0, 6},         {"CairnGroup", 5, 1, 7}};
  for (const Cell &cell : cells)
  {
    const QString type = QString::fromLatin1(cell.type);
    QToolButton *button = addButton(drawActions->drawAction(type), cell.row, cell.col);
    if (cell.popup < 0 || button == nullptr)
      continue;
    myPopupButtons[cell.popup] = button;
    button->setProperty("DataSubjectTypeProperty", type);
    myPopups[cell.popup] = createTypesPopup();
    setButtonMenu(myPopups[cell.popup], button);
  }
  myLayout->setRowStretch(7, 3);
  scroll->setWidget(myPalette);
  // These families show only when the map offers something of them.
  for (int popupIndex = 4; popupIndex < POPUP_COUNT; ++popupIndex)
  {
    if (myPopupButtons[popupIndex] == nullptr)
      continue;
    const int index = buttonIndexOfPopup(popupIndex);
    setButtonCustomizable(index, false);
    setButtonHiddenByApp(index, true);
  }
  layoutButtons(myColumnCount);
}

FWEPaneDrawPalette::~FWEPaneDrawPalette() = default;

FWEEditMapWindow *FWEPaneDrawPalette::mapWindow() const
{
  return qobject_cast<FWEEditMapWindow *>(ownerWindow());
}

void FWEPaneDrawPalette::setInitialFocus() {}

QMenu *FWEPaneDrawPalette::popup(int popupIndex) const
{
  return popupIndex >= 0 && popupIndex < POPUP_COUNT ? myPopups[popupIndex] : nullptr;
}

QToolButton *FWEPaneDrawPalette::popupButton(int popupIndex) const
{
  return popupIndex >= 0 && popupIndex < POPUP_COUNT ? myPopupButtons[popupIndex] : nullptr;
}

// ---------------------------------------------------------------- buttons

QToolButton *FWEPaneDrawPalette::addButton(QAction *action, int row, int col)
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT((myLayout != NULL) && (main != NULL) && (action != NULL) && (row >= 0) &&
                           (col >= 0),
                       "(myLayout != NULL) && (FWEMainWindow::getIt() != NULL) && (action != "
                       "NULL) && (row >= 0) && (col >= 0)",
                       UNIT))
    return nullptr;
  auto *button = new KxQToolButton(myPalette, action->objectName().toUtf8().constData());
  button->setObjectName(action->objectName());
  qDebug("FWEPaneDrawPalette creating KxQToolButton %s", qUtf8Printable(action->objectName()));
  button->setDefaultAction(action);
  FWEMainWindowUserPrefs *prefs = main->hasUserPrefs() ? main->userPrefs() : nullptr;
  button->setToolButtonStyle(prefs != nullptr && prefs->isShowToolBarLabels()
                                 ? Qt::ToolButtonTextUnderIcon
                                 : Qt::ToolButtonIconOnly);
  const int large = style()->pixelMetric(QStyle::PM_LargeIconSize);
  button->setIconSize(QSize(large, large));
  button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  connect(main->mainWindow(), &QMainWindow::toolButtonStyleChanged, button,
          &QToolButton::setToolButtonStyle);
  myLayout->addWidget(button, row, col, 1, 1);
  myGridButtons.append(button);
  registerButton(button, action);
  return button;
}

void FWEPaneDrawPalette::registerButton(QWidget *widget, QAction *action)
{
  myButtons.append(widget);
  myButtonActions.append(action);
  QString text;
  QPixmap pixmap;
  if (auto *button = qobject_cast<QToolButton *>(widget))
  {
    text = button->text();
    pixmap = paletteFirstPixmap(button->icon());
  }
  if (text.isNull())
  {
    if (auto *tool = dynamic_cast<KxQTool *>(widget))
    {
      text = tool->text();
      pixmap = tool->pixmap();
    }
  }
  if (text.isNull() && action != nullptr)
  {
    text = action->text();
    pixmap = paletteFirstPixmap(action->icon());
  }
  myButtonTexts.append(text);
  myButtonPixmaps.append(pixmap);
  myIsUserHidden.append(false);
  myIsHidden.append(false);
  myIsCustomizable.append(true);
}

void FWEPaneDrawPalette::layoutButtons(int columnCount)
{
  if (!KXQ_ASSERT_TEXT((myLayout != NULL) && (myPalette != NULL),
                       "(myLayout != NULL) && (myPalette != NULL)", UNIT))
    return;
  for (QToolButton *button : myGridButtons)
    myLayout->removeWidget(button);
  myGridButtons.clear();
  const int columns = std::max(1, columnCount);
  int cell = 0;
  for (int i = 0; i < myButtons.count(); ++i)
  {
    QWidget *widget = myButtons.at(i);
    if (!KXQ_ASSERT_TEXT(widget != NULL, "myButtons.at(i) != NULL", UNIT))
      continue;
    if (!isButtonVisible(i))
    {
      widget->hide();
      continue;
    }
    myLayout->addWidget(widget, cell / columns, cell % columns, 1, 1);
    widget->show();
    if (auto *button = qobject_cast<QToolButton *>(widget))
      myGridButtons.append(button);
    ++cell;
  }
  myPalette->adjustSize();
}

bool FWEPaneDrawPalette::isIndexValid(int index) const
{
  return KXQ_ASSERT_TEXT((index >= 0) && (index < myButtons.count()), PALETTE_BAD_INDEX, UNIT);
}

int FWEPaneDrawPalette::buttonCount()
{
  return myButtons.count();
}

QPixmap FWEPaneDrawPalette::buttonPixmap(int index)
{
  return isIndexValid(index) ? myButtonPixmaps.at(index) : QPixmap(0, 0);
}

QString FWEPaneDrawPalette::buttonText(int index)
{
  return isIndexValid(index) ? myButtonTexts.at(index) : QString();
}

bool FWEPaneDrawPalette::isButtonCustomizable(int index)
{
  return isIndexValid(index) && myIsCustomizable.at(index);
}

bool FWEPaneDrawPalette::isButtonVisible(int index)
{
  return isIndexValid(index) && !myIsUserHidden.at(index) && !myIsHidden.at(index);
}

bool FWEPaneDrawPalette::isButtonHiddenByUser(int index)
{
  return isIndexValid(index) && myIsUserHidden.at(index);
}

bool FWEPaneDrawPalette::isButtonHiddenByApp(int index)
{
  return isIndexValid(index) && myIsHidden.at(index);
}

void FWEPaneDrawPalette::setButtonVisible(int index, bool isVisible)
{
  if (!isIndexValid(index) || myButtons.at(index) == nullptr)
    return;
  myButtons.at(index)->setVisible(isVisible);
}

void FWEPaneDrawPalette::setButtonHiddenByUser(int index, bool isHidden)
{
  if (!isIndexValid(index))
    return;
  myIsUserHidden[index] = isHidden;
  setButtonVisible(index, !(myIsUserHidden.at(index) || myIsHidden.at(index)));
}

void FWEPaneDrawPalette::setButtonHiddenByApp(int index, bool isHidden)
{
  if (!isIndexValid(index))
    return;
  myIsHidden[index] = isHidden;
  setButtonVisible(index, !(myIsUserHidden.at(index) || myIsHidden.at(index)));
}

void FWEPaneDrawPalette::setButtonCustomizable(int index, bool isCustomizable)
{
  if (isIndexValid(index))
    myIsCustomizable[index] = isCustomizable;
}

void FWEPaneDrawPalette::updateSeparators() {}

void FWEPaneDrawPalette::readState() {}

void FWEPaneDrawPalette::saveState() {}

void FWEPaneDrawPalette::setButtonEnabled(int index, bool isEnabled)
{
  if (!isIndexValid(index) || myButtons.at(index) == nullptr)
    return;
  myButtons.at(index)->setEnabled(isEnabled);
}

bool FWEPaneDrawPalette::isButtonEnabled(int index)
{
  if (!isIndexValid(index) || myButtons.at(index) == nullptr)
    return false;
  return myButtons.at(index)->isEnabled();
}

int FWEPaneDrawPalette::buttonIndexOfPopup(int popupIndex)
{
  if (!KXQ_ASSERT_TEXT((popupIndex >= 0) && (popupIndex < POPUP_COUNT),
                       "(popup >= 0) && (popup < POPUP_COUNT)", UNIT))
    return -1;
  QToolButton *button = myPopupButtons[popupIndex];
  if (!KXQ_ASSERT_TEXT(button != NULL, "button != NULL", UNIT))
    return -1;
  return myButtons.indexOf(button);
}

void FWEPaneDrawPalette::setButtonMenu(QMenu *menu, QToolButton *btn)
{
  if (!KXQ_ASSERT_TEXT(btn != NULL, "btn != NULL", UNIT))
    return;
  btn->setMenu(menu);
  if (menu == nullptr)
  {
    btn->setPopupMode(QToolButton::DelayedPopup);
    return;
  }
  btn->setPopupMode(QToolButton::MenuButtonPopup);
  btn->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(btn, &QWidget::customContextMenuRequested, this,
          &FWEPaneDrawPalette::handleContextMenuRequested, Qt::UniqueConnection);
}

void FWEPaneDrawPalette::attachPopup(int popupIndex)
{
  if (popupIndex < 0 || popupIndex >= POPUP_COUNT)
    return;
  setButtonMenu(myPopups[popupIndex], myPopupButtons[popupIndex]);
}

void FWEPaneDrawPalette::handleContextMenuRequested(const QPoint &)
{
  auto *button = qobject_cast<QToolButton *>(sender());
  if (!KXQ_ASSERT_TEXT(button != NULL, "button != NULL", UNIT))
    return;
  button->showMenu();
}

QMenu *FWEPaneDrawPalette::createEraserSizeMenu(FWEActionsDraw *drawActions)
{
  if (!KXQ_ASSERT_TEXT(drawActions != NULL, "drawActions != NULL", UNIT))
    return nullptr;
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("EraserSizeMenu"));
  for (int size : {5, 50, 100, 500, 1000, 10000})
  {
    KxQAction *action = drawActions->eraserSizeAction(size);
    if (action == nullptr)
      continue;
    if (size == 500)
    {
      action->setChecked(true);
      drawActions->handleEraserSize(true, 500);
    }
    action->addTo(menu);
  }
  return menu;
}

QMenu *FWEPaneDrawPalette::createTypesPopup()
{
  auto *menu = new QMenu(this);
  menu->setEnabled(false);
  connect(menu, &QMenu::triggered, this, &FWEPaneDrawPalette::handleTypesPopupTriggered);
  return menu;
}

void FWEPaneDrawPalette::showEvent(QShowEvent *event)
{
  updateButtonPopups();
  FWEMainSplitterPane::showEvent(event);
}

// ---------------------------------------------------------------- window

void FWEPaneDrawPalette::disconnectFromWindow()
{
  FWEEditMapWindow *window = mapWindow();
  if (window == nullptr)
    return;
  if (KxQMapViewWidget *view = window->mapViewWidget())
  {
    if (KxQMapViewUserPrefs *prefs = view->userPrefs())
      disconnect(prefs, nullptr, this, nullptr);
    if (view->map() != nullptr)
      disconnect(view->map(), nullptr, this, nullptr);
  }
  if (QObject *manager = window->editableModeManager())
    disconnect(manager, nullptr, this, nullptr);
}

void FWEPaneDrawPalette::handleEditWindowActivated(QWidget *w)
{
  FWEEditMapWindow *window = mapWindow();
  if (window == nullptr || w != window)
    return;
  disconnectFromWindow();
  KxQMapViewWidget *view = window->mapViewWidget();
  if (view == nullptr || view->map() == nullptr)
    return;
  if (KxQMapViewUserPrefs *prefs = view->userPrefs())
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEPaneDrawPalette::updateButtonPopups);
  if (auto *manager = qobject_cast<FWEMapViewModeManager *>(window->editableModeManager()))
    connect(manager, &FWEMapViewModeManager::addItemModeChanged, this,
            &FWEPaneDrawPalette::handleAddItemModeChanged);
  connect(view->map(), &KxQMap::mapDataSet, this, &FWEPaneDrawPalette::handleMapDataSet);
  myIsConnected = true;
  if (view->mapData() == nullptr)
    return;
  handleMapDataSet();
}

void FWEPaneDrawPalette::handleMapDataSet()
{
  updateButtonPopups();
  FWEEditMapWindow *window = mapWindow();
  KxQMapData *data = window != nullptr ? window->mapData() : nullptr;
  if (data == nullptr || data->prototypeMgr() == nullptr)
    return;
  connect(data, &KxQMapData::readComplete, this, &FWEPaneDrawPalette::updateButtonPopups,
          Qt::UniqueConnection);
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  disconnect(mgr, nullptr, this, nullptr);
  connect(mgr, &KxQMapPrototypeMgr::registeredTypeChange, this,
          &FWEPaneDrawPalette::handleRegisteredTypeChange);
}

// ---------------------------------------------------------------- type popups

QString FWEPaneDrawPalette::popupType(int popupIndex)
{
  switch (popupIndex)
  {
  case 1:
    return QStringLiteral("DataLine");
  case 2:
    return QStringLiteral("Goal");
  case 3:
    return QStringLiteral("Dock");
  case 4:
    return QStringLiteral("Location");
  case 5:
    return QStringLiteral("Boundary");
  case 6:
    return QStringLiteral("Sector");
  case 7:
    return QStringLiteral("CairnGroup");
  default:
    return QString();
  }
}

bool FWEPaneDrawPalette::isTypeExcluded(const QString &type)
{
  FWEEditMapWindow *window = mapWindow();
  KxQMapViewWidget *view = window != nullptr ? window->mapViewWidget() : nullptr;
  KxQMapData *data = view != nullptr ? view->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != NULL,
                       "(mapWindow() != NULL) && (mapWindow()->mapView() != NULL) && "
                       "(mapWindow()->mapView()->mapData() != NULL)",
                       UNIT))
    return false;
  if (data->isDataLineType(type))
    return false;
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  if (mgr == nullptr)
    return false;
  if (mgr->isMapDataItem(type))
  {
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    FWEMainWindowUserPrefs *prefs =
        main != nullptr && main->hasUserPrefs() ? main->userPrefs() : nullptr;
    if (prefs == nullptr || !prefs->isAddDataItems())
      return true;
    KxQMapViewUserPrefs *viewPrefs = view->userPrefs();
    return viewPrefs == nullptr || !viewPrefs->isShowMapItem(type, mgr);
  }
  return mgr->visibility(type) == 3;
}

void FWEPaneDrawPalette::updateButtonPopups()
{
  FWEEditMapWindow *window = mapWindow();
  if (window == nullptr)
    return;
  KxQMapData *data =
      window->mapViewWidget() != nullptr ? window->mapViewWidget()->mapData() : nullptr;
  KxQMapPrototypeMgr *mgr = data != nullptr ? data->prototypeMgr() : nullptr;
  auto *manager = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
  int renderHint = 9;
  if (window->mapViewWidget() != nullptr && window->mapViewWidget()->userPrefs() != nullptr)
    renderHint = window->mapViewWidget()->userPrefs()->renderHint();
  const bool isDataLinesEditable = data != nullptr && !data->isDataLinesReadOnly();

  // A: which families have something to offer.
  bool flags[POPUP_COUNT] = {};
  // A map still being read has no types of its own yet: its families are
  // decided once it is in.
  const bool isRead =
      data != nullptr && (data->readState() != KxQMapData::READ_PENDING || window->isNew());
  if (mgr != nullptr && isRead)
  {
    for (const QString &type : mgr->registeredTypes())
    {
      if (isTypeExcluded(type))
        continue;
      const QString parent = mgr->overrideParentType(type);
      if (parent.isEmpty())
        continue;
      if (parent == QLatin1String("Goal") || parent == QLatin1String("Dock"))
      {
        if (mgr->subTypes(parent, false, true).count() >= 2)
          flags[parent == QLatin1String("Goal") ? 2 : 3] = true;
      }
      else
      {
        for (int i = 4; i < POPUP_COUNT; ++i)
          if (parent == popupType(i))
            flags[i] = true;
      }
    }
    if (isDataLinesEditable)
      flags[5] = true;
    for (int i = 1; i < POPUP_COUNT; ++i)
    {
      QToolButton *button = myPopupButtons[i];
      if (button == nullptr)
        continue;
      if (i == 2 || i == 3)
      {
        if (flags[i] && button->menu() == nullptr)
          attachPopup(i);
        else if (!flags[i] && button->menu() != nullptr)
          setButtonMenu(nullptr, button);
      }
      else if (!flags[i])
        continue;
      setButtonHiddenByApp(buttonIndexOfPopup(i), false);
      if (auto *kxqButton = qobject_cast<KxQToolButton *>(button))
        kxqButton->setEnabled(window->canDraw());
      else
        button->setEnabled(window->canDraw());
    }
  }

  // B: the menus of sub-types.
  for (int i = 1; i < POPUP_COUNT; ++i)
  {
    QMenu *menu = myPopups[i];
    if (menu == nullptr)
      continue;
    menu->clear();
    menu->setEnabled(false);
    if (mgr == nullptr)
      continue;
    const QString type = popupType(i);
    if (type.isNull())
      continue;
    QStringList subTypes = mgr->subTypes(type, true, true);
    if (subTypes.isEmpty())
      continue;
    menu->setEnabled(true);
    QString current = manager != nullptr ? manager->activeSubType(type) : QString();

    // Entries are keyed by sub-type: two sub-types of one display name
    // each keep an entry of their own.
    QMap<QString, QList<PaletteEntry>> categories;
    for (int k = 0; k < subTypes.count(); ++k)
    {
      const QString &sub = subTypes.at(k);
      QString label = mgr->toDisplay(sub);
      if (label.isEmpty())
        label = sub;
      QString category = mgr->menuCategory(sub);
      if (category.isEmpty())
        category = PALETTE_NULL_CATEGORY;
      categories[category].append({label, k});
    }
    QStringList order = categories.keys();
    std::sort(order.begin(), order.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    if (order.removeOne(PALETTE_NULL_CATEGORY))
      order.append(PALETTE_NULL_CATEGORY);
    QList<PaletteEntry> entries;
    for (int c = 0; c < order.count(); ++c)
    {
      if (c > 0)
        entries.append({QString(), -1});
      QList<PaletteEntry> names = categories.value(order.at(c));
      std::stable_sort(names.begin(), names.end(),
                       [](const PaletteEntry &a, const PaletteEntry &b)
                       { return QString::localeAwareCompare(a.label, b.label) < 0; });
      entries += names;
    }
    if (i == 5 && isDataLinesEditable)
    {
      subTypes.append(QString());
      entries.append({QString(), -1});
      subTypes.append(QStringLiteral("DataLine"));
      QString label = mgr->toDisplay(QStringLiteral("DataLine"));
      if (label.isEmpty())
        label = QStringLiteral("DataLine");
      entries.append({label, int(subTypes.count()) - 1});
    }
    const bool isGoalOwnSubType =
        mgr->subTypes(QStringLiteral("Goal"), false, true).contains(QStringLiteral("Goal"));
    for (const PaletteEntry &entry : entries)
    {
      if (entry.label.isEmpty() && entry.subType < 0)
      {
        menu->addSeparator();
        continue;
      }
      const int k = entry.subType;
      if (!KXQ_ASSERT_TEXT((k >= 0) && (k < subTypes.count()), "(s >= 0) && (s < subtypes.count())",
                           UNIT))
        continue;
      const QString sub = subTypes.at(k);
      if (!KXQ_ASSERT_TEXT(!sub.isEmpty(), "!KxQ::isStringEmpty(curType)", UNIT))
        continue;
      if (isTypeExcluded(sub))
      {
        if (sub == current && manager != nullptr)
        {
          manager->setActiveSubType(type, QString(), false);
          manager->activate(PaletteMode::SELECT_MODE, QString());
        }
        continue;
      }
      const QPixmap pixmap = mgr->pixmap(sub, renderHint);
      QIcon icon(pixmap);
      icon.addPixmap(mgr->checkedPixmap(pixmap), QIcon::Normal, QIcon::On);
      auto *action = new KxQActionPlusString(sub, icon, entry.label, QKeySequence(), menu);
      if (!KXQ_ASSERT_TEXT(action != NULL, "subAction != NULL", UNIT))
        continue;
      menu->addAction(action);
      if (myPopupActionGroups[i] == nullptr)
        myPopupActionGroups[i] = new QActionGroup(this);
      myPopupActionGroups[i]->addAction(action);
      action->setCheckable(true);
      bool isChecked;
      if (i == 2 && current.isEmpty())
        isChecked = sub == QLatin1String("Goal") || !isGoalOwnSubType;
      else
        isChecked = sub == current || current.isEmpty();
      action->setChecked(isChecked);
      if (isChecked && current.isEmpty() && manager != nullptr)
      {
        manager->setActiveSubType(type, sub, false);
        current = manager->activeSubType(type);
      }
      action->setToolTip(KxQ::plainToolTip(tr("Draw %1").arg(entry.label)));
      action->setStatusTip(tr("%1: %2").arg(entry.label, mgr->description(sub)));
    }
  }

  // C: menus onto their buttons.
  for (int i = 1; i < POPUP_COUNT; ++i)
  {
    QMenu *menu = myPopups[i];
    QToolButton *button = myPopupButtons[i];
    if (menu == nullptr || button == nullptr)
      continue;
    const int count = menu->actions().count();
    if (menu->isEnabled() && count > 0 && ((i != 2 && i != 3) || count > 1))
    {
      button->setMenu(menu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    button->setVisible(true);
  }

  // D
  layoutButtons(myColumnCount);
}

void FWEPaneDrawPalette::handleTypesPopupTriggered(QAction *action)
{
  FWEEditMapWindow *window = mapWindow();
  if (!KXQ_ASSERT_TEXT((window != NULL) && (window->mapData() != NULL),
                       "(mapWindow() != NULL) && (mapWindow()->mapData() != NULL)", UNIT))
    return;
  auto *withType = qobject_cast<KxQActionPlusString *>(action);
  if (!KXQ_ASSERT_TEXT(withType != NULL, "actionWithType != NULL", UNIT))
    return;
  auto *menu = qobject_cast<QMenu *>(sender());
  if (!KXQ_ASSERT_TEXT(menu != NULL, "popup != NULL", UNIT))
    return;
  int popupIndex = -1;
  for (int i = POPUP_COUNT - 1; i >= 1; --i)
    if (myPopups[i] == menu)
    {
      popupIndex = i;
      break;
    }
  if (!KXQ_ASSERT_TEXT(popupIndex >= 0, "popupIndex >= 0", UNIT))
    return;
  const QString type = popupType(popupIndex);
  if (!KXQ_ASSERT_TEXT(!type.isNull(), "!type.isNull()", UNIT))
    return;
  if (auto *manager = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager()))
    manager->setActiveSubType(type, withType->param(), false);
  if (FWEMapViewModeManager *modes = window->modeManager())
    modes->activate(PaletteMode::ADD_ITEM_MODE, type);
}

void FWEPaneDrawPalette::handleAddItemModeChanged(const QString &type, bool isActive)
{
  if (!isActive || type.isEmpty())
    return;
  int popupIndex = -1;
  for (int i = 0; i < POPUP_COUNT; ++i)
    if (popupType(i) == type)
      popupIndex = i;
  if (popupIndex < 0 || myPopups[popupIndex] == nullptr ||
      myPopupActionGroups[popupIndex] == nullptr)
    return;
  auto *manager = qobject_cast<FWEMapViewEditableModeManager *>(sender());
  if (manager == nullptr)
    return;
  const QString current = manager->activeSubType(type);
  FWEEditMapWindow *window = mapWindow();
  KxQMapData *data = window != nullptr ? window->mapData() : nullptr;
  KxQMapPrototypeMgr *mgr = data != nullptr ? data->prototypeMgr() : nullptr;
  if (mgr == nullptr || !mgr->subTypes(type, false, true).contains(current))
    return;
  for (QAction *action : myPopupActionGroups[popupIndex]->actions())
    if (auto *withType = qobject_cast<KxQActionPlusString *>(action))
      withType->setChecked(withType->param() == current);
}

void FWEPaneDrawPalette::handleRegisteredTypeChange(const QString &type, bool isRegistered)
{
  qDebug() << "FWEPaneDrawPalette::handleRegisteredTypeChange()"
           << "type =" << type << "isRegistered =" << isRegistered;
  updateButtonPopups();
}
