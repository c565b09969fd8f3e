#include "ScanTestUtil.h"

#include "fwtesting/TestUtil.h"

#include <fstream>
#include <random>
#include <sstream>

using namespace scantest;

namespace
{

ReadLog readLogText(const std::string &text, uint32_t mask = 0)
{
  fwtest::TempDir dir;
  return readLog(dir.write("test.2d", text), mask);
}

std::vector<std::string> fileLines(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line + "\n");
  return lines;
}

std::vector<double> numbersAfterColon(const std::string &line)
{
  std::istringstream in(line.substr(line.find(':') + 1));
  std::vector<double> out;
  double v;
  while (in >> v)
    out.push_back(v);
  return out;
}

TEST(DataLogIntel, EveryScanWithItsPoseAndEveryLineInOrder)
{
  // The global maximum range is the engine's default here, whatever a
  // mapping run earlier in the same program set it to.
  ScanSetMaxRange(8000);
  std::string path = dataFile("intel.log");
  ReadLog r = readLog(path, 255);
  ASSERT_TRUE(r.opened) << r.printed.err;
  // The log's clock steps back four times; the log time stays put then.
  EXPECT_EQ(countOf(r.printed.err, "seconds backward in time, ignored!\n"), 4u);
  EXPECT_EQ(countOf(r.printed.err, "\n"), 4u);
  ASSERT_EQ(r.scans.size(), 910u);

  std::vector<std::string> lines = fileLines(path);
  ASSERT_EQ(lines[0], "LaserOdometryLog\n");
  // The robot pose and time logged before each range line.
  std::vector<std::vector<double>> poses;
  std::vector<double> times;
  double time = 0;
  std::vector<double> robot;
  for (const std::string &line : lines)
  {
    if (line.rfind("time:", 0) == 0)
      time = std::max(time, numbersAfterColon(line)[0]);
    else if (line.rfind("robot:", 0) == 0)
      robot = numbersAfterColon(line);
    else if (line.rfind("lidar1:", 0) == 0)
    {
      poses.push_back(robot);
      times.push_back(time);
    }
  }
  ASSERT_EQ(poses.size(), 910u);
  for (size_t i = 0; i < r.scans.size(); ++i)
  {
    const Scan *s = r.scans[i].get();
    ASSERT_EQ(s->id, i + 1);
    EXPECT_EQ(s->sensor, 1);
    EXPECT_EQ(s->pose.pose.x, poses[i][0]) << i;
    EXPECT_EQ(s->pose.pose.y, poses[i][1]) << i;
    EXPECT_NEAR(s->pose.pose.th, poses[i][2] * DEG, 1e-12) << i;
    EXPECT_EQ(s->time, times[i]);
    EXPECT_NEAR(s->startAngle, -90 * DEG, 1e-12);
    EXPECT_NEAR(s->endAngle, 89 * DEG, 1e-12);
    EXPECT_GT(s->count, 50);
    EXPECT_LE(s->maxRange, 8000); // the global maximum range
  }

  // Every line after the first is an entry, in file order.
  std::vector<DataLogEntry *> es = entries(r.log.get());
  ASSERT_EQ(es.size(), lines.size() - 1);
  size_t scan = 0;
  for (size_t i = 0; i < es.size(); ++i)
  {
    const std::string &line = lines[i + 1];
    DataLogEntry *e = es[i];
    switch (e->kind)
    {
    case DataLogText:
      EXPECT_EQ(std::string(e->text.line, e->text.length), line) << i;
      break;
    case DataLogRobot:
    {
      std::vector<double> v = numbersAfterColon(line);
      EXPECT_EQ(e->robot.x, v[0]);
      EXPECT_EQ(e->robot.y, v[1]);
      EXPECT_NEAR(e->robot.th, v[2] * DEG, 1e-12);
      EXPECT_EQ(e->robot.hasSpeeds, 0);
      break;
    }
    case DataLogRanges:
    {
      ASSERT_EQ(line.rfind("lidar1:", 0), 0u) << i;
      std::vector<double> v = numbersAfterColon(line);
      ASSERT_EQ(e->values.count, v.size());
      EXPECT_EQ(e->values.scanId, ++scan);
      for (size_t k = 0; k < v.size(); ++k)
        ASSERT_EQ(e->values.values[k], v[k]) << i << " " << k;
      break;
    }
    default:
      ADD_FAILURE() << "entry kind " << e->kind << " for '" << line << "'";
    }
  }
  EXPECT_EQ(scan, 910u);
  ASSERT_NE(DataLogGetSensor(r.log.get(), 1), nullptr);
  EXPECT_EQ(DataLogGetSensor(r.log.get(), 8), nullptr);
  EXPECT_EQ(DataLogGetSensor(nullptr, 1), nullptr);
}

