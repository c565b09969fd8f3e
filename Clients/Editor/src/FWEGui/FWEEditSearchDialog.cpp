#include "FWEGui/FWEEditSearchDialog.h"
#include "FWECore/FWEEditSearchOptionsBase.h"
#include "FWECore/FWEEditSearchResultsBase.h"

#include "FWEConfig/FWEEditConfigSearchResults.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "src/FWEGui/FWEEditSearchDialog";

QWidget *searchContainer(QWidget *parent, const char *name, const char *layoutName,
                         QBoxLayout **layoutOut)
{
  QWidget *box = new QWidget(parent);
  box->setObjectName(QLatin1String(name));
  QHBoxLayout *layout = new QHBoxLayout(box);
  layout->setObjectName(QLatin1String(layoutName));
  layout->setContentsMargins(0, 0, 0, 0);
  *layoutOut = layout;
  return box;
}

QStackedWidget *searchStack(QWidget *parent, const char *name, const char *page1, const char *page2)
{
  QStackedWidget *stack = new QStackedWidget(parent);
  stack->setObjectName(QLatin1String(name));
  for (const char *pageName : {page1, page2})
  {
    QWidget *page = new QWidget(stack);
    page->setObjectName(QLatin1String(pageName));
    stack->addWidget(page);
  }
  return stack;
}
} // namespace

FWEEditSearchDialog::FWEEditSearchDialog(QWidget *parent) : QDialog(parent)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEEditSearchDialog"));
  resize(372, 200);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  KxQEnv *env = KxQEnv::getIt();

  QBoxLayout *basicLayout = nullptr;
  myBasicContainer = searchContainer(this, "basicContainer", "horizontalLayout_2", &basicLayout);
  QLabel *label = new QLabel(tr("Find:"), myBasicContainer);
  label->setObjectName(QStringLiteral("labelFind"));
  myFindEdit = new QLineEdit(myBasicContainer);
  myFindEdit->setObjectName(QStringLiteral("lineEditFind"));
  label->setBuddy(myFindEdit);
  myPreviousButton = new QPushButton(myBasicContainer);
  myPreviousButton->setObjectName(QStringLiteral("pushButtonPrevious"));
  myPreviousButton->setIcon(env->icon(QStringLiteral("search_prev.png"), QStringLiteral("edit/")));
  myPreviousButton->setToolTip(tr("Find previous occurrence"));
  myPreviousButton->setShortcut(QKeySequence(QStringLiteral("Shift+F3")));
  myNextButton = new QPushButton(myBasicContainer);
  myNextButton->setObjectName(QStringLiteral("pushButtonNext"));
  myNextButton->setIcon(env->icon(QStringLiteral("search_next.png"), QStringLiteral("edit/")));
  myNextButton->setToolTip(tr("Find next occurrence"));
  myNextButton->setShortcut(QKeySequence(QStringLiteral("F3")));
  myBasicAdvancedButton = new QPushButton(myBasicContainer);
  myBasicAdvancedButton->setObjectName(QStringLiteral("pushButtonBasicAdvanced"));
  myBasicAdvancedButton->setToolTip(tr("Show or hide the advanced search options"));
  for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(myFindEdit),
                     static_cast<QWidget *>(myPreviousButton), static_cast<QWidget *>(myNextButton),
                     static_cast<QWidget *>(myBasicAdvancedButton)})
    basicLayout->addWidget(w);
  layout->addWidget(myBasicContainer);

  QBoxLayout *advancedLayout = nullptr;
  myAdvancedContainer =
      searchContainer(this, "advancedContainer", "horizontalLayout", &advancedLayout);
  myOptionsStack = searchStack(myAdvancedContainer, "stackedWidgetOptions", "page", "page_2");
  myOptionsStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  myOptionsStack->setMinimumSize(0, 50);
  advancedLayout->addWidget(myOptionsStack);
  layout->addWidget(myAdvancedContainer);

  QBoxLayout *resultsLayout = nullptr;
  myResultsContainer =
      searchContainer(this, "resultsContainer", "horizontalLayout_3", &resultsLayout);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setVerticalStretch(3);
  myResultsContainer->setSizePolicy(policy);
  myResultsStack = searchStack(myResultsContainer, "stackedWidgetResults", "page_3", "page_4");
  myResultsStack->setCurrentIndex(1);
  resultsLayout->addWidget(myResultsStack);
  layout->addWidget(myResultsContainer);
  layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

  QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setTabOrder(myFindEdit, myNextButton);
  setTabOrder(myNextButton, myPreviousButton);
  setTabOrder(myPreviousButton, myBasicAdvancedButton);
  setWindowTitle(tr("%1 - %2").arg(env->appName(), tr("Search")));
  setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMinimizeButtonHint);

  myTimer = new QTimer(this);
  myTimer->setSingleShot(true);
  connect(myTimer, &QTimer::timeout, this, &FWEEditSearchDialog::handleEditTimeout);
  resetNavButtons();

  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr = qobject_cast<FWEEditSearchDialogUserPrefs *>(mainWindow->userPrefsOfType(8));
  KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT);
  loadDialogState();
  if (mainWindow != nullptr)
    mainWindow->connectTo(SIGNAL(editWindowActivated(QWidget *)), this,
                          SLOT(handleEditWindowActivated(QWidget *)));
  connect(myFindEdit, &QLineEdit::textChanged, this, &FWEEditSearchDialog::handleSearchTextChanged);
  connect(myPreviousButton, &QPushButton::clicked, this,
          &FWEEditSearchDialog::handlePreviousClicked);
  connect(myNextButton, &QPushButton::clicked, this, &FWEEditSearchDialog::handleNextClicked);
  connect(myBasicAdvancedButton, &QPushButton::clicked, this,
          &FWEEditSearchDialog::handleBasicAdvancedClicked);
  updateAdvancedShown();
}

