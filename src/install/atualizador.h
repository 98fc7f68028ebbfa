#pragma once
// The updater's main job: the update check (VerificaAtualizacoes), the download
// run (EfetuaDownload) and the refresh of the archive libraries (AtualizaDLLs7Zip).
// Both runs report through the UI port: message boxes when interactive, history
// lines with balloons when unattended (Agendado).
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "install/aplica_arquivos.h"
#include "install/estado_atualizador.h"
#include "install/porta_banco.h"
#include "install/servicos.h"
#include "platform/relogio.h"
#include "platform/ui_port.h"

namespace kova::install {

// The store step of the download run: opens the store and, when it may be
// written, offers it every catalog row (the update store module's loop).
// Returns the rows it could not write.
using ArmazenaCatalogo = std::function<std::vector<FalhaArmazenamento>(
    PortaBanco&, const std::vector<catalog::RegistroCatalogo>& registros, const std::string& pasta, platform::PortaUI&,
    bool agendado, const IgnoraRegistro& ignora)>;

extern const char* const kArquivoNaoAtualizado;  // + name + " - " + reason
extern const char* const kArquivoNaoArmazenado;  // + name + " - " + reason
// The line the packaged programs add when the catalog's updater differs: + version + kLinhaPacoteFim.
extern const char* const kLinhaPacote;
extern const char* const kLinhaPacoteFim;

// The accelerator's parameters: the URL, the folder, the file name and the
// proxy's user, password, server and port, each in double quotes (by the
// Windows rules: DivideLinhaComando gives the seven values back).
std::string ParametrosAcelerador(const std::string& url, const std::string& pasta, const std::string& nome,
                                 const config::ConfiguracaoProxy& proxy);

class Atualizador {
 public:
  Atualizador(EstadoAtualizador& estado, platform::PortaUI& ui, Servicos& servicos, PortaBanco& banco,
              const platform::Relogio& relogio, std::string versaoAtualizador);

  // The store's loop; without one the run only opens the store.
  void defineArmazenamento(ArmazenaCatalogo a) { armazena_ = std::move(a); }
  // The packaged programs: a catalog with another version of the updater asks
  // the administrator for the new package (kLinhaPacote).
  void definePacote(bool pacote) { pacote_ = pacote; }
  // Called at the named steps of the download run ("baixado", "separado",
  // "instalado", "armazenando"); the end-to-end tests stop the process there.
  void defineAoPasso(std::function<void(const char*)> f) { aoPasso_ = std::move(f); }
  // The scheduling service's stop request, asked before each file: once it
  // holds, the download run ends after the file in hand (its installers run,
  // the store step is left to the next run) and says so in the history.
  void defineParada(std::function<bool()> pedida) { parada_ = std::move(pedida); }

  // The check; starts the download run when files were counted (unattended, or
  // interactive with the user's yes). False when it, or the run it started,
  // ended with an error or refused to go on.
  bool VerificaAtualizacoes(bool Agendado);
  // The download run of the ticked rows; true when it ended without an error.
  bool EfetuaDownload(bool Agendado);
  // The files the last download run could not update (as listed).
  const std::vector<std::string>& Falhas() const { return falhas_; }
  // Fetches 7z.dll and 7za.dll when missing, without version or older than the catalog's.
  void AtualizaDLLs7Zip();
  // Unpacks the fetched "versao.zip" of the table-definition folder. With a
  // pinned public key only a signed catalog that passes every check is taken
  // (its VERSAO.XML alone); a refusal brings the previous catalog back and
  // raises errors::Erro saying which check failed. Why the archive could not be
  // unpacked; empty when it was, or when there was none.
  std::string AbreCatalogoRecebido();
  // The window's show time, when the local catalog does not load: fetched from the
  // chosen server as the check fetches it, but never by FTP, and unpacked. Raises
  // the connection error.
  void BuscaCatalogoNaAbertura();

 private:
  void Reporta(const std::string& texto, bool agendado, platform::Icone icone);
  void Separador();
  void EscolheServidor(bool agendado);
  void AvisaProxiExposto();
  std::string Agora() const;

  // Check steps.
  void ReparaPastas();
  void RodaCatalogo();
  std::string BuscaCatalogo(bool agendado, bool porFtp);
  void DescompactaCatalogo(const std::string& falhaBusca);
  bool VersaoDoAtualizadorConfere(bool agendado);
  void MontaLista();
  void ComparaItem(catalog::LinhaModulo& item);
  void ReverificaMarcados();
  bool ComoPublicado(const catalog::RegistroCatalogo& r, const std::string& caption);
  void ApresentaResultado(bool agendado, bool& semErro);

