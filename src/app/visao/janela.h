#pragma once
// What every view of the main window and its boxes decides the same way; the
// views only draw the result.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/tratador.h"
#include "install/estado_atualizador.h"
#include "platform/data_hora.h"
#include "platform/ui_port.h"

namespace kova::app::visao {

// The caption FormActivate sets from the updater's own file date.
std::string TituloAtivado(const std::string& versao, const platform::DataHora& data);
// The title of the box around the buttons (lblVrs).
std::string TituloVersao(const std::string& versao);

// The system's texts break lines with "\r"; each toolkit wants its own break.
std::string TextoDeCaixa(std::string_view texto, std::string_view quebra);

// A message box's buttons in order, their Portuguese texts, and the answer of a
// box closed without a button (Esc, the close box): its cancel, or its only OK.
std::vector<platform::Resposta> RespostasDe(platform::Botoes botoes);
const char* TextoDoBotao(platform::Resposta r);
platform::Resposta RespostaSemBotao(platform::Botoes botoes);

// A progress bar of int range showing 64-bit byte counts: both scaled down
// together when the total does not fit. None when the total is unknown.
struct FaixaBarra {
  int maximo;
  int posicao;
};
std::optional<FaixaBarra> EscalaBarra(std::int64_t posicao, std::int64_t maximo);

// Only the server runs without the main module's authorization; an unreadable
// KOVA.INI means a terminal.
bool EhServidor(const std::string& pastaConfiguracao);

// The server chosen in cboServer: the first, or the second for any other row.
void EscolheServidor(install::EstadoAtualizador& estado, int indice);

// A long operation a button starts, in any view `j`: the controls off, the
// screen's settings into the state, the operation, the list and the controls
// back. The operation's error is shown before the controls come back.
template <typename Janela, typename Operacao>
void ExecutaOperacao(Janela& j, errors::TratadorExcecao& tratador, const Operacao& operacao) {
  if (!operacao) return;
  errors::Protegido(tratador, [&] {
    j.HabilitaControles(false);
    errors::Protegido(tratador, [&] {
      j.paraEstado();
      operacao();
    });
    j.atualizaLista();
    j.HabilitaControles(true);
  });
}

// The controls HabilitaControles turns off during a run, by their names. The
// schedule buttons follow their visibility, and the close button stays on.
inline constexpr std::array<const char*, 20> kControlesDeOcupado = {
    "cboUF",       "chBeta",          "RadioGroup1", "chDescomInstaladores", "edProxyServer", "edProxyPort",
    "Button1",     "edProxyusername", "edPassword",  "chAcelerador",         "chFTP",         "chPassivo",
    "lista",       "cboServer",       "BTNVERIFICA", "BTNDOWNLOAD",          "lvSemana",      "lvHora",
    "btnSalvaMsg", "btnLimpaMsg"};

}  // namespace kova::app::visao
