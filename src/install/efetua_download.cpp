// The download run.
#include <algorithm>
#include <filesystem>

#include "catalog/nome_remoto.h"
#include "errors/erro.h"
#include "install/atualizador.h"
#include "install/formatos.h"
#include "platform/arquivos.h"

namespace kova::install {

using platform::Icone;
namespace fs = std::filesystem;

const char* const kFimAtualizacao = "Fim da Atualização!";
const char* const kProblemaPlugin = "Ocorreram Problemas ao Fazer Download do Plugin, Tente Novamente!";
const std::string kInstaladorNaoExecutado = "Instalador não executado: ";

namespace {

const char* const kAceleradorIndisponivel =
    "O acelerador não pôde ser iniciado neste computador; o download continua sem ele.";

bool ArquivoDoAtualizador(const std::string& nome) {
  static const char* const kProprios[] = {"renovador.exe", "betarenovador.exe", "7z.dll",
                                          "7za.dll",       "beta7z.dll",        "beta7za.dll"};
  return std::any_of(std::begin(kProprios), std::end(kProprios), [&](const char* n) { return nome == n; });
}

bool ProgramaServidor(const std::string& nome) { return nome == "kovaservidor.exe" || nome == "betakovaservidor.exe"; }

bool EhArquivoCompactado(const std::string& nomeRemoto) {
  const std::string m = platform::Maiusculas(nomeRemoto);
  return m.find(".ZIP") != std::string::npos || m.find(".RAR") != std::string::npos ||
         m.find(".7Z") != std::string::npos;
}

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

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

// Step 6: the accelerator is fetched when missing, without version or older than the catalog's.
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
  s_.BaixaHTTP(Url("turbo_baixador.exe"), "turbo_baixador.exe", Acelerador(), e_.proxy);
  if (s_.VersaoArquivo(Acelerador()) == "0") throw errors::Erro(kProblemaPlugin);
}

// Step 8: refuse while users are connected to the server program.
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
  const std::string parametros = Aspas(url) + " " + Aspas(pasta) + " " + Aspas(nome) + " " + Aspas(e_.proxy.usuario) +
                                 " " + Aspas(e_.proxy.senha) + " " + Aspas(e_.proxy.servidor) + " " +
                                 Aspas(e_.proxy.porta);
  if (s_.ExecutaPrograma(Acelerador(), parametros, agendado, true)) return true;
  aceleradorFalhou_ = true;
  platform::SetMensagem(ui_, kAceleradorIndisponivel, true);
  return false;
}

void Atualizador::BaixaSemAcelerador(const std::string& nomeRemoto) {
  ExigeConexao();
  if (e_.proxy.ftp) {
    s_.BaixaFTP(e_.pasta, nomeRemoto, platform::Minusculas(e_.ServidorFTP), platform::Minusculas(e_.ServidorHTTP),
                e_.proxy, e_.configuracao.passivo);
    return;
  }
  s_.BaixaHTTP(Url(nomeRemoto), nomeRemoto, e_.pasta + nomeRemoto, e_.proxy);
}

// Unpacks a fetched archive; a beta build takes the plain names. An error gets a
// history line and installs nothing: the clean-up then puts the set-aside copy back.
void Atualizador::Descompacta(const std::string& nomeRemoto) {
  if (!EhArquivoCompactado(nomeRemoto) || !platform::ProcuraSemCaixa(e_.pasta, nomeRemoto)) return;
  try {
    if (EhBeta(nomeRemoto)) {
      const std::string plano = NomePlano(nomeRemoto);
      Apaga(e_.pasta, plano);
      RenomeiaSemSubstituir(e_.pasta + nomeRemoto, e_.pasta + plano);
      s_.DescompactaArquivo(e_.pasta, e_.pasta + plano);
    } else {
      s_.DescompactaArquivo(e_.pasta, e_.pasta + nomeRemoto);
    }
    ui_.defineProgresso(platform::Barra::ProgressBar, 0, 0);
    ui_.processMessages();
    if (EhBeta(nomeRemoto)) {
      std::string executavel = platform::Minusculas(platform::Trim(nomeRemoto));
      if (auto p = executavel.find(".zip"); p != std::string::npos) executavel.replace(p, 4, ".exe");
      const std::string plano = NomePlano(executavel);
      if (auto beta = platform::ProcuraSemCaixa(e_.pasta, executavel)) {
        Apaga(e_.pasta, plano);
        RenomeiaSemSubstituir(beta->string(), e_.pasta + plano);
      }
    }
  } catch (const std::exception& erro) {
    platform::SetMensagem(ui_, "Não foi possível descompactar \"" + nomeRemoto + "\": " + erro.what(), true);
  }
}

