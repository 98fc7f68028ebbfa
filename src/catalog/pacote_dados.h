#pragma once
// The client-dataset XML data packet that holds the version catalog
// ("versao.xml"): DATAPACKET / METADATA / FIELDS / FIELD and ROWDATA / ROW.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/registro_catalogo.h"

namespace kova::catalog {

// Reads every row. Windows-1252 bytes (declared or not) are converted to UTF-8;
// a valid UTF-8 packet stays as it is. Unknown fields, RowState, PARAMS and
// missing attributes (empty values) are tolerated. Throws errors::Erro for a file
// that cannot be read or is not a data packet, errors::ErroConversao for a value
// that does not parse or is out of range (kLimites); every message names
// `origem`. With `recusas`, a row with such a value is skipped instead and the
// message (naming the row and the field) goes there.
// The rows of a packet of the usual form are built from the file `tamanhoBloco`
// bytes at a time; the result does not depend on it.
inline constexpr std::size_t kTamanhoBloco = 1 << 20;
std::vector<RegistroCatalogo> LePacote(const std::filesystem::path& arquivo,
                                       std::vector<std::string>* recusas = nullptr,
                                       std::size_t tamanhoBloco = kTamanhoBloco);
// The largest catalog file read: a regular file only, never through a link.
inline constexpr std::uint64_t kTamanhoMaximoPacote = 256ull << 20;
// The rows are parsed `tamanhoParte` bytes at a time where the packet allows it
// (0: the whole packet at once); the result does not depend on it.
inline constexpr std::size_t kTamanhoParte = 256 * 1024;
std::vector<RegistroCatalogo> LePacoteTexto(std::string bytes, const std::string& origem,
                                            std::vector<std::string>* recusas = nullptr,
                                            std::size_t tamanhoParte = kTamanhoParte);

// Ranges of the numeric fields: sizes in kilobytes (up to about 1 TiB), versions
// of up to 20 digits.
inline constexpr double kTamanhoMaximoKb = 1e9;
inline constexpr double kVersaoMaxima = 1e20;

// The packet in UTF-8 with its declaration; empty dates are left out (null).
std::string GeraPacote(const std::vector<RegistroCatalogo>& registros);
void EscrevePacote(const std::filesystem::path& arquivo, const std::vector<RegistroCatalogo>& registros);

// Field value forms of the packet: "YYYYMMDD", "HH:MM:SSmmm", "YYYYMMDDTHH:MM:SSmmm".
std::string FormataDataPacote(const platform::DataHora& d);
std::string FormataHoraPacote(const platform::DataHora& d);
std::string FormataDataHoraPacote(const platform::DataHora& d);

}  // namespace kova::catalog
