/*
 * Shows the system message box for a platform::Mensagem and maps the button pressed back to a
 * Resposta. MostraCaixa builds the style from the buttons, icon and default button and stores the
 * button set in a thread-local. It then hooks CBT events on its own thread, and on the box's
 * activation the hook gives the buttons Portuguese texts and removes itself.
 */
#include "win/caixa_mensagem.h"

#include <algorithm>

#include "app/visao/janela.h"

namespace kova::win {

namespace {

using platform::Resposta;
using platform::windows::Largo;

// Both Ok and Nenhuma map to IDOK.
int IdDe(Resposta r) {
  switch (r) {
    case Resposta::Sim:
      return IDYES;
    case Resposta::Nao:
      return IDNO;
    case Resposta::Cancelar:
      return IDCANCEL;
    case Resposta::Ok:
    case Resposta::Nenhuma:
      break;
  }
  return IDOK;
}

UINT EstiloBotoes(platform::Botoes b) {
  switch (b) {
    case platform::Botoes::Ok:
      return MB_OK;
    case platform::Botoes::OkCancelar:
      return MB_OKCANCEL;
    case platform::Botoes::SimNao:
      return MB_YESNO;
    case platform::Botoes::SimNaoCancelar:
      return MB_YESNOCANCEL;
  }
  return MB_OK;
}

UINT EstiloIcone(platform::Icone i) {
  switch (i) {
    case platform::Icone::Informacao:
      return MB_ICONINFORMATION;
    case platform::Icone::Aviso:
      return MB_ICONWARNING;
    case platform::Icone::Erro:
      return MB_ICONERROR;
    case platform::Icone::Pergunta:
      return MB_ICONQUESTION;
    case platform::Icone::Nenhum:
      break;
  }
  return 0;
}

UINT BotaoPadrao(const platform::Mensagem& m) {
  const auto respostas = app::visao::RespostasDe(m.botoes);
  // The position of the wanted default among the box's answers; for example, SimNao with padrao
  // Nao gives 1, which is MB_DEFBUTTON2. A position of 3 or more falls back to the first button.
  const auto i = std::find(respostas.begin(), respostas.end(), m.padrao) - respostas.begin();
  static constexpr UINT kPadrao[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
  return i < 3 ? kPadrao[i] : MB_DEFBUTTON1;
}

// The box's buttons are renamed when it is activated, before it is drawn.
thread_local HHOOK gancho = nullptr;
thread_local platform::Botoes botoesDaCaixa = platform::Botoes::Ok;

LRESULT CALLBACK RenomeiaBotoes(int codigo, WPARAM w, LPARAM l) {
  if (codigo == HCBT_ACTIVATE) {
    const HWND caixa = reinterpret_cast<HWND>(w);
    for (Resposta r : app::visao::RespostasDe(botoesDaCaixa))
      ::SetDlgItemTextW(caixa, IdDe(r), Largo(app::visao::TextoDoBotao(r)).c_str());
    // The hook removes itself on the first activation, so only this box is renamed and gancho is
    // null when MessageBoxW returns.
    const HHOOK h = std::exchange(gancho, nullptr);
    ::UnhookWindowsHookEx(h);
    return 0;
  }
  return ::CallNextHookEx(nullptr, codigo, w, l);
}

Resposta RespostaDe(int id) {
  switch (id) {
    case IDYES:
      return Resposta::Sim;
    case IDNO:
      return Resposta::Nao;
    case IDCANCEL:
      return Resposta::Cancelar;
    // Any other id, IDOK included, reads as Ok.
    default:
      return Resposta::Ok;
  }
}

}  // namespace

platform::Resposta MostraCaixa(const platform::Mensagem& m, HWND dono) {
  const HWND pai = m.semDono ? nullptr : dono;
  UINT estilo = EstiloBotoes(m.botoes) | EstiloIcone(m.icone) | BotaoPadrao(m);
  // A box with no owner is task-modal and brought to the foreground.
  if (!pai) estilo |= MB_TASKMODAL | MB_SETFOREGROUND;
  botoesDaCaixa = m.botoes;
  gancho = ::SetWindowsHookExW(WH_CBT, RenomeiaBotoes, nullptr, ::GetCurrentThreadId());
  const int id =
      ::MessageBoxW(pai, Largo(app::visao::TextoDeCaixa(m.texto, "\r\n")).c_str(), Largo(m.titulo).c_str(), estilo);
  // Removes the hook here when the box was never activated.
  if (gancho) ::UnhookWindowsHookEx(std::exchange(gancho, nullptr));
  return RespostaDe(id);
}

}  // namespace kova::win
