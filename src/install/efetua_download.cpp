// The download run.
#include <algorithm>
#include <filesystem>

#include "catalog/descompacta.h"
#include "catalog/filtro.h"
#include "catalog/nome_remoto.h"
#include "config/nomes_protegidos.h"
#include "errors/erro.h"
#include "install/atualizador.h"
#include "install/estado_instalacao.h"
#include "install/executa_programa.h"
#include "install/formatos.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/processo.h"

namespace kova::install {

using platform::Icone;
namespace fs = std::filesystem;

const char* const kFimAtualizacao = "Fim da Atualização!";
const char* const kFimComFalhas = "Fim da Atualização, com falhas. Arquivos não atualizados: ";
const char* const kFimSemArmazenar =
    "Fim da Atualização, com falhas: os arquivos foram instalados, mas o banco de atualizações não foi atualizado.";
const char* const kDownloadInterrompido =
    "Atenção: o download foi interrompido pela parada do serviço de agendamento. Os arquivos baixados até aqui "
    "ficaram instalados; os demais e o banco de atualizações serão atualizados na próxima execução.";
const char* const kDownloadInterrompidoAoFinalizar =
    "Atenção: o download foi interrompido porque o atualizador foi finalizado. Os arquivos baixados até aqui "
    "ficaram instalados; os demais e o banco de atualizações serão atualizados na próxima execução.";
const char* const kArmazenamentoFalhou = "O banco de atualizações não pôde ser atualizado: ";
const char* const kArquivoNaoAtualizado = "Arquivo não atualizado: ";
const char* const kArquivoNaoArmazenado = "Arquivo não gravado no banco de atualizações: ";
const char* const kProblemaPlugin = "Ocorreram Problemas ao Fazer Download do Plugin, Tente Novamente!";
const std::string kInstaladorNaoExecutado = "Instalador não executado: ";

std::string TextoArquivoAMais(const std::string& compactado, const std::string& nome, bool substituiu) {
  return "O arquivo " + compactado + " gravou também " + nome +
         (substituiu ? ", que substituiu o arquivo existente." : ", que não existia.");
}

namespace {

const char* const kAceleradorIndisponivel =
    "O acelerador não pôde ser iniciado neste computador; o download continua sem ele.";
const char* const kNaoRecebido = "o arquivo não foi recebido do servidor";
const std::string kAceleradorNaoBaixado = "O acelerador não pôde ser baixado; o download continua sem ele: ";

// The partial folder is emptied however the handling of a file ends; an
// interrupted transfer stays to be continued.
struct FimParcial {
  const std::string& pasta;
  ~FimParcial() { LimpaPastaParcial(pasta); }
};

std::string Junta(const std::vector<std::string>& nomes) {
  std::string r;
  for (const auto& n : nomes) r += (r.empty() ? "" : ", ") + n;
  return r;
}

bool ArquivoDoAtualizador(const std::string& nome) {
  static const std::string kProprios[] = {catalog::kArquivoRenovador,
                                          "beta" + catalog::kArquivoRenovador,
                                          "7z.dll",
                                          "7za.dll",
                                          "beta7z.dll",
                                          "beta7za.dll"};
  return std::any_of(std::begin(kProprios), std::end(kProprios), [&](const std::string& n) { return nome == n; });
}

// Why a program could not be started: missing, a Windows program with nothing
// to run it (on Linux, no Wine), or refused by the system.
std::string MotivoNaoExecutado(const std::string& caminho) {
  if (!platform::ArquivoExiste(caminho)) return "o arquivo não está na pasta";
  if (!platform::kExecutaProgramasWindows && EhProgramaWindows(caminho))
    return "programa do Windows que não pôde ser iniciado; no Linux ele precisa do Wine ([TRANSFERENCIA] "
           "ComandoWine em renovador.ini)";
  return "o sistema não permitiu iniciá-lo";
}

bool ProgramaServidor(const std::string& nome) { return nome == "kovaservidor.exe" || nome == "betakovaservidor.exe"; }

// Bound of a row's transfer: twice the published size plus 16 MiB (the hash
// check makes it exact); 1 GiB when the catalog has no row for it. Every row
// is searched, whatever the table's filter.
std::uint64_t LimiteDoRemoto(catalog::TabelaCatalogo& t, const std::string& remoto) {
  std::uint64_t limite = 1ull << 30;
  if (!t.Aberta()) return limite;
  const bool filtrado = t.Filtrado();
  t.DefineFiltrado(false);
  for (const auto* r : t.Linhas())
    if (catalog::NomeRemoto(r->ARQUIVO) == remoto)
      limite = 2 * static_cast<std::uint64_t>(std::clamp(r->TAMANHO.value_or(0), 0.0, 1e9) * 1024) + (16 << 20);
  t.DefineFiltrado(filtrado);
  return limite;
}

void Apaga(const std::string& pasta, const std::string& nome) {
  if (auto p = platform::ProcuraSemCaixa(pasta, nome)) {
    std::error_code ec;
    fs::remove(*p, ec);
  }
}

}  // namespace

// Ticked, beta only when "Vrs. Beta" is ticked, not one of the updater's own files,
// and a name the server may write in `pasta` (a refused one gets a history line).
std::vector<const catalog::LinhaModulo*> Atualizador::Elegiveis() {
  std::vector<const catalog::LinhaModulo*> elegiveis;
  for (const auto& item : e_.lista.Linhas()) {
    const std::string nome = platform::Minusculas(platform::Trim(item.caption));
    if (!item.marcado || (EhBeta(nome) && !e_.beta) || ArquivoDoAtualizador(nome)) continue;
    if (const std::string recusa = RecusaLinha(e_.pasta, item.caption); recusa.empty())
      elegiveis.push_back(&item);
    else
      platform::SetMensagem(ui_, recusa, true);
  }
  return elegiveis;
}

// The catalog's VERSAO of one file; a missing row is an empty text, not a number.
double Atualizador::VersaoNoCatalogo(const std::string& arquivo) {
  e_.cdsXML.Carrega(e_.CAMINHO_ESQUEMA, catalog::FiltroArquivo(arquivo));
  const auto* r = e_.cdsXML.Localiza(arquivo);
  return NumeroVersao(r ? TextoVersao(r->VERSAO) : "");
}

// The accelerator is fetched when missing, without version or older than the catalog's.
void Atualizador::AtualizaAcelerador() {
  bool buscar = !platform::ProcuraSemCaixa(e_.pastaPrograma, "turbo_baixador.exe");
  if (!buscar) {
    const std::string versao = s_.VersaoArquivo(Acelerador());
    if (versao == "0") {
      buscar = true;
    } else {
      buscar = NumeroVersao(versao) < VersaoNoCatalogo("turbo_baixador.exe");
    }
  }
  if (!buscar) return;
  Apaga(e_.pastaPrograma, "turbo_baixador.exe");
  ExigeConexao();
  const std::string motivo =
      s_.BaixaHTTP(Url("turbo_baixador.exe"), "turbo_baixador.exe", Acelerador(), e_.proxy, nullptr);
  ConfereRecebido("turbo_baixador.exe", e_.pastaPrograma, "turbo_baixador.exe", false);  // before it is ever started
  if (s_.VersaoArquivo(Acelerador()) != "0") return;
  // The files can still come without it.
  Apaga(e_.pastaPrograma, "turbo_baixador.exe");
  aceleradorFalhou_ = true;
  platform::SetMensagem(ui_, kAceleradorNaoBaixado + (motivo.empty() ? std::string(kNaoRecebido) : motivo), true);
}

// Each in double quotes by the Windows rules, so that a folder ending in '\\'
// or a password holding '"' stays one argument.
std::string ParametrosAcelerador(const std::string& url, const std::string& pasta, const std::string& nome,
                                 const config::ConfiguracaoProxy& proxy) {
  std::string r;
  for (const std::string* v : {&url, &pasta, &nome, &proxy.usuario, &proxy.senha, &proxy.servidor, &proxy.porta})
    r += (r.empty() ? "" : " ") + platform::CitaArgumento(*v, true);
  return r;
}

// Refuse while users are connected to the server program.
void Atualizador::VerificaUsuarios(bool servidorMarcado) {
  if (!servidorMarcado) return;
  const int usuarios = s_.VerificaServidor();
  if (usuarios == 1)
    throw errors::Erro("Existe (1) usuário conectado ao sistema! \r\ndesconecte-o e tente outra vez...");
  if (usuarios != 0)
    throw errors::Erro("Existem (" + std::to_string(usuarios) +
                       ") usuários conectados ao sistema! \r\ndesconecte-os e tente outra vez...");
}

// Starts the accelerator for one file (a running copy ended by the caller);
// false when it could not be started here.
bool Atualizador::BaixaPeloAcelerador(const std::string& url, const std::string& pasta, const std::string& nome,
                                      bool agendado) {
  const std::string parametros = ParametrosAcelerador(url, pasta, nome, e_.proxy);
  if (s_.ExecutaPrograma(Acelerador(), parametros, agendado, true)) return true;
  aceleradorFalhou_ = true;
  platform::SetMensagem(ui_, kAceleradorIndisponivel, true);
  return false;
}

// `pasta` + the remote name by FTP or HTTP; why it failed, empty when it came.
std::string Atualizador::BaixaSemAcelerador(const std::string& nomeRemoto, const std::string& pasta,
                                            ResumoTransferencia& resumo) {
  ExigeConexao();
  s_.LimitaTransferencia(LimiteDoRemoto(e_.cdsXML, nomeRemoto));
  if (e_.proxy.ftp)
    return s_.BaixaFTP(pasta, nomeRemoto, platform::Minusculas(e_.ServidorFTP), platform::Minusculas(e_.ServidorHTTP),
                       e_.proxy, e_.configuracao.passivo);
  return s_.BaixaHTTP(Url(nomeRemoto), nomeRemoto, pasta + nomeRemoto, e_.proxy, &resumo);
}

// Fetches into the partial folder, where nothing of the installation is touched.
// A lost connection ends the run; any other failure is the file's.
std::string Atualizador::BaixaParcial(const std::string& nomeRemoto, ResumoTransferencia& resumo, bool agendado,
                                      bool acelerador) {
  const std::string pasta = PreparaPastaParcial(e_.pasta);
  std::string motivo;
  if (!acelerador || !UsaAcelerador() ||
      !BaixaPeloAcelerador(Url(nomeRemoto), pasta, platform::Trim(nomeRemoto), agendado))
    motivo = BaixaSemAcelerador(nomeRemoto, pasta, resumo);
  const auto baixado = platform::ProcuraSemCaixa(pasta, nomeRemoto);
  if (!motivo.empty() || !baixado || !platform::ArquivoExiste(*baixado))
    throw FalhaArquivo(motivo.empty() ? kNaoRecebido : motivo);
  return baixado->string();
}

namespace {

// What an archive brings besides the row's own names (`proprios`): its other
// files, each once, as paths relative to the folder.
std::vector<std::string> AlemDosProprios(const std::vector<fs::path>& entradas,
                                         const std::vector<std::string>& proprios) {
  std::vector<std::string> r;
  auto tem = [](const std::vector<std::string>& v, const std::string& n) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& x) { return platform::IguaisSemCaixa(x, n); });
  };
  for (const auto& e : entradas) {
    const std::string n = e.generic_string();
    if (!tem(proprios, n) && !tem(r, n)) r.push_back(n);
  }
  return r;
}

