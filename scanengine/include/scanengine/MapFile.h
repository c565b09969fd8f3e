#ifndef SCANENGINE_MAPFILE_H
#define SCANENGINE_MAPFILE_H

// The "2D-Map" file of a mapping run: point and line bounds, the log's tags
// as map info and objects, the run's settings, guidance and reflector lines,
// the map lines and the points of every registered scan. The file is
// replaced only when everything was written; "-" is the standard output.
// Nothing is written that the map reader would refuse: a point, line or
// object whose coordinates are not numbers (or, for points and lines, lie
// beyond the integers of the bounds lines) is left out with a message, and
// a map that the reader would refuse as a whole is not saved.

#include <cstdio>

#include "scanengine/DataLog.h"
#include "scanengine/Guidance.h"
#include "scanengine/LineScan.h"
#include "scanengine/MatchCache.h"
#include "scanengine/Scan.h"

struct MapperHandle;

/// A map file being written.
struct MapFile;

/// The whole file. False with a message, the old file left as it was, when
/// the points and lines that would be written span more than 2 km in x or
/// y (the map reader's limit) or are more points than a map holds.
bool DataLogSaveMap(DataLog *log, Scan *const *scans, int n, const char *path,
                    const LineScan *mapLines, const LineScan *reflectorLines,
                    GuidanceHandle *guidance, MapperHandle *mapper);

/// Opens the file and writes the banner; null (perror "ifopen map file")
/// on failure.
MapFile *MapFileOpen(const char *path);
FILE *MapFileStream(const MapFile *file);
/// Puts the file in place; false when any write or the close failed.
bool MapFileClose(MapFile *file);
/// Abandons the file: an existing one stays as it was.
void MapFileAbort(MapFile *file);

bool MapSaveMeta(Scan *const *scans, int n, FILE *stream);
bool MapSaveLineMeta(const LineScan *lineScan, FILE *stream);
/// The log's "LogInfo:", "LogInfoStrip:", "Cairn:" and "SurveyReadings:"
/// lines as map lines. A copied line that the map reader would take for
/// something else (a section or scan header, a category, an unclosed
/// quoted field) or refuse (its own parse of the line decides), and an
/// object at a robot pose that is not a number, are left out with a message.
bool DataLogSaveMapWithTags(DataLog *log, FILE *stream);
bool MapperSaveInfo(MapperHandle *mapper, FILE *stream);
bool ScanMatchSaveInfo(const MatchCache *context, FILE *stream);
bool GuidanceSaveInfo(const GuidanceHandle *guidance, FILE *stream);
bool GuidanceSaveCairns(const GuidanceHandle *guidance, FILE *stream);
bool MapSaveReflectors(const LineScan *reflectorLines, FILE *stream);
bool MapSaveLines(const LineScan *lineScan, FILE *stream);
bool MapSavePoints(Scan *const *scans, int n, FILE *stream);

/// The map's checksum file: the 32 lower-case hex digits of the MD5 digest
/// of the map file and a zero byte (33 bytes, no line end). False with a
/// message when the map cannot be read or the file cannot be written.
bool MapFileSaveChecksum(const char *mapPath, const char *checksumPath);

#endif
