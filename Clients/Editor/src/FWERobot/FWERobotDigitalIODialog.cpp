#include "FWERobot/FWERobotDigitalIODialog.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWERobot/FWERobotDigitalIODialogUserPrefs.h"
#include "FWERobot/FWERobotDigitalIOWidget.h"
#include "FWEWidgets/FWESizeHintDelegate.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDigitalIOData.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace
{
const char *const UNIT = "FWEGui/FWERobotDigitalIODialog";
}

FWERobotDigitalIODialog::FWERobotDigitalIODialog(QWidget *parent) : KxQDialogWithRobotId(parent)
{
  buildForm();
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr =
        qobject_cast<FWERobotDigitalIODialogUserPrefs *>(mainWindow->userPrefsOfType(3));
  KXQ_ASSERT_TEXT(myUserPrefsPtr != nullptr, "myUserPrefsPtr", UNIT);
  restoreDialogState();
}

FWERobotDigitalIODialog::~FWERobotDigitalIODialog()
{
  saveDialogState();
}

KxQDialogWithRobotId *FWERobotDigitalIODialog::create(QWidget *parent)
{
  return new FWERobotDigitalIODialog(parent);
}

void FWERobotDigitalIODialog::buildForm()
{
  if (objectName().isEmpty())
    setObjectName("FWERobotDigitalIODialog");
  resize(500, 300);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(tr("Dialog"));
  auto *layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout_3");
  mySplitter = new QSplitter(Qt::Vertical, this);
  mySplitter->setObjectName("splitter");
  mySplitter->setChildrenCollapsible(false);

  auto makeList = [this](const char *containerName, const char *layoutName, const char *labelName,
                         const QString &text, const char *listName, QLabel **label)
  {
    auto *container = new QWidget(mySplitter);
    container->setObjectName(containerName);
    auto *inner = new QVBoxLayout(container);
    inner->setObjectName(layoutName);
    inner->setContentsMargins(0, 0, 0, 0);
    *label = new QLabel(text, container);
    (*label)->setObjectName(labelName);
    inner->addWidget(*label);
    auto *list = new QListView(container);
    list->setObjectName(listName);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFlow(QListView::LeftToRight);
    list->setProperty("isWrapping", true);
    list->setResizeMode(QListView::Adjust);
    inner->addWidget(list);
    mySplitter->addWidget(container);
    return std::make_pair(container, list);
  };
  auto input = makeList("containerInput", "verticalLayoutInput", "labelInput",
                        tr("Custom Digital Inputs"), "listViewInput", &myLabelInput);
  myContainerInput = input.first;
  myListViewInput = input.second;
  myListViewInput->setSelectionMode(QAbstractItemView::NoSelection);
  auto output = makeList("containerOutput", "verticalLayoutOutput", "labelOutput",
                         tr("Custom Digital Outputs"), "listViewOutput", &myLabelOutput);
  myContainerOutput = output.first;
  myListViewOutput = output.second;
  myListViewOutput->setSelectionRectVisible(true);
  layout->addWidget(mySplitter);

  myButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
  myButtonBox->setObjectName("buttonBox");
  myButtonBox->setFocusPolicy(Qt::StrongFocus);
  myButtonBox->setStandardButtons(QDialogButtonBox::Ok);
  connect(myButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(myButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(myButtonBox);
}

void FWERobotDigitalIODialog::setRobotId(int robotId)
{
  if (myIsRobotSet && robotId == this->robotId())
    return;
  myIsRobotSet = true;
  KxQDialogWithRobotId::setRobotId(robotId);
  updateForRobot();
  setEnabled(true);
}

void FWERobotDigitalIODialog::updateForRobot()
{
  const int id = robotId();
  KxQEnv *env = KxQEnv::getIt();
  if (id != 0)
  {
    setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(id)));
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
      return;
    myInputDataPtr = toolkit->getDigitalInputData();
    if (myInputDataPtr != nullptr)
    {
      myListViewInput->setModel(myInputDataPtr.data());
      myListViewInput->setItemDelegate(new FWESizeHintDelegate(100, 40, myListViewInput));
      connect(myInputDataPtr.data(), &QAbstractItemModel::rowsInserted, this,
              &FWERobotDigitalIODialog::onInputDataChanged, Qt::UniqueConnection);
      connect(myInputDataPtr.data(), &QAbstractItemModel::rowsRemoved, this,
              &FWERobotDigitalIODialog::onInputDataChanged, Qt::UniqueConnection);
      onInputDataChanged();
    }
    myOutputDataPtr = toolkit->getDigitalOutputData();
    if (myOutputDataPtr == nullptr)
      return;
    myListViewOutput->setModel(myOutputDataPtr.data());
    myListViewOutput->setItemDelegate(new FWESizeHintDelegate(100, 40, myListViewOutput));
    connect(myOutputDataPtr.data(), &QAbstractItemModel::rowsInserted, this,
            &FWERobotDigitalIODialog::onOutputDataChanged, Qt::UniqueConnection);
    connect(myOutputDataPtr.data(), &QAbstractItemModel::rowsRemoved, this,
            &FWERobotDigitalIODialog::onOutputDataChanged, Qt::UniqueConnection);
  }
  else
  {
    setWindowTitle(tr("%1").arg(env->appName()));
    myInputDataPtr = nullptr;
    myOutputDataPtr = nullptr;
    myListViewInput->setModel(nullptr);
    myListViewOutput->setModel(nullptr);
    onInputDataChanged();
  }
  onOutputDataChanged();
}

