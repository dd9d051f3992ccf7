// The areas inside the built editor: where the configurator's scan finds them
// and what they hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/config_areas.h"
#include "common/locate.h"

namespace kv {
namespace {

std::vector<uint8_t> ReadAll(const char* path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

TEST(EditorImage, ScanFindsTheDefaultAreas) {
  std::vector<uint8_t> file = ReadAll(KV_EDITOR);
  ASSERT_GT(file.size(), 80000u) << KV_EDITOR;
  AreaLocation loc = LocateAreas(file);
  ASSERT_EQ(LocateStatus::Ok, loc.Status);
  EXPECT_EQ(kSettingsVersion, loc.Version);
  constexpr ConfigAreas defaults = DefaultConfigAreas();
  // The options area holds no letters of the later markers, so each area is
  // found at its own first byte and the three lie in order.
  EXPECT_EQ(loc.Options + static_cast<long>(sizeof(OptionsArea)), loc.Keys);
  EXPECT_EQ(loc.Keys + static_cast<long>(sizeof(KeysArea)), loc.Help);
  ASSERT_LE(loc.Help + sizeof(HelpArea), file.size());
  EXPECT_EQ(0, std::memcmp(&file[loc.Options], &defaults.Options, sizeof(OptionsArea)));
  EXPECT_EQ(0, std::memcmp(&file[loc.Keys], &defaults.Keys, sizeof(KeysArea)));
  EXPECT_EQ(0, std::memcmp(&file[loc.Help], &defaults.Help, sizeof(HelpArea)));
  // Only zeros lie between the scan's start and the areas.
  for (long i = kAreaScanStart; i < loc.Options; ++i) ASSERT_EQ(0, file[i]) << i;
}

}  // namespace
}  // namespace kv
