#include "KxQGui/KxQAudioBox.h"

#include "KxQClient/KxQAudioData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQFeedbackSlider.h"
#include "KxQGui/KxQLabel.h"

#include <QGridLayout>
#include <QtDebug>

namespace
{
const char *const UNIT = "KxQGui/KxQAudioBox";
const char *const ICON_FOLDER = "audio/";
} // namespace

KxQAudioBox::KxQAudioBox(KxQAudioData *audioData, QWidget *parent, const char *name,
                         Qt::WindowFlags flags)
    : KxQFeedbackSliderBox(1, parent, name, flags), myRobotRecordLevelIndex(-1),
      myLocalVolumeIndex(-1), myLocalRecordLevelIndex(-1), myRobotVolumeIndex(-1),
      myIsWidgetsCreated(false), myIsRobotVolumePending(true), myIsRobotRecordLevelPending(true),
      myIsUpdating(true), myIncomingTitleLabel(nullptr), myOutgoingTitleLabel(nullptr),
      myListenLevelBoostLabel(nullptr), myListenLevelBoostCheck(nullptr),
      myTalkLevelBoostLabel(nullptr), myTalkLevelBoostCheck(nullptr)
{
  setEnabled(false);
  createWidgets(audioData);
  setAudioData(audioData);
}

KxQAudioBox::~KxQAudioBox() = default;

bool KxQAudioBox::isIncomingMixerRow(KxQAudioData *data)
{
  return data->hasLocalMixer() && (data->canListen() || data->canListAuxAudioLayers());
}

bool KxQAudioBox::isOutgoingMixerRow(KxQAudioData *data)
{
  return data->hasLocalMixer() && data->canTalk();
}

int KxQAudioBox::addAudioSlider(const QString &label, const char *minIcon, const char *maxIcon,
                                const char *slot)
{
  KxQEnv *env = KxQEnv::getIt();
  const QIcon minimum = env != nullptr ? env->icon(minIcon, ICON_FOLDER) : QIcon();
  const QIcon maximum = env != nullptr ? env->icon(maxIcon, ICON_FOLDER) : QIcon();
  return addSlider(label, minimum, maximum, tr("Min"), tr("Max"), 0, 100, this, slot);
}

