#pragma once
// The main window TFKOVADownload drawn with the Win32 API: a view over the core
// that implements the UI port, over the same shared view logic as the Qt view.
#include "platform/windows/sistema.h"
// clang-format off
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/visao/agenda.h"
#include "app/visao/configuracao.h"
#include "app/visao/dependencias.h"
#include "errors/app_exception.h"
#include "install/estado_atualizador.h"
#include "platform/ui_port.h"
#include "win/controles.h"

namespace kova::win {

class TFKOVADownload : public platform::PortaUI,
                       public errors::TratadorExcecao,
                       private app::visao::VistaAgenda,
                       private app::visao::VistaPastas {
 public:
  TFKOVADownload(install::EstadoAtualizador& estado, app::Dependencias dep, app::Acoes acoes = {});
  ~TFKOVADownload() override;
  TFKOVADownload(const TFKOVADownload&) = delete;
  TFKOVADownload& operator=(const TFKOVADownload&) = delete;

  HWND handle() const { return janela_; }
  // The launch authorization refused this start: the application must end.
  bool inicioRecusado() const { return recusada_; }
  // Shows the window (unless the schedule's application mode starts it in
  // the tray) and serves its messages until the program ends.
  void executa();
  // "&Abrir", and a second start of the updater: the window restored and in front.
  void Abrir();
  // Called after every message the window's loops take: what other windows of
  // the thread (the message endpoint) need besides.
  void defineAtendimento(std::function<void()> atende) { atende_ = std::move(atende); }

  void HabilitaControles(bool idle);
  // Settings controls -> state (before every operation); the rows changed.
  void paraEstado();
  void atualizaLista();
  std::vector<std::string> linhasHistorico() const { return historico_; }

  // --- UI port ----------------------------------------------------------------
  platform::Resposta caixaMensagem(const platform::Mensagem& m) override;
  void adicionaHistorico(const std::string& linha) override;
  void mostraBalao(const std::string& texto) override;
  void defineStatus(const std::string& texto) override;
  void defineBaixando(const std::string& texto) override;
  void mostraAguarde(bool visivel) override;
  void defineProgresso(platform::Barra barra, std::int64_t posicao, std::int64_t maximo) override;
  void processMessages() override;
  void cursorOcupado(bool ocupado) override;

  void AppException(const std::exception& e) override { tratador_->AppException(e); }

 private:
  // A control, where it sits at 96 dots per inch and on which page (-1: every page).
  struct Item {
    HWND hwnd;
    RECT area;
    int pagina;
  };

  static LRESULT CALLBACK Procedimento(HWND h, UINT msg, WPARAM w, LPARAM l);
  LRESULT trata(HWND h, UINT msg, WPARAM w, LPARAM l);
  void comando(int id, int notificacao);
  LRESULT notifica(const NMHDR& n);
  // Passes one message on (dialog keys, Alt+F12, then the window procedure).
  void despacha(MSG& m);

  HWND cria(const wchar_t* classe, const std::string& texto, DWORD estilo, int id, RECT area, int pagina,
            DWORD estiloEstendido = 0);
  void montaJanela();
  void montaPaginaAtualizacao();
  void montaConfiguracoes();
  void montaAbaProxy();
  void montaPaginaHistorico();
  void montaLista();
  void montaPaginaAgenda();
  HWND montaListaMarcavel(int id, RECT area, const std::vector<std::string>& itens);
  void posiciona();  // every control at the window's DPI, with its fonts
  void mostraPagina(int pagina);
  // Each control shown when its page (and settings tab) is the one chosen.
  void mostraControles();
  bool naTela(int pagina) const;
  void oculta(int id, bool oculto);
  HWND controle(int id) const { return ::GetDlgItem(janela_, id); }
  std::string texto(int id) const;
  void defineTexto(int id, const std::string& texto);
  bool marcada(int id) const;
  void marca(int id, bool marcada);

  void FormCreate();
  void FormShow();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  void fecha();   // WM_CLOSE
  void mostra();  // shown, FormShow the first time
  // "&Finalizar" of the tray menu: asks first during a run.
  void Finalizar();
  void encerra();
  void menuBandeja();
  void doEstado();
  // "Arquivos em:" (app::visao::VistaPastas).
  config::Pastas pastasMostradas() const override;
  void aplicaPastas(const config::Pastas& p) override;
  std::optional<std::string> escolhePasta(const std::string& inicial) override;
  void Button1Click();
  void executaOperacao(const std::function<void()>& operacao);
  void alternaBeta();
  void btnSalvaMsgClick();
  void btnLimpaMsgClick();
  LRESULT desenhaLinha(NMLVCUSTOMDRAW& d);
  // A tick of a schedule list by the user (mouse, space, Enter).
  void alternaMarca(HWND lista);

  // The "Agendamento" page's controls (app::visao::VistaAgenda).
  bool diaMarcado(int i) const override;
  void marcaDia(int i, bool marcado) override;
  int quantidadeHoras() const override;
  std::string legendaHora(int j) const override;
  bool horaMarcada(int j) const override;
  void marcaHora(int j, bool marcado) override;
  int tipoAgenda() const override;
  void selecionaTipoAgenda(int tipo) override;
  void habilitaTipoAgenda(bool habilitado) override;
  void mostraInstalar(bool instalar) override;
  void habilitaCredenciais(bool habilitado, bool foco) override;
  void ligaTimerAgenda(bool ligado) override;
  void mostraBandeja(bool visivel) override;
  template <typename F>
  void protegido(F&& f) {
    errors::Protegido(*tratador_, std::forward<F>(f));
  }

  install::EstadoAtualizador& estado_;
  app::Dependencias dep_;
  app::Acoes acoes_;
  std::unique_ptr<errors::TratadorAplicacao> tratadorProprio_;
  errors::TratadorAplicacao* tratador_;
  errors::TratadorAplicacao::Exibe exibeAnterior_;
  HWND janela_ = nullptr;
  std::vector<Item> itens_;
  std::map<std::string, std::vector<HWND>> porNome_;  // the controls HabilitaControles names
  HFONT fonte_ = nullptr;
  HFONT fonteNegrito_ = nullptr;
  HBRUSH fundoAguarde_ = nullptr;
  // A GDI object deleted with its owner.
  struct ApagaObjeto {
    void operator()(HBRUSH o) const { ::DeleteObject(o); }
  };
  // The colour of a tab control's body (the pages', the settings tabs'), read
  // when first needed and again after a change of DPI.
  struct FundoAbas {
    COLORREF cor = 0;
    std::unique_ptr<std::remove_pointer_t<HBRUSH>, ApagaObjeto> pincel;
  };
  std::array<FundoAbas, 2> fundos_;
  HBRUSH fundoDaPagina(HWND controle, HDC dc);
  // The rows as the list shows them: cells and ticks, to update only what changed.
  std::vector<std::vector<std::wstring>> linhasMostradas_;
  bool sincronizando_ = false;
  std::vector<std::string> historico_;
  bool mostrada_ = false;
  bool destruida_ = false;
  bool recusada_ = false;
  bool ocupado_ = false;
  bool finalizando_ = false;
  bool fim_ = false;  // WM_QUIT seen
  std::unique_ptr<app::visao::PaginaAgenda> agenda_;
  bool bandeja_ = false;  // the tray icon is there
  HICON icone_ = nullptr;
  // The tray icon's frames while a run is busy (a turning arc), and the one shown.
  std::vector<HICON> quadros_;
  std::size_t quadro_ = 0;
  void animaBandeja(bool animar);
  void defineIconeBandeja(HICON icone);
  NOTIFYICONDATAW dadosBandeja(UINT campos) const;
  std::function<void()> atende_;
};

}  // namespace kova::win
