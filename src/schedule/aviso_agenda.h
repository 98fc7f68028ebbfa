#pragma once
// A schedule that can never run is said, not kept quiet: the service warns in
// its history when it starts and once a day while the fault lasts.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/data_hora.h"
#include "platform/ui_port.h"

namespace kova::schedule {

// Why the schedule stored in `kovaIni` can never run, one line each; empty
// when it can: the file is missing, a day or a time is not one of the window's
// ("3:00", "SEGUNDA"), no day or no time is ticked.
std::vector<std::string> ProblemasDaAgenda(const std::filesystem::path& kovaIni);

// Puts the problems in the history at the first call, then once a day, and at
// once when they change; quiet while the schedule can run.
class AvisoAgenda {
 public:
  // True when it wrote the warning.
  bool Verifica(platform::PortaUI& ui, const std::filesystem::path& kovaIni, const platform::DataHora& agora);

 private:
  std::vector<std::string> avisados_;
  std::string dia_;
};

}  // namespace kova::schedule
