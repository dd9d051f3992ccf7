#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/config_areas.h"
#include "common/locate.h"

namespace kv {
namespace {

// A file of zeros up to 75000, then the given bytes.
std::vector<uint8_t> FileWith(const std::string& tail, long start = kAreaScanStart) {
  std::vector<uint8_t> f(start, 0);
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}

const std::string kOpt("OPT\0\xd3\x00", 6);  // version 211
const std::string kMap("MAP\0", 4);
const std::string kHlp("HLP\0", 4);

TEST(Locate, FindsTheFirstOfEachMarker) {
  auto f = FileWith("xx" + kOpt + "ab" + kMap + "MAP" + kHlp + "OPT");
  AreaLocation loc = LocateAreas(f);
  EXPECT_EQ(LocateStatus::Ok, loc.Status);
  EXPECT_EQ(kAreaScanStart + 2, loc.Options);
  EXPECT_EQ(kAreaScanStart + 10, loc.Keys);
  EXPECT_EQ(kAreaScanStart + 17, loc.Help);
  EXPECT_EQ(211, loc.Version);
}

TEST(Locate, MarkersBeforeTheStartAreIgnored) {
  std::vector<uint8_t> f(kAreaScanStart, 0);
  std::string early = kOpt + kMap + kHlp;
  std::copy(early.begin(), early.end(), f.begin() + kAreaScanStart - 20);
  EXPECT_EQ(LocateStatus::MissingMarker, LocateAreas(f).Status);
  // A marker that starts at 74999 is not read from its first letter.
  EXPECT_EQ(0, LocateAreas(FileWith(kOpt + kMap + kHlp, kAreaScanStart - 1)).Options);
}

TEST(Locate, NonContinuingBytesAreConsumed) {
  struct Case {
    std::string tail;
    long options;  // offset from 75000, -1 = not found
  } cases[] = {
      {"OPOPT" + kOpt.substr(3), -1},       // the second O is consumed as the byte after OP
      {"OPOPTOPT" + kOpt.substr(3), 5},     // a later OPT is found
      {"OOPT" + kOpt.substr(3), -1},        // the second O is consumed after the first
      {"OXOPT" + kOpt.substr(3), 2},
      {"MOPT" + kOpt.substr(3), -1},        // O consumed as the letter after M
  };
  for (const Case& c : cases) {
    AreaLocation loc = LocateAreas(FileWith(c.tail + kMap + kHlp));
    EXPECT_EQ(c.options < 0 ? 0 : kAreaScanStart + c.options, loc.Options) << c.tail;
  }
  // MAP right behind OPT's version word is still seen; "HHLP" loses the help marker.
  AreaLocation loc = LocateAreas(FileWith(kOpt + kMap + "HHLP"));
  EXPECT_EQ(kAreaScanStart + 6, loc.Keys);
  EXPECT_EQ(0, loc.Help);
  EXPECT_EQ(LocateStatus::MissingMarker, loc.Status);
}

TEST(Locate, OnlyTheLettersAreMatchedNotTheNul) {
  AreaLocation loc = LocateAreas(FileWith(kOpt + "MAPX" + kHlp));
  EXPECT_EQ(LocateStatus::Ok, loc.Status);
  EXPECT_EQ(kAreaScanStart + 6, loc.Keys);
}

TEST(Locate, VersionMismatchStopsTheScan) {
  AreaLocation loc = LocateAreas(FileWith(std::string("OPT\0\xd2\x00", 6) + kMap + kHlp));
  EXPECT_EQ(LocateStatus::VersionMismatch, loc.Status);
  EXPECT_EQ(210, loc.Version);
  EXPECT_EQ(0, loc.Keys);
  // The file ends inside the version word.
  EXPECT_EQ(LocateStatus::MissingMarker, LocateAreas(FileWith(kMap + kHlp + std::string("OPT\0\xd3", 5))).Status);
}

TEST(Locate, ShortOrMissingFiles) {
  std::vector<uint8_t> small(74000, 0);
  std::string all = kOpt + kMap + kHlp;
  std::copy(all.begin(), all.end(), small.begin() + 100);
  EXPECT_EQ(LocateStatus::MissingMarker, LocateAreas(small).Status);
  EXPECT_EQ(LocateStatus::MissingMarker, LocateAreas({}).Status);
  EXPECT_EQ(LocateStatus::CannotOpen, LocateAreasInFile("/nonexistent/dir/KVCGA").Status);
}

TEST(Locate, FromAFileOnDisk) {
  std::string path = ::testing::TempDir() + "locate_test.bin";
  auto f = FileWith(kOpt + kMap + kHlp);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
  AreaLocation loc = LocateAreasInFile(path);
  EXPECT_EQ(LocateStatus::Ok, loc.Status);
  EXPECT_EQ(kAreaScanStart + 10, loc.Help);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kv
