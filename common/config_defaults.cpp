#include "common/config_image.h"

namespace kv {

// Programs linked without the embedded image (unit tests, tools) see the
// defaults; kv_embed_config_areas links the real one, which takes precedence.
__attribute__((weak)) ConfigAreas LoadEmbeddedConfigAreas() { return DefaultConfigAreas(); }

}  // namespace kv
