// The update check run.
#include <algorithm>
#include <filesystem>

#include "catalog/nome_remoto.h"
#include "errors/erro.h"
#include "install/atualizador.h"
#include "install/estado_instalacao.h"
#include "install/formatos.h"
#include "install/periodo.h"
#include "integrity/resumo.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::install {

using platform::Icone;
namespace fs = std::filesystem;

const char* const kSemConexao =
    "Problemas encontrados com a conexão de internet. Por favor, verifique! ...ou tente novamente mais tarde!";
const char* const kNenhumaAtualizacao = "Nenhuma Atualização no Momento...";
const char* const kArmazenamentoPendente =
    "O armazenamento dos arquivos no banco de atualizações não terminou na última atualização: refazendo.";
const char* const kLinhaPacote = "Atualizador instalado por pacote: instale os pacotes kova-renovador da versão \"";
const char* const kLinhaPacoteFim = "\" (apt install ./kova-renovador*.deb) e execute novamente.";
const std::string kNomeInvalido = "Arquivo ignorado, nome inválido no catálogo: \"";
const std::string kProxiExposto =
    "Atenção: a senha do proxy está num arquivo que outros usuários deste computador podem ler: ";

namespace {

const char* const kSemCatalogo = "Não foi possível descompactar o arquivo verificador de versões, contate o suporte!";
const char* const kCatalogoSumiu = "O Sistema Não Localizou o Arquivo para fazer a Verificação das Atualizações";
const char* const kCaminhoCatalogo = "contabilidade/kova8zip/versao.zip";
const std::string kEsquemaSemGravacao =
    "A pasta de definição de tabelas não pode ser gravada; a verificação não usa um catálogo antigo: ";
const std::string kCatalogoNaoBaixado = "Não foi possível baixar o arquivo verificador de versões: ";

bool ArquivoDeAjuda(const std::string& nome) {
  static const char* const kAjuda[] = {"kova9.chm",     "kova8_2007.chm",     "kova_help_ensino.chm",
                                       "betakova9.chm", "betakova8_2007.chm", "betakova_help_ensino.chm"};
  return std::any_of(std::begin(kAjuda), std::end(kAjuda), [&](const char* n) { return nome == n; });
}

bool Existe(const std::string& pasta, const std::string& nome) {
  return platform::ProcuraSemCaixa(pasta, nome).has_value();
}

std::string DataLocal(const std::string& caminho) {
  auto d = platform::DataModificacao(caminho);
  return d ? platform::FormataDataHora(*d) : "";
}

}  // namespace

Atualizador::Atualizador(EstadoAtualizador& estado, platform::PortaUI& ui, Servicos& servicos, PortaBanco& banco,
                         const platform::Relogio& relogio, std::string versaoAtualizador)
    : e_(estado), ui_(ui), s_(servicos), banco_(banco), relogio_(relogio), versao_(std::move(versaoAtualizador)) {}

std::string Atualizador::Agora() const {
  const auto agora = relogio_.agora();
  return platform::FormataData(agora) + " as " + platform::FormataHora(agora) + ".";
}

// The outcome goes to the history in both modes; interactive, a box shows it too.
void Atualizador::Reporta(const std::string& texto, bool agendado, Icone icone) {
  Historico(texto, agendado);
  if (agendado) return;
  platform::Mensagem m;
  m.texto = texto;
  m.titulo = "Atenção";
  m.icone = icone;
  ui_.caixaMensagem(m);
}

// Frames every run in the history, interactive or not.
void Atualizador::Separador() { platform::SetMensagem(ui_, platform::kSeparador, true); }

void Atualizador::EscolheServidor(bool agendado) {
  const config::ServidorDownload& s = e_.servidorEscolhido();
  DefineServidor(e_);
  Historico("Servidor para Download: " + platform::Trim(s.Nome), agendado);
  AvisaProxiExposto();
}

// Once per program: the proxy password in a proxi.txt that other accounts may read.
void Atualizador::AvisaProxiExposto() {
  if (avisouProxi_ || e_.proxy.senha.empty()) return;
  const std::string proxi = e_.pastaPrograma + "proxi.txt";
  if (!platform::LegivelPorOutros(proxi)) return;
  avisouProxi_ = true;
  platform::SetMensagem(ui_, kProxiExposto + proxi + " (chmod 600 " + proxi + ").", true);
}

// Before any network step: what a killed run left in the working folders. A
// state file that cannot be read stops the run here.
void Atualizador::ReparaPastas() {
  ExigeEstadoLegivel(e_.pastaPrograma);
  ReparaSeparados(e_.pastaPrograma);
  LimpaInterrompido(e_.pasta);
  if (e_.CAMINHO_ESQUEMA != e_.pasta) LimpaInterrompido(e_.CAMINHO_ESQUEMA);
}

