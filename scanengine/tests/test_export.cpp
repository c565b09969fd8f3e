#include "ScanTestUtil.h"

#include "fwtesting/TestUtil.h"

using namespace scantest;

namespace
{

TEST(WorldFile, KnownLinesReadBack)
{
  fwtest::TempDir dir;
  LinesPtr ls = linesOf({lineOf(-1200.4, 300, 2500, 300), lineOf(2500, 300, 2500, 4100.6),
                         lineOf(100, -750.2, 90, 2000)});
  std::string path = dir.file("map.world");
  ASSERT_TRUE(WorldFileSave(ls.get(), path.c_str()));
  std::vector<std::string> rows = linesOfText(fwtest::readAll(path));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "# Created by Zarvek's Scanforge.");
  EXPECT_EQ(rows[1], "origin -1200 -750"); // the exact smallest coordinates, no margin
  EXPECT_EQ(rows[2], "width 3700");
  EXPECT_EQ(rows[3], "height 4851");
  EXPECT_EQ(rows[4], "-1200 300 2500 300");
  EXPECT_EQ(rows[5], "2500 300 2500 4101");
  EXPECT_EQ(rows[6], "100 -750 90 2000");

  // No lines: no rows.
  LinesPtr none(LineScanNew(nullptr, 0));
  ASSERT_TRUE(WorldFileSave(none.get(), path.c_str()));
  EXPECT_EQ(fwtest::readAll(path),
            "# Created by Zarvek's Scanforge.\norigin 0 0\nwidth 0\nheight 0\n");

  // "-" is the standard output.
  Printed p = capture([&] { EXPECT_TRUE(WorldFileSave(none.get(), "-")); });
  EXPECT_EQ(p.out, fwtest::readAll(path));
}

TEST(WorldFile, Failures)
{
  fwtest::TempDir dir;
  Printed p = capture([&] { EXPECT_FALSE(WorldFileSave(nullptr, dir.file("a").c_str())); });
  EXPECT_EQ(p.err, "lineScans NULL, file not saved.\n");
  LinesPtr ls = linesOf({lineOf(0, 0, 1, 1)});
  p = capture([&] { EXPECT_FALSE(WorldFileSave(ls.get(), dir.file("no/such/dir").c_str())); });
  EXPECT_EQ(p.err, "ifopen world file: No such file or directory\n");
  p = capture([&] { EXPECT_FALSE(DxfFileSave(nullptr, 0, ls.get(), nullptr, 1)); });
  EXPECT_EQ(p.err, "ifopen world file: Invalid argument\n");
  EXPECT_EQ(dir.entries(), 0u);
}

// ---- DXF, read by an independent reader ----

struct DxfLine
{
  std::string layer;
  double x1, y1, x2, y2;
};

struct Drawing
{
  bool read = false;
  double extMin[2] = {NAN, NAN}, extMax[2] = {NAN, NAN};
  std::vector<DxfLine> lines;
};

Drawing readDxf(const std::string &path)
{
  Drawing d;
  std::string python = FW_SYSTEM_PYTHON;
  EXPECT_FALSE(python.empty()) << "no /usr/bin/python3: run scripts/deps";
  if (python.empty())
    return d;
  Ran ran = runProgram({python, FW_DXF_READER, path});
  EXPECT_EQ(ran.status, 0) << "the DXF reader failed (python3-ezdxf missing? run scripts/deps)";
  std::istringstream in(ran.out);
  size_t count = 0;
  for (std::string word; in >> word;)
  {
    if (word == "$EXTMIN")
      in >> d.extMin[0] >> d.extMin[1];
    else if (word == "$EXTMAX")
      in >> d.extMax[0] >> d.extMax[1];
    else if (word == "LINES")
      in >> count;
    else if (word == "LINE")
    {
      DxfLine l;
      in >> l.layer >> l.x1 >> l.y1 >> l.x2 >> l.y2;
      d.lines.push_back(l);
    }
  }
  d.read = ran.status == 0 && count == d.lines.size();
  return d;
}