// A file in the row's own subfolder belongs to the row.
bool NaPastaDaLinha(const std::string& rel, const std::string& nomeListado) {
  const fs::path p(rel);
  return std::next(p.begin()) != p.end() &&
         platform::IguaisSemCaixa(p.begin()->string(), config::PastaDaLinha(nomeListado));
}

}  // namespace

// A name another catalog row installs: its file, plain name or kept archive.
bool Atualizador::NomeDeOutraLinha(const std::string& nome) const {
  for (const auto& linha : catalogo_) {
    const std::string& arquivo = linha.first;
    for (const std::string& n : {arquivo, NomePlano(arquivo), NomePlano(catalog::NomeRemoto(arquivo))})
      if (platform::IguaisSemCaixa(n, nome)) return true;
  }
  return false;
}

// The other files an archive brings, listed before anything is touched. The
// file of another row is never replaced by this one's archive: it has checks of
// its own.
std::vector<std::string> Atualizador::OutrosArquivos(const std::string& baixado,
                                                     const std::vector<std::string>& proprios) const {
  std::vector<std::string> outros;
  try {
    outros = AlemDosProprios(catalog::ArquivosDoCompactado(e_.pasta, baixado), proprios);
  } catch (const std::exception& erro) {
    throw FalhaArquivo("o arquivo baixado não pôde ser descompactado: " + catalog::SemPrefixoDescompacta(erro.what()));
  }
  for (const auto& n : outros)
    if (n.find('/') == std::string::npos && NomeDeOutraLinha(n))
      throw FalhaArquivo("o arquivo baixado traz " + n + ", que é de outra linha do catálogo");
  return outros;
}