// Builds a log text: the header, then the given lines.
std::string logText(const std::vector<std::string> &lines)
{
  std::string text = "LaserOdometryLog\n";
  for (const std::string &l : lines)
    text += l + "\n";
  return text;
}

std::string rangeLine(int sensor, int n, int range)
{
  std::string line = "lidar" + std::to_string(sensor) + ":";
  for (int i = 0; i < n; ++i)
    line += " " + std::to_string(range + i);
  return line;
}

const std::string CONF1 = "lidar1conf: -90 90 5 20000";
const std::string CONF2 = "lidar2conf: -90 90 5 20000";

TEST(DataLog, MaskAndIds)
{
  // With the default mask only sensor 1 makes scans; sensor 2's lines stay
  // text, as read.
  std::string sensor2 = rangeLine(2, 5, 1000);
  ReadLog r = readLogText(logText({CONF1, CONF2, "robot: 1000 2000 90", rangeLine(1, 5, 1000),
                                   sensor2, rangeLine(1, 5, 1000)}));
  ASSERT_EQ(r.scans.size(), 2u);
  EXPECT_EQ(r.scans[0]->id, 1u);
  EXPECT_EQ(r.scans[1]->id, 3u); // every data line takes an id
  std::vector<DataLogEntry *> es = entries(r.log.get());
  ASSERT_EQ(es.size(), 6u);
  EXPECT_EQ(es[4]->kind, DataLogText);
  EXPECT_EQ(std::string(es[4]->text.line), sensor2 + "\n");
  EXPECT_EQ(r.printed.err, "");

  r = readLogText(logText({CONF1, CONF2, rangeLine(2, 5, 1000)}), 255);
  ASSERT_EQ(r.scans.size(), 1u);
  EXPECT_EQ(r.scans[0]->sensor, 2);

  // Log ids, then repeated ones: own ids counted on.
  std::string line = rangeLine(1, 5, 1000);
  r = readLogText(logText({CONF1, line, line, "scanId: 7", line, "scan1Id: 7", line, line}));
  std::vector<uint32_t> ids;
  for (const ScanPtr &s : r.scans)
    ids.push_back(s->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 7, 8, 9}));
  EXPECT_EQ(r.printed.err, "Warning: scan ids are not unique, using own ones\n");
}

