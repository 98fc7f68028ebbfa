#pragma once
// Service mode. Linux: the updater itself is the service ("renovador
// --servico"), installed with "/INSTALL" and removed with "/UNINSTALL" as a
// systemd unit, driven by generated POSIX shell scripts. Windows: the service
// program DOWNLOAD_KOVA8_SV.exe beside the updater, driven by generated batch
// files. Their output is shown (TfrmMsgService) and judged by its text.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/forma_servico.h"
#include "platform/gerenciador_servicos.h"
#include "platform/ui_port.h"

namespace kova::schedule {

inline constexpr const char* kNomeServico = platform::kNomeServicoAgenda;
// The service as the batch files name it to NET START and NET STOP.
inline constexpr const char* kNomeServicoNet = "DOWNLOAD_KOVA8_SV";
inline constexpr const char* kDescricaoServico = "Utilitário de Download (Serviço) - KOVA 8.0";

inline constexpr const char* kCaminhoRecusadoSystemd =
    "O caminho do programa contém aspas ou barra invertida, que o systemd não aceita no caminho de um programa; "
    "mova-o para uma pasta sem esses caracteres: ";

// The unit: "<executavel> --servico" in its folder, restarted on failure.
// Raises errors::Erro for a path that systemd cannot run (kCaminhoRecusadoSystemd,
// or a control character).
// `parada`: how long a stop may take (TimeoutStopSec).
std::string TextoUnidadeServico(const std::filesystem::path& executavel, std::chrono::seconds parada);

// The packaged unit's drop-in: the same program run with --pasta `pasta` in
// that folder, and the stop bound of this installation's settings.
std::string TextoComplementoServico(const std::filesystem::path& executavel, std::chrono::seconds parada,
                                    const std::string& pasta);

// "/INSTALL" and "/UNINSTALL" of the service program, with the unit's text
// (or drop-in) made by one of the above: exit code 0 when done, 1 with the
// reason in `erro`.
int InstalaServico(const platform::GerenciadorServicos& g, const std::string& textoUnidade, std::string& erro);
int DesinstalaServico(const platform::GerenciadorServicos& g, std::string& erro);

// The steps of one generated script; the updater sets exactly one per file.
struct PassosServico {
  bool instala = false, desinstala = false, inicia = false, para = false;
};

inline constexpr const char* kCaminhoRecusadoCmd =
    "O caminho do programa contém caracteres que o cmd.exe interpreta (% \" & | < > ^); mova-o para uma pasta "
    "sem eles: ";

// The batch file's text (UTF-8; written in the ANSI code page): the steps on
// the program `caminhoArq`, whose folder's short form is `pastaCurta`, for the
// service `servico` (NET START / NET STOP). Raises errors::Erro
// (kCaminhoRecusadoCmd) for a folder that cmd.exe would not take as a name.
std::string TextoBatServico(const PassosServico& passos, const std::string& pastaCurta,
                            const std::filesystem::path& caminhoArq, const std::string& servico);

// The script's text: the steps on the program `caminhoArq`, through the service
// manager command `gerenciador`, for the service `servico`.
std::string TextoScriptServico(const PassosServico& passos, const std::filesystem::path& caminhoArq,
                               const std::string& gerenciador, const std::string& servico);

// TfrmMsgService: the small window that shows a command's output while it runs.
class JanelaComando {
 public:
  virtual ~JanelaComando() = default;
  virtual void Mostra() = 0;
  virtual void Progresso(int posicao, int maximo) = 0;  // EvGauge1
  virtual void Limpa() = 0;                             // Memo3
  virtual void Acrescenta(const std::string& texto) = 0;
  virtual void Fecha() = 0;
};

// Writes the script `arquivoBat` into the folder of `caminhoArq` (a batch file
// where the system runs them, `gerenciador` then unused); false, after
// a message box, when `caminhoArq` does not exist. Raises errors::Erro when the
// file cannot be written.
bool GERA_BAT_SERVICO(platform::PortaUI& ui, const PassosServico& passos, const std::filesystem::path& caminhoArq,
                      const std::string& arquivoBat, const std::string& gerenciador, const std::string& servico);

// Runs the command with its output (standard output and error) read as it
// comes, so that a full pipe never stalls it; the gauge moves while it runs
// and the memo receives each whole line (the console's code page decoded) as
// it is read. Returns the whole output. Pumps `ui` while waiting.
std::string ExecutaComandoNoMemo(const std::vector<std::string>& comando, JanelaComando& janela, platform::PortaUI& ui);

// Runs the script (cmd.exe /c, or /bin/sh) in TfrmMsgService; true unless its output holds
// "Ocorreram problemas" (any case), in which case one message box says which
// step failed. The script is deleted afterwards.
bool EXECUTA_BAT_SERVICO(platform::PortaUI& ui, const std::filesystem::path& caminhoArqBat, JanelaComando& janela);

}  // namespace kova::schedule