// Puts a fetched file in place: the current copies of its names and of every
// other file its archive brings are set aside, the archive is unpacked (a beta
// build takes the plain names) and kept under its plain name, and the file must
// then be there with the catalog's version. On any failure everything the
// archive wrote goes and the set-aside copies come back. The history names
// each file written outside the row's own names and subfolder.
void Atualizador::Instala(const catalog::LinhaModulo& item, const std::string& nomeRemoto, const std::string& baixado,
                          bool agendado) {
  const bool compactado = EhArquivoCompactado(nomeRemoto);
  const std::vector<std::string> proprios = NomesDoArquivo(item.caption, nomeRemoto);
  const std::vector<std::string> outros = compactado ? OutrosArquivos(baixado, proprios) : std::vector<std::string>{};
  std::vector<std::string> nomes = proprios;
  nomes.insert(nomes.end(), outros.begin(), outros.end());
  Separacao separacao(e_.pastaPrograma, e_.pasta, nomes);
  Passo("separado");
  if (compactado) {
    try {
      s_.DescompactaArquivo(e_.pasta, baixado);
    } catch (const std::exception& erro) {
      throw FalhaArquivo("o arquivo baixado não pôde ser descompactado: " +
                         catalog::SemPrefixoDescompacta(erro.what()));
    }
    ui_.defineProgresso(platform::Barra::ProgressBar, 0, 0);
    ui_.processMessages();
    if (EhBeta(nomeRemoto)) RenomeiaExecutavelBeta(nomeRemoto);
  }
  platform::ColocaNoLugar(baixado, e_.pasta + (compactado ? NomePlano(nomeRemoto) : platform::Trim(nomeRemoto)));
  ConfereInstalado(compactado ? NomePlano(item.caption) : platform::Trim(item.caption), item.caption);
  separacao.Confirma();
  for (const auto& nome : proprios) separados_.push_back(nome);
  // A later row of this run may set the same name aside: the copy goes now.
  for (const auto& nome : outros) {
    const bool substituiu = separacao.Separou(nome);
    if (substituiu) LimpaCopia(e_.pastaPrograma, e_.pasta, nome);
    if (!NaPastaDaLinha(nome, item.caption))
      Historico(TextoArquivoAMais(platform::Minusculas(platform::Trim(nomeRemoto)), nome, substituiu), agendado);
  }
}

