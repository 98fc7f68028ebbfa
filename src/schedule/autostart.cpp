#include "schedule/autostart.h"

#include "platform/processo.h"

namespace kova::schedule {

namespace fs = std::filesystem;

namespace {

const char* const kInstalar = "DOW_SERV_INSTALL.sh";
const char* const kIniciar = "DOW_SERV_START.sh";
const char* const kParar = "DOW_SERV_STOP.sh";
const char* const kDesinstalar = "DOW_SERV_UNINSTALL.sh";

void Atencao(const ContextoAutostart& c, const std::string& texto) {
  platform::Mensagem m{texto, "Atenção", platform::Icone::Aviso};
  m.semDono = true;
  c.ui.caixaMensagem(m);
}

// The service program is the updater itself: present and executable.
bool ProgramaDoServico(const ContextoAutostart& c, const char* operacao) {
  if (!platform::ProcuraPrograma(c.executavel.string()).empty()) return true;
  Atencao(c, std::string("Agendamento como serviço não pode ser ") + operacao + ".\rArquivo “" +
                 c.executavel.filename().string() +
                 "” não foi encontrado!\r\rPara resolver o problema efetue a atualização do “Atualizador KOVA "
                 "(Serviço)” pelo atualizador do sistema.");
  return false;
}

// Generates one script with one step, runs it, deletes it.
bool Script(const ContextoAutostart& c, const PassosServico& passos, const char* arquivo) {
  GERA_BAT_SERVICO(c.ui, passos, c.executavel, arquivo, c.gerenciador.comando(), kNomeServico);
  return EXECUTA_BAT_SERVICO(c.ui, c.executavel.parent_path() / arquivo, c.janela);
}

// Keeps the path of an entry already there.
bool InstalaAplicacao(const ContextoAutostart& c) {
  try {
    if (!platform::EntradaAutostartExiste(c.pastas.maquina, kNomeAutostart))
      platform::GravaEntradaAutostart(c.pastas.maquina, kNomeAutostart, c.executavel);
    return true;
  } catch (const std::exception& e) {
    Atencao(c, std::string("O agendamento como aplicação não pode ser instalado.\r") + e.what());
    return false;
  }
}

// A failed install leaves nothing installed: the unit of a service that did
// not start is removed again, so the next start does not show it as installed.
bool InstalaComoServico(const ContextoAutostart& c) {
  if (!ProgramaDoServico(c, "instalado")) return false;
  Script(c, {.instala = true}, kInstalar);  // a failure was shown; the start decides
  if (Script(c, {.inicia = true}, kIniciar) && c.gerenciador.Instalado(kNomeServico)) return true;
  try {
    if (c.gerenciador.Instalado(kNomeServico)) c.gerenciador.Desinstala(kNomeServico);
  } catch (const std::exception&) {
    c.gerenciador.ApagaUnidade(kNomeServico);
  }
  Atencao(c, "Ocorreram problemas e o agendamento como serviço não pode ser instalado!");
  return false;
}

bool DesinstalaComoServico(const ContextoAutostart& c) {
  if (!ProgramaDoServico(c, "desinstalado")) return false;
  Script(c, {.para = true}, kParar);  // a service that is not running still goes
  if (!Script(c, {.desinstala = true}, kDesinstalar)) {
    Atencao(c, "Ocorreram problemas e o agendamento como serviço não pode ser desinstalado!");
    return false;
  }
  c.gerenciador.ApagaUnidade(kNomeServico);
  return true;
}

bool DesinstalaAplicacao(const ContextoAutostart& c) {
  try {
    platform::ApagaEntradaAutostart(c.pastas.maquina, kNomeAutostart);
    return true;
  } catch (const std::exception& e) {
    Atencao(c, std::string("O agendamento como aplicação não pode ser desinstalado.\r") + e.what());
    return false;
  }
}

}  // namespace

ModoAgenda DetectaAgenda(const ContextoAutostart& c) {
  if (c.gerenciador.Instalado(kNomeServico)) return ModoAgenda::Servico;
  // The user's entry goes only once the machine's is there: it is never lost.
  if (platform::EntradaAutostartExiste(c.pastas.usuario, kNomeAutostart) && InstalaAplicacao(c))
    platform::ApagaEntradaAutostart(c.pastas.usuario, kNomeAutostart);
  return platform::EntradaAutostartExiste(c.pastas.maquina, kNomeAutostart) ? ModoAgenda::Aplicacao
                                                                            : ModoAgenda::Nenhum;
}

bool InstalaAgenda(const ContextoAutostart& c, ModoAgenda modo) {
  return modo == ModoAgenda::Servico ? InstalaComoServico(c) : InstalaAplicacao(c);
}

bool DesinstalaAgenda(const ContextoAutostart& c, ModoAgenda modo) {
  return modo == ModoAgenda::Servico ? DesinstalaComoServico(c) : DesinstalaAplicacao(c);
}

}  // namespace kova::schedule