TEST(DataLog, EntryCases)
{
  struct Case
  {
    const char *what;
    std::vector<std::string> lines;
    size_t scans;
    const char *err; // a text the error output must hold ("" none at all)
  } cases[] = {
      {"loop marks",
       {"robot: 100 200 0", "loop: start Hall", "loop stop  Hall 2 ", "loop: around"},
       2,
       "Loop is neither start nor stop, line 5: 'loop: around'. Ignored.\n"},
      {"time going backwards",
       {"time: 5", CONF1, "time: 3", rangeLine(1, 5, 1000)},
       1,
       "At time 3.000000 log goes 2.000000 seconds backward in time, ignored!\n"},
      {"deinterlace of sensor 1", {"lidar1deinterlace"}, 0, ""},
      {"deinterlace of sensor 9",
       {"lidar9deinterlace"},
       0,
       "Unknown entry, line 2: 'lidar9deinterlace'. Ignored.\n"},
      {"quiet lines",
       {"LogInfo: a", "cairn: x", "snapshot: a.jpg", "gyro: 1", "version: 3", "// c", "  # c", ""},
       0,
       ""},
      {"unknown line", {"colour: blue\r"}, 0, "Unknown entry, line 2: 'colour: blue'. Ignored.\n"},
      {"data before its configuration", {rangeLine(1, 5, 1000)}, 0, ""},
      {"short range line",
       {CONF1, "lidar1: 1000 1000 1000"},
       0,
       "Incomplete entry, line 3: 3 of 5 readings. Ignored.\n"},
      {"range not a number", {CONF1, "lidar1: 1000 1000 x 1000 1000"}, 0, "Incomplete entry"},
      {"range beyond 16 bits", {CONF1, "lidar1: 1000 1000 70000 1000 1000"}, 0, "Incomplete entry"},
      {"beam count beyond 16 bits",
       {"lidar1conf: -90 90 70000", rangeLine(1, 5, 1000)},
       0,
       "Invalid sensor configuration, line 2: 70000 beams"},
      {"beam count 0",
       {"lidar1conf: -90 90 0", rangeLine(1, 5, 1000)},
       0,
       "Invalid sensor configuration"},
      {"range limit beyond 16 bits",
       {"lidar1conf: -90 90 5 70000", rangeLine(1, 5, 1000)},
       0,
       "Invalid sensor configuration"},
      {"a valid configuration after an invalid one",
       {"lidar1conf: -90 90 -3", CONF1, rangeLine(1, 5, 1000)},
       1,
       "Invalid sensor configuration"},
      {"robot pose not a number", {"robot: 1 nan 3"}, 0, "Unknown entry, line 2: 'robot: 1 nan 3'"},
  };
  for (const Case &c : cases)
  {
    ReadLog r = readLogText(logText(c.lines), 255);
    ASSERT_TRUE(r.opened) << c.what;
    EXPECT_EQ(r.scans.size(), c.scans) << c.what;
    if (std::string(c.err).empty())
      EXPECT_EQ(r.printed.err, "") << c.what;
    else
      EXPECT_NE(r.printed.err.find(c.err), std::string::npos) << c.what << ": " << r.printed.err;
    // Every line is an entry (line 1 is the file's first line).
    EXPECT_EQ(entries(r.log.get()).size(), c.lines.size()) << c.what;
  }
}

TEST(DataLog, LoopMarksAndSensorLines)
{
  ReadLog r = readLogText(logText({"robot: 100 200 90", "loop: start Hall", "loop stop"}));
  ASSERT_EQ(r.scans.size(), 2u);
  EXPECT_STREQ(r.scans[0]->name, "Hall");
  EXPECT_EQ(r.scans[0]->loopStart, 1);
  EXPECT_EQ(r.scans[0]->count, 0);
  EXPECT_EQ(r.scans[0]->id, 0u);
  EXPECT_EQ(r.scans[0]->pose.pose.x, 100);
  EXPECT_NEAR(r.scans[0]->pose.pose.th, M_PI / 2, 1e-12);
  EXPECT_EQ(r.scans[1]->loopStop, 1);
  std::vector<DataLogEntry *> es = entries(r.log.get());
  EXPECT_EQ(es[1]->kind, DataLogLoop);
  EXPECT_STREQ(es[1]->loop.name, "Hall");
  EXPECT_EQ(es[1]->loop.start, 1);

  // Interlace follows the beam count; deinterlace per sensor.
  r = readLogText(logText({"lidar1conf: -90 90 361", "lidar2conf: -90 90 721 30000",
                           "scan3conf: -90 90 181", "lidar1deinterlace"}));
  DataLog *log = r.log.get();
  EXPECT_EQ(log->conf[1].interlace, 2);
  EXPECT_EQ(log->conf[2].interlace, 4);
  EXPECT_EQ(log->conf[3].interlace, 1);
  EXPECT_EQ(log->conf[1].rangeLimit, 65535);
  EXPECT_EQ(log->conf[2].rangeLimit, 30000);
  EXPECT_EQ(log->conf[1].deinterlace, 1);
  EXPECT_EQ(log->conf[2].deinterlace, 0);
  EXPECT_NEAR(log->conf[1].startAngle, -M_PI / 2, 1e-12);

  // Speeds: three values keep the earlier ones, five convert the turn rate
  // once.
  r = readLogText(logText({"robot: 0 0 0 300 45", "robot: 10 0 0", "robot: 20 0 0 100"}));
  es = entries(r.log.get());
  EXPECT_EQ(es[0]->robot.hasSpeeds, 1);
  EXPECT_NEAR(es[0]->robot.turnRate, 45 * DEG, 1e-12);
  EXPECT_EQ(es[1]->robot.hasSpeeds, 0);
  EXPECT_EQ(es[1]->robot.speed, 300);
  EXPECT_NEAR(es[1]->robot.turnRate, 45 * DEG, 1e-12);
  EXPECT_EQ(es[2]->robot.speed, 100);
  EXPECT_NEAR(r.log->turnRate, 45 * DEG, 1e-12);
}

