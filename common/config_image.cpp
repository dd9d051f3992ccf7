#include "common/config_image.h"

namespace kv {

// The linker fragment places .kvconfig before the program's code, early in the
// file, so no bytes of code or other data lie between byte 75000 and the areas.
__attribute__((section(".kvconfig"), used)) constinit const ConfigImage kConfigImage = {{}, DefaultConfigAreas()};

ConfigAreas LoadEmbeddedConfigAreas() {
  const ConfigAreas* p = &kConfigImage.Areas;
  // The compiler must not fold the defaults in: the file may have been rewritten.
  asm volatile("" : "+r"(p));
  return *p;
}

}  // namespace kv
