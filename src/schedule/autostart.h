#pragma once
// The schedule's installation: as an application started at logon (an XDG
// autostart entry, the updater's own tray timer runs the schedule) or as a
// service (the updater's "--servico", a systemd unit). What is installed is
// found again at every start from those entries alone.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "platform/gerenciador_servicos.h"
#include "platform/ui_port.h"
#include "schedule/servico.h"

namespace kova::schedule {

// The autostart entry ("download_kova8.desktop"; the Run value "Download_KOVA8" on Windows).
inline constexpr const char* kNomeAutostart = platform::kNomeEntradaAutostart;

enum class ModoAgenda { Nenhum = 0, Servico = 1, Aplicacao = 2 };

struct ContextoAutostart {
  platform::PortaUI& ui;
  JanelaComando& janela;  // TfrmMsgService
  platform::PastasAutostart pastas;
  platform::GerenciadorServicos gerenciador;
  std::filesystem::path executavel;  // the updater, also the service program
};

// The start-up detection: the service unit wins; otherwise an entry of the
// user's (older installations) moves to the machine's folder, whose entry then
// means application mode.
ModoAgenda DetectaAgenda(const ContextoAutostart& c);

// The third command-line word: "/instalar_servico" or "/instalar_aplicacao"
// ask for that mode to be installed at start when no schedule is installed
// (`instalado` Nenhum); Nenhum in every other case.
ModoAgenda ModoPedidoNaLinhaComando(const std::vector<std::string>& argumentos, ModoAgenda instalado);

// btnInstalar and btnDesinstalar after the schedule was written; true when the
// mode is installed (removed). Failures are told in message boxes.
bool InstalaAgenda(const ContextoAutostart& c, ModoAgenda modo);
bool DesinstalaAgenda(const ContextoAutostart& c, ModoAgenda modo);

}  // namespace kova::schedule