// Step 10.
void Atualizador::CaminhoAcelerado(bool agendado, const std::vector<const catalog::LinhaModulo*>& elegiveis,
                                   Instaladores& inst) {
  const auto n = static_cast<std::int64_t>(e_.lista.Marcados());
  std::int64_t feitos = 0;
  ui_.defineProgresso(platform::Barra::Pro, 0, n);
  for (const catalog::LinhaModulo* item : elegiveis) {
    const std::string nome = platform::Minusculas(platform::Trim(item->caption));
    const std::string texto = "Baixando " + std::to_string(feitos + 1) + " de " + std::to_string(n) + "  -  " + nome;
    ui_.defineBaixando(texto);
    if (agendado) platform::SetMensagem_e_Balloon(ui_, texto, true);
    ExigeConexao();
    if (UsaAcelerador()) s_.TerminateProcesso(Acelerador());
    SeparaCopia(e_.pasta, item->caption);
    const std::string remoto = catalog::NomeRemoto(item->caption);
    ui_.processMessages();
    if (!UsaAcelerador() || !BaixaPeloAcelerador(Url(remoto), e_.pasta, platform::Trim(remoto), agendado))
      BaixaSemAcelerador(remoto);
    ui_.processMessages();
    ui_.defineProgresso(platform::Barra::Pro, ++feitos, n);
    inst.Anota(item->caption);
    Descompacta(remoto);
  }
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
  ui_.defineBaixando("");
}

// Step 11.
void Atualizador::CaminhoSimples(bool agendado, const std::vector<const catalog::LinhaModulo*>& elegiveis,
                                 Instaladores& inst) {
  for (const catalog::LinhaModulo* item : elegiveis) {
    const std::string texto = "Baixando: " + platform::Minusculas(platform::Trim(item->caption));
    if (agendado) platform::SetMensagem_e_Balloon(ui_, texto, true);
    SeparaCopia(e_.pasta, item->caption);
    const std::string remoto = catalog::NomeRemoto(item->caption);
    BaixaSemAcelerador(remoto);
    inst.Anota(item->caption);
    Descompacta(remoto);
  }
}

// An installer that could not be started (missing, or no way to run it here) gets a history line.
void Atualizador::RodaInstaladores(const Instaladores& inst, bool agendado) {
  const std::string parametros = Instaladores::Parametros(agendado, e_.configuracao.descompactaInstaladores);
  for (const auto& programa : inst.Programas())
    if (!s_.ExecutaPrograma(platform::CaminhoSemCaixa(e_.pasta, programa).string(), parametros, false, true))
      platform::SetMensagem(ui_, kInstaladorNaoExecutado + programa, true);
}

bool Atualizador::EfetuaDownload(bool Agendado) {
  ui_.defineProgresso(platform::Barra::Pro, 0, 0);
  Separador(Agendado);
  if (Agendado) platform::SetMensagem_e_Balloon(ui_, "Download iniciado: " + Agora(), true);
  aceleradorFalhou_ = false;
  try {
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
    if (UsaAcelerador())
      CaminhoAcelerado(Agendado, elegiveis, inst);
    else
      CaminhoSimples(Agendado, elegiveis, inst);
    RodaInstaladores(inst, Agendado);
    for (const catalog::LinhaModulo* item : elegiveis) LimpaCopias(e_.pasta, item->caption);
    if (servidor)
      if (auto p = platform::ProcuraSemCaixa(e_.pasta, "kovaservidor.exe"))
        s_.ExecutaPrograma(p->string(), "", false, false);
    ArmazenaNoBanco(Agendado);
    ui_.mostraAguarde(false);
    Reporta(kFimAtualizacao, Agendado, Icone::Informacao);
    Separador(Agendado);
    return true;
  } catch (const std::exception& erro) {
    ui_.mostraAguarde(false);
    ui_.defineBaixando("");
    ui_.defineProgresso(platform::Barra::Pro, 0, 0);
    Reporta(std::string("Ocorreram problemas e o Download não foi Realizado!\r\n\r\nErro: ") + erro.what(), Agendado,
            Icone::Erro);
    Separador(Agendado);
    return false;
  }
}

// Step 15: every catalog record, not only the ticked ones, is offered to the
// store, when the catalog table is open; the table's filter is kept. A name that
// could leave `pasta` keeps its number and gets a history line.
void Atualizador::ArmazenaNoBanco(bool agendado) {
  if (!e_.cdsXML.Aberta() || !armazena_) {
    ui_.mostraAguarde(true);
    banco_.conexaoTabEXE();
    ui_.mostraAguarde(false);
    return;
  }
  const bool filtrado = e_.cdsXML.Filtrado();
  e_.cdsXML.DefineFiltrado(false);
  std::vector<catalog::RegistroCatalogo> registros;
  for (const auto* r : e_.cdsXML.Linhas()) registros.push_back(*r);
  e_.cdsXML.DefineFiltrado(filtrado);
  armazena_(banco_, registros, e_.pasta, ui_, agendado, [this](const catalog::RegistroCatalogo& r) {
    const std::string recusa = RecusaLinha(e_.pasta, r.ARQUIVO);
    if (recusa.empty()) return false;
    platform::SetMensagem(ui_, recusa, true);
    return true;
  });
}

}  // namespace kova::install