// The unpacked beta executable takes the plain name.
void Atualizador::RenomeiaExecutavelBeta(const std::string& nomeRemoto) {
  std::string executavel = platform::Minusculas(platform::Trim(nomeRemoto));
  if (auto p = executavel.find(".zip"); p != std::string::npos) executavel.replace(p, 4, ".exe");
  const std::string plano = NomePlano(executavel);
  if (auto beta = platform::ProcuraSemCaixa(e_.pasta, executavel)) {
    Apaga(e_.pasta, plano);
    RenomeiaSemSubstituir(beta->string(), e_.pasta + plano);
  }
}

// The installed file is there and, in version mode, has the catalog's version.
void Atualizador::ConfereInstalado(const std::string& nome, const std::string& listado) {
  const auto caminho = platform::ProcuraSemCaixa(e_.pasta, nome);
  if (!caminho) throw FalhaArquivo("o arquivo " + nome + " não veio no arquivo baixado");
  const auto r = catalogo_.find(platform::Minusculas(platform::Trim(listado)));
  if (r == catalogo_.end() || r->second->VERSAO <= 0) return;
  const std::string versao = s_.VersaoArquivo(caminho->string());
  const double numero = NumeroVersao(versao);
  if (numero == r->second->VERSAO) return;
  // The catalog's dotted text may not match its own number: then both numbers are shown.
  std::string recebida = versao, publicada = platform::Trim(r->second->VERSAOSTR);
  if (recebida == publicada) {
    recebida += " (" + TextoVersao(numero) + ")";
    publicada += " (" + TextoVersao(r->second->VERSAO) + ")";
  }
  throw FalhaArquivo("o arquivo recebido tem a versão " + recebida + " e o catálogo, a versão " + publicada);
}