void KxQAudioBox::createWidgets(KxQAudioData *audioData)
{
  if (!KXQ_ASSERT_TEXT(audioData != nullptr, "audioData != NULL", UNIT))
  {
    qDebug("KxQAudioBox::createWidgets: have NULL startup audioData object! Returning");
    return;
  }
  QGridLayout *grid = gridLayout();
  if (!KXQ_ASSERT_TEXT(grid != nullptr, "myLayout", UNIT))
    return;
  setEnabled(false);
  const QString appName = KxQEnv::getIt() != nullptr ? KxQEnv::getIt()->appName() : QString();

  const bool isIncoming = audioData->canSetRobotRecordLevel() || audioData->canBoostListenLevel() ||
                          isIncomingMixerRow(audioData) || audioData->canBoostTalkLevel();
  if (isIncoming)
  {
    const int row = grid->rowCount() == 1 && grid->count() == 0 ? 0 : grid->rowCount();
    myIncomingTitleLabel = new KxQLabel(tr("Audio (Incoming):"), this);
    KXQ_ASSERT_TEXT(myIncomingTitleLabel != nullptr, "myIncomingTitleLabel", UNIT);
    grid->addWidget(myIncomingTitleLabel, row, 0);
    if (audioData->canBoostListenLevel())
    {
      myListenLevelBoostLabel = new KxQLabel(tr("2X:"), this);
      myListenLevelBoostLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(myListenLevelBoostLabel, row, 6);
      myListenLevelBoostCheck = new KxQCheckBox(this, "ListenLevelBoost");
      grid->addWidget(myListenLevelBoostCheck, row, 7);
      connect(myListenLevelBoostCheck, SIGNAL(toggled(bool)), this,
              SLOT(handleListenLevelBoostChecked(bool)));
    }
    if (audioData->canSetRobotRecordLevel())
    {
      KxQEnv *env = KxQEnv::getIt();
      KXQ_ASSERT_TEXT(env != nullptr && !env->pixmap("robot_record_min.png", ICON_FOLDER).isNull(),
                      "! getPixmap(\"robot_record_min.png\").isNull()", UNIT);
      myRobotRecordLevelIndex =
          addAudioSlider(tr("Robot In:"), "robot_record_min.png", "robot_record_max.png",
                         SLOT(handleServerRecLevSlider(int)));
    }
    if (isIncomingMixerRow(audioData))
      myLocalVolumeIndex = addAudioSlider(tr("%1 Out:").arg(appName), "local_volume_min.png",
                                          "local_volume_max.png", SLOT(handleLocalVolSlider(int)));
  }

  if (audioData->canSetRobotVolume() || isOutgoingMixerRow(audioData))
  {
    const int row = grid->rowCount() == 1 && grid->count() == 0 ? 0 : grid->rowCount();
    myOutgoingTitleLabel = new KxQLabel(tr("Audio (Output):"), this);
    grid->addWidget(myOutgoingTitleLabel, row, 0);
    if (audioData->canBoostTalkLevel())
    {
      myTalkLevelBoostLabel = new KxQLabel(tr("2X:"), this);
      myTalkLevelBoostLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(myTalkLevelBoostLabel, row, 6);
      myTalkLevelBoostCheck = new KxQCheckBox(this, "TalkLevelBoost");
      grid->addWidget(myTalkLevelBoostCheck, row, 7);
      connect(myTalkLevelBoostCheck, SIGNAL(toggled(bool)), this,
              SLOT(handleTalkLevelBoostChecked(bool)));
    }
    if (isOutgoingMixerRow(audioData))
      myLocalRecordLevelIndex =
          addAudioSlider(tr("%1 In:").arg(appName), "local_record_min.png", "local_record_max.png",
                         SLOT(handleLocalRecLevSlider(int)));
    if (audioData->canSetRobotVolume())
      myRobotVolumeIndex = addAudioSlider(tr("Robot Out:"), "robot_volume_min.png",
                                          "robot_volume_max.png", SLOT(handleServerVolSlider(int)));
  }
  adjustSize();
  myIsWidgetsCreated = true;
}

void KxQAudioBox::setAudioData(KxQAudioData *audioData)
{
  resetWidgets();
  if (audioData == nullptr)
  {
    myAudioData = nullptr;
    return;
  }
  if (!myAudioData.isNull())
    disconnect(myAudioData.data(), nullptr, this, nullptr);
  myAudioData = audioData;
  if (!myIsWidgetsCreated)
    createWidgets(audioData);
  handleInitialized();
}

void KxQAudioBox::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(!myAudioData.isNull(), "myAudioData != NULL", UNIT))
    return;
  KxQAudioData *data = myAudioData.data();
  setSliderEnabled(myRobotRecordLevelIndex, data->canSetRobotRecordLevel());
  setSliderEnabled(myLocalVolumeIndex, isIncomingMixerRow(data));
  setSliderEnabled(myLocalRecordLevelIndex, isOutgoingMixerRow(data));
  setSliderEnabled(myRobotVolumeIndex, data->canSetRobotVolume());
  if (myListenLevelBoostCheck != nullptr)
    myListenLevelBoostCheck->setEnabled(data->canSetRobotRecordLevel() ||
                                        (data->hasLocalMixer() && data->canListen()));
  if (myTalkLevelBoostCheck != nullptr)
    myTalkLevelBoostCheck->setEnabled(data->canSetRobotVolume() || isOutgoingMixerRow(data));
  setEnabled(true);
  myIsUpdating = false;
  connect(data, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()), Qt::UniqueConnection);
  connect(data, SIGNAL(destroyed()), this, SLOT(handleDataDestroyed()), Qt::UniqueConnection);
  // The handles jump to the current levels once.
  const bool wasVolumePending = myIsRobotVolumePending;
  const bool wasRecordLevelPending = myIsRobotRecordLevelPending;
  myIsRobotVolumePending = true;
  myIsRobotRecordLevelPending = true;
  handleSubjectChanged();
  myIsRobotVolumePending = wasVolumePending;
  myIsRobotRecordLevelPending = wasRecordLevelPending;
}