void Atualizador::ExigeConexao() {
  if (!s_.EstaConectado(e_.ServidorHTTP)) throw errors::Erro(kSemConexao);
}

std::string Atualizador::Acelerador() const { return e_.pastaPrograma + "turbo_baixador.exe"; }

bool Atualizador::UsaAcelerador() const {
  return e_.configuracao.acelerador && !aceleradorFalhou_ && Existe(e_.pastaPrograma, "turbo_baixador.exe");
}

std::string Atualizador::Url(const std::string& nome) const {
  return platform::Minusculas(e_.ServidorHTTP + "contabilidade/kova8zip/" + nome);
}

namespace {

// Every spelling of `nome` in the table-definition folder goes; one that cannot
// go stops the check.
void ApagaCatalogo(const std::string& pasta, const std::string& nome) {
  while (auto p = platform::ProcuraSemCaixa(pasta, nome)) {
    std::error_code ec;
    if (!fs::remove(*p, ec) || ec) throw errors::Erro(kEsquemaSemGravacao + pasta + " (" + ec.message() + ")");
  }
}

}  // namespace

// The previous catalog is kept as "versao.xml_old" and no spelling of the current
// one stays, so that a fetch that brings nothing is never read as a new catalog.
// A folder that cannot be written stops the check before the fetch.
void Atualizador::RodaCatalogo() {
  const std::string& pasta = e_.CAMINHO_ESQUEMA;
  try {
    platform::ArquivoNovo teste(platform::Pasta(pasta), "versao.zip", platform::kModoArquivo, 0);
  } catch (const std::exception& erro) {
    throw errors::Erro(kEsquemaSemGravacao + pasta + " (" + erro.what() + ")");
  }
  ApagaCatalogo(pasta, "versao.xml_old");
  catalogoAnterior_ = "versao.xml";
  if (auto atual = platform::ProcuraSemCaixa(pasta, "versao.xml")) {
    catalogoAnterior_ = atual->filename().string();
    SeparaCopia(e_.pastaPrograma, *atual, pasta + "versao.xml_old");
  }
  ApagaCatalogo(pasta, "versao.xml");
}

// FTP (when `porFtp`), the accelerator or HTTP, into a folder without the
// previous archive (a fetch that writes nothing never leaves a stale one to unpack).
// Why it failed; empty when it came.
std::string Atualizador::BuscaCatalogo(bool agendado, bool porFtp) {
  const std::string& pasta = e_.CAMINHO_ESQUEMA;
  ApagaCatalogo(pasta, "versao.zip");
  if (porFtp && e_.proxy.ftp) {
    ExigeConexao();
    return s_.BaixaFTP(pasta, "versao.zip", e_.ServidorFTP, e_.ServidorHTTP, e_.proxy, e_.configuracao.passivo);
  }
  if (UsaAcelerador()) {
    ExigeConexao();
    s_.TerminateProcesso(Acelerador());
    if (BaixaPeloAcelerador(platform::Minusculas(e_.ServidorHTTP + kCaminhoCatalogo), pasta, "versao.zip", agendado))
      return "";
  }
  ExigeConexao();
  return s_.BaixaHTTP(platform::Minusculas(e_.ServidorHTTP + kCaminhoCatalogo), "versao.zip", pasta + "versao.zip",
                      e_.proxy, nullptr);
}

// The unpacked catalog replaces every spelling of the previous one, so
// that the lookup finds the one just unpacked. Without a new catalog the
// previous one comes back, and the error says why: the fetch or the unpacking.
void Atualizador::DescompactaCatalogo(const std::string& falhaBusca) {
  const std::string& pasta = e_.CAMINHO_ESQUEMA;
  const std::string falhaDescompacta = AbreCatalogoRecebido();
  // Either way the previous catalog's set-aside copy is settled here.
  if (Existe(pasta, "versao.xml")) return LiberaSeparado(e_.pastaPrograma, pasta + catalogoAnterior_);
  if (auto velho = platform::ProcuraSemCaixa(pasta, "versao.xml_old"))
    RenomeiaSemSubstituir(velho->string(), pasta + catalogoAnterior_);
  LiberaSeparado(e_.pastaPrograma, pasta + catalogoAnterior_);
  if (!falhaBusca.empty()) throw errors::Erro(kCatalogoNaoBaixado + falhaBusca);
  if (!falhaDescompacta.empty()) throw errors::Erro(std::string(kSemCatalogo) + "\r\n" + falhaDescompacta);
  throw errors::Erro(kSemCatalogo);
}