void FWERobotDigitalIODialog::onInputDataChanged()
{
  updateInputWidgets();
}

void FWERobotDigitalIODialog::onOutputDataChanged()
{
  updateOutputWidgets();
}

void FWERobotDigitalIODialog::updateInputWidgets()
{
  if (myInputDataPtr == nullptr || myListViewInput->model() != myInputDataPtr.data())
  {
    myInputCount = 0;
    myContainerInput->hide();
    return;
  }
  const int rows = myInputDataPtr->rowCount();
  for (int row = rows; row < myInputCount; ++row)
    myListViewInput->setIndexWidget(myInputDataPtr->index(row, 0), nullptr);
  myInputCount = rows;
  for (int row = 0; row < rows; ++row)
  {
    const QModelIndex index = myInputDataPtr->index(row, 0);
    myListViewInput->setIndexWidget(
        index,
        new FWERobotDigitalInputWidget(myInputDataPtr.data(), robotId(), index, myListViewInput));
  }
  myContainerInput->setVisible(myInputCount > 0);
}

void FWERobotDigitalIODialog::updateOutputWidgets()
{
  if (myOutputDataPtr == nullptr || myListViewOutput->model() != myOutputDataPtr.data())
  {
    myOutputCount = 0;
    myContainerOutput->hide();
    return;
  }
  const int rows = myOutputDataPtr->rowCount();
  for (int row = rows; row < myOutputCount; ++row)
    myListViewOutput->setIndexWidget(myOutputDataPtr->index(row, 0), nullptr);
  myOutputCount = rows;
  for (int row = 0; row < rows; ++row)
  {
    const QModelIndex index = myOutputDataPtr->index(row, 0);
    myListViewOutput->setIndexWidget(
        index, new FWERobotDigitalOutputWidget(myOutputDataPtr.data(), robotId(), index,
                                               myListViewOutput, myListViewOutput));
  }
  myContainerOutput->setVisible(myOutputCount > 0);
}

void FWERobotDigitalIODialog::restoreDialogState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr != nullptr, "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
  myUserPrefsPtr->restoreSplitterSizes(mySplitter);
}

void FWERobotDigitalIODialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr != nullptr, "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveSplitterSizes(mySplitter);
  myUserPrefsPtr->saveState();
}
