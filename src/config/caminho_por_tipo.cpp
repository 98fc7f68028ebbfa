/*
 * Turns a kind code into a folder or database path from section KOVA of KOVA.INI. LeChavesKova
 * reads the keys and fills the ESQUEMA and FOTOS defaults. CaminhoPorTipo then builds a
 * Resolvedor, which upper-cases the code and dispatches to servidor() when Servidor is set, or to
 * local() otherwise. Both branches build on the year folder "ARQ"+Ano, offsets from that year, and
 * CortaKova8 for the suite folder. Some kinds create their folder before returning it.
 */
#include "config/caminho_por_tipo.h"

#include <optional>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/conversao.h"

namespace kova::config {

using platform::Maiusculas;
using platform::Trim;

namespace {

std::string ComSep(const std::string& s, const std::string& sep) {
  // Appends sep only when s does not already end with it; an empty s becomes just sep.
  return s.size() >= sep.size() && s.compare(s.size() - sep.size(), sep.size(), sep) == 0 ? s : s + sep;
}

// ExtractFileExt: from the last "." after the last folder or drive delimiter.
std::string Extensao(const std::string& caminho) {
  // "C:\dados.x\base" has its last '.' before the last '\', so it has no extension and gives empty
  // text; "base.fdb" gives ".fdb".
  auto ponto = caminho.rfind('.');
  auto delim = caminho.find_last_of("\\/:");
  if (ponto == std::string::npos || (delim != std::string::npos && delim > ponto)) return "";
  return caminho.substr(ponto);
}

bool EhFdb(const std::string& caminho) { return Maiusculas(Trim(Extensao(caminho))) == ".FDB"; }

bool Comeca(const std::string& codigo, const std::string& prefixo) { return codigo.rfind(prefixo, 0) == 0; }

// Resolution for one code: the keys with the derived values.
class Resolvedor {
 public:
  // b_ is the local separator and s_ the server's: "/" only when SO_Servidor is exactly "LINUX",
  // otherwise "\". Folders under Diretorio_Servidor use b_, and database paths after "Servidor:"
  // use s_.
  Resolvedor(const std::string& tipo, const ChavesKova& k, char separador)
      : c_(Maiusculas(tipo)), k_(k), b_(1, separador), s_(k.SO_Servidor == "LINUX" ? "/" : "\\") {}

  std::string resolve() const { return k_.Servidor.empty() ? local() : servidor(); }

 private:
  // The year moved by `delta`, in decimal.
  std::string ano(int delta) const { return std::to_string(platform::ParaInteiro(k_.Ano) + delta); }
  // The whole number after the two letters of a prefix code, or `padrao`.
  int resto(int padrao) const { return c_.size() > 2 ? platform::ParaInteiro(c_.substr(2)) : padrao; }
  // B2A ... B5A: the years back written in the code.
  std::optional<int> anosAtras(int ate) const {
    // Tries B2A, B3A and so on up to `ate`, so "B3AX" gives 3. Server mode accepts up to five
    // years back, local mode up to four.
    for (int n = 2; n <= ate; ++n)
      if (Comeca(c_, "B" + std::to_string(n) + "A")) return n;
    return std::nullopt;
  }
  // Creates `pasta` and gives `resultado` (by default the folder itself).
  static std::string criada(const std::string& pasta, std::optional<std::string> resultado = std::nullopt) {
    // The folder is created even when a different path is returned. BKAB and TPB create the folder
    // under Diretorio_Servidor but return the matching path under Caminho_Base_Dados.
    CriaPasta(pasta);
    return resultado.value_or(pasta);
  }
  // The folder the updater's codes (TD, EXE) are built on: an empty one is a
  // configuration error, never the root or the current folder.
  static const std::string& exigida(const std::string& valor, const char* chave) {
    if (Trim(valor).empty())
      throw errors::Erro(std::string("Configuração inválida: a chave ") + chave +
                         " da seção [KOVA] do KOVA.INI está vazia; a pasta do sistema não pode ser determinada.");
    return valor;
  }
  std::string fotos(const std::string& prefixo) const {
    // A Caminho_Base_Fotos that already names a .FDB file is used as is. Otherwise it is taken as
    // a folder, and FOTOS, the server separator and KOVAFOTOS.FDB are appended.
    return EhFdb(k_.Caminho_Base_Fotos) ? prefixo + k_.Caminho_Base_Fotos
                                        : prefixo + k_.Caminho_Base_Fotos + "FOTOS" + s_ + "KOVAFOTOS.FDB";
  }