TEST(DataLog, PointLinesReflectancesAndMounting)
{
  ReadLog r = readLogText(logText({
                              "scan1pose: 100 50 300 90",
                              "scan1conf: -90 90 3",
                              "guidance: 1",
                              "robot: 1000 0 0",
                              "reflector1: 10 50 20",
                              "scan1: 0 0 1000 0 0 2000",
                              "robot: 1000 0 0",
                              "reflector1: 10 50 20",
                              "robot: 1000 0 0",
                              "lidar1conf: -90 90 3",
                              "lidar1: 1000 40000 -25536",
                          }),
                          255);
  ASSERT_EQ(r.scans.size(), 2u) << r.printed.err;
  const Scan *pts = r.scans[0].get();
  EXPECT_EQ(pts->guidance, 1);
  EXPECT_EQ(pts->sensorHeight, 300);
  EXPECT_NEAR(pts->sensorPose.th, M_PI / 2, 1e-12);
  ASSERT_EQ(pts->count, 2); // (0, 0) is no reading
  // (1000, 0) in the scanner frame: the scanner at (1100, 50) facing +y.
  const ScanPoint &p = ScanPoints(pts)[0];
  EXPECT_EQ(p.beam, 1);
  EXPECT_NEAR(p.x, 1100, 1e-9);
  EXPECT_NEAR(p.y, 1050, 1e-9);
  EXPECT_EQ(p.reflectance, 50);
  // A robot line clears the pending reflectances.
  const Scan *ranges = r.scans[1].get();
  ASSERT_EQ(ranges->count, 1); // 40000 and 40000 (spelt -25536) are beyond 8 m
  EXPECT_EQ(ScanPoints(ranges)[0].reflectance, 0);

  std::vector<DataLogEntry *> es = entries(r.log.get());
  EXPECT_EQ(es[4]->kind, DataLogReflector);
  EXPECT_EQ(es[5]->kind, DataLogPoints);
  EXPECT_EQ(es[5]->values.points[2], 1000);
  EXPECT_EQ(es[10]->kind, DataLogRanges);
  // Above 32767: the same 16-bit value however it was spelt.
  EXPECT_EQ(es[10]->values.values[1], 40000);
  EXPECT_EQ(es[10]->values.values[2], 40000);
  DataLogSensor *s = DataLogGetSensor(r.log.get(), 1);
  EXPECT_EQ(s->height, 300);
}

TEST(DataLog, FileFormats)
{
  fwtest::TempDir dir;
  // Not a scan log: read as a sequence of "2D-Scan" records.
  std::string record =
      "2D-Scan\nRobotPos: 0 0 0\nNumPoints: 3\nDATA\n0 1000\n0.01 1000\n0.02 1000\n";
  ReadLog r = readLogText(record + record);
  EXPECT_EQ(r.log->format, 0);
  EXPECT_EQ(r.scans.size(), 2u);
  r = readLogText("");
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.scans.size(), 0u);
  // Messages name the line of the file, blank lines before the first
  // record included, not the line of the record.
  r = readLogText("\n# two records\n" + record +
                  "2D-Scan\nColour: blue\nNumPoints: 3\nDATA\n0 1000\nbroken\n0.02 1000\n");
  EXPECT_EQ(r.scans.size(), 1u);
  EXPECT_EQ(r.printed.err, "Unknown (line 11): 'Colour: blue' (ignored)\n"
                           "Invalid point (line 15): 'broken'\n");

  r = readLogText("  \nLaserOdometryLog with more words\n" + CONF1 + "\n" + rangeLine(1, 5, 1000) +
                  "\n");
  EXPECT_EQ(r.log->format, 1);
  EXPECT_EQ(r.scans.size(), 1u);

  r = readLogText("LaserOdometry\nrobot: 1 2 3\n");
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(r.printed.err, "Invalid format on line 1: 'LaserOdometry'\n");
  r = readLogText("L");
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(r.printed.err, "Invalid format on line 1: 'L'\n");

  r = readLog(dir.file("missing.2d"));
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(r.printed.err,
            "Unable to open '" + dir.file("missing.2d") + "': No such file or directory\n");

  // A log without a file.
  LogPtr empty(DataLogNew(nullptr));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->laserMask, 2u);
  EXPECT_EQ(DataLogReadScan(empty.get()), nullptr);
  EXPECT_EQ(DataLogReadScan(nullptr), nullptr);
  DataLogFree(nullptr);
}