TEST(DxfFile, ReadBackInMetresFromTheLowerLeftPoint)
{
  fwtest::TempDir dir;
  // The lowest, leftmost scan point is (-2000, -1000): the origin.
  ScanPtr a(scanOf({{-2000, 500}, {0, 0}})), b(scanOf({{300, -1000}, {4000, 4000}}));
  Scan *scans[] = {a.get(), b.get()};
  // The first joins the second (1.5 m long): a connector; the second joins
  // the third (0.3 m): none.
  LinesPtr ls = linesOf(
      {lineOf(0, 0, 3000, 0, 1), lineOf(3100, 100, 3100, 1600, 2), lineOf(3000, 1700, 2700, 1700)});
  std::string path = dir.file("map.dxf");
  ASSERT_TRUE(DxfFileSave(scans, 2, ls.get(), path.c_str(), 1000));
  std::string text = fwtest::readAll(path);
  const std::string head = "999\n DXF by Plotvane\n0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n";
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(text.compare(0, head.size(), head), 0);
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  Drawing d = readDxf(path);
  ASSERT_TRUE(d.read);
  const DxfLine expected[] = {
      {"1", 2, 1, 5, 1}, {"1", 5, 1, 5.1, 1.1}, {"1", 5.1, 1.1, 5.1, 2.6}, {"1", 5, 2.7, 4.7, 2.7}};
  ASSERT_EQ(d.lines.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.lines[i].layer, expected[i].layer);
    EXPECT_NEAR(d.lines[i].x1, expected[i].x1, 1e-9);
    EXPECT_NEAR(d.lines[i].y1, expected[i].y1, 1e-9);
    EXPECT_NEAR(d.lines[i].x2, expected[i].x2, 1e-9);
    EXPECT_NEAR(d.lines[i].y2, expected[i].y2, 1e-9);
  }
  EXPECT_NEAR(d.extMin[0], 2, 1e-9);
  EXPECT_NEAR(d.extMin[1], 1, 1e-9);
  EXPECT_NEAR(d.extMax[0], 5.1, 1e-9);
  EXPECT_NEAR(d.extMax[1], 2.7, 1e-9);

  // Scale 1: millimetres.
  ASSERT_TRUE(DxfFileSave(scans, 2, ls.get(), path.c_str(), 1));
  d = readDxf(path);
  ASSERT_EQ(d.lines.size(), 4u);
  EXPECT_NEAR(d.lines[0].x1, 2000, 1e-9);
  EXPECT_NEAR(d.lines[3].y2, 2700, 1e-9);

  // No lines: no LINE entities.
  LinesPtr none(LineScanNew(nullptr, 0));
  ASSERT_TRUE(DxfFileSave(scans, 2, none.get(), path.c_str(), 1000));
  d = readDxf(path);
  EXPECT_TRUE(d.read);
  EXPECT_EQ(d.lines.size(), 0u);
}

TEST(DxfFile, ScaleThatIsNotPositiveIsRefused)
{
  fwtest::TempDir dir;
  ScanPtr a(scanOf({{0, 0}, {1000, 1000}}));
  Scan *scans[] = {a.get()};
  LinesPtr ls = linesOf({lineOf(0, 0, 1000, 0)});
  std::string path = dir.write("map.dxf", "old drawing");
  for (double scale : {0.0, -1000.0, static_cast<double>(NAN)})
  {
    Printed p =
        capture([&] { EXPECT_FALSE(DxfFileSave(scans, 1, ls.get(), path.c_str(), scale)); });
    EXPECT_NE(p.err.find("is not positive, file not saved."), std::string::npos) << p.err;
    EXPECT_EQ(fwtest::readAll(path), "old drawing");
  }
  EXPECT_EQ(dir.entries(), 1u);
}

// ---- grid cleaning ----

Scan *roomScan(const Pose &at, const std::vector<Wall> &walls)
{
  std::vector<uint16_t> ranges = castRanges(at, 720, -M_PI, M_PI - M_PI / 360, walls);
  PoseGauss robot = {at, Matrix3Zero};
  return ScanFromRanges(720, 1, 0, ranges.data(), nullptr, 0, &robot, 0, 0, nullptr, -M_PI,
                        M_PI - M_PI / 360, 65535, 1.0 / 75);
}

TEST(GridCleaning, MovingObstacleGoesWallsStay)
{
  const std::vector<Wall> walls = {
      {0, 0, 7000, 0}, {7000, 0, 7000, 5000}, {7000, 5000, 0, 5000}, {0, 5000, 0, 0}};
  // A person (a 400 mm box at (3500, 2500)) in the first scan only.
  std::vector<Wall> withPerson = walls;
  for (int k = 0; k < 4; ++k)
  {
    double a0 = k * M_PI / 2 + M_PI / 4, a1 = a0 + M_PI / 2, r = 200 * sqrt(2.0);
    withPerson.push_back(
        {3500 + r * cos(a0), 2500 + r * sin(a0), 3500 + r * cos(a1), 2500 + r * sin(a1)});
  }
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  owned.emplace_back(roomScan({1500, 2500, 0}, withPerson));
  for (int i = 0; i < 20; ++i)
    owned.emplace_back(roomScan({1000.0 + 250 * i, 1500.0 + 100 * (i % 5), 0.1 * i}, walls));
  for (ScanPtr &s : owned)
    scans.push_back(s.get());

  auto near = [](const ScanPoint &p) { return hypot(p.x - 3500, p.y - 2500) < 400; };
  int person = 0, wallsBefore = 0;
  for (Scan *s : scans)
    for (int i = 0; i < s->count; ++i)
      near(ScanPoints(s)[i]) ? ++person : ++wallsBefore;
  ASSERT_GT(person, 20);

  double removed = ScansCleanGrid(scans.data(), static_cast<int>(scans.size()), 100);
  int personAfter = 0, wallsAfter = 0;
  for (Scan *s : scans)
    for (int i = 0; i < s->count; ++i)
      near(ScanPoints(s)[i]) ? ++personAfter : ++wallsAfter;
  EXPECT_EQ(personAfter, 0);
  EXPECT_GT(wallsAfter, 0.97 * wallsBefore);
  EXPECT_NEAR(removed, 1 - static_cast<double>(wallsAfter) / (person + wallsBefore), 1e-12);
  printf("# Scans cleaned, reduction %.2f\n", removed);

  // A single scan is left alone.
  int count = scans[0]->count;
  EXPECT_EQ(ScansCleanGrid(scans.data(), 1, 100), 0);
  EXPECT_EQ(scans[0]->count, count);
}