FWEEditSearchDialog::~FWEEditSearchDialog() = default;

void FWEEditSearchDialog::setSearchText(const QString &text)
{
  myFindEdit->setText(text);
}

void FWEEditSearchDialog::resetNavButtons()
{
  myPreviousButton->setEnabled(false);
  myNextButton->setEnabled(false);
}

void FWEEditSearchDialog::loadDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
  myIsAdvancedShown = myUserPrefsPtr->isAdvancedShown();
}

void FWEEditSearchDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->setAdvancedShown(myIsAdvancedShown);
  myUserPrefsPtr->saveState();
}

void FWEEditSearchDialog::connectEditWindow()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEEditWindow *w = mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr;
  if (w == nullptr || !w->isSearchable())
  {
    disableSearch();
    return;
  }
  QWidget *options = w->searchOptions();
  if (options != nullptr)
  {
    myBasicAdvancedButton->setVisible(true);
    auto *optionsPane = qobject_cast<FWEEditSearchOptionsBase *>(options);
    if (optionsPane != nullptr)
      optionsPane->setUserPrefs(myUserPrefsPtr.data());
    if (myOptionsStack->indexOf(options) < 0)
      myOptionsStack->addWidget(options);
    if (optionsPane != myOptionsPanePtr.data() && !myOptionsPanePtr.isNull())
    {
      // The dialog talks to the active window's panes only.
      disconnect(myFindEdit, nullptr, myOptionsPanePtr.data(), nullptr);
      disconnect(myOptionsPanePtr.data(), nullptr, this, nullptr);
    }
    myOptionsPanePtr = optionsPane;
    if (optionsPane != nullptr)
    {
      connect(myFindEdit, &QLineEdit::textChanged, optionsPane,
              &FWEEditSearchOptionsBase::handleSearchTextChanged, Qt::UniqueConnection);
      connect(optionsPane, &FWEEditSearchOptionsBase::optionsChanged, this,
              &FWEEditSearchDialog::handleOptionsChanged, Qt::UniqueConnection);
      connect(optionsPane, &FWEEditSearchOptionsBase::setSearchText, this,
              &FWEEditSearchDialog::setSearchText, Qt::UniqueConnection);
      connect(optionsPane, &FWEEditSearchOptionsBase::resetNavButtons, this,
              &FWEEditSearchDialog::resetNavButtons, Qt::UniqueConnection);
    }
    myOptionsStack->setCurrentWidget(options);
  }
  else
  {
    myBasicAdvancedButton->setVisible(false);
    myIsAdvancedShown = false;
    updateAdvancedShown();
  }

  QWidget *results = w->searchResults();
  if (results != nullptr)
  {
    myResultsContainer->setVisible(true);
    auto *resultsPane = qobject_cast<FWEEditSearchResultsBase *>(results);
    if (resultsPane != nullptr)
    {
      resultsPane->setEditWindow(w);
      resultsPane->setUserPrefs(myUserPrefsPtr.data());
    }
    if (myResultsStack->indexOf(results) < 0)
      myResultsStack->addWidget(results);
    if (resultsPane != myResultsPanePtr.data() && !myResultsPanePtr.isNull())
    {
      disconnect(this, nullptr, myResultsPanePtr.data(), nullptr);
      disconnect(myResultsPanePtr.data(), nullptr, this, nullptr);
    }
    myResultsPanePtr = resultsPane;
    if (resultsPane != nullptr)
    {
      connect(this, &FWEEditSearchDialog::beginSearch, resultsPane,
              &FWEEditSearchResultsBase::handleBeginSearch, Qt::UniqueConnection);
      connect(this, qOverload<const QString &, int, bool>(&FWEEditSearchDialog::findText),
              resultsPane,
              qOverload<const QString &, int, bool>(&FWEEditSearchResultsBase::handleFindText),
              Qt::UniqueConnection);
      connect(this, &FWEEditSearchDialog::goToPrevious, resultsPane,
              &FWEEditSearchResultsBase::handleGoToPrevious, Qt::UniqueConnection);
      connect(this, &FWEEditSearchDialog::goToNext, resultsPane,
              &FWEEditSearchResultsBase::handleGoToNext, Qt::UniqueConnection);
      connect(this, &FWEEditSearchDialog::goToNextInSelection, resultsPane,
              &FWEEditSearchResultsBase::handleGoToNextInSelection, Qt::UniqueConnection);
      connect(resultsPane, &FWEEditSearchResultsBase::searchResultsChanged, this,
              &FWEEditSearchDialog::handleSearchResultsChanged, Qt::UniqueConnection);
      connect(resultsPane, &FWEEditSearchResultsBase::selectedResultChanged, this,
              &FWEEditSearchDialog::handleSelectedResultChanged, Qt::UniqueConnection);
    }
    startSearch();
    myResultsStack->setCurrentWidget(results);
  }
  else
  {
    myResultsContainer->setVisible(false);
  }

  if (auto *configWindow = qobject_cast<FWEEditConfigWindow *>(w))
  {
    connect(configWindow, &FWEEditConfigWindow::priorityChanged, this,
            &FWEEditSearchDialog::handlePriorityChanged, Qt::UniqueConnection);
    myIsExpertParamsChecked = configWindow->isPriorityOn();
    if (KxQConfigData *data = configWindow->configData())
    {
      connect(data, &KxQConfigData::configChanged, this, &FWEEditSearchDialog::handleConfigChanged,
              Qt::UniqueConnection);
      connect(data, &KxQConfigData::saveSuccess, this, &FWEEditSearchDialog::handleSaveSuccess,
              Qt::UniqueConnection);
    }
    if (KxQRobotStatusData *status = configWindow->robotStatusData())
      connect(status, &KxQRobotStatusData::configAboutToRestart, this,
              &FWEEditSearchDialog::handleConfigAboutToRestart, Qt::UniqueConnection);
  }
}

