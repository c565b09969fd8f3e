#ifndef FWTESTING_MAPDATA_H
#define FWTESTING_MAPDATA_H

// Map text made for tests and benchmarks, laid out exactly as the map
// writer lays it out, and the checksum a file tool gives for bytes.

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fwtest
{
/// What a generated map holds.
struct MapRecipe
{
  std::string category = "2D-Map-Ex4";
  bool twoScanTypes = true;
  int points = 1000;
  int lines = 100;
  int objects = 50;
  bool raisingLines = true; // "MacroInfo:" lines (need 2D-Map-Ex4)
  bool origin = true;
  /// Info lines, objects and the lines the reader does not know.
  bool infoAndObjects = true;
  /// Info lines of every kind the client reads, in the form it writes them,
  /// the "ChangeProcessing" feature, and points, lines and objects in the
  /// order the writer keeps them: the client saves such a map unchanged.
  /// Its route and goal parameters name Goal0 (G0 without mixed objects).
  bool clientForm = false;
  /// With infoAndObjects: a line no reader knows, which the client keeps
  /// and warns of when it opens the map.
  bool unknownLine = true;
  /// With clientForm: the name the client gives the list of a macro
  /// template's parameters (the client library knows it).
  std::string macroParamListName = {};
  /// Goals (TG0, TG1, ...) and spots (TS0, ...) of map data types of their
  /// own; each spot's task list names the robot task "beep", the macros
  /// "Greet" and "Loop" (which names itself) and the next spot's goal, for
  /// inserting into another map.
  bool taskReferences = false;
  /// Goals and spots of that kind.
  int taskGoals = 4;
  /// Lines as short walls (0.5 to 2 m long) instead of lines that run
  /// across the map.
  bool shortLines = false;
  /// After the mixed objects: this many goals (G0, ...), then this many
  /// forbidden areas (F0, ...); with clientForm, among the objects in the
  /// writer's order.
  int goals = 0;
  int forbiddenAreas = 0;
};

inline void PrintTo(const MapRecipe &recipe, std::ostream *os)
{
  *os << recipe.category;
}

/// Map text of the recipe (points and lines from a fixed seed), so that
/// reading and writing it back gives the same bytes.
std::string generateMap(const MapRecipe &recipe);
/// The map text without its "ChangeProcessing" feature line, as another
/// writer leaves it (its first save rebuilds every category).
std::string withoutChangeProcessing(std::string text);

/// Appends a scan type's line section ("LINES", or "<type>_LINES").
void appendMapLines(std::string *out, const std::string &type,
                    const std::vector<std::array<int, 4>> &lines);
/// Appends a scan type's point section ("DATA", or "<type>_DATA").
void appendMapPoints(std::string *out, const std::string &type,
                     const std::vector<std::pair<int, int>> &points);

/// MD5 of bytes as a file checksum tool prints it.
std::string md5OfBytes(const std::string &bytes);
/// A 16-byte digest as text.
std::string hexDigest(const unsigned char *digest);
} // namespace fwtest

#endif