TEST(DataLog, BadInput)
{
  std::string intel = fwtest::readAll(dataFile("intel.log"));
  ASSERT_GT(intel.size(), 100000u);

  // Cut in the middle of a range line: that line is reported, the rest read.
  size_t cut = intel.find("lidar1:", intel.size() / 2) + 300;
  ReadLog r = readLogText(intel.substr(0, cut), 255);
  ASSERT_TRUE(r.opened);
  EXPECT_GT(r.scans.size(), 400u);
  EXPECT_LT(r.scans.size(), 910u);
  EXPECT_EQ(countOf(r.printed.err, "Incomplete entry"), 1u);

  // Binary garbage, with and without the scan log's first line.
  std::mt19937 rng(7);
  std::string garbage(200000, '\0');
  for (char &c : garbage)
    c = static_cast<char>(rng() & 0xff);
  for (const std::string &text : {garbage, "LaserOdometryLog\n" + garbage})
  {
    r = readLogText(text, 255);
    for (const ScanPtr &s : r.scans)
      EXPECT_GE(s->count, 0);
  }
  // A zero byte inside a line: the line is kept whole.
  std::string withZero = "lidar1: 12" + std::string(1, '\0') + "00 1 2 3 4\n";
  r = readLogText("LaserOdometryLog\n" + CONF1 + "\n" + withZero, 255);
  EXPECT_EQ(r.scans.size(), 0u);
  EXPECT_NE(r.printed.err.find("Incomplete entry, line 3: 1 of 5 readings"), std::string::npos);
  ASSERT_EQ(entries(r.log.get()).size(), 2u);
  EXPECT_EQ(std::string(entries(r.log.get())[1]->text.line, entries(r.log.get())[1]->text.length),
            withZero);

  // A 100,000-character line is one line, not many.
  std::string longLine = "comment-like text without a known start:" + std::string(100000, 'x');
  r = readLogText(logText({longLine, "robot: 1 2 3"}));
  EXPECT_EQ(countOf(r.printed.err, "Unknown entry"), 1u);
  ASSERT_EQ(entries(r.log.get()).size(), 2u);
  EXPECT_EQ(entries(r.log.get())[0]->text.length, longLine.size() + 1);
  EXPECT_EQ(entries(r.log.get())[1]->kind, DataLogRobot);

  // A long range line: 30,000 beams in one line of about 150,000 characters.
  std::string wide = "lidar1conf: -180 180 30000\nrobot: 0 0 0\nlidar1:";
  for (int i = 0; i < 30000; ++i)
    wide += " 1500";
  r = readLogText("LaserOdometryLog\n" + wide + "\n");
  ASSERT_EQ(r.scans.size(), 1u);
  EXPECT_EQ(r.scans[0]->count, 30000);
}

// ---- the corrected log ----

// The robot pose entries of a log, in order.
std::vector<Pose> robotPoses(DataLog *log)
{
  std::vector<Pose> out;
  for (DataLogEntry *e : entries(log))
    if (e->kind == DataLogRobot)
      out.push_back({e->robot.x, e->robot.y, e->robot.th});
  return out;
}