  std::string servidor() const {
    const std::string& ds = k_.Diretorio_Servidor;
    const std::string& cbd = k_.Caminho_Base_Dados;
    // With Servidor "srv", Caminho_Base_Dados "/dados/", Ano "10" and SO_Servidor LINUX, code "B"
    // gives "srv:/dados/ARQ10/".
    const std::string base = k_.Servidor + ":" + cbd + "ARQ";
    const std::string arq = ds + "ARQ" + k_.Ano + b_;
    if (c_ == "D") return arq;
    if (c_ == "DF") return k_.Diretorio_Servidor_FOTOS + "FOTOS" + b_;
    if (c_ == "B") return base + k_.Ano + s_;
    if (c_ == "BF") return fotos(k_.ServidorFOTOS + ":");
    // Exact codes such as "D" and "DF" are tested before these prefixes. The number after the two
    // letters is the offset: with Ano "10", "DA3" gives ARQ7, and a bare "DA" means one year back.
    if (Comeca(c_, "DA")) return ds + "ARQ" + ano(-resto(1)) + b_;
    if (Comeca(c_, "DS")) return ds + "ARQ" + ano(resto(1)) + b_;
    if (Comeca(c_, "BA")) return base + ano(-resto(1)) + s_;
    // BA moves back and BP/BS move forward, so a bare "BP" is Ano + 1.
    if (Comeca(c_, "BP") || Comeca(c_, "BS")) return base + ano(resto(1)) + s_;
    if (auto n = anosAtras(5)) return base + ano(-*n) + s_;
    // TD and EXE go through exigida before CortaKova8, so an empty folder raises instead of
    // becoming a relative path. TD then appends ESQUEMA and creates that folder.
    if (c_ == "TD")
      return criada(ComSep(CortaKova8(exigida(k_.Diretorio_Servidor_ESQUEMA, "Diretorio_Servidor"), b_[0]), b_) +
                    "ESQUEMA" + b_);
    // The ESQUEMA server and database folder fall back to Servidor and to the cut base folder in
    // LeChavesKova.
    if (c_ == "TB") return ComSep(k_.ServidorESQUEMA + ":" + k_.Caminho_Base_Dados_ESQUEMA, s_) + "ESQUEMA" + s_;
    if (c_ == "BK") return cbd + "ARQ" + k_.Ano + s_;
    if (c_ == "BKF") return fotos("");
    if (c_ == "BKA") return cbd + "ARQ" + ano(-1) + s_;
    if (c_ == "BKT") return cbd + "ARQ" + k_.Ano + s_ + "TEMP" + s_;
    if (c_ == "BKAD") return criada(arq + "BCK" + b_);
    if (c_ == "BKAB") return criada(arq + "BCK" + b_, cbd + "ARQ" + k_.Ano + b_ + "BCK" + b_);
    if (c_ == "AP") return ds;
    if (c_ == "TPD") return criada(arq + "TEMP" + b_);
    if (c_ == "TPB") return criada(arq + "TEMP" + b_, cbd + "ARQ" + k_.Ano + b_ + "TEMP" + b_);
    if (c_ == "DE") return criada(arq + "EXPORTA" + b_);
    if (c_ == "DI") return criada(arq + "IMPORTA" + b_);
    if (c_ == "RTM") return criada(ds + "RTM" + b_);
    if (c_ == "EXE") return ComSep(CortaKova8(exigida(ds, "Diretorio_Servidor"), b_[0]), b_);
    return "";
  }

  // Local installation: everything below the database folder, which is on
  // this machine, so its separator is the local one unless the keys say LINUX.
  std::string local() const {
    // Unlike s_, which is "\" for anything but LINUX, this falls back to the local separator.
    const std::string s = k_.SO_Servidor == "LINUX" ? "/" : b_;
    const std::string& cbd = k_.Caminho_Base_Dados;
    const std::string arq = cbd + "ARQ" + k_.Ano + s;
    // Codes that match nothing here, unknown ones included, reach the ESQUEMA path at the end
    // rather than an empty text.
    if (c_ == "B" || c_ == "D" || c_ == "BK") return arq;
    if (Comeca(c_, "BA") || Comeca(c_, "DA")) return cbd + "ARQ" + ano(-resto(1)) + s;
    if (auto n = anosAtras(4)) return cbd + "ARQ" + ano(-*n) + s;
    if (c_ == "AP") return cbd;
    if (c_ == "BKAD" || c_ == "BKAB") return criada(arq + "BCK" + s);
    if (c_ == "TPB" || c_ == "TPD") return criada(arq + "TEMP" + s);
    if (c_ == "DE") return criada(arq + "EXPORTA" + s);
    if (c_ == "DI") return criada(arq + "IMPORTA" + s);
    if (c_ == "RTM") return criada(cbd + "RTM" + s);
    // Only EXE and TD check for an empty Caminho_Base_Dados; other codes that fall through to the
    // end get the ESQUEMA path without the check.
    if (c_ == "EXE" || c_ == "TD") exigida(cbd, "Caminho_Base_Dados");
    // CortaKova8 takes the local separator for its letter-case rule, while the result is completed
    // with s.
    const std::string cb8 = ComSep(CortaKova8(cbd, b_[0]), s);
    return c_ == "EXE" ? cb8 : cb8 + "ESQUEMA" + s;
  }

