// What the runs check before they use what a server sent: the signed catalog
// (with a pinned public key) and each fetched file against its row's SHA-256.
#include <filesystem>
#include <map>

#include "catalog/descompacta.h"
#include "catalog/pacote_dados.h"
#include "errors/erro.h"
#include "install/aplica_arquivos.h"
#include "install/atualizador.h"
#include "integrity/catalogo_assinado.h"
#include "integrity/resumo.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"

namespace kova::install {

namespace fs = std::filesystem;

const char* const kSemResumo =
    "O catálogo de versões não traz o resumo SHA-256 dos arquivos: os arquivos recebidos não foram verificados.";
const char* const kArquivosVerificados = "Arquivos verificados pelo resumo SHA-256 do catálogo: ";

std::string TextoCopiaNova(const std::string& nome) {
  return "Arquivo " + nome +
         " recebido pelo proxy com conteúdo diferente do publicado; buscando uma cópia nova no servidor.";
}

std::string TextoArquivoAlterado(const std::string& nome) {
  return "Arquivo " + nome +
         " recebido com conteúdo diferente do publicado; a atualização deste arquivo foi cancelada.";
}

std::string TextoArquivoNaoConferido(const std::string& nome, const std::string& motivo) {
  return "Arquivo " + nome + " não pôde ser conferido pelo resumo SHA-256 do catálogo (" + motivo +
         "); a atualização deste arquivo foi cancelada.";
}

namespace {

constexpr std::size_t kLimiteCatalogo = 64u << 20;
const std::string kXml = "VERSAO.XML";

// A refused catalog leaves nothing behind; the previous one comes back under its own spelling.
void RestauraCatalogo(const std::string& pasta, const fs::path& zip, const std::string& nome) {
  std::error_code ec;
  fs::remove(zip, ec);
  if (auto antigo = platform::ProcuraSemCaixa(pasta, "versao.xml_old"))
    if (!platform::ProcuraSemCaixa(pasta, "versao.xml")) fs::rename(*antigo, fs::path(pasta) / nome, ec);
}

// Every spelling of the previous catalog goes before the new one is written, so
// that the lookup finds the one just unpacked.
void ApagaCatalogosAnteriores(const std::string& pasta) {
  std::error_code ec;
  while (auto velho = platform::ProcuraSemCaixa(pasta, "versao.xml"))
    if (!fs::remove(*velho, ec)) break;
}

}  // namespace

bool Atualizador::ExigeAssinatura() const { return !platform::Trim(e_.chavePublica).empty(); }

std::string Atualizador::AbreCatalogoRecebido() {
  const std::string& pasta = e_.CAMINHO_ESQUEMA;
  auto zip = platform::ProcuraSemCaixa(pasta, "versao.zip");
  if (!zip) return "";
  if (ExigeAssinatura()) return AceitaCatalogoAssinado(*zip);
  ApagaCatalogosAnteriores(pasta);
  std::string falha;
  try {
    s_.DescompactaArquivo(pasta, zip->string());
  } catch (const std::exception& erro) {
    falha = catalog::SemPrefixoDescompacta(erro.what());  // shows up as the missing catalog, with why
  }
  ui_.defineProgresso(platform::Barra::ProgressBar, 0, 0);
  ui_.processMessages();
  return falha;
}

// Only the signed VERSAO.XML leaves the archive, and only after every check.
std::string Atualizador::AceitaCatalogoAssinado(const fs::path& zip) {
  const std::string& pasta = e_.CAMINHO_ESQUEMA;
  std::map<std::string, std::string> entradas;
  try {
    entradas = catalog::LeEntradas(zip, {kXml, integrity::kArquivoAssinatura}, kLimiteCatalogo);
  } catch (const errors::Erro& erro) {
    return erro.what();  // a broken archive shows up as the missing catalog
  }
  if (!entradas.count(kXml)) return "";
  const fs::path estado = fs::path(e_.pastaPrograma) / integrity::kArquivoEstado;
  const long long ultima = integrity::SerieAceita(estado);
  std::optional<std::string> assinatura;
  if (auto s = entradas.find(integrity::kArquivoAssinatura); s != entradas.end()) assinatura = s->second;
  const auto c = integrity::ConfereCatalogo(assinatura, entradas[kXml], e_.chavePublica, ultima,
                                            platform::SegundosLocais(relogio_.agora()));
  if (!c.aceito()) {
    RestauraCatalogo(pasta, zip, catalogoAnterior_);
    throw errors::Erro(integrity::TextoRecusa(c, ultima));
  }
  ApagaCatalogosAnteriores(pasta);
  platform::GravaArquivo(pasta, kXml, entradas[kXml], platform::kModoArquivo);
  if (c.dados.serie > ultima) integrity::GravaSerieAceita(estado, c.dados.serie);
  return "";
}

namespace {

// The hash of `nome` among every row the run holds: "" only when no row carries
// one (a catalog published without hashes). A catalog with hashes never
// passes a file without a valid one of its own.
std::string ResumoEntre(const std::vector<catalog::RegistroCatalogo>& linhas, const std::string& nome) {
  const catalog::RegistroCatalogo* proprio = nullptr;
  bool algum = false;
  for (const auto& r : linhas) {
    algum = algum || !r.SHA256.empty();
    if (!proprio && r.ARQUIVO == nome) proprio = &r;
  }
  if (proprio && integrity::ResumoValido(proprio->SHA256)) return proprio->SHA256;
  if (!algum) return "";
  if (!proprio) throw FalhaArquivo("o catálogo de versões não traz uma linha válida para este arquivo");
  if (proprio->SHA256.empty()) throw FalhaArquivo("o catálogo de versões não traz o resumo SHA-256 deste arquivo");
  throw FalhaArquivo("o resumo SHA-256 deste arquivo no catálogo de versões é inválido");
}

}  // namespace

// The rows of the catalog table; with the table closed, the local catalog read
// the same way (a row with a bad value is left out, never the whole catalog).
std::string Atualizador::ResumoPublicado(const std::string& arquivo) const {
  const std::string nome = platform::Minusculas(platform::Trim(arquivo));
  if (e_.cdsXML.Aberta()) return ResumoEntre(e_.cdsXML.Registros(), nome);
  auto xml = platform::ProcuraSemCaixa(e_.CAMINHO_ESQUEMA, "versao.xml");
  if (!xml) return "";
  std::vector<std::string> recusas;
  std::vector<catalog::RegistroCatalogo> linhas;
  try {
    linhas = catalog::LePacote(*xml, &recusas);
  } catch (const std::exception& erro) {
    throw FalhaArquivo(std::string("o catálogo de versões não pôde ser lido para conferir o arquivo: ") + erro.what());
  }
  return ResumoEntre(linhas, nome);
}

bool Atualizador::ConfereRecebido(const std::string& arquivo, const std::string& pasta, const std::string& recebido,
                                  bool agendado, const std::string& calculado, bool avisa) {
  auto caminho = platform::ProcuraSemCaixa(pasta, recebido);
  if (!caminho) return true;  // nothing arrived: the set-aside copy comes back
  const std::string nome = platform::Minusculas(platform::Trim(recebido));
  std::error_code ec;
  std::string esperado;
  try {
    esperado = ResumoPublicado(arquivo);
  } catch (const FalhaArquivo& falha) {
    fs::remove(*caminho, ec);
    Historico(TextoArquivoNaoConferido(nome, falha.what()), agendado);
    return false;
  }
  if (esperado.empty()) {
    if (!avisouSemResumo_) Historico(kSemResumo, agendado);
    avisouSemResumo_ = true;
    return true;
  }
  if ((calculado.empty() ? integrity::Sha256Arquivo(*caminho) : calculado) == esperado) {
    ++verificados_;
    return true;
  }
  fs::remove(*caminho, ec);
  if (avisa) Historico(TextoArquivoAlterado(nome), agendado);
  return false;
}

void Atualizador::Historico(const std::string& texto, bool agendado) {
  if (agendado)
    platform::SetMensagem_e_Balloon(ui_, texto, true);
  else
    platform::SetMensagem(ui_, texto, true);
}

void Atualizador::IniciaConferencia() {
  verificados_ = 0;
  avisouSemResumo_ = false;
}

// After the other files: the verified count in the history (a refused file
// is among the run's failures).
void Atualizador::ConcluiConferencia(bool agendado) {
  if (verificados_ > 0) Historico(kArquivosVerificados + std::to_string(verificados_) + ".", agendado);
}

}  // namespace kova::install
