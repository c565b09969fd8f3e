#ifndef FWTESTING_ROBOTCONFIGSERVICE_H
#define FWTESTING_ROBOTCONFIGSERVICE_H

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fwtesting/RobotServer.h"

namespace fwtest
{
/// One parameter of the fixture's own configuration model.
struct ConfigParam
{
  std::string name;
  std::string description;
  char type = 'I'; ///< 'I' int, '8' 64-bit, 'D', 'S', 'B', 'L' list, '.' separator
  int32_t i = 0, imin = INT_MIN, imax = INT_MAX;
  int width = 1; ///< integer kind for 'I' and '8'
  int64_t l = 0, lmin = INT64_MIN, lmax = INT64_MAX;
  std::string d = "0", dmin = "-INF", dmax = "INF";
  int precision = 5;
  std::string s;
  bool b = false;
  std::vector<ConfigParam> children;
  int priority = 1;
  std::string hint, extra, displayName;
  int restart = 0;
  bool serializable = true;

  static ConfigParam Int(const std::string &name, int32_t v, int32_t mn, int32_t mx,
                         int priority = 1);
  static ConfigParam Double(const std::string &name, const std::string &v, int priority = 1);
  static ConfigParam Text(const std::string &name, const std::string &v, int priority = 1);
  static ConfigParam Bool(const std::string &name, bool v, int priority = 1);
  static ConfigParam LLong(const std::string &name, int64_t v, int priority = 1);
  static ConfigParam Separator();
  static ConfigParam List(const std::string &name, std::vector<ConfigParam> children,
                          int priority = 1);
};

struct ConfigSection
{
  std::string name, comment, category, displayName, flags;
  std::vector<ConfigParam> params;
};

/// The robot's configuration service over a configuration the fixture
/// holds: every generation of download ("getConfig", by section V1 to V6,
/// by parameter V6 and V7), defaults (whole or one section), section flags,
/// the last editable priority, every generation of save (by parameter V2,
/// by section V2 and V1, whole) and the announcements "configUpdated" and
/// "configDefaultsUpdated" when the configuration or its defaults change.
/// A test chooses the names the server offers.
class RobotConfigService
{
public:
  /// Every name the service can serve.
  static const std::vector<std::string> &allNames();
  /// The names offered when a test chooses none.
  static const std::vector<std::string> &defaultNames();

  RobotConfigService(RobotServer &server, std::vector<ConfigSection> config,
                     std::vector<ConfigSection> defaults);
  /// Offers only these names (before the server starts).
  RobotConfigService(RobotServer &server, std::vector<ConfigSection> config,
                     std::vector<ConfigSection> defaults, std::vector<std::string> offered);

  /// Replaces the configuration and announces it to every connection that
  /// asked for "configUpdated".
  void setConfig(std::vector<ConfigSection> config);
  /// Replaces the defaults and announces "configDefaultsUpdated".
  void setDefaults(std::vector<ConfigSection> defaults);
  /// Announces "configUpdated" (or "configDefaultsUpdated") once more.
  void announce(const std::string &name = "configUpdated");
  /// A by-parameter save replaces the configuration by what it received
  /// (sections, parameters and list members) instead of changing values.
  void setRebuildOnSave(bool isRebuild);
  /// The records of the last save, in order: "S:<section>",
  /// "P:<section>/<list>/<name>@<depth>", "T:<section>/<list path>/<name>=<value>"
  /// for the text forms, "E" for an end.
  std::vector<std::string> savedRecords();

  std::vector<ConfigSection> config();
  void setLastEditablePriority(int8_t priority);
  /// Refuses the next saves with this text (empty accepts).
  void setSaveError(const std::string &text);
  /// Holds the reply to the end of the next by-parameter saves until
  /// releaseSave (nothing is applied meanwhile).
  void setHoldSave(bool isHold);
  /// Whether a held save waits for its reply.
  bool isSaveHeld();
  /// Answers a held save as an unheld one would have been answered.
  void releaseSave();
  /// Parameters per by-section packet before the section continues.
  void setParamsPerPacket(size_t count);
  /// "section/list/name" of every parameter of the last accepted save.
  std::vector<std::string> savedNames();
  /// Bodies of the by-parameter download of a section list.
  static std::vector<Bytes> encodeByParams(const std::vector<ConfigSection> &sections, int version);

  static void writeFull(BodyWriter &w, const ConfigParam &p);
  /// A parameter of the by-section layout of a version (0 "getConfig"),
  /// with display hints unless the layout has none.
  static void writeVersioned(BodyWriter &w, const ConfigParam &p, int version);
  static void writeVersioned(BodyWriter &w, const ConfigParam &p, int version, bool hasHints);
  static void writeByParam(BodyWriter &w, const ConfigParam &p, const std::string &section,
                           const std::string &list, int depth, int version);

private:
  void registerNames(const std::vector<std::string> &offered);
  bool save(const RobotServer::Request &r, Bytes &reply);
  /// Applies or refuses the received save and replies (or, with deferred,
  /// leaves the replies there for the caller to send); true when changed.
  bool finishSaveLocked(int connection, uint16_t command, std::vector<Bytes> *deferred = nullptr);
  bool saveAsText(const RobotServer::Request &r, Bytes &reply, bool bySection, bool v2);
  bool serveBySections(const RobotServer::Request &r, Bytes &reply, int version);
  void applyPending();
  void pushToSubscribers(const std::string &name);

  RobotServer &myServer;
  std::mutex myMutex;
  std::vector<ConfigSection> myConfig;
  std::vector<ConfigSection> myDefaults;
  int8_t myLastEditable = 3;
  std::string mySaveError;
  size_t myParamsPerPacket = 3;
  struct Change
  {
    std::string section, list, name;
    ConfigParam value;
  };
  std::vector<Change> myPending;
  std::vector<std::string> mySaved;
  struct Record
  {
    char kind = 'P'; ///< 'S' section, 'P' parameter, 'T' text value
    std::string section, comment, category, list;
    int depth = 1;
    ConfigParam value;
    std::string text;
  };
  std::vector<Record> myRecords;
  std::vector<std::string> myRecordLog;
  bool myIsSaveStarted = false;
  bool myIsRebuild = false;
  bool myIsHoldSave = false;
  bool myHasHeldSave = false;
  int myHeldConnection = 0;
  uint16_t myHeldCommand = 0;
  std::vector<std::string> myOffered;
};
} // namespace fwtest

#endif
