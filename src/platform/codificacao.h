#pragma once
// Windows-1252 <-> UTF-8, the one conversion module used at every boundary
// with files and records shared with the suite's Windows programs.
#include <string>
#include <string_view>

namespace kova::platform {

// Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D (undefined in Windows-1252) map to the C1
// control of the same number, so that every byte round trips.
std::string Win1252ParaUtf8(std::string_view win1252);
// Characters without a Windows-1252 form become '?'; invalid UTF-8 bytes are
// taken as Windows-1252 bytes. Never fails.
std::string Utf8ParaWin1252(std::string_view utf8);
bool Utf8Valido(std::string_view texto);
// UTF-8 text as is when valid, otherwise read as Windows-1252.
std::string ParaUtf8(std::string_view texto);

// UTF-8 <-> UTF-16 code units (the 16-bit characters of the suite's strings).
// Invalid UTF-8 bytes become the code unit of the same value; a lone
// surrogate becomes U+FFFD.
std::u16string Utf8ParaUtf16(std::string_view utf8);
std::string Utf16ParaUtf8(std::u16string_view utf16);

}  // namespace kova::platform
