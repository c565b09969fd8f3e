#ifndef KXQIMAGEUSERPREFS_H
#define KXQIMAGEUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

/// Settings for writing images as JPEG files, under "/Images". The landscape
/// flag lives only in memory.
class KxQImageUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  explicit KxQImageUserPrefs(bool isRead = true, QObject *parent = nullptr,
                             const char *name = nullptr);
  ~KxQImageUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;

  virtual bool isLandscape() const;
  virtual int jpegResolution() const;
  virtual int jpegQuality() const;
  virtual int jpegPadding() const;
  virtual bool isIncludeScaleInName() const;

public slots:
  virtual void setLandscape(bool isLandscape);
  virtual void setJpegResolution(int res);
  virtual void setJpegQuality(int quality);
  virtual void setJpegPadding(int padding);
  virtual void setIncludeScaleInName(bool isInclude);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  bool myIsLandscape;
  int myJpegResolution;
  int myJpegQuality;
  int myJpegPadding;
  bool myIsIncludeScaleInName;
};

#endif // KXQIMAGEUSERPREFS_H
