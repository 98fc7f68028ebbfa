#include "platform/locale.h"

namespace kova::platform {

// Text reaches the system as UTF-16 at every call and archive names are read
// as UTF-8 from libarchive's wide form: nothing depends on the C locale here.
bool GaranteLocaleUtf8() { return true; }

}  // namespace kova::platform
