#pragma once
// The updater's own settings: downloadftp.ini (section LOCAL) and proxi.txt,
// both beside the program, and the "Arquivos em:" folder rules.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ini_file.h"

namespace kova::config {

// "Arquivos em:" choice (key TIPO).
enum class ArquivosEm { Local = 0, Servidor = 1, Outros = 2 };

// downloadftp.ini, section LOCAL, with the defaults of a first start.
struct ConfiguracaoDownload {
  int tipo = 0;                          // TIPO: ArquivosEm as a number
  std::string caminho;                   // CAMINHO: `pasta` stored for "Outros"
  std::string definicao;                 // DEFINICAO: `CAMINHO_ESQUEMA` stored for "Outros"
  std::string estado;                    // ESTADO: "TODOS", a state code or empty
  bool passivo = false;                  // PASSIVE_FTP
  bool acelerador = true;                // ACELERADOR
  bool descompactaInstaladores = false;  // DESCOMPACTA_INSTALADORES
  int servidor = 0;                      // SERVIDOR_FTP_1: 0 primary, anything else secondary

  bool operator==(const ConfiguracaoDownload&) const = default;
};

// Reads the keys in the window's order into `c`. A TIPO or SERVIDOR_FTP_1 that is
// not a whole number, or a PASSIVE_FTP that is neither a number nor "True"/"False",
// raises ErroConversao; the keys read before it keep their new values in `c`.
// `padraoCaminho` is the program folder, `padraoDefinicao` CaminhoPorTipo("TD").
void LeDownloadFtp(const platform::IniFile& ini, ConfiguracaoDownload& c, const std::string& padraoCaminho,
                   const std::string& padraoDefinicao);
// What the window writes when it closes (every key but ESTADO).
void GravaDownloadFtp(platform::IniFile& ini, const ConfiguracaoDownload& c);
// The state filter, written at the start of every check.
void GravaEstado(platform::IniFile& ini, const std::string& estado);

// proxi.txt: one value per line, Windows-1252, CR LF.
struct ConfiguracaoProxy {
  std::string servidor, porta, usuario, senha;
  bool ftp = false;  // fifth line exactly "DOWNLOADFTP"
};

// A missing file is created empty and gives empty values.
ConfiguracaoProxy LeProxi(const std::filesystem::path& arquivo);
void GravaProxi(const std::filesystem::path& arquivo, const ConfiguracaoProxy& p);

// The two working folders, each with its trailing separator.
struct Pastas {
  std::string pasta;            // "Arquivos atualizados em:"
  std::string CAMINHO_ESQUEMA;  // "Definição de tabelas em:"
};

// What the folder rules ask of the suite configuration.
struct FontePastas {
  std::string pastaPrograma;                                      // with separator
  std::function<std::string(const std::string&)> caminhoPorTipo;  // CaminhoPorTipo
  std::function<std::string()> camexe;                            // COFIG/CAMEXE of KOVA.INI
};

// Folders of a choice at show time, each with its final separator; "Outros"
// takes the stored CAMINHO/DEFINICAO, and an empty one raises errors::Erro.
Pastas PastasDaEscolha(const ConfiguracaoDownload& c, const FontePastas& f);

// A folder chosen in the picker: a separator appended when missing.
std::string ComSeparador(const std::string& pasta);

}  // namespace kova::config
