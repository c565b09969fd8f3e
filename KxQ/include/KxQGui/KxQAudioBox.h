#ifndef KXQAUDIOBOX_H
#define KXQAUDIOBOX_H

#include "KxQGui/KxQFeedbackSliderBox.h"

#include <QPointer>

class KxQAudioData;
class KxQCheckBox;
class KxQLabel;

/// The two-way audio controls of a robot: the robot's record level and
/// volume, the local volume and record level (with a mixer), and 2X
/// boosts. Each slider sends its level to the audio data; the level the
/// data reports back shows as the slider's marker.
class KxQAudioBox : public KxQFeedbackSliderBox
{
  Q_OBJECT

public:
  KxQAudioBox(KxQAudioData *audioData, QWidget *parent = nullptr, const char *name = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQAudioBox() override;

  virtual void setAudioData(KxQAudioData *audioData);
  bool isSliderFollowingValue(KxQFeedbackSlider *slider, int value) override;

  /// Slider rows, -1 when not built.
  int robotRecordLevelIndex() const { return myRobotRecordLevelIndex; }
  int localVolumeIndex() const { return myLocalVolumeIndex; }
  int localRecordLevelIndex() const { return myLocalRecordLevelIndex; }
  int robotVolumeIndex() const { return myRobotVolumeIndex; }
  KxQCheckBox *listenLevelBoostCheck() const { return myListenLevelBoostCheck; }
  KxQCheckBox *talkLevelBoostCheck() const { return myTalkLevelBoostCheck; }

public slots:
  virtual void resetWidgets();
  virtual void clear();
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void handleServerVolSlider(int v);
  virtual void handleServerRecLevSlider(int v);
  virtual void handleLocalVolSlider(int v);
  virtual void handleLocalRecLevSlider(int v);
  void handleListenLevelBoostChecked(bool val);
  void handleTalkLevelBoostChecked(bool val);

private:
  void createWidgets(KxQAudioData *audioData);
  int addAudioSlider(const QString &label, const char *minIcon, const char *maxIcon,
                     const char *slot);
  void showLevel(int index, float level);
  void sendLevel(int index, int value, void (KxQAudioData::*setter)(float));
  bool isIncomingMixerRow(KxQAudioData *data);
  bool isOutgoingMixerRow(KxQAudioData *data);

  int myRobotRecordLevelIndex;
  int myLocalVolumeIndex;
  int myLocalRecordLevelIndex;
  int myRobotVolumeIndex;
  bool myIsWidgetsCreated;
  bool myIsRobotVolumePending;
  bool myIsRobotRecordLevelPending;
  bool myIsUpdating;
  KxQLabel *myIncomingTitleLabel;
  KxQLabel *myOutgoingTitleLabel;
  KxQLabel *myListenLevelBoostLabel;
  KxQCheckBox *myListenLevelBoostCheck;
  KxQLabel *myTalkLevelBoostLabel;
  KxQCheckBox *myTalkLevelBoostCheck;
  QPointer<KxQAudioData> myAudioData;
};

#endif // KXQAUDIOBOX_H