void Atualizador::BuscaCatalogoNaAbertura() {
  DefineServidor(e_);
  DescompactaCatalogo(BuscaCatalogo(false, false));
}

// The catalog's row for the updater must carry the running version.
bool Atualizador::VersaoDoAtualizadorConfere(bool agendado) {
  e_.lista.Limpa();
  e_.cdsXML.Carrega(e_.CAMINHO_ESQUEMA, catalog::kFiltroRenovador);
  const auto* r = e_.cdsXML.Localiza(catalog::kArquivoRenovador);
  const std::string catalogo = r ? platform::Trim(r->VERSAOSTR) : "";
  const std::string propria = platform::Trim(versao_);
  if (catalogo == propria) return true;
  Separador();
  std::string texto = "Para utilizar essa versão!\rÉ necessário ATUALIZAR O MÓDULO para à versão \"" + catalogo +
                      "\"!\r" + "A versão atual é \"" + propria + "\".\rOperação cancelada!";
  if (pacote_ && !catalogo.empty()) texto += std::string("\r") + kLinhaPacote + catalogo + kLinhaPacoteFim;
  Reporta(texto, agendado, Icone::Informacao);
  e_.cdsXML.Fecha();
  return false;
}

// One row per catalog row of the check's filter; a name that could
// leave the folder is skipped with a history line. The table that the
// updater's own row was read from is seen through that filter (the file
// stays as it was: one run at a time holds the installation).
void Atualizador::MontaLista() {
  e_.cdsXML.DefineFiltro(catalog::FiltroVerificacao(e_.configuracao.estado, e_.beta));
  for (const auto& r : e_.cdsXML.Recusadas()) platform::SetMensagem(ui_, "Linha do catálogo ignorada: " + r, true);
  ui_.defineProgresso(platform::Barra::Pro, 0, static_cast<std::int64_t>(e_.cdsXML.Quantidade()));
  e_.lista.Reserva(e_.cdsXML.Quantidade());
  for (const auto* r : e_.cdsXML.Linhas()) {
    if (NomeSeguro(r->ARQUIVO))
      e_.lista.Adiciona(*r);
    else
      platform::SetMensagem(ui_, kNomeInvalido + r->ARQUIVO + "\"", true);
  }
}

bool Atualizador::VerificaAtualizacoes(bool Agendado) {
  bool semErro = true;
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
  const std::string inicio = "Verificação de Atualização iniciada: " + Agora();
  Separador();
  Historico(inicio, Agendado);
  IniciaConferencia();
  try {
    ReparaPastas();
    EscolheServidor(Agendado);
    platform::IniFile ini(e_.pastaPrograma + "downloadftp.ini");
    config::GravaEstado(ini, e_.configuracao.estado);
    AtualizaDLLs7Zip();
    RodaCatalogo();
    DescompactaCatalogo(BuscaCatalogo(Agendado, true));
    if (!VersaoDoAtualizadorConfere(Agendado)) return false;
    MontaLista();
    if (!Existe(e_.CAMINHO_ESQUEMA, "versao.xml")) throw errors::Erro(kCatalogoSumiu);
    ui_.mostraAguarde(true);
    const auto total = static_cast<std::int64_t>(e_.cdsXML.Quantidade());
    for (std::size_t i = 0; i < e_.lista.Quantidade(); ++i) {
      ui_.processMessages();
      ui_.defineProgresso(platform::Barra::Pro, static_cast<std::int64_t>(i), total);
      ComparaItem(e_.lista[i]);
    }
    ApresentaResultado(Agendado, semErro);
  } catch (const std::exception& erro) {
    ui_.mostraAguarde(false);
    ui_.defineProgresso(platform::Barra::Pro, 0, 0);
    Reporta(std::string("Ocorreram problemas e a Verificação de Atualização não foi Realizada!\r\n\r\nErro: ") +
                erro.what(),
            Agendado, Icone::Erro);
    Separador();
    return false;
  }
  return semErro;
}

