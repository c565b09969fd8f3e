#ifndef FWEFILEFORMATS_H
#define FWEFILEFORMATS_H

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

/// The application's table of file formats: format name to dialog filter,
/// extension and image-writer format, and filter to wildcard pattern.
/// One table per process, built on first use and never changed after.
class FWEFileFormats : public QObject
{
  Q_OBJECT

public:
  enum RemoteTargets
  {
    UNKNOWN_TARGET = 0,
    CONFIG_TARGET = 1,
    MAP_TARGET = 2,
    SCAN_TARGET = 3,
    PORTALIS_TARGET = 4,
    OTHER_TARGET = 5,
    TARGET_COUNT = 6
  };

  static const QString MAP_FORMAT;
  static const QString WORLD_FORMAT;
  static const QString JPEG_FORMAT;
  static const QString PNG_FORMAT;
  static const QString BMP_FORMAT;
  static const QString SVG_FORMAT;
  static const QString SCAN_FORMAT;
  static const QString CORRECTED_SCAN_FORMAT;
  static const QString DXF_FORMAT;
  static const QString ALL_FILES_FORMAT;
  static const QString ALL_PACKAGES_FORMAT;
  static const QString ZIPPED_SCAN_FORMAT;
  static const QString ZIPPED_MAP_FORMAT;
  static const QString CONFIG_FORMAT;
  static const QString FLEET_FORMAT;
  static const QString PORTALIS_FORMAT;
  static const QString FILTER_SEPARATOR;

  static FWEFileFormats *getIt();
  static QString toString(int target);

  virtual QString filter(const QString &formatName);
  virtual QString extension(const QString &formatName);
  virtual QByteArray imageFormat(const QString &formatName);
  virtual QString formatForFilter(const QString &filterText);
  virtual QString formatForExtension(const QString &extension);
  virtual QString formatForImageFormat(const QByteArray &imageFormat);
  virtual QString filterPattern(const QString &filterText);
  virtual QString appendFilter(const QString &formatName, const QString &filters);
  virtual QString joinFilters(const QString &filter, const QString &filters);
  virtual bool isFileFormatSupported(const QString &formatName);
  virtual bool isImageFormatWritable(const QString &formatName);
  virtual QString removeExtension(const QString &fileName, const QString &formatName);
  virtual QString replaceExtension(const QString &fileName, const QString &filterText,
                                   const QString &oldFormatName);

protected:
  FWEFileFormats();
  ~FWEFileFormats() override;

private:
  void addFormat(const QString &name, const QString &filterText, const QString &extension,
                 const QByteArray &imageFormat, const QString &pattern);

  QMap<QString, QString> myFilters;
  QMap<QString, QString> myExtensions;
  QMap<QString, QByteArray> myImageFormats;
  QMap<QString, QString> myPatterns;
};

#endif // FWEFILEFORMATS_H