void FWEEditSearchDialog::handleEditWindowActivated(QWidget *)
{
  const int robotId = KxQEnv::getIt()->currentRobotId();
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status == nullptr || status->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE))
  {
    disableSearch();
    return;
  }
  enableSearch();
  connectEditWindow();
  startSearch();
}

void FWEEditSearchDialog::disableSearch()
{
  saveDialogState();
  for (QWidget *box : {myBasicContainer, myAdvancedContainer, myResultsContainer})
    box->setEnabled(false);
}

void FWEEditSearchDialog::enableSearch()
{
  for (QWidget *box : {myBasicContainer, myAdvancedContainer, myResultsContainer})
    box->setEnabled(true);
}

void FWEEditSearchDialog::updateAdvancedShown()
{
  myAdvancedContainer->setVisible(myIsAdvancedShown);
  const QIcon icon =
      KxQEnv::getIt()->icon(myIsAdvancedShown ? QStringLiteral("basic_search.png")
                                              : QStringLiteral("advanced_search.png"),
                            QStringLiteral("edit/"));
  myBasicAdvancedButton->setIcon(icon);
  const QList<QSize> sizes = icon.availableSizes();
  if (!sizes.isEmpty())
    myBasicAdvancedButton->setIconSize(sizes.first());
}

int FWEEditSearchDialog::searchOptionsFlags()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEEditWindow *w = mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr;
  auto *options =
      w != nullptr ? qobject_cast<FWEEditSearchOptionsBase *>(w->searchOptions()) : nullptr;
  return options != nullptr ? options->searchFlags() : 0;
}

