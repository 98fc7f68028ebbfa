#pragma once
// The installation's folders and database paths by kind code ("TD", "EXE",
// "B", "TB", ...), built from the section KOVA of KOVA.INI.
#include <string>

#include "config/pasta_configuracao.h"
#include "platform/ini_file.h"

namespace kova::config {

// The keys of section KOVA that the kinds are built from, after their defaults.
struct ChavesKova {
  std::string Ano, Servidor, ServidorFOTOS, ServidorESQUEMA, SO_Servidor;
  std::string Caminho_Base_Dados, Caminho_Base_Fotos, Caminho_Base_Dados_ESQUEMA;
  std::string Diretorio_Servidor, Diretorio_Servidor_ESQUEMA, Diretorio_Servidor_FOTOS;
};

// Reads the keys and applies the defaults (`Caminho_Base_Dados_ESQUEMA` from
// the base folder cut after "KOVA_8", the ESQUEMA/FOTOS servers and folders
// from `Servidor` and `Diretorio_Servidor`). `separador` as in CaminhoPorTipo.
ChavesKova LeChavesKova(const platform::IniFile& kovaIni, char separador = '/');

// The path of a kind code (any letter case) for these keys; `separador` is the
// local folder separator. Server mode when `Servidor` is set. Creates the
// folders that some kinds need; raises errors::Erro when one cannot be created
// and errors::ErroConversao for a year or number suffix that is not a number.
// Unknown codes give an empty text in server mode.
std::string CaminhoPorTipo(const std::string& tipo, const ChavesKova& chaves, char separador = '/');
// Reads KOVA.INI from the configuration folder on every call.
std::string CaminhoPorTipo(const std::string& tipo, const Local& local);

// The text cut after its last folder named "KOVA_8" (any case); a name that
// only contains it ("KOVA_8_ANTIGO") does not count. With "\" the suite writes
// "KOVA_8" in upper case; elsewhere names are case-sensitive and keep their spelling.
std::string CortaKova8(const std::string& caminho, char separador = '/');

}  // namespace kova::config
