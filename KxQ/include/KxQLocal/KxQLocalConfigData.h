#ifndef KXQLOCALCONFIGDATA_H
#define KXQLOCALCONFIGDATA_H

#include "KxQRobot/KxQConfigData.h"

#include <QString>

/// A configuration that lives in a file on the local disk: the first load
/// fills it, save writes it back to that file.
class KxQLocalConfigData : public KxQConfigData
{
  Q_OBJECT

public:
  enum
  {
    CONFIG_CHANGED_CODE = 78461,
    FILE_NAME_CHANGED_CODE = 78471
  };

  explicit KxQLocalConfigData(const QString &fileName);
  ~KxQLocalConfigData() override;

  void startInit() override;
  /// Writes the file; false when there is nothing that may be written
  /// (no file name, or a first load that failed).
  bool save() override;
  bool loadFromFile(const QString &fileName, const QStringList *sections, int firstPriority,
                    int lastPriority) override;
  bool loadFromFile(const QString &fileName) override;
  bool resetToCurrent() override;
  bool isSectionEditable(const QString &sectionName) override;
  QHash<QString, bool> areSectionsEditable(const QStringList &sectionNames) override;
  bool hasEditableSection() override;

  virtual QString fileName();
  virtual void setFileName(const QString &name);
  virtual void changeFileName(const QString &name);

signals:
  void fileNameChanged(QString newName, QString oldName);

protected:
  void customEvent(QEvent *event) override;

private:
  QString myFileName;
};

#endif // KXQLOCALCONFIGDATA_H
