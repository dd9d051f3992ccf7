// The editor's own copy of the configuration areas, lying byte for byte in its
// executable where the configurator finds and rewrites them.
#pragma once

#include <cstdint>

#include "common/config_areas.h"

namespace kv {

// The leading zeros put the areas beyond file byte 75000 wherever the section
// starts, with nothing but zeros between that byte and the areas.
struct ConfigImage {
  uint8_t Pad[kAreaScanStart];
  ConfigAreas Areas;
};
static_assert(offsetof(ConfigImage, Areas) == kAreaScanStart);

// The areas as they are in the running executable's file image; read through
// an opaque pointer, so values the configurator wrote are the ones seen. In a
// program built without kv_embed_config_areas: the defaults.
ConfigAreas LoadEmbeddedConfigAreas();

}  // namespace kv
