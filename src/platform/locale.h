#pragma once
// The process runs with a UTF-8 character-type locale: libarchive converts
// entry names through it, and accented names fail under "C".

namespace kova::platform {

// Keeps the environment's LC_CTYPE when it is already UTF-8, otherwise switches
// to a UTF-8 one (C.UTF-8 first). Idempotent; true when LC_CTYPE is UTF-8 afterwards.
bool GaranteLocaleUtf8();

}  // namespace kova::platform