void FWEEditSearchDialog::handleSearchTextChanged()
{
  scheduleSearch();
}

void FWEEditSearchDialog::handleOptionsChanged()
{
  scheduleSearch();
}

void FWEEditSearchDialog::handleConfigChanged()
{
  startSearch();
}

void FWEEditSearchDialog::handleSaveSuccess()
{
  startSearch();
}

void FWEEditSearchDialog::handleConfigAboutToRestart(int)
{
  disableSearch();
}

void FWEEditSearchDialog::handleSearchResultsChanged()
{
  auto *pane = qobject_cast<FWEEditSearchResultsBase *>(myResultsStack->currentWidget());
  if (pane == nullptr)
    return;
  const int flags = searchOptionsFlags();
  myPreviousButton->setEnabled(pane->canGoToPrevious(flags));
  myNextButton->setEnabled(pane->canGoToNext(flags));
}

void FWEEditSearchDialog::handleSelectedResultChanged()
{
  emit goToNextInSelection(searchOptionsFlags());
}

void FWEEditSearchDialog::handlePriorityChanged(bool isOn)
{
  myIsExpertParamsChecked = isOn;
  scheduleSearch();
}

void FWEEditSearchDialog::scheduleSearch()
{
  if (myTimer == nullptr || myDelay < 1)
  {
    startSearch();
    return;
  }
  myTimer->start(myFindEdit->text().size() < 2 ? 3 * myDelay : myDelay);
  emit beginSearch();
}

void FWEEditSearchDialog::handleEditTimeout()
{
  startSearch();
}

void FWEEditSearchDialog::startSearch()
{
  emit beginSearch();
  repaint();
  emit findText(myFindEdit->text(), searchOptionsFlags(), myIsExpertParamsChecked);
}

void FWEEditSearchDialog::handlePreviousClicked()
{
  emit goToPrevious(searchOptionsFlags());
}

void FWEEditSearchDialog::handleNextClicked()
{
  emit goToNext(searchOptionsFlags());
}

void FWEEditSearchDialog::handleBasicAdvancedClicked()
{
  myIsAdvancedShown = !myIsAdvancedShown;
  updateAdvancedShown();
}

void FWEEditSearchDialog::showEvent(QShowEvent *event)
{
  QDialog::showEvent(event);
  connectEditWindow();
  startSearch();
  myFindEdit->setFocus();
  myFindEdit->selectAll();
}

void FWEEditSearchDialog::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape)
  {
    close();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      myNextButton->isEnabled())
  {
    myNextButton->click();
    myFindEdit->setModified(true);
    return;
  }
  QDialog::keyPressEvent(event);
}

void FWEEditSearchDialog::closeEvent(QCloseEvent *event)
{
  // Clearing the field schedules a search: the timer stops after it.
  myFindEdit->clear();
  myTimer->stop();
  // An empty search clears the results.
  emit findText(QString(), 0x67, false);
  saveDialogState();
  myIsClosing = true;
  QDialog::closeEvent(event);
}

void FWEEditSearchDialog::hideEvent(QHideEvent *event)
{
  // The results pane hears whether the search goes on showing: a close
  // hands it nothing, a plain hide its own search text.
  if (auto *pane = qobject_cast<FWEEditSearchResultsBase *>(myResultsStack->currentWidget()))
  {
    auto *configPane = qobject_cast<FWEEditConfigSearchResults *>(pane);
    QVariant value;
    if (!myIsClosing && configPane != nullptr)
      value = configPane->getSearchString();
    if (configPane != nullptr)
      configPane->onSetDataFromDialog(QModelIndex(), value, 273);
  }
  myIsClosing = false;
  QDialog::hideEvent(event);
}
