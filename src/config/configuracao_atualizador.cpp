/*
 * Reads and writes the updater's own settings: the LOCAL section of downloadftp.ini through
 * IniFile, and proxi.txt as CR LF lines converted between Windows-1252 and UTF-8. PastasDaEscolha
 * turns the stored TIPO into the two working folders, asking FontePastas for the suite paths.
 * ComSeparador then gives each folder its trailing separator.
 */
#include "config/configuracao_atualizador.h"

#include <fstream>
#include <sstream>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/escrita_segura.h"

namespace kova::config {

namespace {

// proxi.txt holds a few short lines.
constexpr std::uint64_t kTamanhoMaximoProxi = 1 << 20;

const char* const kSecao = "LOCAL";

// Drops one trailing CR so CR LF files read like LF ones, then converts from Windows-1252.
std::string SemFimDeLinha(std::string linha) {
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return platform::Win1252ParaUtf8(linha);
}

}  // namespace

void LeDownloadFtp(const platform::IniFile& ini, ConfiguracaoDownload& c, const std::string& padraoCaminho,
                   const std::string& padraoDefinicao) {
  c.estado = ini.ReadString(kSecao, "ESTADO", "");
  // ACELERADOR and DESCOMPACTA_INSTALADORES count only exactly "1" as true. PASSIVE_FTP goes
  // through ParaBooleano instead, and GravaDownloadFtp writes true as "-1".
  c.passivo = ini.ParaBooleano(kSecao, "PASSIVE_FTP", ini.ReadString(kSecao, "PASSIVE_FTP", "0"));
  c.acelerador = ini.ReadString(kSecao, "ACELERADOR", "1") == "1";
  c.descompactaInstaladores = ini.ReadString(kSecao, "DESCOMPACTA_INSTALADORES", "0") == "1";
  const std::string servidor = ini.ReadString(kSecao, "SERVIDOR_FTP_1", "");
  // A blank SERVIDOR_FTP_1 gives the primary server (0) without a conversion, so only a non-blank
  // value that is not a number raises.
  c.servidor = platform::Trim(servidor).empty() ? 0 : ini.ParaInteiro(kSecao, "SERVIDOR_FTP_1", servidor);
  c.caminho = ini.ReadString(kSecao, "CAMINHO", padraoCaminho);
  c.definicao = ini.ReadString(kSecao, "DEFINICAO", padraoDefinicao);
  c.tipo = ini.ParaInteiro(kSecao, "TIPO", ini.ReadString(kSecao, "TIPO", "0"));
}

void GravaDownloadFtp(platform::IniFile& ini, const ConfiguracaoDownload& c) {
  ini.WriteString(kSecao, "TIPO", std::to_string(c.tipo));
  ini.WriteString(kSecao, "CAMINHO", c.caminho);
  ini.WriteString(kSecao, "DEFINICAO", c.definicao);
  ini.WriteString(kSecao, "ACELERADOR", c.acelerador ? "1" : "0");
  ini.WriteString(kSecao, "SERVIDOR_FTP_1", std::to_string(c.servidor));
  ini.WriteString(kSecao, "PASSIVE_FTP", c.passivo ? "-1" : "0");
  ini.WriteString(kSecao, "DESCOMPACTA_INSTALADORES", c.descompactaInstaladores ? "1" : "0");
}

void GravaEstado(platform::IniFile& ini, const std::string& estado) { ini.WriteString(kSecao, "ESTADO", estado); }

ConfiguracaoProxy LeProxi(const std::filesystem::path& arquivo) {
  ConfiguracaoProxy p;
  std::error_code ec;
  // symlink_status looks at the path itself, so a dangling link counts as existing. It is not
  // overwritten; its read fails below and yields the defaults.
  if (!std::filesystem::exists(std::filesystem::symlink_status(arquivo, ec))) {
    // Created with kModoPrivado because GravaProxi later stores the password in the same file.
    platform::GravaArquivo(arquivo, "", platform::kModoPrivado);
    return p;
  }
  std::istringstream f;
  try {
    f.str(platform::LeArquivo(arquivo, kTamanhoMaximoProxi));
  } catch (const errors::Erro&) {
    return p;  // unreadable, a link or not a file: the defaults
  }
  // Groups of seven lines while the file has more; the last group wins.
  while (f.peek() != std::char_traits<char>::eof()) {
    std::string l[7];
    for (auto& linha : l) {
      if (!std::getline(f, linha)) linha.clear();
      linha = SemFimDeLinha(linha);
    }
    p.servidor = platform::Trim(l[0]);
    p.porta = platform::Trim(l[1]);
    p.usuario = platform::Trim(l[2]);
    p.senha = platform::Trim(l[3]);
    // Compared before trimming, so a fifth line with surrounding spaces reads as false.
    p.ftp = l[4] == "DOWNLOADFTP";
  }
  return p;
}

void GravaProxi(const std::filesystem::path& arquivo, const ConfiguracaoProxy& p) {
  std::ostringstream s;
  // Writes five lines; LeProxi fills the two missing lines of its group with empty text.
  for (const auto& linha : {p.servidor, p.porta, p.usuario, p.senha, std::string(p.ftp ? "DOWNLOADFTP" : "")})
    s << platform::Utf8ParaWin1252(linha) << "\r\n";
  // The proxy password is in the file: only its owner may read it.
  platform::GravaArquivo(arquivo, s.str(), platform::kModoPrivado);
}

namespace {

// "Outros" with one of its folders empty: the files would go to the current folder.
const std::string& PastaDeOutros(const std::string& pasta, const char* chave) {
  if (platform::Trim(pasta).empty())
    throw errors::Erro(std::string("Configuração inválida: \"Arquivos em: Outros\" sem pasta; a chave ") + chave +
                       " da seção [LOCAL] do downloadftp.ini está vazia.");
  return pasta;
}

Pastas PastasSemSeparador(const ConfiguracaoDownload& c, const FontePastas& f) {
  // TIPO values other than 1 and 2 take the default branch, the same as Local.
  switch (static_cast<ArquivosEm>(c.tipo)) {
    case ArquivosEm::Servidor: {
      std::string camexe = f.camexe();
      // Prefers CAMEXE from KOVA.INI, falling back to the EXE kind when it is empty.
      return {camexe.empty() ? f.caminhoPorTipo("EXE") : camexe, f.caminhoPorTipo("TD")};
    }
    case ArquivosEm::Outros:
      return {PastaDeOutros(c.caminho, "CAMINHO"), PastaDeOutros(c.definicao, "DEFINICAO")};
    default:
      return {f.pastaPrograma, f.caminhoPorTipo("TD")};
  }
}

}  // namespace

Pastas PastasDaEscolha(const ConfiguracaoDownload& c, const FontePastas& f) {
  const Pastas p = PastasSemSeparador(c, f);
  return {ComSeparador(p.pasta), ComSeparador(p.CAMINHO_ESQUEMA)};
}

std::string ComSeparador(const std::string& pasta) {
  // Either slash counts as already present, and an empty folder stays empty instead of becoming
  // "/".
  if (pasta.empty() || pasta.back() == '/' || pasta.back() == '\\') return pasta;
  return pasta + "/";
}

}  // namespace kova::config