TEST(GridCleaning, HitsAgainstPasses)
{
  // A point at (550, 50) seen once; k other scans look through its cell at
  // a point behind it. One hit in five passes is too few, in four enough.
  for (int others : {3, 4})
  {
    std::vector<ScanPtr> owned;
    std::vector<Scan *> scans;
    owned.emplace_back(scanOf({{550, 50}}, {50, 50, 0}));
    for (int i = 0; i < others; ++i)
      owned.emplace_back(scanOf({{950, 50}}, {50, 50, 0}));
    for (ScanPtr &s : owned)
      scans.push_back(s.get());
    ScansCleanGrid(scans.data(), static_cast<int>(scans.size()), 100);
    EXPECT_EQ(scans[0]->count, others == 3 ? 1 : 0) << others;
    for (size_t i = 1; i < scans.size(); ++i)
      EXPECT_EQ(scans[i]->count, 1);
  }

  std::unique_ptr<CleanGrid, void (*)(CleanGrid *)> grid(GridNew(0, 0, 0, 100, 10, 10), GridFree);
  ASSERT_TRUE(grid);
  GridTraceLine(grid.get(), 10, 10, 60, 90); // both ends in one cell
  EXPECT_EQ(grid->cells[0][0].passes, 1u);
  EXPECT_EQ(grid->cells[0][0].hits, 1u);
  GridTraceLine(grid.get(), 50, 50, 950, 350); // through (0,0) .. (9,3)
  EXPECT_EQ(grid->cells[0][0].passes, 2u);
  EXPECT_EQ(grid->cells[9][3].hits, 1u);
  int passed = 0;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r)
      passed += grid->cells[c][r].passes > 0;
  EXPECT_EQ(passed, 10);
  EXPECT_EQ(GridCell(grid.get(), -150, 50), nullptr);
  EXPECT_EQ(GridCell(grid.get(), 50, 1000), nullptr);
  EXPECT_EQ(GridCell(grid.get(), 999, 999), &grid->cells[9][9]);
  // A rotated grid: 90 degrees turns x into rows.
  std::unique_ptr<CleanGrid, void (*)(CleanGrid *)> turned(GridNew(0, 0, M_PI / 2, 100, 10, 10),
                                                           GridFree);
  EXPECT_EQ(GridCell(turned.get(), -50, 350), &turned->cells[3][0]);
}

TEST(GridCleaning, SizeIsCheckedBeforeAllocating)
{
  // A 500 m site at 50 mm would be 10^8 cells: cleaned on coarser cells.
  std::vector<ScanPtr> owned;
  std::vector<Scan *> scans;
  owned.emplace_back(scanOf({{0, 0}, {10, 0}, {20, 0}}, {-100, 0, 0}));
  owned.emplace_back(scanOf({{500000, 500000}, {500010, 500000}}, {500000, 499900, 0}));
  for (ScanPtr &s : owned)
    scans.push_back(s.get());
  double removed = -1;
  Printed p = capture([&] { removed = ScansCleanGrid(scans.data(), 2, 50); });
  EXPECT_NE(p.err.find("would need 100020001 cells, cleaning with cells of"), std::string::npos)
      << p.err;
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(scans[0]->count, 3);

  p = capture(
      [&]
      {
        EXPECT_EQ(GridNew(0, 0, 0, 50, 10000, 10000), nullptr);
        EXPECT_EQ(GridNew(0, 0, 0, 50, 0, 10), nullptr);
        EXPECT_EQ(ScansCleanGrid(scans.data(), 2, 0), 0);
      });
  EXPECT_NE(p.err.find("GridNew: a grid of 10000 x 10000 cells of 50 mm is refused"),
            std::string::npos);
  EXPECT_NE(p.err.find("cell size 0 is not positive"), std::string::npos);
}

} // namespace