void KxQAudioBox::showLevel(int index, float level)
{
  if (index < 0 || !isSliderEnabled(index))
    return;
  setSliderValue(getSlider(index), level < 0 ? 0 : int(level * 100));
}

void KxQAudioBox::handleSubjectChanged()
{
  qDebug("KxQAudioBox: subject changed. begin function");
  myIsUpdating = true;
  KxQAudioData *data = myAudioData.data();
  if (data != nullptr)
  {
    if (isSliderEnabled(myLocalVolumeIndex))
      showLevel(myLocalVolumeIndex, data->localVolume());
    if (isSliderEnabled(myLocalRecordLevelIndex))
      showLevel(myLocalRecordLevelIndex, data->localRecordLevel());
    if (isSliderEnabled(myRobotVolumeIndex))
    {
      const float volume = data->robotVolume();
      showLevel(myRobotVolumeIndex, volume);
      if (volume >= 0)
        myIsRobotVolumePending = false;
    }
    if (isSliderEnabled(myRobotRecordLevelIndex))
    {
      const float level = data->robotRecordLevel();
      showLevel(myRobotRecordLevelIndex, level);
      if (level >= 0)
        myIsRobotRecordLevelPending = false;
    }
  }
  myIsUpdating = false;
  qDebug("KxQAudioBox: subject changed. end function.");
}

bool KxQAudioBox::isSliderFollowingValue(KxQFeedbackSlider *, int)
{
  return myRobotVolumeIndex < 0 || myRobotRecordLevelIndex < 0 || myIsRobotVolumePending ||
         myIsRobotRecordLevelPending;
}

void KxQAudioBox::sendLevel(int index, int value, void (KxQAudioData::*setter)(float))
{
  if (myIsUpdating)
    return;
  if (isSliderEnabled(index) && !myAudioData.isNull())
    (myAudioData.data()->*setter)(float(value) / 100.0f);
  handleSubjectChanged();
}

void KxQAudioBox::handleServerVolSlider(int v)
{
  sendLevel(myRobotVolumeIndex, v, &KxQAudioData::setRobotVolume);
}

void KxQAudioBox::handleServerRecLevSlider(int v)
{
  sendLevel(myRobotRecordLevelIndex, v, &KxQAudioData::setRobotRecordLevel);
}

void KxQAudioBox::handleLocalVolSlider(int v)
{
  sendLevel(myLocalVolumeIndex, v, &KxQAudioData::setLocalVolume);
}

void KxQAudioBox::handleLocalRecLevSlider(int v)
{
  sendLevel(myLocalRecordLevelIndex, v, &KxQAudioData::setLocalRecordLevel);
}

void KxQAudioBox::handleListenLevelBoostChecked(bool val)
{
  if (!KXQ_ASSERT_TEXT(!myAudioData.isNull(), "myAudioData", UNIT))
    return;
  myAudioData->setOutputMultiplier(val ? 2 : 1);
}

void KxQAudioBox::handleTalkLevelBoostChecked(bool val)
{
  if (myAudioData.isNull())
    return;
  myAudioData->setInputMultiplier(val ? 2 : 1);
}

void KxQAudioBox::resetWidgets()
{
  if (!myIsWidgetsCreated)
    return;
  for (int index :
       {myRobotVolumeIndex, myRobotRecordLevelIndex, myLocalVolumeIndex, myLocalRecordLevelIndex})
    if (index >= 0)
    {
      resetSlider(getSlider(index));
      setSliderEnabled(index, false);
    }
  myIsRobotVolumePending = true;
  myIsRobotRecordLevelPending = true;
}

void KxQAudioBox::clear()
{
  resetWidgets();
}

void KxQAudioBox::handleDataDestroyed()
{
  myAudioData = nullptr;
  resetWidgets();
  setEnabled(false);
}