TEST(CorrectedLog, LinesComeBackAsReadWithValuesAboveTheSignedRange)
{
  // Ranges and reflectances above 32767 (65535 is "no echo" in many logs)
  // must read back equal; the corrected flag says what the poses are.
  const std::string text =
      logText({"# a comment", CONF1, "time: 1.5", "robot: 100 -200 45.50 300 -2.25",
               "reflector1: 0 40000 65535 32768 7", "lidar1: 65535 40000 32768 32767 1000",
               "SomethingElse: kept as it was", "loop: start hall",
               "lidar1: 1000 1001 1002 1003 1004", "loop: stop hall"});
  fwtest::TempDir dir;
  ReadLog r = readLog(dir.write("in.log", text), 255);
  ASSERT_TRUE(r.opened);
  std::string path = dir.file("out.log");
  ASSERT_TRUE(DataLogSave(r.log.get(), nullptr, 0, path.c_str()));
  std::vector<std::string> want = linesOfText(text), got = linesOfText(fwtest::readAll(path));
  want.insert(want.begin() + 1, "# Created by Scanforge. Robot poses unchanged, Scans unchanged.");
  EXPECT_EQ(got, want);

  std::vector<Scan *> scans;
  for (const ScanPtr &s : r.scans)
    scans.push_back(s.get());
  for (int twice = 0; twice < 2; ++twice)
    DataLogCorrect(r.log.get(), scans.data(), static_cast<int>(scans.size()));
  ASSERT_TRUE(DataLogSave(r.log.get(), nullptr, 0, path.c_str()));
  EXPECT_EQ(linesOfText(fwtest::readAll(path))[1],
            "# Created by Scanforge. Robot poses corrected, Scans unchanged.");
  EXPECT_FALSE(DataLogSave(r.log.get(), nullptr, 0, nullptr));
}

TEST(CorrectedLog, NumbersBeyondTheBeamCountAreKeptInPlace)
{
  // The reader takes as many readings as the sensor has beams and ignores
  // what follows; the corrected log still carries it, as it was written.
  struct Case
  {
    const char *what;
    std::string line; // read as a data line of a configured sensor
    std::string out;  // as the corrected log writes it
  } cases[] = {
      {"range line", "lidar1: 1000 1001 1002 1003 1004 1005 1006",
       "lidar1: 1000 1001 1002 1003 1004 1005 1006"},
      {"reflectances", "reflector1: 0 40000 7 7 7 99", "reflector1: 0 40000 7 7 7 99"},
      {"point line", "scan2: 100 0 0 200 7 8 9", "scan2: 100 0 0 200 7 8 9"},
      {"spelling of the kept part", "lidar1: -1 +5 1 1 1\t70000  -1.5e3 x ",
       "lidar1: 65535 5 1 1 1\t70000  -1.5e3 x "},
      {"line end", "lidar1: 1 1 1 1 1 8\r", "lidar1: 1 1 1 1 1 8"},
      {"nothing beyond", "lidar1: 1 1 1 1 1", "lidar1: 1 1 1 1 1"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string text = logText({CONF1, "scan2conf: -90 90 2", "robot: 100 -200 45", c.line,
                                      "robot: 150 -200 45", rangeLine(1, 5, 1000) + " 17"});
    fwtest::TempDir dir;
    ReadLog r = readLog(dir.write("in.log", text), 255);
    ASSERT_TRUE(r.opened);
    ASSERT_NE(entries(r.log.get())[3]->kind, DataLogText);
    std::vector<Scan *> scans;
    for (const ScanPtr &s : r.scans)
    {
      s->pose.pose.x += 10;
      scans.push_back(s.get());
    }
    DataLogCorrect(r.log.get(), scans.data(), static_cast<int>(scans.size()));
    std::string path = dir.file("out.log");
    ASSERT_TRUE(DataLogSave(r.log.get(), nullptr, 0, path.c_str()));
    std::vector<std::string> got = linesOfText(fwtest::readAll(path));
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[5], c.out);
    EXPECT_EQ(got[7], rangeLine(1, 5, 1000) + " 17");

    // Read again and written again, the corrected log comes back as it is
    // (below a header line of its own).
    ReadLog again = readLog(path, 255);
    std::string second = dir.file("again.log");
    ASSERT_TRUE(DataLogSave(again.log.get(), nullptr, 0, second.c_str()));
    std::vector<std::string> back = linesOfText(fwtest::readAll(second));
    ASSERT_EQ(back.size(), got.size() + 1);
    back.erase(back.begin() + 1);
    EXPECT_EQ(back, got);
  }
}