  std::string c_;
  const ChavesKova& k_;
  std::string b_, s_;
};

}  // namespace

// Searches backwards in the upper-cased copy for "KOVA_8" bounded on both sides by '/', '\', ':'
// or the text's ends. "/srv/kova_8/dados" gives "/srv/kova_8" with '/' and "/srv/KOVA_8" with '\'.
// The pos == 0 test ends the loop instead of letting pos - 1 wrap around.
std::string CortaKova8(const std::string& caminho, char separador) {
  const std::string m = Maiusculas(caminho);
  auto limite = [&](std::size_t i) { return m[i] == '/' || m[i] == '\\' || m[i] == ':'; };
  for (auto pos = m.rfind("KOVA_8"); pos != std::string::npos;
       pos = pos == 0 ? std::string::npos : m.rfind("KOVA_8", pos - 1)) {
    const bool componente = (pos == 0 || limite(pos - 1)) && (pos + 6 == m.size() || limite(pos + 6));
    if (componente)
      return caminho.substr(0, pos) + (separador == '\\' ? std::string("KOVA_8") : caminho.substr(pos, 6));
  }
  return caminho;
}

// SO_Servidor defaults to WINDOWS. Caminho_Base_Dados_ESQUEMA is replaced only when empty, while
// the ESQUEMA and FOTOS folders are replaced when blank after trimming.
ChavesKova LeChavesKova(const platform::IniFile& ini, char separador) {
  auto le = [&ini](const char* chave, const char* padrao = "") { return ini.ReadString("KOVA", chave, padrao); };
  ChavesKova k;
  k.Ano = le("Ano");
  k.Servidor = le("Servidor");
  k.ServidorFOTOS = le("ServidorFOTOS");
  k.ServidorESQUEMA = le("ServidorESQUEMA");
  k.SO_Servidor = le("SO_Servidor", "WINDOWS");
  k.Caminho_Base_Dados = le("Caminho_Base_Dados");
  k.Caminho_Base_Fotos = le("Caminho_Base_Fotos");
  k.Caminho_Base_Dados_ESQUEMA = le("Caminho_Base_Dados_ESQUEMA");
  k.Diretorio_Servidor = le("Diretorio_Servidor");
  k.Diretorio_Servidor_ESQUEMA = le("Diretorio_Servidor_ESQUEMA");
  k.Diretorio_Servidor_FOTOS = le("Diretorio_Servidor_FOTOS");
  if (k.Caminho_Base_Dados_ESQUEMA.empty()) k.Caminho_Base_Dados_ESQUEMA = CortaKova8(k.Caminho_Base_Dados, separador);
  if (k.ServidorESQUEMA.empty()) k.ServidorESQUEMA = k.Servidor;
  if (Trim(k.Diretorio_Servidor_ESQUEMA).empty()) k.Diretorio_Servidor_ESQUEMA = k.Diretorio_Servidor;
  if (Trim(k.Diretorio_Servidor_FOTOS).empty()) k.Diretorio_Servidor_FOTOS = k.Diretorio_Servidor;
  return k;
}

std::string CaminhoPorTipo(const std::string& tipo, const ChavesKova& chaves, char separador) {
  return Resolvedor(tipo, chaves, separador).resolve();
}

std::string CaminhoPorTipo(const std::string& tipo, const Local& local) {
  // The file is opened again on each call, so a change to KOVA.INI is seen by the next call.
  platform::IniFile ini(ArquivoKovaIni(local));
  return CaminhoPorTipo(tipo, LeChavesKova(ini, local.separador), local.separador);
}

}  // namespace kova::config
