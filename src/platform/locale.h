#pragma once
// The process runs with a UTF-8 character-type locale: libarchive converts
// entry names through it, and accented names fail under "C".
#include <string>

namespace kova::platform {

// Keeps the environment's LC_CTYPE when it is already UTF-8, otherwise switches
// to a UTF-8 one (C.UTF-8 first). Idempotent; true when LC_CTYPE is UTF-8 afterwards.
bool GaranteLocaleUtf8();

// The short name of a week day (0 = Sunday) in the environment's time locale
// ("seg", "sáb" in Portuguese, "Mon" in English), in that locale's encoding.
std::string NomeCurtoDoDia(int diaSemana);

}  // namespace kova::platform
