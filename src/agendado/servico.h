#pragma once
// The scheduling service of both systems ("renovador --servico" on Linux,
// DOWNLOAD_KOVA8_SV.exe under the service control manager on Windows): once a
// minute the schedule is read again from KOVA.INI and the tick applied; a due
// slot runs the check and the download run headless, under the installation's
// lock, with its history in the DownloadLog folder.
#include <chrono>
#include <optional>
#include <string>

#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "platform/ambiente.h"
#include "platform/parada.h"
#include "platform/relogio.h"

namespace kova::agendado {

// The service's clock: the system's, or one that starts at KOVA_RELOGIO_INICIO
// ("YYYY-MM-DD HH:MM", for the tests) and runs on from there.
class RelogioServico : public platform::Relogio {
 public:
  RelogioServico();
  platform::DataHora agora() const override;

 private:
  long long deslocamento_ = 0;
};

// The service's environment: the process's, except that APPDATA is the
// installing user's when the KOVA.INI of the program's folder names it
// ("COFIG"/"DOWNLOAD_SV_APPDATA"; under terminal services the schedule lives
// in that user's copy of KOVA.INI, and the service runs as another account).
class AmbienteServico : public platform::Ambiente {
 public:
  AmbienteServico(std::string pastaPrograma, const platform::Ambiente& base)
      : pastaPrograma_(std::move(pastaPrograma)), base_(base) {}
  std::optional<std::string> variavel(const std::string& nome) const override;

 private:
  std::string pastaPrograma_;
  const platform::Ambiente& base_;
};

// How long a stop may take: the installer's bound and a margin for the file in hand.
std::chrono::seconds TempoDeParada(const config::Renovador& r);

// Runs until `parada` is asked for; a run in hand ends after the file it is
// fetching or installing. Each minute's step runs with the network account of
// KOVA.INI ("UsrRede"/"UsrSenhaRede") when one is recorded. Exit code: 0 after a stop, 1 when rights others could
// change end it.
int ExecutaServico(platform::PedidoParada& parada);

}  // namespace kova::agendado
