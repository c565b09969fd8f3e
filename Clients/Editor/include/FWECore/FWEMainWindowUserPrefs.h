#ifndef FWEMAINWINDOWUSERPREFS_H
#define FWEMAINWINDOWUSERPREFS_H

#include "KxQGui/KxQMainWindowUserPrefs.h"

#include <QList>
#include <QStringList>

namespace FWEGui
{
/// Robot dialogs whose visibility the main-window preferences remember.
enum DialogTypes
{
  DIGITAL_IO_DIALOG = 0,
  DATA_STORE_DIALOG,
  CENTRAL_DATA_STORE_DIALOG,
  AUDIO_DIALOG,
  VIDEO_DIALOG,
  TASKS_DIALOG,
  DASHBOARD_DIALOG,
  MACROS_DIALOG,
  ROUTES_DIALOG,
  TRACE_TASKS_DIALOG,
  DEBUG_TOOLS_DIALOG,
  TESK_WINDOW_DIALOG,
  CENTRAL_TESK_WINDOW_DIALOG,
  DEBUG_REPLAY_DIALOG,
  CENTRAL_DEBUG_REPLAY_DIALOG,
  DIALOG_TYPE_COUNT
};
} // namespace FWEGui

/// The application's main-window preferences: edit window arrangement,
/// snapping, dialog visibility, the advanced switches (file formats, scan
/// features, editing aids), zipped map package contents and the web
/// configuration time-out.
class FWEMainWindowUserPrefs : public KxQMainWindowUserPrefs
{
  Q_OBJECT

public:
  explicit FWEMainWindowUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                  const char *name = nullptr);
  ~FWEMainWindowUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual bool isTabbed();
  virtual bool isEditMaximized();
  virtual bool isSnap();
  virtual int customColCount();
  virtual int portalisTimeout();

  bool isDialogVisible(FWEGui::DialogTypes type);
  bool isAddDataItems();
  bool isMoveDataItems();
  bool isEasyEditDataItems();
  bool isAdvancedVideo();
  bool isIncludesZ2d();
  /// The Map menu's data popups become tear-off menus.
  bool isAddTearOffMapDataItem() const { return myIsAddTearOffMapDataItem; }
  bool isFileFormatSupported(const QString &format);
  bool isScanFeatureSupported(const QString &feature);
  QStringList showMatchesRegExpList();
  QStringList showMatchesTypeList();
  bool isIncludeShowMatches();
  bool isShowDataMatches();
  bool isShowUserMatches();
  QStringList getZmpSvgTypes(int index);
  QStringList getZmpExtractTypes(int index);
  int numZmpSvgFiles() const;
  int numZmpExtractFiles() const;
  bool isZmpExtractFilesZipped() const;

public slots:
  virtual void setEditTabbed(bool isTabbed);
  virtual void setEditMaximized(bool isEditMaximized);
  virtual void setSnap(bool isSnap);
  virtual void setCustomDetailsColumnCount(int count);
  void setDialogVisible(FWEGui::DialogTypes type, bool isVisible);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
  void doSaveLookAndFeel(QSettings *settings) override;
  void doReadLookAndFeel(QSettings *settings) override;

private:
  bool copyOwnFields(const FWEMainWindowUserPrefs *other);

  bool myIsEditTabbed;
  bool myIsEditMaximized;
  bool myIsSnap;
  int myCustomColCount;
  bool myIsDialogVisible[FWEGui::DIALOG_TYPE_COUNT];
  bool myIsAddDataItems;
  bool myIsMoveDataItems;
  bool myIsEasyEditDataItems;
  bool myIsAdvancedVideo;
  int myAdvancedVideoLevel;
  bool myIsTrackBlobs;
  bool myIsAddTearOffMapDataItem;
  bool myIsIncludeShowMatches;
  QStringList myShowMatchesRegExpList;
  QStringList myShowMatchesTypeList;
  bool myIsShowDataMatches;
  bool myIsShowUserMatches;
  QStringList mySupportedFileFormats;
  QStringList mySupportedExtraProcessors;
  QStringList mySupportedScanFeatures;
  int myNumZmpSvgFiles;
  QList<QStringList> myZmpSvgTypesList;
  int myNumZmpExtractFiles;
  QList<QStringList> myZmpExtractTypesList;
  bool myIsZmpExtractFilesZipped;
  bool myIsZmpIncludesZ2d;
  int myPortalisTimeout;
};

#endif // FWEMAINWINDOWUSERPREFS_H
