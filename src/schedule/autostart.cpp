#include "schedule/autostart.h"

#include "platform/processo.h"

namespace kova::schedule {

namespace fs = std::filesystem;

namespace {

const std::string kExtensao = platform::kScriptsEmLote ? ".bat" : ".sh";
const std::string kInstalar = "DOW_SERV_INSTALL" + kExtensao;
const std::string kIniciar = "DOW_SERV_START" + kExtensao;
const std::string kParar = "DOW_SERV_STOP" + kExtensao;
const std::string kDesinstalar = "DOW_SERV_UNINSTALL" + kExtensao;
// The service as the scripts name it.
const char* const kServicoDoScript = platform::kScriptsEmLote ? kNomeServicoNet : kNomeServico;

void Atencao(const ContextoAutostart& c, const std::string& texto) {
  platform::Mensagem m{texto, "Atenção", platform::Icone::Aviso};
  m.semDono = true;
  c.ui.caixaMensagem(m);
}

// The service program: the updater itself, or the one beside it.
fs::path ProgramaDoServico(const ContextoAutostart& c) {
  if (*platform::kProgramaServicoAgenda == '\0') return c.executavel;
  return c.executavel.parent_path() / platform::kProgramaServicoAgenda;
}

// Present and executable.
bool ExisteProgramaDoServico(const ContextoAutostart& c, const char* operacao) {
  if (!platform::ProcuraPrograma(ProgramaDoServico(c).string()).empty()) return true;
  const bool proprio = *platform::kProgramaServicoAgenda == '\0';
  Atencao(c, std::string("Agendamento como serviço não pode ser ") + operacao + ".\rArquivo “" +
                 (proprio ? c.executavel.filename().string() : std::string("Download_KOVA8_Sv.exe")) +
                 "” não foi encontrado!\r\rPara resolver o problema efetue a atualização do “Atualizador KOVA "
                 "(Serviço)” pelo atualizador do sistema.");
  return false;
}

// Generates one script with one step, runs it, deletes it.
bool Script(const ContextoAutostart& c, const PassosServico& passos, const std::string& arquivo) {
  const fs::path programa = ProgramaDoServico(c);
  GERA_BAT_SERVICO(c.ui, passos, programa, arquivo, c.gerenciador.comando(), kServicoDoScript);
  return EXECUTA_BAT_SERVICO(c.ui, programa.parent_path() / arquivo, c.janela);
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
  if (!ExisteProgramaDoServico(c, "instalado")) return false;
  Script(c, {.instala = true}, kInstalar);  // a failure was shown; the start decides
  if (Script(c, {.inicia = true}, kIniciar) && c.gerenciador.Instalado(kNomeServico)) {
    try {
      c.gerenciador.DefineDescricao(kNomeServico, kDescricaoServico);
    } catch (const std::exception& e) {
      Atencao(c, std::string("A descrição do serviço não pôde ser gravada.\r") + e.what());
    }
    return true;
  }
  try {
    if (c.gerenciador.Instalado(kNomeServico)) c.gerenciador.Desinstala(kNomeServico);
  } catch (const std::exception&) {
    c.gerenciador.ApagaUnidade(kNomeServico);
  }
  Atencao(c, "Ocorreram problemas e o agendamento como serviço não pode ser instalado!");
  return false;
}

bool DesinstalaComoServico(const ContextoAutostart& c) {
  if (!ExisteProgramaDoServico(c, "desinstalado")) return false;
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

ModoAgenda ModoPedidoNaLinhaComando(const std::vector<std::string>& argumentos, ModoAgenda instalado) {
  if (argumentos.size() < 3 || instalado != ModoAgenda::Nenhum) return ModoAgenda::Nenhum;
  if (argumentos[2] == "/instalar_servico") return ModoAgenda::Servico;
  if (argumentos[2] == "/instalar_aplicacao") return ModoAgenda::Aplicacao;
  return ModoAgenda::Nenhum;
}

bool InstalaAgenda(const ContextoAutostart& c, ModoAgenda modo) {
  return modo == ModoAgenda::Servico ? InstalaComoServico(c) : InstalaAplicacao(c);
}

bool DesinstalaAgenda(const ContextoAutostart& c, ModoAgenda modo) {
  return modo == ModoAgenda::Servico ? DesinstalaComoServico(c) : DesinstalaAplicacao(c);
}

}  // namespace kova::schedule
