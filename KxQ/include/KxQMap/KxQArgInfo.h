#ifndef KXQARGINFO_H
#define KXQARGINFO_H

#include "KxQMap/KxQArgTaskBuilder.h"

#include <QString>

#include <map>
#include <string>

/// Descriptor of one kind of map-file info line (an info type such as
/// "MapInfo" and a keyword such as "GoalType"): splits the name=value
/// arguments of the line being processed into a value table with
/// per-descriptor defaults, answers typed queries, and writes name=value
/// arguments, each in double quotes. Base of every info-line descriptor.
class KxQArgInfo : public KxQArgTaskBuilder
{
public:
  /// Status of process and of every addArgBuilder.
  enum Status
  {
    NOTHING_DONE = 0,
    DONE = 1,
    ERROR = 2
  };

  KxQArgInfo(KxQMapData *mapData, const char *keyword, const char *infoType);
  ~KxQArgInfo() override;

  // KxQArgTaskBuilder: writes nothing here.
  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  KxQMapData *mapData() override;
  void setMapData(KxQMapData *mapData) override;

  virtual QString getInfoType();
  virtual QString getKeyword();
  virtual bool isRegistered();
  virtual void setRegistered(bool isRegistered);
  /// Reads one line whose argument 0 is the keyword: 0 refused, 1 done,
  /// 2 failed.
  virtual int process(KxArgumentBuilder *args);
  /// The line's value, else the default (ok: a non-empty default); never
  /// a null text.
  virtual QString getParam(const QString &name, bool *ok = nullptr);
  virtual int getParamInt(const QString &name, bool *ok = nullptr);
  virtual double getParamDouble(const QString &name, bool *ok = nullptr);
  /// "true" in any case or "1"; ok tells only whether a text was found.
  virtual bool getParamBool(const QString &name, bool *ok = nullptr);
  /// Turns the value table into model objects.
  virtual bool processParams() = 0;
  virtual QString getDefaultParam(const QString &name, bool *found = nullptr);
  virtual void setDefaultParamText(const QString &name, const char *text);
  virtual void setDefaultParamDouble(const QString &name, double value);
  virtual void setDefaultParamInt(const QString &name, int value);
  virtual void setDefaultParam(const QString &name, const QString &value);
  virtual void setParam(const QString &name, const QString &value);
  /// Blanks every value (the names stay) and forgets what was given.
  virtual void clearParams();
  virtual bool isParamGiven(const QString &name);
  virtual void addKeyword(KxArgumentBuilder *builder);
  virtual void addParam(KxArgumentBuilder *builder, const QString &name, const QString &value);
  virtual void addParamInt(KxArgumentBuilder *builder, const QString &name, int value);
  virtual void addParamDouble(KxArgumentBuilder *builder, const QString &name, double value);
  virtual void addParamBool(KxArgumentBuilder *builder, const QString &name, bool value);

  /// A builder that keeps a double-quoted argument whole; owned by the
  /// caller.
  static KxArgumentBuilder *createArgumentBuilder();
  /// The part before the first '=' (a leading quote dropped); null when
  /// there is no name.
  static QString getArgParamName(const QString &text);
  /// The part after the first '=' (a trailing quote dropped); null without
  /// '='.
  static QString getArgParamValue(const QString &text);
  static QString unquote(const QString &text, QChar quoteChar);
  /// The names the current line gave, in name order.
  QStringList givenParams();

protected:
  static std::string key(const QString &name);

  std::string myInfoType;
  std::string myKeyword;
  std::map<std::string, std::string> myValues;
  std::map<std::string, bool> myGiven;
  std::map<std::string, std::string> myDefaults;
  KxQMapData *myMapData;
  bool myIsRegistered;
};

#endif // KXQARGINFO_H