// One eligible entry, fetched and put in place; a failure is reported and the
// run goes on with the next entry. A lost connection ends the run.
void Atualizador::AtualizaArquivo(const catalog::LinhaModulo& item, bool agendado, Instaladores& inst) {
  const std::string remoto = catalog::NomeRemoto(item.caption);
  inst.Anota(item.caption);
  FimParcial fim{e_.pasta};
  try {
    // With the row's hash an HTTP transfer continues what an interrupted one left.
    ResumoTransferencia resumo;
    try {
      resumo.publicado = ResumoPublicado(item.caption);
    } catch (const FalhaArquivo&) {
      // Fetched all the same, so that a file the server lacks says so; the check refuses it.
    }
    std::string baixado = BaixaParcial(remoto, resumo, agendado);
    Passo("baixado");
    if (!Verificado(item.caption, baixado, resumo, agendado)) {
      falhas_.push_back(platform::Trim(item.caption));
      return;
    }
    try {
      Instala(item, remoto, baixado, agendado);
    } catch (const FalhaArquivo&) {
      throw;
    } catch (const std::exception& erro) {
      throw FalhaArquivo(erro.what());
    }
  } catch (const FalhaArquivo& falha) {
    Falhou(item.caption, falha.what(), agendado);
  }
}

// Verified before anything is replaced. A cache on the way may have served an
// older copy: through a proxy, a file that differs is fetched once more by
// HTTP, asking for a fresh copy.
bool Atualizador::Verificado(const std::string& listado, std::string& baixado, ResumoTransferencia& resumo,
                             bool agendado) {
  const bool outraVez = !platform::Trim(e_.proxy.servidor).empty() && !e_.proxy.ftp;
  const auto confere = [&](bool avisa) {
    const fs::path recebido(baixado);
    return ConfereRecebido(listado, recebido.parent_path().string(), recebido.filename().string(), agendado,
                           resumo.recebido, avisa);
  };
  if (confere(!outraVez)) return true;
  if (!outraVez) return false;
  Historico(TextoCopiaNova(platform::Minusculas(fs::path(baixado).filename().string())), agendado);
  s_.PedeCopiaNova();
  resumo.recebido.clear();
  baixado = BaixaParcial(catalog::NomeRemoto(listado), resumo, agendado, false);
  return confere(true);
}

void Atualizador::Falhou(const std::string& listado, const std::string& motivo, bool agendado,
                         const std::string& prefixo) {
  const std::string nome = platform::Trim(listado);
  falhas_.push_back(nome);
  const std::string texto = prefixo + platform::Minusculas(nome) + " - " + motivo;
  if (agendado)
    platform::SetMensagem_e_Balloon(ui_, texto, true);
  else
    platform::SetMensagem(ui_, texto, true);
}

// The accelerator fetches every eligible file in one go.
void Atualizador::CaminhoAcelerado(bool agendado, const std::vector<const catalog::LinhaModulo*>& elegiveis,
                                   Instaladores& inst) {
  const auto n = static_cast<std::int64_t>(e_.lista.Marcados());
  std::int64_t feitos = 0;
  ui_.defineProgresso(platform::Barra::Pro, 0, n);
  for (const catalog::LinhaModulo* item : elegiveis) {
    if (Interrompe()) break;
    const std::string nome = platform::Minusculas(platform::Trim(item->caption));
    const std::string texto = "Baixando " + std::to_string(feitos + 1) + " de " + std::to_string(n) + "  -  " + nome;
    ui_.defineBaixando(texto);
    if (agendado) platform::SetMensagem_e_Balloon(ui_, texto, true);
    ExigeConexao();
    if (UsaAcelerador()) s_.TerminateProcesso(Acelerador());
    ui_.processMessages();
    AtualizaArquivo(*item, agendado, inst);
    ui_.processMessages();
    ui_.defineProgresso(platform::Barra::Pro, ++feitos, n);
  }
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
  ui_.defineBaixando("");
}