TEST(CorrectedLog, PoseThatIsNotANumberFailsTheSave)
{
  // A registration gone wrong gives a pose that is not a number; the log
  // reader would skip such a robot line and read the scans after it at the
  // pose before.
  const std::string text =
      logText({CONF1, "robot: 100 -200 45 300 -2", "lidar1: 1000 1001 1002 1003 1004"});
  fwtest::TempDir dir;
  ReadLog r = readLog(dir.write("in.log", text), 255);
  ASSERT_TRUE(r.opened);
  std::string path = dir.write("out.log", "the old log\n");
  for (int field = 0; field < 3; ++field)
  {
    for (DataLogEntry *e : entries(r.log.get()))
      if (e->kind == DataLogRobot)
      {
        e->robot = DataLogRobotPose{};
        e->robot.hasSpeeds = 1;
        (field == 0 ? e->robot.y : field == 1 ? e->robot.th : e->robot.turnRate) = NAN;
      }
    Printed printed =
        capture([&] { EXPECT_FALSE(DataLogSave(r.log.get(), nullptr, 0, path.c_str())); });
    EXPECT_NE(printed.err.find("not a number"), std::string::npos) << field;
    EXPECT_EQ(fwtest::readAll(path), "the old log\n");
  }
}

TEST(CorrectedLog, PosesBetweenScansFollowTheCorrectionAlongThePath)
{
  // Scans at 0 and 1000 mm along x; a pose halfway between them. The
  // second scan is registered 200 mm to the left: the halfway pose takes
  // half of that, the one after the last scan moves rigidly with it.
  fwtest::TempDir dir;
  ReadLog r = readLog(
      dir.write("in.log", logText({CONF1, "robot: 0 0 0", rangeLine(1, 5, 1000), "robot: 500 0 0",
                                   "robot: 1000 0 0", rangeLine(1, 5, 1000), "robot: 1500 0 0"})),
      255);
  ASSERT_EQ(r.scans.size(), 2u);
  r.scans[1]->pose.pose = {1000, 200, 0};
  Scan *scans[] = {r.scans[0].get(), r.scans[1].get()};
  DataLogCorrect(r.log.get(), scans, 2);
  std::vector<Pose> p = robotPoses(r.log.get());
  ASSERT_EQ(p.size(), 4u);
  const double want[][2] = {{0, 0}, {500, 100}, {1000, 200}, {1500, 200}};
  for (size_t i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(p[i].x, want[i][0], 1e-6) << i;
    EXPECT_NEAR(p[i].y, want[i][1], 1e-6) << i;
  }
}

TEST(CorrectedLog, ScanMissingFromTheRegisteredOnesLeavesTheLaterScansCorrected)
{
  // Four scans; the mapper kept all but the second. The poses logged with
  // the third and fourth still go onto their registered poses.
  fwtest::TempDir dir;
  std::vector<std::string> lines = {CONF1};
  for (int i = 0; i < 4; ++i)
  {
    lines.push_back("robot: " + std::to_string(1000 * i) + " 0 0");
    lines.push_back(rangeLine(1, 5, 1000));
  }
  ReadLog r = readLog(dir.write("in.log", logText(lines)), 255);
  ASSERT_EQ(r.scans.size(), 4u);
  for (int i = 0; i < 4; ++i)
    r.scans[static_cast<size_t>(i)]->pose.pose = {1000.0 * i, 100.0 * i, 0.01 * i};
  Scan *kept[] = {r.scans[0].get(), r.scans[2].get(), r.scans[3].get()};
  Printed printed = capture([&] { DataLogCorrect(r.log.get(), kept, 3); });
  EXPECT_NE(printed.err.find("scan 2 is not among the registered scans"), std::string::npos)
      << printed.err;
  std::vector<Pose> p = robotPoses(r.log.get());
  ASSERT_EQ(p.size(), 4u);
  for (int i : {0, 2, 3})
  {
    EXPECT_NEAR(p[static_cast<size_t>(i)].x, 1000.0 * i, 1e-6) << i;
    EXPECT_NEAR(p[static_cast<size_t>(i)].y, 100.0 * i, 1e-6) << i;
    EXPECT_NEAR(p[static_cast<size_t>(i)].th, 0.01 * i, 1e-12) << i;
  }
  // The pose of the missing scan lies on the correction between its
  // neighbours.
  EXPECT_NEAR(p[1].y, 100, 1);
}

} // namespace