// For one row of the list.
void Atualizador::ComparaItem(catalog::LinhaModulo& item) {
  const std::string caption = platform::Trim(item.caption);
  const std::string nome = platform::Minusculas(caption);
  const std::string local = NomePlano(caption);
  const auto* proprio = e_.cdsXML.Localiza(nome);
  auto caminhoLocal = platform::ProcuraSemCaixa(e_.pasta, local);
  if (!caminhoLocal) {
    if (proprio) {
      item.subitens[1] = proprio->VERSAOSTR;
      item.subitens[3] = FormataTamanho(proprio->TAMANHO.value_or(0)) + "Kb";
      item.subitens[4] = DataUpload(*proprio);
    }
    item.marcado = true;
    return;
  }
  ui_.defineStatus("Verificando Arquivo: " + platform::Maiusculas(caption));
  ui_.processMessages();
  const bool betaSubstitui = e_.beta && !EhBeta(caption) && e_.cdsXML.Localiza("beta" + nome) != nullptr;
  if (!proprio) return;
  const auto& r = *proprio;
  item.subitens[3] = FormataTamanho(r.TAMANHO.value_or(0)) + "Kb";
  item.subitens[4] = DataUpload(r);
  bool atualizar;
  if (r.VERSAO > 0) {
    item.subitens[1] = r.VERSAOSTR;
    item.subitens[2] = s_.VersaoArquivo(caminhoLocal->string());
    atualizar = NumeroVersao(item.subitens[2]) != r.VERSAO;
  } else {
    item.subitens[1] = DataWeb(r);
    item.subitens[2] = DataLocal(caminhoLocal->string());
    const auto venc = LeDataHora(item.subitens[2]);
    const auto atual = LeDataHora(item.subitens[1]);
    if (!venc || !atual)
      throw errors::Erro("Um erro ocorreu ao tentar Verificar Atualizações\r\n'" +
                         (venc ? item.subitens[1] : item.subitens[2]) + "' não é uma data e hora válida");
    // Only a later published date counts; an equal or older one is not an update.
    // The catalog's dates are the maker's local time: a copy with the published
    // hash is current whatever they say across time zones.
    atualizar = PartesDoPeriodo(*venc, *atual).algumaPositiva() && !ComoPublicado(r, caption);
  }
  item.marcado = atualizar && !betaSubstitui;
  // Present help files are never ticked by the check.
  if (ArquivoDeAjuda(nome)) item.marcado = false;
}

// After a download run the ticked rows show the folder as it is now: what came
// is no longer ticked and shows its new version; what failed stays ticked. The
// refresh never turns a run into a failure: a row that cannot be read again
// stays as the run left it.
void Atualizador::ReverificaMarcados() {
  try {
    if (!Existe(e_.CAMINHO_ESQUEMA, "versao.xml")) return;
    e_.cdsXML.Carrega(e_.CAMINHO_ESQUEMA, catalog::FiltroVerificacao(e_.configuracao.estado, e_.beta));
    for (std::size_t i = 0; i < e_.lista.Quantidade(); ++i) {
      if (!e_.lista[i].marcado) continue;
      try {
        ComparaItem(e_.lista[i]);
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  ui_.defineStatus("");
}

// The local copy of what the server publishes for `caption` (the file itself,
// or the archive kept beside it) has the row's SHA-256.
bool Atualizador::ComoPublicado(const catalog::RegistroCatalogo& r, const std::string& caption) {
  if (!integrity::ResumoValido(r.SHA256) || EhBeta(caption)) return false;
  const std::string remoto = catalog::NomeRemoto(caption);
  const auto local = platform::ProcuraSemCaixa(e_.pasta, EhArquivoCompactado(remoto) ? NomePlano(remoto) : caption);
  return local && integrity::Sha256Arquivo(*local) == r.SHA256;
}

// The end of the check.
void Atualizador::ApresentaResultado(bool agendado, bool& semErro) {
  ui_.mostraAguarde(false);
  const auto contador = e_.lista.Marcados();
  ui_.defineStatus("");
  if (contador > 0) {
    const std::string resultado =
        contador == 1 ? "Existe 1 Arquivo Disponível para Atualização"
                      : "Existem " + std::to_string(contador) + " Arquivos Disponíveis para Atualização";
    Historico(resultado, agendado);
    Separador();
    if (agendado) {
      ui_.defineProgresso(platform::Barra::Pro, 0, 0);
      semErro = EfetuaDownload(true);
    } else {
      platform::Mensagem m;
      m.texto =
          resultado + "\r\rDeseja Efetuar Download " + (contador == 1 ? "do Arquivo" : "dos Arquivos") + " Agora?";
      m.titulo = "Atenção";
      m.icone = Icone::Pergunta;
      m.botoes = platform::Botoes::SimNao;
      m.padrao = platform::Resposta::Nao;
      m.semDono = true;
      if (ui_.caixaMensagem(m) == platform::Resposta::Sim) {
        ui_.defineProgresso(platform::Barra::Pro, 0, 0);
        semErro = EfetuaDownload(false);
      }
    }
  } else {
    Reporta(kNenhumaAtualizacao, agendado, Icone::Informacao);
    if (ArmazenamentoPendente(e_.pastaPrograma)) {
      platform::SetMensagem(ui_, kArmazenamentoPendente, true);
      if (!ArmazenaNoBanco(agendado)) semErro = false;
    }
    Separador();
  }
  ui_.mostraAguarde(false);
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
}

}  // namespace kova::install