// Each eligible file fetched on its own.
void Atualizador::CaminhoSimples(bool agendado, const std::vector<const catalog::LinhaModulo*>& elegiveis,
                                 Instaladores& inst) {
  // The main bar counts the files done out of the files to fetch.
  const auto n = static_cast<std::int64_t>(elegiveis.size());
  std::int64_t feitos = 0;
  ui_.defineProgresso(platform::Barra::Pro, 0, n);
  for (const catalog::LinhaModulo* item : elegiveis) {
    if (Interrompe()) break;
    const std::string texto = "Baixando: " + platform::Minusculas(platform::Trim(item->caption));
    if (agendado) platform::SetMensagem_e_Balloon(ui_, texto, true);
    AtualizaArquivo(*item, agendado, inst);
    ui_.defineProgresso(platform::Barra::Pro, ++feitos, n);
  }
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
}

// An installer that could not be started gets a history line that says why.
void Atualizador::RodaInstaladores(const Instaladores& inst, bool agendado) {
  const std::string parametros = Instaladores::Parametros(agendado, e_.configuracao.descompactaInstaladores);
  for (const auto& programa : inst.Programas()) {
    const std::string caminho = platform::CaminhoSemCaixa(e_.pasta, programa).string();
    if (!s_.ExecutaPrograma(caminho, parametros, false, true))
      platform::SetMensagem(ui_, kInstaladorNaoExecutado + programa + " - " + MotivoNaoExecutado(caminho), true);
  }
}

bool Atualizador::EfetuaDownload(bool Agendado) {
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
  Separador();
  Historico("Download iniciado: " + Agora(), Agendado);
  aceleradorFalhou_ = false;
  parado_ = false;
  falhas_.clear();
  separados_.clear();
  IniciaConferencia();
  try {
    ReparaPastas();
    EscolheServidor(Agendado);
    bool algum = false, servidor = false;
    for (const auto& item : e_.lista.Linhas()) {
      if (!item.marcado) continue;
      algum = true;
      servidor = servidor || ProgramaServidor(platform::Minusculas(platform::Trim(item.caption)));
    }
    if (!algum) throw errors::Erro("Nenhum Módulo foi Especificado para Download!");
    if (e_.configuracao.acelerador) AtualizaAcelerador();
    AtualizaDLLs7Zip();
    VerificaUsuarios(servidor);
    Instaladores inst;
    const auto elegiveis = Elegiveis();
    IndexaCatalogo();
    // From the first file put in place the store is behind the folder until its step completes.
    MarcaArmazenamento(e_.pastaPrograma, true);
    if (UsaAcelerador())
      CaminhoAcelerado(Agendado, elegiveis, inst);
    else
      CaminhoSimples(Agendado, elegiveis, inst);
    Passo("instalado");
    // Only a file that failed here may be continued by the next run.
    std::vector<std::string> remotosFalhos;
    for (const auto& f : falhas_) remotosFalhos.push_back(catalog::NomeRemoto(f));
    LimpaPastaParcial(e_.pasta, remotosFalhos);
    RodaInstaladores(inst, Agendado);
    for (const auto& nome : separados_) LimpaCopia(e_.pastaPrograma, e_.pasta, nome);
    if (servidor)
      if (auto p = platform::ProcuraSemCaixa(e_.pasta, "kovaservidor.exe"))
        s_.ExecutaPrograma(p->string(), "", false, false);
    // After a stop the store stays marked as behind the folder: the next run completes it.
    const bool armazenou = !parado_ && ArmazenaNoBanco(Agendado);
    ConcluiConferencia(Agendado);
    ReverificaMarcados();
    ui_.mostraAguarde(false);
    if (parado_)
      Reporta(e_.finalizar ? kDownloadInterrompidoAoFinalizar : kDownloadInterrompido, Agendado, Icone::Aviso);
    else if (!falhas_.empty())
      Reporta(kFimComFalhas + Junta(falhas_), Agendado, Icone::Erro);
    else if (!armazenou)
      Reporta(kFimSemArmazenar, Agendado, Icone::Erro);
    else
      Reporta(kFimAtualizacao, Agendado, Icone::Informacao);
    Separador();
    return falhas_.empty() && armazenou;
  } catch (const std::exception& erro) {
    ReverificaMarcados();
    ui_.mostraAguarde(false);
    ui_.defineBaixando("");
    ui_.defineProgresso(platform::Barra::Pro, 0, 0);
    Reporta(std::string("Ocorreram problemas e o Download não foi Realizado!\r\n\r\nErro: ") + erro.what(), Agendado,
            Icone::Erro);
    Separador();
    return false;
  }
}

