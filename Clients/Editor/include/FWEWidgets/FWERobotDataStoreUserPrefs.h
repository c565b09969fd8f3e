#ifndef FWEROBOTDATASTOREUSERPREFS_H
#define FWEROBOTDATASTOREUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

/// The data store items marked to be shown in the details tables under a
/// map, by item name.
class FWERobotDataStoreUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  FWERobotDataStoreUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                             const char *name = nullptr);
  ~FWERobotDataStoreUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual bool isShowDataItem(const QString &itemName);
  virtual bool isExpandList();
  /// The marked names, in name order.
  virtual QStringList getShowDataItems();

public slots:
  QString settingsGroup() override;
  virtual bool setShowDataItem(const QString &itemName, bool isShow);
  virtual bool setShowDataItems(const QList<QString> &itemNameList, bool isShow);
  virtual bool setExpandList(bool expandList);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QString mySubGroup;
  QMap<QString, bool> myShowDataItems;
  bool myIsExpandList;
};

#endif // FWEROBOTDATASTOREUSERPREFS_H