  // Download run steps.
  std::vector<const catalog::LinhaModulo*> Elegiveis();
  void AtualizaAcelerador();
  void VerificaUsuarios(bool servidorMarcado);
  void CaminhoAcelerado(bool agendado, const std::vector<const catalog::LinhaModulo*>& elegiveis, Instaladores& inst);
  void CaminhoSimples(bool agendado, const std::vector<const catalog::LinhaModulo*>& elegiveis, Instaladores& inst);
  bool BaixaPeloAcelerador(const std::string& url, const std::string& pasta, const std::string& nome, bool agendado);
  std::string BaixaSemAcelerador(const std::string& nomeRemoto, const std::string& pasta, ResumoTransferencia& resumo);
  std::string BaixaParcial(const std::string& nomeRemoto, ResumoTransferencia& resumo, bool agendado,
                           bool acelerador = true);
  bool Verificado(const std::string& listado, std::string& baixado, ResumoTransferencia& resumo, bool agendado);
  void AtualizaArquivo(const catalog::LinhaModulo& item, bool agendado, Instaladores& inst);
  bool NomeDeOutraLinha(const std::string& nome) const;
  std::vector<std::string> OutrosArquivos(const std::string& baixado, const std::vector<std::string>& proprios) const;
  void Instala(const catalog::LinhaModulo& item, const std::string& nomeRemoto, const std::string& baixado,
               bool agendado);
  void RenomeiaExecutavelBeta(const std::string& nomeRemoto);
  void ConfereInstalado(const std::string& nome, const std::string& listado);
  void Falhou(const std::string& listado, const std::string& motivo, bool agendado,
              const std::string& prefixo = kArquivoNaoAtualizado);
  bool FalhouNestaCorrida(const std::string& nomePlano) const;
  void IndexaCatalogo();
  void RodaInstaladores(const Instaladores& inst, bool agendado);
  bool ArmazenaNoBanco(bool agendado);
  bool Armazena(bool agendado);
  void Passo(const char* nome);
  bool Interrompe();

  // Shared by both runs.
  void ExigeConexao();
  std::string Acelerador() const;
  bool UsaAcelerador() const;
  std::string Url(const std::string& nome) const;
  void AtualizaBiblioteca(const std::string& nome);
  double VersaoNoCatalogo(const std::string& arquivo);

  // Integrity of what the server sent.
  bool ExigeAssinatura() const;
  std::string AceitaCatalogoAssinado(const std::filesystem::path& zip);
  // The SHA-256 published for `arquivo`, from the rows the run holds: "" when
  // the catalog carries no hashes. Raises FalhaArquivo when it carries hashes
  // but no valid one for this file, or cannot be read.
  std::string ResumoPublicado(const std::string& arquivo) const;
  // The file `recebido` fetched into `pasta` for the row `arquivo`. False when
  // it differs from the published one or cannot be checked: it is removed and
  // named in the history.
  // `calculado`: its SHA-256 as the transfer computed it while it streamed;
  // without `avisa` a refusal for a different content leaves the history to the caller.
  bool ConfereRecebido(const std::string& arquivo, const std::string& pasta, const std::string& recebido, bool agendado,
                       const std::string& calculado = "", bool avisa = true);
  void Historico(const std::string& texto, bool agendado);
  void IniciaConferencia();
  void ConcluiConferencia(bool agendado);

  EstadoAtualizador& e_;
  platform::PortaUI& ui_;
  Servicos& s_;
  PortaBanco& banco_;
  const platform::Relogio& relogio_;
  std::string versao_;
  ArmazenaCatalogo armazena_;
  bool pacote_ = false;
  std::function<void(const char*)> aoPasso_;
  std::function<bool()> parada_;
  bool parado_ = false;            // this download run ended at the service's stop
  bool aceleradorFalhou_ = false;  // the accelerator could not be started in this run
  // Of one download run: files that failed (listed names), names set aside for
  // files now in place, catalog rows by lower-case name.
  std::vector<std::string> falhas_;
  std::vector<std::string> separados_;
  std::unordered_map<std::string, const catalog::RegistroCatalogo*> catalogo_;
  std::string catalogoAnterior_ = "versao.xml";  // spelling of the catalog set aside by the check
  int verificados_ = 0;                          // fetched files checked by their hash in this run
  bool avisouSemResumo_ = false;                 // the "not verified" line is written once per run
  bool avisouProxi_ = false;                     // the exposed proxi.txt is named once per program
};

// Texts the runs show; used by the front ends and the tests.
extern const char* const kSemConexao;
extern const char* const kNenhumaAtualizacao;
extern const char* const kArmazenamentoPendente;
extern const char* const kFimAtualizacao;
extern const char* const kFimComFalhas;          // + the failed files, ", " between them
extern const char* const kFimSemArmazenar;       // every file installed, the store step failed
extern const char* const kDownloadInterrompido;  // the service's stop ended the run between files
extern const char* const kArmazenamentoFalhou;   // + the store's error
extern const char* const kProblemaPlugin;
extern const std::string kNomeInvalido;            // + name + "\"": a catalog name skipped
extern const std::string kProxiExposto;            // + path + " (chmod 600 " + path + ")."
extern const std::string kInstaladorNaoExecutado;  // + program: an installer that could not be started
extern const char* const kSemResumo;               // once per run: a catalog without hashes
extern const char* const kArquivosVerificados;     // + count + "."
std::string TextoArquivoAlterado(const std::string& nome);
// A file an archive wrote besides its row's own: `nome` relative to the folder.
std::string TextoArquivoAMais(const std::string& compactado, const std::string& nome, bool substituiu);
std::string TextoArquivoNaoConferido(const std::string& nome, const std::string& motivo);
std::string TextoCopiaNova(const std::string& nome);  // a file fetched again past the proxy's cache

}  // namespace kova::install