// Catalog rows by lower-case name, for the version check of installed files.
void Atualizador::IndexaCatalogo() {
  catalogo_.clear();
  if (!e_.cdsXML.Aberta()) return;
  const bool filtrado = e_.cdsXML.Filtrado();
  e_.cdsXML.DefineFiltrado(false);
  for (const auto* r : e_.cdsXML.Linhas()) catalogo_.emplace(platform::Minusculas(platform::Trim(r->ARQUIVO)), r);
  e_.cdsXML.DefineFiltrado(filtrado);
}

bool Atualizador::FalhouNestaCorrida(const std::string& nomePlano) const {
  return std::any_of(falhas_.begin(), falhas_.end(),
                     [&](const std::string& f) { return platform::IguaisSemCaixa(NomePlano(f), nomePlano); });
}

// Before each file: the program is ending, or the service was asked to stop;
// either way the run stops as a stopped run (what is left goes to the next).
bool Atualizador::Interrompe() {
  if (!parado_ && (e_.finalizar || (parada_ && parada_()))) parado_ = true;
  return parado_;
}

void Atualizador::Passo(const char* nome) {
  if (aoPasso_) aoPasso_(nome);
}

// Every catalog record, not only the ticked ones, is offered to the
// store, when the catalog table is open; the table's filter is kept. A name that
// could leave `pasta` keeps its number and gets a history line.
// The step is remembered in the installation's state until it completes, so
// that a run that was killed or failed here, or left a row unstored, is
// completed by the next one. False when a row could not be stored.
// An error of the store (it cannot be created or opened, the connection
// drops) fails this step, not what the run installed before it.
bool Atualizador::ArmazenaNoBanco(bool agendado) {
  MarcaArmazenamento(e_.pastaPrograma, true);
  Passo("armazenando");
  bool completo = false;
  try {
    completo = Armazena(agendado);
  } catch (const std::exception& erro) {
    ui_.mostraAguarde(false);
    ui_.defineBaixando("");
    ui_.defineProgresso(platform::Barra::Pro, 0, 0);
    Historico(kArmazenamentoFalhou + std::string(erro.what()), agendado);
  }
  if (completo) MarcaArmazenamento(e_.pastaPrograma, false);
  return completo;
}

bool Atualizador::Armazena(bool agendado) {
  if (!e_.cdsXML.Aberta() || !armazena_) {
    ui_.mostraAguarde(true);
    banco_.conexaoTabEXE();
    ui_.mostraAguarde(false);
    return true;
  }
  const bool filtrado = e_.cdsXML.Filtrado();
  e_.cdsXML.DefineFiltrado(false);
  std::vector<catalog::RegistroCatalogo> registros;
  for (const auto* r : e_.cdsXML.Linhas()) registros.push_back(*r);
  e_.cdsXML.DefineFiltrado(filtrado);
  const auto falhas = armazena_(banco_, registros, e_.pasta, ui_, agendado, [this](const catalog::RegistroCatalogo& r) {
    if (FalhouNestaCorrida(NomePlano(r.ARQUIVO))) return true;  // its stored row stays as it was
    // The updater's own row is never the installation's to store: no line on every run.
    if (platform::Minusculas(NomePlano(r.ARQUIVO)) == "renovador") return true;
    const std::string recusa = RecusaLinha(e_.pasta, r.ARQUIVO);
    if (recusa.empty()) return false;
    platform::SetMensagem(ui_, recusa, true);
    return true;
  });
  for (const auto& f : falhas) Falhou(f.arquivo, f.motivo, agendado, kArquivoNaoArmazenado);
  return falhas.empty();
}

}  // namespace kova::install
